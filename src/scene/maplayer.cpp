#include "maplayer.h"

#include <QtWidgets/QGraphicsScene>

MapLayer::MapLayer(const QString &name, bool visible)
    : QGraphicsObject(nullptr)
    , m_name(name)
{
    // Scripts hand items to addItem by name.
    qRegisterMetaType<QGraphicsItem*>("QGraphicsItem *");
    setFlags(ItemHasNoContents);
    setVisible(visible);
}

MapLayer::~MapLayer()
{
    // The map items belong to the plug-ins that made them: they stay in the scene, top level.
    const QList<QGraphicsItem*> items = childItems();
    for (QGraphicsItem *item : items)
        item->setParentItem(nullptr);
}

QString MapLayer::name() const
{
    return m_name;
}

QRectF MapLayer::boundingRect() const
{
    return QRectF();
}

void MapLayer::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *)
{
}

void MapLayer::addItem(QGraphicsItem *item)
{
    if (!item)
        return;
    // Giving an item of another scene a parent in ours crashes inside Qt, so it leaves its old
    // scene first. The layer sits at the origin untransformed: the position stays a scene
    // position.
    QGraphicsScene *old = item->scene();
    if (old && old != scene())
        old->removeItem(item);
    item->setParentItem(this);
}

void MapLayer::setVisible(bool vis)
{
    if (vis == isVisible())
        return;
    QGraphicsObject::setVisible(vis);
    Q_EMIT visibleChanged(vis);
}
