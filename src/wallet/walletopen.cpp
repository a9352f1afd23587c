#include <road/userwallet.h>

#include "wallet/userwallet_p.h"
#include "wallet/walletdlg.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>

void UserWallet::open(QWidget *parent_wnd)
{
    // The editor always works on the file wallet, also while the system wallet is in use.
    const bool wasLocked = !d->systemWallet && d->locked;
    if (wasLocked) {
        // A cancel pause must not hide the editor the user just asked for.
        d->unlockCanceled = false;
        if (!interactiveUnlock(parent_wnd)) {
            d->unlockCanceled = false;
            return;
        }
    }

    QVariantMap records;
    {
        QMutexLocker locker(&d->mutex);
        records = d->database();
    }
    if (d->lastError != NoError) {
        QMessageBox::critical(parent_wnd, tr("Error opend database"), errorString(d->lastError), QMessageBox::Ok);
        lock();
        return;
    }

    // Guarded: the parent may take the editor with it while it runs.
    QPointer<WalletDlg> editor = new WalletDlg(parent_wnd, this, records);
    const bool accepted = editor->exec() == QDialog::Accepted && editor;
    if (accepted)
        records = editor->records;
    delete editor;
    if (accepted) {
        bool written;
        {
            QMutexLocker locker(&d->mutex);
            written = d->setDatabase(records);
        }
        // "Change name/password" leaves the wallet locked, so the edits cannot be stored then:
        // the user must hear that they were not.
        if (!written)
            QMessageBox::critical(parent_wnd, tr("Error"), errorString(d->lastError), QMessageBox::Ok);
    }

    if (wasLocked)
        lock();
}
