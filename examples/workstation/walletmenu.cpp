/*
 * Forwards menu commands to the wallet and mirrors its state in the enabled and checked actions.
 * The menu keeps no state of its own: updateActions() reads the wallet at construction and before
 * each opening.
 */
#include "walletmenu.h"

#include <road/userwallet.h>

#include <QtWidgets/QMessageBox>

WalletMenu::WalletMenu(UserWallet *wallet, QWidget *window)
    : QMenu(tr("&Wallet"), window)
    , m_wallet(wallet)
    , m_window(window)
{
    m_unlock = addAction(tr("&Unlock..."), this, [this] { m_wallet->interactiveUnlock(m_window); });
    addAction(tr("Edit &passwords..."), this, [this] { m_wallet->open(m_window); });
    m_lock = addAction(tr("&Lock"), m_wallet, &UserWallet::lock);
    addSeparator();
    m_system = addAction(tr("Use the &system credential store"));
    m_system->setCheckable(true);
    connect(m_system, &QAction::toggled, m_wallet, &UserWallet::useSystemWallet);
    addAction(tr("&Copy records to the system store..."), this, &WalletMenu::copyRecords);
    // Scripts may lock, unlock or switch the wallet at any time: ask it whenever the menu opens.
    connect(this, &QMenu::aboutToShow, this, &WalletMenu::updateActions);
    updateActions();
}

void WalletMenu::updateActions()
{
    const bool locked = m_wallet->isLocked();
    m_unlock->setEnabled(locked);
    // Lock is offered only while the wallet is unlocked and the system store is not in use.
    m_lock->setEnabled(!locked && !m_wallet->isUsingSystemWallet());
    // Without the blocker, setChecked() would emit toggled() and call useSystemWallet() although
    // the user chose nothing. It unblocks the signals on leaving the function.
    const QSignalBlocker blocker(m_system);
    m_system->setChecked(m_wallet->isUsingSystemWallet());
}

void WalletMenu::copyRecords()
{
    const int copied = m_wallet->copyDataToSystemWallet();
    QMessageBox::information(m_window, tr("Wallet"),
                             tr("%n record(s) copied to the system credential store.", nullptr, copied));
}
