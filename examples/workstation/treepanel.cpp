#include "treepanel.h"

#include <road/kernel.h>

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

TreePanel::TreePanel(Road::Kernel &kernel, QWidget *parent)
    : QWidget(parent)
    , m_filter(new QLineEdit(this))
    , m_view(new QTreeView(this))
{
    m_filter->setPlaceholderText(tr("Filter"));
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setUniformRowHeights(true);
    m_view->setAlternatingRowColors(true);
    kernel.createSelectionModel(m_view);

    // The kernel's proxy filters and sorts by itself; recursion keeps a match's sections shown.
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(m_view->model());
    proxy->setRecursiveFilteringEnabled(true);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy->setFilterKeyColumn(-1);
    connect(m_filter, &QLineEdit::textChanged, proxy, [this, proxy](const QString &text) {
        proxy->setFilterFixedString(text);
        showSections();
    });
    connect(proxy, &QAbstractItemModel::rowsInserted, this, &TreePanel::showSections);
    // A selection made elsewhere, on the map say, should be seen here too.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, m_view,
            [this](const QItemSelection &selected) {
                if (!selected.isEmpty())
                    m_view->scrollTo(selected.indexes().constFirst());
            });
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(0, Qt::AscendingOrder);
    showSections();
    m_view->resizeColumnToContents(0);
    m_view->setColumnWidth(1, 190);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_filter);
    layout->addWidget(m_view);
}

void TreePanel::showSections()
{
    // Sections and their sections open; the rows of each object's readings stay folded.
    m_view->expandToDepth(1);
}

QTreeView *TreePanel::view() const
{
    return m_view;
}

QLineEdit *TreePanel::filterField() const
{
    return m_filter;
}
