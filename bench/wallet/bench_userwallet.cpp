// Every look-up decrypts and parses the whole wallet file, every change rewrites it: these
// measure that cost for a wallet of realistic size.
#include <road/userwallet.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class BenchUserWallet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void getPassword();
    void setPassword();

private:
    // Both benchmarks work on the one file under this folder, which is deleted together with the
    // test object.
    QTemporaryDir home;
    UserWallet wallet;
};

void BenchUserWallet::initTestCase()
{
    QVERIFY(home.isValid());
    // The wallet member is constructed before this slot runs, so HOME and the application names
    // are in place for unlock(), not for its constructor.
    qputenv("HOME", home.path().toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("RoadBench"));
    QCoreApplication::setApplicationName(QStringLiteral("Wallet"));
    QVERIFY(wallet.unlock(QStringLiteral("operator"), QStringLiteral("secret")));
    for (int i = 0; i < 200; ++i)
        QVERIFY(wallet.setPassword(QStringLiteral("system-%1").arg(i), QStringLiteral("password-%1").arg(i)));
}

void BenchUserWallet::getPassword()
{
    QString password;
    QBENCHMARK {
        password = wallet.getPassword(QStringLiteral("system-100"));
    }
    // Slots run in declaration order, so this still sees the initial value; after setPassword()
    // the same record holds "changed-N".
    QCOMPARE(password, QStringLiteral("password-100"));
}

void BenchUserWallet::setPassword()
{
    int round = 0;
    QBENCHMARK {
        QVERIFY(wallet.setPassword(QStringLiteral("system-100"), QStringLiteral("changed-%1").arg(++round)));
    }
    // Each pass writes a different value, and round ends at the last one, so the comparison proves
    // that the final write counted.
    QCOMPARE(wallet.getPassword(QStringLiteral("system-100")), QStringLiteral("changed-%1").arg(round));
}

QTEST_GUILESS_MAIN(BenchUserWallet)
#include "bench_userwallet.moc"
