#include <road/kernel.h>

#include "kernel_p.h"
#include <road/itemmodel.h>

#include <QtGui/QPicture>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace Road {

namespace {

void showLoadErrors(const QList<QPair<QString, QString>> &errors)
{
    auto *text = new QTextEdit;
    text->setLineWrapMode(QTextEdit::NoWrap);
    text->setReadOnly(true);
    for (const auto &error : errors)
        text->append(error.first + QLatin1String(": ") + error.second + QLatin1Char('\n'));

    QDialog dialog;
    auto *layout = new QVBoxLayout;
    layout->addWidget(text);
    dialog.setLayout(layout);
    dialog.setWindowTitle(Kernel::tr("Errors on loading plugins"));
    dialog.exec();
}

} // namespace

Kernel::Kernel(QObject *parent)
    : QObject(parent)
    , d(new Private(this))
{
    qRegisterMetaType<QPicture>("QPicture");
    // "WId" is registered with the width of WId itself, so a caller going through the
    // meta-object supplies storage as wide as the value getWidget reads.
    qRegisterMetaType<WId>("WId");

    d->findPlugins();
    if (!d->loadErrors.isEmpty())
        showLoadErrors(d->loadErrors);
}

Kernel::~Kernel()
{
    // The private object (and with it the shared services) outlives the plug-ins, which the
    // QObject destructor deletes as our children right after this body.
    d->deleteLater();
}

QAbstractItemModel *Kernel::itemModel() const
{
    return d->model;
}

QItemSelectionModel *Kernel::selectionModel() const
{
    return d->selectionModel;
}

QGraphicsScene *Kernel::graphicsScene() const
{
    return &d->scene;
}

QObject *Kernel::wallet()
{
    return &d->wallet;
}

bool Kernel::isValid()
{
    return d->valid;
}

QObjectList Kernel::plugins() const
{
    return d->plugins;
}

QObject *Kernel::plugin(const QString &name)
{
    for (auto it = d->plugins.crbegin(); it != d->plugins.crend(); ++it) {
        const QMetaObject *meta = (*it)->metaObject();
        if (meta && QLatin1String(meta->className()) == name)
            return *it;
    }
    return nullptr;
}

QWidget *Kernel::getWidget(WId id)
{
    return QWidget::find(id);
}

QString Kernel::objectClassName(QObject *obj)
{
    if (!obj || !obj->metaObject())
        return QString();
    return QString::fromLatin1(obj->metaObject()->className());
}

QString Kernel::getModuleVersion()
{
    return QStringLiteral("2.3.47");
}

} // namespace Road
