#ifndef ROAD_ITEMMODEL_H
#define ROAD_ITEMMODEL_H

#include <road/global.h>

#include <QtCore/QAbstractItemModel>
#include <QtCore/QHash>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

namespace Road {

class ItemObj;
class ItemObjPrivate;
class ItemSection;

// The shared tree of named sections and application objects. Rows are added through section
// paths ("A/B") and object binding; every removal goes through removeRows, which announces it.
class ROAD_CORE_EXPORT ItemModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList sections READ sections)

public:
    class Item;

    explicit ItemModel(QObject *parent = nullptr);
    ~ItemModel() override;

    Q_INVOKABLE QModelIndex index(int row, int column,
                                  const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE QModelIndex parent(const QModelIndex &child) const override;
    Q_INVOKABLE int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Q_INVOKABLE QVariant headerData(int section, Qt::Orientation orientation,
                                    int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Q_INVOKABLE Qt::ItemFlags flags(const QModelIndex &index) const override;

    Q_INVOKABLE Road::ItemModel::Item *item(const QModelIndex &index) const;
    Q_INVOKABLE QObject *addSection(const QString &sectionName);
    Q_INVOKABLE QObject *addSubSection(QObject *sect, const QString &sectionName);
    Q_INVOKABLE void addObjects(const QString &sectionName, const QObjectList &objects);
    Q_INVOKABLE Road::ItemObj *addObject(QObject *obj, QObject *parent);
    Q_INVOKABLE void refreshObject(const QString &sectionName, QObject *object);
    Q_INVOKABLE void removeObject(const QString &sectionName, QObject *object);
    Q_INVOKABLE void removeObject(QObject *parent, QObject *object);
    Q_INVOKABLE void clearSection(const QString &sectionName);
    Q_INVOKABLE void removeSection(const QString &sectionName);
    Q_INVOKABLE void removeAllSections();

    QStringList sections() const;

Q_SIGNALS:
    void objectSelectionChanged(const QModelIndex &index,
                                QItemSelectionModel::SelectionFlags command);
    void dropComplete(const QByteArray &data, const QModelIndex &parent);
    void itemChangeRequest(const QModelIndex &index, const QVariant &val, int role);

private:
    Item *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const Item *node) const;
    bool contains(const Item *node) const;
    Item *walkPath(Item *start, const QString &path);
    Item *findSection(const QString &name, Item *start) const;
    ItemObj *findItemObject(Item *node, QObject *object) const;
    void removeBoundRow(Item *parentNode, QObject *object);

    Item *root;
};

// The node behind one row of the model; all three columns of a row share it. The nodes form a
// QObject tree under the model's root, and the order of a node's QObject children is the order
// of its rows.
class ROAD_CORE_EXPORT ItemModel::Item : public QObject
{
    Q_OBJECT

public:
    // The parent must be a node; the new node joins its model as the parent's last child.
    explicit Item(Item *parent);
    ~Item() override;

    virtual QVariant data(int column, int role) const;
    virtual int columnCount() const;
    virtual Qt::ItemFlags flags(int column) const;

    Item *childAt(int row) const;
    Item *parent() const;
    Q_INVOKABLE QModelIndex modelIndex(int column = 0) const;

protected:
    // Guarded: a node detached by removeRows may outlive its model until its deferred deletion.
    QPointer<ItemModel> ownerModel;
    bool notifyChildren = false;

private Q_SLOTS:
    void dataChanged();
    void setSelected(bool b);

private:
    explicit Item(ItemModel *model);
    bool isInModel() const;
    int rowAmong(const QObjectList &siblings) const;
    void forgetWalkSection(const QObject *child);

    // Where the node was last found among its siblings; checked before it is trusted.
    mutable int rowHint = 0;
    // Set while the destructor takes the node's row out, so that removeRows schedules no
    // deletion the destructor would then have to search out of the whole event queue.
    bool destroying = false;
    // The sections the walk made under this node, by title, each title once. Their titles
    // never change, so while they are all of the node's children the walk finds a part here
    // instead of asking every child for its text.
    QHash<QString, Item *> walkSections;

    friend class ItemModel;
    friend class ItemObj;
    friend class ItemSection;
};

// A named folder row, created by the section path walk.
class ROAD_CORE_EXPORT ItemSection : public ItemModel::Item
{
public:
    ItemSection(ItemModel::Item *parent, const QString &title);
    ~ItemSection() override;

    QString title() const;

    QVariant data(int column, int role) const override;
    Qt::ItemFlags flags(int column) const override;

private:
    const QString m_title;
};

// The row of one application object (the bound object), which the model reaches only by name
// through the meta-object system.
class ROAD_CORE_EXPORT ItemObj : public ItemModel::Item
{
    Q_OBJECT

public:
    // Binds a non-null object under the parent, with its child objects and extra rows; the
    // model's operations announce the new row and never pass a null object.
    ItemObj(ItemModel::Item *parent, QObject *object);
    ~ItemObj() override;

    QObject *object() const;
    // Overrides every other rule for that column; views are not told.
    void setFlags(int column, Qt::ItemFlags flags);

    QVariant data(int column, int role) const override;
    Qt::ItemFlags flags(int column) const override;

private:
    void writeBackReferences(QObject *object);
    void dropBackReferences(QObject *object);

    std::unique_ptr<ItemObjPrivate> d;
};

} // namespace Road

#endif // ROAD_ITEMMODEL_H
