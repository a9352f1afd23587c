#ifndef ROAD_ITEMMODEL_H
#define ROAD_ITEMMODEL_H

#include <road/global.h>

#include <QtCore/QAbstractItemModel>

namespace Road {

class ROAD_CORE_EXPORT ItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit ItemModel(QObject *parent = nullptr);
    ~ItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

} // namespace Road

#endif // ROAD_ITEMMODEL_H
