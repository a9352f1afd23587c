/*
 * Checks ObjectTreeItem from four sides: direct calls, its moc-generated meta-object, a
 * Road::ItemModel that shows it as a row, and the PythonQtWrapper_TreeItem slots that create and
 * delete it. QtTest runs each test slot between init() and cleanup(), so the tests share the item
 * field but not its state. Calls are often made twice, once in C++ and once by name through
 * QMetaObject, because a renamed or retyped slot would still compile and fail only at run time.
 */
#include "checkedmodeltester.h"
#include <road/itemmodel.h>
#include <road/objecttreeitem.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using Road::ItemModel;

class ObjectTreeItemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void metaObjects();
    void modelData_data();
    void modelData();
    void selected();
    void rowsInTheModel();
    void decoratorCreates();
    void decoratorDeletesByName();

private:
    // Sole owner of the item under test. Code that needs a pointer borrows it with get(), and a
    // test may reset it early to watch the effects of destruction.
    std::unique_ptr<ObjectTreeItem> item;
};

// Runs before each row of modelData() as well as before each plain test. The five values all
// differ, so a role or column that reads the wrong property gives a visible mismatch.
void ObjectTreeItemTest::init()
{
    item.reset(new ObjectTreeItem);
    item->setProperty("id", QStringLiteral("A1"));
    item->setProperty("description", QStringLiteral("North"));
    item->setProperty("icon", QStringLiteral("icon"));
    item->setProperty("toolTip", QStringLiteral("tip"));
    item->setProperty("statusTip", QStringLiteral("status"));
}

// Also runs after rowsInTheModel(), which has already emptied the pointer; resetting a null
// unique_ptr does nothing.
void ObjectTreeItemTest::cleanup()
{
    item.reset();
}

void ObjectTreeItemTest::metaObjects()
{
    const QMetaObject &meta = ObjectTreeItem::staticMetaObject;
    QCOMPARE(meta.className(), "ObjectTreeItem");
    // Subtracting methodOffset() leaves out inherited methods. moc lists signals before slots, so
    // the signal is at the offset and the slot one after it; a further signal, slot or invokable
    // would change this count and could shift those indexes.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 2);
    const QMetaMethod changed = meta.method(meta.methodOffset());
    QCOMPARE(changed.methodSignature(), QByteArray("selectedChanged(bool)"));
    QCOMPARE(changed.methodType(), QMetaMethod::Signal);
    QCOMPARE(changed.parameterNames(), QList<QByteArray>({"s"}));
    const QMetaMethod data = meta.method(meta.methodOffset() + 1);
    QCOMPARE(data.methodSignature(), QByteArray("modelData(int,int)"));
    QCOMPARE(data.methodType(), QMetaMethod::Slot);
    QCOMPARE(data.access(), QMetaMethod::Public);
    QCOMPARE(data.returnType(), int(QMetaType::QVariant));
    QCOMPARE(data.parameterNames(), QList<QByteArray>({"column", "role"}));

    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 1);
    const QMetaProperty selected = meta.property(meta.propertyOffset());
    QCOMPARE(selected.name(), "selected");
    QCOMPARE(selected.type(), QVariant::Bool);
    QVERIFY(selected.isWritable());
    QCOMPARE(selected.notifySignal().methodSignature(), QByteArray("selectedChanged(bool)"));
    QVERIFY(selected.isDesignable());
    QVERIFY(selected.isScriptable());
    QVERIFY(selected.isStored());

    const QMetaObject &wrapper = PythonQtWrapper_TreeItem::staticMetaObject;
    QCOMPARE(wrapper.className(), "PythonQtWrapper_TreeItem");
    QStringList signatures;
    for (int i = wrapper.methodOffset(); i < wrapper.methodCount(); ++i) {
        QCOMPARE(wrapper.method(i).methodType(), QMetaMethod::Slot);
        QCOMPARE(wrapper.method(i).access(), QMetaMethod::Public);
        signatures << QString::fromLatin1(wrapper.method(i).methodSignature());
    }
    // The order is that of declaration. moc adds an entry for each form a default argument allows,
    // so a creating slot with an optional parent shows up both with and without QObject*.
    QCOMPARE(signatures, QStringList({"new_ObjectTreeItem(QObject*)", "new_ObjectTreeItem()",
                                 "delete_ObjectTreeItem(ObjectTreeItem*)"}));
    // For a method, typeName() is the return type as text. The Q_RETURN_ARG in decoratorCreates()
    // has to match it, or the call by name is refused.
    QCOMPARE(wrapper.method(wrapper.methodOffset()).typeName(), "ObjectTreeItem*");
}

// QtTest pairs this with modelData() through the _data suffix and runs that test once per row. An
// expected QVariant() is an invalid variant, meaning the item has nothing to offer for that column
// and role.
void ObjectTreeItemTest::modelData_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("display 0") << 0 << int(Qt::DisplayRole) << QVariant("A1");
    QTest::newRow("display 1") << 1 << int(Qt::DisplayRole) << QVariant("North");
    QTest::newRow("display 2, no type") << 2 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("display 3") << 3 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("display -1") << -1 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("edit 0") << 0 << int(Qt::EditRole) << QVariant("A1");
    QTest::newRow("edit 1") << 1 << int(Qt::EditRole) << QVariant("North");
    QTest::newRow("icon 0") << 0 << int(Qt::DecorationRole) << QVariant("icon");
    QTest::newRow("icon 1") << 1 << int(Qt::DecorationRole) << QVariant();
    QTest::newRow("tool tip 0") << 0 << int(Qt::ToolTipRole) << QVariant("tip");
    // Tips don't depend on the column: 2 and 7 give the same text as 0, whereas the icon appears
    // in column 0 only.
    QTest::newRow("tool tip 2") << 2 << int(Qt::ToolTipRole) << QVariant("tip");
    QTest::newRow("tool tip 7") << 7 << int(Qt::ToolTipRole) << QVariant("tip");
    QTest::newRow("status tip 1") << 1 << int(Qt::StatusTipRole) << QVariant("status");
    QTest::newRow("status tip 5") << 5 << int(Qt::StatusTipRole) << QVariant("status");
    QTest::newRow("what's this") << 0 << int(Qt::WhatsThisRole) << QVariant();
    QTest::newRow("user role") << 0 << int(Qt::UserRole) << QVariant();
}

void ObjectTreeItemTest::modelData()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    QCOMPARE(item->modelData(column, role), expected);

    // Scripts reach it by name.
    QVariant byName;
    QVERIFY(QMetaObject::invokeMethod(item.get(), "modelData", Q_RETURN_ARG(QVariant, byName),
                                      Q_ARG(int, column), Q_ARG(int, role)));
    QCOMPARE(byName, expected);
}

void ObjectTreeItemTest::selected()
{
    QVERIFY(!item->selected());
    QSignalSpy spy(item.get(), &ObjectTreeItem::selectedChanged);
    item->setSelected(true);
    // Setting the value it already has must emit nothing, so the spy still counts 1 after two
    // calls.
    item->setSelected(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    // The selection hub writes the property.
    QVERIFY(item->setProperty("selected", false));
    // The write goes through the declared property to its setter, and true to false is a real
    // change, so the count goes from 1 to 2.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QCOMPARE(item->property("selected"), QVariant(false));
}

void ObjectTreeItemTest::rowsInTheModel()
{
    ItemModel model;
    // Attached while the model is still empty, so it is present for all the changes below. Being
    // declared after the model, it is also destroyed before it.
    CheckedModelTester tester(&model);
    // Takes top-level row 0, which puts section "S" at row 1. Mixing up section and object rows
    // would then show, and index(0, 0, index(1, 0)) is the first object in "S".
    model.addSection(QStringLiteral("Empty"));
    // Owned by its parent item, so the later item.reset() destroys it too.
    auto *child = new ObjectTreeItem(item.get());
    child->setProperty("id", QStringLiteral("C"));
    model.addObjects(QStringLiteral("S"), {item.get()});
    const QModelIndex row = model.index(0, 0, model.index(1, 0));

    QCOMPARE(model.data(row), QVariant(QStringLiteral("A1")));
    QCOMPARE(model.data(row.sibling(0, 1)), QVariant(QStringLiteral("North")));
    QVERIFY(!model.data(row.sibling(0, 2)).isValid());
    QCOMPARE(model.data(row.sibling(0, 2), Qt::ToolTipRole), QVariant(QStringLiteral("tip")));
    QVERIFY(!model.data(row.sibling(0, 1), Qt::DecorationRole).isValid());
    QCOMPARE(model.data(row.sibling(0, 2), Qt::UserRole).value<QObject *>(), item.get());
    // Child items become child rows; there are no extra rows.
    QCOMPARE(model.rowCount(row), 1);
    QCOMPARE(model.data(model.index(0, 0, row)), QVariant(QStringLiteral("C")));
    // The edit text is the id, so a path walks into the row.
    QObject *below = model.addSection(QStringLiteral("S/A1/Below"));
    QCOMPARE(static_cast<ItemModel::Item *>(below)->parent(), model.item(row));

    // A destroyed item's row leaves when the event loop next runs.
    item.reset();
    QCOMPARE(model.rowCount(model.index(1, 0)), 1);
    // A null receiver means all objects. Deferred deletes are requested by type because a plain
    // processEvents() does not deliver them; the row count is 1 before this call and 0 after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(model.rowCount(model.index(1, 0)), 0);
}

void ObjectTreeItemTest::decoratorCreates()
{
    PythonQtWrapper_TreeItem wrapper;
    QVERIFY(!wrapper.parent());
    QObject owner;
    ObjectTreeItem *owned = wrapper.new_ObjectTreeItem(&owner);
    QCOMPARE(owned->parent(), &owner);
    // Without a parent nothing else would delete this one, so a unique_ptr holds it. The items
    // created with &owner are deleted by owner when it goes out of scope.
    std::unique_ptr<ObjectTreeItem> orphan(wrapper.new_ObjectTreeItem());
    QVERIFY(!orphan->parent());
    QVERIFY(!orphan->selected());

    ObjectTreeItem *byName = nullptr;
    QVERIFY(QMetaObject::invokeMethod(&wrapper, "new_ObjectTreeItem",
                                      Q_RETURN_ARG(ObjectTreeItem *, byName), Q_ARG(QObject *, &owner)));
    QVERIFY(byName);
    QCOMPARE(byName->parent(), &owner);
}

void ObjectTreeItemTest::decoratorDeletesByName()
{
    PythonQtWrapper_TreeItem wrapper;
    // QPointer turns null when its object is destroyed, so the checks below can tell whether the
    // item is alive without touching freed memory.
    QPointer<ObjectTreeItem> doomed = wrapper.new_ObjectTreeItem();
    // Deleting null must be accepted as a call and have no effect.
    QVERIFY(QMetaObject::invokeMethod(&wrapper, "delete_ObjectTreeItem",
                                      Q_ARG(ObjectTreeItem *, nullptr)));
    // A queued call needs the argument type known to the meta-type system, by its name.
    QVERIFY(QMetaObject::invokeMethod(&wrapper, "delete_ObjectTreeItem", Qt::QueuedConnection,
                                      Q_ARG(ObjectTreeItem *, doomed.data())));
    QVERIFY(QMetaType::type("ObjectTreeItem*") != QMetaType::UnknownType);
    // The queued call has only been posted, so the item still exists here; processEvents() then
    // delivers it and the pointer clears.
    QVERIFY(doomed);
    QCoreApplication::processEvents();
    QVERIFY(!doomed);
}

// Generates main(), which runs the private slots. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file rather than a header.
QTEST_MAIN(ObjectTreeItemTest)
#include "tst_objecttreeitem.moc"
