#include "kernel/kernel_p.h"

#include <QtCore/QItemSelectionModel>

namespace Road {

void Kernel::Private::onModelSelectionChanged(const QItemSelection &, const QItemSelection &)
{
}

void Kernel::Private::sceneSelectionChanged()
{
}

QList<QObject*> Kernel::selection() const
{
    return QList<QObject*>();
}

QItemSelectionModel *Kernel::createSelectionModel(QAbstractItemView *)
{
    return nullptr;
}

} // namespace Road
