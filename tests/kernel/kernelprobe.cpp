// Creates a kernel and prints the plug-ins it loaded, one a line as "class origin". The kernel
// tests copy this program where they like, which places the application directory the plug-in
// search falls back to. The one argument is the folder of the settings store.
#include <road/kernel.h>

#include <QtCore/QSettings>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QCoreApplication::setOrganizationName(QStringLiteral("RoadTests"));
    QCoreApplication::setApplicationName(QStringLiteral("KernelProbe"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(argv[1]));

    Road::Kernel kernel;
    QTextStream out(stdout);
    const QObjectList plugins = kernel.plugins();
    for (const QObject *plugin : plugins)
        out << plugin->metaObject()->className() << ' ' << plugin->property("origin").toString() << '\n';
    return 0;
}
