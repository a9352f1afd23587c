#ifndef ROAD_ITEMOBJ_P_H
#define ROAD_ITEMOBJ_P_H

#include "model/variantcall_p.h"
#include <road/itemmodel.h>

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QVector>

namespace Road {

class ItemObjPrivate
{
public:
    QPointer<QObject> boundObject;
    VariantMethod modelDataMethod;
    QMap<int, Qt::ItemFlags> columnFlags;
};

// Whether the object is bound by the node or one of its ancestors. Child objects and
// modelProperty answers that lead back to such an object would be bound without end.
bool isBoundOnPath(const ItemModel::Item *node, const QObject *object);

// Binding runs the bound objects' own code (modelProperty), which may delete objects that are
// still waiting in a list to be bound: lists are kept as guarded pointers while they are bound.
QVector<QPointer<QObject>> guarded(const QObjectList &objects);

// Binds an object into a row that is already announced. When the object was destroyed in the
// meantime the row stays empty and goes at the next pass of the event loop, like the row of any
// destroyed object.
void bindAnnouncedRow(ItemModel::Item *parent, const QPointer<QObject> &object);

} // namespace Road

#endif // ROAD_ITEMOBJ_P_H
