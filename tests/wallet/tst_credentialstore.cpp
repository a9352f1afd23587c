/*
 * Checks the system wallet side of UserWallet, and the CredentialStore calls, against a running
 * keyring service. A credential is filed under a target made of section, slash and login;
 * secret-tool looks it up from outside, so a write and a read that merely agree with each other do
 * not pass. No test removes its entries, so the tests keep to names of their own. The program is
 * also its own probe: noServiceReachable() starts it again with ROAD_CREDENTIAL_PROBE set, and
 * main() then runs runProbe() instead of the tests.
 */
#include <road/userwallet.h>

#include "modaldriver.h"
#include "wallet/credentialstore.h"
#include "walletfixture.h"

#include <QtCore/QProcessEnvironment>
#include <QtTest/QtTest>

namespace {

// Exit code and standard output of one run. An exit code of -1 means the tool did not start,
// crashed or took over a minute, which keeps that apart from the 1 that the tests expect for a
// missing entry.
struct ToolResult
{
    int exitCode;
    QByteArray output;
};

// secret-tool looks at the keyring from outside the library.
ToolResult secretTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return {-1, QByteArray()};
    return {tool.exitCode(), tool.readAllStandardOutput()};
}

ToolResult lookUp(const QString &target)
{
    return secretTool({QStringLiteral("lookup"), QStringLiteral("target"), target});
}

const QString user = QStringLiteral("operator1");
const QString password = QStringLiteral("right");
// Used on both sides of noServiceReachable(): the tests store this entry, and the probe process
// then tries to read it.
const QString probeSection = QStringLiteral("probe");
const QString probeLogin = QStringLiteral("stored");

// The probe runs in a process of its own, whose session bus address leads nowhere.
int runProbe()
{
    const bool wrote = UserWallet::winCredSetPass(probeSection, QStringLiteral("new"), QStringLiteral("x"));
    const QString read = UserWallet::winCredGetPass(probeSection, probeLogin);
    // 0 only if the write failed and the read gave nothing. The entry does exist in the keyring by
    // then, so an empty read comes from the unreachable bus and not from a missing entry.
    return !wrote && read.isEmpty() ? 0 : 1;
}

} // namespace

class TstCredentialStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void neverWritten();
    void bytesAsGiven();
    void oneCredentialPerTarget();
    void systemWalletRecords();
    void sectionPerApplication();
    void copyDataToSystemWallet();
    void copyWithUnlockCanceled();
    void noServiceReachable();

private:
    QTemporaryDir settingsDir;
    std::unique_ptr<WalletHome> home;
};

void TstCredentialStore::initTestCase()
{
    // Only the private session of tests/keyring-session names its own data folder like this.
    const QByteArray session = qgetenv("ROAD_KEYRING_SESSION");
    // The tests write to whatever keyring the session offers, so all three conditions guard
    // against filling the user's own. A skip in initTestCase() skips every test of the class.
    if (session.isEmpty() || session != qgetenv("XDG_DATA_HOME") || !QDir(QFile::decodeName(session)).exists())
        QSKIP("needs the private keyring of tests/keyring-session; run the tests through it");
    QVERIFY(settingsDir.isValid());
    isolateSettings(settingsDir.path());
}

void TstCredentialStore::init()
{
    home.reset(new WalletHome);
}

void TstCredentialStore::cleanup()
{
    home.reset();
}

void TstCredentialStore::roundTrip_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("secret");
    QTest::newRow("ascii") << QStringLiteral("mail") << QStringLiteral("plain text");
    QTest::newRow("non-ascii") << QStringLiteral("Üser ✓") << QStringLiteral("Pässwörd ✓ 密码");
    // An empty secret must still make an entry: roundTrip() expects exit code 0 for it, where a
    // missing one gives 1.
    QTest::newRow("empty") << QStringLiteral("blank") << QString();
}

void TstCredentialStore::roundTrip()
{
    QFETCH(QString, login);
    QFETCH(QString, secret);
    const QString section = QStringLiteral("Roundtrip/wallet");
    QVERIFY(UserWallet::winCredSetPass(section, login, secret));
    QCOMPARE(UserWallet::winCredGetPass(section, login), secret);

    // For the first row this looks up "Roundtrip/wallet/mail". The slash inside the section is
    // kept as it is.
    const ToolResult stored = lookUp(section + QLatin1Char('/') + login);
    QCOMPARE(stored.exitCode, 0);
    QCOMPARE(stored.output, secret.toUtf8());
}

void TstCredentialStore::neverWritten()
{
    QCOMPARE(UserWallet::winCredGetPass(QStringLiteral("Nowhere/wallet"), QStringLiteral("mail")), QString());
    // The empty string above could also stand for an empty password; the exit code shows that
    // there is no entry.
    QCOMPARE(lookUp(QStringLiteral("Nowhere/wallet/mail")).exitCode, 1);
}

void TstCredentialStore::bytesAsGiven()
{
    // The length is given because the literal would otherwise end at its zero byte. 0xff is not
    // valid UTF-8, so any detour through text would change the bytes.
    const QByteArray bytes("a\0b\xff", 4);
    QVERIFY(CredentialStore::write(QStringLiteral("Bytes/target"), QStringLiteral("someone"), bytes));
    CredentialStore::Credential credential;
    QVERIFY(CredentialStore::read(QStringLiteral("Bytes/target"), &credential));
    QCOMPARE(QByteArray(credential.bytes, credential.size), bytes);
    // Comes after the comparison, since the bytes are reached through the credential that is given
    // up here.
    CredentialStore::release(&credential);
    QVERIFY(!credential.handle);
    QVERIFY(!CredentialStore::read(QStringLiteral("Bytes/other"), &credential));
}

// Two section/login pairs with the same target: the second write replaces the first.
void TstCredentialStore::oneCredentialPerTarget()
{
    // "Same/x" with "y" and "Same" with "x/y" both join to "Same/x/y".
    QVERIFY(UserWallet::winCredSetPass(QStringLiteral("Same/x"), QStringLiteral("y"), QStringLiteral("first")));
    QVERIFY(UserWallet::winCredSetPass(QStringLiteral("Same"), QStringLiteral("x/y"), QStringLiteral("second")));
    QCOMPARE(UserWallet::winCredGetPass(QStringLiteral("Same/x"), QStringLiteral("y")), QStringLiteral("second"));

    // Kept in the login keyring, which persists, unlike the session's.
    QProcess bus;
    bus.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.secrets"),
               QStringLiteral("/org/freedesktop/secrets/collection/login"),
               QStringLiteral("org.freedesktop.Secret.Collection.SearchItems"),
               QStringLiteral("dict:string:string:target,Same/x/y")});
    QVERIFY(bus.waitForFinished(60000));
    const QByteArray items = bus.readAllStandardOutput();
    // The search is put to the login collection alone. One path means that the second write made
    // no second item.
    QCOMPARE(items.count("object path \"/org/freedesktop/secrets/collection/login/"), 1);

    QProcess tool;
    // The user attribute must be replaced along with the secret: the first write's login was "y",
    // the second's is "x/y".
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("target"), QStringLiteral("Same/x/y")});
    QVERIFY(tool.waitForFinished(60000));
    // secret-tool prints the attributes on its error channel.
    QVERIFY(tool.readAllStandardError().split('\n').contains("attribute.user = x/y"));
}

void TstCredentialStore::systemWalletRecords()
{
    UserWallet wallet;
    wallet.useSystemWallet(true);
    QVERIFY(wallet.setPassword(QStringLiteral("mail"), QStringLiteral("x")));
    QCOMPARE(wallet.lastError(), UserWallet::NoError);
    // The section is the application name followed by "/wallet", so "mail" ends up at
    // "Viewer/wallet/mail".
    QCOMPARE(lookUp(QStringLiteral("Viewer/wallet/mail")).output, QByteArray("x"));
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QStringLiteral("x"));

    // An empty password is stored as an empty credential, not removed.
    QVERIFY(wallet.setPassword(QStringLiteral("mail"), QString()));
    const ToolResult empty = lookUp(QStringLiteral("Viewer/wallet/mail"));
    QCOMPARE(empty.exitCode, 0);
    QCOMPARE(empty.output, QByteArray());
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QString());
    QCOMPARE(wallet.lastError(), UserWallet::NoError);
    // A name never stored gives an empty string and NoError, just like the stored empty password
    // above, so a caller cannot tell the two apart from this.
    QCOMPARE(wallet.getPassword(QStringLiteral("never stored")), QString());
    QCOMPARE(wallet.lastError(), UserWallet::NoError);

    // No wallet file may appear while the system wallet is in use.
    QCOMPARE(QDir(home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TstCredentialStore::sectionPerApplication()
{
    UserWallet viewer;
    // The name changes between the two constructions, and both wallets are used only afterwards.
    // That viewer still writes under "Viewer" shows that a wallet keeps the section it was made
    // with.
    QCoreApplication::setApplicationName(QStringLiteral("Editor"));
    UserWallet editor;
    viewer.useSystemWallet(true);
    editor.useSystemWallet(true);
    QVERIFY(viewer.setPassword(QStringLiteral("shared"), QStringLiteral("of viewer")));
    QVERIFY(editor.setPassword(QStringLiteral("shared"), QStringLiteral("of editor")));
    QCOMPARE(viewer.getPassword(QStringLiteral("shared")), QStringLiteral("of viewer"));
    QCOMPARE(lookUp(QStringLiteral("Viewer/wallet/shared")).output, QByteArray("of viewer"));
    QCOMPARE(lookUp(QStringLiteral("Editor/wallet/shared")).output, QByteArray("of editor"));
}

void TstCredentialStore::copyDataToSystemWallet()
{
    {
        // The block ends this wallet before its file is read and before the second wallet opens
        // it.
        UserWallet writer;
        QVERIFY(writer.unlock(user, password));
        for (const char *name : {"copy-a", "copy-b", "copy-c"})
            QVERIFY(writer.setPassword(QString::fromLatin1(name), QStringLiteral("p-") + QLatin1String(name)));
    }
    const QByteArray file = readAll(home->walletPath(user));

    UserWallet wallet;
    wallet.useSystemWallet(true);
    // Has to exist before the copy starts: the call blocks in the unlock dialog, and the driver's
    // timer answers it from there.
    ModalDriver driver;
    driver.then(ModalDriver::fillAuth(user, password));
    QCOMPARE(wallet.copyDataToSystemWallet(), 3);
    QCOMPARE(driver.seen, QStringList{QStringLiteral("AuthDlg")});
    QVERIFY(wallet.isUsingSystemWallet());
    for (const char *name : {"copy-a", "copy-b", "copy-c"}) {
        const QString login = QString::fromLatin1(name);
        QCOMPARE(wallet.getPassword(login), QStringLiteral("p-") + login);
        QCOMPARE(lookUp(QStringLiteral("Viewer/wallet/") + login).output, ("p-" + login).toUtf8());
    }
    // Copying only reads the file wallet; its bytes stay the same.
    QCOMPARE(readAll(home->walletPath(user)), file);

    // The file wallet stayed unlocked: the second copy asks nothing and writes the same.
    QCOMPARE(wallet.copyDataToSystemWallet(), 3);
    // The driver has no step left, so a second dialog would add an entry to seen and fail the test
    // after three seconds.
    QCOMPARE(driver.seen.size(), 1);
    wallet.useSystemWallet(false);
    QVERIFY(!wallet.isLocked());
}

void TstCredentialStore::copyWithUnlockCanceled()
{
    ModalDriver driver;
    driver.then(ModalDriver::cancelAuth());
    UserWallet wallet;
    wallet.useSystemWallet(true);
    // Canceling copies nothing and leaves the wallet on the system side, with the reason in
    // lastError().
    QCOMPARE(wallet.copyDataToSystemWallet(), 0);
    QCOMPARE(driver.seen, QStringList{QStringLiteral("AuthDlg")});
    QVERIFY(wallet.isUsingSystemWallet());
    QCOMPARE(wallet.lastError(), UserWallet::InteractiveUnlockCanceled);
}

void TstCredentialStore::noServiceReachable()
{
    QVERIFY(UserWallet::winCredSetPass(probeSection, probeLogin, QStringLiteral("kept")));

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ROAD_CREDENTIAL_PROBE"), QStringLiteral("1"));
    // Only the probe's copy of the environment gets the dead address; this process keeps its
    // connection for the lookup at the end.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    probe.setProcessEnvironment(environment);
    probe.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(probe.waitForFinished(60000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    // Nothing went to a file instead.
    QCOMPARE(QDir(home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // The probe's write must not have reached the real keyring by another way either.
    QCOMPARE(lookUp(probeSection + QStringLiteral("/new")).exitCode, 1);
}

int main(int argc, char **argv)
{
    // Tested before anything else, so that the child process runs the probe and not the tests,
    // which would start a further child.
    if (qEnvironmentVariableIsSet("ROAD_CREDENTIAL_PROBE")) {
        QCoreApplication app(argc, argv);
        return runProbe();
    }
    QApplication app(argc, argv);
    TstCredentialStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_credentialstore.moc"
