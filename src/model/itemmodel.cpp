#include <road/itemmodel.h>

namespace Road {

ItemModel::ItemModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

ItemModel::~ItemModel() = default;

QModelIndex ItemModel::index(int, int, const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex ItemModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int ItemModel::rowCount(const QModelIndex &) const
{
    return 0;
}

int ItemModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant ItemModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

} // namespace Road
