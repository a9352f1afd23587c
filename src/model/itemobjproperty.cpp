#include "model/itemobjproperty_p.h"

#include "model/variantcall_p.h"

ItemObjProperty::ItemObjProperty(Road::ItemModel::Item *parent, QObject *object, int index,
                                 const QMetaMethod &method)
    : Item(parent)
    , propertyObject(object)
    , propertyIndex(index)
    , propertyMethod(method)
{
}

QVariant ItemObjProperty::data(int column, int role) const
{
    if (!propertyObject)
        return QVariant();
    return Road::callForVariant(propertyObject.data(), propertyMethod, column, role, propertyIndex);
}
