#ifndef WORKSTATIONWINDOW_H
#define WORKSTATIONWINDOW_H

#include <QtWidgets/QMainWindow>

namespace Road {
class Kernel;
}

// The operator's main window: the shared tree beside the map.
class WorkstationWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit WorkstationWindow(Road::Kernel &kernel, QWidget *parent = nullptr);
};

#endif // WORKSTATIONWINDOW_H
