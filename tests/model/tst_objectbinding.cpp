/*
 * Checks how QObjects are bound to rows of the item model: which signals, methods and properties
 * of an object are used, which nodes are made for it, and what becomes of them when the object or
 * the row goes away. A bound object carries back-references to its nodes as properties, and many
 * tests follow those alongside the model's signals. Removal has two stages, the row leaving the
 * model at once and the node being deleted later, so tests call processDeferredDeletes() where the
 * second stage is due. Each test starts with an empty section in row 0 and S in row 1.
 */
#include "boundobjects.h"
#include "checkedmodeltester.h"
#include "model/itemobjproperty_p.h"
#include <road/itemmodel.h>

#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using Road::ItemModel;
using Road::ItemObj;

namespace {

// Delivers pending deleteLater() calls for all objects and no other events, which lets a test look
// at the state before and after nodes die.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QObject *backReference(const QObject *object)
{
    return object->property("modelItemObject").value<QObject *>();
}

// The list property first appears with an object's second node and runs from oldest to newest.
// Tests write ::backReferences because the class has a slot of the same name.
QObjectList backReferences(const QObject *object)
{
    QObjectList nodes;
    for (const QVariant &v : object->property("modelItemObjects").toList())
        nodes.append(v.value<QObject *>());
    return nodes;
}

} // namespace

class ObjectBindingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void changeSignal_data();
    void changeSignal();
    void changeNoticeWithChildRows();
    void rowData();
    void extraRows();
    void objectOfAnotherThread();
    void extraRowAnswers_data();
    void extraRowAnswers();
    void pythonQtChildren();
    void recursionStops();
    void backReferences();
    void backReferencesFollowDeadNodes();
    void destroyedObject();
    void destroyedObjectIsRefiltered();
    void objectsDestroyedWhileBinding();
    void flags_data();
    void flags();
    void addObjects();
    void addObjectsPaths();
    void mixedClassesKeepTheirOwnMethods();
    void addObject();
    void detachedNodeIsNoParent();
    void refreshObject();
    void refreshObjectWithoutChildren();
    void removeObject();
    void removeObjectIgnoresStrangers();

private:
    // Looked up anew on each call, so it need not survive changes to the model. Top-level sections
    // added by a test follow from row 2.
    QModelIndex sectionIndex() const { return model->index(1, 0); }

    std::unique_ptr<ItemModel> model;
    std::unique_ptr<CheckedModelTester> tester;
};

void ObjectBindingTest::init()
{
    model.reset(new ItemModel);
    tester.reset(new CheckedModelTester(model.get()));
    // An empty first row keeps the tester walking the whole tree.
    model->addSection(QStringLiteral("Empty"));
    model->addSection(QStringLiteral("S"));
}

// Nodes still waiting for deletion are flushed after the model is gone, so that no test inherits
// another's leftovers. Objects local to the test function are already destroyed by now.
void ObjectBindingTest::cleanup()
{
    tester.reset();
    model.reset();
    processDeferredDeletes();
}

// The kind selects the object in changeSignal(), which falls back to the plain QObject for a word
// it does not know. The order of preference is stateChanged(), then stateChanged(const QObject*),
// then changed().
void ObjectBindingTest::changeSignal_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("connected");
    QTest::newRow("stateChanged() preferred to changed()") << "row" << true;
    QTest::newRow("stateChanged(const QObject*) preferred to changed()") << "argument" << true;
    QTest::newRow("stateChanged() preferred to stateChanged(const QObject*)") << "both" << true;
    QTest::newRow("changed() alone") << "changed" << true;
    QTest::newRow("no change signal") << "plain" << false;
}

void ObjectBindingTest::changeSignal()
{
    QFETCH(QString, kind);
    QFETCH(bool, connected);

    RowObject row(QStringLiteral("r"));
    ArgumentSignalObject argument;
    BothStateSignalsObject both;
    ChangedObject changed;
    QObject plain;
    // The casts give the branches one common type. Just the chosen object is bound; the others are
    // told to change as well, which shows that unbound objects do not reach the model.
    QObject *object = kind == QLatin1String("row") ? static_cast<QObject *>(&row)
            : kind == QLatin1String("argument")    ? static_cast<QObject *>(&argument)
            : kind == QLatin1String("both")        ? static_cast<QObject *>(&both)
            : kind == QLatin1String("changed")     ? static_cast<QObject *>(&changed)
                                                   : &plain;
    model->addObjects(QStringLiteral("S"), {object});
    const QModelIndex rowIndex = model->index(0, 0, sectionIndex());
    QSignalSpy spy(model.get(), &QAbstractItemModel::dataChanged);

    // The preferred signal announces the row...
    row.change();
    argument.change();
    both.change();
    changed.change();
    QCOMPARE(spy.count(), connected ? 1 : 0);
    if (connected) {
        QCOMPARE(spy.at(0).at(0).toModelIndex(), rowIndex);
        QCOMPARE(spy.at(0).at(1).toModelIndex(), rowIndex.sibling(0, 2));
        // An empty role list tells views that all roles may have changed.
        QVERIFY(spy.at(0).at(2).value<QVector<int>>().isEmpty());
    }
    // ...and the one passed over stays unconnected.
    spy.clear();
    row.changeOther();
    argument.changeOther();
    both.changeOther();
    QCOMPARE(spy.count(), 0);

    // The slot can be invoked by name whatever the object offers.
    QVERIFY(QMetaObject::invokeMethod(model->item(rowIndex), "dataChanged"));
    QCOMPARE(spy.count(), 1);
}

void ObjectBindingTest::changeNoticeWithChildRows()
{
    PropertyObject object(QStringLiteral("p"));
    object.entries = {QStringLiteral("a"), QStringLiteral("b")};
    RowObject child(QStringLiteral("c"), &object);
    PropertyObject bare(QStringLiteral("bare"));
    model->addObjects(QStringLiteral("S"), {&object, &bare});
    const QModelIndex rowIndex = model->index(0, 0, sectionIndex());
    QCOMPARE(model->rowCount(rowIndex), 3);
    QSignalSpy spy(model.get(), &QAbstractItemModel::dataChanged);

    // One notice for the row, one for its child rows under the row: each has a single parent.
    object.change();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toModelIndex(), rowIndex);
    QCOMPARE(spy.at(0).at(1).toModelIndex(), rowIndex.sibling(0, 2));
    QCOMPARE(spy.at(1).at(0).toModelIndex(), model->index(0, 0, rowIndex));
    QCOMPARE(spy.at(1).at(1).toModelIndex(), model->index(2, 2, rowIndex));

    // A row whose probe found nothing has no child rows to tell of.
    spy.clear();
    bare.change();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toModelIndex(), model->index(1, 0, sectionIndex()));
    QCOMPARE(spy.at(0).at(1).toModelIndex(), model->index(1, 2, sectionIndex()));

    // Without modelProperty a row announces itself only, child rows or not.
    spy.clear();
    child.change();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toModelIndex(), model->index(0, 0, rowIndex));
    RowObject parent(QStringLiteral("parent"));
    new RowObject(QStringLiteral("kid"), &parent);
    model->addObjects(QStringLiteral("S"), {&parent});
    spy.clear();
    parent.change();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toModelIndex(), model->index(2, 0, sectionIndex()));
    QCOMPARE(spy.at(0).at(1).toModelIndex(), model->index(2, 2, sectionIndex()));
}

// Row 0 answers through its own modelData, row 1 has none and shows the node base's column
// numbers, and row 2 has a modelData that yields nothing usable, which leaves its cells empty
// instead of falling back to column numbers.
void ObjectBindingTest::rowData()
{
    RowObject row(QStringLiteral("r1"));
    QObject plain;
    WrongDataObject wrong;
    model->addObjects(QStringLiteral("S"), {&row, &plain, &wrong});
    const QModelIndex s = sectionIndex();

    QCOMPARE(model->data(model->index(0, 0, s)), QVariant(QStringLiteral("r1")));
    QCOMPARE(model->data(model->index(0, 1, s), Qt::EditRole), QVariant(QStringLiteral("about r1")));
    QVERIFY(!model->data(model->index(0, 2, s)).isValid());
    // The object answers every role but the user role, decoration included.
    QVERIFY(!model->data(model->index(0, 0, s), Qt::DecorationRole).isValid());

    for (int column = 0; column < 3; ++column) {
        QCOMPARE(model->data(model->index(0, column, s), Qt::UserRole).value<QObject *>(),
                 static_cast<QObject *>(&row));
        QCOMPARE(model->data(model->index(1, column, s), Qt::UserRole).value<QObject *>(), &plain);
        QCOMPARE(model->data(model->index(1, column, s)), QVariant(column));
        QVERIFY(!model->data(model->index(2, column, s)).isValid());
    }
    QCOMPARE(model->data(model->index(1, 0, s), Qt::DecorationRole).userType(),
             int(QMetaType::QIcon));

    // Asked with column 2, item() still gives the node of the whole row: a row has one node, not
    // one per column.
    auto *node = qobject_cast<ItemObj *>(model->item(model->index(0, 2, s)));
    QVERIFY(node);
    QCOMPARE(node->object(), &row);
    QCOMPARE(node->metaObject()->className(), "Road::ItemObj");
    // An equal method count means ItemObj adds no signals, slots or invokable methods of its own
    // to what its base class offers by name.
    QCOMPARE(node->metaObject()->methodCount(), ItemModel::Item::staticMetaObject.methodCount());
}

void ObjectBindingTest::extraRows()
{
    PropertyObject object(QStringLiteral("p"));
    object.entries = {QStringLiteral("a"), 7};
    RowObject child(QStringLiteral("c"), &object);
    model->addObjects(QStringLiteral("S"), {&object});
    const QModelIndex rowIndex = model->index(0, 0, sectionIndex());

    // Child objects first, then one row per valid answer, probed until the first invalid one.
    QCOMPARE(object.probes, 3);
    QCOMPARE(model->rowCount(rowIndex), 3);
    QCOMPARE(model->data(model->index(0, 0, rowIndex)), QVariant(QStringLiteral("c")));
    for (int i = 0; i < 2; ++i) {
        ItemModel::Item *node = model->item(model->index(1 + i, 0, rowIndex));
        // The node's meta-object names the base class, so qobject_cast cannot tell the property
        // type apart; dynamic_cast has to.
        QVERIFY(dynamic_cast<ItemObjProperty *>(node));
        QVERIFY(!qobject_cast<ItemObj *>(node));
        QCOMPARE(node->metaObject()->className(), "Road::ItemModel::Item");
        // The index passed to modelProperty counts extra rows only: model row 1 asks for index 0,
        // because the child object takes row 0. UserRole is 256, so column 2 of that row reads
        // "p0:2:256".
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(model->flags(model->index(1 + i, column, rowIndex)), Qt::ItemFlags(35));
            // Every role goes to modelProperty, the user role too.
            QCOMPARE(model->data(model->index(1 + i, column, rowIndex), Qt::UserRole),
                     QVariant(QStringLiteral("p%1:%2:256").arg(i).arg(column)));
        }
    }
    QCOMPARE(model->data(model->index(1, 1, rowIndex)), QVariant(QStringLiteral("a")));
    QCOMPARE(model->data(model->index(2, 1, rowIndex)), QVariant(7));
    QCOMPARE(model->data(model->index(2, 0, rowIndex), Qt::ToolTipRole),
             QVariant(QStringLiteral("p1:0:3")));
}

// The thread is never started; it only gives the object a different affinity. It is declared first
// so that it outlives the object moved to it.
void ObjectBindingTest::objectOfAnotherThread()
{
    QThread elsewhere;
    PropertyObject object(QStringLiteral("p"));
    object.entries = {QStringLiteral("a")};
    model->addObjects(QStringLiteral("S"), {&object});
    const QModelIndex rowIndex = model->index(0, 0, sectionIndex());
    QCOMPARE(model->data(model->index(0, 1, rowIndex)), QVariant(QStringLiteral("a")));

    // Calls with a result cannot cross threads: the row and its extra row show nothing.
    object.moveToThread(&elsewhere);
    const char refused[] =
        "QMetaMethod::invoke: Unable to invoke methods with return values in queued connections";
    // Each expected warning must be registered before its call, and one that does not appear fails
    // the test. So both reads are shown to attempt the call and be refused.
    QTest::ignoreMessage(QtWarningMsg, refused);
    QVERIFY(!model->data(rowIndex).isValid());
    QTest::ignoreMessage(QtWarningMsg, refused);
    QVERIFY(!model->data(model->index(0, 1, rowIndex)).isValid());
    // The user role is answered by the node from its own pointer, without a call to the object.
    QCOMPARE(model->data(rowIndex, Qt::UserRole).value<QObject *>(), &object);
}

// Only a variant holding exactly QObject* is taken as an object to bind. A pointer typed as a
// subclass counts as an ordinary value.
void ObjectBindingTest::extraRowAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("objectRow");
    QTest::newRow("QObject* makes an object row") << "object" << 1 << true;
    QTest::newRow("subclass pointer makes a property row") << "subclass" << 1 << false;
    QTest::newRow("null QObject* makes no row") << "null" << 0 << false;
}

void ObjectBindingTest::extraRowAnswers()
{
    QFETCH(QString, answer);
    QFETCH(int, rows);
    QFETCH(bool, objectRow);

    RowObject target(QStringLiteral("t"));
    PropertyObject object(QStringLiteral("p"));
    if (answer == QLatin1String("object"))
        object.entries = {QVariant::fromValue(static_cast<QObject *>(&target))};
    else if (answer == QLatin1String("subclass"))
        object.entries = {QVariant::fromValue(&target)};
    else
        object.entries = {QVariant::fromValue(static_cast<QObject *>(nullptr))};
    model->addObjects(QStringLiteral("S"), {&object});
    const QModelIndex rowIndex = model->index(0, 0, sectionIndex());

    // Two probes in all three cases: a null pointer makes no row but is still a valid variant, so
    // index 1 is asked as well.
    QCOMPARE(object.probes, 2);
    QCOMPARE(model->rowCount(rowIndex), rows);
    if (rows) {
        auto *node = qobject_cast<ItemObj *>(model->item(model->index(0, 0, rowIndex)));
        QCOMPARE(bool(node), objectRow);
        if (node)
            QCOMPARE(node->object(), &target);
    }
}

// A child of class PythonQtHelper is left out when a row is first built, though refreshObject()
// does bind it. The child with the longer class name gets its row, so a matching ending alone does
// not exclude it.
void ObjectBindingTest::pythonQtChildren()
{
    QObject object;
    auto *helper = new PythonQtHelper;
    helper->setParent(&object);
    auto *mine = new MyPythonQtHelper;
    mine->setParent(&object);
    model->addObjects(QStringLiteral("S"), {&object});
    const QModelIndex rowIndex = model->index(0, 0, sectionIndex());

    QCOMPARE(model->rowCount(rowIndex), 1);
    QCOMPARE(model->data(model->index(0, 0, rowIndex), Qt::UserRole).value<QObject *>(),
             static_cast<QObject *>(mine));
    QVERIFY(!helper->property("modelItemObject").isValid());
}

// Binding child asks for index 0, itself, and index 1, its ancestor; both make no row but do not
// end the probing, so index 2 adds x. The parent's own entry then binds child once more, since a
// repeat beside the first row is no loop. That gives two rows for child, each with the one row x.
void ObjectBindingTest::recursionStops()
{
    // Answers that lead back to the object itself or to an ancestor bound above it.
    PropertyObject parent(QStringLiteral("parent"));
    auto *child = new PropertyObject(QStringLiteral("child"), &parent);
    child->entries = {QVariant::fromValue(static_cast<QObject *>(child)),
                      QVariant::fromValue(static_cast<QObject *>(&parent)), QStringLiteral("x")};
    parent.entries = {QVariant::fromValue(static_cast<QObject *>(child))};
    model->addObjects(QStringLiteral("S"), {&parent});
    const QModelIndex parentRow = model->index(0, 0, sectionIndex());

    // The child row, then the child a second time as parent's extra row.
    QCOMPARE(model->rowCount(parentRow), 2);
    for (int row = 0; row < 2; ++row) {
        const QModelIndex childRow = model->index(row, 0, parentRow);
        QCOMPARE(model->data(childRow), QVariant(QStringLiteral("child")));
        QCOMPARE(model->rowCount(childRow), 1);
        QCOMPARE(model->data(model->index(0, 1, childRow)), QVariant(QStringLiteral("x")));
    }
}

// The single property names the newest node. With one node there is no list; the second node
// brings the list in, and the third is appended to it.
void ObjectBindingTest::backReferences()
{
    RowObject object(QStringLiteral("o"));
    model->addObjects(QStringLiteral("S"), {&object});
    ItemModel::Item *first = model->item(model->index(0, 0, sectionIndex()));
    QCOMPARE(object.property("modelItemObject").userType(), int(QMetaType::QObjectStar));
    QCOMPARE(backReference(&object), first);
    QVERIFY(!object.property("modelItemObjects").isValid());

    ItemObj *second = model->addObject(&object, model->addSection(QStringLiteral("T")));
    QVERIFY(second);
    QCOMPARE(backReference(&object), second);
    QCOMPARE(object.property("modelItemObjects").userType(), int(QMetaType::QVariantList));
    QCOMPARE(::backReferences(&object), QObjectList({first, second}));

    // An object may be bound below its own node: addObject() is not held back by the rule that
    // stops loops among answers.
    ItemObj *third = model->addObject(&object, first);
    QCOMPARE(::backReferences(&object), QObjectList({first, second, third}));
    QCOMPARE(backReference(&object), third);
}

// QPointers tell when the nodes really die, as opposed to when their rows leave the model. T is
// row 2, behind Empty and S.
void ObjectBindingTest::backReferencesFollowDeadNodes()
{
    RowObject object(QStringLiteral("o"));
    model->addObjects(QStringLiteral("S"), {&object});
    QPointer<ItemModel::Item> first = model->item(model->index(0, 0, sectionIndex()));
    QPointer<ItemObj> second = model->addObject(&object, model->addSection(QStringLiteral("T")));

    // Removed without removeObject: the node lives on, detached, until deferred deletion...
    QVERIFY(model->removeRows(0, 1, model->index(2, 0)));
    // The detached node is still the one named, until its deletion takes it out of the list.
    QCOMPARE(backReference(&object), second.data());
    QVERIFY(second);
    processDeferredDeletes();
    // ...and once it is gone the earlier node names the object again.
    QVERIFY(!second);
    QCOMPARE(backReference(&object), first.data());
    QCOMPARE(::backReferences(&object), QObjectList({first}));

    // The last node gone takes the back-references with it.
    model->removeSection(QStringLiteral("S"));
    processDeferredDeletes();
    QVERIFY(!first);
    QVERIFY(!object.property("modelItemObject").isValid());
    QVERIFY(!object.property("modelItemObjects").isValid());
}

// Follows a destroyed object through two stages. Deleting it empties its row and its child's row
// at once, with change notices, while the rows themselves stay until deferred deletion, when the
// node takes its row out. The survivor in row 1 then moves up to row 0.
void ObjectBindingTest::destroyedObject()
{
    auto *object = new RowObject(QStringLiteral("o"));
    new RowObject(QStringLiteral("child"), object);
    RowObject survivor(QStringLiteral("s"));
    model->addObjects(QStringLiteral("S"), {object, &survivor});
    const QModelIndex s = sectionIndex();
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    // Flags a plug-in set stay in force over the rule for a destroyed object.
    qobject_cast<ItemObj *>(model->item(model->index(0, 0, s)))->setFlags(2, Qt::ItemIsEnabled);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    delete object;
    // Both rows now read empty, and say so.
    QList<QPair<QModelIndex, QModelIndex>> announced;
    for (const QList<QVariant> &change : qAsConst(changed))
        announced.append({change.at(0).toModelIndex(), change.at(1).toModelIndex()});
    const QModelIndex row = model->index(0, 0, s);
    QVERIFY(announced.contains(qMakePair(row, model->index(0, 2, s))));
    QVERIFY(announced.contains(qMakePair(model->index(0, 0, row), model->index(0, 2, row))));
    // Until the event loop runs, the row stays and answers nothing.
    QCOMPARE(model->rowCount(s), 2);
    QCOMPARE(model->rowCount(model->index(0, 0, s)), 1);
    for (int column = 0; column < 3; ++column) {
        QVERIFY(!model->data(model->index(0, column, s)).isValid());
        QVERIFY(!model->data(model->index(0, column, s), Qt::UserRole).isValid());
    }
    QCOMPARE(model->flags(model->index(0, 0, s)), Qt::ItemFlags(35));
    QCOMPARE(model->flags(model->index(0, 1, s)), Qt::ItemFlags(34));
    QCOMPARE(model->flags(model->index(0, 2, s)), Qt::ItemFlags(Qt::ItemIsEnabled));
    QCOMPARE(removed.count(), 0);

    processDeferredDeletes();
    // The node removed its own row; its child row went with it silently.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toModelIndex(), s);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(removed.at(0).at(2).toInt(), 0);
    QCOMPARE(model->rowCount(s), 1);
    QCOMPARE(model->data(model->index(0, 0, s)), QVariant(QStringLiteral("s")));
}

void ObjectBindingTest::destroyedObjectIsRefiltered()
{
    // A recursively filtering proxy keeps a row by what it last read. If the row of a destroyed
    // object went empty unannounced, the proxy would lose count of the section's rows when a new
    // match makes it filter them again, and show none of the new ones.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    proxy.setRecursiveFilteringEnabled(true);
    proxy.setFilterRegularExpression(QStringLiteral("^(match|later)$"));
    CheckedModelTester proxyTester(&proxy);
    auto *object = new RowObject(QStringLiteral("holder"));
    new RowObject(QStringLiteral("match"), object);
    model->addObjects(QStringLiteral("S"), {object});
    // The row holder does not match the pattern; recursive filtering keeps it, and S above it,
    // because its child matches.
    QCOMPARE(proxy.rowCount(proxy.mapFromSource(sectionIndex())), 1);

    // Deferred deletion is not run after this, so the emptied row is still row 0 of S and the new
    // section sub lands in row 1.
    delete object;
    RowObject later(QStringLiteral("later"));
    model->addObjects(QStringLiteral("S/sub"), {&later});
    const QModelIndex shown = proxy.mapFromSource(sectionIndex());
    QVERIFY(shown.isValid());
    QCOMPARE(proxy.rowCount(shown), 1);
    QCOMPARE(proxy.mapToSource(proxy.index(0, 0, shown)), model->index(1, 0, sectionIndex()));
    const QModelIndex sub = proxy.index(0, 0, shown);
    QCOMPARE(proxy.rowCount(sub), 1);
    QCOMPARE(proxy.index(0, 0, sub).data().toString(), QStringLiteral("later"));
}

// A SaboteurObject destroys the object it was given while it is being bound itself. The three
// parts place the victim behind it in an addObjects() list, among the children of an object being
// bound, and among the children refreshed. Where the rows were announced for the whole list, the
// victim leaves an empty row until deferred deletion; as a child of a row being built it leaves
// none.
void ObjectBindingTest::objectsDestroyedWhileBinding()
{
    const QModelIndex s = sectionIndex();
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    // A later entry of the same list: its announced row stays empty until the next pass.
    QPointer<QObject> listed = new RowObject(QStringLiteral("listed"));
    SaboteurObject first(listed);
    // The list holds a raw pointer to an object that dies while the list is worked through, so the
    // model has to notice an entry's death before using it.
    model->addObjects(QStringLiteral("S"), {&first, listed.data()});
    QVERIFY(listed.isNull());
    QCOMPARE(model->rowCount(s), 2);
    QVERIFY(!model->data(model->index(1, 0, s)).isValid());
    processDeferredDeletes();
    QCOMPARE(model->rowCount(s), 1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toModelIndex(), s);
    QCOMPARE(removed.at(0).at(1).toInt(), 1);

    // A later child of the object being bound: it gets no row at all.
    RowObject parent(QStringLiteral("parent"));
    QPointer<QObject> sibling = new RowObject(QStringLiteral("sibling"));
    new SaboteurObject(sibling, &parent);
    // The victim must exist before the saboteur that names it, yet stand after it among the
    // children, so it gets its parent only now. Children are bound in the order in which they were
    // parented.
    sibling->setParent(&parent);
    model->addObjects(QStringLiteral("S"), {&parent});
    QVERIFY(sibling.isNull());
    const QModelIndex parentRow = model->index(1, 0, s);
    QCOMPARE(model->rowCount(parentRow), 1);
    QCOMPARE(model->data(model->index(0, 0, parentRow)), QVariant(QStringLiteral("saboteur")));

    // A later child given to refreshObject: announced, empty, gone at the next pass.
    RowObject host(QStringLiteral("host"));
    // The object host is bound while childless, so its two children first meet the model in
    // refreshObject().
    model->addObjects(QStringLiteral("S"), {&host});
    QPointer<QObject> refreshed = new RowObject(QStringLiteral("refreshed"));
    new SaboteurObject(refreshed, &host);
    refreshed->setParent(&host);
    const QModelIndex hostRow = model->index(2, 0, s);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    model->refreshObject(QStringLiteral("S"), &host);
    QVERIFY(refreshed.isNull());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toModelIndex(), hostRow);
    // The last row announced is 1: both children were counted, though one was gone by the end.
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    processDeferredDeletes();
    QCOMPARE(model->rowCount(hostRow), 1);
    QCOMPARE(model->data(model->index(0, 0, hostRow)), QVariant(QStringLiteral("saboteur")));
}

// 36 is drag-enabled (4) plus enabled (32). A property of 0 is a real answer and gives no flags,
// while an invalid variant leaves the property unset and the default 35 applies.
void ObjectBindingTest::flags_data()
{
    QTest::addColumn<QVariant>("itemFlags");
    QTest::addColumn<int>("column0");
    QTest::newRow("no itemFlags") << QVariant() << 35;
    QTest::newRow("itemFlags 0") << QVariant(0) << 0;
    QTest::newRow("draggable") << QVariant(int(Qt::ItemIsDragEnabled | Qt::ItemIsEnabled)) << 36;
}

void ObjectBindingTest::flags()
{
    QFETCH(QVariant, itemFlags);
    QFETCH(int, column0);

    QObject object;
    object.setProperty("itemFlags", itemFlags);
    model->addObjects(QStringLiteral("S"), {&object});
    const QModelIndex s = sectionIndex();
    QCOMPARE(model->flags(model->index(0, 0, s)), Qt::ItemFlags(column0));
    // The itemFlags property governs column 0 alone; columns 1 and 2 keep the default 34, editable
    // and enabled but not selectable.
    QCOMPARE(model->flags(model->index(0, 1, s)), Qt::ItemFlags(34));
    QCOMPARE(model->flags(model->index(0, 2, s)), Qt::ItemFlags(34));

    // Flags set by the plug-in win over every other rule, per column.
    auto *node = qobject_cast<ItemObj *>(model->item(model->index(0, 0, s)));
    QSignalSpy spy(model.get(), &QAbstractItemModel::dataChanged);
    node->setFlags(2, Qt::ItemIsDropEnabled);
    node->setFlags(0, Qt::ItemIsEnabled);
    QCOMPARE(model->flags(model->index(0, 0, s)), Qt::ItemFlags(Qt::ItemIsEnabled));
    QCOMPARE(model->flags(model->index(0, 1, s)), Qt::ItemFlags(34));
    QCOMPARE(model->flags(model->index(0, 2, s)), Qt::ItemFlags(Qt::ItemIsDropEnabled));
    // setFlags() announces nothing, so whoever calls it must see to a repaint if one is needed.
    QCOMPARE(spy.count(), 0);
}

// The first call puts a in row 0 before the spies exist. The second list then fills rows 1 to 3
// with b, a and b, because the null entry is dropped and not counted in the announced range.
void ObjectBindingTest::addObjects()
{
    RowObject a(QStringLiteral("a"));
    RowObject b(QStringLiteral("b"));
    new RowObject(QStringLiteral("a-child"), &a);
    model->addObjects(QStringLiteral("S"), {&a});
    QSignalSpy about(model.get(), &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);

    // One announcement for the whole list; a null entry makes no row, a duplicate two.
    model->addObjects(QStringLiteral("S"), {&b, nullptr, &a, &b});
    QCOMPARE(about.count(), 1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toModelIndex(), sectionIndex());
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(inserted.at(0).at(2).toInt(), 3);
    QStringList names;
    for (int row = 0; row < model->rowCount(sectionIndex()); ++row)
        names << model->data(model->index(row, 0, sectionIndex())).toString();
    QCOMPARE(names, QStringList({"a", "b", "a", "b"}));
    // The child object came in with its parent's row, unannounced.
    QCOMPARE(model->rowCount(model->index(2, 0, sectionIndex())), 1);

    // A list that yields no rows must not be announced, since Qt's insertion range needs at least
    // one row.
    inserted.clear();
    model->addObjects(QStringLiteral("S"), {nullptr});
    model->addObjects(QStringLiteral("S"), {});
    QCOMPARE(inserted.count(), 0);
}

// After gone's row has left, the second list is appended: changing, plain and wrong in rows 0 to
// 2, then plain, changing, extra and wrong in rows 3 to 6. The class of the destroyed object
// appears again with extra, so nothing remembered for that class may depend on the dead object.
void ObjectBindingTest::mixedClassesKeepTheirOwnMethods()
{
    // Each row is read, told of changes and given extra rows by its own class, however the
    // classes alternate and whichever objects of them have gone.
    auto *gone = new PropertyObject(QStringLiteral("gone"));
    gone->entries = {QStringLiteral("e")};
    ChangedObject changing;
    WrongDataObject wrong;
    RowObject plain(QStringLiteral("plain"));
    model->addObjects(QStringLiteral("S"), {gone, &changing, &plain, &wrong});
    delete gone;
    // Without this the emptied row of gone would still be row 0 and shift all expected rows by
    // one.
    processDeferredDeletes();
    PropertyObject extra(QStringLiteral("extra"));
    extra.entries = {QStringLiteral("x"), QStringLiteral("y")};
    model->addObjects(QStringLiteral("S"), {&plain, &changing, &extra, &wrong});

    const QModelIndex s = sectionIndex();
    QCOMPARE(model->rowCount(s), 7);
    // Without modelData a row shows its column number; a modelData that fails shows nothing.
    const QVariantList about = {1, "about plain", QVariant(), "about plain", 1, "about extra", QVariant()};
    const QList<int> childRows = {0, 0, 0, 0, 0, 2, 0};
    for (int row = 0; row < 7; ++row) {
        QCOMPARE(model->data(model->index(row, 1, s)), about.at(row));
        QCOMPARE(model->rowCount(model->index(row, 0, s)), childRows.at(row));
    }
    QCOMPARE(model->data(model->index(1, 0, model->index(5, 0, s)), Qt::DisplayRole).toString(), QStringLiteral("p1:0:0"));

    QSignalSpy repainted(model.get(), &QAbstractItemModel::dataChanged);
    changing.change();
    plain.change();
    extra.change();
    QList<int> rows;
    for (const QList<QVariant> &change : qAsConst(repainted)) {
        // The object extra also announces its two child rows in a notice of their own; the check
        // on the parent leaves that one out.
        if (change.at(0).toModelIndex().parent() == s)
            rows << change.at(0).toModelIndex().row();
    }
    // Each object reports its own rows in turn: 0 and 4 for changing, 1 and 3 for plain, 5 for
    // extra. Sorting makes the comparison independent of that.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, QList<int>({0, 1, 3, 4, 5}));
}

void ObjectBindingTest::addObjectsPaths()
{
    RowObject a(QStringLiteral("a"));
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);

    // A path of slashes holds no section name, so there is nowhere to add and the object stays
    // unbound.
    model->addObjects(QStringLiteral("//"), {&a});
    QCOMPARE(inserted.count(), 0);
    QVERIFY(!a.property("modelItemObject").isValid());

    // New sections below the top level are announced under their parents, one by one.
    model->addObjects(QStringLiteral("S/T/U"), {});
    // S exists already, so two insertions are left: T under S, then U under T. An empty object
    // list still creates the sections.
    QCOMPARE(inserted.count(), 2);
    const QModelIndex t = model->index(0, 0, sectionIndex());
    QCOMPARE(inserted.at(0).at(0).toModelIndex(), sectionIndex());
    QCOMPARE(inserted.at(1).at(0).toModelIndex(), t);
    QCOMPARE(model->data(model->index(0, 0, t), Qt::EditRole), QVariant(QStringLiteral("U")));
    QCOMPARE(model->rowCount(model->index(0, 0, t)), 0);
}

void ObjectBindingTest::addObject()
{
    RowObject parentObject(QStringLiteral("p"));
    RowObject a(QStringLiteral("a"));
    model->addObjects(QStringLiteral("S"), {&parentObject});
    const QModelIndex parentRow = model->index(0, 0, sectionIndex());
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);

    // Under a bound object: the row goes under its latest node.
    ItemObj *node = model->addObject(&a, &parentObject);
    QVERIFY(node);
    QCOMPARE(node->object(), &a);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toModelIndex(), parentRow);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 0);
    QCOMPARE(node->modelIndex(), model->index(0, 0, parentRow));
    QCOMPARE(node->modelIndex(2), model->index(0, 2, parentRow));

    // Under a node, here a section.
    QObject *section = model->item(sectionIndex());
    QVERIFY(model->addObject(&a, section));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted.at(1).at(0).toModelIndex(), sectionIndex());
    QCOMPARE(inserted.at(1).at(1).toInt(), 1);

    QObject stranger;
    // A null object, a null parent or a parent that is neither a node nor bound gives a null
    // result and no insertion.
    QVERIFY(!model->addObject(nullptr, section));
    QVERIFY(!model->addObject(&a, nullptr));
    QVERIFY(!model->addObject(&a, &stranger));
    QCOMPARE(inserted.count(), 2);
}

// After removeRows() the node is alive but outside the tree. It is approached both directly and
// through the object whose back-reference names it, and none of the attempts may add a row or emit
// one of the watched signals.
void ObjectBindingTest::detachedNodeIsNoParent()
{
    // A proxy keeps a mapping for every parent it hears of; a parent that has left the model
    // would be read after it is freed.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    CheckedModelTester proxyTester(&proxy);

    RowObject object(QStringLiteral("o"));
    RowObject other(QStringLiteral("x"));
    model->addObjects(QStringLiteral("S"), {&object});
    QPointer<ItemModel::Item> node = model->item(model->index(0, 0, sectionIndex()));
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy selection(model.get(), &ItemModel::objectSelectionChanged);

    QVERIFY(model->removeRows(0, 1, sectionIndex()));
    QVERIFY(node);
    // The object's back-reference still names the detached node, which is no parent.
    QCOMPARE(backReference(&object), node.data());
    QVERIFY(!model->addObject(&other, &object));
    QVERIFY(!model->addObject(&other, node));
    QVERIFY(!model->addSubSection(node, QStringLiteral("X")));
    QVERIFY(!model->addSubSection(&object, QStringLiteral("X")));
    object.change();
    QVERIFY(QMetaObject::invokeMethod(node, "setSelected", Q_ARG(bool, true)));
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(selection.count(), 0);
    QVERIFY(!other.property("modelItemObject").isValid());

    processDeferredDeletes();
    QVERIFY(!node);
    // The proxy is unsorted, so S is its row 1 too. Reading S through it once the node is freed
    // exercises the mapping that a wrongly announced parent would have spoilt.
    QCOMPARE(proxy.rowCount(proxy.index(1, 0)), 0);
}

// The first binding makes two rows, c and the entry, skipping the helper. Refreshing removes both
// in one step and binds the two child objects, so there are again two rows but different ones:
// helper and c.
void ObjectBindingTest::refreshObject()
{
    PropertyObject object(QStringLiteral("o"));
    object.entries = {QStringLiteral("extra")};
    auto *helper = new PythonQtHelper;
    helper->setParent(&object);
    auto *child = new RowObject(QStringLiteral("c"), &object);
    model->addObjects(QStringLiteral("S"), {&object});
    const QModelIndex rowIndex = model->index(0, 0, sectionIndex());
    QCOMPARE(model->rowCount(rowIndex), 2);
    QPointer<QObject> oldChildNode = backReference(child);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);

    model->refreshObject(QStringLiteral("S"), &object);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toModelIndex(), rowIndex);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(removed.at(0).at(2).toInt(), 1);
    // Every child object is bound this time, and the extra rows are not asked for again.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toModelIndex(), rowIndex);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    QCOMPARE(model->data(model->index(0, 0, rowIndex), Qt::UserRole).value<QObject *>(),
             static_cast<QObject *>(helper));
    QCOMPARE(model->data(model->index(1, 0, rowIndex)), QVariant(QStringLiteral("c")));
    // Both probes date from the first binding, one answered and one that ended it; the refresh
    // adds none.
    QCOMPARE(object.probes, 2);

    // The child was bound once more while its old node awaits deletion.
    QObject *newChildNode = model->item(model->index(1, 0, rowIndex));
    QCOMPARE(backReference(child), newChildNode);
    // Until deferred deletion both nodes are listed, the old one first, and the single property
    // already names the new one.
    QCOMPARE(::backReferences(child), QObjectList({oldChildNode.data(), newChildNode}));
    processDeferredDeletes();
    QVERIFY(!oldChildNode);
    QCOMPARE(::backReferences(child), QObjectList({newChildNode}));

    // The row's change notice still spans its children.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    object.change();
    QCOMPARE(changed.count(), 2);
}

// Refreshing takes the extra row away and puts nothing back, because a refresh builds rows from
// child objects alone.
void ObjectBindingTest::refreshObjectWithoutChildren()
{
    PropertyObject object(QStringLiteral("o"));
    object.entries = {QStringLiteral("extra")};
    RowObject plain(QStringLiteral("plain"));
    model->addObjects(QStringLiteral("S"), {&object, &plain});
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);

    model->refreshObject(QStringLiteral("S"), &object);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(model->rowCount(model->index(0, 0, sectionIndex())), 0);

    // None of these calls finds rows to replace: plain has none, null is no object and there is no
    // section Nowhere. The counts therefore stay as they were.
    model->refreshObject(QStringLiteral("S"), &plain);
    model->refreshObject(QStringLiteral("S"), nullptr);
    model->refreshObject(QStringLiteral("Nowhere"), &plain);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(inserted.count(), 0);
}

// S holds the object in rows 0 and 2 around other, and T holds it once more. A removal by section
// name takes a single row per call, the last match.
void ObjectBindingTest::removeObject()
{
    RowObject object(QStringLiteral("o"));
    RowObject other(QStringLiteral("x"));
    model->addObjects(QStringLiteral("S"), {&object, &other, &object});
    ItemObj *elsewhere = model->addObject(&object, model->addSection(QStringLiteral("T")));
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    // The later of the two rows goes; the back-references to all rows are cleared.
    model->removeObject(QStringLiteral("S"), &object);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toModelIndex(), sectionIndex());
    QCOMPARE(removed.at(0).at(1).toInt(), 2);
    QCOMPARE(removed.at(0).at(2).toInt(), 2);
    // Both properties go even though rows for the object remain in S and in T.
    QVERIFY(!object.property("modelItemObject").isValid());
    QVERIFY(!object.property("modelItemObjects").isValid());

    // The second form takes a node, not a bound object.
    model->removeObject(static_cast<QObject *>(&other), &object);
    QCOMPARE(removed.count(), 1);
    // The row is found among the children of T, not through back-references, which the first
    // removal has already cleared.
    model->removeObject(static_cast<QObject *>(elsewhere->parent()), &object);
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(1).at(0).toModelIndex(), model->index(2, 0));
    QCOMPARE(model->rowCount(model->index(2, 0)), 0);
}

// Each call here must change nothing: an unbound object, a null one, an unknown section, a
// grandchild and a null parent. The back-references stay too, unlike after a removal that finds
// its row.
void ObjectBindingTest::removeObjectIgnoresStrangers()
{
    RowObject object(QStringLiteral("o"));
    RowObject stranger(QStringLiteral("s"));
    auto *child = new RowObject(QStringLiteral("c"), &object);
    model->addObjects(QStringLiteral("S"), {&object});
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    model->removeObject(QStringLiteral("S"), &stranger);
    model->removeObject(QStringLiteral("S"), nullptr);
    model->removeObject(QStringLiteral("Nowhere"), &object);
    // Only direct children of the section are looked at.
    model->removeObject(QStringLiteral("S"), child);
    model->removeObject(static_cast<QObject *>(nullptr), &object);
    QCOMPARE(removed.count(), 0);
    QVERIFY(object.property("modelItemObject").isValid());
    QVERIFY(child->property("modelItemObject").isValid());
}

QTEST_MAIN(ObjectBindingTest)
#include "tst_objectbinding.moc"
