#include <road/userwallet.h>

class UserWalletPrivate
{
};

UserWallet::UserWallet(QObject *parent)
    : QObject(parent)
    , d(new UserWalletPrivate)
{
}

UserWallet::~UserWallet()
{
    delete d;
}

void UserWallet::useSystemWallet(bool) {}
bool UserWallet::isUsingSystemWallet() const { return false; }
int UserWallet::copyDataToSystemWallet() { return 0; }
bool UserWallet::isLocked() const { return true; }
void UserWallet::lock() {}
bool UserWallet::unlock(const QString &, const QString &) { return false; }
QString UserWallet::fileName() const { return QString(); }
bool UserWallet::changeAuth(const QString &, const QString &) { return false; }
QString UserWallet::getPassword(const QString &) { return QString(); }
bool UserWallet::setPassword(const QString &, const QString &) { return false; }
bool UserWallet::interactiveUnlock(QWidget *) { return false; }
UserWallet::Error UserWallet::lastError() const { return NoError; }
QString UserWallet::errorString(Error) const { return QString(); }
QString UserWallet::lastErrorString() const { return QString(); }
QString UserWallet::winCredGetPass(const QString &, const QString &) { return QString(); }
bool UserWallet::winCredSetPass(const QString &, const QString &, const QString &) { return false; }
