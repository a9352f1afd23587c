/*
 * Fills the workstation with a small example town: roads as plain graphics items, and detectors
 * and signals as child objects that can appear both in the tree and on the map. Setting
 * "plugin_dir" on the plug-in triggers start(), which takes the model and the scene from the
 * kernel's properties and calls both through invokeMethod(), so either may be absent. The feature
 * flags must be set before that moment, because start() does its work once and reads them only
 * there. Afterwards a one-second timer has advance() step the devices, which share one random
 * generator.
 */
#include "trafficplugin.h"

#include "detector.h"
#include "trafficsignal.h"

#include <QtCore/QEvent>
#include <QtCore/QLineF>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtWidgets/QGraphicsObject>
#include <QtWidgets/QGraphicsPathItem>

namespace {

// The values index the list that roads() returns, since start() finds a site's path with
// paths.at(site.road). Both must keep the same order: a road inserted into only one of them would
// put devices beside the wrong road.
enum RoadIndex { RingRoad, NorthAvenue, SouthAvenue, MarketStreet, StationRoad, HarbourRoad, AirportRoad };

struct Road
{
    QString name;
    QVector<QPointF> line;
};

QVector<Road> roads()
{
    // The ring road repeats its first point to close itself. It runs clockwise on the screen, so
    // side 1 of a site lies outside the ring and side -1 inside.
    return {
        {QStringLiteral("Ring road"),
         {{250, 150}, {650, 150}, {700, 300}, {650, 450}, {250, 450}, {200, 300}, {250, 150}}},
        {QStringLiteral("North avenue"), {{450, 20}, {450, 150}}},
        {QStringLiteral("South avenue"), {{450, 450}, {450, 580}}},
        {QStringLiteral("Market street"), {{200, 300}, {700, 300}}},
        {QStringLiteral("Station road"), {{450, 150}, {450, 450}}},
        {QStringLiteral("Harbour road"), {{30, 570}, {140, 520}, {250, 450}}},
        {QStringLiteral("Airport road"), {{870, 40}, {760, 100}, {650, 150}}},
    };
}

enum class Kind { Detector, Signal };

// A device's place: a fraction of the way along a road, on its left (1) or right (-1) side as
// seen along the road's drawing direction.
struct Site
{
    Kind kind;
    const char *id;
    const char *zone;
    RoadIndex road;
    // From 0 to 1, by length over the whole road: 0.07 of the ring road's roughly 1432 units is
    // about 100, which gives the point (350, 150).
    qreal at;
    int side;
    const char *description;
};

const Site sites[] = {
    {Kind::Detector, "D-N01", "North", NorthAvenue, 0.35, 1, "North avenue, southbound"},
    {Kind::Detector, "D-N02", "North", NorthAvenue, 0.65, -1, "North avenue, northbound"},
    {Kind::Detector, "D-N03", "North", RingRoad, 0.07, 1, "Ring road north, eastbound"},
    {Kind::Detector, "D-N04", "North", RingRoad, 0.21, -1, "Ring road north, westbound"},
    {Kind::Detector, "D-N05", "North", AirportRoad, 0.4, 1, "Airport road, inbound"},
    {Kind::Signal, "S-N01", "North", RingRoad, 0.125, 1, "Ring road at North avenue"},
    {Kind::Signal, "S-N02", "North", AirportRoad, 0.92, 1, "Airport road at Ring road"},
    {Kind::Signal, "S-N03", "North", StationRoad, 0.06, 1, "Station road at Ring road north"},
    {Kind::Detector, "D-S01", "South", SouthAvenue, 0.45, 1, "South avenue, southbound"},
    {Kind::Detector, "D-S02", "South", RingRoad, 0.57, -1, "Ring road south, westbound"},
    {Kind::Detector, "D-S03", "South", RingRoad, 0.71, 1, "Ring road south, eastbound"},
    {Kind::Detector, "D-S04", "South", HarbourRoad, 0.45, -1, "Harbour road, inbound"},
    {Kind::Signal, "S-S01", "South", RingRoad, 0.655, 1, "Ring road at South avenue"},
    {Kind::Signal, "S-S02", "South", HarbourRoad, 0.93, 1, "Harbour road at Ring road"},
    {Kind::Signal, "S-S03", "South", SouthAvenue, 0.08, 1, "South avenue at Ring road"},
    {Kind::Detector, "D-C01", "Centre", MarketStreet, 0.15, 1, "Market street west, eastbound"},
    {Kind::Detector, "D-C02", "Centre", MarketStreet, 0.85, -1, "Market street east, westbound"},
    {Kind::Detector, "D-C03", "Centre", StationRoad, 0.3, -1, "Station road, southbound"},
    {Kind::Detector, "D-C04", "Centre", StationRoad, 0.7, 1, "Station road, northbound"},
    {Kind::Signal, "S-C01", "Centre", MarketStreet, 0.45, 1, "Market street at Station road, west"},
    {Kind::Signal, "S-C02", "Centre", MarketStreet, 0.55, -1, "Market street at Station road, east"},
    {Kind::Signal, "S-C03", "Centre", MarketStreet, 0.04, -1, "Market street at Ring road west"},
    {Kind::Signal, "S-C04", "Centre", MarketStreet, 0.96, 1, "Market street at Ring road east"},
};

// start() compares these texts with each site's zone, so a site whose zone is not listed here gets
// no object.
const char *const zones[] = {"North", "South", "Centre"};

// Symbols stand beside the road, not on it: the "Roads" layer, added first, lies above the others.
QPointF besideRoad(const QPainterPath &road, const Site &site)
{
    const qreal distance = site.kind == Kind::Detector ? 14 : 18;
    // Qt counts both angles counter-clockwise on the screen, so adding 90 degrees turns to the
    // left of the road. D-C01 sits at 0.15 of Market street, the point (275, 300), where the
    // road's angle is 0; 14 units at 90 degrees lead to (275, 286), just above the road.
    const qreal across = road.angleAtPercent(site.at) + 90 * site.side;
    return road.pointAtPercent(site.at) + QLineF::fromPolar(distance, across).p2();
}

QGraphicsObject *addLayer(QObject *scene, const QString &name)
{
    // Stays null when there is no scene or the call fails; start() then leaves out what belongs on
    // that layer.
    QGraphicsObject *layer = nullptr;
    if (scene)
        QMetaObject::invokeMethod(scene, "addLayer", Q_RETURN_ARG(QGraphicsObject *, layer),
                                  Q_ARG(QString, name));
    return layer;
}

void addItem(QGraphicsObject *layer, QGraphicsItem *item)
{
    QMetaObject::invokeMethod(layer, "addItem", Q_ARG(QGraphicsItem *, item));
}

} // namespace

TrafficPlugin::TrafficPlugin(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &TrafficPlugin::advance);
}

bool TrafficPlugin::event(QEvent *event)
{
    // The kernel sets "plugin_dir" right after it made itself our parent: the moment to start.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "plugin_dir" && parent())
        start(parent());
    return QObject::event(event);
}

void TrafficPlugin::start(QObject *kernel)
{
    // The property can change again later; a second pass would add the layers and devices twice.
    if (m_started)
        return;
    m_started = true;
    auto *model = kernel->property("itemModel").value<QObject *>();
    auto *scene = kernel->property("graphicsScene").value<QObject *>();

    QVector<QPainterPath> paths;
    QGraphicsObject *roadLayer = addLayer(scene, QStringLiteral("Roads"));
    for (const Road &road : roads()) {
        QPainterPath path;
        path.addPolygon(QPolygonF(road.line));
        // Kept even when there is no road layer: the device symbols are placed from these paths,
        // and skipping one would shift the indices.
        paths.append(path);
        if (!roadLayer)
            continue;
        // Owned by the scene: a road carries no object that could outlive it.
        auto *item = new QGraphicsPathItem(path);
        // A width of 8 covers 4 units on each side of the line. A signal's symbol reaches at most
        // 13.4 units from its centre, to a corner, so at a distance of 18 it stays off the stretch
        // of road it stands beside.
        item->setPen(QPen(QColor(150, 150, 150), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        item->setToolTip(road.name);
        addItem(roadLayer, item);
    }
    // A feature that is switched off leaves no empty layer behind.
    QGraphicsObject *detectorLayer = m_detectors ? addLayer(scene, QStringLiteral("Detectors")) : nullptr;
    QGraphicsObject *signalLayer = m_signals ? addLayer(scene, QStringLiteral("Signals")) : nullptr;

    // The outer loop goes by zone so that each zone's devices reach the model in a single
    // addObjects() call.
    for (const char *zone : zones) {
        QObjectList objects;
        for (const Site &site : sites) {
            const bool detector = site.kind == Kind::Detector;
            if (qstrcmp(site.zone, zone) != 0 || !(detector ? m_detectors : m_signals))
                continue;
            const QString id = QLatin1String(site.id);
            const QString description = QLatin1String(site.description);
            TrafficObject *object = nullptr;
            // The plug-in is the parent of the devices: it deletes them, and advance() finds them
            // among its direct children.
            if (detector)
                object = new Detector(id, description, m_random, this);
            else
                object = new TrafficSignal(id, description, m_random, this);
            objects.append(object);
            // Without a layer the device gets no symbol, but it is still listed and stepped.
            if (QGraphicsObject *layer = detector ? detectorLayer : signalLayer)
                addItem(layer, object->createSymbol(besideRoad(paths.at(site.road), site)));
        }
        if (model && !objects.isEmpty())
            QMetaObject::invokeMethod(model, "addObjects",
                                      Q_ARG(QString, QStringLiteral("Zones/") + QLatin1String(zone)),
                                      Q_ARG(QObjectList, objects));
    }
    // The timer is a member without a parent, so it does not count as a child: with both features
    // off there are no devices and it stays stopped.
    if (!children().isEmpty())
        m_timer.start(1000);
}

void TrafficPlugin::advance()
{
    // The devices are looked up afresh: a script may have deleted one.
    const QList<TrafficObject *> objects = findChildren<TrafficObject *>(QString(), Qt::FindDirectChildrenOnly);
    for (TrafficObject *object : objects)
        object->advance(m_random);
}
