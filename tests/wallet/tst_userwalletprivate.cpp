/*
 * Tests the layer below UserWallet by working on UserWalletPrivate directly, with its locked,
 * filePath and lastError members in view. The tests cover the encrypted file from both sides: what
 * setDatabase writes is decrypted with the fixture's own functions, and files built by the
 * fixture, many of them damaged, are given to unlock and database. The later tests are about what
 * stays on disk when something goes wrong, such as the backup, a refused user name or a write that
 * fails. Failing writes run in a forked child, whose exit code carries the result back.
 */
#include "wallet/userwallet_p.h"
#include "walletfixture.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString user = QStringLiteral("operator1");
// The letter outside ASCII makes the class and the fixture's functions agree on how a password is
// turned into bytes, not only on the cipher.
const QString password = QStringLiteral("s3cret ü");

QByteArray plaintext(const QByteArray &json)
{
    return QByteArray(walletCheckText) + json;
}

// Gives the permission bits alone, without the file type, or -1 when stat fails, so a missing file
// can't match an expected mode.
int fileMode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Runs f in a forked child so that process limits and identities set there stay there; the
// child's result is its exit code.
template<typename F>
int inChild(F f)
{
    const pid_t pid = fork();
    // _exit ends the child without running destructors or exit handlers. The child holds copies of
    // the parent's objects, and a normal exit could let it clean up things the parent still uses.
    if (pid == 0)
        _exit(f());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which differs from each of the codes the tests return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The values contain what JSON has to escape, namely a quote, a backslash and a line feed, and the
// names and values include characters of two and three bytes in UTF-8.
const QVariantMap sampleRecords = {
    {QStringLiteral("mail"), QStringLiteral("pa\"ss\\word\n")},
    {QStringLiteral("Üser ✓"), QStringLiteral("密码")},
    {QStringLiteral("scada"), QStringLiteral("x")},
};

} // namespace

// The members of UserWalletPrivate are read directly here because a failed unlock, a refused name
// and lock() leave them in different states, which the tests tell apart.
class TstUserWalletPrivate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newUserRoundTrip();
    void independentReader();
    void loneSurrogatesSurvive();
    void wrongPassword();
    void damagedFiles_data();
    void damagedFiles();
    void largeFile();
    void rewriteGivesNewIv();
    void backupCopiesGoodFilesOnly();
    void walletDirectoryMissing();
    void refusedUserNames_data();
    void refusedUserNames();
    void shortWriteKeepsOldFile_data();
    void shortWriteKeepsOldFile();
    void readOnlyDirectoryKeepsOldFile();

private:
    std::unique_ptr<WalletHome> home;
};

void TstUserWalletPrivate::init()
{
    // Each test and each data row starts in an empty home, which the checks for a missing file or
    // backup depend on.
    home.reset(new WalletHome);
}

void TstUserWalletPrivate::cleanup()
{
    home.reset();
}

void TstUserWalletPrivate::newUserRoundTrip()
{
    UserWalletPrivate d;
    QVERIFY(d.locked);
    QCOMPARE(d.credentialSection, QStringLiteral("Viewer/wallet"));

    QVERIFY(d.unlock(user, QStringLiteral("any")));
    QCOMPARE(d.lastError, UserWallet::NoError);
    QVERIFY(!d.locked);
    QCOMPARE(d.filePath, home->walletPath(user));
    QVERIFY(!QFile::exists(d.filePath));
    QCOMPARE(d.database(), QVariantMap());
    QCOMPARE(d.lastError, UserWallet::NoError);

    QVERIFY(d.setDatabase(QVariantMap()));
    // An empty table is the smallest file: the check text takes 42 bytes and "{}" 2, which makes
    // 44, padded to 48, and the initialization vector adds 16, giving 64.
    QCOMPARE(QFileInfo(d.filePath).size(), 64);
    // Only the owner may read or write the file, whatever the umask of the process would allow.
    QCOMPARE(fileMode(d.filePath), 0600);

    QVERIFY(d.setDatabase(sampleRecords));
    QCOMPARE(d.database(), sampleRecords);
    QCOMPARE(d.lastError, UserWallet::NoError);

    d.lock();
    QVERIFY(d.locked);
    QVERIFY(d.filePath.isEmpty());
    // A locked read reports DatabaseLocked at this level, although getPassword of the public class
    // leaves NoError in the same state.
    QCOMPARE(d.database(), QVariantMap());
    QCOMPARE(d.lastError, UserWallet::DatabaseLocked);
    QVERIFY(!d.setDatabase(sampleRecords));
    QCOMPARE(d.lastError, UserWallet::DatabaseLocked);

    // The password, not the object, opens the file.
    UserWalletPrivate other;
    QVERIFY(other.unlock(user, QStringLiteral("any")));
    QCOMPARE(other.database(), sampleRecords);
}

void TstUserWalletPrivate::independentReader()
{
    UserWalletPrivate d;
    QVERIFY(d.unlock(user, password));
    QVariantMap records = sampleRecords;
    // A name that a script object would take for its prototype is a record like any other.
    records.insert(QStringLiteral("__proto__"), QStringLiteral("p"));
    // An invalid QVariant can be put into the map but has no JSON value. It is dropped on writing,
    // so the comparison below is made without it.
    records.insert(QStringLiteral("no value"), QVariant());
    QVERIFY(d.setDatabase(records));
    records.remove(QStringLiteral("no value"));
    QCOMPARE(d.database(), records);

    const QByteArray plain = decryptWallet(password, readAll(d.filePath));
    QVERIFY(plain.startsWith(walletCheckText));
    // Skips the check text, which is 42 bytes long. The same length is written out in the other
    // tests that look at the decrypted JSON.
    const QByteArray json = plain.mid(42);
    // Compact, in name order, the characters as themselves, and a record without value left out.
    QCOMPARE(QString::fromUtf8(json),
             QStringLiteral("{\"__proto__\":\"p\",\"mail\":\"pa\\\"ss\\\\word\\n\",\"scada\":\"x\",\"Üser ✓\":\"密码\"}"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // QJsonDocument serves as a second parser, so an error shared by the class's own writer and
    // reader can't hide.
    QCOMPARE(document.object().toVariantMap(), records);
}

void TstUserWalletPrivate::loneSurrogatesSurvive()
{
    // Strings of scripts, and escapes in a file written elsewhere, may hold half of a surrogate
    // pair; it has no UTF-8 form, so written as itself it would come back as U+FFFD.
    const QString high(QChar(0xd83d));
    // The two halves are the same ones that form U+1F600, 0xD83D and 0xDE00. The record with the
    // complete pair therefore shows that halves are escaped only when they stand alone.
    const QString low(QChar(0xde00));
    // The lone halves stand in the middle of a value, at its end and at the start of a name, as
    // each place needs its own look at the neighbouring character.
    const QVariantMap records = {
        {QStringLiteral("mail"), QStringLiteral("a") + low + QStringLiteral("b\u00fc") + high},
        {high + QStringLiteral("name"), QStringLiteral("pair \U0001F600")},
    };
    UserWalletPrivate d;
    QVERIFY(d.unlock(user, password));
    QVERIFY(d.setDatabase(records));
    QCOMPARE(d.database(), records);

    const QByteArray json = decryptWallet(password, readAll(d.filePath)).mid(42);
    // Decoding replaces invalid bytes with U+FFFD, so getting the same bytes back proves that the
    // file is valid UTF-8.
    QCOMPARE(QString::fromUtf8(json).toUtf8(), json);
    QVERIFY2(json.contains("\\ude00") && json.contains("\\ud83d"), json.constData());
    QVERIFY2(json.contains("pair \xf0\x9f\x98\x80"), json.constData());
}

void TstUserWalletPrivate::wrongPassword()
{
    UserWalletPrivate writer;
    QVERIFY(writer.unlock(user, password));
    QVERIFY(writer.setDatabase(sampleRecords));

    UserWalletPrivate d;
    const WrongKeyWarnings tolerated;
    QVERIFY(!d.unlock(user, QStringLiteral("wrong")));
    QCOMPARE(d.lastError, UserWallet::IncorrectPassword);
    QVERIFY(d.locked);
    // A wrong password leaves the path set although the wallet is locked; lock() and a refused
    // user name leave it empty. Whether a wallet is open must therefore be read from locked and
    // not from the path.
    QCOMPARE(d.filePath, home->walletPath(user));
    QCOMPARE(d.database(), QVariantMap());
    QCOMPARE(d.lastError, UserWallet::DatabaseLocked);
}

void TstUserWalletPrivate::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("unlockError");
    QTest::addColumn<int>("readError");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QVariantMap>("records");

    // Sixteen bytes, the length of the vector at the start of a file. A file with fewer bytes is
    // corrupt; from 16 on, decryption is tried.
    const QByteArray iv(16, '\x11');
    QTest::newRow("empty") << QByteArray() << int(UserWallet::DatabaseCorrupt) << int(UserWallet::DatabaseCorrupt)
                           << false << QVariantMap();
    QTest::newRow("15 bytes") << iv.left(15) << int(UserWallet::DatabaseCorrupt) << int(UserWallet::DatabaseCorrupt)
                              << false << QVariantMap();
    // The vector is complete but no ciphertext follows. Decryption fails with a warning, and such
    // a failure is reported as a wrong password, as the two can't be told apart.
    QTest::newRow("IV only") << iv << int(UserWallet::IncorrectPassword) << int(UserWallet::IncorrectPassword) << true
                             << QVariantMap();
    // Three extra bytes leave the ciphertext at a length that is no multiple of 16, which makes
    // decryption fail.
    QTest::newRow("ragged ciphertext") << encryptWallet(password, plaintext("{}")) + "abc"
                                       << int(UserWallet::IncorrectPassword) << int(UserWallet::IncorrectPassword)
                                       << true << QVariantMap();
    // Decryption works here, but 8 bytes are too few for the 42 of the check text. That counts as
    // corrupt, while 42 bytes of another text, as in the next row, count as a wrong password.
    QTest::newRow("short plaintext") << encryptWallet(password, "RoadCore") << int(UserWallet::DatabaseCorrupt)
                                     << int(UserWallet::DatabaseCorrupt) << false << QVariantMap();
    QTest::newRow("other check text") << encryptWallet(password, QByteArray(42, 'x') + "{}")
                                      << int(UserWallet::IncorrectPassword) << int(UserWallet::IncorrectPassword)
                                      << false << QVariantMap();
    // From here on the check text is right, so unlock succeeds and a fault in the JSON can show
    // only in the read. An array is valid JSON, so it gives an empty table and no error.
    QTest::newRow("damaged JSON") << encryptWallet(password, plaintext("{\"mail\":\"x")) << int(UserWallet::NoError)
                                  << int(UserWallet::DatabaseCorrupt) << false << QVariantMap();
    QTest::newRow("JSON array") << encryptWallet(password, plaintext("[\"mail\",\"x\"]")) << int(UserWallet::NoError)
                                << int(UserWallet::NoError) << false << QVariantMap();
    // The number stays a number in the table and isn't dropped or turned into a string.
    QTest::newRow("not only strings")
        << encryptWallet(password, plaintext("{\"pin\":1234,\"mail\":\"x\"}")) << int(UserWallet::NoError)
        << int(UserWallet::NoError) << false
        << QVariantMap{{QStringLiteral("pin"), 1234}, {QStringLiteral("mail"), QStringLiteral("x")}};
}

void TstUserWalletPrivate::damagedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, unlockError);
    QFETCH(int, readError);
    QFETCH(bool, warns);
    QFETCH(QVariantMap, records);
    const QString path = home->walletPath(user);
    QVERIFY(writeAll(path, file));

    {
        UserWalletPrivate d;
        // The expected message has to be announced before the call that logs it, and the test
        // fails if it doesn't come. Rows with warns set to false expect none.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^UserWallet::unlock decryption exception: .+")));
        QCOMPARE(d.unlock(user, password), unlockError == UserWallet::NoError);
        QCOMPARE(int(d.lastError), unlockError);
        QCOMPARE(d.locked, unlockError != UserWallet::NoError);
        // A failed unlock must neither repair nor truncate the file.
        QCOMPARE(readAll(path), file);
    }

    // Reading the same bytes from a wallet unlocked while there was no file.
    QVERIFY(QFile::remove(path));
    // unlock would refuse these files, so the wallet is opened while there is none and the bytes
    // are put in place afterwards. Only in this way does database() meet the errors that unlock
    // would have caught.
    UserWalletPrivate d;
    QVERIFY(d.unlock(user, password));
    QVERIFY(writeAll(path, file));
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^UserWalletPrivate::database decrypt exception: .+")));
    QCOMPARE(d.database(), records);
    QCOMPARE(int(d.lastError), readError);
}

void TstUserWalletPrivate::largeFile()
{
    QVariantMap records;
    // A different letter fills each record, so pieces lost, repeated or put together in the wrong
    // order would change the table.
    for (int i = 0; i < 5; ++i)
        records.insert(QStringLiteral("record%1").arg(i), QString(5000, QLatin1Char('a' + i)));
    {
        UserWalletPrivate writer;
        QVERIFY(writer.unlock(user, password));
        QVERIFY(writer.setDatabase(records));
    }
    // The five values alone come to 25000 bytes, above the 20496 required here. The check keeps
    // the test from passing with a file that has become too small.
    QVERIFY(QFileInfo(home->walletPath(user)).size() > 2 * 10240 + 16);

    UserWalletPrivate d;
    QVERIFY(d.unlock(user, password));
    QCOMPARE(d.database(), records);
    // The backup was made by the unlock above and must be complete for a file of this size too.
    QCOMPARE(readAll(home->walletPath(user) + QStringLiteral(".bak")), readAll(home->walletPath(user)));
}

void TstUserWalletPrivate::rewriteGivesNewIv()
{
    UserWalletPrivate d;
    QVERIFY(d.unlock(user, password));
    QVERIFY(d.setDatabase(sampleRecords));
    const QByteArray first = readAll(d.filePath);
    QVERIFY(d.setDatabase(sampleRecords));
    const QByteArray second = readAll(d.filePath);

    // Equal tables give files of equal size, while both the vector in the first 16 bytes and the
    // ciphertext after it must differ. If the vector were reused, two files would reveal that
    // their content is the same.
    QCOMPARE(second.size(), first.size());
    QCOMPARE((second.size() - 16) % 16, 0);
    QVERIFY(first.left(16) != second.left(16));
    QVERIFY(first.mid(16) != second.mid(16));
    QCOMPARE(decryptWallet(password, first), decryptWallet(password, second));
}

void TstUserWalletPrivate::backupCopiesGoodFilesOnly()
{
    const QString path = home->walletPath(user);
    const QString backup = path + QStringLiteral(".bak");
    {
        UserWalletPrivate writer;
        QVERIFY(writer.unlock(user, password));
        QVERIFY(writer.setDatabase(sampleRecords));
        // The writer unlocked when there was no file, so there was nothing to back up, and
        // setDatabase doesn't make a backup itself.
        QVERIFY(!QFile::exists(backup));
    }
    const QByteArray good = readAll(path);

    UserWalletPrivate d;
    QVERIFY(d.unlock(user, password));
    // The backup is an exact copy of the encrypted file, so it opens with the same password, and
    // it has the same narrow permissions.
    QCOMPARE(readAll(backup), good);
    QCOMPARE(fileMode(backup), 0600);

    // A file that unlocks but whose JSON is damaged keeps the last good copy in the backup.
    QVERIFY(writeAll(path, encryptWallet(password, plaintext("{\"mail\":"))));
    // unlock returns true here, so its result alone doesn't show whether a backup was made: the
    // JSON has to be readable as well.
    QVERIFY(d.unlock(user, password));
    QCOMPARE(readAll(backup), good);

    // So does a file the password does not open.
    QVERIFY(writeAll(path, encryptWallet(QStringLiteral("other"), plaintext("{}"))));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^UserWallet::unlock decryption exception: .+")));
    QVERIFY(!d.unlock(user, password));
    QCOMPARE(readAll(backup), good);
}

void TstUserWalletPrivate::walletDirectoryMissing()
{
    // A file where the folder should be: the wallet goes into the home directory itself.
    QVERIFY(writeAll(home->path() + QStringLiteral("/Application Data"), "in the way"));
    UserWalletPrivate d;
    QVERIFY(d.unlock(user, password));
    // The file name stays the same as in the usual folder; only the directory changes. The wallet
    // must then be fully usable there.
    QCOMPARE(d.filePath, home->path() + QStringLiteral("/Viewer_operator1.wallet"));
    QVERIFY(d.setDatabase(sampleRecords));
    QCOMPARE(d.database(), sampleRecords);
}

void TstUserWalletPrivate::refusedUserNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << QStringLiteral("../../victim");
    QTest::newRow("slash") << QStringLiteral("a/b");
    // The backslash is refused on this platform too, where it would be an ordinary character in a
    // file name.
    QTest::newRow("backslash") << QStringLiteral("..\\..\\victim");
    QTest::newRow("absolute") << QStringLiteral("/tmp/victim");
}

void TstUserWalletPrivate::refusedUserNames()
{
    QFETCH(QString, name);
    UserWalletPrivate d;
    QVERIFY(d.unlock(user, password));
    // An open wallet with records comes first, so that the test can see whether the refused name
    // leaves it open.
    QVERIFY(d.setDatabase(sampleRecords));
    const QStringList before = QDir(home->walletDir()).entryList(QDir::Files);

    QVERIFY(!d.unlock(name, password));
    QCOMPARE(d.lastError, UserWallet::DatabaseInaccessible);
    QVERIFY(d.locked);
    // With the path cleared and the wallet locked, the write of an empty table that follows can't
    // hit the first user's file.
    QVERIFY(d.filePath.isEmpty());
    QVERIFY(!d.setDatabase(QVariantMap()));
    QCOMPARE(QDir(home->walletDir()).entryList(QDir::Files), before);
    // The second listing looks one level higher, where a file written through the fallback to the
    // home directory would appear.
    QCOMPARE(QDir(home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), {QStringLiteral("Application Data")});
}

void TstUserWalletPrivate::shortWriteKeepsOldFile_data()
{
    QTest::addColumn<int>("size");
    // Below the size of QIODevice's write buffer, where a lost write shows only at commit().
    QTest::newRow("buffered size") << 12000;
    QTest::newRow("large") << 60000;
}

void TstUserWalletPrivate::shortWriteKeepsOldFile()
{
    QFETCH(int, size);
    UserWalletPrivate d;
    QVERIFY(d.unlock(user, password));
    QVERIFY(d.setDatabase(sampleRecords));
    const QByteArray old = readAll(d.filePath);

    QVariantMap bigger = sampleRecords;
    bigger.insert(QStringLiteral("big"), QString(size, QLatin1Char('b')));
    // The disk fills part-way: writes beyond 4096 bytes fail.
    const int result = inChild([&] {
        // Going over the limit raises SIGXFSZ, which ends a process by default. Ignored, it lets
        // the write return an error that setDatabase can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The hard limit is lowered along with the soft one, and an ordinary process can't raise
        // it again. This is why it is set in a child.
        const rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (d.setDatabase(bigger))
            return 1;
        // The lastError set here belongs to the child's copy of d, so it is turned into an exit
        // code: 0 for the expected error, 1 for a write that succeeded, 2 for another error.
        return d.lastError == UserWallet::WriteError ? 0 : 2;
    });
    QCOMPARE(result, 0);

    QCOMPARE(readAll(d.filePath), old);
    QCOMPARE(d.database(), sampleRecords);
    // The wallet must be the only file, so an abandoned temporary file fails the test. No backup
    // is expected, as the unlock came before the first write.
    QCOMPARE(QDir(home->walletDir()).entryList(QDir::Files), {QFileInfo(d.filePath).fileName()});
}

void TstUserWalletPrivate::readOnlyDirectoryKeepsOldFile()
{
    UserWalletPrivate d;
    QVERIFY(d.unlock(user, password));
    QVERIFY(d.setDatabase(sampleRecords));
    const QByteArray old = readAll(d.filePath);

    // root writes into read-only folders: the child gives up root first, so the tree is its own.
    const uid_t nobody = 65534;
    if (geteuid() == 0) {
        for (const QString &path : {home->path(), home->path() + QStringLiteral("/Application Data"), home->walletDir(),
                                    d.filePath})
            QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    }
    const QByteArray dir = QFile::encodeName(home->walletDir());
    QCOMPARE(::chmod(dir.constData(), 0500), 0);
    // Gives the write permission back even when a check below returns early; without it, the files
    // in the folder could not be deleted with the temporary home.
    auto restore = qScopeGuard([&] { ::chmod(dir.constData(), 0700); });

    const int result = inChild([&] {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. Code 3 keeps a failure here apart from the results of the write.
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
            return 3;
        if (d.setDatabase(QVariantMap{{QStringLiteral("new"), QStringLiteral("record")}}))
            return 1;
        return d.lastError == UserWallet::WriteError ? 0 : 2;
    });
    QCOMPARE(result, 0);
    // The old file itself is still writable for its owner, so unchanged content also shows that
    // setDatabase doesn't fall back to overwriting it in place.
    QCOMPARE(readAll(d.filePath), old);
    QCOMPARE(d.database(), sampleRecords);
}

// No widgets are used here, so this variant makes do with a QCoreApplication and runs without a
// display.
QTEST_GUILESS_MAIN(TstUserWalletPrivate)
#include "tst_userwalletprivate.moc"
