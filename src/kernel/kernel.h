#ifndef ROAD_KERNEL_H
#define ROAD_KERNEL_H

#include <road/global.h>

#include <QtCore/QAbstractItemModel>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtGui/qwindowdefs.h>
#include <QtWidgets/QGraphicsScene>

class QAbstractItemView;
class QWidget;

namespace Road {

// The workstation's facade: builds the shared services, loads the plug-ins and hands both to
// the host, the plug-ins and their scripts. Create exactly one, on the GUI thread.
class ROAD_CORE_EXPORT Kernel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* itemModel READ itemModel)
    Q_PROPERTY(QObject* selectionModel READ selectionModel)
    Q_PROPERTY(QObject* graphicsScene READ graphicsScene)
    Q_PROPERTY(QObject* wallet READ wallet)
    Q_PROPERTY(QString moduleVersion READ getModuleVersion)

public:
    explicit Kernel(QObject *parent = nullptr);
    ~Kernel() override;

    QAbstractItemModel *itemModel() const;
    QItemSelectionModel *selectionModel() const;
    QGraphicsScene *graphicsScene() const;
    QObject *wallet();
    bool isValid();

    Q_INVOKABLE QObjectList plugins() const;
    Q_INVOKABLE QItemSelectionModel *createSelectionModel(QAbstractItemView *view = nullptr);
    Q_INVOKABLE QObject *plugin(const QString &name);
    Q_INVOKABLE QWidget *getWidget(WId id);
    Q_INVOKABLE QString objectClassName(QObject *obj);
    Q_INVOKABLE QList<QObject*> selection() const;

    class Private;

private:
    QString getModuleVersion();

    Private *d;
};

} // namespace Road

#endif // ROAD_KERNEL_H
