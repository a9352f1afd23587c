/*
 * Checks the wallet's unlock dialog: its widget tree, the user names it offers from the settings,
 * and what it returns when accepted or dismissed. The cases that need a running dialog go through
 * execWith(), where a timer works the dialog from inside the event loop of exec(); the others look
 * at a dialog that is never shown. Child widgets are found by object name, so the names checked in
 * form() are ones the other tests rely on. The settings are shared by all tests: initTestCase()
 * sets them up before the first write, and cleanup() empties them after each test.
 */
#include "wallet/authdlg.h"
#include "walletfixture.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace {

// Runs the dialog modally; act gets it once it is the active modal widget. A dialog that is
// still open three seconds later fails the test and is closed, so the test ends.
int execWith(AuthDlg &dialog, const std::function<void(QDialog *)> &act)
{
    QTimer timer;
    timer.setInterval(10);
    // -1 until act is called; from then on the number of polls since.
    int pollsSinceAct = -1;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Ticks before the dialog is up, or while another modal widget lies over it, neither act
        // nor count.
        if (QApplication::activeModalWidget() != &dialog)
            return;
        if (pollsSinceAct < 0) {
            // Set before act runs, so that act is called once even if it opens an event loop of
            // its own.
            pollsSinceAct = 0;
            act(&dialog);
        } else if (++pollsSinceAct == 300) {
            // 300 polls of 10 ms make the three seconds. The -1 below is neither Accepted (1) nor
            // Rejected (0), so the caller's comparison fails too.
            QTest::qFail("the dialog stayed open", __FILE__, __LINE__);
            dialog.done(-1);
        }
    });
    // Has to start before exec(), which blocks; the dialog's event loop then delivers the ticks.
    timer.start();
    return dialog.exec();
}

} // namespace

class TstAuthDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void form();
    void userList_data();
    void userList();
    void acceptGivesTexts();
    void rejectWays_data();
    void rejectWays();

private:
    QTemporaryDir settingsDir;
};

void TstAuthDlg::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    isolateSettings(settingsDir.path());
    // A QSettings made without arguments finds its store by these two names, so they are set
    // before any test writes "users".
    QCoreApplication::setOrganizationName(QStringLiteral("Dispatch"));
    QCoreApplication::setApplicationName(QStringLiteral("Viewer"));
}

void TstAuthDlg::cleanup()
{
    // Names left by one test would otherwise be offered in the next, and the "absent" row would
    // not find an empty list.
    QSettings().clear();
}

void TstAuthDlg::form()
{
    QWidget parent;
    AuthDlg dialog(&parent);
    QCOMPARE(dialog.parentWidget(), &parent);
    QCOMPARE(dialog.objectName(), QStringLiteral("AuthDlg"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Unlock wallet"));
    QCOMPARE(dialog.size(), QSize(368, 144));

    auto *vertical = qobject_cast<QVBoxLayout *>(dialog.layout());
    QVERIFY(vertical);
    QCOMPARE(vertical->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(vertical->count(), 4);
    auto *realm = qobject_cast<QLabel *>(vertical->itemAt(0)->widget());
    QVERIFY(realm);
    QCOMPARE(realm->objectName(), QStringLiteral("realm"));
    QCOMPARE(realm->text(), QStringLiteral("Authentication required:"));

    const struct {
        QString layout, label, labelText, field;
    } rows[] = {{QStringLiteral("horizontalLayout"), QStringLiteral("label"), QStringLiteral("User name:"), QStringLiteral("user")},
                {QStringLiteral("horizontalLayout_2"), QStringLiteral("label_2"), QStringLiteral("Password:"), QStringLiteral("password")}};
    for (int i = 0; i < 2; ++i) {
        // Item 0 is the realm label, so table row i sits at item i + 1: the user name at 1, the
        // password at 2. The button box follows at 3.
        auto *row = qobject_cast<QHBoxLayout *>(vertical->itemAt(i + 1)->layout());
        QVERIFY(row);
        QCOMPARE(row->objectName(), rows[i].layout);
        QCOMPARE(row->count(), 2);
        auto *label = qobject_cast<QLabel *>(row->itemAt(0)->widget());
        QVERIFY(label);
        QCOMPARE(label->objectName(), rows[i].label);
        QCOMPARE(label->text(), rows[i].labelText);
        QCOMPARE(row->itemAt(1)->widget()->objectName(), rows[i].field);
    }

    auto *user = dialog.findChild<QComboBox *>(QStringLiteral("user"));
    QVERIFY(user);
    QVERIFY(user->isEditable());
    QVERIFY(user->duplicatesEnabled());
    QCOMPARE(user->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(user->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("password"));
    QVERIFY(password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(password->text().isEmpty());

    auto *buttons = qobject_cast<QDialogButtonBox *>(vertical->itemAt(3)->widget());
    QVERIFY(buttons);
    QCOMPARE(buttons->objectName(), QStringLiteral("buttonBox"));
    QCOMPARE(buttons->orientation(), Qt::Horizontal);
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

void TstAuthDlg::userList_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("absent") << QVariant() << QStringList();
    // zoe comes before adam on both sides: the stored order has to come through unsorted.
    QTest::newRow("two names") << QVariant(QStringList{QStringLiteral("zoe"), QStringLiteral("adam")})
                               << QStringList{QStringLiteral("zoe"), QStringLiteral("adam")};
    QTest::newRow("one name as text") << QVariant(QStringLiteral("operator1")) << QStringList{QStringLiteral("operator1")};
}

void TstAuthDlg::userList()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, offered);
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("users"), stored);

    AuthDlg dialog(nullptr);
    auto *user = dialog.findChild<QComboBox *>(QStringLiteral("user"));
    QStringList items;
    for (int i = 0; i < user->count(); ++i)
        items << user->itemText(i);
    QCOMPARE(items, offered);
    // value(0) of an empty list is an empty string. So the first stored name must be preset, and
    // with none stored the user name must be empty.
    QCOMPARE(dialog.userName(), offered.value(0));
    QCOMPARE(dialog.userPassword(), QString());
}

void TstAuthDlg::acceptGivesTexts()
{
    QSettings().setValue(QStringLiteral("users"), QStringList{QStringLiteral("zoe"), QStringLiteral("adam")});
    AuthDlg dialog(nullptr);
    const int result = execWith(dialog, [](QDialog *d) {
        auto *user = d->findChild<QComboBox *>(QStringLiteral("user"));
        // The keys land behind the preset first name: "zoe" and "-new" give "zoe-new". The result
        // must be the edited text, not the list entry.
        QTest::keyClicks(user->lineEdit(), QStringLiteral("-new"));
        d->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("pä ss"));
        d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.userName(), QStringLiteral("zoe-new"));
    QCOMPARE(dialog.userPassword(), QStringLiteral("pä ss"));
}

void TstAuthDlg::rejectWays_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("cancel") << 0;
    QTest::newRow("escape") << 1;
    QTest::newRow("close") << 2;
}

void TstAuthDlg::rejectWays()
{
    QFETCH(int, way);
    AuthDlg dialog(nullptr);
    // The line edit leaves Escape unhandled, so the key goes on to the dialog, which rejects.
    // close() on a visible QDialog ends in reject() as well.
    const int result = execWith(dialog, [way](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("typed"));
        if (way == 0)
            d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
        else if (way == 1)
            QTest::keyClick(d->findChild<QLineEdit *>(QStringLiteral("password")), Qt::Key_Escape);
        else
            d->close();
    });
    QCOMPARE(result, int(QDialog::Rejected));
}

QTEST_MAIN(TstAuthDlg)
#include "tst_authdlg.moc"
