/*
 * Builds one block of text from the kernel's properties and accessors, first the plug-ins and then
 * the services. Two local helpers condense the details to a single line each: the feature states
 * of a plug-in and the layers of the scene. The labels are fixed English, not translated. Nothing
 * is kept between calls, so each report shows the state at that moment.
 */
#include "report.h"

#include <road/kernel.h>
#include <road/userwallet.h>

#include <QtCore/QMetaClassInfo>
#include <QtCore/QStringList>
#include <QtWidgets/QGraphicsObject>

namespace {

// Class info "detectors,signals" with only the first property true gives "detectors=on,
// signals=off"; without the class info the text is empty and the caller leaves the line out.
QString features(const QObject *plugin)
{
    const QMetaObject *meta = plugin->metaObject();
    const int info = meta->indexOfClassInfo("Module features");
    if (info < 0)
        return QString();
    QStringList states;
    const QStringList names = QString::fromUtf8(meta->classInfo(info).value()).split(QLatin1Char(','));
    for (const QString &name : names)
        states << name + QLatin1Char('=')
                      + (plugin->property(name.toLocal8Bit().constData()).toBool() ? QLatin1String("on")
                                                                                    : QLatin1String("off"));
    return states.join(QLatin1String(", "));
}

QString layers(QObject *scene)
{
    QList<QGraphicsObject *> list;
    // Called by name, so the scene's own class need not be known here. If the call fails, the list
    // stays empty and the result is "none".
    QMetaObject::invokeMethod(scene, "layers", Q_RETURN_ARG(QList<QGraphicsObject *>, list));
    QStringList names;
    for (QGraphicsObject *layer : list)
        names << QStringLiteral("%1 (%2 items)").arg(layer->property("name").toString()).arg(layer->childItems().size());
    // Sorting makes the text independent of the order in which the scene returns its layers.
    names.sort();
    return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1String(", "));
}

} // namespace

QString kernelReport(Road::Kernel &kernel)
{
    QString text;
    text += QStringLiteral("Road workstation kernel %1\n").arg(kernel.property("moduleVersion").toString());

    const QObjectList plugins = kernel.plugins();
    text += QStringLiteral("Plug-ins (%1):\n").arg(plugins.size());
    for (const QObject *plugin : plugins) {
        // Both texts go into one arg() call, so a "%2" inside the first could not be mistaken for
        // a placeholder.
        text += QStringLiteral("  %1 from %2\n").arg(kernel.objectClassName(const_cast<QObject *>(plugin)),
                                                    plugin->property("plugin_dir").toString());
        const QString states = features(plugin);
        if (!states.isEmpty())
            text += QStringLiteral("    features: %1\n").arg(states);
    }

    // The model, scene and wallet pointers are used below as they come, so the kernel must have
    // all three, and its wallet must be a UserWallet.
    auto *model = kernel.property("itemModel").value<QObject *>();
    auto *scene = kernel.property("graphicsScene").value<QObject *>();
    auto *wallet = qobject_cast<UserWallet *>(kernel.wallet());
    const QStringList sections = model->property("sections").toStringList();
    text += QStringLiteral("Services:\n");
    // rowCount() without a parent counts the top-level rows only, whereas items() on the scene
    // further down includes child items too.
    text += QStringLiteral("  itemModel       %1, %2 rows, sections: %3\n")
                .arg(QLatin1String(model->metaObject()->className()))
                .arg(kernel.itemModel()->rowCount())
                .arg(sections.isEmpty() ? QStringLiteral("none") : sections.join(QLatin1String(", ")));
    text += QStringLiteral("  selectionModel  %1\n").arg(QLatin1String(kernel.selectionModel()->metaObject()->className()));
    text += QStringLiteral("  graphicsScene   %1, %2 items, layers: %3\n")
                .arg(QLatin1String(scene->metaObject()->className()))
                .arg(kernel.graphicsScene()->items().size())
                .arg(layers(scene));
    text += QStringLiteral("  wallet          %1, %2\n")
                .arg(QLatin1String(wallet->metaObject()->className()),
                     wallet->isLocked() ? QStringLiteral("locked") : QStringLiteral("unlocked"));
    return text;
}
