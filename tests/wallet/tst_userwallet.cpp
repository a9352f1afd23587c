/*
 * Exercises UserWallet through its public slots, against encrypted wallet files in a home that is
 * made anew for each test, and against scripted dialogs where the wallet asks the user. A test
 * prepares the disk either with storeRecords, which writes through a wallet of its own, or with
 * encryptWallet and writeAll, which plant exact bytes and so can plant damaged ones. Another
 * wallet then opens the file, and the test compares the returned values, lastError and often the
 * bytes left on disk. Interactive tests queue their answers on a ModalDriver before they call
 * interactiveUnlock, then compare the list of dialogs it saw.
 */
#include <road/userwallet.h>

#include "modaldriver.h"
#include "walletfixture.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

#include <thread>
#include <vector>

namespace {

const QString user = QStringLiteral("operator1");
const QString password = QStringLiteral("right");
// The message box texts are compared whole with entries of the driver's list, so a change to the
// wording, the icon or the title of these boxes fails the interactive tests.
const QString incorrect = QStringLiteral("Error [critical] Incorrect password");
const QString corrupt = QStringLiteral("Error [critical] Wallet unlock failed. Password database may be corrupt. Remove?");

QByteArray plaintext(const QByteArray &json)
{
    // The check text comes first because unlock judges the password by it; the JSON behind it is
    // looked at separately, which lets a file with broken JSON still unlock.
    return QByteArray(walletCheckText) + json;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data first
// to get the rows for the slot of the same name. storeRecords is an ordinary private method, so it
// is not run as a test.
class TstUserWallet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void slotOrder();
    void freshWalletIsLocked();
    void storeAndRemove();
    void unlockOtherUserLocksFirst();
    void readFailureWritesNothing();
    void readAfterAFailedRead();
    void getPasswordOfAnyTable_data();
    void getPasswordOfAnyTable();
    void changeAuth_data();
    void changeAuth();
    void errorStrings_data();
    void errorStrings();
    void threadsLoseNoRecord();
    void systemWalletNeedsNoUnlock();

    void wrongPasswordsThenCancel();
    void wrongThenRightPassword();
    void corruptDatabase_data();
    void corruptDatabase();
    void otherUnlockErrorEndsIt();

private:
    void storeRecords(const QString &name, const QString &pass, const QVariantMap &records);

    // Made once and kept for the whole run, unlike home: the settings are redirected into it a
    // single time, in initTestCase.
    QTemporaryDir settingsDir;
    // Empty between tests; init fills it and cleanup empties it, for each data row too.
    std::unique_ptr<WalletHome> home;
};

void TstUserWallet::initTestCase()
{
    // Checked first, since an invalid temporary directory would give isolateSettings no usable
    // path. A failure in initTestCase keeps the tests from running at all.
    QVERIFY(settingsDir.isValid());
    isolateSettings(settingsDir.path());
}

void TstUserWallet::init()
{
    // reset builds the new home before it destroys an old one. As cleanup has already emptied the
    // pointer, two homes never exist at the same time.
    home.reset(new WalletHome);
}

void TstUserWallet::cleanup()
{
    // Runs after a failed test as well, so files left by one test or data row don't reach the
    // next.
    home.reset();
}

// Writes the records with a wallet that is gone when the method returns, so that the caller's own
// wallet has to get them from the file. An empty map would leave no file behind, because unlocking
// alone creates none.
void TstUserWallet::storeRecords(const QString &name, const QString &pass, const QVariantMap &records)
{
    UserWallet wallet;
    QVERIFY(wallet.unlock(name, pass));
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        QVERIFY(wallet.setPassword(it.key(), it.value().toString()));
}

void TstUserWallet::slotOrder()
{
    // The list pins the names, the argument types and the order of the slots. Adding, removing or
    // moving one in UserWallet fails the test until the list is changed with it.
    const QMetaObject &meta = UserWallet::staticMetaObject;
    const QStringList expected = {
        QStringLiteral("useSystemWallet(bool)"), QStringLiteral("isUsingSystemWallet()"),
        QStringLiteral("copyDataToSystemWallet()"), QStringLiteral("isLocked()"), QStringLiteral("lock()"),
        QStringLiteral("unlock(QString,QString)"), QStringLiteral("fileName()"),
        QStringLiteral("changeAuth(QString,QString)"), QStringLiteral("getPassword(QString)"),
        QStringLiteral("setPassword(QString,QString)"), QStringLiteral("interactiveUnlock(QWidget*)"),
        QStringLiteral("open(QWidget*)"), QStringLiteral("lastError()"), QStringLiteral("errorString(Error)"),
        QStringLiteral("lastErrorString()"), QStringLiteral("winCredGetPass(QString,QString)"),
        QStringLiteral("winCredSetPass(QString,QString,QString)")};
    QStringList signatures;
    // Starting at methodOffset leaves out what QObject itself contributes, such as deleteLater. A
    // signal or an invokable method added to UserWallet would fail the type check in the loop.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        QCOMPARE(meta.method(i).methodType(), QMetaMethod::Slot);
        signatures << QString::fromLatin1(meta.method(i).methodSignature());
    }
    QCOMPARE(signatures, expected);
    // The return type is recorded as it is spelled in the declaration, without the class name.
    // Callers by name have to use the same spelling, as errorStrings does for its argument.
    QCOMPARE(meta.method(meta.indexOfMethod("lastError()")).typeName(), "Error");
}

void TstUserWallet::freshWalletIsLocked()
{
    UserWallet wallet;
    QVERIFY(wallet.isLocked());
    QVERIFY(!wallet.isUsingSystemWallet());
    QVERIFY(wallet.fileName().isEmpty());
    // Reading and writing differ on a locked wallet: a read gives an empty result and leaves
    // NoError, while a write fails with DatabaseLocked.
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QString());
    QCOMPARE(wallet.lastError(), UserWallet::NoError);
    QVERIFY(!wallet.setPassword(QStringLiteral("mail"), QStringLiteral("x")));
    QCOMPARE(wallet.lastError(), UserWallet::DatabaseLocked);
    QCOMPARE(wallet.lastErrorString(), QStringLiteral("Database locked"));
}

void TstUserWallet::storeAndRemove()
{
    UserWallet wallet;
    // There is no file for this user yet, so there is nothing to check a password against and
    // whichever one is given first is accepted. The first write then ties the file to it.
    QVERIFY(wallet.unlock(user, QStringLiteral("any")));
    QVERIFY(!wallet.isLocked());
    QCOMPARE(wallet.fileName(), home->walletPath(user));
    // unlock only settles the path; the file appears with the first setPassword.
    QVERIFY(!QFile::exists(wallet.fileName()));

    QVERIFY(wallet.setPassword(QStringLiteral("mail"), QStringLiteral("pässwörd")));
    QVERIFY(wallet.setPassword(QStringLiteral("scada"), QStringLiteral("x")));
    QVERIFY(QFile::exists(wallet.fileName()));
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QStringLiteral("pässwörd"));
    // A name that isn't in the table is no error, so lastError can't tell a missing record from a
    // stored empty one.
    QCOMPARE(wallet.getPassword(QStringLiteral("absent")), QString());
    QCOMPARE(wallet.lastError(), UserWallet::NoError);

    // A null password removes the record. The other record must survive this, and removing a name
    // that was never stored counts as success.
    QVERIFY(wallet.setPassword(QStringLiteral("mail"), QString()));
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QString());
    QCOMPARE(wallet.getPassword(QStringLiteral("scada")), QStringLiteral("x"));
    QVERIFY(wallet.setPassword(QStringLiteral("never stored"), QString()));

    wallet.lock();
    QVERIFY(wallet.isLocked());
    QVERIFY(wallet.fileName().isEmpty());
    QCOMPARE(wallet.getPassword(QStringLiteral("scada")), QString());
    QCOMPARE(wallet.lastError(), UserWallet::NoError);

    // The record read after this second unlock can only come from the file, as lock dropped the
    // path and access to the table.
    QVERIFY(wallet.unlock(user, QStringLiteral("any")));
    QCOMPARE(wallet.getPassword(QStringLiteral("scada")), QStringLiteral("x"));
}

void TstUserWallet::unlockOtherUserLocksFirst()
{
    storeRecords(user, password, {{QStringLiteral("mail"), QStringLiteral("x")}});
    UserWallet wallet;
    QVERIFY(wallet.unlock(user, password));
    const WrongKeyWarnings tolerated;
    // The wallet is open at this point. A failed unlock must not leave it open with the earlier
    // credentials, or records would stay readable after a wrong password.
    QVERIFY(!wallet.unlock(user, QStringLiteral("wrong")));
    QCOMPARE(wallet.lastError(), UserWallet::IncorrectPassword);
    QVERIFY(wallet.isLocked());
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QString());

    // The second user has no file, so the same password opens an empty table and the first user's
    // record doesn't show through.
    QVERIFY(wallet.unlock(QStringLiteral("operator2"), password));
    QCOMPARE(wallet.fileName(), home->walletPath(QStringLiteral("operator2")));
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QString());
}

// A damaged table is never overwritten by what could be read of it.
void TstUserWallet::readFailureWritesNothing()
{
    const QString path = home->walletPath(user);
    // The text breaks off inside the second name, after one complete record. A reader that kept
    // what it had parsed so far would hold only "mail", and writing that back would lose the rest.
    const QByteArray damaged = encryptWallet(password, plaintext("{\"mail\":\"x\",\"scada"));
    QVERIFY(writeAll(path, damaged));

    UserWallet wallet;
    // Succeeds in spite of the damage, because the check text in front of the JSON is intact. The
    // damage shows only when the table is read.
    QVERIFY(wallet.unlock(user, password));
    QVERIFY(!wallet.setPassword(QStringLiteral("new"), QStringLiteral("y")));
    QCOMPARE(wallet.lastError(), UserWallet::DatabaseCorrupt);
    QCOMPARE(readAll(path), damaged);

    // changeAuth has to read the old table before it can move it, so it stops on the same error.
    // It still ends locked, and it creates no file for the new user.
    QVERIFY(!wallet.changeAuth(QStringLiteral("operator2"), QStringLiteral("new")));
    QCOMPARE(wallet.lastError(), UserWallet::DatabaseCorrupt);
    QVERIFY(wallet.isLocked());
    QCOMPARE(readAll(path), damaged);
    QVERIFY(!QFile::exists(home->walletPath(QStringLiteral("operator2"))));
}

// One wallet reads many times; a read that failed must not make the next ones fail.
void TstUserWallet::readAfterAFailedRead()
{
    const QString path = home->walletPath(user);
    QVERIFY(writeAll(path, encryptWallet(password, plaintext("{\"mail\":\"x\",\"scada"))));
    UserWallet wallet;
    QVERIFY(wallet.unlock(user, password));
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QString());
    QCOMPARE(wallet.lastError(), UserWallet::DatabaseCorrupt);

    // The file is replaced behind the back of the wallet, which stays unlocked. The next read must
    // take the new content from disk and also clear the earlier DatabaseCorrupt.
    QVERIFY(writeAll(path, encryptWallet(password, plaintext("{\"mail\":\"x\"}"))));
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QStringLiteral("x"));
    QCOMPARE(wallet.lastError(), UserWallet::NoError);
    QVERIFY(wallet.setPassword(QStringLiteral("scada"), QStringLiteral("y")));
    QCOMPARE(wallet.getPassword(QStringLiteral("scada")), QStringLiteral("y"));
}

// getPassword reads a record as the whole table reads it, whatever JSON the file holds.
void TstUserWallet::getPasswordOfAnyTable_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("record");
    // A null string, not just an empty one. QCOMPARE treats the two as equal, so the test compares
    // isNull separately.
    const QString none;
    QTest::newRow("record named __proto__") << QByteArray(R"({"__proto__":"p","mail":"x"})") << "__proto__" << "p";
    QTest::newRow("no record named __proto__") << QByteArray(R"({"mail":"x"})") << "__proto__" << none;
    QTest::newRow("name of an inherited member") << QByteArray(R"({"mail":"x"})") << "toString" << none;
    QTest::newRow("duplicate name, the last counts") << QByteArray(R"({"k":"1","k":"2"})") << "k" << "2";
    QTest::newRow("number") << QByteArray(R"({"n":1.5})") << "n" << "1.5";
    // The expected text is the one JavaScript gives the number: it switches to exponent form at
    // 1e21 and writes the plus sign.
    QTest::newRow("large number") << QByteArray(R"({"n":1e21})") << "n" << "1e+21";
    QTest::newRow("bool") << QByteArray(R"({"b":true})") << "b" << "true";
    QTest::newRow("null") << QByteArray(R"({"z":null})") << "z" << none;
    QTest::newRow("object") << QByteArray(R"({"o":{"a":"b"}})") << "o" << none;
    QTest::newRow("empty name") << QByteArray(R"({"":"e"})") << "" << "e";
    QTest::newRow("name of digits") << QByteArray(R"({"0":"zero"})") << "0" << "zero";
    // A script object would find "a" under the index 0, both in the array and in the plain string
    // of the next row. Neither is a table of named records, so nothing may be returned.
    QTest::newRow("array") << QByteArray(R"(["a"])") << "0" << none;
    QTest::newRow("plain text") << QByteArray(R"("a")") << "0" << none;
}

void TstUserWallet::getPasswordOfAnyTable()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, name);
    QFETCH(QString, record);
    QVERIFY(writeAll(home->walletPath(user), encryptWallet(password, plaintext(json))));
    UserWallet wallet;
    QVERIFY(wallet.unlock(user, password));
    // Rows without a usable record, including those whose JSON is no object at all, must still end
    // with NoError: only JSON that can't be parsed counts as corrupt.
    const QString read = wallet.getPassword(name);
    QCOMPARE(read, record);
    QCOMPARE(read.isNull(), record.isNull());
    QCOMPARE(wallet.lastError(), UserWallet::NoError);
}

void TstUserWallet::changeAuth_data()
{
    QTest::addColumn<QString>("newUser");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("moved");
    QTest::newRow("user without a file") << QStringLiteral("operator2") << QStringLiteral("new") << false << true;
    QTest::newRow("file the new password opens") << QStringLiteral("operator2") << QStringLiteral("new") << true
                                                 << true;
    // The user's file is encrypted with the old password, so the new one can't open it and the
    // move must fail. targetExists is true because source and target are the same file.
    QTest::newRow("own file, other password") << user << QStringLiteral("new") << true << false;
}

void TstUserWallet::changeAuth()
{
    QFETCH(QString, newUser);
    QFETCH(QString, newPassword);
    QFETCH(bool, targetExists);
    QFETCH(bool, moved);
    const QVariantMap records = {{QStringLiteral("mail"), QStringLiteral("m")}, {QStringLiteral("scada"), QStringLiteral("s")}};
    storeRecords(user, password, records);
    // The row for the user's own file is left out here: its target has just been written, and
    // storeRecords could not unlock it with the new password.
    if (targetExists && newUser != user)
        storeRecords(newUser, newPassword, {{QStringLiteral("old"), QStringLiteral("o")}});
    const QString source = home->walletPath(user);
    const QString target = home->walletPath(newUser);
    const QByteArray sourceBefore = readAll(source);
    const QByteArray targetBefore = readAll(target);

    UserWallet wallet;
    QVERIFY(wallet.unlock(user, password));
    const WrongKeyWarnings tolerated;
    QCOMPARE(wallet.changeAuth(newUser, newPassword), moved);
    QVERIFY(wallet.isLocked());
    QVERIFY(wallet.fileName().isEmpty());

    if (!moved) {
        // The error reported is DatabaseLocked, the state the failed unlock leads to, and not
        // IncorrectPassword. Source and target are one file in this row, so comparing the source
        // covers both.
        QCOMPARE(wallet.lastError(), UserWallet::DatabaseLocked);
        QCOMPARE(readAll(source), sourceBefore);
        return;
    }
    // The records are copied rather than moved: the old user's file stays as it was and still
    // opens with the old password.
    QCOMPARE(readAll(source), sourceBefore);
    // The unlock inside kept the replaced content in the backup.
    if (targetExists)
        QCOMPARE(readAll(target + QStringLiteral(".bak")), targetBefore);
    QVERIFY(wallet.unlock(newUser, newPassword));
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QStringLiteral("m"));
    QCOMPARE(wallet.getPassword(QStringLiteral("scada")), QStringLiteral("s"));
    // The table of the target is replaced and not merged. Its earlier record "old" is gone from
    // the file and remains only in the backup.
    QCOMPARE(wallet.getPassword(QStringLiteral("old")), QString());
}

void TstUserWallet::errorStrings_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("No error");
    QTest::newRow("1") << 1 << QStringLiteral("Incorrect password");
    QTest::newRow("2") << 2 << QStringLiteral("Database corrupt");
    QTest::newRow("3") << 3 << QStringLiteral("Database inaccessible");
    QTest::newRow("4") << 4 << QStringLiteral("Database locked");
    QTest::newRow("5") << 5 << QStringLiteral("Write error to database");
    QTest::newRow("6") << 6 << QStringLiteral("JSON engine failed");
    QTest::newRow("7") << 7 << QStringLiteral("Interactive unlock canceled");
    // The values 8 and -1 lie just outside the known range of 0 to 7. They must give a text with
    // the number in it instead of an empty string.
    QTest::newRow("8") << 8 << QStringLiteral("Unknown error 8");
    QTest::newRow("-1") << -1 << QStringLiteral("Unknown error -1");
}

void TstUserWallet::errorStrings()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    UserWallet wallet;
    QCOMPARE(wallet.errorString(UserWallet::Error(error)), text);
    // Scripts reach it by name.
    QString result;
    QVERIFY(QMetaObject::invokeMethod(&wallet, "errorString", Q_RETURN_ARG(QString, result),
                                      QGenericArgument("Error", &error)));
    QCOMPARE(result, text);
}

void TstUserWallet::threadsLoseNoRecord()
{
    UserWallet wallet;
    QVERIFY(wallet.unlock(user, password));
    constexpr int threadCount = 6;
    constexpr int recordsPerThread = 8;
    std::vector<std::thread> threads;
    // Each thread counts in an element of its own, and the counts are read only after the join, so
    // they need no lock.
    QVector<int> failures(threadCount);
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&wallet, &failures, t] {
            for (int i = 0; i < recordsPerThread; ++i) {
                // All threads share one wallet and one file. If two calls could read the same
                // table and then each write it back with its own record added, one of the records
                // would vanish although both calls returned true.
                if (!wallet.setPassword(QStringLiteral("t%1-r%2").arg(t).arg(i), QStringLiteral("p%1").arg(i)))
                    ++failures[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(failures, QVector<int>(threadCount));

    // A separate wallet checks the file itself. All 6 * 8 = 48 names are different, so a missing
    // one means a lost update and not an overwritten record.
    UserWallet reader;
    QVERIFY(reader.unlock(user, password));
    for (int t = 0; t < threadCount; ++t) {
        for (int i = 0; i < recordsPerThread; ++i)
            QCOMPARE(reader.getPassword(QStringLiteral("t%1-r%2").arg(t).arg(i)), QStringLiteral("p%1").arg(i));
    }
}

void TstUserWallet::systemWalletNeedsNoUnlock()
{
    UserWallet wallet;
    QVERIFY(wallet.unlock(user, password));
    const QString path = wallet.fileName();
    wallet.useSystemWallet(true);
    QVERIFY(wallet.isUsingSystemWallet());
    QVERIFY(!wallet.isLocked());
    // In system mode unlock accepts these unrelated credentials, and lock has no effect either.
    // The file path must stay that of the first user throughout.
    QVERIFY(wallet.unlock(QStringLiteral("other"), QStringLiteral("x")));
    wallet.lock();
    QCOMPARE(wallet.fileName(), path);
    // The driver has no steps queued. It is there to show that interactiveUnlock succeeds without
    // opening a dialog.
    ModalDriver driver;
    QVERIFY(wallet.interactiveUnlock(nullptr));
    QCOMPARE(driver.seen, QStringList());

    // Back in file mode, the file wallet is as it was left.
    wallet.useSystemWallet(false);
    QVERIFY(!wallet.isLocked());
    QCOMPARE(wallet.fileName(), path);
}

void TstUserWallet::wrongPasswordsThenCancel()
{
    storeRecords(user, password, {{QStringLiteral("mail"), QStringLiteral("x")}});
    QWidget parent;
    ModalDriver driver(&parent);
    // Each round takes two steps, the login dialog and the message box after it. Three rounds and
    // the final cancel make 3 * 2 + 1 = 7 dialogs, the number checked after the second call.
    for (int i = 0; i < 3; ++i)
        driver.then(ModalDriver::fillAuth(user, QStringLiteral("wrong%1").arg(i)))
            .then(ModalDriver::answer(QMessageBox::Ok));
    driver.then(ModalDriver::cancelAuth());

    UserWallet wallet;
    const WrongKeyWarnings tolerated;
    QVERIFY(!wallet.interactiveUnlock(&parent));
    QCOMPARE(wallet.lastError(), UserWallet::InteractiveUnlockCanceled);
    const QString auth = QStringLiteral("AuthDlg");
    QCOMPARE(driver.seen, QStringList({auth, incorrect, auth, incorrect, auth, incorrect, auth}));
    // Nothing left in the queue means that each planned dialog really appeared.
    QCOMPARE(driver.pending(), 0);
    QVERIFY(wallet.isLocked());

    // The pause: no dialog at all.
    QVERIFY(!wallet.interactiveUnlock(&parent));
    QCOMPARE(wallet.lastError(), UserWallet::InteractiveUnlockCanceled);
    QCOMPARE(driver.seen.size(), 7);
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QString());
}

void TstUserWallet::wrongThenRightPassword()
{
    storeRecords(user, password, {{QStringLiteral("mail"), QStringLiteral("x")}});
    ModalDriver driver;
    // The steps are used up in this order, one for each dialog: a wrong login, the message about
    // it, then the right login.
    driver.then(ModalDriver::fillAuth(user, QStringLiteral("wrong")))
        .then(ModalDriver::answer(QMessageBox::Ok))
        .then(ModalDriver::fillAuth(user, password));

    UserWallet wallet;
    const WrongKeyWarnings tolerated;
    QVERIFY(wallet.interactiveUnlock(nullptr));
    QCOMPARE(wallet.lastError(), UserWallet::NoError);
    QCOMPARE(driver.seen, QStringList({QStringLiteral("AuthDlg"), incorrect, QStringLiteral("AuthDlg")}));
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QStringLiteral("x"));
    // Already unlocked: nothing to ask.
    QVERIFY(wallet.interactiveUnlock(nullptr));
    QCOMPARE(driver.seen.size(), 3);
}

void TstUserWallet::corruptDatabase_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

void TstUserWallet::corruptDatabase()
{
    QFETCH(int, answer);
    const QString path = home->walletPath(user);
    // These 9 bytes are fewer than the 16 of the initialization vector, so unlock reports
    // DatabaseCorrupt and not a wrong password, and the question about removal appears.
    QVERIFY(writeAll(path, "too short"));
    ModalDriver driver;
    driver.then(ModalDriver::fillAuth(user, QStringLiteral("fresh")))
        .then(ModalDriver::answer(QMessageBox::StandardButton(answer)));

    UserWallet wallet;
    // Yes deletes the file and unlocks with the credentials already typed, without asking again.
    // No keeps the file and leaves the wallet locked.
    const bool removed = answer == QMessageBox::Yes;
    QCOMPARE(wallet.interactiveUnlock(nullptr), removed);
    QCOMPARE(driver.seen, QStringList({QStringLiteral("AuthDlg"), corrupt}));
    QCOMPARE(QFile::exists(path), !removed);
    if (!removed) {
        QCOMPARE(wallet.lastError(), UserWallet::DatabaseCorrupt);
        QVERIFY(wallet.isLocked());
        return;
    }
    QVERIFY(!wallet.isLocked());
    QCOMPARE(wallet.getPassword(QStringLiteral("mail")), QString());
    QCOMPARE(wallet.lastError(), UserWallet::NoError);
    // The new wallet belongs to the credentials just entered.
    QVERIFY(wallet.setPassword(QStringLiteral("mail"), QStringLiteral("x")));
    UserWallet reader;
    QVERIFY(reader.unlock(user, QStringLiteral("fresh")));
    QCOMPARE(reader.getPassword(QStringLiteral("mail")), QStringLiteral("x"));
}

void TstUserWallet::otherUnlockErrorEndsIt()
{
    ModalDriver driver;
    // The slash makes the user name unusable for a file. Unlike a wrong password, this error is
    // shown once and no second login dialog follows, so two steps are enough.
    driver.then(ModalDriver::fillAuth(QStringLiteral("../elsewhere"), password))
        .then(ModalDriver::answer(QMessageBox::Ok));
    UserWallet wallet;
    QVERIFY(!wallet.interactiveUnlock(nullptr));
    QCOMPARE(wallet.lastError(), UserWallet::DatabaseInaccessible);
    QCOMPARE(driver.seen, QStringList({QStringLiteral("AuthDlg"), QStringLiteral("Error [critical] Database inaccessible")}));
    QVERIFY(wallet.isLocked());
}

// This variant of the macro sets up a QApplication, which the widgets and dialogs of the
// interactive tests need.
QTEST_MAIN(TstUserWallet)
#include "tst_userwallet.moc"
