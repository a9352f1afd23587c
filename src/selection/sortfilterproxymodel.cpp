#include "sortfilterproxymodel.h"

namespace {

// The base class maps a row whose parent the proxy filters out to an index that no view can
// reach and whose bookkeeping goes, unannounced, with that parent; a selection model holding it
// would be left with a dangling index. Such rows are as hidden as the parent.
bool isShown(const QSortFilterProxyModel *proxy, QModelIndex sourceParent)
{
    for (; sourceParent.isValid(); sourceParent = sourceParent.parent()) {
        if (!proxy->mapFromSource(sourceParent).isValid())
            return false;
    }
    return true;
}

} // namespace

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
    QItemSelection selection = source->selection();
    // Selected rows mostly share a few parents, so each run of ranges under one parent is
    // looked at once.
    QModelIndex parent;
    bool known = false;
    bool shown = true;
    for (int i = selection.size() - 1; i >= 0; --i) {
        const QModelIndex rangeParent = selection.at(i).parent();
        if (!known || rangeParent != parent) {
            parent = rangeParent;
            shown = isShown(this, parent);
            known = true;
        }
        if (!shown)
            selection.removeAt(i);
    }
    // Select | Current replaces what the previous mapping put into the view's selection model,
    // so rows that left the shared selection leave the view too.
    Q_EMIT selectionChanged(mapSelectionFromSource(selection),
                            QItemSelectionModel::Select | QItemSelectionModel::Current);
}
