#ifndef ROAD_TESTS_COUNTEDITEM_H
#define ROAD_TESTS_COUNTEDITEM_H

#include <QtWidgets/QGraphicsRectItem>

// A map item that counts its own destruction, to tell detached items from deleted ones.
class CountedItem : public QGraphicsRectItem
{
public:
    explicit CountedItem(int *deaths)
        : QGraphicsRectItem(0, 0, 10, 10)
        , m_deaths(deaths)
    {
    }
    ~CountedItem() override { ++*m_deaths; }

private:
    int *m_deaths;
};

#endif // ROAD_TESTS_COUNTEDITEM_H
