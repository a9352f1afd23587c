#ifndef ROAD_VARIANTCALL_P_H
#define ROAD_VARIANTCALL_P_H

#include <QtCore/QMetaMethod>
#include <QtCore/QThread>
#include <QtCore/QVariant>

namespace Road {

// Calls a bound object's method that takes ints, with the answer of QMetaMethod::invoke with
// Qt::AutoConnection: a view asks once per cell, and invoke compares type names at every call.
// A method answering QVariant, on an object of this thread, is called as invoke would call it;
// anything else goes through invoke, which refuses it.
template<typename... Ints>
QVariant callForVariant(QObject *object, const QMetaMethod &method, Ints... args)
{
    QVariant answer;
    const bool direct = method.returnType() == QMetaType::QVariant
        && object->thread() == QThread::currentThread();
    if (!direct) {
        method.invoke(object, Qt::AutoConnection, Q_RETURN_ARG(QVariant, answer),
                      Q_ARG(int, args)...);
        return answer;
    }
    // The two ways invoke itself makes a direct call.
    void *argv[] = {&answer, &args...};
    const QMetaObject *meta = method.enclosingMetaObject();
    const int index = method.methodIndex();
    if (const auto call = meta->d.static_metacall)
        call(object, QMetaObject::InvokeMetaMethod, index - meta->methodOffset(), argv);
    else
        QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, index, argv);
    return answer;
}

} // namespace Road

#endif // ROAD_VARIANTCALL_P_H
