// Removal: a section of N detectors removed or emptied, and N bound objects destroyed by their
// plug-in; each counts until the deferred deletions are done. The references take the same rows
// out of a QStandardItemModel.
#include "modelfixture.h"
#include "support/benchcounters.h"

#include <QtGui/QStandardItemModel>

#include <memory>

namespace {

const QString sectionName = QStringLiteral("North");

enum class Removal { Section, Contents, Objects };

void removeFromTree(benchmark::State &state, Removal removal)
{
    const DetectorTexts texts(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<BoundTree>(texts, sectionName);
        state.ResumeTiming();
        switch (removal) {
        case Removal::Section:
            tree->model.removeSection(sectionName);
            break;
        case Removal::Contents:
            tree->model.clearSection(sectionName);
            break;
        case Removal::Objects:
            tree->objects.owned.clear();
            break;
        }
        processDeferredDeletes();
        state.PauseTiming();
        const int left = removal == Removal::Section ? tree->model.rowCount() : tree->model.rowCount(tree->section());
        if (left != 0)
            state.SkipWithError("rows are left after the removal");
        tree.reset();
        processDeferredDeletes();
        state.ResumeTiming();
    }
    setPerItem(state, texts.count());
}

void removeSection(benchmark::State &state)
{
    removeFromTree(state, Removal::Section);
}

void clearSection(benchmark::State &state)
{
    removeFromTree(state, Removal::Contents);
}

void destroyObjects(benchmark::State &state)
{
    removeFromTree(state, Removal::Objects);
}

// The reference for destroyed objects deletes them all, then takes their rows out at once: a
// QStandardItemModel that lost its rows one by one from the top would itself pay for shifting
// the rows below, which says nothing about the tree model.
void removeFromStandardTree(benchmark::State &state, Removal removal)
{
    const DetectorTexts texts(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<QStandardItemModel>();
        QStandardItem *section = fillStandardTree(*model, {sectionName}, texts);
        ObjectSet<ObjectTreeItem> objects;
        if (removal == Removal::Objects)
            objects = makeTreeItems(texts);
        state.ResumeTiming();
        switch (removal) {
        case Removal::Section:
            model->removeRow(0);
            break;
        case Removal::Contents:
            section->removeRows(0, section->rowCount());
            break;
        case Removal::Objects:
            objects.owned.clear();
            section->removeRows(0, section->rowCount());
            break;
        }
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    setPerItem(state, texts.count());
}

void removeStandardSection(benchmark::State &state)
{
    removeFromStandardTree(state, Removal::Section);
}

void clearStandardSection(benchmark::State &state)
{
    removeFromStandardTree(state, Removal::Contents);
}

void destroyObjectsAndStandardRows(benchmark::State &state)
{
    removeFromStandardTree(state, Removal::Objects);
}

} // namespace

BENCHMARK(removeSection)->Name("removal/removeSection")->Apply(itemCounts);
BENCHMARK(removeStandardSection)->Name("removal/removeSection@QStandardItemModel")->Apply(itemCounts);
BENCHMARK(clearSection)->Name("removal/clearSection")->Apply(itemCounts);
BENCHMARK(clearStandardSection)->Name("removal/clearSection@QStandardItemModel")->Apply(itemCounts);
BENCHMARK(destroyObjects)->Name("removal/destroy bound objects")->Apply(itemCounts);
BENCHMARK(destroyObjectsAndStandardRows)->Name("removal/destroy bound objects@QStandardItemModel")->Apply(itemCounts);
