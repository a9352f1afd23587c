#ifndef ROAD_WALLETDLG_H
#define ROAD_WALLETDLG_H

#include "autotestexport_p.h"

#include <QtCore/QVariantMap>
#include <QtWidgets/QDialog>

class QTableWidgetItem;
class UserWallet;

namespace Ui {
class WalletDlg;
}

// The modal editor of the file wallet's records. It edits a copy of the record table in its
// rows; `records` holds the table built from the rows once the editor is accepted.
class ROAD_CORE_AUTOTEST_EXPORT WalletDlg : public QDialog
{
    Q_OBJECT

public:
    WalletDlg(QWidget *parent, UserWallet *wallet, const QVariantMap &records);
    ~WalletDlg() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    // Not a slot of its own: QDialog's accept() slot reaches this override virtually, and the
    // editor's slots keep their places in the meta-object.
    void accept() override;

    QVariantMap records;

private Q_SLOTS:
    void removeSelected();
    void showPasswords(bool on);
    void changePassword();
    void addNewRecord();
    void on_content_itemDoubleClicked(QTableWidgetItem *item);
    void on_change_name_pass_clicked();

private:
    bool passwordsShown() const;

    Ui::WalletDlg *ui;
    UserWallet *userWallet;
};

#endif // ROAD_WALLETDLG_H
