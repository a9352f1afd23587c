#include <road/itemmodel.h>

#include "model/itemobj_p.h"

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>

namespace Road {

namespace {

QString dragMimeType()
{
    return QStringLiteral("application/id.text");
}

QString editText(const ItemModel::Item *node)
{
    return node->data(0, Qt::EditRole).toString();
}

} // namespace

ItemModel::ItemModel(QObject *parent)
    : QAbstractItemModel(parent)
    , root(new Item(this))
{
    // Script engines refuse to call methods whose types the meta-type system does not know, and
    // queued connections cannot carry them.
    qRegisterMetaType<QItemSelectionModel::SelectionFlags>();
    qRegisterMetaType<Item *>();
    qRegisterMetaType<ItemObj *>();
}

ItemModel::~ItemModel()
{
    // Nodes whose parent is being destroyed stay silent, so the teardown announces nothing.
    delete root;
}

ItemModel::Item *ItemModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<Item *>(index.internalPointer());
}

QModelIndex ItemModel::indexOf(const Item *node) const
{
    return node == root ? QModelIndex() : node->modelIndex(0);
}

bool ItemModel::contains(const Item *node) const
{
    // A node detached by removeRows (or hanging below one) is no longer reachable from the
    // root; views and proxies must never hear of rows under it.
    while (const Item *up = node->parent())
        node = up;
    return node == root;
}

QModelIndex ItemModel::index(int row, int column, const QModelIndex &parent) const
{
    const Item *node = parent.isValid() ? nodeOf(parent) : root;
    if (!node || row < 0 || column < 0)
        return QModelIndex();
    Item *child = node->childAt(row);
    if (!child || column >= child->columnCount())
        return QModelIndex();
    return createIndex(row, column, child);
}

QModelIndex ItemModel::parent(const QModelIndex &child) const
{
    const Item *node = nodeOf(child);
    if (!node || node == root)
        return QModelIndex();
    Item *up = node->parent();
    if (!up || up == root)
        return QModelIndex();
    const Item *grand = up->parent();
    if (!grand)
        return QModelIndex();
    return createIndex(up->rowAmong(grand->children()), 0, up);
}

int ItemModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return root->children().size();
    const Item *node = nodeOf(parent);
    return node ? node->children().size() : 0;
}

int ItemModel::columnCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return root->columnCount();
    const Item *node = nodeOf(parent);
    return node ? node->columnCount() : 0;
}

bool ItemModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !root->children().isEmpty();
    if (parent.column() != 0)
        return false;
    const Item *node = nodeOf(parent);
    return node && !node->children().isEmpty();
}

QVariant ItemModel::data(const QModelIndex &index, int role) const
{
    const Item *node = nodeOf(index);
    return node ? node->data(index.column(), role) : QVariant();
}

bool ItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The owner of the object applies the edit; its change signal then repaints the row.
    Q_EMIT itemChangeRequest(index, value, role);
    return QAbstractItemModel::setData(index, value, role);
}

QVariant ItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case 0:
        return tr("ID");
    case 1:
        return tr("Description");
    case 2:
        return tr("Comment");
    default:
        return QVariant();
    }
}

QStringList ItemModel::mimeTypes() const
{
    return QStringList(dragMimeType());
}

QMimeData *ItemModel::mimeData(const QModelIndexList &indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QModelIndex &index : indexes) {
        if (index.isValid())
            stream << data(index, Qt::DisplayRole).toString();
    }
    auto *mime = new QMimeData;
    mime->setData(dragMimeType(), bytes);
    return mime;
}

bool ItemModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                             const QModelIndex &parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !data->hasFormat(dragMimeType()))
        return false;
    Q_EMIT dropComplete(data->data(dragMimeType()), parent);
    return true;
}

bool ItemModel::removeRows(int row, int count, const QModelIndex &parent)
{
    Item *node = parent.isValid() ? nodeOf(parent) : root;
    // Rows under a node that has left the model left with it, announced once already.
    if (!node || !contains(node))
        return false;
    const int n = node->children().size();
    if (count <= 0 || row < 0 || row >= n)
        return false;
    // Only the rows that go are copied: a copy of the whole list would be copied again by the
    // first detach, making every single-row removal cost the length of the list.
    const QObjectList doomed = node->children().mid(row, qMin(count, n - row));
    // Announced under the node's column-0 index whatever column the caller's index has:
    // proxies and views only know rows under column 0.
    beginRemoveRows(indexOf(node), row, row + doomed.size() - 1);
    // Detached from the first row on, as QObject looks each one up from the front of the list;
    // deleted from the last row up.
    for (QObject *child : doomed)
        child->setParent(nullptr);
    for (int i = doomed.size() - 1; i >= 0; --i) {
        const Item *child = qobject_cast<Item *>(doomed.at(i));
        if (!child || !child->destroying)
            doomed.at(i)->deleteLater();
    }
    // Objects destroyed one after another in row order take their rows out one after another
    // here: the row that moved up into the gap is told its new number, so each finds its own at
    // once.
    if (Item *next = node->childAt(row))
        next->rowHint = row;
    endRemoveRows();
    return true;
}

Qt::ItemFlags ItemModel::flags(const QModelIndex &index) const
{
    const Item *node = nodeOf(index);
    return node ? node->flags(index.column()) : Qt::NoItemFlags;
}

ItemModel::Item *ItemModel::item(const QModelIndex &index) const
{
    return nodeOf(index);
}

ItemModel::Item *ItemModel::walkPath(Item *start, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    Item *current = start;
    for (const QString &part : parts) {
        Item *next = findSection(part, current);
        if (!next) {
            const int row = current->children().size();
            beginInsertRows(indexOf(current), row, row);
            next = new ItemSection(current, part);
            endInsertRows();
        }
        current = next;
    }
    return current;
}

QObject *ItemModel::addSection(const QString &sectionName)
{
    return walkPath(root, sectionName);
}

QObject *ItemModel::addSubSection(QObject *sect, const QString &sectionName)
{
    Item *start = qobject_cast<Item *>(sect);
    if (!start && sect)
        start = qobject_cast<Item *>(sect->property("modelItemObject").value<QObject *>());
    if (!start)
        start = root;
    else if (!contains(start))
        return nullptr;
    return walkPath(start, sectionName);
}

void ItemModel::addObjects(const QString &sectionName, const QObjectList &objects)
{
    Item *node = walkPath(root, sectionName);
    if (!node)
        return;
    QObjectList bound;
    for (QObject *object : objects) {
        if (object)
            bound.append(object);
    }
    if (bound.isEmpty())
        return;
    const int first = node->children().size();
    beginInsertRows(indexOf(node), first, first + bound.size() - 1);
    for (const QPointer<QObject> &object : guarded(bound))
        bindAnnouncedRow(node, object);
    endInsertRows();
}

ItemObj *ItemModel::addObject(QObject *obj, QObject *parent)
{
    if (!obj || !parent)
        return nullptr;
    Item *node = qobject_cast<Item *>(parent);
    if (!node)
        node = qobject_cast<Item *>(parent->property("modelItemObject").value<QObject *>());
    if (!node || !contains(node))
        return nullptr;
    const int row = node->children().size();
    beginInsertRows(indexOf(node), row, row);
    auto *created = new ItemObj(node, obj);
    endInsertRows();
    return created;
}

ItemModel::Item *ItemModel::findSection(const QString &name, Item *start) const
{
    const Item *node = start ? start : root;
    for (QObject *child : node->children()) {
        Item *candidate = qobject_cast<Item *>(child);
        if (candidate && editText(candidate) == name)
            return candidate;
    }
    return nullptr;
}

ItemObj *ItemModel::findItemObject(Item *node, QObject *object) const
{
    const QObjectList children = node->children();
    for (int i = children.size() - 1; i >= 0; --i) {
        ItemObj *candidate = qobject_cast<ItemObj *>(children.at(i));
        if (candidate && candidate->object() == object)
            return candidate;
    }
    return nullptr;
}

void ItemModel::refreshObject(const QString &sectionName, QObject *object)
{
    if (!object)
        return;
    Item *section = findSection(sectionName, root);
    ItemObj *node = section ? findItemObject(section, object) : nullptr;
    if (!node)
        return;
    const QModelIndex nodeIndex = node->modelIndex(0);
    removeRows(0, node->children().size(), nodeIndex);
    QObjectList children;
    for (QObject *child : object->children()) {
        if (!isBoundOnPath(node, child))
            children.append(child);
    }
    if (children.isEmpty())
        return;
    beginInsertRows(nodeIndex, 0, children.size() - 1);
    for (const QPointer<QObject> &child : guarded(children))
        bindAnnouncedRow(node, child);
    endInsertRows();
}

void ItemModel::removeBoundRow(Item *parentNode, QObject *object)
{
    if (!object || !contains(parentNode))
        return;
    ItemObj *node = findItemObject(parentNode, object);
    if (!node)
        return;
    // Clears the back-references to every row of the object, also those elsewhere in the tree.
    object->setProperty("modelItemObject", QVariant());
    object->setProperty("modelItemObjects", QVariant());
    removeRows(node->rowAmong(parentNode->children()), 1, indexOf(parentNode));
}

void ItemModel::removeObject(const QString &sectionName, QObject *object)
{
    if (Item *section = findSection(sectionName, root))
        removeBoundRow(section, object);
}

void ItemModel::removeObject(QObject *parent, QObject *object)
{
    if (Item *node = qobject_cast<Item *>(parent))
        removeBoundRow(node, object);
}

void ItemModel::clearSection(const QString &sectionName)
{
    for (int i = 0; i < root->children().size(); ++i) {
        Item *node = root->childAt(i);
        if (node && editText(node) == sectionName)
            removeRows(0, node->children().size(), indexOf(node));
    }
}

void ItemModel::removeSection(const QString &sectionName)
{
    for (int i = root->children().size() - 1; i >= 0; --i) {
        Item *node = root->childAt(i);
        if (!node || editText(node) != sectionName)
            continue;
        const QObjectList children = node->children();
        removeRows(i, 1, QModelIndex());
        // The section has left the model with its whole subtree, so these go silently. Each is
        // the first row of the detached section by the time it goes.
        for (QObject *child : children) {
            if (Item *row = qobject_cast<Item *>(child))
                row->rowHint = 0;
            delete child;
        }
    }
}

void ItemModel::removeAllSections()
{
    QStringList names = sections();
    while (!names.isEmpty())
        removeSection(names.takeFirst());
}

QStringList ItemModel::sections() const
{
    QStringList names;
    for (QObject *child : root->children()) {
        if (const Item *node = qobject_cast<Item *>(child))
            names.append(editText(node));
    }
    return names;
}

} // namespace Road
