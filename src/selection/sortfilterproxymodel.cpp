#include "sortfilterproxymodel.h"

SortFilterProxyModel::SortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    qRegisterMetaType<QItemSelection>();
}

void SortFilterProxyModel::sourceModelSelectionChanged(const QItemSelection &, const QItemSelection &)
{
    const auto *source = qobject_cast<const QItemSelectionModel*>(sender());
    if (!source)
        return;
    // Select | Current replaces what the previous mapping put into the view's selection model,
    // so rows that left the shared selection leave the view too.
    Q_EMIT selectionChanged(mapSelectionFromSource(source->selection()),
                            QItemSelectionModel::Select | QItemSelectionModel::Current);
}
