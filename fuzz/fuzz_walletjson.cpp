// The JSON text of a wallet file on arbitrary bytes: the target encrypts the bytes behind the
// right check text itself, so every input unlocks and reaches the parser and the conversion to
// the record table. A table that reads back must survive a rewrite by setPassword unchanged; one
// that does not read must never be written over.

#include "fuzzsupport.h"
#include "wallet/walletfixture.h"

#include <road/userwallet.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>

#include <cstdint>

using Fuzz::check;

namespace {

const QString addedName = QStringLiteral("fuzz round trip");
const QString addedPassword = QStringLiteral("välue \"✓\"\\");

// Record names to look up: fixed ones, and the first members of the text when it is an object.
QStringList namesToRead(const QByteArray &json)
{
    QStringList names = {QStringLiteral("mail"), QString(), QStringLiteral("__proto__"), addedName};
    const QStringList members = QJsonDocument::fromJson(json).object().keys();
    for (int i = 0; i < members.size() && i < 4; ++i)
        names.append(members.at(i));
    return names;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), int(size));
    const QString path = Fuzz::home().walletPath(Fuzz::walletUser);
    const QByteArray file = Fuzz::sealWallet(Fuzz::walletPassword, QByteArray(walletCheckText) + json);
    check(writeAll(path, file), "the wallet file could not be written");

    UserWallet wallet;
    check(wallet.unlock(Fuzz::walletUser, Fuzz::walletPassword), "a file with the right check text did not unlock");

    const QStringList names = namesToRead(json);
    QMap<QString, QString> before;
    wallet.getPassword(names.first());
    const UserWallet::Error readError = wallet.lastError();
    for (const QString &name : names) {
        before.insert(name, wallet.getPassword(name));
        check(wallet.lastError() == readError, "two reads of one file gave different errors");
        check(readError == UserWallet::NoError || readError == UserWallet::DatabaseCorrupt,
              "a JSON text gave an error other than a corrupt database");
        check(readError == UserWallet::NoError || before.value(name).isEmpty(), "a failed read returned a password");
    }

    if (readError != UserWallet::NoError) {
        check(!wallet.setPassword(addedName, addedPassword), "a table that does not read was written over");
        check(readAll(path) == file, "a failed store changed the wallet file");
        return 0;
    }

    check(wallet.setPassword(addedName, addedPassword), "storing a record failed");
    check(wallet.getPassword(addedName) == addedPassword, "the stored record did not read back");
    for (const QString &name : names) {
        if (name != addedName)
            check(wallet.getPassword(name) == before.value(name), "a rewrite changed another record");
    }
    check(wallet.setPassword(addedName, QString()), "removing a record failed");
    check(wallet.getPassword(addedName).isEmpty() && wallet.lastError() == UserWallet::NoError,
          "the removed record is still there");
    return 0;
}
