#ifndef MAPVIEW_H
#define MAPVIEW_H

#include <QtWidgets/QGraphicsView>

// The map: the wheel zooms around the pointer, the middle or right button drags the map, and
// the left button clicks symbols or draws a rubber band round them.
class MapView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MapView(QGraphicsScene *scene, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_fitted = false;
    bool m_panning = false;
    QPoint m_panFrom;
};

#endif // MAPVIEW_H
