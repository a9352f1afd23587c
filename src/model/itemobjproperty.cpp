#include "model/itemobjproperty_p.h"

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
    QVariant answer;
    if (propertyObject) {
        propertyMethod.invoke(propertyObject.data(), Qt::AutoConnection,
                              Q_RETURN_ARG(QVariant, answer), Q_ARG(int, column),
                              Q_ARG(int, role), Q_ARG(int, propertyIndex));
    }
    return answer;
}
