// Selection: an operator selects M rows in one of V tree views; the hub marks the objects and
// pushes the rows through the shared selection model into every view. The floor does by hand
// what keeps the views in step: the same user selection, the shared select, and for each proxy
// mapSelectionFromSource plus the view's select. It writes no `selected` property, which the hub
// does for every row that changes (2 M writes per round).
#include "support/benchcounters.h"

#include <road/itemmodel.h>
#include <road/kernel.h>
#include <road/objecttreeitem.h>

#include <QtCore/QDir>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Enough rows for two disjoint selections of the largest M, in every round's tree.
const int detectorCount = 2000;
const QString sectionPath = QStringLiteral("Zone/North");

struct Detectors
{
    Detectors()
    {
        for (int i = 0; i < detectorCount; ++i) {
            owned.push_back(std::make_unique<ObjectTreeItem>());
            owned.back()->setProperty("id", QStringLiteral("D-%1").arg(i));
            list.append(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<ObjectTreeItem>> owned;
    QObjectList list;
};

// Rows first to first + count - 1 of the section, as one range across the three columns, as a
// view's row selection gives it.
QItemSelection rowsOf(const QAbstractItemModel &model, const QModelIndex &section, int first, int count)
{
    return QItemSelection(model.index(first, 0, section), model.index(first + count - 1, 2, section));
}

QModelIndex sectionIn(const QAbstractItemModel &model)
{
    return model.index(0, 0, model.index(0, 0));
}

// Rounds alternate between two disjoint blocks of M rows, so that each one selects M rows and
// deselects the M of the round before.
template<class Select>
void alternate(benchmark::State &state, const QAbstractItemModel &view, Select select)
{
    const int rows = int(state.range(1));
    const QModelIndex section = sectionIn(view);
    const QItemSelection blocks[] = {rowsOf(view, section, 0, rows), rowsOf(view, section, rows, rows)};
    int round = 0;
    select(blocks[1]);
    for (auto _ : state)
        select(blocks[round++ % 2]);
    setPerItem(state, 1);
    setTarget(state, 1.2);
}

// Every view shows the column-0 index of each selected row, which is what the shared selection
// holds and maps into the views.
bool followsSelection(const std::vector<QItemSelectionModel*> &views, int rows)
{
    for (QItemSelectionModel *view : views) {
        if (view->selectedIndexes().size() != rows)
            return false;
    }
    return true;
}

void hub(benchmark::State &state)
{
    const int viewCount = int(state.range(0));
    // A kernel without plug-ins: it finds the empty "plugins" folder in its working directory,
    // and keeps its settings in a folder of its own.
    QTemporaryDir work;
    const QString savedCwd = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(savedCwd); });
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, work.filePath(QStringLiteral("settings")));
    QDir(work.path()).mkdir(QStringLiteral("plugins"));
    QDir::setCurrent(work.path());

    Detectors detectors;
    auto kernel = std::make_unique<Road::Kernel>();
    if (!kernel->plugins().isEmpty())
        state.SkipWithError("the kernel found plug-ins");
    auto *model = static_cast<Road::ItemModel*>(kernel->itemModel());
    model->addObjects(sectionPath, detectors.list);
    std::vector<QItemSelectionModel*> views;
    for (int v = 0; v < viewCount; ++v)
        views.push_back(kernel->createSelectionModel());

    QItemSelectionModel *clicked = views.front();
    alternate(state, *clicked->model(), [&](const QItemSelection &rows) {
        clicked->select(rows, QItemSelectionModel::ClearAndSelect);
    });
    if (!followsSelection(views, int(state.range(1))) || kernel->selection().size() != state.range(1))
        state.SkipWithError("the views do not follow the selection");

    kernel.reset();
    processDeferredDeletes();
    processDeferredDeletes();
}

void floor(benchmark::State &state)
{
    const int viewCount = int(state.range(0));
    Detectors detectors;
    Road::ItemModel model;
    model.addObjects(sectionPath, detectors.list);
    QItemSelectionModel shared(&model);
    std::vector<std::unique_ptr<QSortFilterProxyModel>> proxies;
    std::vector<std::unique_ptr<QItemSelectionModel>> selections;
    std::vector<QItemSelectionModel*> views;
    for (int v = 0; v < viewCount; ++v) {
        proxies.push_back(std::make_unique<QSortFilterProxyModel>());
        proxies.back()->setSourceModel(&model);
        selections.push_back(std::make_unique<QItemSelectionModel>(proxies.back().get()));
        views.push_back(selections.back().get());
    }

    QItemSelectionModel *clicked = views.front();
    alternate(state, *clicked->model(), [&](const QItemSelection &rows) {
        clicked->select(rows, QItemSelectionModel::ClearAndSelect);
        QItemSelection push;
        const QModelIndexList selected = proxies.front()->mapSelectionToSource(rows).indexes();
        for (const QModelIndex &index : selected) {
            if (index.column() == 0)
                push.select(index, index);
        }
        shared.select(push, QItemSelectionModel::ClearAndSelect);
        for (int v = 0; v < viewCount; ++v) {
            views[v]->select(proxies[v]->mapSelectionFromSource(shared.selection()),
                             QItemSelectionModel::Select | QItemSelectionModel::Current);
        }
    });
    if (!followsSelection(views, int(state.range(1))) || shared.selectedIndexes().size() != state.range(1))
        state.SkipWithError("the views do not follow the selection");
}

void viewsAndRows(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"V", "M"})->ArgsProduct({{1, 4, 16}, {1, 100, 1000}})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(hub)->Name("selection/one change through the hub")->Apply(viewsAndRows);
BENCHMARK(floor)->Name("selection/one change through the hub@hand-written floor")->Apply(viewsAndRows);
