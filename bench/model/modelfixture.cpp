/*
 * Builds the detectors that the model benchmarks show, once as objects to bind and once as rows of
 * standard items. Both start from one DetectorTexts, so the two trees hold the same ids and
 * descriptions in the same order. The make functions return owners together with a plain pointer
 * list for addObjects, and BoundTree joins such a set to a model. fillStandardTree builds the
 * counterpart, whose items pass to the QStandardItemModel.
 */
#include "modelfixture.h"

#include <QtGui/QStandardItemModel>

// Texts depend on i alone, so every run gets the same ones. For i = 42 they are D-000042, lane 42
// % 4 + 1 = 3 and radar. An id ends in the last digit of i, which lets a filter such as 1$ keep
// one in ten.
DetectorTexts::DetectorTexts(int count)
{
    ids.reserve(count);
    descriptions.reserve(count);
    types.reserve(count);
    for (int i = 0; i < count; ++i) {
        ids.append(QStringLiteral("D-%1").arg(i, 6, 10, QLatin1Char('0')));
        descriptions.append(QStringLiteral("Loop detector %1, lane %2").arg(i).arg(i % 4 + 1));
        types.append(i % 2 ? QStringLiteral("loop") : QStringLiteral("radar"));
    }
}

PropertyDetector::PropertyDetector(const QString &id, const QString &description)
    : m_id(id)
    , m_description(description)
{
}

// Only the display role has an answer; the invalid QVariant says there is nothing for the others.
QVariant PropertyDetector::modelData(int column, int role)
{
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case 0:
        return m_id;
    case 1:
        return m_description;
    default:
        return QStringLiteral("detector");
    }
}

QVariant PropertyDetector::modelProperty(int column, int role, int index)
{
    // Also guards the names array below. Index 2 gets no answer, which leaves two extra rows;
    // bindPropertyDetectors relies on that number.
    if (role != Qt::DisplayRole || index < 0 || index > 1)
        return QVariant();
    static const char *const names[] = {"State", "Lanes"};
    if (column == 0)
        return QString::fromLatin1(names[index]);
    if (column == 1)
        return index == 0 ? QVariant(QStringLiteral("free flow")) : QVariant(2);
    // An empty text, but still a valid QVariant, unlike the answer for an index out of range.
    return QString();
}

ObjectSet<ObjectTreeItem> makeTreeItems(const DetectorTexts &texts)
{
    ObjectSet<ObjectTreeItem> set;
    set.owned.reserve(texts.count());
    set.list.reserve(texts.count());
    for (int i = 0; i < texts.count(); ++i) {
        auto item = std::make_unique<ObjectTreeItem>();
        item->setProperty("id", texts.ids.at(i));
        item->setProperty("description", texts.descriptions.at(i));
        item->setProperty("type", texts.types.at(i));
        // Listed before the move, which leaves item null. The object itself stays where it is, so
        // the pointer remains good.
        set.list.append(item.get());
        set.owned.push_back(std::move(item));
    }
    return set;
}

ObjectSet<PropertyDetector> makePropertyDetectors(const DetectorTexts &texts)
{
    ObjectSet<PropertyDetector> set;
    set.owned.reserve(texts.count());
    set.list.reserve(texts.count());
    for (int i = 0; i < texts.count(); ++i) {
        set.owned.push_back(std::make_unique<PropertyDetector>(texts.ids.at(i), texts.descriptions.at(i)));
        set.list.append(set.owned.back().get());
    }
    return set;
}

// The items have no owner until the caller appends the row to a model or an item.
QList<QStandardItem*> standardRow(const DetectorTexts &texts, int i)
{
    return {new QStandardItem(texts.ids.at(i)), new QStandardItem(texts.descriptions.at(i)),
            new QStandardItem(texts.types.at(i))};
}

QList<QStandardItem*> standardSectionRow(const QString &title)
{
    return {new QStandardItem(title), new QStandardItem(), new QStandardItem()};
}

// objects is declared before model, so it is ready here and, on destruction, outlives the model.
BoundTree::BoundTree(const DetectorTexts &texts, const QString &path)
    : objects(makeTreeItems(texts))
{
    model.addObjects(path, objects.list);
}

QModelIndex BoundTree::section() const
{
    QModelIndex index = model.index(0, 0);
    // Goes down the first rows until the next one stands for an object. For Zone/North it passes
    // Zone and stops at North, whose first child is a detector. An emptied section has no children
    // and ends the walk as well, so it is still found after clearSection.
    while (model.hasChildren(index) && !model.index(0, 0, index).data(Qt::UserRole).value<QObject*>())
        index = model.index(0, 0, index);
    return index;
}

QStandardItem *fillStandardTree(QStandardItemModel &model, const QStringList &sections,
                                const DetectorTexts &texts, int childRows)
{
    QStandardItem *section = model.invisibleRootItem();
    for (const QString &title : sections) {
        section->appendRow(standardSectionRow(title));
        // The row just appended is the last; the next title goes below its first cell.
        section = section->child(section->rowCount() - 1);
    }
    for (int i = 0; i < texts.count(); ++i) {
        const QList<QStandardItem*> row = standardRow(texts, i);
        for (int c = 0; c < childRows; ++c) {
            // The child rows are attached before the row joins the model, so the model announces
            // one insertion per detector.
            row.first()->appendRow({new QStandardItem(QStringLiteral("State")),
                                    new QStandardItem(QStringLiteral("free flow")), new QStandardItem()});
        }
        section->appendRow(row);
    }
    return section;
}
