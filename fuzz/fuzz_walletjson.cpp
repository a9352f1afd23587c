// The JSON text of a wallet file on arbitrary bytes: the target encrypts the bytes behind the
// right check text itself, so every input unlocks and reaches the parser and the conversion to
// the record table. A table that reads back must survive a rewrite by setPassword unchanged; one
// that does not read must never be written over.

#include "fuzzsupport.h"
#include "wallet/walletfixture.h"

#include <road/userwallet.h>

#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

#include <cstdint>

using Fuzz::check;

namespace {

const QString addedName = QStringLiteral("fuzz round trip");
const QString addedPassword = QStringLiteral("välue \"✓\"\\");

// Record names to look up: fixed ones, and the first member names of the text as they stand.
// Found by a plain scan: Qt's own JSON parser leaks on some texts with a repeated member name,
// which the leak check would blame on the wallet.
QStringList namesToRead(const QByteArray &json)
{
    QStringList names = {QStringLiteral("mail"), QString(), QStringLiteral("__proto__"), addedName};
    static const QRegularExpression member(QStringLiteral(R"re("((?:[^"\\]|\\.)*)"\s*:)re"));
    QRegularExpressionMatchIterator it = member.globalMatch(QString::fromUtf8(json));
    for (int i = 0; i < 4 && it.hasNext(); ++i)
        names.append(it.next().captured(1));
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
