#ifndef TRAFFICOBJECT_H
#define TRAFFICOBJECT_H

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <random>

class MapSymbol;
class QGraphicsItem;
class QPainter;

// The common part of the plug-in's field devices: one row in the workstation's tree (id,
// description and the current reading in its three columns) and one selectable symbol on the map.
// The tree model and the selection hub know it only by the names of its members.
class TrafficObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString reading READ reading)
    Q_PROPERTY(int itemFlags READ itemFlags CONSTANT)
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected NOTIFY selectedChanged)

public:
    ~TrafficObject() override;

    QString id() const;
    QString description() const;
    QString reading() const;
    int itemFlags() const;

    bool isSelected() const;
    void setSelected(bool selected);

    // The object's map symbol, placed at pos with this object under data key 0, for the caller
    // to put into a layer. The object deletes it, unless the scene deletes it first.
    QGraphicsItem *createSymbol(const QPointF &pos);

    // One step of the readings; stateChanged() follows when anything shown has changed.
    virtual void advance(std::mt19937 &random) = 0;

    Q_INVOKABLE QVariant modelData(int column, int role) const;

Q_SIGNALS:
    void stateChanged();
    void selectedChanged(bool selected);

protected:
    TrafficObject(const QString &kind, const QString &id, const QString &description, QObject *parent);

    // What the row's last column says and the colour of the row and the symbol; repaints both
    // when either changed.
    void setReading(const QString &reading, const QColor &colour);
    QColor colour() const;

private:
    friend class MapSymbol;

    virtual QRectF symbolRect() const = 0;
    virtual void paintSymbol(QPainter *painter) const = 0;
    QString toolTip() const;

    QString m_kind;
    QString m_description;
    QString m_reading;
    QColor m_colour;
    bool m_selected = false;
    MapSymbol *m_symbol = nullptr; // owned; cleared by the symbol's destructor
};

#endif // TRAFFICOBJECT_H
