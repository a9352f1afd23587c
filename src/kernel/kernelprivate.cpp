#include "kernel_p.h"

#include <road/itemmodel.h>
#include "searchpath_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSettings>

namespace Road {

Kernel::Private::Private(Kernel *kernel)
    : QObject(nullptr)
    , scene(nullptr)
    , model(new ItemModel(nullptr))
    , selectionModel(new QItemSelectionModel(model))
    , wallet(nullptr)
    , valid(false)
    , inSelectionUpdate(false)
    , kernel(kernel)
{
    qRegisterMetaType<QItemSelection>();
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    connect(selectionModel, &QItemSelectionModel::selectionChanged,
            this, &Private::onModelSelectionChanged);
    connect(&scene, &QGraphicsScene::selectionChanged, this, &Private::sceneSelectionChanged);

    const QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                             QCoreApplication::organizationName(),
                             QCoreApplication::applicationName());
    const QString additionalPath = settings.value(QStringLiteral("AdditionalPath"), QVariant()).toString();
    if (!additionalPath.isEmpty())
        qputenv("PATH", extendedSearchPath(qgetenv("PATH"), additionalPath));

    valid = true;
}

Kernel::Private::~Private()
{
    // The scene's own destruction may announce a selection change while our members die;
    // the hub must not run on them, so it is cut off before anything goes.
    disconnect(&scene, nullptr, this, nullptr);
    disconnect(selectionModel, nullptr, this, nullptr);
    model->deleteLater();
}

} // namespace Road
