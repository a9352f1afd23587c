#ifndef ROAD_ITEMOBJPROPERTY_P_H
#define ROAD_ITEMOBJPROPERTY_P_H

#include "autotestexport_p.h"
#include "model/variantcall_p.h"
#include <road/itemmodel.h>

#include <QtCore/QPointer>

// One extra row of a bound object, answered by the object's modelProperty(column, role, index).
// It has no meta-object of its own, so it never casts to Road::ItemObj.
class ROAD_CORE_AUTOTEST_EXPORT ItemObjProperty : public Road::ItemModel::Item
{
public:
    ItemObjProperty(Road::ItemModel::Item *parent, QObject *object, int index,
                    const Road::VariantMethod &method);

    QVariant data(int column, int role) const override;

private:
    const QPointer<QObject> propertyObject;
    const int propertyIndex;
    const Road::VariantMethod propertyMethod;
};

#endif // ROAD_ITEMOBJPROPERTY_P_H
