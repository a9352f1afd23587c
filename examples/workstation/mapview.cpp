/*
 * Shows the scene with zooming by wheel and panning with the middle or right button, leaving other
 * buttons to QGraphicsView for selection. The three mouse handlers share m_panning and m_panFrom,
 * from the press to the release.
 */
#include "mapview.h"

#include <QtCore/QtMath>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

MapView::MapView(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
{
    setRenderHint(QPainter::Antialiasing);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

void MapView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    // The plug-ins have drawn their map by the time the window first shows: start with all of it.
    if (!m_fitted && scene() && !scene()->itemsBoundingRect().isEmpty()) {
        m_fitted = true;
        fitInView(scene()->itemsBoundingRect().adjusted(-20, -20, 20, 20), Qt::KeepAspectRatio);
    }
}

void MapView::wheelEvent(QWheelEvent *event)
{
    // One notch of a common wheel (120 units) zooms by a fifth.
    const qreal factor = qPow(1.2, event->angleDelta().y() / 120.0);
    // Notches cancel out: 120 gives 1.2 and -120 gives 1/1.2. The anchor set in the constructor
    // keeps the point under the mouse in place.
    scale(factor, factor);
    event->accept();
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::MiddleButton && event->button() != Qt::RightButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    m_panning = true;
    m_panFrom = event->pos();
    viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_panning) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = event->pos() - m_panFrom;
    m_panFrom = event->pos();
    // Moving the mouse 10 pixels right lowers the scroll value by 10, so the map follows the hand.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_panning || (event->button() != Qt::MiddleButton && event->button() != Qt::RightButton)) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    m_panning = false;
    viewport()->unsetCursor();
    event->accept();
}
