#ifndef ROAD_ITEMOBJ_P_H
#define ROAD_ITEMOBJ_P_H

#include <road/itemmodel.h>

#include <QtCore/QMap>
#include <QtCore/QMetaMethod>
#include <QtCore/QPointer>

namespace Road {

class ItemObjPrivate
{
public:
    QPointer<QObject> boundObject;
    QMetaMethod modelDataMethod;
    QMap<int, Qt::ItemFlags> columnFlags;
};

// Whether the object is bound by the node or one of its ancestors. Child objects and
// modelProperty answers that lead back to such an object would be bound without end.
bool isBoundOnPath(const ItemModel::Item *node, const QObject *object);

} // namespace Road

#endif // ROAD_ITEMOBJ_P_H
