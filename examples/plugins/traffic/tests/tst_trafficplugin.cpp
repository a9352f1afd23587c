/*
 * Runs the traffic plug-in inside a real kernel and checks that tree, map and selection agree
 * about its devices. Each test calls startKernel(), which writes the feature switches to the
 * settings before the kernel reads them, and cleanup() takes the kernel down again. The helpers
 * device() and symbol() lead from an id to the object and on to its map item, using object names,
 * properties and item data, so the test needs none of the plug-in's own types.
 */
#include <road/kernel.h>

#include <QtCore/QSettings>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsObject>

#include <memory>

// The example plug-in as the workstation gets it: loaded from the "plugins" folder by the kernel,
// reached by names only. Shows what the workstation's scripts cannot reach: the features switched
// off, and devices and map symbols that go in either order while selected.
class TestTrafficPlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void features_data();
    void features();
    void selectionFollowsBothWays();
    void deviceDeletedWhileSelected();
    void symbolsDeletedFirst();

private:
    void startKernel(bool detectorsOn = true, bool signalsOn = true);
    QObject *device(const QString &id) const;
    QList<QGraphicsItem *> symbols() const;
    QGraphicsItem *symbol(const QObject *device) const;

    std::unique_ptr<Road::Kernel> m_kernel;
};

void TestTrafficPlugin::initTestCase()
{
    // startKernel() opens its settings under these same names, which also keep them apart from
    // those of other programs.
    QCoreApplication::setOrganizationName(QStringLiteral("RoadExamples"));
    QCoreApplication::setApplicationName(QStringLiteral("TrafficPluginTest"));
}

// Runs after every test function and every data row, so each starts without a kernel. The deferred
// deletes are sent by hand, because none of the tests returns to an event loop that would deliver
// them.
void TestTrafficPlugin::cleanup()
{
    m_kernel.reset();
    // The kernel's services go over the next two passes of the event loop.
    for (int pass = 0; pass < 2; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Both features are on by default; only features() switches them off.
void TestTrafficPlugin::startKernel(bool detectorsOn, bool signalsOn)
{
    {
        // The inner block destroys the QSettings object, which writes the values out before the
        // kernel is constructed.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                           QCoreApplication::applicationName());
        settings.beginGroup(QStringLiteral("PluginLoader"));
        settings.setValue(QStringLiteral(TRAFFIC_PLUGIN_FILE), QStringLiteral("y"));
        // Each feature has its own key, the plug-in's file name plus a suffix, and is stored as
        // the text "y" or "n".
        settings.setValue(QStringLiteral(TRAFFIC_PLUGIN_FILE ".detectors"), detectorsOn ? "y" : "n");
        settings.setValue(QStringLiteral(TRAFFIC_PLUGIN_FILE ".signals"), signalsOn ? "y" : "n");
    }
    m_kernel = std::make_unique<Road::Kernel>();
    QVERIFY(m_kernel->plugin(QStringLiteral("TrafficPlugin")));
}

QObject *TestTrafficPlugin::device(const QString &id) const
{
    // The devices are direct children of the plug-in and carry their id as object name.
    return m_kernel->plugin(QStringLiteral("TrafficPlugin"))->findChild<QObject *>(id, Qt::FindDirectChildrenOnly);
}

QList<QGraphicsItem *> TestTrafficPlugin::symbols() const
{
    QList<QGraphicsItem *> found;
    const QList<QGraphicsItem *> items = m_kernel->graphicsScene()->items();
    // An item counts as a device symbol when its data under key 0 holds an object; items without
    // one are left out.
    for (QGraphicsItem *item : items)
        if (item->data(0).value<QObject *>())
            found.append(item);
    return found;
}

// Compares pointers only and gives null when no item on the map names the device.
QGraphicsItem *TestTrafficPlugin::symbol(const QObject *device) const
{
    const QList<QGraphicsItem *> all = symbols();
    for (QGraphicsItem *item : all)
        if (item->data(0).value<QObject *>() == device)
            return item;
    return nullptr;
}

void TestTrafficPlugin::features_data()
{
    QTest::addColumn<bool>("detectorsOn");
    QTest::addColumn<bool>("signalsOn");
    QTest::addColumn<QStringList>("layers");
    QTest::addColumn<int>("detectors");
    QTest::addColumn<int>("signalHeads");

    const QString roads = QStringLiteral("Roads");
    const QString detectors = QStringLiteral("Detectors");
    const QString signalLayer = QStringLiteral("Signals");
    // The numbers are the expected counts of detectors and signal heads. "Roads" is in every row,
    // as it depends on neither feature.
    QTest::newRow("both") << true << true << QStringList{roads, detectors, signalLayer} << 13 << 10;
    QTest::newRow("detectors only") << true << false << QStringList{roads, detectors} << 13 << 0;
    QTest::newRow("signals only") << false << true << QStringList{roads, signalLayer} << 0 << 10;
    QTest::newRow("neither") << false << false << QStringList{roads} << 0 << 0;
}

void TestTrafficPlugin::features()
{
    QFETCH(bool, detectorsOn);
    QFETCH(bool, signalsOn);
    QFETCH(QStringList, layers);
    QFETCH(int, detectors);
    QFETCH(int, signalHeads);
    startKernel(detectorsOn, signalsOn);

    // Layers listed from the top down: the scene puts each new one below the ones before it.
    QList<QGraphicsObject *> found;
    // The return type is matched by name at run time, so a mismatch makes the call itself fail;
    // hence the QVERIFY around it.
    QVERIFY(QMetaObject::invokeMethod(m_kernel->graphicsScene(), "layers",
                                      Q_RETURN_ARG(QList<QGraphicsObject *>, found)));
    // Highest z value first, which by the rule above is the order in which the layers were added.
    std::sort(found.begin(), found.end(),
              [](QGraphicsObject *a, QGraphicsObject *b) { return a->zValue() > b->zValue(); });
    QStringList names;
    for (QGraphicsObject *layer : qAsConst(found))
        names << layer->property("name").toString();
    QCOMPARE(names, layers);

    // Every device is in the tree under its zone and on the map as a symbol of its own kind's layer.
    QMap<QByteArray, int> inTree;
    QAbstractItemModel *model = m_kernel->itemModel();
    const QModelIndex zones = model->index(0, 0);
    // With both features off there is no top-level row. `zones` is then an invalid index, which
    // stands for the root, so the loop below finds 0 rows and does not run.
    QCOMPARE(model->rowCount(), detectors + signalHeads > 0 ? 1 : 0);
    for (int zone = 0; zone < model->rowCount(zones); ++zone) {
        const QModelIndex section = model->index(zone, 0, zones);
        // Zones are compared by position, so their order in the tree is checked along with their
        // names.
        QCOMPARE(section.data(Qt::EditRole).toString(),
                 (QStringList{QStringLiteral("North"), QStringLiteral("South"), QStringLiteral("Centre")}.at(zone)));
        for (int row = 0; row < model->rowCount(section); ++row) {
            // The tree gives the object itself, and symbol() searches the map for that same
            // pointer: both places have to show one shared object, not two with equal ids.
            QObject *object = model->index(row, 0, section).data(Qt::UserRole).value<QObject *>();
            QVERIFY(object);
            QGraphicsItem *item = symbol(object);
            QVERIFY(item);
            QVERIFY(item->flags() & QGraphicsItem::ItemIsSelectable);
            // The class name as text tells the kinds apart; whatever is not a "Detector" has to
            // lie on the layer "Signals".
            const QByteArray kind = object->metaObject()->className();
            QCOMPARE(item->parentItem()->toGraphicsObject()->property("name").toString(),
                     kind == "Detector" ? QStringLiteral("Detectors") : QStringLiteral("Signals"));
            ++inTree[kind];
        }
    }
    // value() gives 0 for a kind that was never counted, which is what the rows with a feature
    // switched off expect.
    QCOMPARE(inTree.value("Detector"), detectors);
    QCOMPARE(inTree.value("TrafficSignal"), signalHeads);
    // The loop went from the tree to the map; equal totals also rule out symbols that have no row
    // in the tree.
    QCOMPARE(symbols().size(), detectors + signalHeads);
}

void TestTrafficPlugin::selectionFollowsBothWays()
{
    startKernel();
    QObject *detector = device(QStringLiteral("D-C02"));
    QObject *signalHead = device(QStringLiteral("S-N01"));
    QVERIFY(detector && signalHead);
    // The string form of the signal is needed because `detector` is known here only as a QObject.
    QSignalSpy selectedChanged(detector, SIGNAL(selectedChanged(bool)));

    // First direction: the property selects the symbol and reaches the kernel's selection.
    // setProperty() returns true only for a declared property, so a misspelt name would fail here.
    QVERIFY(detector->setProperty("selected", true));
    QVERIFY(symbol(detector)->isSelected());
    QCOMPARE(m_kernel->selection(), QList<QObject *>{detector});
    // The symbol reports its new selection back to the object through itemChange(); a count of
    // exactly 1 shows that this echo does not emit a second signal.
    QCOMPARE(selectedChanged.size(), 1);
    QCOMPARE(selectedChanged.at(0).at(0).toBool(), true);

    // Second direction: clearing the selection on the map resets the property and adds exactly one
    // more signal.
    m_kernel->graphicsScene()->clearSelection();
    QCOMPARE(detector->property("selected").toBool(), false);
    QVERIFY(m_kernel->selection().isEmpty());
    QCOMPARE(selectedChanged.size(), 2);

    // The same two directions again for a signal head, this time starting from the map and ending
    // at the property.
    symbol(signalHead)->setSelected(true);
    QCOMPARE(signalHead->property("selected").toBool(), true);
    QCOMPARE(m_kernel->selection(), QList<QObject *>{signalHead});

    QVERIFY(signalHead->setProperty("selected", false));
    QVERIFY(m_kernel->graphicsScene()->selectedItems().isEmpty());
    QVERIFY(m_kernel->selection().isEmpty());
}

void TestTrafficPlugin::deviceDeletedWhileSelected()
{
    startKernel();
    QObject *doomed = device(QStringLiteral("D-C02"));
    QObject *other = device(QStringLiteral("D-N01"));
    QVERIFY(doomed && other);
    symbol(doomed)->setSelected(true);
    QCOMPARE(m_kernel->selection(), QList<QObject *>{doomed});
    // Counted before the deletion, so that the test can ask for exactly one symbol fewer.
    const int before = symbols().size();

    delete doomed;
    // Its symbol went with it: no item on the map still names it for the selection hub.
    QCOMPARE(symbols().size(), before - 1);
    QVERIFY(m_kernel->graphicsScene()->selectedItems().isEmpty());
    QVERIFY(m_kernel->selection().isEmpty());

    // The readings carry on without it.
    const QString reading = other->property("reading").toString();
    // A new reading is random and may repeat the same text, so the test waits for a visible
    // change, for at most 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(other->property("reading").toString() != reading, 10000);
}

void TestTrafficPlugin::symbolsDeletedFirst()
{
    startKernel();
    QObject *detector = device(QStringLiteral("D-C02"));
    QVERIFY(detector);
    symbol(detector)->setSelected(true);

    // Deletes every item while its device lives on. The destructor of MapSymbol clears the
    // device's pointer to it, which the steps below rely on.
    m_kernel->graphicsScene()->clear();
    QVERIFY(symbols().isEmpty());

    // Without its symbol the device still takes selections and readings, and later goes
    // without touching the symbol a second time.
    QVERIFY(detector->setProperty("selected", false));
    // The device stays selected to the end, so cleanup() takes it down while it is selected and
    // has no symbol.
    QVERIFY(detector->setProperty("selected", true));
    QCOMPARE(detector->property("selected").toBool(), true);
    const QString reading = detector->property("reading").toString();
    QTRY_VERIFY_WITH_TIMEOUT(detector->property("reading").toString() != reading, 10000);
}

// The graphics scene needs more than a QCoreApplication, so this main creates the full application
// object.
QTEST_MAIN(TestTrafficPlugin)
#include "tst_trafficplugin.moc"
