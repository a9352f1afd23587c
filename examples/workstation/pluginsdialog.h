#ifndef PLUGINSDIALOG_H
#define PLUGINSDIALOG_H

#include <QtWidgets/QDialog>

namespace Road {
class Kernel;
}

// The loaded plug-ins: class name, the folder they came from and their features, on or off.
class PluginsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PluginsDialog(Road::Kernel &kernel, QWidget *parent = nullptr);
};

#endif // PLUGINSDIALOG_H
