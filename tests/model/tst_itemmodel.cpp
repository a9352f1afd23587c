#include "boundobjects.h"
#include "checkedmodeltester.h"
#include <road/itemmodel.h>

#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QStringListModel>
#include <QtScript/QScriptEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QTreeView>

#include <memory>

using Road::ItemModel;

namespace {

void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList methodSignatures(const QMetaObject &meta)
{
    QStringList signatures;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        signatures << QString::fromLatin1(meta.method(i).methodSignature());
    return signatures;
}

} // namespace

// Two top-level sections of one name cannot come from a section path walk, which always finds
// the first; this appends one the way the walk would.
class SectionModel : public ItemModel
{
public:
    void appendTopLevelSection(const QString &title)
    {
        Item *root = item(index(0, 0))->parent();
        beginInsertRows(QModelIndex(), rowCount(), rowCount());
        new Road::ItemSection(root, title);
        endInsertRows();
    }
};

class ItemModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void metaObjects();
    void scriptDrivesTheModel();
    void sectionPaths_data();
    void sectionPaths();
    void pathWalksIntoObjectRows();
    void addSubSection();
    void navigation();
    void columnsBesideTheFirst();
    void removeRows_data();
    void removeRows();
    void removeRowsUnderColumnTwo();
    void clearSection();
    void removeSection();
    void removeSectionWithClients();
    void removeAllSections();
    void nodeDestruction();
    void rowNumbersAfterRemovals();
    void teardownIsSilent();
    void detachedNodeOutlivesModel();
    void selectionRequest();

private:
    std::unique_ptr<SectionModel> model;
    std::unique_ptr<CheckedModelTester> tester;
};

void ItemModelTest::init()
{
    model.reset(new SectionModel);
    tester.reset(new CheckedModelTester(model.get()));
}

void ItemModelTest::cleanup()
{
    tester.reset();
    model.reset();
    processDeferredDeletes();
}

void ItemModelTest::metaObjects()
{
    // Scripts look these up by name and index.
    const QMetaObject &meta = ItemModel::staticMetaObject;
    QCOMPARE(meta.className(), "Road::ItemModel");
    QCOMPARE(methodSignatures(meta), QStringList({
        "objectSelectionChanged(QModelIndex,QItemSelectionModel::SelectionFlags)",
        "dropComplete(QByteArray,QModelIndex)",
        "itemChangeRequest(QModelIndex,QVariant,int)",
        "index(int,int,QModelIndex)",
        "index(int,int)",
        "parent(QModelIndex)",
        "rowCount(QModelIndex)",
        "rowCount()",
        "columnCount(QModelIndex)",
        "columnCount()",
        "hasChildren(QModelIndex)",
        "hasChildren()",
        "data(QModelIndex,int)",
        "data(QModelIndex)",
        "headerData(int,Qt::Orientation,int)",
        "headerData(int,Qt::Orientation)",
        "flags(QModelIndex)",
        "item(QModelIndex)",
        "addSection(QString)",
        "addSubSection(QObject*,QString)",
        "addObjects(QString,QObjectList)",
        "addObject(QObject*,QObject*)",
        "refreshObject(QString,QObject*)",
        "removeObject(QString,QObject*)",
        "removeObject(QObject*,QObject*)",
        "clearSection(QString)",
        "removeSection(QString)",
        "removeAllSections()",
    }));
    // Known to the meta-type system under those names, so scripts can call them.
    const QMetaMethod item = meta.method(meta.indexOfMethod("item(QModelIndex)"));
    QCOMPARE(item.typeName(), "Road::ItemModel::Item*");
    QCOMPARE(QMetaType::typeName(item.returnType()), "Road::ItemModel::Item*");
    const QMetaMethod addObject = meta.method(meta.indexOfMethod("addObject(QObject*,QObject*)"));
    QCOMPARE(addObject.typeName(), "Road::ItemObj*");
    QCOMPARE(QMetaType::typeName(addObject.returnType()), "Road::ItemObj*");
    const QMetaMethod selection = meta.method(meta.indexOfSignal(
            "objectSelectionChanged(QModelIndex,QItemSelectionModel::SelectionFlags)"));
    QCOMPARE(QMetaType::typeName(selection.parameterType(1)), "QItemSelectionModel::SelectionFlags");
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 1);
    const QMetaProperty sections = meta.property(meta.propertyOffset());
    QCOMPARE(sections.name(), "sections");
    QCOMPARE(sections.typeName(), "QStringList");
    QVERIFY(!sections.isWritable());
    QVERIFY(!sections.hasNotifySignal());

    const QMetaObject &node = ItemModel::Item::staticMetaObject;
    QCOMPARE(node.className(), "Road::ItemModel::Item");
    QCOMPARE(methodSignatures(node),
             QStringList({"dataChanged()", "setSelected(bool)", "modelIndex(int)", "modelIndex()"}));
    QCOMPARE(node.method(node.methodOffset()).access(), QMetaMethod::Private);
    QCOMPARE(node.method(node.methodOffset() + 1).access(), QMetaMethod::Private);

    QCOMPARE(Road::ItemObj::staticMetaObject.className(), "Road::ItemObj");
    QCOMPARE(Road::ItemObj::staticMetaObject.methodCount(), node.methodCount());
    QObject *section = model->addSection(QStringLiteral("S"));
    QCOMPARE(section->metaObject()->className(), "Road::ItemModel::Item");
    QVERIFY(qobject_cast<ItemModel::Item *>(section));
    QVERIFY(!qobject_cast<Road::ItemObj *>(section));
}

void ItemModelTest::scriptDrivesTheModel()
{
    // Scripts know nothing but names: methods, overloads, return types and properties.
    RowObject object(QStringLiteral("A1"));
    QScriptEngine engine;
    engine.globalObject().setProperty(QStringLiteral("model"), engine.newQObject(model.get()));
    engine.globalObject().setProperty(QStringLiteral("obj"), engine.newQObject(&object));
    const QScriptValue result = engine.evaluate(QStringLiteral(R"(
        model.addSection("Empty");
        var zone = model.addSection("Zone/North");
        var node = model.addObject(obj, zone);
        model.addObjects("Zone", [obj, obj]);
        zone.objectName = "north";
        node.objectName = "bound";
        var seen = [model.sections.join(","), model.rowCount(model.index(1, 0)),
                    model.data(model.index(1, 0)),
                    model.item(model.index(0, 0, model.index(0, 0, model.index(1, 0)))).objectName];
        model.removeObject("Zone", obj);
        model.removeObject(zone, obj);
        seen.push(model.rowCount(model.index(1, 0)), model.rowCount(model.index(0, 0, model.index(1, 0))));
        seen.join("|");
    )"));
    QVERIFY2(!engine.hasUncaughtException(), qPrintable(result.toString()));
    QCOMPARE(result.toString(), QStringLiteral("Empty,Zone|3|Zone(3)|bound|2|0"));
    // The script held the very nodes.
    QCOMPARE(model->item(model->index(0, 0, model->index(1, 0)))->objectName(), QStringLiteral("north"));
    QCOMPARE(model->rowCount(model->index(0, 0, model->index(1, 0))), 0);
}

void ItemModelTest::sectionPaths_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("topLevel");
    QTest::addColumn<int>("announcements");
    QTest::addColumn<bool>("sameNode");
    QTest::newRow("same path twice") << QStringList({"A/B", "A/B"}) << QStringList({"A"}) << 2 << true;
    QTest::newRow("case-sensitive") << QStringList({"a", "A"}) << QStringList({"a", "A"}) << 2 << false;
    QTest::newRow("leading space kept") << QStringList({" A", "A"}) << QStringList({" A", "A"}) << 2
                                        << false;
    QTest::newRow("empty parts dropped") << QStringList({"/A//B/", "A/B"}) << QStringList({"A"}) << 2
                                         << true;
    QTest::newRow("no parts") << QStringList({"", "//"}) << QStringList() << 0 << true;
}

void ItemModelTest::sectionPaths()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, topLevel);
    QFETCH(int, announcements);
    QFETCH(bool, sameNode);

    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QList<QObject *> results;
    for (const QString &path : paths)
        results << model->addSection(path);

    QCOMPARE(model->property("sections").toStringList(), topLevel);
    QCOMPARE(inserted.count(), announcements);
    QCOMPARE(results.first() == results.last(), sameNode);
    if (!results.last())
        return;
    // The last part of the path is the node returned, announced as a single row.
    auto *node = qobject_cast<ItemModel::Item *>(results.last());
    QVERIFY(node);
    const ItemModel::Item *up = node->parent();
    QCOMPARE(inserted.last().at(0).toModelIndex(), up->parent() ? up->modelIndex() : QModelIndex());
    QCOMPARE(inserted.last().at(1).toInt(), node->modelIndex().row());
    QCOMPARE(inserted.last().at(2).toInt(), node->modelIndex().row());
}

void ItemModelTest::pathWalksIntoObjectRows()
{
    RowObject object(QStringLiteral("obj"));
    model->addSection(QStringLiteral("Empty"));
    model->addObjects(QStringLiteral("S"), {&object});
    const QModelIndex objectRow = model->index(0, 0, model->index(1, 0));
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);

    QObject *node = model->addSection(QStringLiteral("S/obj/X"));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toModelIndex(), objectRow);
    QCOMPARE(static_cast<ItemModel::Item *>(node)->modelIndex(), model->index(0, 0, objectRow));
    QCOMPARE(model->addSection(QStringLiteral("S/obj")), model->item(objectRow));
}

void ItemModelTest::addSubSection()
{
    RowObject object(QStringLiteral("obj"));
    QObject stranger;
    model->addSection(QStringLiteral("Empty"));
    QObject *s = model->addSection(QStringLiteral("S"));
    model->addObjects(QStringLiteral("S"), {&object});

    QObject *underNode = model->addSubSection(s, QStringLiteral("A/B"));
    QCOMPARE(underNode, model->addSection(QStringLiteral("S/A/B")));
    // A bound object stands for its latest node.
    QObject *underObject = model->addSubSection(&object, QStringLiteral("C"));
    QCOMPARE(underObject, model->addSection(QStringLiteral("S/obj/C")));
    // Anything else walks from the root.
    QCOMPARE(model->addSubSection(&stranger, QStringLiteral("D")), model->addSection(QStringLiteral("D")));
    QCOMPARE(model->addSubSection(nullptr, QStringLiteral("E")), model->addSection(QStringLiteral("E")));
    QVERIFY(!model->addSubSection(s, QStringLiteral("/")));
    QCOMPARE(model->sections(), QStringList({"Empty", "S", "D", "E"}));

    // A node of another model is no start of a walk in this one.
    ItemModel other;
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QVERIFY(!model->addSubSection(other.addSection(QStringLiteral("O")), QStringLiteral("F")));
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(other.rowCount(other.index(0, 0)), 0);
}

void ItemModelTest::navigation()
{
    model->addSection(QStringLiteral("Empty"));
    auto *b = qobject_cast<ItemModel::Item *>(model->addSection(QStringLiteral("A/B")));
    model->addSection(QStringLiteral("A/C"));
    const QModelIndex a = model->index(1, 0);
    const QModelIndex bIndex = model->index(0, 1, a);

    QCOMPARE(bIndex.internalPointer(), b);
    QCOMPARE(model->item(bIndex), b);
    QVERIFY(!model->item(QModelIndex()));
    QCOMPARE(b->modelIndex(1), bIndex);
    QCOMPARE(model->parent(bIndex), a);
    QVERIFY(!model->parent(a).isValid());
    // The parent index's column is ignored.
    QCOMPARE(model->index(1, 0, a.sibling(1, 2)), model->index(1, 0, a));
    QCOMPARE(b->parent(), model->item(a));
    QVERIFY(b->parent()->parent());
    QVERIFY(!b->parent()->parent()->parent());
    QCOMPARE(model->item(a)->childAt(1), model->item(model->index(1, 0, a)));
    QVERIFY(!model->item(a)->childAt(2));
    QVERIFY(!model->item(a)->childAt(-1));

    QVERIFY(!model->index(0, 3).isValid());
    QVERIFY(!model->index(-1, 0).isValid());
    QVERIFY(!model->index(0, -1).isValid());
    QVERIFY(!model->index(2, 0).isValid());
    QVERIFY(!model->index(2, 0, a).isValid());
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->columnCount(a), 3);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->rowCount(a), 2);
    QVERIFY(model->hasChildren());
    QVERIFY(model->hasChildren(a));
    QVERIFY(!model->hasChildren(bIndex.sibling(0, 0)));

    // Indexes of another model lead nowhere.
    QStringListModel foreign(QStringList({"x", "y", "z"}));
    const QModelIndex stranger = foreign.index(1, 0);
    QVERIFY(!model->index(0, 0, stranger).isValid());
    QVERIFY(!model->parent(stranger).isValid());
    QCOMPARE(model->rowCount(stranger), 0);
    QCOMPARE(model->columnCount(stranger), 0);
    QVERIFY(!model->hasChildren(stranger));
    QVERIFY(!model->item(stranger));
    QVERIFY(!model->data(stranger).isValid());
    QCOMPARE(model->flags(stranger), Qt::NoItemFlags);
}

void ItemModelTest::columnsBesideTheFirst()
{
    // By design the row count of a column-1 or column-2 index is the row's child count, while
    // views are told there is nothing to expand there. The tester's one complaint about it is
    // dropped by the helper, which this also shows to work.
    const int dropped = CheckedModelTester::droppedComplaints();
    model->addSection(QStringLiteral("A/B"));
    model->addSection(QStringLiteral("A/C"));
    QVERIFY(CheckedModelTester::droppedComplaints() > dropped);
    for (int column = 1; column < 3; ++column) {
        const QModelIndex a = model->index(0, column);
        QCOMPARE(model->rowCount(a), 2);
        QVERIFY(!model->hasChildren(a));
        QCOMPARE(model->index(1, 0, a), model->index(1, 0, model->index(0, 0)));
    }
}

void ItemModelTest::removeRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("last");
    QTest::newRow("clipped at the end") << 1 << 10 << true << 2;
    QTest::newRow("one row") << 0 << 1 << true << 0;
    QTest::newRow("count 0") << 0 << 0 << false << -1;
    QTest::newRow("negative count") << 0 << -2 << false << -1;
    QTest::newRow("row past the end") << 3 << 1 << false << -1;
    QTest::newRow("negative row") << -1 << 2 << false << -1;
}

void ItemModelTest::removeRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, result);
    QFETCH(int, last);

    model->addSection(QStringLiteral("Empty"));
    for (const char *name : {"S/a", "S/b", "S/c"})
        model->addSection(QString::fromLatin1(name));
    const QModelIndex s = model->index(1, 0);
    QList<QPointer<ItemModel::Item>> nodes;
    for (int i = 0; i < 3; ++i)
        nodes << model->item(model->index(i, 0, s));
    QSignalSpy about(model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    QCOMPARE(model->removeRows(row, count, s), result);
    QCOMPARE(about.count(), result ? 1 : 0);
    QCOMPARE(removed.count(), result ? 1 : 0);
    const int removedRows = result ? last - row + 1 : 0;
    QCOMPARE(model->rowCount(s), 3 - removedRows);
    if (!result)
        return;
    QCOMPARE(removed.at(0).at(0).toModelIndex(), s);
    QCOMPARE(removed.at(0).at(1).toInt(), row);
    QCOMPARE(removed.at(0).at(2).toInt(), last);
    // Detached at once, deleted by the event loop; a detached node answers row 0.
    for (int i = row; i <= last; ++i) {
        QVERIFY(nodes.at(i));
        QVERIFY(!nodes.at(i)->parent());
        QCOMPARE(nodes.at(i)->modelIndex().row(), 0);
        QCOMPARE(nodes.at(i)->modelIndex().internalPointer(), nodes.at(i).data());
    }
    processDeferredDeletes();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(nodes.at(i).isNull(), i >= row && i <= last);
}

void ItemModelTest::removeRowsUnderColumnTwo()
{
    model->addSection(QStringLiteral("Empty"));
    model->addSection(QStringLiteral("S/a"));
    QStringListModel foreign(QStringList({"x"}));
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    QVERIFY(!model->removeRows(0, 1, foreign.index(0, 0)));
    QCOMPARE(removed.count(), 0);
    // Proxies and views know rows under column 0 only, so that is where the removal is told.
    QVERIFY(model->removeRows(0, 1, model->index(1, 2)));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toModelIndex(), model->index(1, 0));
}

void ItemModelTest::clearSection()
{
    model->addSection(QStringLiteral("Empty"));
    model->addSection(QStringLiteral("S/a"));
    model->addSection(QStringLiteral("S/b"));
    model->addSection(QStringLiteral("T/c"));
    model->appendTopLevelSection(QStringLiteral("S"));
    model->addSubSection(model->item(model->index(3, 0)), QStringLiteral("d"));
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    // Every section of that name is emptied; the section rows stay.
    model->clearSection(QStringLiteral("S"));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(0).at(0).toModelIndex(), model->index(1, 0));
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(removed.at(0).at(2).toInt(), 1);
    QCOMPARE(removed.at(1).at(0).toModelIndex(), model->index(3, 0));
    QCOMPARE(removed.at(1).at(2).toInt(), 0);
    QCOMPARE(model->sections(), QStringList({"Empty", "S", "T", "S"}));
    QCOMPARE(model->rowCount(model->index(1, 0)), 0);
    QCOMPARE(model->rowCount(model->index(2, 0)), 1);
    QCOMPARE(model->rowCount(model->index(3, 0)), 0);

    model->clearSection(QStringLiteral("Nowhere"));
    model->clearSection(QStringLiteral("S"));
    QCOMPARE(removed.count(), 2);
}

void ItemModelTest::removeSection()
{
    model->addSection(QStringLiteral("Empty"));
    model->addSection(QStringLiteral("S/a"));
    model->addSection(QStringLiteral("T"));
    model->appendTopLevelSection(QStringLiteral("S"));
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    // The later one first, so the earlier keeps its row number.
    model->removeSection(QStringLiteral("S"));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(0).at(0).toModelIndex(), QModelIndex());
    QCOMPARE(removed.at(0).at(1).toInt(), 3);
    QCOMPARE(removed.at(1).at(1).toInt(), 1);
    QCOMPARE(removed.at(1).at(2).toInt(), 1);
    QCOMPARE(model->sections(), QStringList({"Empty", "T"}));

    model->removeSection(QStringLiteral("Nowhere"));
    QCOMPARE(removed.count(), 2);
}

void ItemModelTest::removeSectionWithClients()
{
    // The section's rows leave with it in one announcement; its children, destroyed at once,
    // belong to a section that has left the model and must not be announced again.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    CheckedModelTester proxyTester(&proxy);
    QTreeView view;
    view.setModel(&proxy);
    view.show();

    RowObject first(QStringLiteral("first"));
    RowObject second(QStringLiteral("second"));
    new RowObject(QStringLiteral("grandchild"), &second);
    RowObject keep(QStringLiteral("keep"));
    model->addSection(QStringLiteral("Empty"));
    model->addObjects(QStringLiteral("S"), {&first, &second});
    model->addSection(QStringLiteral("S/sub/deeper"));
    model->addObjects(QStringLiteral("T"), {&keep});
    view.expandAll();
    const QModelIndex firstInView = proxy.mapFromSource(model->index(0, 0, model->index(1, 0)));
    view.selectionModel()->select(firstInView, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.setCurrentIndex(proxy.mapFromSource(model->index(1, 0, model->index(1, 0))));
    QPointer<QObject> firstNode = first.property("modelItemObject").value<QObject *>();
    QPointer<QObject> grandchildNode = model->item(model->index(0, 0, model->index(1, 0, model->index(1, 0))));
    QVERIFY(firstNode);
    QVERIFY(grandchildNode);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy proxyRemoved(&proxy, &QAbstractItemModel::rowsRemoved);

    model->removeSection(QStringLiteral("S"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toModelIndex(), QModelIndex());
    QCOMPARE(removed.at(0).at(1).toInt(), 1);
    QCOMPARE(proxyRemoved.count(), 1);
    // The children went at once, and took their back-references with them.
    QVERIFY(!firstNode);
    QVERIFY(!grandchildNode);
    QVERIFY(!first.property("modelItemObject").isValid());
    QVERIFY(!second.property("modelItemObject").isValid());

    // The view shows what the model holds, and no row of another section is selected.
    QCOMPARE(proxy.rowCount(), 2);
    QCOMPARE(proxy.rowCount(proxy.index(1, 0)), 1);
    QCOMPARE(proxy.data(proxy.index(0, 0, proxy.index(1, 0))), QVariant(QStringLiteral("keep")));
    QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
    QCoreApplication::processEvents();
    processDeferredDeletes();
    view.viewport()->repaint();
    QCOMPARE(proxy.rowCount(), 2);
}

void ItemModelTest::removeAllSections()
{
    model->addSection(QStringLiteral("A/x"));
    model->addSection(QStringLiteral("B"));
    model->appendTopLevelSection(QStringLiteral("A"));
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    model->removeAllSections();
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(removed.count(), 3);
    QList<int> rows;
    for (const QList<QVariant> &arguments : removed)
        rows << arguments.at(1).toInt();
    QCOMPARE(rows, QList<int>({2, 0, 0}));
    model->removeAllSections();
    QCOMPARE(removed.count(), 3);
}

void ItemModelTest::nodeDestruction()
{
    model->addSection(QStringLiteral("Empty"));
    model->addSection(QStringLiteral("S/a/x"));
    model->addSection(QStringLiteral("S/b"));
    const QModelIndex s = model->index(1, 0);
    QPointer<ItemModel::Item> a = model->item(model->index(0, 0, s));
    QPointer<ItemModel::Item> x = a->childAt(0);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    // An attached node takes its own row out; its subtree goes with it unannounced.
    delete a.data();
    QVERIFY(!x);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toModelIndex(), s);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(removed.at(0).at(2).toInt(), 0);
    QCOMPARE(model->rowCount(s), 1);

    // A detached node goes silently.
    QPointer<ItemModel::Item> b = model->item(model->index(0, 0, s));
    QVERIFY(model->removeRows(0, 1, s));
    delete b.data();
    QCOMPARE(removed.count(), 2);
    processDeferredDeletes();
}

void ItemModelTest::rowNumbersAfterRemovals()
{
    // Each row is first asked for where it stood before the rows above it went.
    for (const char *name : {"S/a/x", "S/b/x", "S/c/x", "S/d/x", "S/e/x", "S/f/x"})
        model->addSection(QString::fromLatin1(name));
    const QModelIndex s = model->index(0, 0);
    QList<ItemModel::Item *> nodes;
    for (int row = 0; row < 6; ++row) {
        const QModelIndex index = model->index(row, 0, s);
        QCOMPARE(model->parent(model->index(0, 0, index)), index);
        nodes << model->item(index);
    }
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    QVERIFY(model->removeRows(1, 2, s));
    const QList<ItemModel::Item *> left = {nodes.at(0), nodes.at(3), nodes.at(4), nodes.at(5)};
    for (int row = 0; row < left.size(); ++row) {
        const QModelIndex x = left.at(row)->childAt(0)->modelIndex(1);
        QCOMPARE(model->parent(x), model->index(row, 0, s));
        QCOMPARE(left.at(row)->modelIndex(2), model->index(row, 2, s));
    }
    // A node destroyed after its row moved takes out its present row, not its first one.
    delete nodes.at(4);
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(1).at(1).toInt(), 2);
    QCOMPARE(removed.at(1).at(2).toInt(), 2);
    QCOMPARE(model->item(model->index(2, 0, s)), nodes.at(5));
    QCOMPARE(model->parent(model->index(0, 0, model->index(2, 0, s))).row(), 2);
    processDeferredDeletes();
}

void ItemModelTest::teardownIsSilent()
{
    RowObject object(QStringLiteral("o"));
    model->addObjects(QStringLiteral("S/T"), {&object});
    QSignalSpy about(model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelAboutToBeReset);

    tester.reset();
    model.reset();
    QCOMPARE(about.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(reset.count(), 0);
    QVERIFY(!object.property("modelItemObject").isValid());
}

void ItemModelTest::detachedNodeOutlivesModel()
{
    // The kernel deletes the model later; nodes it detached just before may still be waiting
    // for their own deferred deletion then, and their bound objects may still signal them.
    RowObject object(QStringLiteral("o"));
    model->addObjects(QStringLiteral("S"), {&object});
    QPointer<ItemModel::Item> node = model->item(model->index(0, 0, model->index(0, 0)));
    QVERIFY(model->removeRows(0, 1, model->index(0, 0)));
    tester.reset();
    model.reset();
    QVERIFY(node);
    QVERIFY(!node->modelIndex().isValid());
    object.change();
    QVERIFY(QMetaObject::invokeMethod(node, "setSelected", Q_ARG(bool, true)));
    QCOMPARE(node->data(0, Qt::DisplayRole), QVariant(QStringLiteral("o")));
    processDeferredDeletes();
    QVERIFY(!node);
    QVERIFY(!object.property("modelItemObject").isValid());
}

void ItemModelTest::selectionRequest()
{
    model->addSection(QStringLiteral("Empty"));
    QObject *node = model->addSection(QStringLiteral("S/a"));
    QSignalSpy spy(model.get(), &ItemModel::objectSelectionChanged);

    QVERIFY(QMetaObject::invokeMethod(node, "setSelected", Q_ARG(bool, true)));
    QVERIFY(QMetaObject::invokeMethod(node, "setSelected", Q_ARG(bool, false)));
    QCOMPARE(spy.count(), 2);
    const QModelIndex a = model->index(0, 0, model->index(1, 0));
    QCOMPARE(spy.at(0).at(0).toModelIndex(), a);
    QCOMPARE(spy.at(0).at(1).value<QItemSelectionModel::SelectionFlags>(),
             QItemSelectionModel::SelectionFlags(0x0002));
    QCOMPARE(spy.at(1).at(0).toModelIndex(), a);
    QCOMPARE(spy.at(1).at(1).value<QItemSelectionModel::SelectionFlags>(),
             QItemSelectionModel::SelectionFlags(0x0004));

    // The same request through a queued call, as a script or another thread would make it.
    QVERIFY(QMetaObject::invokeMethod(node, "setSelected", Qt::QueuedConnection, Q_ARG(bool, true)));
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 3);
}

QTEST_MAIN(ItemModelTest)
#include "tst_itemmodel.moc"
