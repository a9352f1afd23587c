#include "report.h"
#include "workstationwindow.h"

#include <road/kernel.h>

#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Road"));
    QCoreApplication::setApplicationName(QStringLiteral("Workstation"));

    Road::Kernel kernel;
    QTextStream(stdout) << kernelReport(kernel) << Qt::flush;

    // Without a screen there is no operator: the report is the whole job.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return 0;

    WorkstationWindow window(kernel);
    window.show();
    return app.exec();
}
