/*
 * Finds the plug-in folder, loads the enabled libraries in it and hands their root objects to the
 * kernel. The user's INI file decides which plug-ins and features are on, and gains an entry for
 * each new one. A plug-in that fails to load is noted in loadErrors and the loop goes on with the
 * next.
 */
#include "kernel_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtCore/QMetaClassInfo>
#include <QtCore/QPluginLoader>
#include <QtCore/QSettings>

#include <exception>

namespace Road {

namespace {

// Climbs from dir towards the root until a folder has a "plugins" subfolder, and leaves dir inside
// it. On failure dir has moved to the root, so the caller must set it anew.
bool findPluginDir(QDir &dir)
{
    do {
        if (dir.cd(QStringLiteral("plugins")))
            return true;
    } while (dir.cdUp());
    return false;
}

// A key met for the first time is switched on, and written so that the operator finds it.
bool isEnabled(QSettings &settings, const QString &key)
{
    settings.beginGroup(QStringLiteral("PluginLoader"));
    QVariant value = settings.value(key, QVariant());
    if (value.isNull()) {
        value = QStringLiteral("y");
        settings.setValue(key, value);
    }
    settings.endGroup();
    // Only an exact lower-case "y" enables; "Y" or "yes" counts as off.
    return value.toString() == QLatin1String("y");
}

// The root object, or null with the reason. A root object whose constructor throws is a plug-in
// that failed to load like any other: the exception must not leave the kernel's constructor and
// take the host down with it.
QObject *createRoot(QPluginLoader &loader, QString *error)
{
    try {
        if (QObject *instance = loader.instance())
            return instance;
        *error = loader.errorString();
    } catch (const std::exception &e) {
        *error = Kernel::tr("The plug-in's root object threw an exception: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        *error = Kernel::tr("The plug-in's root object threw an exception");
    }
    return nullptr;
}

} // namespace

// The working directory and its parents win over the application's folder. True means a folder was
// found, even if plug-ins in it failed.
bool Kernel::Private::findPlugins()
{
    if (!valid)
        return false;
    loadErrors.clear();

    QDir dir(QDir::currentPath());
    if (!findPluginDir(dir)) {
        dir.setPath(QCoreApplication::applicationDirPath());
        if (!findPluginDir(dir))
            return false;
    }
    return loadPlugins(dir);
}

bool Kernel::Private::loadPlugins(QDir dir)
{
    if (!valid)
        return false;

    QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                       QCoreApplication::organizationName(), QCoreApplication::applicationName());
    settings.setIniCodec("UTF-8");

    const QStringList entries = dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        const QString path = dir.absoluteFilePath(name);
        // The library test comes first, so that other files in the folder get no settings entry.
        if (!QLibrary::isLibrary(path) || !isEnabled(settings, name))
            continue;

        QPluginLoader loader(path);
        QString error;
        QObject *instance = createRoot(loader, &error);
        if (!instance) {
            loadErrors.append(qMakePair(name, error));
            continue;
        }

        const QMetaObject *meta = instance->metaObject();
        const int info = meta->indexOfClassInfo("Module features");
        if (info >= 0) {
            const QStringList features = QString::fromUtf8(meta->classInfo(info).value())
                                             .split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
            for (const QString &feature : features) {
                // A feature "map" of "foo.so" is stored under the key "foo.so.map".
                const bool on = isEnabled(settings, QStringLiteral("%1.%2").arg(name, feature));
                instance->setProperty(feature.toLocal8Bit().constData(), on);
            }
        }

        // From here the kernel deletes the instance. The loader going out of scope does not unload
        // the library.
        instance->setParent(kernel);
        instance->setProperty("plugin_dir", dir.absolutePath());
        plugins.append(instance);
    }
    return true;
}

} // namespace Road
