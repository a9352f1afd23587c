#include "selection/selectionfixture.h"
#include <road/objecttreeitem.h>

#include <QtCore/QRandomGenerator>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROAD_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ROAD_SOAK_ASAN 1
#endif

#if defined(ROAD_SOAK_ASAN)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the program holds on the heap. AddressSanitizer replaces malloc, so glibc's figures
// stay still under it; its own count of live allocations means the same there.
qint64 heapInUse()
{
#if defined(ROAD_SOAK_ASAN)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

// A script's ready-made row that also tells of its changes.
class SoakTreeItem : public ObjectTreeItem
{
    Q_OBJECT

public:
    SoakTreeItem(const QString &id, QObject *parent = nullptr)
        : ObjectTreeItem(parent)
    {
        setProperty("id", id);
        setProperty("type", QStringLiteral("tree item"));
    }

    void touch(int round)
    {
        setProperty("description", QStringLiteral("round %1").arg(round));
        Q_EMIT stateChanged();
    }

Q_SIGNALS:
    void stateChanged();
};

// A plug-in's map object with two extra rows, which tells of its changes.
class SoakMapObject : public MapObject
{
    Q_OBJECT

public:
    using MapObject::MapObject;

    Q_INVOKABLE QVariant modelProperty(int column, int role, int index) const
    {
        if (index >= 2 || role != Qt::DisplayRole)
            return QVariant();
        return QStringLiteral("%1 %2:%3 r%4").arg(objectName()).arg(index).arg(column).arg(round);
    }

    void touch(int newRound)
    {
        round = newRound;
        Q_EMIT stateChanged();
    }

    int round = 0;

Q_SIGNALS:
    void stateChanged();
};

const QStringList sections = {QStringLiteral("Soak/A"), QStringLiteral("Soak/B/C"), QStringLiteral("Other")};

} // namespace

class TstSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void memoryAndReferencesHoldOverManyCycles();

private:
    void cycle(int round);
    // Closes the second view as a host does, its proxy (and with it its selection model) deleted
    // too, and opens a new one in its place.
    void replaceSecondView();
    // Every live object's back-references name nodes in the model at the rows they claim, and
    // (once deferred deletions ran) every object row of the model shows a live object.
    void checkReferences(bool deletionsDone);
    void collectObjectRows(const QModelIndex &parent, QObjectList *shown);

    QTemporaryDir home;
    KernelFixture f;
    QRandomGenerator random{20261222};
    std::vector<std::unique_ptr<QObject>> live;
};

void TstSoak::initTestCase()
{
    KernelFixture::prepareEnvironment(home);
}

void TstSoak::init()
{
    f.start();
}

void TstSoak::cleanup()
{
    live.clear();
    f.stop();
}

void TstSoak::collectObjectRows(const QModelIndex &parent, QObjectList *shown)
{
    for (int row = 0; row < f.model->rowCount(parent); ++row) {
        const QModelIndex index = f.model->index(row, 0, parent);
        if (qobject_cast<Road::ItemObj *>(f.model->item(index))) {
            QObject *object = index.data(Qt::UserRole).value<QObject *>();
            if (!object) {
                QTest::qFail("an object row shows no live object", __FILE__, __LINE__);
                return;
            }
            shown->append(object);
        }
        collectObjectRows(index, shown);
    }
}

void TstSoak::checkReferences(bool deletionsDone)
{
    QObjectList objects;
    for (const auto &object : live)
        objects << object.get() << object->findChildren<QObject *>();
    for (QObject *object : qAsConst(objects)) {
        QObjectList nodes;
        if (QObject *latest = object->property("modelItemObject").value<QObject *>())
            nodes << latest;
        const QVariantList all = object->property("modelItemObjects").toList();
        for (const QVariant &node : all)
            nodes << node.value<QObject *>();
        for (QObject *named : qAsConst(nodes)) {
            auto *node = qobject_cast<Road::ItemObj *>(named);
            QVERIFY2(node, qPrintable(object->objectName()));
            QCOMPARE(node->object(), object);
            const QModelIndex index = node->modelIndex(0);
            QVERIFY2(index.isValid(), "a back-reference names a node outside the model");
            QCOMPARE(f.model->item(f.model->index(index.row(), 0, index.parent())), static_cast<Road::ItemModel::Item *>(node));
        }
    }
    if (!deletionsDone)
        return;
    QObjectList shown;
    collectObjectRows(QModelIndex(), &shown);
    for (QObject *object : qAsConst(shown))
        QVERIFY2(objects.contains(object), "a row shows an object that is not among the live ones");
}

void TstSoak::replaceSecondView()
{
    f.testers.pop_back();
    delete f.views.back()->model();
    f.views.pop_back();
    f.addView();
}

void TstSoak::cycle(int round)
{
    const int count = 24;
    std::vector<QObjectList> perSection(sections.size());
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("r%1o%2").arg(round).arg(i);
        QObject *object;
        if (i % 2 == 0) {
            auto *item = new SoakTreeItem(name);
            new SoakTreeItem(name + QStringLiteral(".child"), item);
            object = item;
        } else {
            object = new SoakMapObject(name, f.scene, i % 4 == 1);
        }
        live.emplace_back(object);
        perSection[size_t(i % sections.size())].append(object);
    }
    for (int s = 0; s < sections.size(); ++s)
        f.model->addObjects(sections[s], perSection[size_t(s)]);
    // A second row for one object, under another object's row.
    f.model->addObject(live[2].get(), live[1].get());

    for (int r = 0; r < 60; ++r) {
        QObject *object = live[random.bounded(int(live.size()))].get();
        switch (random.bounded(6)) {
        case 0:
        case 1:
            if (auto *item = qobject_cast<SoakTreeItem *>(object))
                item->touch(r);
            else
                static_cast<SoakMapObject *>(object)->touch(r);
            break;
        case 2:
            f.clickInView(0, object);
            break;
        case 3:
            f.clickInView(1, object, QItemSelectionModel::Select);
            break;
        case 4:
            if (auto *map = qobject_cast<SoakMapObject *>(object))
                map->item->setSelected(!map->item->isSelected());
            break;
        case 5:
            f.scene->clearSelection();
            break;
        }
    }
    QCoreApplication::processEvents();
    checkReferences(true);

    // Gone in a random order, some taken out of the model first, the rest by destruction alone.
    std::shuffle(live.begin(), live.end(), random);
    while (!live.empty()) {
        if (random.bounded(3) == 0)
            f.model->removeObject(sections[random.bounded(sections.size())], live.back().get());
        live.pop_back();
        if (random.bounded(4) == 0) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            checkReferences(true);
        } else {
            checkReferences(false);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    checkReferences(true);
    replaceSecondView();
}

void TstSoak::memoryAndReferencesHoldOverManyCycles()
{
#if defined(ROAD_SOAK_ASAN)
    // Every allocation costs many times more under the sanitizer, with full stack traces some
    // fifty times more: a short run there, where LeakSanitizer also finds what nothing holds.
    const int cycles = 10;
    const int warmUp = 3;
    const int printEvery = 1;
#else
    const int cycles = 600;
    const int warmUp = 30;
    const int printEvery = 50;
#endif
    qint64 warm = 0;
    for (int round = 0; round < cycles && !QTest::currentTestFailed(); ++round) {
        cycle(round);
        const qint64 heap = heapInUse();
        if (round == warmUp - 1)
            warm = heap;
        if (round % printEvery == printEvery - 1 || round == warmUp - 1)
            qInfo("cycle %d: %lld bytes in use", round + 1, heap);
    }
    QVERIFY(!QTest::currentTestFailed());
    // Each cycle leaves nothing behind: sections only, and no selection.
    QCOMPARE(f.model->rowCount(), 2);
    QVERIFY(f.shared->selectedIndexes().isEmpty());
    QVERIFY(f.scene->selectedItems().isEmpty());

    const qint64 end = heapInUse();
    qInfo("after warm-up (%d cycles) %lld bytes, after %d cycles %lld bytes: %+.1f bytes per cycle", warmUp, warm,
          cycles, end, double(end - warm) / (cycles - warmUp));
    // A few kilobytes for what Qt's caches and hash tables settle on; a leak of even one small
    // allocation per cycle exceeds it over the run.
    QVERIFY2(end - warm < 16 * 1024, qPrintable(QString::number(end - warm)));
}

int main(int argc, char **argv)
{
#if !defined(ROAD_SOAK_ASAN)
    // glibc's per-thread cache keeps freed blocks that mallinfo2 counts as in use, and it fills
    // slowly over a long run; without it the figure follows the program's own allocations.
    const QByteArray tunables = qgetenv("GLIBC_TUNABLES");
    if (!tunables.contains("glibc.malloc.tcache_count=0")) {
        qputenv("GLIBC_TUNABLES", tunables + (tunables.isEmpty() ? "" : ":") + "glibc.malloc.tcache_count=0");
        execv("/proc/self/exe", argv);
    }
#endif
    QApplication app(argc, argv);
    TstSoak test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soak.moc"
