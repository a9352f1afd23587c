/*
 * Forwards each cell query of an extra row to the object's method, adding the index fixed at
 * construction.
 */
#include "model/itemobjproperty_p.h"

ItemObjProperty::ItemObjProperty(Road::ItemModel::Item *parent, QObject *object, int index,
                                 const Road::VariantMethod &method)
    : Item(parent)
    , propertyObject(object)
    , propertyIndex(index)
    , propertyMethod(method)
{
}

QVariant ItemObjProperty::data(int column, int role) const
{
    // The object can be destroyed before this row is; the cells then read empty.
    if (!propertyObject)
        return QVariant();
    return propertyMethod.call(propertyObject.data(), column, role, propertyIndex);
}
