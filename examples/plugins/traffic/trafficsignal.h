#ifndef TRAFFICSIGNAL_H
#define TRAFFICSIGNAL_H

#include "trafficobject.h"

// A signal head at a junction approach. It runs the usual cycle green, amber, red, red and amber;
// the green and red times vary with demand. Its row shows the aspect, its symbol the lit lamps;
// stateChanged() tells when the aspect changes.
class TrafficSignal : public TrafficObject
{
    Q_OBJECT
    Q_PROPERTY(Aspect aspect READ aspect)

public:
    enum Aspect { Green, Amber, Red, RedAmber };
    Q_ENUM(Aspect)

    TrafficSignal(const QString &id, const QString &description, std::mt19937 &random, QObject *parent);

    Aspect aspect() const;

    void advance(std::mt19937 &random) override;

private:
    QRectF symbolRect() const override;
    void paintSymbol(QPainter *painter) const override;
    void setAspect(Aspect aspect, std::mt19937 &random);

    Aspect m_aspect = Green;
    int m_remaining = 0; // seconds left in the current aspect
};

#endif // TRAFFICSIGNAL_H
