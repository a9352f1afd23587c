#ifndef ROAD_SORTFILTERPROXYMODEL_H
#define ROAD_SORTFILTERPROXYMODEL_H

#include "autotestexport_p.h"

#include <QtCore/QItemSelection>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSortFilterProxyModel>

// The model of one tree view: sorts and filters the shared item model for that view alone, and
// maps the shared selection into the view's own selection model.
class ROAD_CORE_AUTOTEST_EXPORT SortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SortFilterProxyModel(QObject *parent = nullptr);

Q_SIGNALS:
    void selectionChanged(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command);

public Q_SLOTS:
    // Connected to the shared selection model; maps its whole selection, not the change.
    void sourceModelSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
};

#endif // ROAD_SORTFILTERPROXYMODEL_H
