// Model operations on arbitrary bytes: the input is read as a program of operations on a
// kernel without plug-ins (its item model, two view selection models from createSelectionModel,
// the shared selection model and map items on the scene), mixed the way plug-ins, scripts, views
// and the map mix them. QAbstractItemModelTester watches the item model and both view proxies;
// its complaints, Qt's warnings and the checks of back-references and selections end the run.

#include "fuzzsupport.h"

#include <road/itemmodel.h>
#include <road/kernel.h>

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QWindow>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

using Fuzz::check;

namespace {

// Sorts first in the proxies and passes their filter, and never gets children: the testers walk
// the whole tree only while the first top-level row is childless (see the excused complaint).
const QString firstSection = QStringLiteral("!first");
const QStringList sectionPaths = {"A", "B", "A/x", "B/y/z", "C", "A/x/deep", "/C//q/"};
const QStringList topLevelNames = {"A", "B", "C", "Nowhere"};

// The input, read as small numbers; past its end every read gives 0. Reads are sequenced one by
// one (never two in the arguments of one call, whose order of evaluation differs between
// compilers), so an input means the same program in every build.
class Program
{
public:
    Program(const uint8_t *data, size_t size)
        : m_next(data)
        , m_end(data + size)
    {
    }

    bool atEnd() const { return m_next == m_end; }
    int next(int bound) { return m_next == m_end ? 0 : *m_next++ % bound; }
    bool flag() { return next(2) == 1; }

private:
    const uint8_t *m_next;
    const uint8_t *m_end;
};

// A plug-in's object: a row text, a bool selected property and a change signal; on the map, a
// symbol whose item data names it. Its selected setter may react as plug-ins' setters do.
class FuzzObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)

public:
    enum Reaction { None, SymbolAfter, SymbolFirst, DeleteVictim, DeleteLaterSelf, ReactionCount };

    FuzzObject(const QString &name, QObject *parent = nullptr)
        : QObject(parent)
    {
        setObjectName(name);
    }
    ~FuzzObject() override { retire(); }

    // The symbol goes with the object, as a plug-in's would, from the destructor of the most
    // derived class: deleting a selected symbol changes the scene's selection, and the model and
    // the hub then call the object, which must still be whole. It no longer reacts then.
    void retire()
    {
        dying = true;
        delete std::exchange(symbol, nullptr);
    }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected)
    {
        if (selected == m_selected || dying)
            return;
        if (reaction == SymbolFirst && symbol)
            symbol->setSelected(selected);
        m_selected = selected;
        if (reaction == SymbolAfter && symbol)
            symbol->setSelected(selected);
        if (reaction == DeleteVictim && victim && destroyVictim)
            destroyVictim(victim);
        if (reaction == DeleteLaterSelf && selected)
            deleteLater();
    }

    Q_INVOKABLE QVariant modelData(int column, int role) const
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return objectName();
        return column == 1 && role == Qt::DisplayRole ? QVariant(m_selected) : QVariant();
    }

    void change() { Q_EMIT stateChanged(); }

    QGraphicsRectItem *symbol = nullptr;
    Reaction reaction = None;
    QPointer<QObject> victim;
    std::function<void(QObject *)> destroyVictim;
    bool dying = false;

Q_SIGNALS:
    void stateChanged();

private:
    bool m_selected = false;
};

// Declares extra rows: text entries and, now and then, objects (itself included).
class FuzzPropertyObject : public FuzzObject
{
    Q_OBJECT

public:
    using FuzzObject::FuzzObject;
    ~FuzzPropertyObject() override { retire(); }

    Q_INVOKABLE QVariant modelProperty(int column, int role, int index) const
    {
        if (index >= entries.size())
            return QVariant();
        if (column == 1 && role == Qt::DisplayRole)
            return entries.at(index);
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("p%1:%2").arg(index).arg(column)) : QVariant();
    }

    QVariantList entries;
};

// One window for the whole process, through which Control is held down as a key press would.
QWindow &keyWindow()
{
    static QWindow window;
    return window;
}

// One run of a program: a kernel, its views with their testers, and the objects of the program.
class Session
{
public:
    Session()
    {
        kernel = std::make_unique<Road::Kernel>();
        check(kernel->isValid() && kernel->plugins().isEmpty(), "the kernel did not start without plug-ins");
        model = qobject_cast<Road::ItemModel *>(kernel->itemModel());
        check(model, "the kernel has no item model");
        modelTester = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
        for (auto &view : views)
            view = makeView();
        model->addSection(firstSection);
    }

    ~Session()
    {
        if (controlHeld)
            QTest::keyRelease(&keyWindow(), Qt::Key_Control, Qt::NoModifier);
        for (auto &view : views)
            view.reset();
        // Objects first: their symbols are theirs, not the scene's to delete. One at a time, as
        // destroying one may destroy others.
        while (!pool.empty())
            destroy(pool.back());
        modelTester.reset();
        kernel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void step(Program &program)
    {
        switch (program.next(24)) {
        case 0:
        case 1:
            addObjects(program);
            break;
        case 2: {
            QObject *object = anyObject(program);
            model->addObject(object, anyParent(program));
            break;
        }
        case 3: {
            const QString &name = pick(program, topLevelNames);
            model->refreshObject(name, anyObject(program));
            break;
        }
        case 4: {
            const QString &name = pick(program, topLevelNames);
            model->removeObject(name, anyObject(program));
            break;
        }
        case 5: {
            QObject *node = anyNode(program);
            model->removeObject(node, anyObject(program));
            break;
        }
        case 6:
            if (program.flag())
                model->clearSection(pick(program, topLevelNames));
            else
                model->removeSection(pick(program, topLevelNames));
            break;
        case 7:
            // The first section goes first, and a proxy tester would then probe the column-1
            // index of a first row with children (see arrangeProxy): the proxies go unwatched
            // until the first section is back.
            for (auto &view : views)
                view->tester.reset();
            model->removeAllSections();
            model->addSection(firstSection);
            for (auto &view : views)
                watch(*view);
            break;
        case 8:
            if (QObject *object = anyObject(program))
                destroy(object);
            break;
        case 9:
            if (QObject *object = anyObject(program))
                object->deleteLater();
            break;
        case 10:
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            checkBackReferences();
            break;
        case 11:
            if (auto *object = qobject_cast<FuzzObject *>(anyObject(program)))
                object->change();
            break;
        case 12:
            selectInView(program);
            break;
        case 13:
            selectOnMap(program);
            break;
        case 14:
            removeRows(program);
            break;
        case 15: {
            QObject *start = anyParent(program);
            model->addSubSection(start, pick(program, sectionPaths));
            break;
        }
        case 16:
            arrangeProxy(program);
            break;
        case 17: {
            // Another view takes its place; the old proxy and its selection model go with it.
            auto &view = views[program.next(2)];
            QAbstractItemModel *proxy = view->tree->model();
            view.reset();
            delete proxy;
            view = makeView();
            break;
        }
        case 18:
            selectShared(program);
            break;
        case 19:
            addChild(program);
            break;
        case 20:
            checkSelection();
            break;
        case 21:
            if (QObject *node = anyNode(program))
                QMetaObject::invokeMethod(node, "setSelected", Q_ARG(bool, program.flag()));
            break;
        case 22:
            controlHeld = !controlHeld;
            if (controlHeld)
                QTest::keyPress(&keyWindow(), Qt::Key_Control, Qt::ControlModifier);
            else
                QTest::keyRelease(&keyWindow(), Qt::Key_Control, Qt::NoModifier);
            break;
        case 23:
            views[program.next(2)]->tree->expandAll();
            break;
        }
        if (program.next(8) == 0)
            if (QObject *node = anyNode(program))
                remembered.append(node);
    }

    // After deferred deletion every detached node is gone, so a back-reference may only name a
    // node that is still in the model.
    void checkBackReferences()
    {
        QSet<QObject *> attached;
        collect(QModelIndex(), attached);
        for (QObject *object : liveObjects()) {
            QObjectList named;
            if (QObject *latest = object->property("modelItemObject").value<QObject *>())
                named << latest;
            const QVariantList nodes = object->property("modelItemObjects").toList();
            for (const QVariant &node : nodes)
                named << node.value<QObject *>();
            for (QObject *node : qAsConst(named))
                check(attached.contains(node), "a back-reference names a node that is not in the model");
        }
    }

    // Every selection holds rows of its own model, and the kernel's selection live objects only.
    void checkSelection()
    {
        const QModelIndexList shared = kernel->selectionModel()->selectedIndexes();
        for (const QModelIndex &index : shared)
            check(index.isValid() && index.model() == model, "the shared selection holds a foreign index");
        for (const auto &view : views) {
            const QModelIndexList indexes = view->selection->selectedIndexes();
            for (const QModelIndex &index : indexes)
                check(index.isValid() && index.model() == view->selection->model(),
                      "a view selection holds a foreign index");
        }
        const QObjectList live = liveObjects();
        const QList<QObject *> selected = kernel->selection();
        for (QObject *object : selected)
            check(live.contains(object), "the kernel's selection names an object that is gone");
    }

private:
    struct View
    {
        ~View()
        {
            tester.reset();
            tree.reset();
        }
        std::unique_ptr<QTreeView> tree;
        QItemSelectionModel *selection = nullptr;
        std::unique_ptr<QAbstractItemModelTester> tester;
    };

    std::unique_ptr<View> makeView()
    {
        auto view = std::make_unique<View>();
        view->tree = std::make_unique<QTreeView>();
        view->selection = kernel->createSelectionModel(view->tree.get());
        check(view->selection && view->tree->selectionModel() == view->selection,
              "createSelectionModel gave the view no selection model");
        watch(*view);
        return view;
    }

    static void watch(View &view)
    {
        view.tester = std::make_unique<QAbstractItemModelTester>(view.tree->model(),
                                                                 QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    QSortFilterProxyModel *proxy(int view) const
    {
        return qobject_cast<QSortFilterProxyModel *>(views[view]->tree->model());
    }

    const QString &pick(Program &program, const QStringList &list) { return list.at(program.next(list.size())); }

    // A new object, owned by its parent, or by the pool when it has none.
    QObject *makeObject(Program &program, QObject *parent)
    {
        const QString name = QStringLiteral("o%1").arg(serial++);
        FuzzObject *object = nullptr;
        if (program.flag()) {
            auto *withRows = new FuzzPropertyObject(name, parent);
            for (int i = program.next(3); i > 0; --i)
                withRows->entries << QVariant(QStringLiteral("e%1").arg(i));
            // An answer leading back to the object itself or to its parent, both alive as long as
            // the answer is given.
            if (program.next(4) == 0)
                withRows->entries << QVariant::fromValue(parent && program.flag() ? parent : static_cast<QObject *>(withRows));
            object = withRows;
        } else {
            object = new FuzzObject(name, parent);
        }
        object->reaction = FuzzObject::Reaction(program.next(FuzzObject::ReactionCount));
        if (object->reaction == FuzzObject::DeleteVictim) {
            object->victim = anyObject(program);
            object->destroyVictim = [this, object](QObject *victim) {
                // An object never deletes itself or what holds it while its own setter runs, nor
                // one that is already on its way out.
                for (QObject *up = object; up; up = up->parent()) {
                    if (up == victim)
                        return;
                }
                // One whose own destructor has run no longer casts to an object of ours: it is
                // on its way out as well.
                for (QObject *up = victim; up; up = up->parent()) {
                    const auto *holder = qobject_cast<FuzzObject *>(up);
                    if (!holder || holder->dying)
                        return;
                }
                // A symbol must not go while the scene is inside its setSelected, which may be
                // what brought us here: Qt calls the item again after announcing the change.
                QList<FuzzObject *> holders = victim->findChildren<FuzzObject *>();
                holders.append(static_cast<FuzzObject *>(victim));
                const bool hasSymbol = std::any_of(holders.cbegin(), holders.cend(),
                                                   [](const FuzzObject *holder) { return holder->symbol; });
                if (hasSymbol)
                    victim->deleteLater();
                else
                    destroy(victim);
            };
        }
        if (program.flag()) {
            object->symbol = new QGraphicsRectItem(0, 0, 10, 10);
            object->symbol->setFlag(QGraphicsItem::ItemIsSelectable);
            object->symbol->setData(0, QVariant::fromValue(static_cast<QObject *>(object)));
            kernel->graphicsScene()->addItem(object->symbol);
        }
        if (!parent)
            pool.push_back(object);
        return object;
    }

    void addObjects(Program &program)
    {
        pool.erase(std::remove_if(pool.begin(), pool.end(), [](const QPointer<QObject> &object) { return !object; }),
                   pool.end());
        if (pool.size() < 24) {
            QObject *object = makeObject(program, nullptr);
            for (int i = program.next(3); i > 0; --i)
                makeObject(program, object);
        }
        QObjectList list;
        for (int i = program.next(3) + 1; i > 0; --i)
            list << (program.next(10) == 0 ? nullptr : anyObject(program));
        model->addObjects(pick(program, sectionPaths), list);
    }

    void addChild(Program &program)
    {
        if (QObject *parent = anyObject(program))
            makeObject(program, parent);
    }

    // Out of the pool before it goes, so that the reactions its destruction sets off find it
    // gone. A pool entry that went by deleteLater is null.
    void destroy(QObject *object)
    {
        pool.erase(std::remove(pool.begin(), pool.end(), object), pool.end());
        delete object;
    }

    QObjectList liveObjects() const
    {
        QObjectList objects;
        for (QObject *object : pool) {
            if (object)
                objects << object << object->findChildren<QObject *>();
        }
        return objects;
    }

    QObject *anyObject(Program &program)
    {
        const QObjectList objects = liveObjects();
        return objects.isEmpty() ? nullptr : objects.at(program.next(objects.size()));
    }

    // A node reached by a walk down from the root, or one remembered earlier that may have left
    // the model since. The first top-level row is never offered, so it stays childless.
    QObject *anyNode(Program &program)
    {
        remembered.removeAll(nullptr);
        if (!remembered.isEmpty() && program.next(6) == 0)
            return remembered.at(program.next(remembered.size()));
        const int topRows = model->rowCount();
        if (topRows < 2)
            return nullptr;
        QModelIndex index = model->index(1 + program.next(topRows - 1), 0);
        while (program.next(3) != 0) {
            const int rows = model->rowCount(index);
            if (rows == 0)
                break;
            index = model->index(program.next(rows), 0, index);
        }
        return model->item(index);
    }

    QObject *anyParent(Program &program) { return program.flag() ? anyNode(program) : anyObject(program); }

    void removeRows(Program &program)
    {
        QObject *node = anyNode(program);
        const QModelIndex parent = node ? static_cast<Road::ItemModel::Item *>(node)->modelIndex() : QModelIndex();
        int row = program.next(4) - 1;
        if (!parent.isValid() && row == 0)
            row = 1;
        model->removeRows(row, program.next(5) - 1, parent);
    }

    // Any cell, reached the way views reach rows: through the column-0 index of each parent.
    QModelIndex anyIndex(Program &program, const QAbstractItemModel *of)
    {
        QModelIndex parent;
        QModelIndex index;
        for (int depth = program.next(4) + 1; depth > 0; --depth) {
            const int rows = of->rowCount(parent);
            if (rows == 0)
                break;
            const int row = program.next(rows);
            index = of->index(row, program.next(3), parent);
            parent = index.sibling(row, 0);
        }
        return index;
    }

    QItemSelectionModel::SelectionFlags anyCommand(Program &program)
    {
        static const QItemSelectionModel::SelectionFlags commands[] = {
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows,
            QItemSelectionModel::Select | QItemSelectionModel::Rows,
            QItemSelectionModel::Deselect | QItemSelectionModel::Rows,
            QItemSelectionModel::Toggle | QItemSelectionModel::Rows,
            QItemSelectionModel::ClearAndSelect,
            QItemSelectionModel::Clear,
        };
        return commands[program.next(int(std::size(commands)))];
    }

    void selectInView(Program &program)
    {
        const int view = program.next(2);
        const QModelIndex index = anyIndex(program, proxy(view));
        const QItemSelectionModel::SelectionFlags command = anyCommand(program);
        if (program.flag())
            views[view]->tree->setCurrentIndex(index);
        else
            views[view]->selection->select(index, command);
    }

    void selectShared(Program &program)
    {
        const QModelIndex index = anyIndex(program, model);
        kernel->selectionModel()->select(index, anyCommand(program));
    }

    void selectOnMap(Program &program)
    {
        QGraphicsScene *scene = kernel->graphicsScene();
        const QList<QGraphicsItem *> items = scene->items();
        if (items.isEmpty() || program.next(5) == 0) {
            scene->clearSelection();
            return;
        }
        QGraphicsItem *item = items.at(program.next(items.size()));
        item->setSelected(!item->isSelected());
    }

    void arrangeProxy(Program &program)
    {
        QSortFilterProxyModel *arranged = proxy(program.next(2));
        switch (program.next(3)) {
        case 0:
            arranged->setRecursiveFilteringEnabled(program.flag());
            arranged->setFilterRegularExpression(program.flag() ? QStringLiteral("o1|first") : QString());
            break;
        case 1:
            arranged->setDynamicSortFilter(program.flag());
            break;
        case 2:
            // Ascending by name or in the model's order, so that the first section stays first.
            // A tester whose first row has children asks the proxy for the children of its
            // column-1 index, which the item model answers with the row's children by design but
            // never announces changes under; the proxy's mapping for that parent then outlives
            // the rows and a later change crashes. Views never ask there.
            arranged->sort(program.flag() ? 0 : -1);
            break;
        }
    }

    void collect(const QModelIndex &parent, QSet<QObject *> &nodes) const
    {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            nodes.insert(model->item(index));
            collect(index, nodes);
        }
    }

    std::unique_ptr<Road::Kernel> kernel;
    Road::ItemModel *model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> modelTester;
    std::unique_ptr<View> views[2];
    std::vector<QPointer<QObject>> pool;
    QList<QPointer<QObject>> remembered;
    int serial = 0;
    bool controlHeld = false;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startApplication();
    Fuzz::enterPluginFreeFolder();
    keyWindow();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Program program(data, size);
    {
        Session session;
        while (!program.atEnd())
            session.step(program);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session.checkBackReferences();
        session.checkSelection();
    }
    return 0;
}

#include "fuzz_model.moc"
