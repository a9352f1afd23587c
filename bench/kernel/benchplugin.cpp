// The smallest plug-in a workstation loads: a root object with one feature to switch.
#include <QtCore/QObject>

class BenchPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "road.bench.plugin")
    Q_CLASSINFO("Module features", "map")
    Q_PROPERTY(bool map READ map WRITE setMap)

public:
    bool map() const { return m_map; }
    void setMap(bool on) { m_map = on; }

private:
    bool m_map = false;
};

#include "benchplugin.moc"
