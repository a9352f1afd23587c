#ifndef ROAD_SCENE_H
#define ROAD_SCENE_H

#include "autotestexport_p.h"

#include <QtWidgets/QGraphicsScene>

namespace Road {

class ROAD_CORE_AUTOTEST_EXPORT Scene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit Scene(QObject *parent);
    ~Scene() override;
};

} // namespace Road

#endif // ROAD_SCENE_H
