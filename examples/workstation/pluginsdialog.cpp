#include "pluginsdialog.h"

#include <road/kernel.h>

#include <QtCore/QMetaClassInfo>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Each feature the plug-in declares, with the value the kernel gave its property from the settings.
QString features(const QObject *plugin)
{
    const QMetaObject *meta = plugin->metaObject();
    const int info = meta->indexOfClassInfo("Module features");
    if (info < 0)
        return QString();
    QStringList states;
    const QStringList names = QString::fromUtf8(meta->classInfo(info).value()).split(QLatin1Char(','));
    for (const QString &name : names) {
        const bool on = plugin->property(name.toLocal8Bit().constData()).toBool();
        states << (on ? PluginsDialog::tr("%1: on") : PluginsDialog::tr("%1: off")).arg(name);
    }
    return states.join(QLatin1String(", "));
}

} // namespace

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
                                   features(plugin)});
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
    resize(640, 240);
}
