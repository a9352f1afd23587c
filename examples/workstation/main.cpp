/*
 * Starts the operator workstation, either for interactive use or for an unattended run. With
 * --script or --screenshot, a zero timer lets the event loop start first, then runs
 * runStartupTasks() and ends the application with its result as exit code. That code is 0 on
 * success, 1 for a script error, 2 for an unreadable script and 3 for a failed screenshot; the
 * first failure skips the rest.
 */
#include "scriptengine.h"
#include "scripthost.h"
#include "workstationwindow.h"

#include <road/kernel.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

namespace {

// Runs the scripts, in the same engine and in order, and takes the screenshot that the command
// line asks for; the process's exit code.
int runStartupTasks(WorkstationWindow &window, const QStringList &scriptFiles, const QString &screenshotFile)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    ScriptEngine *engine = window.scriptEngine();
    QObject::connect(engine, &ScriptEngine::printed, engine, [&out](const QString &text) {
        out << text << '\n' << Qt::flush;
    });
    for (const QString &scriptFile : scriptFiles) {
        QFile file(scriptFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // One arg() call fills both places, so a "%2" inside the file name is not taken for a
            // place marker.
            err << QCoreApplication::translate("main", "Cannot read %1: %2\n").arg(scriptFile, file.errorString());
            return 2;
        }
        engine->run(QString::fromUtf8(file.readAll()), scriptFile);
        if (engine->hasUncaughtException()) {
            err << engine->errorText() << '\n';
            return 1;
        }
    }
    if (!screenshotFile.isEmpty()) {
        const QString saved = window.scriptHost()->saveScreenshot(screenshotFile);
        if (saved.isEmpty()) {
            err << QCoreApplication::translate("main", "Cannot write %1\n").arg(screenshotFile);
            return 3;
        }
        // The path goes in last, so that no later arg() can replace a "%1" contained in it.
        out << QCoreApplication::translate("main", "Screenshot %1x%2: %3\n")
                   .arg(window.width()).arg(window.height()).arg(saved);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Road"));
    QCoreApplication::setApplicationName(QStringLiteral("Workstation"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main", "The road traffic operator workstation."));
    parser.addHelpOption();
    const QCommandLineOption script(QStringLiteral("script"),
                                    QCoreApplication::translate("main", "Run the Qt Script <file> after start-up, then exit; several run in order."),
                                    QStringLiteral("file"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QCoreApplication::translate("main", "Save the window as PNG <file> after start-up (and after the script), then exit."),
                                        QStringLiteral("file"));
    parser.addOption(script);
    parser.addOption(screenshot);
    parser.addPositionalArgument(QStringLiteral("arguments"),
                                 QCoreApplication::translate("main", "Handed to the script as its \"arguments\"."));
    // Ends the process itself for --help or an unknown option, which is why it comes before the
    // kernel and the window are created.
    parser.process(app);

    // Declared before the window that is built on it, and therefore destroyed after it.
    Road::Kernel kernel;
    WorkstationWindow window(kernel);
    window.scriptEngine()->setArguments(parser.positionalArguments());
    window.show();
    if (parser.isSet(script) || parser.isSet(screenshot)) {
        // After the event loop's first pass, so that plug-ins that fill their part late have done so.
        QTimer::singleShot(0, &window, [&] {
            // exit() has an effect only while the event loop runs, so this could not be called
            // straight from main(). Without --screenshot the value is empty and that step is
            // skipped.
            QCoreApplication::exit(runStartupTasks(window, parser.values(script), parser.value(screenshot)));
        });
    }
    return app.exec();
}
