#include "kernel/kernel_p.h"

#include <road/itemmodel.h>

#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QGraphicsItem>

namespace Road {

namespace {

const char selectedName[] = "selected";
const char modelItemObjectName[] = "modelItemObject";

// A variant holding a pointer to any QObject-derived type yields that pointer; anything else
// yields its conversion to QObject*, or null.
QObject *objectIn(const QVariant &value)
{
    return value.value<QObject*>();
}

QObject *objectOfRow(const QModelIndex &index)
{
    return objectIn(index.data(Qt::UserRole));
}

// The column-0 index of the object's latest row, or the invalid index when it has none.
QModelIndex rowOfObject(const QAbstractItemModel *model, const QObject *object)
{
    const auto *node = qobject_cast<const ItemObj*>(objectIn(object->property(modelItemObjectName)));
    if (!node)
        return QModelIndex();
    const QModelIndex index = node->modelIndex(0);
    if (index.model() != model)
        return QModelIndex();
    // A node already taken out of the tree (itself, or a section above it) keeps its
    // back-reference until its deferred deletion; its index would pass for a row that outlives
    // the node in the selection. Only a node whose every ancestor is where the model finds it
    // is still in the tree.
    for (QModelIndex up = index; up.isValid(); up = model->parent(up)) {
        if (model->index(up.row(), 0, model->parent(up)) != up)
            return QModelIndex();
    }
    return index;
}

// The selected property when it is a bool, else an invalid variant.
QVariant selectedFlag(const QObject *object)
{
    const QVariant value = object->property(selectedName);
    return value.type() == QVariant::Bool ? value : QVariant();
}

} // namespace

void Kernel::Private::onModelSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (inSelectionUpdate)
        return;

    // Guarded: code run by a selected setter may delete the selection model that asked.
    const QPointer<QObject> origin = sender();
    if (origin)
        origin->blockSignals(true);

    QList<QObject*> newlySelected;
    QItemSelection push;
    const QModelIndexList selectedIndexes = selected.indexes();
    for (const QModelIndex &index : selectedIndexes) {
        QObject *object = objectOfRow(index);
        if (!object)
            continue;
        newlySelected.append(object);
        const QVariant flag = selectedFlag(object);
        if (!flag.isValid() || flag.toBool())
            continue;
        object->setProperty(selectedName, true);
        const QModelIndex row = rowOfObject(model, object);
        if (row.isValid())
            push.select(row, row);
    }

    const QModelIndexList deselectedIndexes = deselected.indexes();
    for (const QModelIndex &index : deselectedIndexes) {
        QObject *object = objectOfRow(index);
        if (!object || newlySelected.contains(object))
            continue;
        const QVariant flag = selectedFlag(object);
        if (flag.isValid() && flag.toBool())
            object->setProperty(selectedName, false);
    }

    if (origin)
        origin->blockSignals(false);

    // While the map has a selection of its own, the map decides what the trees show.
    if (!scene.selectedItems().isEmpty())
        return;
    inSelectionUpdate = true;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    const bool adding = modifiers & (Qt::ControlModifier | Qt::ShiftModifier);
    selectionModel->select(push, adding ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    inSelectionUpdate = false;
}

void Kernel::Private::sceneSelectionChanged()
{
    QItemSelection push;
    const QList<QGraphicsItem*> items = scene.selectedItems();
    for (const QGraphicsItem *item : items) {
        const QObject *object = objectIn(item->data(0));
        if (!object)
            continue;
        const QModelIndex row = rowOfObject(model, object);
        if (row.isValid())
            push.select(row, row);
    }
    selectionModel->select(push, QItemSelectionModel::ClearAndSelect);
}

QList<QObject*> Kernel::selection() const
{
    QList<QObject*> objects;
    const QModelIndexList indexes = d->selectionModel->selectedIndexes();
    for (const QModelIndex &index : indexes) {
        if (QObject *object = objectOfRow(index))
            objects.append(object);
    }
    return objects;
}

} // namespace Road
