/*
 * Checks the selection models that the kernel's createSelectionModel hands out, each standing on a
 * proxy over the shared object model and following one shared selection. init() starts the fixture
 * anew and files three objects under one section; a test then clicks in a view or selects a map
 * symbol and compares the shared indexes with those of the single selection models. These index
 * their proxy, not the source, so rows are mapped before a comparison. A QTreeView starts with the
 * section collapsed, so views are expanded before a click aims at an object's row.
 */
#include "selectionfixture.h"
#include "selection/sortfilterproxymodel.h"

#include <QtCore/QPointer>

class TestViewSelectionModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void withoutView_data();
    void withoutView();
    void withView();
    void hubFirstThenViewsInOrder();
    void filteredRowStaysOut();
    void newViewStartsEmptyThenMapsEverything();
    void secondPairForOneView();
    void pairOutlivesView();
    void proxyDeletedEarly();

private:
    // Declared first so that it is destroyed last, after the fixture that was set up with it and
    // the objects.
    QTemporaryDir m_home;
    KernelFixture f;
    std::vector<std::unique_ptr<BoundObject>> m_objects;
    BoundObject *d1 = nullptr;
    BoundObject *d2 = nullptr;
    BoundObject *d3 = nullptr;
};

void TestViewSelectionModel::initTestCase()
{
    QVERIFY(m_home.isValid());
    KernelFixture::prepareEnvironment(m_home);
}

void TestViewSelectionModel::init()
{
    f.start();
    // A failed check inside start() would only leave start(), so the failure is asked for here,
    // before f.model is used below.
    if (QTest::currentTestFailed())
        return;
    for (const char *name : {"d1", "d2", "d3"})
        m_objects.push_back(std::make_unique<BoundObject>(QLatin1String(name)));
    d1 = m_objects.at(0).get();
    d2 = m_objects.at(1).get();
    d3 = m_objects.at(2).get();
    f.model->addObjects(QStringLiteral("Detectors"), {d1, d2, d3});
}

void TestViewSelectionModel::cleanup()
{
    // The objects go before the fixture stops. The next init() also needs the vector empty, since
    // it takes its pointers from places 0 to 2.
    m_objects.clear();
    f.stop();
}

void TestViewSelectionModel::withoutView_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("member") << QStringLiteral("member");
    QTest::newRow("by name, no argument") << QStringLiteral("no argument");
    QTest::newRow("by name, null view") << QStringLiteral("null view");
}

void TestViewSelectionModel::withoutView()
{
    QFETCH(QString, how);

    QItemSelectionModel *selection = nullptr;
    if (how == QLatin1String("member")) {
        selection = f.kernel->createSelectionModel();
    } else if (how == QLatin1String("no argument")) {
        QVERIFY(QMetaObject::invokeMethod(f.kernel.get(), "createSelectionModel",
                                          Q_RETURN_ARG(QItemSelectionModel*, selection)));
    } else {
        QVERIFY(QMetaObject::invokeMethod(f.kernel.get(), "createSelectionModel",
                                          Q_RETURN_ARG(QItemSelectionModel*, selection),
                                          Q_ARG(QAbstractItemView*, nullptr)));
    }
    QVERIFY(selection);
    auto *proxy = qobject_cast<SortFilterProxyModel*>(selection->model());
    QVERIFY(proxy);
    // The parents form a chain, selection under proxy under model, so deleting the proxy takes the
    // selection with it and no view owns either.
    QCOMPARE(selection->parent(), proxy);
    QCOMPARE(proxy->parent(), f.model);
    QCOMPARE(proxy->sourceModel(), f.model);
    QVERIFY(proxy != f.proxy(0) && proxy != f.proxy(1));
    QVERIFY(proxy->filterRegularExpression().pattern().isEmpty());
    QCOMPARE(proxy->sortColumn(), -1);
    QVERIFY(!selection->hasSelection());

    // Follows the shared selection like any view's.
    f.views.at(0)->expandAll();
    f.clickInView(0, d2);
    QCOMPARE(selection->selectedIndexes(), QModelIndexList{proxy->mapFromSource(f.rowOf(d2))});
}

void TestViewSelectionModel::withView()
{
    QTreeView view;
    QItemSelectionModel *selection = nullptr;
    QVERIFY(QMetaObject::invokeMethod(f.kernel.get(), "createSelectionModel",
                                      Q_RETURN_ARG(QItemSelectionModel*, selection),
                                      Q_ARG(QAbstractItemView*, &view)));
    QVERIFY(selection);
    // The call itself has put both the proxy and the selection into the view.
    QCOMPARE(view.selectionModel(), selection);
    QCOMPARE(view.model(), selection->model());
    QVERIFY(qobject_cast<SortFilterProxyModel*>(view.model()));
    QCOMPARE(view.model()->parent(), f.model);
}

void TestViewSelectionModel::hubFirstThenViewsInOrder()
{
    // A click on the map: the shared selection changes, the hub sets the object's selected
    // before any view hears of it, and the views follow in the order they were made.
    QList<QPair<int, bool>> heard;
    // Receiver of the connections below. Declared after heard, it goes first and ends them before
    // the list they write to is gone.
    const QObject context;
    for (int view = 0; view < 2; ++view) {
        connect(f.viewSelection(view), &QItemSelectionModel::selectionChanged, &context,
                [&, view] { heard.append(qMakePair(view, d1->isSelected())); });
    }
    auto *symbol = f.scene->addRect(0, 0, 5, 5);
    symbol->setFlag(QGraphicsItem::ItemIsSelectable);
    // The symbol carries its object under data key 0. The cast makes the variant hold a QObject*,
    // not a BoundObject*.
    symbol->setData(0, QVariant::fromValue(static_cast<QObject*>(d1)));
    symbol->setSelected(true);

    // true in both entries means d1 was already marked when the view heard; one entry per view
    // also means each signal came once.
    const QList<QPair<int, bool>> expected{qMakePair(0, true), qMakePair(1, true)};
    QCOMPARE(heard, expected);
    QCOMPARE(f.viewIndexes(0), f.rows({d1}));
    QCOMPARE(f.viewIndexes(1), f.rows({d1}));
}

void TestViewSelectionModel::filteredRowStaysOut()
{
    // The pattern turns away exactly "d2". "d1" and "d3" pass, and so does "Detectors", which
    // matters because a proxy by default drops the children of a parent it rejects.
    f.proxy(1)->setFilterRegularExpression(QStringLiteral("^(?!d2$)"));
    for (auto &view : f.views)
        view->expandAll();
    QVERIFY(!f.proxyRowOf(1, d2).isValid());
    QVERIFY(f.proxyRowOf(1, d1).isValid());

    f.clickInView(0, d2);
    QCOMPARE(f.sharedIndexes(), f.rows({d2}));
    QCOMPARE(f.viewIndexes(0), f.rows({d2}));
    QVERIFY(f.viewSelection(1)->selectedIndexes().isEmpty());

    // With Control held, the click adds d1 to d2. View 1 then shows d1 alone, as d2 has no row
    // there. Both sides are sorted because a selection promises no order of its indexes.
    const HeldKey held(f.views.at(0)->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    f.clickInView(0, d1, QItemSelectionModel::Select);
    QCOMPARE(sorted(f.sharedIndexes()), sorted(f.rows({d1, d2})));
    QCOMPARE(sorted(f.viewIndexes(0)), sorted(f.rows({d1, d2})));
    QCOMPARE(f.viewIndexes(1), f.rows({d1}));
}

void TestViewSelectionModel::newViewStartsEmptyThenMapsEverything()
{
    f.views.at(0)->expandAll();
    f.clickInView(0, d1);
    QCOMPARE(f.sharedIndexes(), f.rows({d1}));

    f.addView();
    QVERIFY(!f.viewSelection(2)->hasSelection());

    // Shift extends the selection from d1 to d2, so only d2 is new. View 2 has not taken up d1
    // yet; mapping just the change would leave it with {d2}.
    const HeldKey held(f.views.at(0)->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    f.clickInView(0, d2, QItemSelectionModel::Select);
    // The whole shared selection, not only the row that changed.
    QCOMPARE(sorted(f.viewIndexes(2)), sorted(f.rows({d1, d2})));
}

void TestViewSelectionModel::secondPairForOneView()
{
    QTreeView *view = f.views.at(0).get();
    QItemSelectionModel *first = view->selectionModel();
    QItemSelectionModel *second = f.kernel->createSelectionModel(view);
    QVERIFY(second != first);
    QCOMPARE(view->selectionModel(), second);
    QCOMPARE(view->model(), second->model());

    f.views.at(1)->expandAll();
    f.clickInView(1, d3);
    // Each selection is mapped through its own model: first still stands on its old proxy, which
    // the view no longer uses.
    const auto sourceRows = [](QItemSelectionModel *selection) {
        QModelIndexList rows;
        const QModelIndexList indexes = selection->selectedIndexes();
        for (const QModelIndex &index : indexes)
            rows.append(static_cast<const QSortFilterProxyModel*>(selection->model())->mapToSource(index));
        return rows;
    };
    QCOMPARE(sourceRows(first), f.rows({d3}));
    QCOMPARE(sourceRows(second), f.rows({d3}));
}

void TestViewSelectionModel::pairOutlivesView()
{
    // QPointer turns null when its object is deleted, so the check after pop_back() tells whether
    // the pair went with the view.
    const QPointer<QItemSelectionModel> selection = f.viewSelection(1);
    const QPointer<QSortFilterProxyModel> proxy = f.proxy(1);
    f.views.pop_back();
    QVERIFY(selection && proxy);

    f.views.at(0)->expandAll();
    f.clickInView(0, d1);
    QCOMPARE(selection->selectedIndexes(), QModelIndexList{proxy->mapFromSource(f.rowOf(d1))});
}

void TestViewSelectionModel::proxyDeletedEarly()
{
    const QPointer<QItemSelectionModel> selection = f.viewSelection(1);
    f.testers.clear();
    delete f.proxy(1);
    // The selection was the proxy's child and went with it. The click below shows that the hub and
    // the shared selection carry on without that pair.
    QVERIFY(selection.isNull());

    f.views.at(0)->expandAll();
    f.clickInView(0, d1);
    QVERIFY(d1->isSelected());
    QCOMPARE(f.sharedIndexes(), f.rows({d1}));
}

QTEST_MAIN(TestViewSelectionModel)
#include "tst_viewselectionmodel.moc"
