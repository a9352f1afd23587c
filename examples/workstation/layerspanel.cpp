/*
 * Mirrors the scene's layers in a check list, reaching the scene by method and signal names only.
 * refresh() rebuilds all rows from layers() and has watch() connect each layer, whose signals then
 * lead back to refresh(), layerGone() or showVisibility(). Clicks travel the other way, through
 * applyCheck() to the layer's "visible" property. m_filling separates the two directions: while it
 * is set, item changes are the panel's own and are not written back.
 */
#include "layerspanel.h"

#include <QtWidgets/QGraphicsObject>

#include <algorithm>

LayersPanel::LayersPanel(QObject *scene, QWidget *parent)
    : QListWidget(parent)
    , m_scene(scene)
{
    connect(scene, SIGNAL(layerAdded(QString)), this, SLOT(refresh()));
    connect(this, &QListWidget::itemChanged, this, &LayersPanel::applyCheck);
    refresh();
}

QList<QGraphicsObject *> LayersPanel::layers() const
{
    QList<QGraphicsObject *> list;
    QMetaObject::invokeMethod(m_scene, "layers", Q_RETURN_ARG(QList<QGraphicsObject *>, list));
    // Compared as plain objects: a layer whose destruction is being announced is no layer any more.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](QObject *layer) { return layer == m_gone; }),
               list.end());
    // Needs zValue(), so the layer being destroyed must be out of the list by now. Layers of equal
    // value keep the order the scene gave them.
    std::stable_sort(list.begin(), list.end(), [](const QGraphicsObject *a, const QGraphicsObject *b) {
        return a->zValue() > b->zValue();
    });
    return list;
}

void LayersPanel::watch(QGraphicsObject *layer)
{
    // refresh() comes here for every layer each time; without this test each rebuild would add
    // another set of connections.
    if (m_watched.contains(layer))
        return;
    m_watched << layer;
    connect(layer, &QObject::destroyed, this, &LayersPanel::layerGone);
    connect(layer, SIGNAL(visibleChanged(bool)), this, SLOT(showVisibility(bool)));
    connect(layer, &QGraphicsObject::zChanged, this, &LayersPanel::refresh);
}

void LayersPanel::layerGone(QObject *layer)
{
    m_watched.removeAll(layer);
    m_gone = layer;
    refresh();
    // Reset at once, since a new layer may later be created at the same address.
    m_gone = nullptr;
}

void LayersPanel::refresh()
{
    m_filling = true;
    clear();
    const QList<QGraphicsObject *> list = layers();
    for (QGraphicsObject *layer : list) {
        watch(layer);
        auto *item = new QListWidgetItem(layer->property("name").toString(), this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(layer->property("visible").toBool() ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(tr("Stacking value %1").arg(layer->zValue()));
        item->setData(Qt::UserRole, QVariant::fromValue<QObject *>(layer));
    }
    m_filling = false;
}

void LayersPanel::showVisibility(bool visible)
{
    // Only the check box changes: the row may be the very one whose check box was just clicked.
    for (int row = 0; row < count(); ++row) {
        if (item(row)->data(Qt::UserRole).value<QObject *>() == sender()) {
            m_filling = true;
            item(row)->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
            m_filling = false;
        }
    }
}

void LayersPanel::applyCheck(QListWidgetItem *item)
{
    if (m_filling)
        return;
    if (QObject *layer = item->data(Qt::UserRole).value<QObject *>())
        layer->setProperty("visible", item->checkState() == Qt::Checked);
}
