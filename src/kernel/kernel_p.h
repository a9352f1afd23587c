/*
 * Holds the state behind Kernel: construction sets up the services and connects both selections to
 * the slots, then findPlugins fills the lists of plug-ins and load errors.
 */
#ifndef ROAD_KERNEL_P_H
#define ROAD_KERNEL_P_H

#include "autotestexport_p.h"
#include "scene/scene.h"
#include <road/kernel.h>
#include <road/userwallet.h>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

class QDir;
class QItemSelection;
class QItemSelectionModel;

namespace Road {

class ItemModel;

class ROAD_CORE_AUTOTEST_EXPORT Kernel::Private : public QObject
{
    Q_OBJECT

public:
    explicit Private(Kernel *kernel);
    ~Private() override;

    bool findPlugins();
    bool loadPlugins(QDir dir);

    Scene scene;
    ItemModel *model;
    // Child of the model, so it dies with it.
    QItemSelectionModel *selectionModel;
    UserWallet wallet;
    bool valid;
    bool inSelectionUpdate;
    // Owned by the kernel as its QObject children, not by this list.
    QList<QObject*> plugins;
    QList<QPair<QString, QString>> loadErrors;
    Kernel *kernel;

private Q_SLOTS:
    void onModelSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void sceneSelectionChanged();
};

} // namespace Road

#endif // ROAD_KERNEL_P_H
