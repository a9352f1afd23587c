#ifndef ROAD_USERWALLET_H
#define ROAD_USERWALLET_H

#include <road/global.h>

#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;
class UserWalletPrivate;

// The per-user password store: an encrypted file in the user's profile, or the system's
// credential store. Every slot is callable by name from scripts.
class ROAD_CORE_EXPORT UserWallet : public QObject
{
    Q_OBJECT

public:
    // Fixed to int: lastError and errorString carry any int, also values outside the list.
    enum Error : int {
        NoError = 0,
        IncorrectPassword = 1,
        DatabaseCorrupt = 2,
        DatabaseInaccessible = 3,
        DatabaseLocked = 4,
        WriteError = 5,
        JsonEngineFailed = 6,
        InteractiveUnlockCanceled = 7
    };

    explicit UserWallet(QObject *parent = nullptr);
    ~UserWallet() override;

public Q_SLOTS:
    void useSystemWallet(bool use);
    bool isUsingSystemWallet() const;
    int copyDataToSystemWallet();
    bool isLocked() const;
    void lock();
    bool unlock(const QString &username, const QString &password);
    QString fileName() const;
    bool changeAuth(const QString &username, const QString &password);
    QString getPassword(const QString &name);
    bool setPassword(const QString &name, const QString &password);
    bool interactiveUnlock(QWidget *parent_wnd);
    void open(QWidget *parent_wnd);
    Error lastError() const;
    QString errorString(Error err) const;
    QString lastErrorString() const;
    static QString winCredGetPass(const QString &section, const QString &login);
    static bool winCredSetPass(const QString &section, const QString &login, const QString &password);

private:
    UserWalletPrivate *d;
};

#endif // ROAD_USERWALLET_H
