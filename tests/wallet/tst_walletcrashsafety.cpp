#include <road/userwallet.h>

#include "walletfixture.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString user = QStringLiteral("operator1");
const QString password = QStringLiteral("crash-safe");

// The table of save number n. Its size changes from save to save, so an interrupted save that
// left the new file half written could not pass for a whole one.
QVariantMap tableOf(int n)
{
    return {{QStringLiteral("counter"), QString::number(n) + QString((n * 37) % 3000, QLatin1Char('#'))},
            {QStringLiteral("fixed"), QStringLiteral("always here")}};
}

// The save number a wallet file holds, read with openssl and Qt's own JSON reader; -1 when
// the file does not decrypt, lacks the check text or holds any table but one of tableOf.
int savedNumber(const QString &path)
{
    const QByteArray plain = decryptWallet(password, readAll(path));
    if (!plain.startsWith(walletCheckText))
        return -1;
    QJsonParseError error;
    const QVariantMap table = QJsonDocument::fromJson(plain.mid(42), &error).object().toVariantMap();
    if (error.error != QJsonParseError::NoError)
        return -1;
    bool ok = false;
    const int n = table.value(QStringLiteral("counter")).toString().section(QLatin1Char('#'), 0, 0).toInt(&ok);
    return ok && table == tableOf(n) ? n : -1;
}

// What the saving child tells through its pipe: a save about to start, or one that returned.
struct Report
{
    qint32 number;
    qint32 saved;
};

// The child: unlocks the wallet (which refreshes the backup) and saves the next table, and the
// next, until it is killed. It never returns into the test.
[[noreturn]] void saveForever(int pipe)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    UserWallet wallet;
    if (!wallet.unlock(user, password))
        _exit(10);
    int n = wallet.getPassword(QStringLiteral("counter")).section(QLatin1Char('#'), 0, 0).toInt();
    for (;;) {
        ++n;
        Report report{n, 0};
        if (write(pipe, &report, sizeof report) != sizeof report)
            _exit(11);
        // Each save of one record writes the whole table anew.
        if (!wallet.setPassword(QStringLiteral("counter"), tableOf(n).value(QStringLiteral("counter")).toString()))
            _exit(12);
        report.saved = 1;
        if (write(pipe, &report, sizeof report) != sizeof report)
            _exit(11);
    }
}

} // namespace

class TstWalletCrashSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void killedSavesLoseNothing();

private:
    std::unique_ptr<WalletHome> home;
};

void TstWalletCrashSafety::init()
{
    home.reset(new WalletHome);
}

void TstWalletCrashSafety::cleanup()
{
    home.reset();
}

void TstWalletCrashSafety::killedSavesLoseNothing()
{
    const int kills = 400;
    const QString path = home->walletPath(user);
    const QString backup = path + QStringLiteral(".bak");
    {
        // Save 0, then an unlock that copies it: both files exist from the start.
        UserWallet wallet;
        QVERIFY(wallet.unlock(user, password));
        QVERIFY(wallet.setPassword(QStringLiteral("fixed"), tableOf(0).value(QStringLiteral("fixed")).toString()));
        QVERIFY(wallet.setPassword(QStringLiteral("counter"), tableOf(0).value(QStringLiteral("counter")).toString()));
        QVERIFY(wallet.unlock(user, password));
    }
    QCOMPARE(savedNumber(path), 0);
    QCOMPARE(savedNumber(backup), 0);

    QRandomGenerator random(20261222);
    int fileNumber = 0;
    int backupNumber = 0;
    int inFlight = 0;
    int committedInFlight = 0;
    int backupsRefreshed = 0;
    for (int kill = 0; kill < kills; ++kill) {
        int fds[2];
        QVERIFY(pipe2(fds, O_CLOEXEC) == 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            close(fds[0]);
            saveForever(fds[1]);
        }
        close(fds[1]);
        auto closeRead = qScopeGuard([&] { close(fds[0]); });

        // Anywhere from before the unlock to a dozen saves in.
        usleep(random.bounded(40000u));
        QCOMPARE(::kill(child, SIGKILL), 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 qPrintable(QStringLiteral("the saving child ended by itself, code %1").arg(WEXITSTATUS(status))));

        int lastStarted = -1;
        int lastSaved = -1;
        Report report;
        while (read(fds[0], &report, sizeof report) == sizeof report)
            (report.saved ? lastSaved : lastStarted) = report.number;

        // The file holds the last table a save returned, or the one whose save was cut short.
        const int committed = lastSaved >= 0 ? lastSaved : fileNumber;
        const bool wasSaving = lastStarted > committed;
        const int now = savedNumber(path);
        QVERIFY2(now == committed || (wasSaving && now == lastStarted),
                 qPrintable(QStringLiteral("kill %1: the file holds save %2, expected %3 or %4")
                                .arg(kill).arg(now).arg(committed).arg(wasSaving ? lastStarted : committed)));
        if (wasSaving)
            ++inFlight;
        if (wasSaving && now == lastStarted)
            ++committedInFlight;

        // The backup is the copy the child's unlock made of the file it found, or the older one
        // if the kill came before that copy was in place.
        const int backupNow = savedNumber(backup);
        QVERIFY2(backupNow == backupNumber || backupNow == fileNumber,
                 qPrintable(QStringLiteral("kill %1: the backup holds save %2, expected %3 or %4")
                                .arg(kill).arg(backupNow).arg(backupNumber).arg(fileNumber)));
        if (backupNow != backupNumber)
            ++backupsRefreshed;
        fileNumber = now;
        backupNumber = backupNow;
    }

    // A kill between QSaveFile's link of its finished temporary file and the rename over the
    // wallet leaves that temporary file behind; it is listed, not counted as a fault.
    const QStringList leftovers = QDir(home->walletDir())
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                                      .filter(QRegularExpression(QStringLiteral("^(?!Viewer_operator1\\.wallet(\\.bak)?$)")));
    qInfo("%d kills, the last at save %d: every file and backup decrypted to a whole table; %d kills came "
          "during a save (%d of those saves had already replaced the file), %d backups refreshed; "
          "temporary files left over: %d (%s)",
          kills, fileNumber, inFlight, committedInFlight, backupsRefreshed, int(leftovers.size()),
          qPrintable(leftovers.join(QLatin1Char(' '))));
    // Some kills must have landed inside a save, or the test proved nothing.
    QVERIFY(inFlight > 0);

    // The wallet itself still opens and reads what the last save wrote.
    UserWallet wallet;
    QVERIFY(wallet.unlock(user, password));
    QCOMPARE(wallet.getPassword(QStringLiteral("counter")), tableOf(fileNumber).value(QStringLiteral("counter")).toString());
}

QTEST_GUILESS_MAIN(TstWalletCrashSafety)
#include "tst_walletcrashsafety.moc"
