#ifndef WALLETMENU_H
#define WALLETMENU_H

#include <QtWidgets/QMenu>

class QAction;
class UserWallet;

// The wallet's commands for the operator: unlock, edit the passwords, lock, and the choice and
// filling of the system's credential store. Dialogs open over the menu's window.
class WalletMenu : public QMenu
{
    Q_OBJECT

public:
    WalletMenu(UserWallet *wallet, QWidget *window);

private:
    void updateActions();
    void copyRecords();

    UserWallet *m_wallet;
    QWidget *m_window;
    QAction *m_unlock;
    QAction *m_lock;
    QAction *m_system;
};

#endif // WALLETMENU_H
