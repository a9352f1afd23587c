/*
 * Fills a three-column tree once, while the dialog is constructed, so a plug-in list that changes
 * later shows only in a newly made dialog.
 */
#include "pluginsdialog.h"
#include "pluginfeatures.h"

#include <road/kernel.h>

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

PluginsDialog::PluginsDialog(Road::Kernel &kernel, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Plug-ins"));
    auto *list = new QTreeWidget(this);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({tr("Class"), tr("Folder"), tr("Features")});
    const QObjectList plugins = kernel.plugins();
    for (QObject *plugin : plugins)
        new QTreeWidgetItem(list, {kernel.objectClassName(plugin), plugin->property("plugin_dir").toString(),
                                   pluginFeatures(plugin)});
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so the box emits rejected() and never accepted();
    // without this connection the button would leave the dialog open.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
    resize(640, 240);
}
