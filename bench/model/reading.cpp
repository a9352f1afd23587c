// Reading: what views and proxies ask of a filled tree, against the same tree held by a
// QStandardItemModel. The detectors sit two levels down, under Zone/North.
#include "modelfixture.h"
#include "support/benchcounters.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QTreeView>

#include <memory>

namespace {

const QString sectionPath = QStringLiteral("Zone/North");
const QStringList sectionTitles = {QStringLiteral("Zone"), QStringLiteral("North")};

// The display data of every cell, as a generic walker (a view, a model tester) reaches it:
// index for each cell, parent once per row to find the way back. Returns the rows visited,
// or -1 when a row's parent is not the index it was reached from.
int readEveryCell(const QAbstractItemModel &model, const QModelIndex &parent, int &filled)
{
    int rows = model.rowCount(parent);
    const int columns = model.columnCount(parent);
    for (int row = 0, count = rows; row < count; ++row) {
        for (int column = 0; column < columns; ++column)
            filled += model.data(model.index(row, column, parent)).isValid();
        const QModelIndex first = model.index(row, 0, parent);
        if (model.parent(first) != parent)
            return -1;
        if (model.hasChildren(first)) {
            const int below = readEveryCell(model, first, filled);
            if (below < 0)
                return -1;
            rows += below;
        }
    }
    return rows;
}

void walk(benchmark::State &state, const QAbstractItemModel &model, int detectors)
{
    int filled = 0;
    if (readEveryCell(model, QModelIndex(), filled) != detectors + 2)
        state.SkipWithError("the walk does not reach every row");
    for (auto _ : state) {
        filled = 0;
        benchmark::DoNotOptimize(readEveryCell(model, QModelIndex(), filled));
        benchmark::DoNotOptimize(filled);
    }
    setPerItem(state, detectors);
}

void readTree(benchmark::State &state)
{
    const DetectorTexts texts(int(state.range(0)));
    const BoundTree tree(texts, sectionPath);
    walk(state, tree.model, texts.count());
    setTarget(state, 1.5);
}

void readStandardTree(benchmark::State &state)
{
    const DetectorTexts texts(int(state.range(0)));
    QStandardItemModel model;
    fillStandardTree(model, sectionTitles, texts);
    walk(state, model, texts.count());
}

// parent() of every detector row, two levels below the top.
void parents(benchmark::State &state, const QAbstractItemModel &model, const QModelIndex &section)
{
    QModelIndexList rows;
    for (int row = 0; row < model.rowCount(section); ++row)
        rows.append(model.index(row, 0, section));
    for (const QModelIndex &index : qAsConst(rows)) {
        if (model.parent(index) != section) {
            state.SkipWithError("parent() does not give the section");
            break;
        }
    }
    for (auto _ : state) {
        for (const QModelIndex &index : qAsConst(rows))
            benchmark::DoNotOptimize(model.parent(index));
    }
    setPerItem(state, rows.size());
}

void parentOfDetectors(benchmark::State &state)
{
    const DetectorTexts texts(int(state.range(0)));
    const BoundTree tree(texts, sectionPath);
    parents(state, tree.model, tree.section());
    setTarget(state, 1.5);
}

void parentOfStandardRows(benchmark::State &state)
{
    const DetectorTexts texts(int(state.range(0)));
    QStandardItemModel model;
    parents(state, model, fillStandardTree(model, sectionTitles, texts)->index());
}

// An offscreen tree view laying out the whole tree when everything is expanded.
void expand(benchmark::State &state, QAbstractItemModel &model, int detectors)
{
    QTreeView view;
    view.resize(600, 400);
    view.setModel(&model);
    view.show();
    view.expandAll();
    if (!view.isExpanded(model.index(0, 0, model.index(0, 0))))
        state.SkipWithError("the view does not expand the sections");
    for (auto _ : state) {
        state.PauseTiming();
        view.collapseAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view.expandAll();
        QCoreApplication::processEvents();
    }
    setPerItem(state, detectors);
}

void expandTree(benchmark::State &state)
{
    const DetectorTexts texts(int(state.range(0)));
    BoundTree tree(texts, sectionPath);
    expand(state, tree.model, texts.count());
}

void expandStandardTree(benchmark::State &state)
{
    const DetectorTexts texts(int(state.range(0)));
    QStandardItemModel model;
    fillStandardTree(model, sectionTitles, texts);
    expand(state, model, texts.count());
}

int proxyRows(const QAbstractItemModel &proxy, const QModelIndex &parent)
{
    int rows = proxy.rowCount(parent);
    for (int row = 0, count = rows; row < count; ++row)
        rows += proxyRows(proxy, proxy.index(row, 0, parent));
    return rows;
}

// A recursive filter on the detector ids, switched between two patterns that keep about one row
// in ten; every round filters the whole tree again and walks what stays.
void filter(benchmark::State &state, QAbstractItemModel &model, int detectors)
{
    QSortFilterProxyModel proxy;
    proxy.setRecursiveFilteringEnabled(true);
    proxy.setSourceModel(&model);
    const QString patterns[] = {QStringLiteral("1$"), QStringLiteral("2$")};
    proxy.setFilterRegularExpression(patterns[0]);
    if (proxyRows(proxy, QModelIndex()) != detectors / 10 + 2)
        state.SkipWithError("the filter does not keep one detector in ten");
    int round = 0;
    for (auto _ : state) {
        proxy.setFilterRegularExpression(patterns[++round % 2]);
        benchmark::DoNotOptimize(proxyRows(proxy, QModelIndex()));
    }
    setPerItem(state, detectors);
}

void filterTree(benchmark::State &state)
{
    const DetectorTexts texts(int(state.range(0)));
    BoundTree tree(texts, sectionPath);
    filter(state, tree.model, texts.count());
}

void filterStandardTree(benchmark::State &state)
{
    const DetectorTexts texts(int(state.range(0)));
    QStandardItemModel model;
    fillStandardTree(model, sectionTitles, texts);
    filter(state, model, texts.count());
}

} // namespace

BENCHMARK(readTree)->Name("reading/every cell")->Apply(itemCounts);
BENCHMARK(readStandardTree)->Name("reading/every cell@QStandardItemModel")->Apply(itemCounts);
BENCHMARK(parentOfDetectors)->Name("reading/parent two levels down")->Apply(itemCounts);
BENCHMARK(parentOfStandardRows)->Name("reading/parent two levels down@QStandardItemModel")->Apply(itemCounts);
BENCHMARK(expandTree)->Name("reading/QTreeView expandAll")->Apply(itemCounts);
BENCHMARK(expandStandardTree)->Name("reading/QTreeView expandAll@QStandardItemModel")->Apply(itemCounts);
BENCHMARK(filterTree)->Name("reading/recursive filter")->Apply(itemCounts);
BENCHMARK(filterStandardTree)->Name("reading/recursive filter@QStandardItemModel")->Apply(itemCounts);
