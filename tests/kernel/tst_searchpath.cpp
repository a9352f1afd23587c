#include "kernel/searchpath_p.h"

#include <QtTest/QtTest>

class TestSearchPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extended_data();
    void extended();
};

void TestSearchPath::extended_data()
{
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QString>("addition");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("appended with the list separator") << QByteArray("/usr/bin:/bin") << "/opt/road" << QByteArray("/usr/bin:/bin:/opt/road");
    QTest::newRow("empty PATH gets no leading separator") << QByteArray() << "/opt/road" << QByteArray("/opt/road");
    QTest::newRow("several folders at once") << QByteArray("/bin") << "/a:/b" << QByteArray("/bin:/a:/b");
    QTest::newRow("local 8-bit encoding") << QByteArray("/bin") << QString::fromUtf8("/opt/stra\xc3\x9f" "e") << QByteArray("/bin:/opt/stra\xc3\x9f" "e");
}

void TestSearchPath::extended()
{
    QFETCH(QByteArray, current);
    QFETCH(QString, addition);
    QFETCH(QByteArray, expected);
    QCOMPARE(Road::extendedSearchPath(current, addition), expected);
}

QTEST_APPLESS_MAIN(TestSearchPath)
#include "tst_searchpath.moc"
