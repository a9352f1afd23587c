// Feature names are taken as written: a blank after a comma and a trailing comma both count.
#include <QtCore/QObject>

class OddFeaturesPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "road.tests.plugin")
    Q_CLASSINFO("Module features", "x, y,")
};

#include "oddfeaturesplugin.moc"
