// The wallet file reader on arbitrary bytes: whatever the wallet file holds, unlock and
// getPassword end in a clear result, reading never changes the file, and the backup is made
// exactly when the file opened and its records read back.

#include "fuzzsupport.h"
#include "wallet/walletfixture.h"

#include <road/userwallet.h>

#include <QtCore/QFile>

#include <cstdint>

using Fuzz::check;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString path = Fuzz::home().walletPath(Fuzz::walletUser);
    const QString backup = path + QStringLiteral(".bak");
    QFile::remove(backup);
    check(writeAll(path, bytes), "the wallet file could not be written");

    UserWallet wallet;
    const bool unlocked = wallet.unlock(Fuzz::walletUser, Fuzz::walletPassword);
    const UserWallet::Error unlockError = wallet.lastError();
    check(unlocked == (unlockError == UserWallet::NoError), "unlock's result and error disagree");
    check(unlocked != wallet.isLocked(), "unlock's result and the lock state disagree");
    check(wallet.fileName() == path, "the wallet is bound to another file");
    check(unlocked
              || unlockError == UserWallet::IncorrectPassword || unlockError == UserWallet::DatabaseCorrupt,
          "a damaged file gave an error other than a wrong password or a corrupt database");

    const QString value = wallet.getPassword(QStringLiteral("mail"));
    const UserWallet::Error readError = wallet.lastError();
    if (unlocked) {
        // The file that opened is read with the same key: only its JSON text can still fail.
        check(readError == UserWallet::NoError || readError == UserWallet::DatabaseCorrupt,
              "a file that unlocked failed to decrypt on reading");
        check(readError == UserWallet::NoError || value.isEmpty(), "a failed read returned a password");
    } else {
        check(readError == UserWallet::NoError && value.isEmpty(), "a locked wallet answered a look-up");
    }

    check(readAll(path) == bytes, "unlocking or reading changed the wallet file");
    const bool backedUp = QFile::exists(backup);
    check(backedUp == (unlocked && readError == UserWallet::NoError),
          "a backup was made of a file that does not read, or none of one that does");
    check(!backedUp || readAll(backup) == bytes, "the backup differs from the wallet file");

    wallet.lock();
    check(wallet.isLocked() && wallet.fileName().isEmpty(), "lock left the wallet open");
    return 0;
}
