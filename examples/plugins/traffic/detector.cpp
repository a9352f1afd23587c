/*
 * Simulates a detector whose speed wanders at random within limits and whose occupancy is derived
 * from that speed. The constructor and advance() both end in setReadings(), which stores the
 * numbers and hands the row text and symbol colour to the base class. The generator belongs to the
 * caller, so the readings depend on the order in which objects draw from it.
 */
#include "detector.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace {

constexpr int minimumSpeed = 5;
constexpr int maximumSpeed = 110;

// Raw engine output, not a std:: distribution, so the readings repeat on every standard library.
int randomStep(std::mt19937 &random, int spread)
{
    // A spread of 8 gives 0 to 16 from the modulus, then -8 to 8. The conversion to int comes
    // before the subtraction, which would wrap around in unsigned arithmetic.
    return int(random() % (2 * spread + 1)) - spread;
}

} // namespace

Detector::Detector(const QString &id, const QString &description, std::mt19937 &random, QObject *parent)
    : TrafficObject(tr("Detector"), id, description, parent)
{
    // Starts between 20 and 99 km/h; 60 km/h gives an occupancy of 90 - 45 = 45 %.
    const int speed = 20 + int(random() % 80);
    setReadings(speed, 90 - speed * 3 / 4);
}

int Detector::speed() const
{
    return m_speed;
}

int Detector::occupancy() const
{
    return m_occupancy;
}

void Detector::advance(std::mt19937 &random)
{
    // Slow traffic means a busy lane: occupancy follows speed, with some noise of its own.
    const int speed = std::clamp(m_speed + randomStep(random, 8), minimumSpeed, maximumSpeed);
    setReadings(speed, std::clamp(90 - speed * 3 / 4 + randomStep(random, 5), 0, 100));
}

QVariant Detector::modelProperty(int column, int role, int index) const
{
    // Only rows 0 and 1 and columns 0 to 2 exist; anything else gets an invalid QVariant.
    if (index < 0 || index > 1 || column < 0 || column > 2)
        return QVariant();
    const QString name = index == 0 ? QStringLiteral("speed") : QStringLiteral("occupancy");
    const QString label = index == 0 ? tr("Mean speed") : tr("Occupancy");
    const QString value = index == 0 ? tr("%1 km/h").arg(m_speed) : tr("%1 %").arg(m_occupancy);
    switch (role) {
    case Qt::DisplayRole:
        return column == 0 ? name : column == 1 ? label : value;
    case Qt::ToolTipRole:
        return tr("%1 at %2: %3").arg(label, id(), value);
    default:
        return QVariant();
    }
}

QRectF Detector::symbolRect() const
{
    // The circle's radius of 6 plus half the 1.5 pen reaches 6.75, just inside this rectangle.
    return QRectF(-7, -7, 14, 14);
}

void Detector::paintSymbol(QPainter *painter) const
{
    painter->setPen(QPen(QColor(40, 40, 40), 1.5));
    painter->setBrush(colour());
    painter->drawEllipse(QPointF(0, 0), 6, 6);
}

void Detector::setReadings(int speed, int occupancy)
{
    m_speed = speed;
    m_occupancy = occupancy;
    // Free flow, slow, queueing.
    const QColor colour = speed >= 50 ? QColor(56, 142, 60) : speed >= 25 ? QColor(245, 166, 35) : QColor(211, 47, 47);
    setReading(tr("%1 km/h, %2 %").arg(speed).arg(occupancy), colour);
}
