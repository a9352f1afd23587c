// A library that carries a Qt plug-in's metadata but does not keep what it claims. Built three
// times: with CLAIM_NO_INSTANCE its factory yields no root object, as a plug-in that refuses to
// start in the host it finds; with CLAIM_NEWER_QT its metadata names a Qt the running one cannot
// load, as a stale build from another Qt installation does; with CLAIM_OTHER_CLASS its factory
// makes an object of another class than the metadata names, which neither Qt nor the kernel
// checks. The metadata is moc's own; only the export macro or the version it writes is replaced
// before the moc output is read.
#include <QtCore/QObject>
#include <QtCore/qplugin.h>

#include <stdexcept>

class ClaimingPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "road.tests.plugin")
};

class ImpostorRoot : public QObject
{
    Q_OBJECT
};

class ThrowingRoot : public QObject
{
    Q_OBJECT

public:
    ThrowingRoot() { throw std::runtime_error("no configuration for this host"); }
};

#if defined(CLAIM_NO_INSTANCE)
#undef QT_MOC_EXPORT_PLUGIN
#define QT_MOC_EXPORT_PLUGIN(PLUGINCLASS, PLUGINCLASSNAME)                                                           \
    Q_EXTERN_C Q_DECL_EXPORT const char *qt_plugin_query_metadata()                                                  \
    {                                                                                                                \
        return reinterpret_cast<const char *>(qt_pluginMetaData);                                                    \
    }                                                                                                                \
    Q_EXTERN_C Q_DECL_EXPORT QObject *qt_plugin_instance() { return nullptr; }
#elif defined(CLAIM_OTHER_CLASS)
#undef QT_MOC_EXPORT_PLUGIN
#define QT_MOC_EXPORT_PLUGIN(PLUGINCLASS, PLUGINCLASSNAME)                                                           \
    Q_EXTERN_C Q_DECL_EXPORT const char *qt_plugin_query_metadata()                                                  \
    {                                                                                                                \
        return reinterpret_cast<const char *>(qt_pluginMetaData);                                                    \
    }                                                                                                                \
    Q_EXTERN_C Q_DECL_EXPORT QObject *qt_plugin_instance() Q_PLUGIN_INSTANCE(ImpostorRoot)
#elif defined(CLAIM_THROWS)
#undef QT_MOC_EXPORT_PLUGIN
#define QT_MOC_EXPORT_PLUGIN(PLUGINCLASS, PLUGINCLASSNAME)                                                           \
    Q_EXTERN_C Q_DECL_EXPORT const char *qt_plugin_query_metadata()                                                  \
    {                                                                                                                \
        return reinterpret_cast<const char *>(qt_pluginMetaData);                                                    \
    }                                                                                                                \
    Q_EXTERN_C Q_DECL_EXPORT QObject *qt_plugin_instance() Q_PLUGIN_INSTANCE(ThrowingRoot)
#elif defined(CLAIM_NEWER_QT)
#undef QT_VERSION_MINOR
#define QT_VERSION_MINOR 99
#endif

#include "claimingplugin.moc"
