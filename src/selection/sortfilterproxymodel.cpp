#include "sortfilterproxymodel.h"

#include <QtCore/QVarLengthArray>

namespace {

// The base class maps a row whose parent the proxy filters out to an index that no view can
// reach and whose bookkeeping goes, unannounced, with that parent; a selection model holding it
// would be left with a dangling index. Such rows are as hidden as the parent. The path is asked
// from the top down: asking the proxy about a row makes it keep track of that row's parent, and
// it never brings that up to date while the parent is hidden, so it must only ever be asked
// about rows whose parent it shows.
bool isShown(const QSortFilterProxyModel *proxy, const QModelIndex &sourceParent)
{
    QVarLengthArray<QModelIndex, 8> path;
    for (QModelIndex up = sourceParent; up.isValid(); up = up.parent())
        path.append(up);
    for (int i = path.size() - 1; i >= 0; --i) {
        if (!proxy->mapFromSource(path.at(i)).isValid())
            return false;
    }
    return true;
}

// Without a pattern the base class lets every row through, so every parent is shown.
bool filtersRows(const QSortFilterProxyModel *proxy)
{
    return !proxy->filterRegularExpression().pattern().isEmpty()
        || !proxy->filterRegExp().pattern().isEmpty();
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
    for (int i = filtersRows(this) ? selection.size() - 1 : -1; i >= 0; --i) {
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
