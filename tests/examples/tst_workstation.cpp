/*
 * Runs the workstation executable as a separate process and judges it by its exit code and by what
 * it prints. init() makes a fresh temporary directory for each data row, runHost() starts the host
 * inside it and leaves the output in `out` and `err`, and the test function checks these.
 * cleanup() then deletes the directory, so files written there by one run cannot influence the
 * next.
 */
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <memory>

// The example workstation as users run it: its scripts reach the library by names alone.
class WorkstationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls these two by name around every test function, once per data row.
    void init();
    void cleanup();

    void scripts_data();
    void scripts();
    void failures_data();
    void failures();
    void screenshot();

private:
    // Runs the host offscreen in the temporary home; its exit code, or -1 if it crashed or hung.
    int runHost(const QStringList &arguments);
    static QString script(const QString &name);

    // Held by pointer because each row needs a new directory; destroying the object removes the
    // directory from disk.
    std::unique_ptr<QTemporaryDir> temp;
    QString home;
    // Both hold the output of the latest runHost() call only.
    QString out;
    QString err;
};

QString WorkstationTest::script(const QString &name)
{
    // The macro must expand to a string literal, since the compiler joins it with the "/".
    return QStringLiteral(ROAD_WORKSTATION_SCRIPTS "/") + name;
}

void WorkstationTest::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    home = temp->filePath(QStringLiteral("home"));
    // "work" must exist before the host starts in it; the others are handed over through the
    // environment.
    for (const char *dir : {"home", "config", "data", "cache", "runtime", "work"})
        QVERIFY(QDir(temp->path()).mkpath(QLatin1String(dir)));
    // The XDG standard demands mode 0700 for the runtime directory, and Qt checks it when it looks
    // the directory up.
    QVERIFY(QFile::setPermissions(temp->filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner
                                  | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

void WorkstationTest::cleanup()
{
    temp.reset();
    out.clear();
    err.clear();
}

int WorkstationTest::runHost(const QStringList &arguments)
{
    // Its own home and settings, never the user's; a working folder without "plugins", so that
    // the kernel finds the one beside the executable.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added on top of the system environment, so that the rest, such as library paths, still
    // reaches the host.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), temp->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), temp->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), temp->filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp->filePath(QStringLiteral("runtime")));
    // This platform plug-in draws into memory, so no display is needed.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess host;
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(temp->filePath(QStringLiteral("work")));
    host.start(QStringLiteral(ROAD_WORKSTATION), arguments);
    // Waits up to five minutes (300000 ms). The result is false as well when the host could not be
    // started, which therefore also ends as -1.
    const bool finished = host.waitForFinished(300000);
    if (!finished)
        host.kill();
    out = QString::fromLocal8Bit(host.readAllStandardOutput());
    err = QString::fromLocal8Bit(host.readAllStandardError());
    // exitCode() means something only after a normal exit; -1 stays distinct from the codes 0, 1
    // and 2 that the tests expect.
    return finished && host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
}

void WorkstationTest::scripts_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("sections and tree items") << QStringLiteral("tree.js");
    QTest::newRow("selection") << QStringLiteral("selection.js");
    QTest::newRow("layers") << QStringLiteral("layers.js");
    QTest::newRow("wallet") << QStringLiteral("wallet.js");
    QTest::newRow("plug-in") << QStringLiteral("plugin.js");
}

void WorkstationTest::scripts()
{
    QFETCH(QString, name);
    const QString plugins = QFileInfo(QStringLiteral(ROAD_WORKSTATION)).absolutePath() + QStringLiteral("/plugins");
    // check.js goes first because the script after it calls into it, as the backtrace expected in
    // failures_data() shows.
    const int code = runHost({QStringLiteral("--script"), script(QStringLiteral("check.js")),
                              QStringLiteral("--script"), script(name), home, plugins});
    QVERIFY2(code == 0, qPrintable(QStringLiteral("exit code %1\n%2").arg(code).arg(err)));
    // Each script prints this as its last line: the host did not stop early.
    QVERIFY2(out.endsWith(QLatin1String("passed\n")), qPrintable(out));
}

void WorkstationTest::failures_data()
{
    // Names and types of the columns must match the QFETCH lines in failures(). The message is a
    // regular expression, not plain text.
    QTest::addColumn<QStringList>("scripts");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // The error names where it was thrown, the backtrace the line of the script that failed.
    QTest::newRow("wrong answer") << QStringList{script(QStringLiteral("check.js")), script(QStringLiteral("fails.js"))}
                                  << 1 << QStringLiteral("check.js:5: Error: one and one: expected 3, got 2\n.*fails.js:2");
    QTest::newRow("missing script") << QStringList{script(QStringLiteral("nowhere.js"))}
                                    << 2 << QStringLiteral("Cannot read .*nowhere.js");
}

void WorkstationTest::failures()
{
    QFETCH(QStringList, scripts);
    QFETCH(int, code);
    QFETCH(QString, message);
    QStringList arguments;
    // Each script gets an option of its own: two scripts make four arguments.
    for (const QString &file : qAsConst(scripts))
        arguments << QStringLiteral("--script") << file;
    QCOMPARE(runHost(arguments), code);
    // The option lets ".*" run across line ends, as the error and the backtrace line it must reach
    // are on different lines.
    QVERIFY2(err.contains(QRegularExpression(message, QRegularExpression::DotMatchesEverythingOption)), qPrintable(err));
    QVERIFY2(!out.contains(QLatin1String("not reached")), qPrintable(out));
}

void WorkstationTest::screenshot()
{
    const QString file = temp->filePath(QStringLiteral("window.png"));
    QCOMPARE(runHost({QStringLiteral("--script"), script(QStringLiteral("size.js")), QStringLiteral("--screenshot"), file}), 0);
    // With the multiline option ^ and $ match at each line, so other output may surround it. A
    // line "window 800x600" captures 800 and 600, and the image must then measure exactly that.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^window (\\d+)x(\\d+)$"),
                                                            QRegularExpression::MultilineOption).match(out);
    QVERIFY2(size.hasMatch(), qPrintable(out));
    QVERIFY2(out.contains(file), qPrintable(out));

    const QImage image(file);
    // A missing or unreadable file gives a null image.
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(size.captured(1).toInt(), size.captured(2).toInt()));
    // A blank picture has a single colour. The scan stops at the second one, so the set ends with
    // 2 for a drawn window and 1 for a blank one.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 2; ++y) {
        for (int x = 0; x < image.width() && colours.size() < 2; ++x)
            colours.insert(image.pixel(x, y));
    }
    QCOMPARE(colours.size(), 2);
}

// Creates only a QCoreApplication: the test process itself shows nothing, and QImage works without
// a GUI application.
QTEST_GUILESS_MAIN(WorkstationTest)
#include "tst_workstation.moc"
