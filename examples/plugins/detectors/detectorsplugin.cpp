/*
 * Creates three fixed detectors once the kernel has adopted the plug-in, and offers each one to
 * the tree and the map. event() waits for the "plugin_dir" property and passes the parent to
 * start(), which fetches the services as plain QObjects and calls them by method name. The `tree`
 * and `map` switches are read only in start(), so they have to be set before "plugin_dir".
 */
#include "detectorsplugin.h"

#include <road/objecttreeitem.h>

#include <QtCore/QEvent>
#include <QtWidgets/QGraphicsEllipseItem>
#include <QtWidgets/QGraphicsObject>

namespace {

struct Detector
{
    const char *id;
    const char *description;
    const char *zone;
    QPointF position;
};

const Detector detectors[] = {
    {"D-101", "Ring road, northbound", "North", {40, 20}},
    {"D-102", "Ring road, southbound", "North", {40, 60}},
    {"D-201", "Harbour tunnel entry", "Harbour", {160, 110}},
};

} // namespace

DetectorsPlugin::DetectorsPlugin(QObject *parent)
    : QObject(parent)
{
}

bool DetectorsPlugin::event(QEvent *event)
{
    // The kernel sets "plugin_dir" right after it made itself our parent: the moment to start.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "plugin_dir" && parent())
        start(parent());
    return QObject::event(event);
}

void DetectorsPlugin::start(QObject *kernel)
{
    // A later change of "plugin_dir" would come here again; the filled list stops a second set of
    // detectors.
    if (!m_detectors.isEmpty())
        return;
    auto *model = kernel->property("itemModel").value<QObject *>();
    auto *scene = kernel->property("graphicsScene").value<QObject *>();

    // Stays null when the map is switched off or there is no scene, so the loop needs to test only
    // this pointer.
    QGraphicsObject *layer = nullptr;
    if (m_map && scene)
        QMetaObject::invokeMethod(scene, "addLayer", Q_RETURN_ARG(QGraphicsObject *, layer),
                                  Q_ARG(QString, QStringLiteral("Detectors")));

    for (const Detector &detector : detectors) {
        // The plug-in owns the item, whichever features are on.
        auto *item = new ObjectTreeItem(this);
        item->setObjectName(QLatin1String(detector.id));
        item->setProperty("id", QLatin1String(detector.id));
        item->setProperty("description", QLatin1String(detector.description));
        item->setProperty("type", tr("Detector"));
        item->setProperty("toolTip", QLatin1String(detector.description));
        m_detectors.append(item);

        // D-201, for example, goes to the section "Detectors/Harbour".
        if (m_tree && model)
            QMetaObject::invokeMethod(model, "addObjects",
                                      Q_ARG(QString, QStringLiteral("Detectors/") + QLatin1String(detector.zone)),
                                      Q_ARG(QObjectList, QObjectList{item}));
        if (layer) {
            auto *symbol = new QGraphicsEllipseItem(QRectF(-6, -6, 12, 12));
            symbol->setPos(detector.position);
            symbol->setFlag(QGraphicsItem::ItemIsSelectable);
            // Key 0 links the symbol to its object, so that a selection on the map can find the
            // tree row.
            symbol->setData(0, QVariant::fromValue<QObject *>(item));
            QMetaObject::invokeMethod(layer, "addItem", Q_ARG(QGraphicsItem *, symbol));
        }
    }
}
