#include "scene.h"

namespace Road {

Scene::Scene(QObject *parent)
    : QGraphicsScene(parent)
{
}

Scene::~Scene() = default;

} // namespace Road
