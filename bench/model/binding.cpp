// Binding: a plug-in hands N objects to one section with addObjects; the reference is what a
// developer would write instead, a QStandardItemModel taking one row of three items per object.
#include "modelfixture.h"
#include "support/benchcounters.h"

#include <road/itemmodel.h>

#include <QtGui/QStandardItemModel>

#include <memory>

namespace {

// The same place in two forms: the tree model takes a path, the reference one title per level.
// Change both together.
const QString sectionPath = QStringLiteral("Zone/North");
const QStringList sectionTitles = {QStringLiteral("Zone"), QStringLiteral("North")};

// A fresh model and fresh objects every round, so that no round finds back-references left by
// the one before.
template<class Object>
void bindObjects(benchmark::State &state, ObjectSet<Object> (*make)(const DetectorTexts &), int rowsPerObject)
{
    // Made once per run, outside the timed part, so that building the strings counts for neither
    // side.
    const DetectorTexts texts(int(state.range(0)));
    {
        // An untimed round first, for the memory figure and the check that binding gives the
        // expected tree.
        Road::ItemModel model;
        ObjectSet<Object> objects = make(texts);
        // Read after the objects are made, so that the difference covers what the model adds and
        // not the objects themselves.
        const double before = heapInUse();
        model.addObjects(sectionPath, objects.list);
        setMemoryPerRow(state, before, heapInUse(), texts.count());
        // Row 0 of row 0: North below Zone.
        const QModelIndex section = model.index(0, 0, model.index(0, 0));
        // rowsPerObject includes the object's own row, so its children number one less: 1 - 1 = 0
        // for a tree item, 3 - 1 = 2 for a property detector.
        if (model.rowCount(section) != texts.count()
            || model.rowCount(model.index(0, 0, section)) != rowsPerObject - 1)
            state.SkipWithError("the section does not hold the bound rows");
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<Road::ItemModel>();
        auto objects = std::make_unique<ObjectSet<Object>>(make(texts));
        state.ResumeTiming();
        model->addObjects(sectionPath, objects->list);
        state.PauseTiming();
        // The model goes while its objects still live. Teardown and the deferred deletions it
        // leaves are finished with the clock stopped, so they do not run into the next round's
        // timed part.
        model.reset();
        objects.reset();
        processDeferredDeletes();
        state.ResumeTiming();
    }
    setPerItem(state, texts.count());
    setTarget(state, 2.0);
}

void bindTreeItems(benchmark::State &state)
{
    // An ObjectTreeItem without children shows one row, its own.
    bindObjects(state, makeTreeItems, 1);
}

void bindPropertyDetectors(benchmark::State &state)
{
    // Its own row and the two that modelProperty answers, for index 0 and 1.
    bindObjects(state, makePropertyDetectors, 3);
}

void standardRows(benchmark::State &state, int childRows)
{
    const DetectorTexts texts(int(state.range(0)));
    {
        // Unlike the bound objects, the items are the model's own storage, so creating them
        // belongs to both the memory and the time measured here.
        QStandardItemModel model;
        const double before = heapInUse();
        fillStandardTree(model, sectionTitles, texts, childRows);
        setMemoryPerRow(state, before, heapInUse(), texts.count());
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that it can be destroyed while the clock is stopped, before the round
        // ends.
        auto model = std::make_unique<QStandardItemModel>();
        state.ResumeTiming();
        fillStandardTree(*model, sectionTitles, texts, childRows);
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    setPerItem(state, texts.count());
}

void standardRowsOfThree(benchmark::State &state)
{
    standardRows(state, 0);
}

void standardRowsWithTwoChildren(benchmark::State &state)
{
    // Two child rows per detector, to match the two extra rows of a PropertyDetector.
    standardRows(state, 2);
}

} // namespace

// Each reference carries the name of its counterpart, followed by @ and what it uses instead.
BENCHMARK(bindTreeItems)->Name("binding/ObjectTreeItem")->Apply(itemCounts);
BENCHMARK(standardRowsOfThree)->Name("binding/ObjectTreeItem@QStandardItemModel")->Apply(itemCounts);
BENCHMARK(bindPropertyDetectors)->Name("binding/modelProperty")->Apply(itemCounts);
BENCHMARK(standardRowsWithTwoChildren)->Name("binding/modelProperty@QStandardItemModel")->Apply(itemCounts);
