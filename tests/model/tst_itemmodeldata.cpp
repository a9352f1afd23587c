/*
 * Checks what the item model answers for its cells and what it does with edits, drags and drops,
 * on a small tree built afresh for each test and each data row. init() makes two top-level
 * sections, the second with two subsections, and the tests reach them through the stored index
 * zone, adding QObjects as further rows where needed. A tester watches the model throughout, so
 * structural mistakes show up even where a test compares only values. The expected drag bytes are
 * put together by hand, independently of the model's own encoding.
 */
#include "boundobjects.h"
#include "checkedmodeltester.h"
#include <road/itemmodel.h>
#include <road/objecttreeitem.h>

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtGui/QIcon>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using Road::ItemModel;

namespace {

// The two test icons differ in colour: left-16.png is blue, right-16.png green.
enum class Arrow { None, Left, Right };

// Reads the colour at the middle of the 16-pixel image, since icons offer no useful equality. An
// invalid variant converts to a null icon and gives None. Blue is tested first, so a centre strong
// in both colours counts as Left.
Arrow arrowOf(const QVariant &decoration)
{
    const QIcon icon = decoration.value<QIcon>();
    if (icon.isNull())
        return Arrow::None;
    const QColor centre = icon.pixmap(16).toImage().pixelColor(8, 8);
    if (centre.blue() > 200)
        return Arrow::Left;
    if (centre.green() > 150)
        return Arrow::Right;
    return Arrow::None;
}

// Highest byte first: the shifts are 24, 16, 8 and 0, so 14 becomes the bytes 0, 0, 0, 14.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

// A string as the drag format stores it: a 32-bit length in bytes, then UTF-16 big-endian.
QByteArray streamed(const QString &text)
{
    // A null string is a length of all ones with nothing after it, while an empty string has
    // length 0. The tests rely on the two staying distinct.
    if (text.isNull())
        return bigEndian32(0xFFFFFFFF);
    // Each UTF-16 unit takes two bytes, so "Zone(2)" with 7 characters is stored as length 14 and
    // 14 bytes of text, 18 bytes in all.
    QByteArray bytes = bigEndian32(quint32(text.size() * 2));
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

} // namespace

class ItemModelDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sectionData();
    void emptySection();
    void nodeBaseData();
    void header_data();
    void header();
    void setData();
    void mimeTypes();
    void mimeData_data();
    void mimeData();
    void dropMimeData_data();
    void dropMimeData();
    void dragNeedsTheObjectsFlags();

private:
    std::unique_ptr<ItemModel> model;
    std::unique_ptr<CheckedModelTester> tester;
    QModelIndex zone;
};

// The tester is attached before the first section, so it sees each insertion. Paths split at the
// slash and the two Zone paths share one section: Empty is top-level row 0 and Zone row 1, with
// North and South as Zone's rows 0 and 1.
void ItemModelDataTest::init()
{
    model.reset(new ItemModel);
    tester.reset(new CheckedModelTester(model.get()));
    model->addSection(QStringLiteral("Empty"));
    model->addSection(QStringLiteral("Zone/North"));
    model->addSection(QStringLiteral("Zone/South"));
    zone = model->index(1, 0);
}

// The tester goes before the model it observes. Deferred deletes are then delivered at once, so
// that nothing left over from one test is destroyed during the next.
void ItemModelDataTest::cleanup()
{
    tester.reset();
    model.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ItemModelDataTest::sectionData()
{
    QCOMPARE(model->data(zone), QVariant(QStringLiteral("Zone(2)")));
    QCOMPARE(model->data(zone, Qt::EditRole), QVariant(QStringLiteral("Zone")));
    QCOMPARE(model->data(model->index(0, 0, zone)), QVariant(QStringLiteral("North(0)")));
    for (int column = 1; column < 3; ++column) {
        for (int role : {Qt::DisplayRole, Qt::EditRole, Qt::DecorationRole})
            QVERIFY(!model->data(zone.sibling(1, column), role).isValid());
    }
    QVERIFY(!model->data(zone, Qt::ToolTipRole).isValid());
    QVERIFY(!model->data(zone, Qt::UserRole).isValid());
    // Sections carry the right arrow at every depth.
    QCOMPARE(arrowOf(model->data(zone, Qt::DecorationRole)), Arrow::Right);
    QCOMPARE(arrowOf(model->data(model->index(0, 0, zone), Qt::DecorationRole)), Arrow::Right);

    // Enabled once it has rows, never selectable or editable.
    for (int column = 0; column < 3; ++column)
        QCOMPARE(model->flags(zone.sibling(1, column)), Qt::ItemFlags(Qt::ItemIsEnabled));

    // A title with a placeholder in it stays as it is.
    model->addSection(QStringLiteral("%2 odd/x"));
    // The 1 counts the subsection x. Filling "%1(%2)" by chained arg() calls would replace the
    // title's own %2 as well and give "1 odd(1)".
    QCOMPARE(model->data(model->index(2, 0)), QVariant(QStringLiteral("%2 odd(1)")));
}

// Clearing removes the child rows but keeps the section's own row, so zone stays usable. Without
// rows the section loses its enabled flag in all three columns.
void ItemModelDataTest::emptySection()
{
    model->clearSection(QStringLiteral("Zone"));
    QCOMPARE(model->data(zone), QVariant(QStringLiteral("Zone(0)")));
    for (int column = 0; column < 3; ++column)
        QCOMPARE(model->flags(zone.sibling(1, column)), Qt::NoItemFlags);
    QCOMPARE(model->flags(QModelIndex()), Qt::NoItemFlags);
}

void ItemModelDataTest::nodeBaseData()
{
    // Objects without modelData show the node base's data: column numbers and an arrow that
    // points left below the top level.
    QObject object;
    // Declared after its parent, so it is destroyed first and leaves the parent before the
    // parent's destructor would delete it.
    QObject child(&object);
    model->addObjects(QStringLiteral("Zone"), {&object});
    const QModelIndex row = model->index(2, 0, zone);
    const QModelIndex childRow = model->index(0, 0, row);
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(model->data(row.sibling(2, column)), QVariant(column));
        QCOMPARE(model->data(childRow.sibling(0, column), Qt::EditRole), QVariant(column));
        // 35 is selectable (1), editable (2) and enabled (32); 34 lacks only the selectable bit,
        // so just column 0 can be selected.
        QCOMPARE(model->flags(childRow.sibling(0, column)), Qt::ItemFlags(column ? 34 : 35));
    }
    QCOMPARE(arrowOf(model->data(row, Qt::DecorationRole)), Arrow::Left);
    QVERIFY(!model->data(row.sibling(2, 1), Qt::DecorationRole).isValid());
    QVERIFY(!model->data(row, Qt::ToolTipRole).isValid());
    QVERIFY(!model->data(QModelIndex()).isValid());

    // The root itself answers nothing.
    QVERIFY(!model->item(zone)->parent()->data(0, Qt::DisplayRole).isValid());
    // Asked directly, the root item reports the node base's flags, whereas the model's flags()
    // gives none for the invalid index that stands for the root, as emptySection() checks.
    QCOMPARE(model->item(zone)->parent()->flags(0), Qt::ItemFlags(35));
}

void ItemModelDataTest::header_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("ID") << 0 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("ID");
    QTest::newRow("Description") << 1 << int(Qt::Horizontal) << int(Qt::DisplayRole)
                                 << QVariant("Description");
    QTest::newRow("Comment") << 2 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("Comment");
    QTest::newRow("no fourth column") << 3 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant();
    // Vertical headers number the rows from 1, so section 4 expects 5.
    QTest::newRow("vertical row 4") << 4 << int(Qt::Vertical) << int(Qt::DisplayRole) << QVariant(5);
    QTest::newRow("other role") << 0 << int(Qt::Horizontal) << int(Qt::ToolTipRole) << QVariant();
    QTest::newRow("vertical other role") << 0 << int(Qt::Vertical) << int(Qt::EditRole) << QVariant();
}

void ItemModelDataTest::header()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    QCOMPARE(model->headerData(section, Qt::Orientation(orientation), role), expected);
}

void ItemModelDataTest::setData()
{
    // The model never stores an edit; it asks the object's owner to make it.
    QSignalSpy spy(model.get(), &ItemModel::itemChangeRequest);
    const QModelIndex cell = model->index(0, 1, zone);
    QVERIFY(!model->setData(cell, QStringLiteral("new"), Qt::ToolTipRole));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toModelIndex(), cell);
    QCOMPARE(spy.at(0).at(1).value<QVariant>(), QVariant(QStringLiteral("new")));
    QCOMPARE(spy.at(0).at(2).toInt(), int(Qt::ToolTipRole));
    QCOMPARE(model->data(cell), QVariant());
}

void ItemModelDataTest::mimeTypes()
{
    QCOMPARE(model->mimeTypes(), QStringList({"application/id.text"}));
}

// Each tag is also the key by which mimeData() picks its indexes, so a row renamed here must be
// renamed there too. Cells without display text, such as a section's columns 1 and 2, go in as
// null strings.
void ItemModelDataTest::mimeData_data()
{
    QTest::addColumn<QModelIndexList>("indexes");
    QTest::addColumn<QByteArray>("bytes");
    // Filled in mimeData(), where the model exists; named here by what they hold.
    QTest::newRow("one section cell") << QModelIndexList() << streamed(QStringLiteral("Zone(2)"));
    QTest::newRow("a section row") << QModelIndexList()
                                   << streamed(QStringLiteral("Zone(2)")) + streamed(QString())
                                              + streamed(QString());
    QTest::newRow("no indexes") << QModelIndexList() << QByteArray();
    QTest::newRow("invalid skipped, order kept") << QModelIndexList()
                                                 << streamed(QStringLiteral("South(0)"))
                                                            + streamed(QStringLiteral("Zone(2)"));
    QTest::newRow("empty and non-ASCII text") << QModelIndexList()
                                              << streamed(QString(QLatin1String(""))) + streamed(QStringLiteral("Süd €"));
}

// The two objects live to the end of the function, since the model reads their text while
// encoding. A tag without a branch leaves the list empty, which is what "no indexes" uses.
void ItemModelDataTest::mimeData()
{
    QFETCH(QByteArray, bytes);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QModelIndexList indexes;
    ObjectTreeItem empty;
    empty.setProperty("id", QString(QLatin1String("")));
    ObjectTreeItem foreign;
    foreign.setProperty("id", QStringLiteral("Süd €"));
    if (tag == QLatin1String("one section cell")) {
        indexes << zone;
    } else if (tag == QLatin1String("a section row")) {
        indexes << zone << zone.sibling(1, 1) << zone.sibling(1, 2);
    } else if (tag == QLatin1String("invalid skipped, order kept")) {
        indexes << model->index(1, 0, zone) << QModelIndex() << zone;
    } else if (tag == QLatin1String("empty and non-ASCII text")) {
        model->addObjects(QStringLiteral("Zone"), {&empty, &foreign});
        indexes << model->index(2, 0, zone) << model->index(3, 0, zone);
    }

    // The caller owns the returned object. Even an empty list yields one, with the format present
    // and no bytes in it.
    std::unique_ptr<QMimeData> mime(model->mimeData(indexes));
    QVERIFY(mime);
    QCOMPARE(mime->formats(), QStringList({"application/id.text"}));
    QCOMPARE(mime->data(QStringLiteral("application/id.text")), bytes);
}

// IgnoreAction is answered with true whatever the format and is not announced. For move and copy
// the format decides both the result and the signal.
void ItemModelDataTest::dropMimeData_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("announced");
    QTest::newRow("own format") << "application/id.text" << int(Qt::MoveAction) << true << true;
    QTest::newRow("own format, copy") << "application/id.text" << int(Qt::CopyAction) << true << true;
    QTest::newRow("foreign format") << "text/plain" << int(Qt::CopyAction) << false << false;
    QTest::newRow("ignore, own format") << "application/id.text" << int(Qt::IgnoreAction) << true << false;
    QTest::newRow("ignore, foreign format") << "text/plain" << int(Qt::IgnoreAction) << true << false;
}

void ItemModelDataTest::dropMimeData()
{
    QFETCH(QString, format);
    QFETCH(int, action);
    QFETCH(bool, result);
    QFETCH(bool, announced);

    // Twelve bytes: length 4, the two characters of "A1" in four bytes, and the four-byte null
    // marker. They must arrive in the signal unchanged.
    const QByteArray bytes = streamed(QStringLiteral("A1")) + streamed(QString());
    QMimeData mime;
    mime.setData(format, bytes);
    QSignalSpy spy(model.get(), &ItemModel::dropComplete);
    const QModelIndex target = model->index(1, 0, zone);

    // Row and column of the drop are not looked at, and the model stays as it is.
    QCOMPARE(model->dropMimeData(&mime, Qt::DropAction(action), 7, 2, target), result);
    QCOMPARE(spy.count(), announced ? 1 : 0);
    if (announced) {
        QCOMPARE(spy.at(0).at(0).toByteArray(), bytes);
        QCOMPARE(spy.at(0).at(1).toModelIndex(), target);
    }
    QCOMPARE(model->rowCount(zone), 2);
    QCOMPARE(model->rowCount(target), 0);
}

// A plain object gets neither drag nor drop flags, and a section no drag flag. It takes an
// itemFlags property to make a row draggable, here row 3 behind the plain object in row 2.
void ItemModelDataTest::dragNeedsTheObjectsFlags()
{
    QObject plain;
    QObject draggable;
    draggable.setProperty("itemFlags", int(Qt::ItemIsEnabled | Qt::ItemIsDragEnabled));
    model->addObjects(QStringLiteral("Zone"), {&plain, &draggable});
    for (int column = 0; column < 3; ++column) {
        QVERIFY(!(model->flags(model->index(2, column, zone)) & Qt::ItemIsDragEnabled));
        QVERIFY(!(model->flags(model->index(2, column, zone)) & Qt::ItemIsDropEnabled));
        QVERIFY(!(model->flags(zone.sibling(1, column)) & Qt::ItemIsDragEnabled));
    }
    QVERIFY(model->flags(model->index(3, 0, zone)) & Qt::ItemIsDragEnabled);
    QCOMPARE(model->supportedDropActions(), Qt::CopyAction);
}

QTEST_MAIN(ItemModelDataTest)
#include "tst_itemmodeldata.moc"
