/*
 * Tests the wallet editor dialog on its own, built from a map of records, and then through
 * UserWallet::open against a wallet file in a temporary home folder. Modal dialogs hold up the
 * code that opens them, so a test first queues its answers on a ModalDriver, then triggers the
 * dialog, and at last checks that no answer is left pending. In the table, column 0 holds the
 * record name and column 1 the password: its text is the mask or the plain password, while the
 * real value sits under Qt::UserRole. Every test starts in a fresh home folder and must set up its
 * own records.
 */
#include "modaldriver.h"
#include "wallet/walletdlg.h"

#include <road/userwallet.h>

#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <functional>
#include <memory>

namespace {

// The text a password cell shows while passwords are hidden. It says nothing about the value: a
// new row without a password shows it too, so tests read Qt::UserRole for the real one.
const QString mask = QStringLiteral("*******");

// Finds the table by object name, so it works for a dialog built in the test as well as for one
// the driver hands over as a plain QWidget. The result is null if there is no such child, which
// form() checks.
QTableWidget *table(QWidget *dialog)
{
    return dialog->findChild<QTableWidget *>(QStringLiteral("content"));
}

// Matches the visible text exactly, dots included as in "Add new ...", so a changed menu label has
// to be changed in the tests too. Gives null when no action has that text.
QAction *action(QWidget *dialog, const QString &text)
{
    const QList<QAction *> actions = table(dialog)->actions();
    for (QAction *candidate : actions) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

QStringList column(QWidget *dialog, int col)
{
    QTableWidget *content = table(dialog);
    QStringList texts;
    for (int row = 0; row < content->rowCount(); ++row) {
        const QTableWidgetItem *item = content->item(row, col);
        // The placeholder keeps list positions equal to row numbers and tells a cell without an
        // item from a cell whose text is empty.
        texts.append(item ? item->text() : QStringLiteral("<none>"));
    }
    return texts;
}

// A widget gets a double click only after the press of the first click, as from a real mouse.
void doubleClickCell(QTableWidget *content, const QPoint &pos)
{
    // The events go to the viewport because visualItemRect, from which the callers take the
    // position, gives viewport coordinates.
    QTest::mouseClick(content->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(content->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}

// Answers the "Changing password" question for the record `name` with `answer`; an empty
// answer cancels the input dialog.
ModalDriver::Step answerPassword(const QString &name, const QString &answer)
{
    // Captured by value: the step runs later, when the dialog is up and this function has long
    // returned.
    return [name, answer](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        // Set before the checks because a failing QCOMPARE returns from the lambda at once;
        // without the guard the dialog would stay open and its caller would never get control
        // back. When all checks pass, it fires after setTextValue, so accept() takes the answer.
        auto close = qScopeGuard([input, answer] { answer.isEmpty() ? input->reject() : input->accept(); });
        QCOMPARE(input->windowTitle(), QStringLiteral("Changing password"));
        QCOMPARE(input->labelText(), QStringLiteral("Enter password for %1").arg(name));
        QCOMPARE(input->textEchoMode(), QLineEdit::Password);
        QCOMPARE(input->textValue(), QString());
        input->setTextValue(answer);
    };
}

// Types `name` into the open in-place editor of the name in `row` and commits it with Return.
void typeName(QTableWidget *content, int row, const QString &name)
{
    // The view returns a widget here only while an editor is open on that cell, so the caller must
    // have started editing first, by editItem or by "Add new ...".
    auto *editor = qobject_cast<QLineEdit *>(content->indexWidget(content->model()->index(row, 0)));
    QVERIFY(editor);
    // The editor may open with the old name in it. For an empty name this is the only step that
    // changes the text, since keyClicks then types nothing.
    editor->clear();
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the text from the event loop.
    QTRY_COMPARE(content->item(row, 0)->text(), name);
}

// Answers the unlock dialog with the credentials, or cancels it when `user` is null.
ModalDriver::Step answerAuth(const QString &user, const QString &password)
{
    // Tests for null, not for empty: QString() cancels, while an empty but non-null user would
    // still be filled in.
    return user.isNull() ? ModalDriver::cancelAuth() : ModalDriver::fillAuth(user, password);
}

// Checks a critical message box and closes it with OK.
ModalDriver::Step expectCritical(QWidget *parent, const QString &title, const QString &text)
{
    return [parent, title, text](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Clicks OK even if one of the checks below fails and leaves the lambda early, so the code
        // that showed the box can go on.
        auto close = qScopeGuard([box] { box->button(QMessageBox::Ok)->click(); });
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        // The box has to belong to the widget that was passed to open, not to the editor, which is
        // closed by then.
        QCOMPARE(box->parentWidget(), parent);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    };
}

// A file that can't be opened gives the same empty array as an empty file. A test that compares
// two readings should therefore make sure the first one is not empty.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with init() and cleanup() around
// each data row. Tests that build WalletDlg themselves check the dialog's own behaviour; those
// named open... go through UserWallet and check what ends up in the file.
class TestWalletDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void fillingAndShowPasswords();
    void changePassword_data();
    void changePassword();
    void doubleClickOnNameEdits();
    void accept_data();
    void accept();
    void removeSelected();
    void keys_data();
    void keys();

    void openEditsAndStores_data();
    void openEditsAndStores();
    void openCancelLeavesFileUnchanged();
    void openUnlockCanceled();
    void openReadError_data();
    void openReadError();
    void openWriteFailureReported_data();
    void openWriteFailureReported();

private:
    // A wallet of the user "op" with the password "pw", holding `records`, unlocked.
    void fillWallet(UserWallet &wallet, const QVariantMap &records);
    // The record names that the editor shows for the wallet of "op".
    QStringList storedNames(UserWallet &wallet);

    // Held by pointer so that each test can get a new folder; destroying the object deletes the
    // folder with all wallet files in it.
    std::unique_ptr<QTemporaryDir> tmp;
    // The parent passed to UserWallet::open, against which the parents of the editor and the
    // message boxes are compared. As a QWidget member it needs a QApplication before the test
    // object is built, which QTEST_MAIN sees to.
    QWidget host;
};

// Both names become part of the wallet path, the first as the folder and the second as the start
// of the file name, as fillWallet() checks. They have to be set before any wallet is unlocked.
void TestWalletDlg::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Dispatch"));
    QCoreApplication::setApplicationName(QStringLiteral("Viewer"));
}

void TestWalletDlg::init()
{
    tmp.reset(new QTemporaryDir);
    QVERIFY(tmp->isValid());
    // QDir::home() follows HOME on Unix, so the wallet lands in the temporary folder and not among
    // the files of whoever runs the test.
    qputenv("HOME", QFile::encodeName(tmp->filePath(QStringLiteral("home"))));
    QVERIFY(QDir().mkpath(tmp->filePath(QStringLiteral("home"))));
    // Set for both formats, so that user settings in either one stay in the temporary folder. The
    // path counts only for QSettings objects created afterwards.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tmp->filePath(QStringLiteral("config")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp->filePath(QStringLiteral("config")));
}

void TestWalletDlg::cleanup()
{
    tmp.reset();
}

// Pins the form's object names, layout, actions and slots. The names matter beyond looks: the
// other tests find widgets by them, and automatic slot connection pairs "content" with
// on_content_itemDoubleClicked and "change_name_pass" with on_change_name_pass_clicked.
void TestWalletDlg::form()
{
    WalletDlg dlg(nullptr, nullptr, QVariantMap());
    QCOMPARE(dlg.objectName(), QStringLiteral("WalletDlg"));
    QCOMPARE(dlg.size(), QSize(599, 300));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Local password storage"));

    QTableWidget *content = table(&dlg);
    QVERIFY(content);
    QCOMPARE(content->columnCount(), 2);
    QCOMPARE(content->horizontalHeaderItem(0)->text(), QStringLiteral("name"));
    QCOMPARE(content->horizontalHeaderItem(1)->text(), QStringLiteral("password"));
    // With this policy the table's own action list is its context menu, so the order of actions
    // checked below is also the order of the menu entries.
    QCOMPARE(content->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(content->horizontalHeader()->stretchLastSection());

    auto *button = dlg.findChild<QPushButton *>(QStringLiteral("change_name_pass"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Change name/password"));
    auto *buttonBox = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttonBox);
    QCOMPARE(buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttonBox->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(buttonBox->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    auto *verticalLayout = dlg.findChild<QVBoxLayout *>(QStringLiteral("verticalLayout"));
    auto *horizontalLayout = dlg.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));
    QVERIFY(verticalLayout && horizontalLayout);
    QCOMPARE(dlg.layout(), verticalLayout);
    QCOMPARE(verticalLayout->count(), 2);
    QCOMPARE(verticalLayout->itemAt(0)->widget(), content);
    QCOMPARE(verticalLayout->itemAt(1)->layout(), horizontalLayout);
    QCOMPARE(horizontalLayout->count(), 3);
    // The horizontally expanding spacer comes first and takes up spare width, which pushes the
    // button and the button box to the right.
    QVERIFY(horizontalLayout->itemAt(0)->spacerItem());
    QCOMPARE(horizontalLayout->itemAt(0)->expandingDirections(), Qt::Horizontal);
    QCOMPARE(horizontalLayout->itemAt(1)->widget(), button);
    QCOMPARE(horizontalLayout->itemAt(2)->widget(), buttonBox);

    const QList<QAction *> actions = content->actions();
    QStringList texts, names;
    QList<bool> checkable;
    for (const QAction *a : actions) {
        texts << a->text();
        names << a->objectName();
        checkable << a->isCheckable();
        // The actions are listed on the table but owned by the dialog.
        QCOMPARE(a->parent(), &dlg);
    }
    QCOMPARE(texts, QStringList({QStringLiteral("Remove selected"), QStringLiteral("Add new ..."),
                                 QStringLiteral("Change password"), QStringLiteral("Show passwords")}));
    QCOMPARE(names.last(), QStringLiteral("show_passwords"));
    QCOMPARE(checkable, QList<bool>({false, false, false, true}));
    QVERIFY(!actions.last()->isChecked());

    // Scripts and connectSlotsByName find the editor's slots by these signatures, in this order.
    const QMetaObject *mo = dlg.metaObject();
    QStringList signatures;
    // Starting at methodOffset() skips what QDialog and its bases declare, leaving the methods of
    // the editor itself. Adding, reordering or renaming a slot there changes this list.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        QCOMPARE(mo->method(i).access(), QMetaMethod::Private);
        signatures << QString::fromLatin1(mo->method(i).methodSignature());
    }
    QCOMPARE(signatures, QStringList({QStringLiteral("removeSelected()"), QStringLiteral("showPasswords(bool)"),
                                 QStringLiteral("changePassword()"), QStringLiteral("addNewRecord()"),
                                 QStringLiteral("on_content_itemDoubleClicked(QTableWidgetItem*)"),
                                 QStringLiteral("on_change_name_pass_clicked()")}));
}

void TestWalletDlg::fillingAndShowPasswords()
{
    const QVariantMap records{{QStringLiteral("mail"), QStringLiteral("m1")},
                              {QStringLiteral("Zeta"), QStringLiteral("z2")},
                              {QStringLiteral("alpha"), QStringLiteral("a3")}};
    WalletDlg dlg(nullptr, nullptr, records);
    // The records passed in fill the table only. The public member stays empty until the dialog is
    // accepted, so a caller can't take it for the current content earlier.
    QVERIFY(dlg.records.isEmpty());
    // Rows follow the key order of QVariantMap, which compares character codes: "Z" is 90 and "a"
    // is 97, so Zeta comes before alpha. Tests with fixed row numbers rely on this order.
    QCOMPARE(column(&dlg, 0), QStringList({QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("mail")}));
    QCOMPARE(column(&dlg, 1), QStringList({mask, mask, mask}));
    QTableWidget *content = table(&dlg);
    for (int row = 0; row < 3; ++row) {
        // Looks up the expected password by the name shown in the same row, so it proves that name
        // and password were not mixed up between rows, even while the text is only the mask.
        QCOMPARE(content->item(row, 1)->data(Qt::UserRole), records.value(content->item(row, 0)->text()));
        QVERIFY(content->item(row, 0)->flags() & Qt::ItemIsEditable);
        // A password cell must not open an in-place editor: a double click on it asks through the
        // input dialog instead, and typing over the mask would not touch the stored value.
        QVERIFY(!(content->item(row, 1)->flags() & Qt::ItemIsEditable));
    }

    QAction *show = action(&dlg, QStringLiteral("Show passwords"));
    show->trigger();
    QVERIFY(show->isChecked());
    QCOMPARE(column(&dlg, 1), QStringList({QStringLiteral("z2"), QStringLiteral("a3"), QStringLiteral("m1")}));
    // The action is checkable, so a second trigger unchecks it and must bring the mask back in
    // every row.
    show->trigger();
    QCOMPARE(column(&dlg, 1), QStringList({mask, mask, mask}));
}

// Varies how the change is started, whether passwords are visible, and whether the question is
// answered. An empty answer stands for Cancel and must leave both the stored password and the cell
// text as they were.
void TestWalletDlg::changePassword_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<int>("selectedColumn");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expectedPassword");
    QTest::addColumn<QString>("expectedText");

    QTest::newRow("hidden, from the name") << false << "old" << 0 << false << "n3w" << "n3w" << mask;
    QTest::newRow("hidden, from the password") << false << "old" << 1 << false << "n3w" << "n3w" << mask;
    QTest::newRow("shown") << true << "old" << 0 << false << "n3w" << "n3w" << "n3w";
    QTest::newRow("double click, hidden") << false << "old" << 1 << true << "n3w" << "n3w" << mask;
    QTest::newRow("double click, shown") << true << "old" << 1 << true << "n3w" << "n3w" << "n3w";
    QTest::newRow("cancelled, hidden") << false << "old" << 0 << false << "" << "old" << mask;
    QTest::newRow("cancelled, shown") << true << "old" << 1 << false << "" << "old" << "old";
    // The cell follows the "Show passwords" state, not a guess from its text.
    QTest::newRow("shown, old password looks like the mask") << true << mask << 0 << false << "n3w" << "n3w" << "n3w";
}

void TestWalletDlg::changePassword()
{
    QFETCH(bool, shown);
    QFETCH(QString, oldPassword);
    QFETCH(int, selectedColumn);
    QFETCH(bool, doubleClick);
    QFETCH(QString, answer);
    QFETCH(QString, expectedPassword);
    QFETCH(QString, expectedText);

    // "first" sorts before "second", so the record under test is always row 1 and row 0 serves as
    // the neighbour that must not change.
    WalletDlg dlg(nullptr, nullptr, {{QStringLiteral("first"), QStringLiteral("f")}, {QStringLiteral("second"), oldPassword}});
    dlg.show();
    // The double click needs the real position of the cell, and that is reliable only once the
    // window has been shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    if (shown)
        action(&dlg, QStringLiteral("Show passwords"))->trigger();
    QTableWidget *content = table(&dlg);
    content->setCurrentCell(1, selectedColumn, QItemSelectionModel::ClearAndSelect);

    ModalDriver driver;
    // Queued before the trigger, because the trigger returns only after the input dialog has been
    // closed.
    driver.expect("QInputDialog", answerPassword(QStringLiteral("second"), answer));
    if (doubleClick) {
        const QRect cell = content->visualItemRect(content->item(1, 1));
        doubleClickCell(content, cell.center());
    } else {
        action(&dlg, QStringLiteral("Change password"))->trigger();
    }
    // Zero pending answers proves that the question really came up; otherwise a dialog that never
    // opened would pass the cancelled rows unnoticed.
    QCOMPARE(driver.pending(), 0);

    QCOMPARE(content->item(1, 1)->data(Qt::UserRole).toString(), expectedPassword);
    QCOMPARE(content->item(1, 1)->text(), expectedText);
    QCOMPARE(content->item(0, 1)->data(Qt::UserRole).toString(), QStringLiteral("f"));
}

void TestWalletDlg::doubleClickOnNameEdits()
{
    WalletDlg dlg(nullptr, nullptr, {{QStringLiteral("first"), QStringLiteral("f")}});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTableWidget *content = table(&dlg);

    ModalDriver driver; // no password question is expected
    const QRect cell = content->visualItemRect(content->item(0, 0));
    doubleClickCell(content, cell.center());
    // A widget on the index means the in-place editor is open. Together with the empty driver this
    // shows that column 0 is edited in the table and column 1 through the dialog.
    QVERIFY(content->indexWidget(content->model()->index(0, 0)));
    QCOMPARE(content->item(0, 1)->data(Qt::UserRole).toString(), QStringLiteral("f"));
}

void TestWalletDlg::accept_data()
{
    // Edits, one a line: "rename:<row>:<name>" types over a row's name, "add:<name>[:<password>]"
    // adds a row with "Add new ..." and, with a password, enters it with "Change password".
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QVariantMap>("expected");

    const QVariantMap base{{QStringLiteral("alpha"), QStringLiteral("a1")},
                           {QStringLiteral("beta"), QStringLiteral("b2")},
                           {QStringLiteral("gamma"), QStringLiteral("c3")}};
    QVariantMap renamed = base;
    // take() removes alpha and hands its value on, so the map becomes beta=b2, gamma=c3, omega=a1:
    // a rename keeps the password.
    renamed.insert(QStringLiteral("omega"), renamed.take(QStringLiteral("alpha")));
    // Rows 0 and 2 both end up as "same", with a1 and c3. A map has one value per key, and the
    // lower row's c3 is the one that must remain, so alpha's password is gone.
    QVariantMap alike{{QStringLiteral("beta"), QStringLiteral("b2")}, {QStringLiteral("same"), QStringLiteral("c3")}};
    QVariantMap added = base;
    added.insert(QStringLiteral("delta"), QStringLiteral("d4"));
    QVariantMap noPassword = base;
    // An invalid QVariant, not an empty string: the dialog returns the record but marks that no
    // password was entered. UserWallet::open then leaves such a record out, as
    // openEditsAndStores() shows.
    noPassword.insert(QStringLiteral("delta"), QVariant());

    QTest::newRow("unchanged") << QStringList() << base;
    QTest::newRow("renamed") << QStringList{QStringLiteral("rename:0:omega")} << renamed;
    QTest::newRow("two rows renamed alike, the lower kept")
        << QStringList{QStringLiteral("rename:0:same"), QStringLiteral("rename:2:same")} << alike;
    QTest::newRow("new row") << QStringList{QStringLiteral("add:delta:d4")} << added;
    // A password without a name gives no record at all, so the result equals the unchanged map.
    QTest::newRow("new row without a name") << QStringList{QStringLiteral("add::d4")} << base;
    QTest::newRow("new row without a password") << QStringList{QStringLiteral("add:delta")} << noPassword;
}

void TestWalletDlg::accept()
{
    QFETCH(QStringList, edits);
    QFETCH(QVariantMap, expected);

    WalletDlg dlg(nullptr, nullptr,
                  {{QStringLiteral("alpha"), QStringLiteral("a1")},
                   {QStringLiteral("beta"), QStringLiteral("b2")},
                   {QStringLiteral("gamma"), QStringLiteral("c3")}});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTableWidget *content = table(&dlg);

    for (const QString &edit : qAsConst(edits)) {
        // "rename:0:omega" splits into rename, 0, omega, and "add:delta:d4" into add, delta, d4.
        // "add::d4" keeps its empty middle part, so the name is empty and there are still three
        // parts. Names and passwords in the data can't contain a colon.
        const QStringList parts = edit.split(QLatin1Char(':'));
        const bool add = parts.first() == QLatin1String("add");
        const QString name = add ? parts.at(1) : parts.at(2);
        int row;
        if (!add) {
            row = parts.at(1).toInt();
            // Opens the editor that typeName() looks for. The other branch needs no such call,
            // since "Add new ..." opens the editor on the new row by itself.
            content->editItem(content->item(row, 0));
        } else {
            action(&dlg, QStringLiteral("Add new ..."))->trigger();
            // A new row is appended, so it is the last one.
            row = content->rowCount() - 1;
            QCOMPARE(content->item(row, 1)->text(), mask);
            // The mask in the cell is no sign of a password; only the missing user data tells that
            // none has been entered yet.
            QVERIFY(!content->item(row, 1)->data(Qt::UserRole).isValid());
        }
        typeName(content, row, name);

        // Two parts, as in "add:delta", mean that the row is left without a password.
        if (add && parts.size() == 3) {
            ModalDriver driver;
            driver.expect("QInputDialog", answerPassword(name, parts.at(2)));
            content->setCurrentCell(row, 1, QItemSelectionModel::ClearAndSelect);
            action(&dlg, QStringLiteral("Change password"))->trigger();
            QCOMPARE(driver.pending(), 0);
        }
    }

    QSignalSpy accepted(&dlg, &QDialog::accepted);
    // Clicks the button instead of calling accept(), so the connection from the button box to the
    // dialog is tested as well.
    dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.records, expected);
}

void TestWalletDlg::removeSelected()
{
    QVariantMap records;
    for (int i = 0; i < 7; ++i)
        records.insert(QStringLiteral("r%1").arg(i), QStringLiteral("p%1").arg(i));
    WalletDlg dlg(nullptr, nullptr, records);
    QTableWidget *content = table(&dlg);

    // Row 5 is selected in both columns: it must still go only once, leaving row 6 alone.
    QItemSelectionModel *selection = content->selectionModel();
    // Row 2 lies above row 5, so taking it out first moves r5 up to index 4. Removal has to allow
    // for that shift, or r6 would go in place of r5.
    selection->select(content->model()->index(2, 1), QItemSelectionModel::Select);
    selection->select(content->model()->index(5, 0), QItemSelectionModel::Select);
    selection->select(content->model()->index(5, 1), QItemSelectionModel::Select);
    action(&dlg, QStringLiteral("Remove selected"))->trigger();

    QCOMPARE(column(&dlg, 0), QStringList({QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r3"),
                                           QStringLiteral("r4"), QStringLiteral("r6")}));
    // Accepting collects the remaining rows into records. The names r0 to r6 sort in row order, so
    // the sorted map keys can be compared directly with the column.
    dlg.accept();
    QCOMPARE(dlg.records.keys(), column(&dlg, 0));
}

void TestWalletDlg::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("expectedNames");
    QTest::addColumn<int>("expectedCurrentRow"); // -1: not examined

    const QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Row 1, holding "b", is current when the key arrives. Delete must remove that row and no
    // other; the keys below must leave all three names in place.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << QStringList{QStringLiteral("a"), QStringLiteral("c")} << -1;
    QTest::newRow("Down") << int(Qt::Key_Down) << all << 2;
    QTest::newRow("letter") << int(Qt::Key_X) << all << 1;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << all << 1;
}

void TestWalletDlg::keys()
{
    QFETCH(int, key);
    QFETCH(QStringList, expectedNames);
    QFETCH(int, expectedCurrentRow);

    WalletDlg dlg(nullptr, nullptr,
                  {{QStringLiteral("a"), QStringLiteral("1")},
                   {QStringLiteral("b"), QStringLiteral("2")},
                   {QStringLiteral("c"), QStringLiteral("3")}});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTableWidget *content = table(&dlg);
    content->setFocus();
    // Makes the cell both current and selected, so row 1 is the start for the arrow key as well as
    // the row that Delete takes.
    content->setCurrentCell(1, 0, QItemSelectionModel::ClearAndSelect);

    QTest::keyClick(content, Qt::Key(key));
    QCOMPARE(column(&dlg, 0), expectedNames);
    // The key still reaches the table: an arrow moves the current cell.
    if (expectedCurrentRow >= 0)
        QCOMPARE(content->currentRow(), expectedCurrentRow);
}

// Relies on the fresh home folder: no file exists for "op" yet, so the unlock succeeds with these
// credentials and the wallet starts without records. The wallet is left unlocked and its file
// written.
void TestWalletDlg::fillWallet(UserWallet &wallet, const QVariantMap &records)
{
    QVERIFY(wallet.unlock(QStringLiteral("op"), QStringLiteral("pw")));
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        QVERIFY(wallet.setPassword(it.key(), it.value().toString()));
    // Checks that the file really is in the temporary home and has the path that
    // openUnlockCanceled() spells out for itself.
    QCOMPARE(wallet.fileName(), QDir::home().filePath(QStringLiteral("Application Data/Dispatch/Viewer_op.wallet")));
}

// Reads the names back by opening a second editor and cancelling it, so the look itself stores
// nothing. A locked wallet first gets the unlock dialog answered. The list stays empty if no
// editor appears.
QStringList TestWalletDlg::storedNames(UserWallet &wallet)
{
    QStringList names;
    ModalDriver driver;
    if (wallet.isLocked())
        driver.expect("AuthDlg", answerAuth(QStringLiteral("op"), QStringLiteral("pw")));
    // Capturing names by reference works because open() returns only after this step has closed
    // the editor, while the list is still in scope.
    driver.expect("WalletDlg", [&names](QWidget *editor) {
        names = column(editor, 0);
        ModalDriver::clickButton(editor, QDialogButtonBox::Cancel);
    });
    wallet.open(&host);
    return names;
}

void TestWalletDlg::openEditsAndStores_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("cancelPause");

    QTest::newRow("unlocked") << false << false;
    QTest::newRow("locked") << true << false;
    // The pause comes from a cancelled unlock, so it is combined only with a locked wallet.
    QTest::newRow("locked, cancel pause running") << true << true;
}

// Starts with a, b and c, renames a to z, adds "d" without a password and a nameless row with one,
// then accepts. Only b, c and z may reach the file, and the wallet must end up locked or unlocked
// just as it was before.
void TestWalletDlg::openEditsAndStores()
{
    QFETCH(bool, locked);
    QFETCH(bool, cancelPause);

    UserWallet wallet;
    fillWallet(wallet, {{QStringLiteral("b"), QStringLiteral("b2")},
                        {QStringLiteral("c"), QStringLiteral("c3")},
                        {QStringLiteral("a"), QStringLiteral("a1")}});
    if (locked)
        wallet.lock();
    if (cancelPause) {
        ModalDriver driver;
        driver.expect("AuthDlg", answerAuth(QString(), QString()));
        // The cancelled dialog starts the pause, in which the next interactive unlock fails
        // without asking. The driver of this block has nothing more queued, so a second dialog
        // would not be answered.
        QVERIFY(!wallet.interactiveUnlock(&host));
        QCOMPARE(wallet.lastError(), UserWallet::InteractiveUnlockCanceled);
        QVERIFY(!wallet.interactiveUnlock(&host)); // the pause shows no dialog
    }

    ModalDriver driver;
    // Expected also while the pause is running: open is an explicit request by the user and must
    // ask despite the earlier cancel.
    if (locked)
        driver.expect("AuthDlg", answerAuth(QStringLiteral("op"), QStringLiteral("pw")));
    driver.expect("WalletDlg", [this](QWidget *editor) {
        QCOMPARE(editor->parentWidget(), &host);
        QCOMPARE(column(editor, 0), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(column(editor, 1), QStringList({mask, mask, mask}));
        QTableWidget *content = table(editor);
        content->item(0, 0)->setText(QStringLiteral("z"));
        // One new row with a name but no password, one with a password but no name.
        action(editor, QStringLiteral("Add new ..."))->trigger();
        // The three stored records take rows 0 to 2, so the added ones are rows 3 and 4.
        typeName(content, 3, QStringLiteral("d"));
        action(editor, QStringLiteral("Add new ..."))->trigger();
        typeName(content, 4, QString());
        content->setCurrentCell(4, 1, QItemSelectionModel::ClearAndSelect);
        // Posted to the event loop, not called here: the action opens another modal dialog, and
        // this step has to return first so that the driver can go on to the answer for it.
        QTimer::singleShot(0, action(editor, QStringLiteral("Change password")), &QAction::trigger);
    });
    driver.expect("QInputDialog", answerPassword(QString(), QStringLiteral("nameless")));
    // When the input dialog closes, the editor is the active modal window again and takes a second
    // step. This one checks that the password arrived in the nameless row before accepting.
    driver.expect("WalletDlg", [](QWidget *editor) {
        QCOMPARE(table(editor)->item(4, 1)->data(Qt::UserRole).toString(), QStringLiteral("nameless"));
        ModalDriver::clickButton(editor, QDialogButtonBox::Ok);
    });
    wallet.open(&host);
    QCOMPARE(driver.pending(), 0);
    // An unlock made just for the editor is undone afterwards, while a wallet that was already
    // unlocked stays so.
    QCOMPARE(wallet.isLocked(), locked);
    QCOMPARE(wallet.lastError(), UserWallet::NoError);

    QCOMPARE(storedNames(wallet), QStringList({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("z")}));
    QCOMPARE(wallet.isLocked(), locked);
    QVERIFY(wallet.unlock(QStringLiteral("op"), QStringLiteral("pw")));
    // The renamed record still has the password it had as "a".
    QCOMPARE(wallet.getPassword(QStringLiteral("z")), QStringLiteral("a1"));
    QCOMPARE(wallet.getPassword(QStringLiteral("c")), QStringLiteral("c3"));
}

void TestWalletDlg::openCancelLeavesFileUnchanged()
{
    UserWallet wallet;
    fillWallet(wallet, {{QStringLiteral("a"), QStringLiteral("a1")}, {QStringLiteral("b"), QStringLiteral("b2")}});
    const QByteArray before = fileContent(wallet.fileName());
    // Without this, a missing file would read as empty before and after, and the comparison at the
    // end would pass without proving anything.
    QVERIFY(!before.isEmpty());

    ModalDriver driver;
    driver.expect("WalletDlg", [](QWidget *editor) {
        QTableWidget *content = table(editor);
        content->item(1, 0)->setText(QStringLiteral("renamed"));
        content->setCurrentCell(0, 1, QItemSelectionModel::ClearAndSelect);
        QTimer::singleShot(0, action(editor, QStringLiteral("Change password")), &QAction::trigger);
    });
    driver.expect("QInputDialog", answerPassword(QStringLiteral("a"), QStringLiteral("changed")));
    driver.expect("WalletDlg", [](QWidget *editor) {
        // Makes sure the edit had reached the dialog before Cancel, so that the unchanged file
        // below is due to the cancel and not to an edit that never happened.
        QCOMPARE(table(editor)->item(0, 1)->data(Qt::UserRole).toString(), QStringLiteral("changed"));
        ModalDriver::clickButton(editor, QDialogButtonBox::Cancel);
    });
    wallet.open(&host);
    QCOMPARE(driver.pending(), 0);

    QCOMPARE(fileContent(wallet.fileName()), before);
    QVERIFY(!wallet.isLocked());
    QCOMPARE(wallet.getPassword(QStringLiteral("a")), QStringLiteral("a1"));
}

void TestWalletDlg::openUnlockCanceled()
{
    UserWallet wallet;
    fillWallet(wallet, {{QStringLiteral("a"), QStringLiteral("a1")}});
    wallet.lock();
    // Spelled out because the wallet is locked here, and a locked wallet gives an empty
    // fileName(), as openReadError() checks.
    const QString path = QDir::home().filePath(QStringLiteral("Application Data/Dispatch/Viewer_op.wallet"));
    const QByteArray before = fileContent(path);

    ModalDriver driver; // an editor after the cancelled unlock would be an unexpected modal
    driver.expect("AuthDlg", answerAuth(QString(), QString()));
    wallet.open(&host);
    QCOMPARE(driver.pending(), 0);
    QVERIFY(wallet.isLocked());
    QCOMPARE(wallet.lastError(), UserWallet::InteractiveUnlockCanceled);
    QCOMPARE(fileContent(path), before);

    // open ends the cancel pause it started, so the next unlock asks again.
    driver.expect("AuthDlg", answerAuth(QString(), QString()));
    // This call still fails, since the dialog is cancelled again; what counts is that the dialog
    // was shown at all, which the empty queue below proves.
    QVERIFY(!wallet.interactiveUnlock(&host));
    QCOMPARE(driver.pending(), 0);
}

void TestWalletDlg::openReadError_data()
{
    QTest::addColumn<bool>("systemWallet");
    QTest::addColumn<QString>("expectedText");

    QTest::newRow("damaged file") << false << "Database corrupt";
    QTest::newRow("system wallet, file wallet locked") << true << "Database locked";
}

// When the records can't be read, open must report it and stop: only the message box is queued, so
// an editor would come unexpected.
void TestWalletDlg::openReadError()
{
    QFETCH(bool, systemWallet);
    QFETCH(QString, expectedText);

    UserWallet wallet;
    fillWallet(wallet, {{QStringLiteral("a"), QStringLiteral("a1")}});
    // Taken while the wallet is unlocked, because the name is empty once it is locked.
    const QString path = wallet.fileName();
    if (systemWallet) {
        wallet.lock();
        wallet.useSystemWallet(true);
    } else {
        QFile file(path);
        // Damages the file behind an unlocked wallet, so the error shows up only when open reads
        // it again.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write("short"), qint64(5));
    }

    ModalDriver driver;
    driver.expect("QMessageBox", expectCritical(&host, QStringLiteral("Error opend database"), expectedText));
    wallet.open(&host);
    QCOMPARE(driver.pending(), 0);
    wallet.useSystemWallet(false);
    // In the damaged case the wallet was unlocked when open was called, so this shows that a
    // failed read locks it and drops the file name.
    QVERIFY(wallet.isLocked());
    QVERIFY(wallet.fileName().isEmpty());
}

void TestWalletDlg::openWriteFailureReported_data()
{
    QTest::addColumn<bool>("changeAuth");
    QTest::addColumn<QString>("expectedText");

    QTest::newRow("after Change name/password") << true << "Database locked";
    QTest::newRow("wallet file replaced by a folder") << false << "Write error to database";
}

// Both cases let the editor open normally and make only the storing after OK fail. The message
// must then appear over the host, with the text for the cause.
void TestWalletDlg::openWriteFailureReported()
{
    QFETCH(bool, changeAuth);
    QFETCH(QString, expectedText);

    UserWallet wallet;
    fillWallet(wallet, {{QStringLiteral("a"), QStringLiteral("a1")}});
    // Kept from the start, since later the wallet may be locked or belong to another user, and
    // fileName() would no longer give this path.
    const QString path = wallet.fileName();
    const QByteArray before = fileContent(path);

    ModalDriver driver;
    driver.expect("WalletDlg", [changeAuth, path](QWidget *editor) {
        table(editor)->item(0, 0)->setText(QStringLiteral("renamed"));
        if (changeAuth) {
            auto *button = editor->findChild<QPushButton *>(QStringLiteral("change_name_pass"));
            QTimer::singleShot(0, button, &QPushButton::click);
        } else {
            // Done while the editor is open: the records have been read by now, and a folder in
            // the file's place can't be written as a file, whatever rights the test runs with.
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
            ModalDriver::clickButton(editor, QDialogButtonBox::Ok);
        }
    });
    if (changeAuth) {
        driver.expect("AuthDlg", [](QWidget *modal) {
            // The unlock question comes from the editor's button, so its parent is the editor and
            // not the host.
            QVERIFY(modal->parentWidget() && modal->parentWidget()->inherits("WalletDlg"));
            // answerAuth() only builds a step; the second pair of parentheses runs it on this
            // dialog.
            answerAuth(QStringLiteral("other"), QStringLiteral("pw2"))(modal);
        });
        driver.expect("WalletDlg", [](QWidget *editor) { ModalDriver::clickButton(editor, QDialogButtonBox::Ok); });
    }
    // Changing the credentials leaves the wallet locked, so accepting the editor afterwards ends
    // in "Database locked". With the folder in place the wallet is open but the write itself
    // fails, which gives the other text.
    driver.expect("QMessageBox", expectCritical(&host, QStringLiteral("Error"), expectedText));
    wallet.open(&host);
    QCOMPARE(driver.pending(), 0);

    if (changeAuth) {
        // The records moved to the new credentials as they were stored, without the edit.
        QCOMPARE(fileContent(path), before);
        QVERIFY(wallet.isLocked());
        QVERIFY(wallet.unlock(QStringLiteral("other"), QStringLiteral("pw2")));
        QCOMPARE(wallet.getPassword(QStringLiteral("a")), QStringLiteral("a1"));
        // An unknown name gives an empty password, so this shows that the rename made in the
        // editor was not stored.
        QCOMPARE(wallet.getPassword(QStringLiteral("renamed")), QString());
    } else {
        QVERIFY(QFileInfo(path).isDir());
        // A failed write doesn't lock the wallet, unlike the failed read in openReadError().
        QVERIFY(!wallet.isLocked());
    }
}

// Creates a QApplication before the test object, which widgets need.
QTEST_MAIN(TestWalletDlg)
#include "tst_walletdlg.moc"
