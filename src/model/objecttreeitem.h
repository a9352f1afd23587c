#ifndef ROAD_OBJECTTREEITEM_H
#define ROAD_OBJECTTREEITEM_H

#include <road/global.h>

#include <QtCore/QObject>
#include <QtCore/QVariant>

// A ready-made row for the tree model: its text, icon and tips are read from its own
// (usually dynamic) properties id, description, type, icon, toolTip and statusTip.
class ROAD_CORE_EXPORT ObjectTreeItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)

public:
    explicit ObjectTreeItem(QObject *parent = nullptr);

    bool selected() const;
    virtual void setSelected(bool s);

Q_SIGNALS:
    void selectedChanged(bool s);

public Q_SLOTS:
    QVariant modelData(int column, int role);

private:
    bool m_selected;
};

// PythonQt decorator: lets PythonQt scripts create and delete ObjectTreeItem objects.
class ROAD_CORE_EXPORT PythonQtWrapper_TreeItem : public QObject
{
    Q_OBJECT

public:
    PythonQtWrapper_TreeItem();

public Q_SLOTS:
    ObjectTreeItem *new_ObjectTreeItem(QObject *parent = nullptr);
    void delete_ObjectTreeItem(ObjectTreeItem *obj);
};

#endif // ROAD_OBJECTTREEITEM_H
