#ifndef TRAFFICPLUGIN_H
#define TRAFFICPLUGIN_H

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <random>

// An example plug-in: the detectors and signals of a small town, listed in the tree under
// "Zones/North", "Zones/South" and "Zones/Centre" and drawn on the map layers "Roads",
// "Detectors" and "Signals". It reaches the kernel's services by name only. The features
// "detectors" and "signals" switch the two kinds of device on and off.
class TrafficPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "road.workstation.plugin")
    Q_CLASSINFO("Module features", "detectors,signals")
    Q_PROPERTY(bool detectors MEMBER m_detectors)
    // moc takes the name as written; to the compiler the Qt keyword `signals` appears only inside
    // this macro, which expands to nothing.
    Q_PROPERTY(bool signals MEMBER m_signals)

public:
    explicit TrafficPlugin(QObject *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void start(QObject *kernel);
    void advance();

    bool m_detectors = false;
    bool m_signals = false;
    bool m_started = false;
    // A fixed seed: every run shows the same readings in the same order.
    std::mt19937 m_random{20261222};
    QTimer m_timer;
};

#endif // TRAFFICPLUGIN_H
