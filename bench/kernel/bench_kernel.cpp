// Start-up: a kernel finding and loading 50 plug-ins, against a bare QPluginLoader loop over the
// same kind of folder. A library is loaded only once per process, so every start gets fresh
// copies in a folder of its own, and the number of starts is fixed in advance. Loading costs
// more the more libraries a process holds already: run the two in processes of their own
// (bench/runbench.py does) to compare them.
#include "support/benchcounters.h"

#include <road/kernel.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPluginLoader>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {

const int pluginCount = 50;
const int starts = 10;

// DIR/start-K/plugins/plugin-NN.so for every start K, the same file names in each, so that the
// kernel finds their settings keys from the second start on, as at a workstation's every start.
// Start 0 is the one that writes those keys; it is not measured.
bool makeStarts(const QString &dir)
{
    for (int start = 0; start <= starts; ++start) {
        QDir folder(dir);
        const QString plugins = QStringLiteral("start-%1/plugins").arg(start);
        if (!folder.mkpath(plugins) || !folder.cd(plugins))
            return false;
        for (int i = 0; i < pluginCount; ++i) {
            const QString name = QStringLiteral("plugin-%1.so").arg(i, 2, 10, QLatin1Char('0'));
            if (!QFile::copy(QStringLiteral(ROAD_BENCH_PLUGIN), folder.filePath(name)))
                return false;
        }
    }
    return true;
}

QString startFolder(const QTemporaryDir &dir, int start)
{
    return dir.filePath(QStringLiteral("start-%1").arg(start));
}

void kernelStart(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString savedCwd = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(savedCwd); });
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    QCoreApplication::setOrganizationName(QStringLiteral("RoadBench"));
    QCoreApplication::setApplicationName(QStringLiteral("Start"));
    if (!makeStarts(dir.path()))
        state.SkipWithError("cannot lay out the plug-in folders");

    auto startIn = [&](int start) {
        QDir::setCurrent(startFolder(dir, start));
        return std::make_unique<Road::Kernel>();
    };
    auto stop = [](std::unique_ptr<Road::Kernel> kernel) {
        kernel.reset();
        processDeferredDeletes();
        processDeferredDeletes();
    };
    stop(startIn(0));

    int start = 0;
    for (auto _ : state) {
        auto kernel = startIn(++start);
        state.PauseTiming();
        if (kernel->plugins().size() != pluginCount)
            state.SkipWithError("the kernel did not load every plug-in");
        stop(std::move(kernel));
        state.ResumeTiming();
    }
    setPerItem(state, pluginCount);
    setTarget(state, 1.2);
}

// What a host without the kernel would write: every file of the folder through a QPluginLoader,
// the root objects kept under one owner.
std::unique_ptr<QObject> loadAll(const QDir &plugins)
{
    auto owner = std::make_unique<QObject>();
    const QStringList files = plugins.entryList(QDir::Files);
    for (const QString &file : files) {
        QPluginLoader loader(plugins.filePath(file));
        if (QObject *instance = loader.instance())
            instance->setParent(owner.get());
    }
    return owner;
}

void loaderLoop(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!makeStarts(dir.path()))
        state.SkipWithError("cannot lay out the plug-in folders");
    auto pluginsOf = [&](int start) { return QDir(startFolder(dir, start) + QStringLiteral("/plugins")); };
    // Like the kernel's first start, so that both run with as many libraries loaded before.
    loadAll(pluginsOf(0));

    int start = 0;
    for (auto _ : state) {
        std::unique_ptr<QObject> owner = loadAll(pluginsOf(++start));
        state.PauseTiming();
        if (owner->children().size() != pluginCount)
            state.SkipWithError("the loop did not load every plug-in");
        owner.reset();
        state.ResumeTiming();
    }
    setPerItem(state, pluginCount);
}

} // namespace

BENCHMARK(kernelStart)->Name("start-up/kernel with 50 plug-ins")->ArgName("plugins")->Arg(pluginCount)->Iterations(starts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(loaderLoop)->Name("start-up/kernel with 50 plug-ins@bare QPluginLoader loop")->ArgName("plugins")->Arg(pluginCount)->Iterations(starts)->Unit(benchmark::kMillisecond)->UseRealTime();
