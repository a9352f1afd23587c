#include "kernel/kernel_p.h"
#include "sortfilterproxymodel.h"

#include <road/itemmodel.h>

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QAbstractItemView>

namespace Road {

QItemSelectionModel *Kernel::createSelectionModel(QAbstractItemView *view)
{
    // Both live as long as the item model, whatever happens to the view.
    auto *proxy = new SortFilterProxyModel(d->model);
    proxy->setSourceModel(d->model);
    auto *viewSelection = new QItemSelectionModel(proxy, proxy);

    // The hub's slot is private to Kernel::Private, hence connected by name.
    connect(viewSelection, SIGNAL(selectionChanged(QItemSelection,QItemSelection)),
            d, SLOT(onModelSelectionChanged(QItemSelection,QItemSelection)));
    connect(d->selectionModel, &QItemSelectionModel::selectionChanged,
            proxy, &SortFilterProxyModel::sourceModelSelectionChanged);
    connect(proxy, &SortFilterProxyModel::selectionChanged, viewSelection,
            qOverload<const QItemSelection &, QItemSelectionModel::SelectionFlags>(&QItemSelectionModel::select));

    if (view) {
        view->setModel(proxy);
        view->setSelectionModel(viewSelection);
    }
    return viewSelection;
}

} // namespace Road
