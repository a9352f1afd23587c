#include "treepanel.h"

#include <road/kernel.h>

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

TreePanel::TreePanel(Road::Kernel &kernel, QWidget *parent)
    : QWidget(parent)
    , m_filter(new QLineEdit(this))
    , m_view(new QTreeView(this))
{
    m_filter->setPlaceholderText(tr("Filter"));
    m_filter->setClearButtonEnabled(true);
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
        m_view->expandAll();
    });
    connect(proxy, &QAbstractItemModel::rowsInserted, m_view,
            [this, proxy](const QModelIndex &parent, int first, int last) {
                m_view->expand(parent);
                for (int row = first; row <= last; ++row)
                    m_view->expandRecursively(proxy->index(row, 0, parent));
            });
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(0, Qt::AscendingOrder);
    m_view->expandAll();
    m_view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_filter);
    layout->addWidget(m_view);
}

QTreeView *TreePanel::view() const
{
    return m_view;
}

QLineEdit *TreePanel::filterField() const
{
    return m_filter;
}
