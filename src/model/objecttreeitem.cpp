/*
 * Maps a cell's column and role to a property name and reads that property from the object itself,
 * so values set at run time show up at the next query; selection is a separate flag that signals
 * its changes.
 */
#include <road/objecttreeitem.h>

ObjectTreeItem::ObjectTreeItem(QObject *parent)
    : QObject(parent)
    , m_selected(false)
{
}

bool ObjectTreeItem::selected() const
{
    return m_selected;
}

void ObjectTreeItem::setSelected(bool s)
{
    // Stopping here on an equal value keeps a slot that writes the value back from looping.
    if (s == m_selected)
        return;
    m_selected = s;
    Q_EMIT selectedChanged(s);
}

QVariant ObjectTreeItem::modelData(int column, int role)
{
    const char *name = nullptr;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        static const char *const texts[] = {"id", "description", "type"};
        if (column >= 0 && column < 3)
            name = texts[column];
        break;
    }
    case Qt::DecorationRole:
        if (column == 0)
            name = "icon";
        break;
    case Qt::ToolTipRole:
        name = "toolTip";
        break;
    case Qt::StatusTipRole:
        name = "statusTip";
        break;
    default:
        break;
    }
    // Column 3 under DisplayRole, for example, leaves the name null and yields an invalid
    // QVariant, as does a property never set.
    return name ? property(name) : QVariant();
}

PythonQtWrapper_TreeItem::PythonQtWrapper_TreeItem()
    : QObject(nullptr)
{
}

ObjectTreeItem *PythonQtWrapper_TreeItem::new_ObjectTreeItem(QObject *parent)
{
    return new ObjectTreeItem(parent);
}

void PythonQtWrapper_TreeItem::delete_ObjectTreeItem(ObjectTreeItem *obj)
{
    delete obj;
}
