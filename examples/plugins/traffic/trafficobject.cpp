#include "trafficobject.h"

#include "mapsymbol.h"

#include <QtCore/QSignalBlocker>

TrafficObject::TrafficObject(const QString &kind, const QString &id, const QString &description, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_description(description)
{
    setObjectName(id);
}

TrafficObject::~TrafficObject()
{
    // Deleting a selected symbol changes the scene's selection, and the selection hub answers by
    // writing `selected` here, when the derived part of this object is already gone: nobody may
    // hear of that change and call back into what is gone.
    const QSignalBlocker blocker(this);
    delete m_symbol;
}

QString TrafficObject::id() const
{
    return objectName();
}

QString TrafficObject::description() const
{
    return m_description;
}

QString TrafficObject::reading() const
{
    return m_reading;
}

int TrafficObject::itemFlags() const
{
    // Not editable: readings come from the field, never from the operator.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool TrafficObject::isSelected() const
{
    return m_selected;
}

void TrafficObject::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The symbol reports its own selection back here, where it then finds nothing to do.
    if (m_symbol)
        m_symbol->setSelected(selected);
    emit selectedChanged(selected);
}

QGraphicsItem *TrafficObject::createSymbol(const QPointF &pos)
{
    delete m_symbol;
    m_symbol = new MapSymbol(this, symbolRect());
    m_symbol->setPos(pos);
    m_symbol->setToolTip(toolTip());
    return m_symbol;
}

QVariant TrafficObject::modelData(int column, int role) const
{
    if (column < 0 || column > 2)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return column == 0 ? id() : column == 1 ? m_description : m_reading;
    case Qt::ToolTipRole:
        return toolTip();
    case Qt::DecorationRole:
        return column == 0 ? QVariant(m_colour) : QVariant();
    default:
        return QVariant();
    }
}

void TrafficObject::setReading(const QString &reading, const QColor &colour)
{
    if (reading == m_reading && colour == m_colour)
        return;
    m_reading = reading;
    m_colour = colour;
    if (m_symbol) {
        m_symbol->setToolTip(toolTip());
        m_symbol->update();
    }
    emit stateChanged();
}

QColor TrafficObject::colour() const
{
    return m_colour;
}

QString TrafficObject::toolTip() const
{
    return tr("%1 %2: %3\n%4").arg(m_kind, id(), m_description, m_reading);
}
