// Built twice, as two libraries whose root objects share one class name. The origin is no
// QStringLiteral: its static data would be a process-wide unique symbol shared by both copies.
#include <QtCore/QObject>

class TwinPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "road.tests.plugin")
    Q_PROPERTY(QString origin READ origin CONSTANT)

public:
    QString origin() const { return QString::fromLatin1(TWIN_ORIGIN); }
};

#include "twinplugin.moc"
