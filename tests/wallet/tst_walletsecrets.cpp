#include <road/userwallet.h>

#include "modaldriver.h"
#include "wallet/userwallet_p.h"
#include "walletfixture.h"

#include <QtCore/QDirIterator>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>

#include <cstring>

namespace {

const QString user = QStringLiteral("operator1");
const QString otherUser = QStringLiteral("operator2");
const QString password = QStringLiteral("Pw-first-7f3a9c-ü");
const QString otherPassword = QStringLiteral("Pw-second-51be08-é");
const QString wrongPassword = QStringLiteral("Pw-wrong-c0ffee-ö");
const QString mailSecret = QStringLiteral("rec-mail-9d2e41-ß");
const QString scadaSecret = QStringLiteral("rec-scada-a6b7c8-€");

QByteArray keyOf(const QString &pass)
{
    return QCryptographicHash::hash(pass.toUtf8(), QCryptographicHash::Sha256);
}

// Every form in which a password, a stored record or a key could leave the process by mistake.
QList<QPair<QString, QByteArray>> secretForms()
{
    QList<QPair<QString, QByteArray>> forms;
    for (const QString &text : {password, otherPassword, wrongPassword, mailSecret, scadaSecret}) {
        forms.append({text + QStringLiteral(" (UTF-8)"), text.toUtf8()});
        forms.append({text + QStringLiteral(" (UTF-16)"),
                      QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)});
    }
    for (const QString &pass : {password, otherPassword, wrongPassword}) {
        const QByteArray key = keyOf(pass);
        forms.append({QStringLiteral("key of ") + pass, key});
        forms.append({QStringLiteral("hex key of ") + pass, key.toHex()});
        forms.append({QStringLiteral("HEX key of ") + pass, key.toHex().toUpper()});
        forms.append({QStringLiteral("base64 key of ") + pass, key.toBase64()});
    }
    return forms;
}

// The names of the forms that occur in the bytes.
QStringList secretsIn(const QByteArray &bytes)
{
    QStringList found;
    for (const auto &form : secretForms()) {
        if (bytes.contains(form.second))
            found << form.first;
    }
    return found;
}

// UserWallet's only data member is the pointer to its private object; the tests reach the key
// through it to see it in memory.
UserWalletPrivate *privateOf(const UserWallet &wallet)
{
    static_assert(sizeof(UserWallet) == sizeof(QObject) + sizeof(UserWalletPrivate *),
                  "UserWallet holds nothing but its private object");
    UserWalletPrivate *d = nullptr;
    std::memcpy(&d, reinterpret_cast<const char *>(&wallet) + sizeof(QObject), sizeof d);
    return d;
}

QByteArray keyBytes(const UserWalletPrivate *d)
{
    return QByteArray(reinterpret_cast<const char *>(d->key.data()), int(d->key.size()));
}

const QByteArray zeroKey(32, '\0');

// Everything the message log receives while one lives, whatever its type.
class LogCapture
{
public:
    LogCapture()
    {
        s_log.clear();
        s_previous = qInstallMessageHandler(handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }

    static QByteArray text() { return s_log; }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        s_log += message.toUtf8() + '\n';
        s_log += QByteArray(reinterpret_cast<const char *>(message.utf16()), message.size() * 2) + '\n';
        if (context.file)
            s_log += QByteArray(context.file) + '\n';
    }

    static inline QByteArray s_log;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

class TstWalletSecrets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keyZeroedOnLock();
    void nothingLeaksFromARoundOfUse();

private:
    static constexpr const char *redirected[] = {"XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"};
    QByteArrayList saved;
    std::unique_ptr<WalletHome> home;
};

void TstWalletSecrets::init()
{
    home.reset(new WalletHome);
    // Settings, caches and temporary files of the process land in the home that is scanned.
    isolateSettings(home->path() + QStringLiteral("/settings"));
    for (const char *name : redirected)
        saved.append(qgetenv(name));
    for (const char *name : redirected) {
        const QString folder = home->path() + QLatin1Char('/') + QLatin1String(name);
        QVERIFY(QDir().mkpath(folder));
        qputenv(name, QFile::encodeName(folder));
    }
}

void TstWalletSecrets::cleanup()
{
    for (int i = 0; i < saved.size(); ++i) {
        if (saved.at(i).isNull())
            qunsetenv(redirected[i]);
        else
            qputenv(redirected[i], saved.at(i));
    }
    saved.clear();
    home.reset();
}

void TstWalletSecrets::keyZeroedOnLock()
{
    UserWalletPrivate d;
    QCOMPARE(keyBytes(&d), zeroKey);
    QVERIFY(d.unlock(user, password));
    QCOMPARE(keyBytes(&d), keyOf(password));
    d.lock();
    QCOMPARE(keyBytes(&d), zeroKey);

    // The same through the public slots, which hold the mutex around it.
    UserWallet wallet;
    UserWalletPrivate *p = privateOf(wallet);
    QCOMPARE(keyBytes(p), zeroKey);
    QVERIFY(wallet.unlock(user, password));
    QVERIFY(wallet.setPassword(QStringLiteral("mail"), mailSecret));
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), mailSecret);
    QCOMPARE(keyBytes(p), keyOf(password));
    QVERIFY(p->keepsScriptEngine());
    wallet.lock();
    QCOMPARE(keyBytes(p), zeroKey);
    // Nor is the script engine kept whose heap held the parsed records.
    QVERIFY(!p->keepsScriptEngine());

    // Moving the records to new credentials ends locked, with no key left.
    QVERIFY(wallet.unlock(user, password));
    QVERIFY(wallet.changeAuth(otherUser, otherPassword));
    QVERIFY(wallet.isLocked());
    QCOMPARE(keyBytes(p), zeroKey);
}

void TstWalletSecrets::nothingLeaksFromARoundOfUse()
{
    // The user list of the unlock dialog, as the host keeps it: a settings file to scan.
    QSettings().setValue(QStringLiteral("users"), QStringList({user, otherUser}));
    const LogCapture log;
    qInfo("capture check");
    {
        UserWallet wallet;
        QVERIFY(wallet.unlock(user, password));
        QVERIFY(wallet.setPassword(QStringLiteral("mail"), mailSecret));
        QVERIFY(wallet.setPassword(QStringLiteral("scada"), scadaSecret));
        QCOMPARE(wallet.getPassword(QStringLiteral("mail")), mailSecret);
        wallet.lock();

        QVERIFY(!wallet.unlock(user, wrongPassword));
        QCOMPARE(wallet.lastError(), UserWallet::IncorrectPassword);

        // Through the dialogs: a wrong password, the right one, then the editor with the
        // passwords shown, accepted as it stands.
        ModalDriver driver;
        driver.expect("AuthDlg", ModalDriver::fillAuth(user, wrongPassword))
            .expect("QMessageBox", ModalDriver::answer(QMessageBox::Ok))
            .expect("AuthDlg", ModalDriver::fillAuth(user, password))
            .expect("WalletDlg", [](QWidget *editor) {
                editor->findChild<QAction *>(QStringLiteral("show_passwords"))->trigger();
                ModalDriver::clickButton(editor, QDialogButtonBox::Ok);
            });
        wallet.lock();
        wallet.open(nullptr);
        QCOMPARE(driver.pending(), 0);
        QVERIFY(wallet.isLocked());

        QVERIFY(wallet.unlock(user, password));
        QCOMPARE(wallet.getPassword(QStringLiteral("scada")), scadaSecret);
        QVERIFY(wallet.changeAuth(otherUser, otherPassword));
        QVERIFY(wallet.unlock(otherUser, otherPassword));
        QCOMPARE(wallet.getPassword(QStringLiteral("mail")), mailSecret);
        wallet.lock();
    }

    QVERIFY(log.text().contains("capture check"));
    QVERIFY2(secretsIn(log.text()).isEmpty(), qPrintable(secretsIn(log.text()).join(QStringLiteral(", "))));

    const QStringList wallets = {home->walletPath(user), home->walletPath(user) + QStringLiteral(".bak"),
                                 home->walletPath(otherUser), home->walletPath(otherUser) + QStringLiteral(".bak")};
    int scanned = 0;
    QDirIterator files(home->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        ++scanned;
        const QByteArray bytes = readAll(path);
        QVERIFY2(!wallets.contains(path) || !bytes.isEmpty(), qPrintable(path));
        // The wallet files hold the records, encrypted: not even they show a secret as it is.
        const QStringList found = secretsIn(bytes);
        QVERIFY2(found.isEmpty(), qPrintable(path + QStringLiteral(": ") + found.join(QStringLiteral(", "))));
    }
    // Both wallets, both backups and the settings file.
    QVERIFY2(scanned >= 5, qPrintable(QString::number(scanned)));
    for (const QString &path : wallets)
        QVERIFY2(QFile::exists(path), qPrintable(path));
}

QTEST_MAIN(TstWalletSecrets)
#include "tst_walletsecrets.moc"
