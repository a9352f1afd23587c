// Section paths: plug-ins name their sections by path and ask for them again and again. There
// is no reference: a QStandardItemModel has no paths, so these show how the walk grows with N.
#include "support/benchcounters.h"

#include <road/itemmodel.h>

#include <memory>

namespace {

QStringList areaPaths(int count)
{
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("Zone/Area %1").arg(i));
    return paths;
}

// N distinct two-level paths, all below one zone.
void addDistinctPaths(benchmark::State &state)
{
    const QStringList paths = areaPaths(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<Road::ItemModel>();
        state.ResumeTiming();
        for (const QString &path : paths)
            benchmark::DoNotOptimize(model->addSection(path));
        state.PauseTiming();
        if (model->rowCount(model->index(0, 0)) != paths.size())
            state.SkipWithError("the zone does not hold every area");
        model.reset();
        processDeferredDeletes();
        state.ResumeTiming();
    }
    setPerItem(state, paths.size());
}

// One existing path asked for N times, as plug-ins do that fill their section piece by piece.
void addExistingPath(benchmark::State &state)
{
    const int calls = int(state.range(0));
    const QString path = QStringLiteral("Zone/North");
    Road::ItemModel model;
    QObject *const existing = model.addSection(path);
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) {
            if (model.addSection(path) != existing)
                state.SkipWithError("the path gives another section");
        }
    }
    setPerItem(state, calls);
}

// A tree has hundreds or thousands of sections, not a hundred thousand (its objects are what
// grow): distinct paths run up to 10 000.
void sectionCounts(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("N")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(addDistinctPaths)->Name("sections/addSection of N distinct paths")->Apply(sectionCounts);
BENCHMARK(addExistingPath)->Name("sections/addSection of one existing path")->Apply(itemCounts);
