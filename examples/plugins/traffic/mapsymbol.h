#ifndef MAPSYMBOL_H
#define MAPSYMBOL_H

#include <QtWidgets/QGraphicsItem>

class TrafficObject;

// A field device's symbol on the map. It carries its object under item data key 0, which is how
// the selection hub finds the tree row of a symbol selected on the map, draws what the object
// draws, and hands its own selection on to the object's `selected` property.
class MapSymbol : public QGraphicsItem
{
public:
    MapSymbol(TrafficObject *object, const QRectF &rect);
    ~MapSymbol() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    TrafficObject *m_object; // the owner; outlives the symbol, or learns of its end first
    QRectF m_rect;
};

#endif // MAPSYMBOL_H
