/*
 * Implements a signal head as a countdown over four aspects. The plug-in's timer calls advance()
 * once a second; when the countdown runs out, setAspect() enters the next aspect, draws its
 * duration and hands text and colour to setReading(), which updates the row and the symbol.
 * paintSymbol() derives the lit lamps from the aspect alone.
 */
#include "trafficsignal.h"

#include <QtGui/QPainter>

namespace {

const QColor red(211, 47, 47);
const QColor amber(245, 166, 35);
const QColor green(56, 142, 60);

} // namespace

TrafficSignal::TrafficSignal(const QString &id, const QString &description, std::mt19937 &random, QObject *parent)
    : TrafficObject(tr("Signal"), id, description, parent)
{
    // Junctions do not start in step.
    setAspect(Aspect(random() % 4), random);
    // setAspect() has just set a full duration of at least 1, so the modulus is never zero. A red
    // of 5 seconds starts with 1 to 5 left.
    m_remaining = 1 + int(random() % m_remaining);
}

TrafficSignal::Aspect TrafficSignal::aspect() const
{
    return m_aspect;
}

void TrafficSignal::advance(std::mt19937 &random)
{
    if (--m_remaining > 0)
        return;
    // Relies on the order of the enumerators: RedAmber, 3, wraps round to Green, 0.
    setAspect(Aspect((m_aspect + 1) % 4), random);
}

QRectF TrafficSignal::symbolRect() const
{
    return QRectF(-6, -12, 12, 24);
}

void TrafficSignal::paintSymbol(QPainter *painter) const
{
    painter->setPen(QPen(QColor(20, 20, 20), 1));
    painter->setBrush(QColor(55, 55, 55));
    painter->drawRoundedRect(QRectF(-5, -11, 10, 22), 2, 2);
    painter->setPen(Qt::NoPen);
    const bool lit[] = {m_aspect == Red || m_aspect == RedAmber, m_aspect == Amber || m_aspect == RedAmber,
                        m_aspect == Green};
    const QColor lamps[] = {red, amber, green};
    for (int lamp = 0; lamp < 3; ++lamp) {
        painter->setBrush(lit[lamp] ? lamps[lamp] : lamps[lamp].darker(350));
        painter->drawEllipse(QPointF(0, -7 + 7 * lamp), 2.6, 2.6);
    }
}

void TrafficSignal::setAspect(Aspect aspect, std::mt19937 &random)
{
    // Set before setReading(), whose stateChanged() may make listeners read the aspect.
    m_aspect = aspect;
    switch (aspect) {
    case Green:
        m_remaining = 3 + int(random() % 4);
        setReading(tr("Green"), green);
        break;
    case Amber:
        m_remaining = 2;
        setReading(tr("Amber"), amber);
        break;
    case Red:
        m_remaining = 4 + int(random() % 3);
        setReading(tr("Red"), red);
        break;
    case RedAmber:
        m_remaining = 1;
        setReading(tr("Red and amber"), amber);
        break;
    }
}
