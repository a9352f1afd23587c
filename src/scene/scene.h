#ifndef ROAD_SCENE_H
#define ROAD_SCENE_H

#include "autotestexport_p.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QGraphicsObject>
#include <QtWidgets/QGraphicsScene>

namespace Road {

// The shared map: a graphics scene with a registry of named layers (MapLayer), which plug-ins
// and scripts reach by name through the meta-object system.
class ROAD_CORE_AUTOTEST_EXPORT Scene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit Scene(QObject *parent);
    ~Scene() override;

    Q_INVOKABLE QGraphicsObject *addLayer(const QString &name, bool visible = true);
    Q_INVOKABLE QGraphicsObject *layer(const QString &name);
    Q_INVOKABLE QList<QGraphicsObject*> layers();
    Q_INVOKABLE void clearLayers();

Q_SIGNALS:
    void layerAdded(const QString &name);

public Q_SLOTS:
    void layerDeleted(QObject *obj);

private:
    // Owns the layers; a layer deleted by other code leaves through layerDeleted.
    QHash<QString, QPointer<QGraphicsObject>> m_layers;
    // The lowest z of the registered layers (at most 5), while m_floorKnown is set.
    qreal m_floor = 5.0;
    bool m_floorKnown = false;
};

} // namespace Road

#endif // ROAD_SCENE_H
