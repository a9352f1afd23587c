#include <road/itemmodel.h>

#include "model/itemobj_p.h"
#include "model/itemobjproperty_p.h"

#include <algorithm>

namespace Road {

namespace {

const char modelItemObjectName[] = "modelItemObject";
const char modelItemObjectsName[] = "modelItemObjects";

QVariant nodeVariant(QObject *node)
{
    return QVariant::fromValue(node);
}

// Objects made by PythonQt's own machinery (wrappers, signal receivers) are no rows.
bool isPythonQtObject(const QObject *object)
{
    const char *name = object->metaObject()->className();
    return name && qstrncmp(name, "PythonQt", 8) == 0;
}

QMetaMethod changeSignal(const QMetaObject *meta)
{
    // In order of preference; only the first one found is connected.
    static const char *const signatures[] = {"stateChanged()", "stateChanged(const QObject*)",
                                             "changed()"};
    for (const char *signature : signatures) {
        const int i = meta->indexOfSignal(signature);
        if (i >= 0)
            return meta->method(i);
    }
    return QMetaMethod();
}

QMetaMethod methodNamed(const QMetaObject *meta, const char *signature)
{
    const int i = meta->indexOfMethod(signature);
    return i >= 0 ? meta->method(i) : QMetaMethod();
}

// What binding uses of an object's class, found by name.
struct BoundClass
{
    QMetaMethod change;
    VariantMethod modelData;
    VariantMethod modelProperty;
};

BoundClass lookUpBoundClass(const QMetaObject *meta)
{
    return {changeSignal(meta), VariantMethod(methodNamed(meta, "modelData(int,int)")),
            VariantMethod(methodNamed(meta, "modelProperty(int,int,int)"))};
}

// Objects are bound by the thousand, mostly of one class, and the look-ups by name cost more than
// the rest of a binding. The answer for the last class is kept with an object of that class:
// while that object lives and still has the meta-object, the meta-object is alive, so no other
// class can have taken its address. Only an object of this thread can vouch for it: one of
// another thread may be going while it is asked.
BoundClass boundClassOf(QObject *object)
{
    thread_local QPointer<QObject> witness;
    thread_local const QMetaObject *witnessMeta = nullptr;
    thread_local BoundClass known;
    const QMetaObject *meta = object->metaObject();
    if (witness && witnessMeta == meta && witness->metaObject() == meta)
        return known;
    if (object->thread() != QThread::currentThread())
        return lookUpBoundClass(meta);
    known = lookUpBoundClass(meta);
    witness = object;
    witnessMeta = meta;
    return known;
}

} // namespace

bool isBoundOnPath(const ItemModel::Item *node, const QObject *object)
{
    for (; node; node = node->parent()) {
        const ItemObj *bound = qobject_cast<const ItemObj *>(node);
        if (bound && bound->object() == object)
            return true;
    }
    return false;
}

QVector<QPointer<QObject>> guarded(const QObjectList &objects)
{
    QVector<QPointer<QObject>> list;
    list.reserve(objects.size());
    for (QObject *object : objects)
        list.append(object);
    return list;
}

void bindAnnouncedRow(ItemModel::Item *parent, const QPointer<QObject> &object)
{
    auto *row = new ItemObj(parent, object.data());
    if (!object)
        row->deleteLater();
}

ItemObj::ItemObj(ItemModel::Item *parent, QObject *object)
    : Item(parent)
    , d(new ItemObjPrivate)
{
    d->boundObject = object;
    if (!object)
        return;
    // The node goes when the object goes. Until the deferred deletion takes the row out, it
    // reads empty: a change the views and proxies are told of, or a filtering proxy keeps the
    // row by its old text and loses count of its parent's rows when it filters them anew.
    connect(object, &QObject::destroyed, this, [this] {
        dataChanged();
        deleteLater();
    });
    // A copy: binding the object's children below asks again for their classes.
    const BoundClass bound = boundClassOf(object);
    if (bound.change.isValid()) {
        static const QMetaMethod slot =
            methodNamed(&ItemModel::Item::staticMetaObject, "dataChanged()");
        connect(object, bound.change, this, slot);
    }
    d->modelDataMethod = bound.modelData;
    writeBackReferences(object);

    // Taken before any code of the object's children runs: it may destroy the object.
    const VariantMethod probe = bound.modelProperty;

    // Child rows are part of the row being announced: a child destroyed meanwhile gets none.
    const QVector<QPointer<QObject>> children = guarded(object->children());
    for (const QPointer<QObject> &child : children) {
        if (child && !isPythonQtObject(child) && !isBoundOnPath(this, child))
            new ItemObj(this, child);
    }

    if (!probe.isValid())
        return;
    // The object's own code runs here and might destroy it, so the guarded pointer is read.
    for (int i = 0; d->boundObject; ++i) {
        const QVariant answer = probe.call(object, 1, int(Qt::DisplayRole), i);
        if (!answer.isValid())
            break;
        if (answer.userType() == QMetaType::QObjectStar) {
            QObject *entry = answer.value<QObject *>();
            if (entry && !isBoundOnPath(this, entry))
                new ItemObj(this, entry);
        } else {
            new ItemObjProperty(this, object, i, probe);
        }
    }
    notifyChildren = true;
}

ItemObj::~ItemObj()
{
    if (QObject *object = d->boundObject) {
        disconnect(object, nullptr, this, nullptr);
        dropBackReferences(object);
    }
}

void ItemObj::writeBackReferences(QObject *object)
{
    if (QObject *earlier = object->property(modelItemObjectName).value<QObject *>()) {
        QVariantList nodes = object->property(modelItemObjectsName).toList();
        if (nodes.isEmpty())
            nodes.append(nodeVariant(earlier));
        nodes.append(nodeVariant(this));
        object->setProperty(modelItemObjectsName, nodes);
    }
    object->setProperty(modelItemObjectName, nodeVariant(this));
}

void ItemObj::dropBackReferences(QObject *object)
{
    // A reader of the back-references must never reach a freed node; the latest node still
    // alive takes over modelItemObject.
    QVariantList nodes = object->property(modelItemObjectsName).toList();
    const auto gone = std::remove_if(nodes.begin(), nodes.end(), [this](const QVariant &v) {
        return v.value<QObject *>() == this;
    });
    const bool listed = gone != nodes.end();
    nodes.erase(gone, nodes.end());
    if (listed)
        object->setProperty(modelItemObjectsName, nodes.isEmpty() ? QVariant() : QVariant(nodes));
    if (object->property(modelItemObjectName).value<QObject *>() == this)
        object->setProperty(modelItemObjectName, nodes.isEmpty() ? QVariant() : nodes.last());
}

QObject *ItemObj::object() const
{
    return d->boundObject;
}

void ItemObj::setFlags(int column, Qt::ItemFlags flags)
{
    d->columnFlags.insert(column, flags);
}

QVariant ItemObj::data(int column, int role) const
{
    QObject *object = d->boundObject;
    if (!object)
        return QVariant();
    if (role == Qt::UserRole)
        return nodeVariant(object);
    if (!d->modelDataMethod.isValid())
        return Item::data(column, role);
    return d->modelDataMethod.call(object, column, role);
}

Qt::ItemFlags ItemObj::flags(int column) const
{
    const auto set = d->columnFlags.constFind(column);
    if (set != d->columnFlags.constEnd())
        return *set;
    const Qt::ItemFlags editable = Qt::ItemIsEditable | Qt::ItemIsEnabled;
    if (column != 0)
        return editable;
    const QObject *object = d->boundObject;
    if (!object)
        return editable | Qt::ItemIsSelectable;
    const QVariant declared = object->property("itemFlags");
    if (declared.isValid())
        return Qt::ItemFlags(declared.toInt());
    return editable | Qt::ItemIsSelectable;
}

} // namespace Road
