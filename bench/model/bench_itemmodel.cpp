// The tree binds eagerly and asks its objects on every data request, without caching: these
// measure what a plug-in that fills a large section, and a view that repaints it, pay for that.
#include <road/itemmodel.h>
#include <road/objecttreeitem.h>

#include <QtTest/QtTest>

#include <memory>
#include <vector>

class BenchItemModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bindAndRemove_data();
    void bindAndRemove();
    void readAllCells();

private:
    static std::vector<std::unique_ptr<ObjectTreeItem>> makeItems(int count, int children);
};

// Top-level items belong to the returned vector and must outlive the plain pointers taken from
// them. No item gets a type here, which readAllCells counts on.
std::vector<std::unique_ptr<ObjectTreeItem>> BenchItemModel::makeItems(int count, int children)
{
    std::vector<std::unique_ptr<ObjectTreeItem>> items;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<ObjectTreeItem>();
        item->setProperty("id", QStringLiteral("D-%1").arg(i));
        item->setProperty("description", QStringLiteral("Detector %1").arg(i));
        // Owned by its parent item, so it goes when the vector drops that item.
        for (int c = 0; c < children; ++c)
            new ObjectTreeItem(item.get());
        items.push_back(std::move(item));
    }
    return items;
}

void BenchItemModel::bindAndRemove_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("children");
    QTest::newRow("1000 rows") << 1000 << 0;
    QTest::newRow("1000 rows with 4 children") << 1000 << 4;
}

void BenchItemModel::bindAndRemove()
{
    QFETCH(int, count);
    QFETCH(int, children);
    const auto items = makeItems(count, children);
    QObjectList objects;
    for (const auto &item : items)
        objects.append(item.get());

    Road::ItemModel model;
    // Every pass binds the same objects again, so removal has to release them completely.
    // QBENCHMARK does not return to an event loop between passes; without the explicit delivery,
    // deferred deletions would pile up and their cost would go uncounted.
    QBENCHMARK {
        model.addObjects(QStringLiteral("Zone/North"), objects);
        model.removeAllSections();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Zero top-level rows means that Zone has gone too, not just North below it.
    QCOMPARE(model.rowCount(), 0);
}

void BenchItemModel::readAllCells()
{
    const auto items = makeItems(1000, 0);
    QObjectList objects;
    for (const auto &item : items)
        objects.append(item.get());
    // Declared after the items, so the model is destroyed while they still exist.
    Road::ItemModel model;
    model.addObjects(QStringLiteral("Zone"), objects);
    const QModelIndex zone = model.index(0, 0);
    QCOMPARE(model.rowCount(zone), 1000);

    int filled = 0;
    // The body may run many times for one measurement, so the count starts again in each pass; two
    // passes would otherwise give 4000.
    QBENCHMARK {
        filled = 0;
        for (int row = 0; row < 1000; ++row) {
            for (int column = 0; column < 3; ++column)
                filled += model.data(model.index(row, column, zone)).isValid();
        }
    }
    // 1000 rows of 3 cells make 3000 reads, but only id and description have a value: 2 * 1000.
    QCOMPARE(filled, 2000);
}

QTEST_MAIN(BenchItemModel)
#include "bench_itemmodel.moc"
