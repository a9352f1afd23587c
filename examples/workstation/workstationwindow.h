#ifndef WORKSTATIONWINDOW_H
#define WORKSTATIONWINDOW_H

#include <QtWidgets/QMainWindow>

class QLabel;
class ScriptEngine;
class ScriptHost;

namespace Road {
class Kernel;
}

// The operator's main window: two views of the shared tree beside the map, the map's layers,
// the wallet's menu, the plug-in list, a script console and the size of the selection.
class WorkstationWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit WorkstationWindow(Road::Kernel &kernel, QWidget *parent = nullptr);

    ScriptEngine *scriptEngine() const;
    ScriptHost *scriptHost() const;

private:
    void showPlugins();
    void showSelectionSize();

    Road::Kernel &m_kernel;
    ScriptEngine *m_engine;
    ScriptHost *m_host;
    QLabel *m_selectionSize;
};

#endif // WORKSTATIONWINDOW_H
