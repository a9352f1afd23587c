#include "mapsymbol.h"

#include "trafficobject.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionGraphicsItem>

namespace {

// The selection frame is drawn around the object's own drawing, inside the bounding rectangle.
constexpr qreal frameMargin = 3;

} // namespace

MapSymbol::MapSymbol(TrafficObject *object, const QRectF &rect)
    : m_object(object)
    , m_rect(rect)
{
    setFlag(ItemIsSelectable);
    setCursor(Qt::PointingHandCursor);
    setData(0, QVariant::fromValue<QObject *>(object));
}

MapSymbol::~MapSymbol()
{
    // The scene may delete the symbol before its object (when it is cleared): the object must
    // not touch it afterwards.
    m_object->m_symbol = nullptr;
}

QRectF MapSymbol::boundingRect() const
{
    return m_rect.adjusted(-frameMargin, -frameMargin, frameMargin, frameMargin);
}

void MapSymbol::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    m_object->paintSymbol(painter);
    if (option->state & QStyle::State_Selected) {
        painter->setPen(QPen(QColor(30, 136, 229), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(m_rect.adjusted(-2, -2, 2, 2), 3, 3);
    }
}

QVariant MapSymbol::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedHasChanged)
        m_object->setSelected(value.toBool());
    return QGraphicsItem::itemChange(change, value);
}
