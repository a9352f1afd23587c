#include "scene.h"

#include "maplayer.h"

namespace Road {

Scene::Scene(QObject *parent)
    : QGraphicsScene(parent)
{
    // Script engines resolve the result types of the layer operations by name.
    qRegisterMetaType<QGraphicsObject*>();
    qRegisterMetaType<QList<QGraphicsObject*>>();
}

Scene::~Scene()
{
    // The layers go first, so that each detaches its map items and the base destructor
    // deletes those items once, as top-level items.
    clearLayers();
}

QGraphicsObject *Scene::addLayer(const QString &name, bool visible)
{
    if (QGraphicsObject *existing = m_layers.value(name))
        return existing;

    auto *layer = new MapLayer(name, visible);
    addItem(layer);

    // Each new layer goes 0.1 below the lowest registered one (never above 5 - 0.1), so newer
    // layers lie under older ones; z values that other code gave a layer take part as they are.
    // The new layer is the lowest, so the floor stays known until some layer's z changes or a
    // layer leaves; only then is the registry scanned again.
    if (!m_floorKnown) {
        m_floor = 5.0;
        for (const QPointer<QGraphicsObject> &registered : qAsConst(m_layers)) {
            if (registered->zValue() < m_floor)
                m_floor = registered->zValue();
        }
    }
    m_floor -= 0.1;
    m_floorKnown = true;
    layer->setZValue(m_floor);

    m_layers.insert(name, layer);
    connect(layer, &QGraphicsObject::zChanged, this, [this] { m_floorKnown = false; });
    connect(layer, &QObject::destroyed, this, &Scene::layerDeleted);
    Q_EMIT layerAdded(name);
    return layer;
}

QGraphicsObject *Scene::layer(const QString &name)
{
    return m_layers.value(name);
}

QList<QGraphicsObject*> Scene::layers()
{
    QList<QGraphicsObject*> result;
    result.reserve(m_layers.size());
    for (const QPointer<QGraphicsObject> &layer : qAsConst(m_layers))
        result.append(layer);
    return result;
}

void Scene::clearLayers()
{
    while (!m_layers.isEmpty()) {
        const auto first = m_layers.begin();
        QGraphicsObject *layer = first.value();
        // Entry removed before the delete, so the destroyed signal finds nothing.
        m_layers.erase(first);
        m_floorKnown = false;
        delete layer;
    }
}

void Scene::layerDeleted(QObject *obj)
{
    if (!obj)
        return;
    // When destroyed() arrives the layer is a bare QObject (its name and its graphics item
    // are gone), but its guarded pointer already reads null, which marks its entry.
    for (auto it = m_layers.begin(); it != m_layers.end(); ++it) {
        if (it.value().isNull()) {
            m_layers.erase(it);
            m_floorKnown = false;
            return;
        }
    }
}

} // namespace Road
