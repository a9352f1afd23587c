#ifndef ROAD_VARIANTCALL_P_H
#define ROAD_VARIANTCALL_P_H

#include <QtCore/QMetaMethod>
#include <QtCore/QThread>
#include <QtCore/QVariant>

namespace Road {

// A bound object's method that takes ints, called with the answer QMetaMethod::invoke gives
// with Qt::AutoConnection and a QVariant result. A view asks once per cell, and invoke compares
// type names on every call: what invoke would check is looked at once here, and a method
// answering QVariant, on an object of the calling thread, is called directly the way invoke
// calls it. Anything else goes through invoke, which refuses it.
class VariantMethod
{
public:
    VariantMethod() = default;
    explicit VariantMethod(const QMetaMethod &method)
        : m_method(method)
        , m_answersVariant(method.returnType() == QMetaType::QVariant)
    {
        // Invoke's own two ways of a direct call: the class's static dispatcher with the
        // method's index within its class, else the object's metacall with the full index.
        if (const QMetaObject *meta = method.enclosingMetaObject()) {
            m_staticCall = meta->d.static_metacall;
            m_index = method.methodIndex() - (m_staticCall ? meta->methodOffset() : 0);
        }
    }

    bool isValid() const { return m_method.isValid(); }

    template<typename... Ints>
    QVariant call(QObject *object, Ints... args) const
    {
        QVariant answer;
        if (!m_answersVariant || object->thread() != QThread::currentThread()) {
            m_method.invoke(object, Qt::AutoConnection, Q_RETURN_ARG(QVariant, answer),
                            Q_ARG(int, args)...);
            return answer;
        }
        void *argv[] = {&answer, &args...};
        if (m_staticCall)
            m_staticCall(object, QMetaObject::InvokeMetaMethod, m_index, argv);
        else
            QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, m_index, argv);
        return answer;
    }

private:
    QMetaMethod m_method;
    decltype(QMetaObject::d.static_metacall) m_staticCall = nullptr;
    int m_index = -1;
    bool m_answersVariant = false;
};

} // namespace Road

#endif // ROAD_VARIANTCALL_P_H
