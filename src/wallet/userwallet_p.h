#ifndef ROAD_USERWALLET_P_H
#define ROAD_USERWALLET_P_H

#include "autotestexport_p.h"

#include <road/userwallet.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <array>
#include <memory>

class QIODevice;
class QScriptEngine;
class QScriptValue;
class QThread;

// State of one wallet and the operations on its encrypted file. The file is
// IV (16 bytes) + AES-256-CBC/PKCS #7 of (check text + JSON text of the records); the
// records are never cached, every read decrypts the whole file again.
// None of the methods takes the mutex: the slots of UserWallet do.
class ROAD_CORE_AUTOTEST_EXPORT UserWalletPrivate
{
public:
    UserWalletPrivate();
    ~UserWalletPrivate();
    Q_DISABLE_COPY(UserWalletPrivate)

    // Zeroes the key and forgets the file; the caller holds the mutex.
    void lock();
    // Binds the wallet to the file and key of the user, verifies them against an existing file
    // and refreshes its backup; true when the wallet ends unlocked.
    bool unlock(const QString &username, const QString &password);

    QVariantMap database();
    // The password of one record, read as database() would read it.
    QString record(const QString &name);
    bool setDatabase(const QVariantMap &records);

    // The file of a user in the wallet directory, which is created when missing.
    static QString walletPath(const QString &username);
    // Whether a script engine, whose heap may still hold parsed records, is kept.
    bool keepsScriptEngine() const { return bool(engine); }

    std::array<unsigned char, 32> key;
    bool locked = true;
    bool unlockCanceled = false;
    QString filePath;
    QRecursiveMutex mutex;
    UserWallet::Error lastError = UserWallet::NoError;
    QElapsedTimer cancelTimer;
    bool systemWallet = false;
    QString credentialSection;

private:
    UserWallet::Error decrypt(QIODevice *file, const char *warning, QByteArray *json) const;
    QScriptEngine &scriptEngine(std::unique_ptr<QScriptEngine> &forThisCall);
    // The file's JSON as the engine parsed it; the invalid value when there is no file yet or
    // it cannot be read, with lastError saying which.
    QScriptValue parsedFile(QScriptEngine &engine);

    // Made on first use and kept until the wallet is locked: making an engine costs more than
    // parsing a small table. An engine is used by the thread that made it only, so only the
    // wallet's own thread keeps one.
    std::unique_ptr<QScriptEngine> engine;
    QThread *const ownThread;
};

#endif // ROAD_USERWALLET_P_H
