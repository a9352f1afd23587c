#ifndef ROAD_BENCH_MODELFIXTURE_H
#define ROAD_BENCH_MODELFIXTURE_H

#include <road/itemmodel.h>
#include <road/objecttreeitem.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

class QStandardItem;
class QStandardItemModel;

// The texts of N detectors, shared by the bound objects and the reference model's items so that
// both sides show the same strings.
struct DetectorTexts
{
    explicit DetectorTexts(int count);
    int count() const { return ids.size(); }
    QStringList ids;
    QStringList descriptions;
    QStringList types;
};

// A detector that answers its row from its own methods and declares two extra rows (its state
// and its lane count), as a plug-in's object does.
class PropertyDetector : public QObject
{
    Q_OBJECT

public:
    PropertyDetector(const QString &id, const QString &description);

public Q_SLOTS:
    QVariant modelData(int column, int role);
    QVariant modelProperty(int column, int role, int index);

private:
    const QString m_id;
    const QString m_description;
};

// The application objects of one benchmark round, owned here and handed to the model as a list.
template<class Object>
struct ObjectSet
{
    std::vector<std::unique_ptr<Object>> owned;
    QObjectList list;
};

ObjectSet<ObjectTreeItem> makeTreeItems(const DetectorTexts &texts);
ObjectSet<PropertyDetector> makePropertyDetectors(const DetectorTexts &texts);

// N detectors bound under one section path, with the objects they show; the model goes first.
struct BoundTree
{
    BoundTree(const DetectorTexts &texts, const QString &path);
    // The column-0 index of the section that holds the detectors.
    QModelIndex section() const;

    ObjectSet<ObjectTreeItem> objects;
    Road::ItemModel model;
};

// The reference tree: the same sections (one row of three cells each, the title in the first),
// the innermost holding one row of three items per detector, each with childRows rows below it.
// Returns the innermost section.
QStandardItem *fillStandardTree(QStandardItemModel &model, const QStringList &sections,
                                const DetectorTexts &texts, int childRows = 0);

// The row of one detector in the reference model: three items with the same texts.
QList<QStandardItem*> standardRow(const DetectorTexts &texts, int i);
// A reference section row: the title and two empty cells, as the tree model's sections have.
QList<QStandardItem*> standardSectionRow(const QString &title);

#endif // ROAD_BENCH_MODELFIXTURE_H
