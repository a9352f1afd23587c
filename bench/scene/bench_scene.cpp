// Scene: the layer registry against a plain QGraphicsScene holding the same kind of layer
// objects in a QHash by name. Both scenes have their item index off, as the kernel's has.
#include "support/benchcounters.h"

#include "scene/scene.h"

#include <QtCore/QHash>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>

#include <memory>

namespace {

// A layer without a registry: an item without contents that groups map items, and leaves them
// in the scene when it goes.
class PlainLayer : public QGraphicsObject
{
public:
    // The flag tells the scene that there is nothing to paint; the empty boundingRect and paint go
    // with it.
    PlainLayer() { setFlags(ItemHasNoContents); }
    // A QGraphicsItem deletes its children, so they are released first and become top-level items
    // of the same scene. The loop runs over a copy of the list, because each setParentItem changes
    // the layer's own.
    ~PlainLayer() override
    {
        const QList<QGraphicsItem*> items = childItems();
        for (QGraphicsItem *item : items)
            item->setParentItem(nullptr);
    }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};

// The number makes each name distinct, so N names must give N layers.
QStringList layerNames(int count)
{
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("Layer %1").arg(i));
    return names;
}

void addLayers(benchmark::State &state)
{
    const QStringList names = layerNames(int(state.range(0)));
    for (auto _ : state) {
        // Every round begins with an empty scene, so the registry grows from nothing to N layers
        // each time and no name is met twice.
        state.PauseTiming();
        auto scene = std::make_unique<Road::Scene>(nullptr);
        scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        state.ResumeTiming();
        for (const QString &name : names)
            benchmark::DoNotOptimize(scene->addLayer(name));
        state.PauseTiming();
        // Checked with the clock stopped, after the timed calls: a name that gave no layer of its
        // own would make the count fall short.
        if (scene->layers().size() != names.size())
            state.SkipWithError("the scene does not hold every layer");
        scene.reset();
        state.ResumeTiming();
    }
    setPerItem(state, names.size());
}

void addPlainLayers(benchmark::State &state)
{
    const QStringList names = layerNames(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<QGraphicsScene>();
        scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        // Finds layers by name but does not own them; the scene does once addItem has run, and
        // deletes them in reset.
        QHash<QString, QGraphicsObject*> layers;
        state.ResumeTiming();
        // Each layer is put 0.1 below the one before: 4.9, 4.8, 4.7 and so on, so the first added
        // is on top.
        qreal z = 5.0;
        for (const QString &name : names) {
            auto *layer = new PlainLayer;
            scene->addItem(layer);
            z -= 0.1;
            layer->setZValue(z);
            layers.insert(name, layer);
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    setPerItem(state, names.size());
}

// N map items spread over ten layers; clearing the layers leaves the items in the scene.
const int layersWithItems = 10;

// Items lie on a grid 1000 wide and go round the layers in turn: with ten layers, item 2345 is at
// x 345, y 2 in layer 5. The list must not be empty, since its size is the divisor.
void fillLayers(QGraphicsScene &scene, const QList<QGraphicsObject*> &layers, int items)
{
    for (int i = 0; i < items; ++i) {
        auto *item = new QGraphicsRectItem(i % 1000, i / 1000, 4, 4);
        scene.addItem(item);
        // From here the layer owns the item and would delete it along with itself, unless it lets
        // go of it first.
        item->setParentItem(layers.at(i % layers.size()));
    }
}

void clearLayers(benchmark::State &state)
{
    const int items = int(state.range(0));
    const QStringList names = layerNames(layersWithItems);
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Road::Scene>(nullptr);
        scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        for (const QString &name : names)
            scene->addLayer(name);
        // Layers are read back from the scene after all ten are added, so the items spread over
        // every one.
        fillLayers(*scene, scene->layers(), items);
        state.ResumeTiming();
        // The only timed step; building the scene and taking it down stay outside.
        scene->clearLayers();
        state.PauseTiming();
        // items() lists layers as well as map items, so the exact number shows both that the items
        // stayed and that the layers went: ten layers left behind would give items + 10.
        if (scene->items().size() != items)
            state.SkipWithError("the map items did not stay in the scene");
        scene.reset();
        state.ResumeTiming();
    }
    setPerItem(state, items);
}

void clearPlainLayers(benchmark::State &state)
{
    const int items = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<QGraphicsScene>();
        scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        QList<QGraphicsObject*> layers;
        // No names or z values here, as only the clearing is timed.
        for (int i = 0; i < layersWithItems; ++i) {
            layers.append(new PlainLayer);
            scene->addItem(layers.last());
        }
        fillLayers(*scene, layers, items);
        state.ResumeTiming();
        // Each destructor first releases its map items, then takes the layer out of the scene, so
        // the scene does not delete it a second time. The list keeps stale pointers afterwards and
        // must not be read.
        qDeleteAll(layers);
        state.PauseTiming();
        // Deletes the map items, which belong to the scene again since their layers went.
        scene.reset();
        state.ResumeTiming();
    }
    setPerItem(state, items);
}

// A map has tens of layers, not a hundred thousand: the registry runs up to 10 000.
void layerCounts(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("N")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(addLayers)->Name("scene/addLayer")->Apply(layerCounts);
BENCHMARK(addPlainLayers)->Name("scene/addLayer@QGraphicsScene and QHash")->Apply(layerCounts);
// N counts map items here, over a fixed ten layers, and so takes the item counts; in the two above
// it is the number of layers.
BENCHMARK(clearLayers)->Name("scene/clearLayers with N map items")->Apply(itemCounts);
BENCHMARK(clearPlainLayers)->Name("scene/clearLayers with N map items@QGraphicsScene")->Apply(itemCounts);
