/*
 * Tests how Road::Scene creates, finds, stacks and removes named layers, mostly through calls by
 * name on the meta-object, which the helpers in the unnamed namespace wrap. Each test gets an
 * empty scene from init(). A new layer is placed 0.1 below the lowest existing one, counting down
 * from 5.0, and is announced by layerAdded. Removing layers must leave their items on the scene,
 * while destroying the scene must delete layers and items exactly once, which CountedItem and
 * spies on destroyed() make visible.
 */
#include "counteditem.h"
#include "scene/scene.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsRectItem>

#include <memory>

namespace {

// The layer operations as a script reaches them: by name, through the meta-object.
QGraphicsObject *addLayer(QObject *scene, const QString &name)
{
    // Stays null if the call cannot be made, so a caller sees the same nullptr for a failed call
    // as for a scene that returned none.
    QGraphicsObject *layer = nullptr;
    const bool ok = QMetaObject::invokeMethod(scene, "addLayer", Q_RETURN_ARG(QGraphicsObject*, layer),
                                              Q_ARG(QString, name));
    return ok ? layer : nullptr;
}

// Passing the second argument picks the addLayer(QString,bool) entry of the meta-object; the
// helper above uses the entry with the name alone.
QGraphicsObject *addLayer(QObject *scene, const QString &name, bool visible)
{
    QGraphicsObject *layer = nullptr;
    const bool ok = QMetaObject::invokeMethod(scene, "addLayer", Q_RETURN_ARG(QGraphicsObject*, layer),
                                              Q_ARG(QString, name), Q_ARG(bool, visible));
    return ok ? layer : nullptr;
}

QGraphicsObject *layerNamed(QObject *scene, const QString &name)
{
    QGraphicsObject *layer = nullptr;
    // The success of the call is not checked here: null means either that no layer has this name
    // or that the call failed.
    QMetaObject::invokeMethod(scene, "layer", Q_RETURN_ARG(QGraphicsObject*, layer), Q_ARG(QString, name));
    return layer;
}

QSet<QGraphicsObject*> allLayers(QObject *scene)
{
    QList<QGraphicsObject*> layers;
    // A failed call gives a set holding a null pointer instead of an empty set, so a test that
    // expects no layers cannot pass by accident. Using a set also means that the order of the
    // layers is not tested.
    if (!QMetaObject::invokeMethod(scene, "layers", Q_RETURN_ARG(QList<QGraphicsObject*>, layers)))
        return {QSet<QGraphicsObject*>{nullptr}};
    return QSet<QGraphicsObject*>(layers.cbegin(), layers.cend());
}

// z values are compared bit for bit, as the arithmetic gives them.
QString exact(double value)
{
    // Seventeen significant digits tell any two different doubles apart. QCOMPARE on the doubles
    // themselves is fuzzy and would let small rounding differences through.
    return QString::number(value, 'g', 17);
}

} // namespace

class TestScene : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void metaObject();
    void stacking();
    void stackingFollowsChangedZ_data();
    void stackingFollowsChangedZ();
    void existingName();
    void namesAreExact();
    void layerAddedFindsLayer();
    void clearLayersKeepsItems();
    void layerDeletedElsewhere();
    void layerDeletedIgnoresOthers();
    void destructionDeletesItemsOnce();

private:
    std::unique_ptr<Road::Scene> m_scene;
};

void TestScene::init()
{
    m_scene = std::make_unique<Road::Scene>(nullptr);
}

void TestScene::cleanup()
{
    m_scene.reset();
}

void TestScene::metaObject()
{
    const QMetaObject *meta = m_scene->metaObject();
    QCOMPARE(meta->className(), "Road::Scene");
    QCOMPARE(meta->superClass(), &QGraphicsScene::staticMetaObject);

    struct Expected {
        const char *signature;
        QMetaMethod::MethodType type;
        const char *returnType;
    };
    // The rows must keep the order of the meta-object, signals, then slots, then invokable
    // methods, since the loop below goes by index.
    const Expected expected[] = {
        {"layerAdded(QString)", QMetaMethod::Signal, "void"},
        {"layerDeleted(QObject*)", QMetaMethod::Slot, "void"},
        {"addLayer(QString,bool)", QMetaMethod::Method, "QGraphicsObject*"},
        {"addLayer(QString)", QMetaMethod::Method, "QGraphicsObject*"},
        {"layer(QString)", QMetaMethod::Method, "QGraphicsObject*"},
        {"layers()", QMetaMethod::Method, "QList<QGraphicsObject*>"},
        {"clearLayers()", QMetaMethod::Method, "void"},
    };
    QCOMPARE(meta->methodCount() - meta->methodOffset(), int(std::size(expected)));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        QCOMPARE(method.methodSignature(), QByteArray(expected[i].signature));
        QCOMPARE(method.methodType(), expected[i].type);
        QCOMPARE(method.access(), QMetaMethod::Public);
        QCOMPARE(method.typeName(), expected[i].returnType);
        // A type unknown to the meta-type system could not be handed back by a call by name, so
        // each return type other than void must be registered.
        if (method.returnType() != QMetaType::Void)
            QVERIFY2(method.returnType() != QMetaType::UnknownType, expected[i].signature);
    }
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());
}

void TestScene::stacking()
{
    QSignalSpy added(m_scene.get(), SIGNAL(layerAdded(QString)));
    // Fifty-two layers: the fiftieth lands just above 0, the ones after it below the items
    // placed directly on the scene.
    double expected = 5.0;
    QList<QGraphicsObject*> created;
    for (int i = 0; i < 52; ++i) {
        QGraphicsObject *layer = addLayer(m_scene.get(), QStringLiteral("layer %1").arg(i));
        QVERIFY(layer);
        // Subtracts step by step, as rounding errors add up this way and the comparison is exact.
        // Computing 5.0 - 0.1 * n instead would give different last digits for some layers.
        expected -= 0.1;
        QCOMPARE(exact(layer->zValue()), exact(expected));
        QCOMPARE(layer->scene(), m_scene.get());
        QVERIFY(!layer->parentItem());
        QVERIFY(!layer->parent());
        QVERIFY(layer->isVisible());
        created.append(layer);
    }
    // Fixed values back up the loop: the second layer is at 4.800000000000001, not 4.8, because of
    // the repeated subtraction.
    QCOMPARE(exact(created.at(0)->zValue()), exact(4.9));
    QCOMPARE(exact(created.at(1)->zValue()), exact(4.800000000000001));
    QCOMPARE(exact(created.at(2)->zValue()), exact(4.700000000000001));
    // Index 49 is the fiftieth layer. On paper it lies at 5.0 - 50 * 0.1 = 0, but the collected
    // rounding error leaves it a tiny bit above. The next one, at about -0.1, is the first below
    // zero.
    QVERIFY(created.at(49)->zValue() > 0 && created.at(49)->zValue() < 1e-13);
    QVERIFY(created.at(50)->zValue() < 0);
    QCOMPARE(added.count(), 52);
    QCOMPARE(added.at(2).at(0).toString(), QStringLiteral("layer 2"));
    QCOMPARE(allLayers(m_scene.get()), QSet<QGraphicsObject*>(created.cbegin(), created.cend()));
}

void TestScene::stackingFollowsChangedZ_data()
{
    QTest::addColumn<double>("changedZ");
    QTest::addColumn<double>("expectedZ");

    // The hidden layer, at 4.9, is then the lowest one.
    QTest::newRow("raised above the floor") << 7.0 << 4.9 - 0.1;
    // A layer at exactly 5.0 does not lower the starting value, so the hidden layer at 4.9 decides
    // and the next one gets about 4.8.
    QTest::newRow("raised to the floor") << 5.0 << 4.9 - 0.1;
    // Here the moved layer is the lowest, and the next one goes below it, to about -3.1.
    QTest::newRow("lowered below zero") << -3.0 << -3.0 - 0.1;
}

void TestScene::stackingFollowsChangedZ()
{
    QFETCH(double, changedZ);
    QFETCH(double, expectedZ);

    // A hidden layer counts as well.
    QGraphicsObject *hidden = addLayer(m_scene.get(), QStringLiteral("hidden"), false);
    QGraphicsObject *moved = addLayer(m_scene.get(), QStringLiteral("moved"));
    // Changes z without going through any scene method. The next layer must therefore be placed by
    // the z values that the layers have now, not by the 4.8 this one was given at creation.
    QVERIFY(moved->setProperty("z", changedZ));
    QCOMPARE(moved->zValue(), changedZ);

    QGraphicsObject *next = addLayer(m_scene.get(), QStringLiteral("next"));
    QCOMPARE(exact(next->zValue()), exact(expectedZ));
    QCOMPARE(exact(hidden->zValue()), exact(5.0 - 0.1));
}

void TestScene::existingName()
{
    QGraphicsObject *first = addLayer(m_scene.get(), QStringLiteral("detectors"), false);
    QVERIFY(first);
    QVERIFY(!first->isVisible());
    const double z = first->zValue();
    QSignalSpy added(m_scene.get(), SIGNAL(layerAdded(QString)));

    // Asking for an existing name returns that layer unchanged. The visible argument counts at
    // creation only: the layer was made hidden and stays hidden despite the true passed here.
    QCOMPARE(addLayer(m_scene.get(), QStringLiteral("detectors"), true), first);
    QCOMPARE(addLayer(m_scene.get(), QStringLiteral("detectors")), first);
    QCOMPARE(added.count(), 0);
    QVERIFY(!first->isVisible());
    QCOMPARE(first->zValue(), z);
    QCOMPARE(allLayers(m_scene.get()).size(), 1);

    // Without the flag, a layer that is really new starts out visible.
    QGraphicsObject *second = addLayer(m_scene.get(), QStringLiteral("signals"));
    QVERIFY(second->isVisible());
}

void TestScene::namesAreExact()
{
    QGraphicsObject *lower = addLayer(m_scene.get(), QStringLiteral("roads"));
    QGraphicsObject *upper = addLayer(m_scene.get(), QStringLiteral("Roads"));
    QGraphicsObject *empty = addLayer(m_scene.get(), QString());
    QVERIFY(lower && upper && empty);
    QVERIFY(lower != upper && upper != empty && lower != empty);
    QCOMPARE(layerNamed(m_scene.get(), QStringLiteral("roads")), lower);
    QCOMPARE(layerNamed(m_scene.get(), QStringLiteral("Roads")), upper);
    QCOMPARE(layerNamed(m_scene.get(), QStringLiteral("")), empty);
    // A spelling that differs in case matches neither layer, and a miss is reported as null.
    QCOMPARE(layerNamed(m_scene.get(), QStringLiteral("ROADS")), nullptr);
    QCOMPARE(upper->property("name").toString(), QStringLiteral("Roads"));
    QCOMPARE(allLayers(m_scene.get()).size(), 3);
}

void TestScene::layerAddedFindsLayer()
{
    QGraphicsObject *found = nullptr;
    QString announced;
    // The lookup runs inside the signal, before addLayer() returns. The scene must therefore have
    // registered the layer under its name before it emits layerAdded, or a listener would find
    // nothing.
    connect(m_scene.get(), &Road::Scene::layerAdded, this, [&](const QString &name) {
        announced = name;
        found = layerNamed(m_scene.get(), name);
    });
    QGraphicsObject *layer = addLayer(m_scene.get(), QStringLiteral("cameras"));
    QCOMPARE(announced, QStringLiteral("cameras"));
    QVERIFY(found);
    QCOMPARE(found, layer);
}

void TestScene::clearLayersKeepsItems()
{
    int deaths = 0;
    QGraphicsObject *layer = addLayer(m_scene.get(), QStringLiteral("a"));
    addLayer(m_scene.get(), QStringLiteral("b"));
    auto *item = new CountedItem(&deaths);
    item->setPos(120, -40);
    QVERIFY(QMetaObject::invokeMethod(layer, "addItem", Q_ARG(QGraphicsItem*, item)));
    QCOMPARE(item->parentItem(), layer);

    QSignalSpy destroyed(layer, &QObject::destroyed);
    QSignalSpy added(m_scene.get(), SIGNAL(layerAdded(QString)));
    QVERIFY(QMetaObject::invokeMethod(m_scene.get(), "clearLayers"));

    // The spy has counted the deletion as soon as the call returns, so clearLayers() deletes at
    // once and does not leave it to the event loop.
    QCOMPARE(destroyed.count(), 1);
    QCOMPARE(added.count(), 0);
    QVERIFY(allLayers(m_scene.get()).isEmpty());
    QCOMPARE(layerNamed(m_scene.get(), QStringLiteral("a")), nullptr);
    QCOMPARE(layerNamed(m_scene.get(), QStringLiteral("b")), nullptr);
    QCOMPARE(deaths, 0);
    QCOMPARE(item->scene(), m_scene.get());
    QVERIFY(!item->parentItem());
    QCOMPARE(item->scenePos(), QPointF(120, -40));
    // The item alone is left on the scene, which shows that layer "b", not watched by a spy, is
    // gone too.
    QCOMPARE(m_scene->items(), QList<QGraphicsItem*>{item});

    // With no layers left the numbering starts over, so the reused name gets 4.9 again.
    QGraphicsObject *fresh = addLayer(m_scene.get(), QStringLiteral("a"));
    QCOMPARE(exact(fresh->zValue()), exact(5.0 - 0.1));
}

void TestScene::layerDeletedElsewhere()
{
    int deaths = 0;
    QGraphicsObject *kept = addLayer(m_scene.get(), QStringLiteral("kept"));
    QPointer<QGraphicsObject> doomed = addLayer(m_scene.get(), QStringLiteral("doomed"));
    auto *item = new CountedItem(&deaths);
    item->setPos(3, 4);
    QMetaObject::invokeMethod(doomed, "addItem", Q_ARG(QGraphicsItem*, item));

    // The layer is deleted directly, without clearLayers(). The scene has to drop it from its
    // records by itself, or the lookups below would return a dangling pointer.
    delete doomed.data();
    QVERIFY(doomed.isNull());
    QCOMPARE(layerNamed(m_scene.get(), QStringLiteral("doomed")), nullptr);
    QCOMPARE(allLayers(m_scene.get()), QSet<QGraphicsObject*>{kept});
    QCOMPARE(deaths, 0);
    QVERIFY(!item->parentItem());
    QCOMPARE(item->scenePos(), QPointF(3, 4));

    QGraphicsObject *again = addLayer(m_scene.get(), QStringLiteral("doomed"));
    QVERIFY(again);
    QCOMPARE(layerNamed(m_scene.get(), QStringLiteral("doomed")), again);
    // The kept layer is at 4.9, so the new one gets about 4.8. If the deleted layer still counted,
    // the result would be about 4.7.
    QCOMPARE(exact(again->zValue()), exact(kept->zValue() - 0.1));
}

void TestScene::layerDeletedIgnoresOthers()
{
    QGraphicsObject *layer = addLayer(m_scene.get(), QStringLiteral("a"));
    QObject stranger;
    // The slot is called by hand with three arguments that must change nothing: null, an object
    // that was never a layer, and a layer that is still alive and must stay registered.
    QVERIFY(QMetaObject::invokeMethod(m_scene.get(), "layerDeleted", Q_ARG(QObject*, nullptr)));
    QVERIFY(QMetaObject::invokeMethod(m_scene.get(), "layerDeleted", Q_ARG(QObject*, &stranger)));
    QVERIFY(QMetaObject::invokeMethod(m_scene.get(), "layerDeleted", Q_ARG(QObject*, layer)));
    QCOMPARE(allLayers(m_scene.get()), QSet<QGraphicsObject*>{layer});
    QCOMPARE(layerNamed(m_scene.get(), QStringLiteral("a")), layer);
}

void TestScene::destructionDeletesItemsOnce()
{
    int deaths = 0;
    QGraphicsObject *layer = addLayer(m_scene.get(), QStringLiteral("a"));
    QSignalSpy destroyed(layer, &QObject::destroyed);
    auto *inLayer = new CountedItem(&deaths);
    inLayer->setFlag(QGraphicsItem::ItemIsSelectable);
    QMetaObject::invokeMethod(layer, "addItem", Q_ARG(QGraphicsItem*, inLayer));
    // The item is still selected when the scene goes down, so the teardown has to cope with a
    // selection inside a layer.
    inLayer->setSelected(true);
    m_scene->addItem(new CountedItem(&deaths));

    // Unlike clearLayers(), this takes the items along. The layer must report one destroyed(), and
    // the counter must reach 2: one for the item in the layer, one for the item placed directly on
    // the scene. A higher count would mean a double deletion.
    m_scene.reset();
    QCOMPARE(destroyed.count(), 1);
    QCOMPARE(deaths, 2);
}

QTEST_MAIN(TestScene)
#include "tst_scene.moc"
