/*
 * Checks a proxy model that, when a selection model on its source changes, maps that model's whole
 * selection to proxy indexes and emits it with a selection command. Each test gets a fresh
 * five-row source, a selection model on it and the proxy, with the source selection's signal
 * connected to the proxy's slot. The tests select rows in the source and look at the emitted
 * selection, or apply it to a second selection model as a view would. Sorting, filtering and
 * hidden parents are varied, and calls that do not come from a selection model must have no
 * effect.
 */
#include "selection/sortfilterproxymodel.h"

#include <QtCore/QMetaMethod>
#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Sends a selectionChanged that looks like a selection model's, from an object that is none.
class ImpostorSender : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Has the same arguments as the selection model's own signal, so the proxy can tell the two
    // apart only by the sender.
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
};

} // namespace

class TestSortFilterProxyModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void metaObject();
    void mapsWholeSourceSelection_data();
    void mapsWholeSourceSelection();
    void rowsUnderHiddenParentsStayOut_data();
    void rowsUnderHiddenParentsStayOut();
    void hiddenRowsShowTheirNewChildren();
    void ignoresOtherSenders();

private:
    std::unique_ptr<QStandardItemModel> m_source;
    std::unique_ptr<QItemSelectionModel> m_sourceSelection;
    // Owned by m_source as its QObject parent, so it is never deleted directly.
    SortFilterProxyModel *m_proxy = nullptr;
    // Watches the proxy through each test and reports a failure when the model breaks the rules
    // for item models.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestSortFilterProxyModel::initTestCase()
{
    // For the spy on the command argument.
    qRegisterMetaType<QItemSelectionModel::SelectionFlags>();
}

void TestSortFilterProxyModel::init()
{
    m_source = std::make_unique<QStandardItemModel>(5, 2);
    // Texts run from "row 0" to "row 4"; the filters in the tests are written against them.
    for (int row = 0; row < 5; ++row)
        m_source->setItem(row, 0, new QStandardItem(QStringLiteral("row %1").arg(row)));
    m_sourceSelection = std::make_unique<QItemSelectionModel>(m_source.get());
    m_proxy = new SortFilterProxyModel(m_source.get());
    m_proxy->setSourceModel(m_source.get());
    m_tester = std::make_unique<QAbstractItemModelTester>(m_proxy);
    // Connected directly and not through a lambda, because the slot depends on the selection model
    // being its sender.
    connect(m_sourceSelection.get(), &QItemSelectionModel::selectionChanged,
            m_proxy, &SortFilterProxyModel::sourceModelSelectionChanged);
}

void TestSortFilterProxyModel::cleanup()
{
    // The order matters: the tester and the selection model refer to models that resetting
    // m_source destroys. The proxy goes with the source, so its pointer is merely cleared at the
    // end.
    m_tester.reset();
    m_sourceSelection.reset();
    m_source.reset();
    m_proxy = nullptr;
}

void TestSortFilterProxyModel::metaObject()
{
    const QMetaObject *meta = m_proxy->metaObject();
    QCOMPARE(meta->className(), "SortFilterProxyModel");
    QCOMPARE(meta->superClass(), &QSortFilterProxyModel::staticMetaObject);
    // One signal and one slot. Callers can reach them by name, so an added method or a changed
    // signature has to show up here.
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 2);

    // moc lists signals before slots, so the signal is at the offset and the slot right after it.
    const QMetaMethod signal = meta->method(meta->methodOffset());
    QCOMPARE(signal.methodType(), QMetaMethod::Signal);
    // Signatures are compared in normalized form, without const and reference signs.
    QCOMPARE(signal.methodSignature(), QByteArray("selectionChanged(QItemSelection,QItemSelectionModel::SelectionFlags)"));
    QCOMPARE(signal.parameterNames().at(1), QByteArray("command"));
    const QMetaMethod slot = meta->method(meta->methodOffset() + 1);
    QCOMPARE(slot.methodType(), QMetaMethod::Slot);
    QCOMPARE(slot.access(), QMetaMethod::Public);
    QCOMPARE(slot.methodSignature(), QByteArray("sourceModelSelectionChanged(QItemSelection,QItemSelection)"));
    QCOMPARE(signal.parameterType(0), qMetaTypeId<QItemSelection>());
    QCOMPARE(slot.parameterType(1), qMetaTypeId<QItemSelection>());
    QCOMPARE(m_proxy->parent(), m_source.get());
}

void TestSortFilterProxyModel::mapsWholeSourceSelection_data()
{
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("expectedSourceRows");

    QTest::newRow("unsorted, unfiltered") << false << QString() << QList<int>{0, 2, 4};
    QTest::newRow("sorted descending") << true << QString() << QList<int>{0, 2, 4};
    // The negative lookahead accepts any text except exactly "row 2", so of the selected rows 0, 2
    // and 4 only 0 and 4 can be mapped.
    QTest::newRow("row 2 filtered out") << false << QStringLiteral("^(?!row 2$)") << QList<int>{0, 4};
}

void TestSortFilterProxyModel::mapsWholeSourceSelection()
{
    QFETCH(bool, descending);
    QFETCH(QString, filter);
    QFETCH(QList<int>, expectedSourceRows);

    // Descending order reverses the rows: source row 4 becomes proxy row 0 and source row 0
    // becomes proxy row 4. Mapped back, the result must still be 0, 2 and 4.
    if (descending)
        m_proxy->sort(0, Qt::DescendingOrder);
    if (!filter.isEmpty())
        m_proxy->setFilterRegularExpression(filter);
    m_sourceSelection->select(m_source->index(0, 0), QItemSelectionModel::Select);
    m_sourceSelection->select(m_source->index(2, 0), QItemSelectionModel::Select);

    QSignalSpy mapped(m_proxy, &SortFilterProxyModel::selectionChanged);
    // The change is row 4 alone; the mapping is of everything selected.
    m_sourceSelection->select(m_source->index(4, 0), QItemSelectionModel::Select);
    QCOMPARE(mapped.count(), 1);
    const auto selection = mapped.at(0).at(0).value<QItemSelection>();
    const auto command = mapped.at(0).at(1).value<QItemSelectionModel::SelectionFlags>();
    // Select is 0x02 and Current is 0x10, together 0x12. The number pins the value itself, the
    // next line its meaning.
    QCOMPARE(int(command), 0x12);
    QCOMPARE(command, QItemSelectionModel::Select | QItemSelectionModel::Current);

    QList<int> sourceRows;
    const QModelIndexList indexes = selection.indexes();
    for (const QModelIndex &index : indexes) {
        QCOMPARE(index.model(), m_proxy);
        sourceRows.append(m_proxy->mapToSource(index).row());
    }
    // The order of the ranges follows the proxy and not the source, so it is evened out before
    // comparing.
    std::sort(sourceRows.begin(), sourceRows.end());
    QCOMPARE(sourceRows, expectedSourceRows);
}

void TestSortFilterProxyModel::rowsUnderHiddenParentsStayOut_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("fixedString");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<int>("expectedRows");

    // "row 1" holds "child", which holds "grandchild"; row 0 and the grandchild are selected.
    QTest::newRow("parent hidden") << QStringLiteral("^(?!child$)") << false << false << 1;
    // "child" and "grandchild" both pass this filter, but with "row 1" hidden neither can be
    // reached, so row 0 alone remains.
    QTest::newRow("grandparent hidden") << QStringLiteral("^(?!row 1$)") << false << false << 1;
    // "row 0" contains no "d" and is hidden. "grandchild" does match, but it sits under "row 1",
    // which does not, so nothing is left.
    QTest::newRow("fixed string, both rows hidden") << QStringLiteral("d") << true << false << 0;
    QTest::newRow("nothing hidden") << QString() << false << false << 2;
    // "row 1" and "child" do not match, yet recursive filtering keeps them because a descendant
    // does. Row 0 and the grandchild are therefore both reachable.
    QTest::newRow("recursive keeps the path") << QStringLiteral("^(row 0|grandchild)$") << false << true << 2;
}

void TestSortFilterProxyModel::rowsUnderHiddenParentsStayOut()
{
    QFETCH(QString, filter);
    QFETCH(bool, fixedString);
    QFETCH(bool, recursive);
    QFETCH(int, expectedRows);

    auto *child = new QStandardItem(QStringLiteral("child"));
    child->appendRow(new QStandardItem(QStringLiteral("grandchild")));
    m_source->item(1)->appendRow(child);
    m_proxy->setRecursiveFilteringEnabled(recursive);
    if (fixedString)
        m_proxy->setFilterFixedString(filter);
    else
        m_proxy->setFilterRegularExpression(filter);
    // Plays the part of a view's selection model, and takes each emitted selection with its
    // command.
    QItemSelectionModel viewSelection(m_proxy);
    connect(m_proxy, &SortFilterProxyModel::selectionChanged, &viewSelection,
            qOverload<const QItemSelection &, QItemSelectionModel::SelectionFlags>(&QItemSelectionModel::select));

    m_sourceSelection->select(m_source->index(0, 0), QItemSelectionModel::Select);
    m_sourceSelection->select(child->child(0)->index(), QItemSelectionModel::Select);
    QCOMPARE(viewSelection.selectedIndexes().size(), expectedRows);
    // Every row the view holds is one it can reach from its root.
    for (const QModelIndex &index : viewSelection.selectedIndexes()) {
        // Climbs to the top-level ancestor and asks the proxy for the same position. An index
        // under a hidden parent would lead to a top that the root does not give back.
        QModelIndex up = index;
        while (up.parent().isValid())
            up = up.parent();
        QCOMPARE(m_proxy->index(up.row(), up.column()), up);
    }
    // Held rows under a hidden parent would dangle once it goes.
    m_source->removeRow(1);
    // After the removal, row 0 is the only selected row that can be left. In the case that expects
    // no rows the loop has nothing to check.
    for (const QModelIndex &index : viewSelection.selectedIndexes())
        QCOMPARE(m_proxy->mapToSource(index), m_source->index(0, 0));
}

void TestSortFilterProxyModel::hiddenRowsShowTheirNewChildren()
{
    // A proxy that is asked about a row under a parent it hides keeps stale rows for that
    // parent: once a new matching child brings it back, it would show none of its children.
    auto *child = new QStandardItem(QStringLiteral("child"));
    child->appendRow(new QStandardItem(QStringLiteral("grandchild")));
    m_source->item(1)->appendRow(child);
    m_proxy->setRecursiveFilteringEnabled(true);
    m_proxy->setFilterRegularExpression(QStringLiteral("^(row 0|match)$"));
    // Neither "row 1" nor anything below it matches, so the whole branch is hidden at this point.
    QVERIFY(!m_proxy->mapFromSource(m_source->index(1, 0)).isValid());

    // The selected row lies under a hidden parent. The proxy has to leave it out without asking
    // for its mapping, or the row count below would be wrong.
    m_sourceSelection->select(child->child(0)->index(), QItemSelectionModel::Select);
    m_source->item(1)->appendRow(new QStandardItem(QStringLiteral("match")));
    const QModelIndex shown = m_proxy->mapFromSource(m_source->index(1, 0));
    QVERIFY(shown.isValid());
    // "child" and "grandchild" still do not match, so the new item is the single visible child.
    QCOMPARE(m_proxy->rowCount(shown), 1);
    QCOMPARE(m_proxy->index(0, 0, shown).data().toString(), QStringLiteral("match"));
}

void TestSortFilterProxyModel::ignoresOtherSenders()
{
    QSignalSpy mapped(m_proxy, &SortFilterProxyModel::selectionChanged);
    m_sourceSelection->select(m_source->index(1, 0), QItemSelectionModel::Select);
    // A change from the real selection model is mapped once, which shows that the spy works before
    // the calls that must add nothing.
    QCOMPARE(mapped.count(), 1);

    // No sender at all, as a script calling the slot.
    QVERIFY(QMetaObject::invokeMethod(m_proxy, "sourceModelSelectionChanged",
                                      Q_ARG(QItemSelection, QItemSelection()), Q_ARG(QItemSelection, QItemSelection())));
    ImpostorSender impostor;
    connect(&impostor, &ImpostorSender::selectionChanged, m_proxy, &SortFilterProxyModel::sourceModelSelectionChanged);
    Q_EMIT impostor.selectionChanged(QItemSelection(), QItemSelection());
    // Both calls reached the slot, one without a sender and one from an object of another class,
    // and the count still stands at one.
    QCOMPARE(mapped.count(), 1);
}

QTEST_MAIN(TestSortFilterProxyModel)
#include "tst_sortfilterproxymodel.moc"
