/*
 * Runs a kernel with two tree views, a map scene and a shared selection model, and checks how a
 * selection made in one place reaches the others. A selection in a view writes the bound objects'
 * "selected" property, then pushes rows to the shared model, which both views follow; while the
 * map holds a selection, that push is skipped and the map's own selection is what counts. The
 * tests compare these states after each step, including where they are meant to differ. Before
 * each test, init starts the kernel and adds three objects; cleanup destroys the test's objects
 * before it stops the kernel.
 */
#include "selectionfixture.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QGraphicsObject>

namespace {

// A bound object that is its own symbol on the map, so that the map's destruction destroys it.
class SymbolObject : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(bool selected MEMBER m_selected)

public:
    // Item data slot 0 is where a symbol names its bound object, and here the item names itself.
    // The cast makes the variant hold a QObject* rather than a SymbolObject*. Without the
    // selectable flag, setSelected(true) would have no effect.
    SymbolObject()
    {
        setFlag(ItemIsSelectable);
        setData(0, QVariant::fromValue(static_cast<QObject*>(this)));
    }
    QRectF boundingRect() const override { return QRectF(0, 0, 4, 4); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

private:
    bool m_selected = false;
};

// The scene owns the returned item. With a null object slot 0 stays unset, which gives a symbol
// that can be selected but stands for nothing in the trees.
QGraphicsRectItem *symbolFor(QGraphicsScene *scene, QObject *object)
{
    auto *item = scene->addRect(0, 0, 10, 10);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    if (object)
        item->setData(0, QVariant::fromValue(object));
    return item;
}

// Calls through the meta-object, so the method has to be invokable under this name and return
// type. The list starts with one null entry: if the call fails, the result is not empty and the
// callers' comparisons fail too.
QList<QObject*> selectionByName(Road::Kernel *kernel)
{
    QList<QObject*> objects{nullptr};
    QMetaObject::invokeMethod(kernel, "selection", Q_RETURN_ARG(QList<QObject*>, objects));
    return objects;
}

} // namespace

class TestSelectionHub : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void plainClick();
    void modifiers_data();
    void modifiers();
    void deselectWithModifierKeepsShared();
    void mapSelectionKeepsShared();
    void participation_data();
    void participation();
    void alreadySelectedPushesNothing();
    void objectOnTwoRows();
    void nestedCallsAreIgnored();
    void mapDrivesTrees();
    void feedbackFromMapObjects_data();
    void feedbackFromMapObjects();
    void selectionList();
    void removedRowIsNeverSelected_data();
    void removedRowIsNeverSelected();
    void selectedObjectDestroyed();
    void kernelTeardownWithSelections();

private:
    // Declared before the fixture, so it is destroyed after it and the directory outlives whatever
    // the fixture still holds.
    QTemporaryDir m_home;
    KernelFixture f;
    // Owns what make() creates. Tests that need an object to die early erase it from here; cleanup
    // destroys the rest.
    std::vector<std::unique_ptr<QObject>> m_objects;
    // These three point into m_objects without owning anything. They dangle after cleanup until
    // init assigns new objects.
    BoundObject *d1 = nullptr;
    BoundObject *d2 = nullptr;
    BoundObject *d3 = nullptr;

    template<typename T, typename... Args>
    T *make(Args &&...args)
    {
        // The raw pointer is taken before the move, because the unique_ptr is null afterwards.
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T *raw = object.get();
        m_objects.push_back(std::move(object));
        return raw;
    }
};

void TestSelectionHub::initTestCase()
{
    QVERIFY(m_home.isValid());
    KernelFixture::prepareEnvironment(m_home);
}

void TestSelectionHub::init()
{
    // A failed check inside start() returns from start() alone, so the failure has to be asked for
    // here before the model and the views are used.
    f.start();
    if (QTest::currentTestFailed())
        return;
    d1 = make<BoundObject>(QStringLiteral("d1"));
    d2 = make<BoundObject>(QStringLiteral("d2"));
    d3 = make<BoundObject>(QStringLiteral("d3"));
    f.model->addObjects(QStringLiteral("Detectors"), {d1, d2, d3});
    for (auto &view : f.views)
        view->expandAll();
    // An invalid row here would make the later row comparisons meaningless, so the test stops
    // before its body runs.
    QVERIFY(f.rowOf(d3).isValid());
}

void TestSelectionHub::cleanup()
{
    // Map objects delete their symbols, so they go while the map still exists.
    m_objects.clear();
    f.stop();
}

// A click without modifiers replaces the shared selection, whichever view it comes from. The first
// click is in view 0 and the second in view 1, so both directions are covered.
void TestSelectionHub::plainClick()
{
    f.clickInView(0, d1);
    QVERIFY(d1->isSelected());
    QCOMPARE(f.sharedIndexes(), f.rows({d1}));
    QCOMPARE(f.viewIndexes(1), f.rows({d1}));
    QCOMPARE(f.viewIndexes(0), f.rows({d1}));

    QSignalSpy changes(f.shared, &QItemSelectionModel::selectionChanged);
    f.clickInView(1, d2);
    QVERIFY(d2->isSelected());
    QVERIFY(!d1->isSelected());
    QVERIFY(!d3->isSelected());
    // Zero writes, not just a false value: an object whose row did not change must not be written
    // at all.
    QCOMPARE(d3->writes, 0);
    QCOMPARE(f.sharedIndexes(), f.rows({d2}));
    // One signal that carries d2 as selected and d1 as deselected shows that the replacement is a
    // single step. Clearing first and selecting afterwards would give two.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<QItemSelection>().indexes(), f.rows({d2}));
    QCOMPARE(changes.at(0).at(1).value<QItemSelection>().indexes(), f.rows({d1}));
    QCOMPARE(f.viewIndexes(0), f.rows({d2}));
    QCOMPARE(f.viewIndexes(1), f.rows({d2}));
    QCOMPARE(f.kernel->selection(), QList<QObject*>{d2});
}

// The "adds" column says whether the push extends the shared selection (true) or replaces it
// (false).
void TestSelectionHub::modifiers_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifier");
    QTest::addColumn<bool>("adds");

    QTest::newRow("Control") << int(Qt::Key_Control) << int(Qt::ControlModifier) << true;
    QTest::newRow("Shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << true;
    QTest::newRow("Alt") << int(Qt::Key_Alt) << int(Qt::AltModifier) << false;
    QTest::newRow("Meta") << int(Qt::Key_Meta) << int(Qt::MetaModifier) << false;
}

void TestSelectionHub::modifiers()
{
    QFETCH(int, key);
    QFETCH(int, modifier);
    QFETCH(bool, adds);

    f.clickInView(0, d1);
    {
        // The key is held for this block only; the check after the block confirms that the
        // destructor released it, so it cannot leak into later tests.
        const HeldKey held(f.views.at(0)->windowHandle(), Qt::Key(key), Qt::KeyboardModifier(modifier));
        QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::KeyboardModifiers(modifier));
        // The plain Select command keeps d1 selected in view 0 in all four cases. What differs is
        // the modifier seen during the push.
        f.clickInView(0, d2, QItemSelectionModel::Select);
    }
    QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::KeyboardModifiers(Qt::NoModifier));

    // The property follows the clicked view, while the shared selection follows the modifier. With
    // Alt, d1 and d2 are both true, yet the shared selection holds d2 alone; with Control it holds
    // both.
    QVERIFY(d1->isSelected());
    QVERIFY(d2->isSelected());
    const QModelIndexList expected = adds ? f.rows({d1, d2}) : f.rows({d2});
    QCOMPARE(sorted(f.sharedIndexes()), sorted(expected));
    QCOMPARE(sorted(f.viewIndexes(1)), sorted(expected));
}

// With Control held a push can add rows but not take them away. Deselecting d1 leaves nothing to
// add, so its property turns false while its row stays in the shared selection.
void TestSelectionHub::deselectWithModifierKeepsShared()
{
    const HeldKey held(f.views.at(0)->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    f.clickInView(0, d1, QItemSelectionModel::Select);
    f.clickInView(0, d2, QItemSelectionModel::Select);
    QCOMPARE(sorted(f.sharedIndexes()), sorted(f.rows({d1, d2})));

    QSignalSpy changes(f.shared, &QItemSelectionModel::selectionChanged);
    f.viewSelection(0)->select(f.proxyRowOf(0, d1), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    QVERIFY(!d1->isSelected());
    QVERIFY(d2->isSelected());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(sorted(f.sharedIndexes()), sorted(f.rows({d1, d2})));
}

// As long as a symbol is selected on the map, a click in a tree still writes the properties but
// leaves the shared selection alone. View 1 therefore goes on showing d3 after d1 was clicked in
// view 0.
void TestSelectionHub::mapSelectionKeepsShared()
{
    QGraphicsRectItem *symbol = symbolFor(f.scene, d3);
    symbol->setSelected(true);
    QVERIFY(d3->isSelected());
    QCOMPARE(f.sharedIndexes(), f.rows({d3}));

    QSignalSpy changes(f.shared, &QItemSelectionModel::selectionChanged);
    f.clickInView(0, d1);
    QVERIFY(d1->isSelected());
    // The view let go of d3 when it selected d1.
    QVERIFY(!d3->isSelected());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(f.sharedIndexes(), f.rows({d3}));
    QCOMPARE(f.viewIndexes(1), f.rows({d3}));
}

void TestSelectionHub::participation_data()
{
    QTest::addColumn<QString>("kind");
    // An invalid QVariant means that the property is not set at all, which differs from having it
    // with a false value.
    QTest::addColumn<QVariant>("initial");
    QTest::addColumn<bool>("takesPart");

    QTest::newRow("declared bool") << QStringLiteral("declared") << QVariant(false) << true;
    QTest::newRow("dynamic bool") << QStringLiteral("dynamic") << QVariant(false) << true;
    QTest::newRow("no property") << QStringLiteral("dynamic") << QVariant() << false;
    // A string and a number that read as false are still no bool, so these objects must be left
    // untouched.
    QTest::newRow("string") << QStringLiteral("dynamic") << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("int") << QStringLiteral("dynamic") << QVariant(0) << false;
    QTest::newRow("row without object") << QStringLiteral("property row") << QVariant(false) << false;
}

void TestSelectionHub::participation()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, initial);
    QFETCH(bool, takesPart);

    QObject *target = nullptr;
    if (kind == QLatin1String("declared"))
        target = make<BoundObject>(QStringLiteral("target"));
    else if (kind == QLatin1String("property row"))
        target = make<PropertyObject>(QStringLiteral("target"));
    else
        target = make<PlainObject>(QStringLiteral("target"));
    if (initial.isValid())
        target->setProperty("selected", initial);
    f.model->addObjects(QStringLiteral("Others"), {target});
    f.views.at(0)->expandAll();

    // Something has to be selected first, otherwise the final check for an empty shared selection
    // would pass without any push.
    f.clickInView(0, d1);
    QCOMPARE(f.sharedIndexes(), f.rows({d1}));
    if (kind == QLatin1String("property row")) {
        // Its data under Qt::UserRole is what modelProperty answers: no object.
        const QModelIndex extra = f.model->index(0, 0, f.rowOf(target));
        QVERIFY(extra.isValid());
        QVERIFY(!extra.data(Qt::UserRole).isValid());
        f.viewSelection(0)->select(f.proxy(0)->mapFromSource(extra),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        f.clickInView(0, target);
    }

    QVERIFY(!d1->isSelected());
    if (takesPart) {
        QCOMPARE(target->property("selected"), QVariant(true));
        QCOMPARE(f.sharedIndexes(), f.rows({target}));
        QCOMPARE(f.viewIndexes(1), f.rows({target}));
    } else {
        QCOMPARE(target->property("selected"), initial);
        // The click must not create the property on an object that lacked it, nor remove it from
        // one that had it as a string or an int.
        if (kind == QLatin1String("dynamic"))
            QCOMPARE(target->dynamicPropertyNames().contains("selected"), initial.isValid());
        // Nothing to push, and the push replaces: the shared selection is cleared.
        QVERIFY(f.sharedIndexes().isEmpty());
        QVERIFY(f.viewIndexes(1).isEmpty());
    }
}

// The push names the objects whose value the click turned to true. d1 is true beforehand, so there
// is nothing to name, and replacing with nothing empties the shared selection even though d1 stays
// selected.
void TestSelectionHub::alreadySelectedPushesNothing()
{
    f.clickInView(0, d2);
    d1->setSelected(true);
    // Read after the test's own setSelected call, so that the comparison below counts the hub's
    // writes alone.
    const int writes = d1->writes;

    f.clickInView(0, d1);
    QCOMPARE(d1->writes, writes);
    QVERIFY(d1->isSelected());
    QVERIFY(!d2->isSelected());
    QVERIFY(f.sharedIndexes().isEmpty());
    QVERIFY(f.viewIndexes(1).isEmpty());
}

void TestSelectionHub::objectOnTwoRows()
{
    f.model->addObjects(QStringLiteral("Map/Area"), {d1});
    for (auto &view : f.views)
        view->expandAll();
    // The first row under the first section is d1's original place; the next check confirms it.
    // rowOf(d1) now answers with the row under Map/Area.
    const QModelIndex first = f.model->index(0, 0, f.model->index(0, 0));
    QCOMPARE(first.data(Qt::UserRole).value<QObject*>(), d1);
    const QModelIndex latest = f.rowOf(d1);
    QVERIFY(latest != first);

    // The push names the object's latest row, whichever row was clicked.
    f.viewSelection(0)->select(f.proxy(0)->mapFromSource(first),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(d1->isSelected());
    QCOMPARE(f.sharedIndexes(), QModelIndexList{latest});

    // Moving from one of its rows to the other: newly selected again, so it keeps true.
    f.viewSelection(1)->select(f.proxy(1)->mapFromSource(first),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Counted just before the second move. Checking isSelected() alone would also pass if the hub
    // wrote false and then true again.
    const int writes = d1->writes;
    f.viewSelection(1)->select(f.proxy(1)->mapFromSource(latest),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(d1->isSelected());
    QCOMPARE(d1->writes, writes);
}

void TestSelectionHub::nestedCallsAreIgnored()
{
    // Runs inside the hub's push, after the hub and both view proxies had their turn.
    bool armed = true;
    // Declared after "armed", so it is destroyed first and its connection is gone before the flag
    // the lambda refers to.
    const QObject context;
    connect(f.shared, &QItemSelectionModel::selectionChanged, &context, [&] {
        if (!armed)
            return;
        // Disarmed before the nested select, so a further change of the shared selection cannot
        // start the handler again.
        armed = false;
        f.viewSelection(1)->select(f.proxyRowOf(1, d3), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    });

    f.clickInView(0, d1);
    // Proves that the handler ran; otherwise the checks on d3 would pass for the wrong reason.
    QVERIFY(!armed);
    QVERIFY(d1->isSelected());
    QVERIFY(!d3->isSelected());
    QCOMPARE(d3->writes, 0);
    QCOMPARE(f.sharedIndexes(), f.rows({d1}));
    // The nested selection does stay in view 1. It is the hub that ignores it, so d3's row is
    // selected there while its property is false and the shared selection lacks it.
    QVERIFY(f.viewIndexes(1).contains(f.rowOf(d3)));
}

void TestSelectionHub::mapDrivesTrees()
{
    auto *unbound = make<BoundObject>(QStringLiteral("not in the tree"));
    QGraphicsRectItem *forD1 = symbolFor(f.scene, d1);
    // Held as a pointer of the object's own class, not as QObject*.
    QGraphicsRectItem *forD2 = symbolFor(f.scene, nullptr);
    forD2->setData(0, QVariant::fromValue(d2));
    // Guards the setup: the variant must really hold another pointer type, so that the hub has to
    // convert it to find d2.
    QVERIFY(forD2->data(0).userType() != QMetaType::QObjectStar);
    QGraphicsRectItem *withoutObject = symbolFor(f.scene, nullptr);
    QGraphicsRectItem *withNumber = symbolFor(f.scene, nullptr);
    withNumber->setData(0, 42);
    QGraphicsRectItem *forUnbound = symbolFor(f.scene, unbound);

    f.clickInView(0, d3);
    QCOMPARE(f.sharedIndexes(), f.rows({d3}));

    // setSelected adds to the map's selection, so four symbols are selected at the end. Three of
    // them lead to no row: no object, a number, and an object outside the tree. The result is d1
    // alone, in place of d3.
    for (QGraphicsItem *item : {static_cast<QGraphicsItem*>(withoutObject), static_cast<QGraphicsItem*>(withNumber),
                                static_cast<QGraphicsItem*>(forUnbound), static_cast<QGraphicsItem*>(forD1)})
        item->setSelected(true);
    QCOMPARE(f.sharedIndexes(), f.rows({d1}));
    QVERIFY(d1->isSelected());
    QVERIFY(!d3->isSelected());
    // This object has a "selected" property, but without a row it is not written.
    QCOMPARE(unbound->writes, 0);
    QCOMPARE(f.viewIndexes(0), f.rows({d1}));
    QCOMPARE(f.viewIndexes(1), f.rows({d1}));
    QCOMPARE(f.kernel->selection(), QList<QObject*>{d1});

    forD2->setSelected(true);
    QCOMPARE(sorted(f.sharedIndexes()), sorted(f.rows({d1, d2})));
    QVERIFY(d1->isSelected() && d2->isSelected());

    // Unlike a click in a tree, emptying the map's selection empties the shared one, both views
    // and the properties.
    f.scene->clearSelection();
    QVERIFY(f.sharedIndexes().isEmpty());
    QVERIFY(f.viewIndexes(0).isEmpty());
    QVERIFY(f.viewIndexes(1).isEmpty());
    QVERIFY(!d1->isSelected());
    QVERIFY(!d2->isSelected());
}

void TestSelectionHub::feedbackFromMapObjects_data()
{
    // Which of its two steps the map object does first when its property is written. The hub is
    // called back in the middle of that write, so both orders must end in the same state.
    QTest::addColumn<bool>("itemFirst");

    QTest::newRow("value stored, then symbol selected") << false;
    QTest::newRow("symbol selected, then value stored") << true;
}

void TestSelectionHub::feedbackFromMapObjects()
{
    QFETCH(bool, itemFirst);

    auto *m1 = make<MapObject>(QStringLiteral("m1"), f.scene, itemFirst);
    auto *m2 = make<MapObject>(QStringLiteral("m2"), f.scene, itemFirst);
    f.model->addObjects(QStringLiteral("Map"), {m1, m2});
    for (auto &view : f.views)
        view->expandAll();
    QSignalSpy changes(f.shared, &QItemSelectionModel::selectionChanged);

    // The object's own code selects its symbol; the map then pushes its selection, and the
    // click's own push is skipped because the map has a selection.
    f.clickInView(0, m1);
    QVERIFY(m1->isSelected());
    QCOMPARE(f.scene->selectedItems(), QList<QGraphicsItem*>{m1->item});
    QCOMPARE(changes.count(), 1);
    QCOMPARE(f.sharedIndexes(), f.rows({m1}));
    QCOMPARE(f.viewIndexes(0), f.rows({m1}));
    QCOMPARE(f.viewIndexes(1), f.rows({m1}));

    changes.clear();
    f.clickInView(1, m2);
    QVERIFY(m2->isSelected());
    QVERIFY(!m1->isSelected());
    QCOMPARE(f.scene->selectedItems(), QList<QGraphicsItem*>{m2->item});
    // Two objects change, m1 to false and m2 to true, and each moves its own symbol. The map's
    // selection therefore changes twice and is pushed twice, whichever object goes first.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(f.sharedIndexes(), f.rows({m2}));
    QCOMPARE(f.viewIndexes(0), f.rows({m2}));
    QCOMPARE(f.viewIndexes(1), f.rows({m2}));

    // A click on the map comes back to the trees.
    m2->item->setSelected(false);
    // setSelected leaves other items selected, so m2's symbol had to be released by hand to act
    // like a plain click on the map.
    m1->item->setSelected(true);
    QVERIFY(m1->isSelected());
    QVERIFY(!m2->isSelected());
    QCOMPARE(f.sharedIndexes(), f.rows({m1}));
    QCOMPARE(f.viewIndexes(1), f.rows({m1}));

    f.scene->clearSelection();
    QVERIFY(!m1->isSelected() && !m2->isSelected());
    QVERIFY(f.sharedIndexes().isEmpty());

    // One click takes d1 and m1. Mapping the map's selection into the clicking view takes d1
    // out of that view while d1 is already done; the view stays quiet meanwhile, so d1 keeps
    // its new value.
    QItemSelection both;
    // d1 and m1 sit under different sections, and a selection range cannot span two parents, so
    // each row is a range of its own.
    both.select(f.proxyRowOf(0, d1), f.proxyRowOf(0, d1));
    both.select(f.proxyRowOf(0, m1), f.proxyRowOf(0, m1));
    f.viewSelection(0)->select(both, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(m1->isSelected());
    QVERIFY(d1->isSelected());
    // d1 has no symbol, so the map's selection names m1 alone. The property and the trees differ
    // for d1 from here on.
    QCOMPARE(f.sharedIndexes(), f.rows({m1}));
    QCOMPARE(f.viewIndexes(0), f.rows({m1}));

    // Adding with Control held: the map's selection grows and replaces the shared one.
    const HeldKey held(f.views.at(1)->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    f.clickInView(1, m2, QItemSelectionModel::Select);
    QVERIFY(m1->isSelected() && m2->isSelected());
    QCOMPARE(sorted(f.scene->selectedItems()), sorted(QList<QGraphicsItem*>{m1->item, m2->item}));
    QCOMPARE(sorted(f.sharedIndexes()), sorted(f.rows({m1, m2})));
    QCOMPARE(sorted(f.viewIndexes(0)), sorted(f.rows({m1, m2})));
}

void TestSelectionHub::selectionList()
{
    QVERIFY(f.kernel->selection().isEmpty());
    QVERIFY(selectionByName(f.kernel.get()).isEmpty());

    // With the map holding a selection nothing trims the shared one to column 0, so a whole
    // row (selectable in every column here) can be in it.
    symbolFor(f.scene, d1)->setSelected(true);
    // The object keeps a reference to its tree node in this property, which gives the test a way
    // to change the flags of single columns.
    auto *node = qobject_cast<Road::ItemObj*>(d2->property("modelItemObject").value<QObject*>());
    QVERIFY(node);
    node->setFlags(1, Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    node->setFlags(2, Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    f.shared->select(f.rowOf(d2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Three columns of d2's row plus column 0 of d1's row, which the map's push selected, make
    // four.
    QCOMPARE(f.shared->selectedIndexes().size(), 4);

    QList<QObject*> expected;
    const QModelIndexList indexes = f.shared->selectedIndexes();
    // Builds one entry per index in the order of the shared selection. The kernel's list must keep
    // that order and must not merge duplicates, so d2 appears three times. Both objects are in one
    // section, so the row number is enough to tell them apart.
    for (const QModelIndex &index : indexes)
        expected.append(index.row() == f.rowOf(d1).row() ? d1 : d2);
    QCOMPARE(f.kernel->selection(), expected);
    QCOMPARE(selectionByName(f.kernel.get()), expected);
    QCOMPARE(expected.count(d2), 3);
    QCOMPARE(expected.count(d1), 1);
}

void TestSelectionHub::removedRowIsNeverSelected_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("row under the cleared section") << "Detectors";
    // Clearing the top section also has to cover rows whose direct parent is a section further
    // down.
    QTest::newRow("row two sections below it") << "Detectors/North/Ring";
}

void TestSelectionHub::removedRowIsNeverSelected()
{
    QFETCH(QString, path);
    auto *object = make<BoundObject>(QStringLiteral("deep"));
    f.model->addObjects(path, {object});
    QGraphicsRectItem *symbol = symbolFor(f.scene, object);
    // The rows go, and their nodes wait for the event loop with the back-references still set.
    f.model->clearSection(QStringLiteral("Detectors"));
    QCOMPARE(f.model->rowCount(f.model->index(0, 0)), 0);

    // The object still refers to a node whose row is gone. Selecting its symbol must not bring
    // that row into the shared selection.
    symbol->setSelected(true);
    QVERIFY(f.sharedIndexes().isEmpty());
    // The test runs no event loop of its own, so the pending deletions are carried out here; the
    // selection must be empty before and after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.kernel->selection().isEmpty());
    QVERIFY(f.sharedIndexes().isEmpty());
}

void TestSelectionHub::selectedObjectDestroyed()
{
    auto *doomed = make<BoundObject>(QStringLiteral("doomed"));
    f.model->addObjects(QStringLiteral("Detectors"), {doomed});
    for (auto &view : f.views)
        view->expandAll();
    const HeldKey held(f.views.at(0)->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    f.clickInView(0, d1, QItemSelectionModel::Select);
    f.clickInView(0, doomed, QItemSelectionModel::Select);
    QCOMPARE(sorted(f.sharedIndexes()), sorted(f.rows({d1, doomed})));

    const auto it = std::find_if(m_objects.begin(), m_objects.end(),
                                 [&](const std::unique_ptr<QObject> &o) { return o.get() == doomed; });
    // Erasing the owner destroys the object while its row is selected. make() put it in the list,
    // so the search does find it; erasing end() would be undefined.
    m_objects.erase(it);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(f.sharedIndexes(), f.rows({d1}));
    QVERIFY(d1->isSelected());
    QCOMPARE(f.kernel->selection(), QList<QObject*>{d1});
}

void TestSelectionHub::kernelTeardownWithSelections()
{
    // Selected first, so that the map deletes it first and announces the change while the
    // other symbols are still selected.
    symbolFor(f.scene, nullptr)->setSelected(true);
    // A plug-in stand-in: a child of the kernel, deleted while the services still exist,
    // taking its map objects and their symbols with it.
    auto *plugin = new QObject(f.kernel.get());
    // Created with the plug-in as parent instead of through make(), because they have to die with
    // the kernel. One uses each order of storing the value and selecting the symbol.
    auto *m1 = new MapObject(QStringLiteral("m1"), f.scene, false, plugin);
    auto *m2 = new MapObject(QStringLiteral("m2"), f.scene, true, plugin);
    // Objects whose symbols stay on the map after them: the symbols' item data then points at
    // nothing, so the hub must not run when the map's destruction deselects them.
    auto *leaver = new BoundObject(QStringLiteral("leaver"), plugin);
    QGraphicsRectItem *leftSymbol = symbolFor(f.scene, leaver);
    // A bound object that is its own symbol dies with the map.
    auto *symbol = new SymbolObject;
    // The scene takes ownership here; nothing else deletes this object.
    f.scene->addItem(symbol);
    QPointer<SymbolObject> symbolGuard(symbol);
    f.model->addObjects(QStringLiteral("Map"), {m1, m2, leaver, symbol});
    for (auto &view : f.views)
        view->expandAll();

    f.clickInView(0, m1);
    symbolFor(f.scene, d1)->setSelected(true);
    symbol->setSelected(true);
    m2->item->setSelected(true);
    leftSymbol->setSelected(true);
    // Six symbols but five rows: the first symbol carries no object.
    QCOMPARE(f.scene->selectedItems().size(), 6);
    QCOMPARE(sorted(f.sharedIndexes()), sorted(f.rows({m1, d1, symbol, m2, leaver})));
    {
        // The map has a selection, so these two clicks stay in view 1 and in the properties. The
        // kernel thus goes down while a view and the shared selection disagree.
        const HeldKey held(f.views.at(1)->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
        f.clickInView(1, d2, QItemSelectionModel::Select);
        f.clickInView(1, d3, QItemSelectionModel::Select);
    }
    QVERIFY(f.viewIndexes(1).contains(f.rowOf(d3)));
    QVERIFY(d2->isSelected() && d3->isSelected());

    // A QPointer turns null when its object is destroyed, so these copies, taken before the stop,
    // can tell afterwards what was deleted.
    const QPointer<QObject> model = f.model;
    const QPointer<QObject> shared = f.shared;
    const QPointer<QObject> scene = f.scene;
    const QPointer<QObject> proxy = f.proxy(0);
    const QPointer<QObject> pluginGuard = plugin;
    // cleanup calls stop() once more after this, so it has to bear a second call. By then the map
    // is gone, and m_objects must hold no map object in this test.
    f.stop();
    QVERIFY(pluginGuard.isNull());
    QVERIFY(scene.isNull());
    QVERIFY(symbolGuard.isNull());
    QVERIFY(model.isNull());
    QVERIFY(shared.isNull());
    QVERIFY(proxy.isNull());
    // The objects the test owns survive the kernel.
    QCOMPARE(d2->objectName(), QStringLiteral("d2"));
}

// The moc output is included below because classes with Q_OBJECT are defined in this source file;
// without it their meta-objects would be missing at link time.
QTEST_MAIN(TestSelectionHub)
#include "tst_selectionhub.moc"
