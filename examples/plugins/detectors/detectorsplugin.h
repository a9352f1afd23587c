#ifndef DETECTORSPLUGIN_H
#define DETECTORSPLUGIN_H

#include <QtCore/QObject>

// An example plug-in: a few traffic detectors, shown in the tree under "Detectors/<zone>" and
// as symbols on the map layer "Detectors". It reaches the kernel's services by name only.
class DetectorsPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "road.workstation.plugin")
    Q_CLASSINFO("Module features", "tree,map")
    Q_PROPERTY(bool tree MEMBER m_tree)
    Q_PROPERTY(bool map MEMBER m_map)

public:
    explicit DetectorsPlugin(QObject *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void start(QObject *kernel);

    bool m_tree = false;
    bool m_map = false;
    QObjectList m_detectors;
};

#endif // DETECTORSPLUGIN_H
