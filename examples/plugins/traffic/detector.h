#ifndef DETECTOR_H
#define DETECTOR_H

#include "trafficobject.h"

// A loop detector: mean speed and occupancy of the lane above it, shown in its row, in the two
// extra rows "speed" and "occupancy", and as the colour of its symbol. stateChanged() tells
// when the readings change.
class Detector : public TrafficObject
{
    Q_OBJECT
    Q_PROPERTY(int speed READ speed)
    Q_PROPERTY(int occupancy READ occupancy)

public:
    Detector(const QString &id, const QString &description, std::mt19937 &random, QObject *parent);

    int speed() const;
    int occupancy() const;

    void advance(std::mt19937 &random) override;

    Q_INVOKABLE QVariant modelProperty(int column, int role, int index) const;

private:
    QRectF symbolRect() const override;
    void paintSymbol(QPainter *painter) const override;
    void setReadings(int speed, int occupancy);

    int m_speed = 0;
    int m_occupancy = 0;
};

#endif // DETECTOR_H
