#ifndef LAYERSPANEL_H
#define LAYERSPANEL_H

#include <QtWidgets/QListWidget>

class QGraphicsObject;

// The scene's layers by name, the topmost first, each with a check box that shows and hides it
// through its "visible" property. Follows new layers, deleted layers and changed stacking.
class LayersPanel : public QListWidget
{
    Q_OBJECT

public:
    explicit LayersPanel(QObject *scene, QWidget *parent = nullptr);

private Q_SLOTS:
    void refresh();
    void layerGone(QObject *layer);
    void showVisibility(bool visible);
    void applyCheck(QListWidgetItem *item);

private:
    void watch(QGraphicsObject *layer);
    QList<QGraphicsObject *> layers() const;

    QObject *m_scene;
    QList<QObject *> m_watched;
    QObject *m_gone = nullptr;
    bool m_filling = false;
};

#endif // LAYERSPANEL_H
