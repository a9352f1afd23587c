/*
 * Stores passwords by name, either in a wallet file that has to be unlocked or in the system's
 * credential store; one switch in the private part picks the place at each call. Changes to the
 * file read the whole table, alter it in memory and write it back whole. lock(), unlock(),
 * getPassword() and setPassword() take the mutex themselves, so the methods built on them call
 * them without holding it. The outcome of the latest step is left in lastError.
 */
#include <road/userwallet.h>

#include "wallet/authdlg.h"
#include "wallet/credentialstore.h"
#include "wallet/userwallet_p.h"

#include <QtCore/QFile>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>

UserWallet::UserWallet(QObject *parent)
    : QObject(parent)
    , d(new UserWalletPrivate)
{
    lock();
}

UserWallet::~UserWallet()
{
    delete d;
}

void UserWallet::useSystemWallet(bool use)
{
    // Flips the switch only: no record moves, and the file wallet keeps its locked or unlocked
    // state for when the switch goes back.
    d->systemWallet = use;
}

bool UserWallet::isUsingSystemWallet() const
{
    return d->systemWallet;
}

int UserWallet::copyDataToSystemWallet()
{
    const bool systemWallet = d->systemWallet;
    // With the switch on, isLocked() is false and interactiveUnlock() would succeed without
    // opening the file wallet. The caller's setting is restored below, also after a cancelled
    // unlock.
    d->systemWallet = false;
    int copied = 0;
    if (interactiveUnlock(nullptr)) {
        const QVariantMap records = d->database();
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            // A refused record does not stop the loop: three records with one refusal return 2.
            if (winCredSetPass(d->credentialSection, it.key(), it.value().toString()))
                ++copied;
        }
    }
    d->systemWallet = systemWallet;
    return copied;
}

bool UserWallet::isLocked() const
{
    return !d->systemWallet && d->locked;
}

void UserWallet::lock()
{
    if (d->systemWallet)
        return;
    QMutexLocker locker(&d->mutex);
    d->lock();
}

bool UserWallet::unlock(const QString &username, const QString &password)
{
    if (d->systemWallet)
        return true;
    QMutexLocker locker(&d->mutex);
    d->lastError = NoError;
    return d->unlock(username, password);
}

QString UserWallet::fileName() const
{
    return d->filePath;
}

bool UserWallet::changeAuth(const QString &username, const QString &password)
{
    if (!d->systemWallet && d->locked && !interactiveUnlock(nullptr))
        return false;
    // The table has to be read while the old credentials are in force; it then stays in memory
    // across the relock and is written back after the unlock with the new ones.
    const QVariantMap records = d->database();
    // Writing after a failed read would replace every record by an empty or partial table.
    if (d->lastError != NoError) {
        lock();
        return false;
    }
    lock();
    unlock(username, password);
    const bool written = d->setDatabase(records);
    lock();
    return written;
}

QString UserWallet::getPassword(const QString &name)
{
    QMutexLocker locker(&d->mutex);
    d->lastError = NoError;
    if (d->systemWallet)
        return winCredGetPass(d->credentialSection, name);
    // lastError stays NoError here, so a caller tells a locked wallet from a missing record by
    // isLocked().
    if (d->locked)
        return QString();
    return d->record(name);
}

bool UserWallet::setPassword(const QString &name, const QString &password)
{
    QMutexLocker locker(&d->mutex);
    d->lastError = NoError;
    // An empty password is passed on to the store here; only the file branch below takes it as a
    // removal.
    if (d->systemWallet)
        return winCredSetPass(d->credentialSection, name, password);
    if (d->locked) {
        d->lastError = DatabaseLocked;
        return false;
    }
    QVariantMap records = d->database();
    // Writing after a failed read would replace every record by an empty or partial table.
    if (d->lastError != NoError)
        return false;
    // With records "mail" and "vpn", setting "mail" to an empty password writes a table holding
    // just "vpn".
    if (password.isEmpty())
        records.remove(name);
    else
        records.insert(name, password);
    return d->setDatabase(records);
}

bool UserWallet::interactiveUnlock(QWidget *parent_wnd)
{
    d->lastError = NoError;
    if (!isLocked())
        return true;
    if (d->unlockCanceled) {
        // For a minute after a cancel, calls fail without a dialog, so a run of requests does not
        // keep asking. A call after 59 seconds is refused and does not restart the timer; one
        // after 61 seconds asks again.
        if (!d->cancelTimer.hasExpired(60000)) {
            d->lastError = InteractiveUnlockCanceled;
            return false;
        }
        d->unlockCanceled = false;
    }

    static const QString title = tr("Error");
    for (;;) {
        // Guarded: the parent may take the dialog with it while it runs.
        QPointer<AuthDlg> dialog = new AuthDlg(parent_wnd);
        // A dialog deleted during exec() leaves the pointer null and counts as cancelled.
        const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
        const QString username = accepted ? dialog->userName() : QString();
        const QString password = accepted ? dialog->userPassword() : QString();
        delete dialog;
        if (!accepted) {
            d->unlockCanceled = true;
            d->cancelTimer.start();
            d->lastError = InteractiveUnlockCanceled;
            return false;
        }

        bool unlocked = unlock(username, password);
        // Leaving this loop by break opens a fresh dialog; going round again handles the result of
        // the retry made after the file was removed.
        while (!unlocked) {
            if (d->lastError == IncorrectPassword) {
                QMessageBox::critical(parent_wnd, title, tr("Incorrect password"), QMessageBox::Ok);
                break;
            }
            if (d->lastError == DatabaseCorrupt) {
                const auto answer = QMessageBox::critical(
                    parent_wnd, title, tr("Wallet unlock failed. Password database may be corrupt. Remove?"),
                    QMessageBox::Yes | QMessageBox::No);
                // Declining keeps DatabaseCorrupt as the error and does not start the cancel
                // delay.
                if (answer != QMessageBox::Yes)
                    return false;
                QFile::remove(d->filePath);
                // Reuses the credentials just entered, so the user need not type them twice.
                unlocked = unlock(username, password);
                continue;
            }
            QMessageBox::critical(parent_wnd, title, errorString(d->lastError), QMessageBox::Ok);
            return false;
        }
        if (unlocked && !isLocked())
            return true;
    }
}

UserWallet::Error UserWallet::lastError() const
{
    return d->lastError;
}

QString UserWallet::errorString(Error err) const
{
    switch (err) {
    case NoError:
        return tr("No error");
    case IncorrectPassword:
        return tr("Incorrect password");
    case DatabaseCorrupt:
        return tr("Database corrupt");
    case DatabaseInaccessible:
        return tr("Database inaccessible");
    case DatabaseLocked:
        return tr("Database locked");
    case WriteError:
        return tr("Write error to database");
    case JsonEngineFailed:
        return tr("JSON engine failed");
    case InteractiveUnlockCanceled:
        return tr("Interactive unlock canceled");
    }
    return tr("Unknown error %1").arg(int(err));
}

QString UserWallet::lastErrorString() const
{
    return errorString(lastError());
}

QString UserWallet::winCredGetPass(const QString &section, const QString &login)
{
    CredentialStore::Credential credential;
    if (!CredentialStore::read(section + QLatin1Char('/') + login, &credential))
        return QString();
    // Decoding copies the bytes, which has to happen before release() frees the record they belong
    // to.
    const QString password = QString::fromUtf8(credential.bytes, credential.size);
    CredentialStore::release(&credential);
    return password;
}

bool UserWallet::winCredSetPass(const QString &section, const QString &login, const QString &password)
{
    // The target must be built as in winCredGetPass(): section "road" and login "mail" give
    // "road/mail".
    return CredentialStore::write(section + QLatin1Char('/') + login, login, password.toUtf8());
}
