#ifndef ROAD_TESTS_SELECTIONFIXTURE_H
#define ROAD_TESTS_SELECTIONFIXTURE_H

#include "support/pluginsearch.h"
#include <road/itemmodel.h>
#include <road/kernel.h>

#include <QtCore/QDir>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSettings>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWindow>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <memory>
#include <vector>

// A bound object as plug-ins write them: named rows, a declared bool selected property.
class BoundObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected NOTIFY selectedChanged)

public:
    explicit BoundObject(const QString &name, QObject *parent = nullptr)
        : QObject(parent)
    {
        setObjectName(name);
    }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected)
    {
        ++writes;
        if (selected == m_selected)
            return;
        m_selected = selected;
        Q_EMIT selectedChanged(selected);
    }

    Q_INVOKABLE QVariant modelData(int column, int role) const
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return objectName();
        return QVariant();
    }

    int writes = 0;

Q_SIGNALS:
    void selectedChanged(bool selected);

protected:
    bool m_selected = false;
};

// A row without a selected property of its own; tests give it dynamic ones.
class PlainObject : public QObject
{
    Q_OBJECT

public:
    explicit PlainObject(const QString &name, QObject *parent = nullptr)
        : QObject(parent)
    {
        setObjectName(name);
    }

    Q_INVOKABLE QVariant modelData(int column, int role) const
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return objectName();
        return QVariant();
    }
};

// A bound object with one extra row, which answers no object under Qt::UserRole.
class PropertyObject : public BoundObject
{
    Q_OBJECT

public:
    using BoundObject::BoundObject;

    Q_INVOKABLE QVariant modelProperty(int column, int role, int index) const
    {
        if (index == 0 && column == 0 && role == Qt::DisplayRole)
            return QStringLiteral("extra");
        return index == 0 && role == Qt::DisplayRole ? QVariant(column) : QVariant();
    }
};

// A plug-in's map object: its selected setter selects its own symbol on the map, either after
// storing the new value or, the awkward order, before it.
class MapObject : public BoundObject
{
    Q_OBJECT

public:
    MapObject(const QString &name, QGraphicsScene *scene, bool itemFirst, QObject *parent = nullptr)
        : BoundObject(name, parent)
        , item(new QGraphicsRectItem(0, 0, 10, 10))
        , m_itemFirst(itemFirst)
    {
        item->setFlag(QGraphicsItem::ItemIsSelectable);
        item->setData(0, QVariant::fromValue(static_cast<QObject*>(this)));
        scene->addItem(item);
    }
    // The symbol goes with the object, as a plug-in's would.
    ~MapObject() override { delete item; }

    void setSelected(bool selected) override
    {
        ++writes;
        if (selected == m_selected)
            return;
        if (m_itemFirst)
            item->setSelected(selected);
        m_selected = selected;
        if (!m_itemFirst)
            item->setSelected(selected);
        Q_EMIT selectedChanged(selected);
    }

    QGraphicsRectItem *item;

private:
    const bool m_itemFirst;
};

// Holds a key down through the window-system interface, so that
// QGuiApplication::keyboardModifiers() reports it as after a real key press.
class HeldKey
{
public:
    HeldKey(QWindow *window, Qt::Key key, Qt::KeyboardModifier modifier)
        : m_window(window)
        , m_key(key)
    {
        QTest::keyPress(window, key, modifier);
    }
    ~HeldKey() { QTest::keyRelease(m_window, m_key, Qt::NoModifier); }

private:
    QWindow *m_window;
    Qt::Key m_key;
};

// A kernel without plug-ins, its settings in a temporary folder, and two tree views that got
// their models from it.
class KernelFixture
{
public:
    static void prepareEnvironment(QTemporaryDir &home)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("RoadTests"));
        QCoreApplication::setApplicationName(QStringLiteral("SelectionTest"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("settings")));
        // No "plugins" folder above the working directory or the program: the kernel loads nothing.
        for (const QString &start : {home.path(), QCoreApplication::applicationDirPath()}) {
            const QString found = pluginFolderAbove(start);
            QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 would give the kernel plug-ins").arg(found)));
        }
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("work"))));
        QVERIFY(QDir::setCurrent(home.filePath(QStringLiteral("work"))));
    }

    void start(int viewCount = 2)
    {
        kernel = std::make_unique<Road::Kernel>();
        QVERIFY(kernel->isValid());
        QVERIFY(kernel->plugins().isEmpty());
        model = qobject_cast<Road::ItemModel*>(kernel->itemModel());
        QVERIFY(model);
        shared = kernel->selectionModel();
        scene = kernel->graphicsScene();
        // Only the views' proxies get a tester here: the item model answers rowCount() for
        // columns 1 and 2 by design, which the tester reads as a fault (its own tests filter
        // that one complaint).
        for (int i = 0; i < viewCount; ++i)
            addView();
    }

    void addView()
    {
        auto view = std::make_unique<QTreeView>();
        QItemSelectionModel *selection = kernel->createSelectionModel(view.get());
        QVERIFY(selection);
        QCOMPARE(view->selectionModel(), selection);
        testers.push_back(std::make_unique<QAbstractItemModelTester>(view->model()));
        view->resize(300, 200);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        views.push_back(std::move(view));
    }

    // Deletes the kernel as the host does, then lets the event loop finish its teardown.
    void stop()
    {
        testers.clear();
        kernel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        views.clear();
        model = nullptr;
        shared = nullptr;
        scene = nullptr;
    }

    QItemSelectionModel *viewSelection(int view) const { return views.at(view)->selectionModel(); }
    QSortFilterProxyModel *proxy(int view) const
    {
        return qobject_cast<QSortFilterProxyModel*>(views.at(view)->model());
    }

    // The model index of the object's latest row, column 0.
    QModelIndex rowOf(const QObject *object) const
    {
        const auto *node = qobject_cast<Road::ItemObj*>(object->property("modelItemObject").value<QObject*>());
        return node ? node->modelIndex(0) : QModelIndex();
    }
    QModelIndex proxyRowOf(int view, const QObject *object) const { return proxy(view)->mapFromSource(rowOf(object)); }

    // Selects the object's whole row in a view, as a click does.
    void clickInView(int view, const QObject *object,
                     QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect) const
    {
        viewSelection(view)->select(proxyRowOf(view, object), command | QItemSelectionModel::Rows);
    }

    // The source rows (column 0 each) that a selection model holds, in the model's terms.
    QModelIndexList sharedIndexes() const { return shared->selectedIndexes(); }
    QModelIndexList viewIndexes(int view) const
    {
        QModelIndexList result;
        const QModelIndexList indexes = viewSelection(view)->selectedIndexes();
        for (const QModelIndex &index : indexes)
            result.append(proxy(view)->mapToSource(index));
        return result;
    }
    QModelIndexList rows(std::initializer_list<const QObject*> objects) const
    {
        QModelIndexList result;
        for (const QObject *object : objects)
            result.append(rowOf(object));
        return result;
    }

    std::unique_ptr<Road::Kernel> kernel;
    Road::ItemModel *model = nullptr;
    QItemSelectionModel *shared = nullptr;
    QGraphicsScene *scene = nullptr;
    std::vector<std::unique_ptr<QTreeView>> views;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

// Lists compare sorted, repeats kept: selection models and scenes promise no order.
template<typename T>
QList<T> sorted(QList<T> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

#endif // ROAD_TESTS_SELECTIONFIXTURE_H
