#ifndef ROAD_FUZZSUPPORT_H
#define ROAD_FUZZSUPPORT_H

// What every fuzz target needs: a headless application and a throw-away profile made once per
// process, a message log that ends the run on anything unexpected, and the wallet's encryption
// for targets that write wallet files of their own.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class WalletHome;

namespace Fuzz {

// The user and password of every wallet file of the targets and of the seed corpus.
extern const QString walletUser;
extern const QString walletPassword;

// Starts the offscreen QApplication and the profile (HOME and settings in a temporary folder). The wallet's two warnings about undecryptable files are expected and
// dropped; every other warning, critical or fatal message aborts the run, so a complaint of
// QAbstractItemModelTester or of Qt about a model becomes a crash that libFuzzer reports.
void startApplication();

// Deletes the profile and the application, for a main of our own that ends normally; Qt frees
// its process-wide data (fonts, for one) with the application, before a leak check at exit.
void stopApplication();

// Makes a folder of the profile the working directory, after checking that a kernel started
// there finds no plug-ins (and so shows no load-error dialog). libFuzzer reads its corpus
// folders after this, so a target that calls it needs them as absolute paths.
void enterPluginFreeFolder();

// The profile of the process.
WalletHome &home();

// Ends the run with a crash that libFuzzer reports, naming the broken promise.
[[noreturn]] void fail(const char *what);
inline void check(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

// The bytes of a wallet file holding the plaintext, encrypted as the wallet does (AES-256-CBC,
// PKCS #7, key = SHA-256 of the password) under a fixed IV.
QByteArray sealWallet(const QString &password, const QByteArray &plaintext);

} // namespace Fuzz

#endif // ROAD_FUZZSUPPORT_H
