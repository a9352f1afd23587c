/*
 * Shows the wallet's records as rows of name and password and turns the edited rows back into a
 * table. The constructor fills the rows, the context menu and the slots change them, and accept()
 * rebuilds `records`, which the caller reads after exec() and stores. A row's real password sits
 * in the Qt::UserRole data of its second item; the text of that item is only what is displayed,
 * the mask or the password. Code that touches a password must keep the two apart, because accept()
 * takes the data and ignores the text.
 */
#include "wallet/walletdlg.h"

#include "wallet/authdlg.h"

#include <road/userwallet.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <set>

namespace {

const QString &maskText()
{
    // The same seven stars stand for every password, so the mask does not even tell its length.
    static const QString mask = QStringLiteral("*******");
    return mask;
}

// Passwords are never edited in place: they are asked for with a masked input dialog.
QTableWidgetItem *newPasswordItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Text typed into the cell would change the display only and be lost in accept(), which reads
    // the UserRole data.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

namespace Ui {

// The editor's widgets, laid out the way the form designer would build them.
class WalletDlg
{
public:
    QVBoxLayout *verticalLayout;
    QTableWidget *content;
    QHBoxLayout *horizontalLayout;
    QSpacerItem *horizontalSpacer;
    QPushButton *change_name_pass;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("WalletDlg"));
        dialog->resize(599, 300);

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

        content = new QTableWidget(dialog);
        // Must come before the header items: the table ignores an item for a column it does not
        // have, and retranslateUi() would then dereference null.
        content->setColumnCount(2);
        content->setHorizontalHeaderItem(0, new QTableWidgetItem);
        content->setHorizontalHeaderItem(1, new QTableWidgetItem);
        // connectSlotsByName() finds the table by this name; renaming it silently disconnects
        // on_content_itemDoubleClicked().
        content->setObjectName(QStringLiteral("content"));
        // The actions that the dialog's constructor adds to the table become its context menu.
        content->setContextMenuPolicy(Qt::ActionsContextMenu);
        content->horizontalHeader()->setStretchLastSection(true);
        verticalLayout->addWidget(content);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);

        change_name_pass = new QPushButton(dialog);
        change_name_pass->setObjectName(QStringLiteral("change_name_pass"));
        horizontalLayout->addWidget(change_name_pass);

        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        QSizePolicy sizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        sizePolicy.setHeightForWidth(buttonBox->sizePolicy().hasHeightForWidth());
        buttonBox->setSizePolicy(sizePolicy);
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        horizontalLayout->addWidget(buttonBox);

        verticalLayout->addLayout(horizontalLayout);

        retranslateUi(dialog);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

        // Connects the on_<object>_<signal> slots of the dialog. It looks through the children by
        // object name, so it has to run after they are made and named.
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("WalletDlg", "Local password storage"));
        content->horizontalHeaderItem(0)->setText(QCoreApplication::translate("WalletDlg", "name"));
        content->horizontalHeaderItem(1)->setText(QCoreApplication::translate("WalletDlg", "password"));
        change_name_pass->setText(QCoreApplication::translate("WalletDlg", "Change name/password"));
    }
};

} // namespace Ui

// The parameter hides the member of the same name: the rows are filled from the parameter, and the
// member stays empty until accept().
WalletDlg::WalletDlg(QWidget *parent, UserWallet *wallet, const QVariantMap &records)
    : QDialog(parent)
    , ui(new Ui::WalletDlg)
    , userWallet(wallet)
{
    ui->setupUi(this);

    auto *removeAction = new QAction(tr("Remove selected"), this);
    connect(removeAction, &QAction::triggered, this, &WalletDlg::removeSelected);
    ui->content->addAction(removeAction);

    auto *addAction = new QAction(tr("Add new ..."), this);
    connect(addAction, &QAction::triggered, this, &WalletDlg::addNewRecord);
    ui->content->addAction(addAction);

    auto *passwordAction = new QAction(tr("Change password"), this);
    connect(passwordAction, &QAction::triggered, this, &WalletDlg::changePassword);
    ui->content->addAction(passwordAction);

    auto *showAction = new QAction(tr("Show passwords"), this);
    // passwordsShown() finds the action by this name, as no member points to it.
    showAction->setObjectName(QStringLiteral("show_passwords"));
    showAction->setCheckable(true);
    connect(showAction, &QAction::triggered, this, &WalletDlg::showPasswords);
    ui->content->addAction(showAction);

    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        const int row = ui->content->rowCount();
        ui->content->insertRow(row);
        ui->content->setItem(row, 0, new QTableWidgetItem(it.key()));
        QTableWidgetItem *passwordItem = newPasswordItem(maskText());
        // Kept as the variant it came as, so a record nobody edits goes back unchanged, whatever
        // its type.
        passwordItem->setData(Qt::UserRole, it.value());
        ui->content->setItem(row, 1, passwordItem);
    }
    ui->content->resizeColumnToContents(0);

    ui->content->installEventFilter(this);
}

WalletDlg::~WalletDlg()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

bool WalletDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Only Delete removes rows: arrow keys and typing must keep reaching the table untouched.
    if (watched == ui->content && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Delete)) {
        removeSelected();
    }
    // The base class does not consume the event, so the table still receives the key, Delete
    // included.
    return QDialog::eventFilter(watched, event);
}

void WalletDlg::accept()
{
    // Rows without a name are dropped. For example, the rows ("mail", "a"), ("", "b"), ("mail",
    // "c") give the single record "mail" with "c".
    records.clear();
    for (int row = 0; row < ui->content->rowCount(); ++row) {
        const QTableWidgetItem *nameItem = ui->content->item(row, 0);
        const QTableWidgetItem *passwordItem = ui->content->item(row, 1);
        const QString name = nameItem ? nameItem->text() : QString();
        if (name.isEmpty() || !passwordItem)
            continue;
        // A row further down replaces an earlier row of the same name.
        records.insert(name, passwordItem->data(Qt::UserRole));
    }
    QDialog::accept();
}

void WalletDlg::removeSelected()
{
    // Both cells of a row may be selected, so the set reduces them to one row number and sorts it.
    // With both cells of row 1 and one cell of row 3 selected it holds 1 and 3; removing 1 first
    // would turn row 3 into row 2.
    std::set<int> rows;
    const QList<QTableWidgetItem *> selected = ui->content->selectedItems();
    for (const QTableWidgetItem *item : selected)
        rows.insert(item->row());
    // Removed from the last row up, so the rows still to go keep their numbers.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        ui->content->removeRow(*it);
}

void WalletDlg::showPasswords(bool on)
{
    // Changes the displayed text only, so switching back and forth loses nothing.
    for (int row = 0; row < ui->content->rowCount(); ++row) {
        if (QTableWidgetItem *passwordItem = ui->content->item(row, 1))
            passwordItem->setText(on ? passwordItem->data(Qt::UserRole).toString() : maskText());
    }
}

void WalletDlg::changePassword()
{
    const QList<QTableWidgetItem *> selected = ui->content->selectedItems();
    if (selected.isEmpty())
        return;
    // With several rows selected, only the row of the first listed item is changed.
    const int row = selected.first()->row();
    QTableWidgetItem *nameItem = ui->content->item(row, 0);
    QTableWidgetItem *passwordItem = ui->content->item(row, 1);
    if (!nameItem || !passwordItem)
        return;

    const QString password = QInputDialog::getText(this, tr("Changing password"),
                                                   tr("Enter password for %1").arg(nameItem->text()),
                                                   QLineEdit::Password, QString());
    // Cancel gives an empty string too, so an empty entry counts as cancelled and the old password
    // stays.
    if (password.isEmpty())
        return;
    passwordItem->setData(Qt::UserRole, password);
    // While passwords are hidden the cell keeps its mask, which fits the new password as well.
    if (passwordsShown())
        passwordItem->setText(password);
}

void WalletDlg::addNewRecord()
{
    // The count before the insertion is the index of the new last row: with rows 0 to 2 present,
    // the new one is 3.
    const int row = ui->content->rowCount();
    ui->content->insertRow(row);
    auto *nameItem = new QTableWidgetItem;
    ui->content->setItem(row, 0, nameItem);
    // No UserRole data is set yet: the password stays an invalid variant until changePassword()
    // stores one, even though the mask is displayed.
    ui->content->setItem(row, 1, newPasswordItem(passwordsShown() ? QString() : maskText()));
    ui->content->scrollToItem(nameItem);
    ui->content->editItem(nameItem);
}

void WalletDlg::on_content_itemDoubleClicked(QTableWidgetItem *item)
{
    // A double click on a name is left to the table's in-place editing. changePassword() works on
    // the selection, not on the item passed here.
    if (item && item->column() == 1)
        changePassword();
}

void WalletDlg::on_change_name_pass_clicked()
{
    // Guarded: closing this editor takes the unlock dialog with it.
    QPointer<AuthDlg> dialog = new AuthDlg(this);
    // The pointer is tested after exec() has returned, because the nested event loop may have
    // destroyed the dialog. If the editor went too, `accepted` is false and the next line does not
    // touch its member userWallet.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    if (accepted && userWallet)
        userWallet->changeAuth(dialog->userName(), dialog->userPassword());
    delete dialog;
}

bool WalletDlg::passwordsShown() const
{
    const QAction *showAction = findChild<QAction *>(QStringLiteral("show_passwords"));
    // Without the action, passwords count as hidden.
    return showAction && showAction->isChecked();
}
