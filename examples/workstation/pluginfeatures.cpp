/*
 * Splits a comma-separated class info value into names and reads each name as a property of the
 * same object.
 */
#include "pluginfeatures.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaClassInfo>
#include <QtCore/QObject>
#include <QtCore/QStringList>

QString pluginFeatures(const QObject *plugin)
{
    const QMetaObject *meta = plugin->metaObject();
    const int info = meta->indexOfClassInfo("Module features");
    if (info < 0)
        return QString();
    QStringList states;
    const QStringList names = QString::fromUtf8(meta->classInfo(info).value()).split(QLatin1Char(','));
    for (const QString &name : names) {
        // Names are used exactly as split, untrimmed. A property the object lacks gives an invalid
        // variant, which reads as off.
        const bool on = plugin->property(name.toLocal8Bit().constData()).toBool();
        states << (on ? QCoreApplication::translate("PluginFeatures", "%1: on")
                      : QCoreApplication::translate("PluginFeatures", "%1: off")).arg(name);
    }
    return states.join(QLatin1String(", "));
}
