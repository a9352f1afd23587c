#ifndef ROAD_MAPLAYER_H
#define ROAD_MAPLAYER_H

#include "autotestexport_p.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtWidgets/QGraphicsObject>

// One named layer of the map: an invisible item at the scene origin that parents a group of
// map items, so that the group is stacked (by the layer's z value) and shown or hidden as one.
class ROAD_CORE_AUTOTEST_EXPORT MapLayer : public QGraphicsObject
{
    Q_OBJECT
    // Declared again beside QGraphicsObject's own, so that writes by name go through
    // setVisible below and announce visibleChanged(bool).
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(QString name READ name)

public:
    MapLayer(const QString &name, bool visible);
    ~MapLayer() override;

    QString name() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    Q_INVOKABLE void addItem(QGraphicsItem *item);

Q_SIGNALS:
    void visibleChanged(bool visible);

public Q_SLOTS:
    void setVisible(bool vis);

private:
    const QString m_name;
};

#endif // ROAD_MAPLAYER_H
