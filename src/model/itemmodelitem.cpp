#include <road/itemmodel.h>

#include <QtGui/QIcon>

namespace Road {

ItemModel::Item::Item(Item *parent)
    : QObject(parent)
    , ownerModel(parent->ownerModel)
    , rowHint(parent->children().size() - 1)
{
}

ItemModel::Item::Item(ItemModel *model)
    : QObject(nullptr)
    , ownerModel(model)
{
}

ItemModel::Item::~Item()
{
    // A node dying while attached takes its own row out first. One whose parent is being
    // destroyed (the parent no longer casts to a node) goes silently with that subtree, and so
    // does one whose parent has left the model: removeRows takes no such parent.
    Item *up = parent();
    if (up && ownerModel) {
        destroying = true;
        ownerModel->removeRow(rowAmong(up->children()), ownerModel->indexOf(up));
    }
}

QVariant ItemModel::Item::data(int column, int role) const
{
    const Item *up = parent();
    if (!up)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return column;
    case Qt::DecorationRole:
        if (column != 0)
            return QVariant();
        return QIcon(up->parent() ? QStringLiteral(":/images/left-16.png")
                                  : QStringLiteral(":/images/right-16.png"));
    default:
        return QVariant();
    }
}

int ItemModel::Item::columnCount() const
{
    return 3;
}

Qt::ItemFlags ItemModel::Item::flags(int) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

ItemModel::Item *ItemModel::Item::childAt(int row) const
{
    const QObjectList &list = children();
    if (row < 0 || row >= list.size())
        return nullptr;
    return qobject_cast<Item *>(list.at(row));
}

ItemModel::Item *ItemModel::Item::parent() const
{
    return qobject_cast<Item *>(QObject::parent());
}

QModelIndex ItemModel::Item::modelIndex(int column) const
{
    if (!ownerModel)
        return QModelIndex();
    const Item *up = parent();
    const int row = up ? rowAmong(up->children()) : 0;
    return ownerModel->createIndex(row, column, const_cast<Item *>(this));
}

int ItemModel::Item::rowAmong(const QObjectList &siblings) const
{
    // Rows shift only when siblings come or go, and then mostly by a few places: the search
    // runs outwards from the row found last time, so a long sibling list is not searched anew.
    const int n = siblings.size();
    for (int up = qMin(rowHint, n - 1), down = up + 1; up >= 0 || down < n; --up, ++down) {
        if (up >= 0 && siblings.at(up) == this)
            return rowHint = up;
        if (down < n && siblings.at(down) == this)
            return rowHint = down;
    }
    return -1;
}

bool ItemModel::Item::isInModel() const
{
    return ownerModel && parent() && ownerModel->contains(this);
}

void ItemModel::Item::dataChanged()
{
    // A row that has left the model is unknown to views; telling them about it would make a
    // proxy map a parent that is freed later.
    if (!isInModel())
        return;
    const int lastColumn = columnCount() - 1;
    const QModelIndex row = modelIndex(0);
    Q_EMIT ownerModel->dataChanged(row, modelIndex(lastColumn), QVector<int>());
    // Children have a parent of their own, so they get a notice of their own.
    const int childCount = children().size();
    if (notifyChildren && childCount > 0) {
        Q_EMIT ownerModel->dataChanged(ownerModel->index(0, 0, row),
                                       ownerModel->index(childCount - 1, lastColumn, row),
                                       QVector<int>());
    }
}

void ItemModel::Item::setSelected(bool b)
{
    // The index of a detached node would read as row 0 of the top level to a selection model.
    if (!isInModel())
        return;
    Q_EMIT ownerModel->objectSelectionChanged(modelIndex(0), b ? QItemSelectionModel::Select
                                                               : QItemSelectionModel::Deselect);
}

} // namespace Road
