/*
 * Tests MapLayer, a graphics item that holds other items as children, through direct calls and
 * through Qt's meta-object system. Before each test function and each data row, init() builds two
 * fresh scenes and puts one visible layer into m_scene, which then owns it. The tests check the
 * declared signals, slots and properties, how visibility reaches the children and the listeners,
 * and how addItem() takes an item over from wherever it was. CountedItem's counter shows whether
 * an item was only detached or really deleted.
 */
#include "counteditem.h"
#include "scene/maplayer.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>

#include <memory>

namespace {

// The return value tells whether a method with this name and argument type was found and called.
// It says nothing about what the layer did with the item, so callers check childItems() or
// parentItem() themselves.
bool addByName(QObject *layer, QGraphicsItem *item)
{
    return QMetaObject::invokeMethod(layer, "addItem", Q_ARG(QGraphicsItem*, item));
}

} // namespace

class TestMapLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void metaObject();
    void traits();
    void createdHidden();
    void visibility_data();
    void visibility();
    void nameIsReadOnly();
    void addItemFromAnywhere_data();
    void addItemFromAnywhere();
    void addNull();
    void deletionDetachesItems();

private:
    std::unique_ptr<QGraphicsScene> m_scene;
    std::unique_ptr<QGraphicsScene> m_otherScene;
    MapLayer *m_layer = nullptr;
};

void TestMapLayer::init()
{
    m_scene = std::make_unique<QGraphicsScene>();
    m_otherScene = std::make_unique<QGraphicsScene>();
    m_layer = new MapLayer(QStringLiteral("detectors"), true);
    // From here the scene owns the layer; a test that deletes the layer itself must also clear
    // m_layer.
    m_scene->addItem(m_layer);
}

void TestMapLayer::cleanup()
{
    // Deleting the scene deletes the layer in it, so m_layer is only cleared here. If a test has
    // already reset the scene, this reset does nothing.
    m_scene.reset();
    m_otherScene.reset();
    m_layer = nullptr;
}

void TestMapLayer::metaObject()
{
    const QMetaObject *meta = m_layer->metaObject();
    QCOMPARE(meta->className(), "MapLayer");
    QCOMPARE(meta->superClass(), &QGraphicsObject::staticMetaObject);

    // Signals come first in a meta-object, then slots, then invokable methods. Both arrays follow
    // that order, because the loop below matches them by index.
    const char *const signatures[] = {"visibleChanged(bool)", "setVisible(bool)", "addItem(QGraphicsItem*)"};
    const QMetaMethod::MethodType types[] = {QMetaMethod::Signal, QMetaMethod::Slot, QMetaMethod::Method};
    // The offset skips inherited methods, so the difference counts just what MapLayer declares
    // itself.
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 3);
    for (int i = 0; i < 3; ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        QCOMPARE(method.methodSignature(), QByteArray(signatures[i]));
        QCOMPARE(method.methodType(), types[i]);
        QCOMPARE(method.access(), QMetaMethod::Public);
    }
    // The argument type is known by name, so that scripts can pass an item.
    const QMetaMethod addItem = meta->method(meta->methodOffset() + 2);
    QVERIFY(addItem.parameterType(0) != QMetaType::UnknownType);
    QCOMPARE(QMetaType::type("QGraphicsItem *"), qMetaTypeId<QGraphicsItem*>());

    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 2);
    const QMetaProperty visible = meta->property(meta->propertyOffset());
    QCOMPARE(visible.name(), "visible");
    QCOMPARE(visible.type(), QVariant::Bool);
    QVERIFY(visible.isWritable());
    QVERIFY(!visible.hasNotifySignal());
    // QGraphicsObject has a "visible" property too. The lookup by name must land on the one
    // MapLayer declares, or setting it by name would bypass the layer's own setter.
    QCOMPARE(meta->indexOfProperty("visible"), meta->propertyOffset());
    const QMetaProperty name = meta->property(meta->propertyOffset() + 1);
    QCOMPARE(name.name(), "name");
    QCOMPARE(name.type(), QVariant::String);
    QVERIFY(!name.isWritable());
    QVERIFY(!name.hasNotifySignal());
}

void TestMapLayer::traits()
{
    QCOMPARE(m_layer->flags(), QGraphicsItem::GraphicsItemFlags(QGraphicsItem::ItemHasNoContents));
    QCOMPARE(int(m_layer->flags()), 0x400);
    QVERIFY(!m_layer->parentItem());
    QVERIFY(!m_layer->parent());
    QCOMPARE(m_layer->pos(), QPointF());

    for (int i = 0; i < 3; ++i) {
        auto *item = new QGraphicsRectItem(i * 50, 0, 40, 40);
        item->setFlag(QGraphicsItem::ItemIsSelectable);
        m_layer->addItem(item);
    }
    // The children cover x from 0 to 140, yet the layer's own rectangle stays empty: children do
    // not widen it.
    QCOMPARE(m_layer->boundingRect(), QRectF());
    QCOMPARE(m_layer->childItems().size(), 3);

    // Not selectable: neither directly nor by a rubber band over the whole map.
    m_layer->setSelected(true);
    QPainterPath everything;
    everything.addRect(-1000, -1000, 2000, 2000);
    m_scene->setSelectionArea(everything);
    QVERIFY(!m_layer->isSelected());
    QCOMPARE(m_scene->selectedItems().size(), 3);
}

void TestMapLayer::createdHidden()
{
    auto *hidden = new MapLayer(QStringLiteral("hidden"), false);
    m_scene->addItem(hidden);
    QVERIFY(!hidden->isVisible());
    QCOMPARE(hidden->property("visible"), QVariant(false));

    auto *item = new QGraphicsRectItem(0, 0, 5, 5);
    hidden->addItem(item);
    // The item is invisible just because its layer is. isVisibleTo() ignores the layer's own
    // state, which shows that the item itself was not hidden and will appear with the layer.
    QVERIFY(!item->isVisible());
    QVERIFY(item->isVisibleTo(hidden));
}

void TestMapLayer::visibility_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("announced");

    QTest::newRow("slot") << QStringLiteral("slot") << true;
    QTest::newRow("slot by name") << QStringLiteral("invoke") << true;
    QTest::newRow("property") << QStringLiteral("property") << true;
    // QGraphicsItem::setVisible() is not virtual, so a call through the base pointer skips the
    // layer's slot. The visibility still changes, but no signal is sent.
    QTest::newRow("graphics item") << QStringLiteral("item") << false;
}

void TestMapLayer::visibility()
{
    QFETCH(QString, how);
    QFETCH(bool, announced);

    auto *item = new QGraphicsRectItem(0, 0, 5, 5);
    m_layer->addItem(item);
    QSignalSpy changed(m_layer, SIGNAL(visibleChanged(bool)));
    const auto setVisible = [&](bool visible) {
        if (how == QLatin1String("slot"))
            m_layer->setVisible(visible);
        else if (how == QLatin1String("invoke"))
            QVERIFY(QMetaObject::invokeMethod(m_layer, "setVisible", Q_ARG(bool, visible)));
        else if (how == QLatin1String("property"))
            QVERIFY(m_layer->setProperty("visible", visible));
        else
            static_cast<QGraphicsItem*>(m_layer)->setVisible(visible);
    };

    // The layer starts visible, so this first call is a real change and gives one signal on the
    // announced routes.
    setVisible(false);
    QVERIFY(!m_layer->isVisible());
    QVERIFY(!item->isVisible());
    QCOMPARE(m_layer->property("visible"), QVariant(false));
    QCOMPARE(changed.count(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(changed.at(0).at(0), QVariant(false));

    // Hiding a hidden layer is no change, so the count must stay where it was.
    setVisible(false);
    QCOMPARE(changed.count(), announced ? 1 : 0);

    setVisible(true);
    QVERIFY(item->isVisible());
    QCOMPARE(changed.count(), announced ? 2 : 0);
    if (announced)
        QCOMPARE(changed.at(1).at(0), QVariant(true));
}

void TestMapLayer::nameIsReadOnly()
{
    QCOMPARE(m_layer->property("name").toString(), QStringLiteral("detectors"));
    // setProperty() also returns false when it creates a dynamic property, so the result alone
    // proves little. The checks below make sure that the name is unchanged.
    QVERIFY(!m_layer->setProperty("name", QStringLiteral("other")));
    QCOMPARE(m_layer->property("name").toString(), QStringLiteral("detectors"));
    QCOMPARE(m_layer->name(), QStringLiteral("detectors"));
}

void TestMapLayer::addItemFromAnywhere_data()
{
    QTest::addColumn<QString>("origin");

    QTest::newRow("no scene") << QStringLiteral("none");
    QTest::newRow("this scene, top level") << QStringLiteral("this scene");
    QTest::newRow("another scene, top level") << QStringLiteral("other scene");
    QTest::newRow("another layer of this scene") << QStringLiteral("this scene layer");
    QTest::newRow("a layer of another scene") << QStringLiteral("other scene layer");
    QTest::newRow("already in this layer") << QStringLiteral("this layer");
}

void TestMapLayer::addItemFromAnywhere()
{
    QFETCH(QString, origin);

    int deaths = 0;
    auto *item = new CountedItem(&deaths);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    item->setPos(25, -75);
    auto *otherLayer = new MapLayer(QStringLiteral("other"), true);
    QPointer<MapLayer> guard(otherLayer);
    // Runs at every exit, including the early return of a failed check. The QPointer is null if
    // the layer is already gone, and deleting null does nothing. As owned is declared later, it is
    // destroyed before this guard runs.
    auto cleanupOther = qScopeGuard([&] { delete guard.data(); });
    std::unique_ptr<CountedItem> owned(item);

    // An item in no scene needs no preparation. The empty branch keeps this row out of the final
    // else, which would put the item into the layer first.
    if (origin == QLatin1String("none")) {
    } else if (origin == QLatin1String("this scene")) {
        m_scene->addItem(item);
    } else if (origin == QLatin1String("other scene")) {
        m_otherScene->addItem(item);
        // The selection gives the old scene something to forget: its selectedItems() must be empty
        // after the move.
        item->setSelected(true);
    } else if (origin == QLatin1String("this scene layer")) {
        m_scene->addItem(otherLayer);
        otherLayer->addItem(item);
    } else if (origin == QLatin1String("other scene layer")) {
        m_otherScene->addItem(otherLayer);
        otherLayer->addItem(item);
        item->setSelected(true);
    } else {
        m_layer->addItem(item);
    }

    QVERIFY(addByName(m_layer, item));
    // The layer has taken the item, so the unique_ptr must let go of it, or the item would be
    // deleted at the end of the test while the layer still holds it.
    owned.release();
    QCOMPARE(item->parentItem(), m_layer);
    QCOMPARE(item->scene(), m_scene.get());
    QCOMPARE(item->pos(), QPointF(25, -75));
    // The layers stay at the origin, so the position in the parent and the position in the scene
    // are both 25, -75, before and after the move.
    QCOMPARE(item->scenePos(), QPointF(25, -75));
    // Exactly one entry, also when the item was in this layer before: adding it again must not
    // list it twice.
    QCOMPARE(m_layer->childItems(), QList<QGraphicsItem*>{item});
    QVERIFY(!m_otherScene->items().contains(item));
    QVERIFY(m_otherScene->selectedItems().isEmpty());
    QVERIFY(otherLayer->childItems().isEmpty());
    QCOMPARE(deaths, 0);
}

void TestMapLayer::addNull()
{
    // The call by name succeeds because the method exists; the null item itself must leave the
    // layer and the scene as they were.
    QVERIFY(addByName(m_layer, nullptr));
    QVERIFY(m_layer->childItems().isEmpty());
    QCOMPARE(m_scene->items(), QList<QGraphicsItem*>{m_layer});
}

void TestMapLayer::deletionDetachesItems()
{
    int deaths = 0;
    auto *first = new CountedItem(&deaths);
    auto *second = new CountedItem(&deaths);
    first->setPos(10, 20);
    second->setPos(-5, 7);
    // A nested item stays with its own parent.
    auto *nested = new CountedItem(&deaths);
    nested->setParentItem(second);
    m_layer->addItem(first);
    m_layer->addItem(second);

    delete m_layer;
    // Only the layer is gone. The pointer is cleared because it now dangles, and the items must
    // live on at the top level of the same scene.
    m_layer = nullptr;
    QCOMPARE(deaths, 0);
    for (QGraphicsItem *item : {static_cast<QGraphicsItem*>(first), static_cast<QGraphicsItem*>(second)}) {
        QVERIFY(!item->parentItem());
        QCOMPARE(item->scene(), m_scene.get());
    }
    QCOMPARE(first->scenePos(), QPointF(10, 20));
    QCOMPARE(second->scenePos(), QPointF(-5, 7));
    QCOMPARE(nested->parentItem(), second);
    // items() lists children as well: first, second and the nested one.
    QCOMPARE(m_scene->items().size(), 3);

    // The scene is deleted here, while the counter is still in scope, so that the three
    // destructors can be counted: 0 before, 3 after.
    m_scene.reset();
    QCOMPARE(deaths, 3);
}

QTEST_MAIN(TestMapLayer)
#include "tst_maplayer.moc"
