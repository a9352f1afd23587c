/*
 * Drives one item model through long random sequences of additions, removals, object deletions,
 * selections and filter changes while one tester watches the model and another a sorting,
 * filtering proxy shown in a tree view. All choices come from one seeded generator. Stress owns
 * the model, its observers and a pool of objects; step() performs one operation, and now and then
 * pending deletions are delivered and the objects' back-references compared with the nodes in the
 * model. One childless section must stay the first row, or the testers cut their walks short and
 * count a dropped complaint.
 */
#include "boundobjects.h"
#include "checkedmodeltester.h"
#include <road/itemmodel.h>

#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QSortFilterProxyModel>
#include <QtTest/QTest>
#include <QtWidgets/QTreeView>

#include <memory>
#include <vector>

using Road::ItemModel;

namespace {

// Sorts first in the proxy and passes its filter: a childless first row keeps both testers
// walking the whole tree.
const QString firstSection = QStringLiteral("!first");
const QStringList sectionPaths = {"A", "B", "A/x", "B/y/z", "C", "A/x/deep"};
const QStringList topLevelNames = {"A", "B", "C", "Nowhere"};

// Random operations on one model, the way plug-ins, scripts and views mix them.
class Stress
{
public:
    explicit Stress(quint32 seed)
        : random(seed)
    {
        proxy.setSourceModel(&model);
        proxy.setDynamicSortFilter(true);
        proxy.setRecursiveFilteringEnabled(true);
        proxy.sort(0);
        view.setModel(&proxy);
        view.resize(400, 600);
        view.show();
        model.addSection(firstSection);
    }

    void step()
    {
        // Cases 0 and 1 share addObjects(), which gives it 2 chances in 17 and keeps the model
        // supplied against the removing cases.
        switch (random.bounded(17)) {
        case 0:
        case 1:
            addObjects();
            break;
        case 2:
            model.addObject(anyObject(), anyParent());
            break;
        case 3:
            model.refreshObject(pick(topLevelNames), anyObject());
            break;
        case 4:
            model.removeObject(pick(topLevelNames), anyObject());
            break;
        case 5:
            model.removeObject(anyNode(), anyObject());
            break;
        case 6:
            if (random.bounded(4) == 0)
                model.clearSection(pick(topLevelNames));
            else
                model.removeSection(pick(topLevelNames));
            break;
        case 7:
            destroyObject();
            break;
        case 8:
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            checkBackReferences();
            break;
        case 9:
            removeRows();
            break;
        case 10:
            if (QObject *object = anyObject()) {
                // Plain QObjects in the pool have no such signal, and invoking it by name would
                // only print a warning.
                if (object->metaObject()->indexOfSignal("stateChanged()") >= 0)
                    QMetaObject::invokeMethod(object, "stateChanged");
            }
            break;
        case 11:
            model.addSubSection(anyParent(), pick(sectionPaths));
            break;
        case 12:
            if (QObject *node = anyNode())
                QMetaObject::invokeMethod(node, "setSelected", Q_ARG(bool, random.bounded(2) == 0));
            break;
        case 13:
            selectInView();
            break;
        case 14:
            // One time in three the filter asks for o1, which o1, o10 and o1.2 contain, or for the
            // first section; otherwise the empty pattern lets all rows through.
            proxy.setFilterRegularExpression(random.bounded(3) == 0 ? QStringLiteral("o1|first")
                                                                     : QString());
            break;
        case 15:
            view.expandAll();
            break;
        case 16:
            if (random.bounded(20) == 0) {
                // Every section goes, the first one first; the testers' walks stop meanwhile.
                const int before = CheckedModelTester::droppedComplaints();
                model.removeAllSections();
                model.addSection(firstSection);
                // The removal takes the first row too, so complaints dropped here are expected;
                // they are added up and allowed for in the final comparison.
                excusedComplaints += CheckedModelTester::droppedComplaints() - before;
            }
            break;
        }
        // Nodes kept to be offered as parents later, when they may have left the model.
        if (random.bounded(8) == 0)
            if (QObject *node = anyNode())
                remembered.append(node);
    }

    // After deferred deletion every detached node is gone, so a back-reference may only name a
    // node that is still in the model.
    void checkBackReferences()
    {
        QSet<QObject *> attached;
        collect(QModelIndex(), attached);
        QObjectList objects;
        for (const auto &object : pool)
            objects << object.get() << object->findChildren<QObject *>();
        for (QObject *object : qAsConst(objects)) {
            QObjectList named;
            if (QObject *latest = object->property("modelItemObject").value<QObject *>())
                named << latest;
            for (const QVariant &v : object->property("modelItemObjects").toList())
                named << v.value<QObject *>();
            for (QObject *node : qAsConst(named)) {
                if (!attached.contains(node)) {
                    // qFail() records the failure and returns, so the function has to leave by
                    // itself; the loop in randomOperations() then ends at its next
                    // currentTestFailed() check.
                    QTest::qFail("back-reference to a node that is not in the model", __FILE__, __LINE__);
                    return;
                }
            }
        }
    }

    int excusedComplaints = 0;
    // Declaration order matters: members are destroyed in reverse, so the pool objects die while
    // the model still lives, and each tester and the view go before the model or proxy they use.
    ItemModel model;
    CheckedModelTester tester{&model};
    QSortFilterProxyModel proxy;
    CheckedModelTester proxyTester{&proxy};
    QTreeView view;

private:
    const QString &pick(const QStringList &list) { return list.at(random.bounded(list.size())); }

    // Half of the objects can supply extra rows. Up to two children with names like o5.1 follow,
    // and about a third of those get a bare QObject as their own child, so a tree is at most three
    // objects deep.
    std::unique_ptr<QObject> makeObject()
    {
        const QString name = QStringLiteral("o%1").arg(serial++);
        std::unique_ptr<QObject> object;
        if (random.bounded(2) == 0) {
            auto *withRows = new PropertyObject(name);
            // Extra rows: text entries and, now and then, an answer leading back to itself.
            for (int i = random.bounded(3); i > 0; --i)
                withRows->entries << QVariant(QStringLiteral("e%1").arg(i));
            if (random.bounded(4) == 0)
                withRows->entries << QVariant::fromValue(static_cast<QObject *>(withRows));
            object.reset(withRows);
        } else {
            object.reset(new RowObject(name));
        }
        for (int i = random.bounded(3); i > 0; --i) {
            auto *child = new RowObject(name + QStringLiteral(".%1").arg(i), object.get());
            if (random.bounded(3) == 0)
                new QObject(child);
        }
        return object;
    }

    // Tops the pool up to 24 objects, one per call, so it is not empty when the list is drawn. The
    // list has one to three entries, about a tenth of them null, and may name an object twice.
    void addObjects()
    {
        if (pool.size() < 24)
            pool.push_back(makeObject());
        QObjectList list;
        for (int i = random.bounded(1, 4); i > 0; --i)
            list << (random.bounded(10) == 0 ? nullptr : anyObject());
        model.addObjects(pick(sectionPaths), list);
    }

    // Deletes directly instead of with deleteLater(), so the model meets objects vanishing under
    // their rows. Either one child goes alone or a top object takes all its descendants along.
    void destroyObject()
    {
        if (pool.empty())
            return;
        const int i = random.bounded(int(pool.size()));
        const QObjectList children = pool[i]->children();
        if (!children.isEmpty() && random.bounded(2) == 0)
            delete children.at(random.bounded(children.size()));
        else
            pool.erase(pool.begin() + i);
    }

    // A pool object or one of its descendants.
    QObject *anyObject()
    {
        if (pool.empty())
            return nullptr;
        QObject *object = pool[random.bounded(int(pool.size()))].get();
        const QObjectList below = object->findChildren<QObject *>();
        if (!below.isEmpty() && random.bounded(3) == 0)
            object = below.at(random.bounded(below.size()));
        return object;
    }

    // A node reached by a random walk down from the root, or one remembered earlier that may
    // have left the model since.
    QObject *anyNode()
    {
        remembered.removeAll(nullptr);
        if (!remembered.isEmpty() && random.bounded(6) == 0)
            return remembered.at(random.bounded(remembered.size()));
        // The first top-level row is never offered, so it stays childless.
        const int topRows = model.rowCount();
        if (topRows < 2)
            return nullptr;
        // The upper bound of bounded() is exclusive, so with two top-level rows the walk starts in
        // row 1. Each further step down is then taken with two chances in three.
        QModelIndex index = model.index(random.bounded(1, topRows), 0);
        while (random.bounded(3) != 0) {
            const int rows = model.rowCount(index);
            if (rows == 0)
                break;
            index = model.index(random.bounded(rows), 0, index);
        }
        return model.item(index);
    }

    QObject *anyParent() { return random.bounded(2) == 0 ? anyNode() : anyObject(); }

    void removeRows()
    {
        QObject *node = anyNode();
        // The cast holds because anyNode() hands out only model nodes. A null node, or an invalid
        // index from modelIndex(), makes the top level the parent, and there row 0 is moved on to
        // row 1.
        const QModelIndex parent = node ? static_cast<ItemModel::Item *>(node)->modelIndex() : QModelIndex();
        // The first top-level row stays. Negative rows and counts touch nothing.
        int row = random.bounded(-1, 3);
        if (!parent.isValid() && row == 0)
            row = 1;
        model.removeRows(row, random.bounded(-1, 4), parent);
    }

    void selectInView()
    {
        QModelIndex index;
        for (int depth = random.bounded(1, 4); depth > 0; --depth) {
            const int rows = proxy.rowCount(index);
            if (rows == 0)
                break;
            index = proxy.index(random.bounded(rows), random.bounded(3), index);
        }
        if (index.isValid())
            view.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view.setCurrentIndex(index);
    }

    // Gathers the whole subtree below parent, depth first; starting from an invalid index covers
    // all nodes except the root.
    void collect(const QModelIndex &parent, QSet<QObject *> &nodes) const
    {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            nodes.insert(model.item(index));
            collect(index, nodes);
        }
    }

    QRandomGenerator random;
    std::vector<std::unique_ptr<QObject>> pool;
    QList<QPointer<QObject>> remembered;
    int serial = 0;
};

} // namespace

class ItemModelStressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomOperations_data();
    void randomOperations();
};

void ItemModelStressTest::randomOperations_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::newRow("seed 1") << 1u << 3000;
    QTest::newRow("seed 20251222") << 20251222u << 3000;
}

void ItemModelStressTest::randomOperations()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);

    // The counter is shared by the testers and keeps counting from one seed to the next, so only
    // the growth during this run is compared.
    const int dropped = CheckedModelTester::droppedComplaints();
    auto stress = std::make_unique<Stress>(seed);
    for (int i = 0; i < steps && !QTest::currentTestFailed(); ++i) {
        stress->step();
        // Queued events such as layout and painting are handled at steps 0, 50, 100 and so on, so
        // changes pile up for the view in between.
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    stress->checkBackReferences();
    stress->view.viewport()->repaint();
    // The first rows stayed childless, so the testers walked the whole tree at every change.
    QCOMPARE(CheckedModelTester::droppedComplaints(), dropped + stress->excusedComplaints);

    // Everything removed and deleted: no object is left with a back-reference.
    stress->model.removeAllSections();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(stress->model.rowCount(), 0);
    QCOMPARE(stress->proxy.rowCount(), 0);
    // With no node left in the model, any remaining back-reference fails the check. The pool is
    // still alive here, since stress owns it.
    stress->checkBackReferences();
}

QTEST_MAIN(ItemModelStressTest)
#include "tst_itemmodelstress.moc"
