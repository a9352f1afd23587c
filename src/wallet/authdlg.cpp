/*
 * Builds a small form that asks for a user name and a password and hands back what was entered.
 * The form class creates and wires the widgets, while the dialog fills the name list from the
 * settings. A caller runs the dialog, learns from its result whether it was accepted, and reads
 * both values before deleting it.
 */
#include "wallet/authdlg.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

// The form, laid out the way a designer form would be.
class Ui::AuthDlg
{
public:
    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("AuthDlg"));
        dialog->resize(368, 144);

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        realm = new QLabel(dialog);
        realm->setObjectName(QStringLiteral("realm"));
        verticalLayout->addWidget(realm);

        // Made without a parent because addLayout() below gives it one; passing the dialog would
        // try to install a second top-level layout on it, which Qt refuses.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout->addWidget(label);
        user = new QComboBox(dialog);
        user->setObjectName(QStringLiteral("user"));
        // Lets the user type a name that the stored list does not hold.
        user->setEditable(true);
        user->setDuplicatesEnabled(true);
        user->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        horizontalLayout->addWidget(user);
        verticalLayout->addLayout(horizontalLayout);

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        label_2 = new QLabel(dialog);
        label_2->setObjectName(QStringLiteral("label_2"));
        horizontalLayout_2->addWidget(label_2);
        password = new QLineEdit(dialog);
        password->setObjectName(QStringLiteral("password"));
        password->setEchoMode(QLineEdit::Password);
        horizontalLayout_2->addWidget(password);
        verticalLayout->addLayout(horizontalLayout_2);

        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        verticalLayout->addWidget(buttonBox);

        // Has to follow the creation of the widgets, since it writes through the member pointers.
        retranslateUi(dialog);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        // Matches children by object name, so it runs after the names are set.
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("AuthDlg", "Unlock wallet"));
        realm->setText(QCoreApplication::translate("AuthDlg", "Authentication required:"));
        label->setText(QCoreApplication::translate("AuthDlg", "User name:"));
        label_2->setText(QCoreApplication::translate("AuthDlg", "Password:"));
    }

    // The dialog owns these through Qt's parent chain; the form object never deletes them.
    QVBoxLayout *verticalLayout;
    QLabel *realm;
    QHBoxLayout *horizontalLayout;
    QLabel *label;
    QComboBox *user;
    QHBoxLayout *horizontalLayout_2;
    QLabel *label_2;
    QLineEdit *password;
    QDialogButtonBox *buttonBox;
};

AuthDlg::AuthDlg(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AuthDlg)
{
    ui->setupUi(this);
    // The application's default settings store, which need not be the kernel's INI file.
    const QSettings settings;
    // A missing key gives an empty list. With "ann" and "bob" stored, the box opens showing "ann",
    // as the first item added becomes current.
    ui->user->addItems(settings.value(QStringLiteral("users")).toStringList());
}

// Defined here because the unique_ptr needs the complete form class, which the header only
// forward-declares.
AuthDlg::~AuthDlg() = default;

QString AuthDlg::userName() const
{
    return ui->user->currentText();
}

QString AuthDlg::userPassword() const
{
    return ui->password->text();
}
