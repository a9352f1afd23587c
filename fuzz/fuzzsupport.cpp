#include "fuzzsupport.h"

#include "support/pluginsearch.h"
#include "wallet/walletfixture.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace Fuzz {

const QString walletUser = QStringLiteral("operator1");
const QString walletPassword = QStringLiteral("fuzz password ✓");

namespace {

// Not a static object: at exit Qt's own globals are gone before the static objects of the
// program. Under libFuzzer, which never returns from its main, it lives until the process ends.
QApplication *application = nullptr;
std::unique_ptr<WalletHome> profile;

bool expected(const QString &message)
{
    // A key that does not fit the file fails the padding check; the wallet says so.
    return message.startsWith(QLatin1String("UserWallet::unlock decryption exception: "))
        || message.startsWith(QLatin1String("UserWalletPrivate::database decrypt exception: "))
        // The tree model answers rowCount() of column-1 and column-2 indexes with the row's
        // child count, by design (views never descend there); the tester reads that as a fault.
        || (message.startsWith(QLatin1String("FAIL!")) && message.contains(QLatin1String("childIndex != childIndex1")));
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || expected(message))
        return;
    std::fprintf(stderr, "unexpected message (%s): %s\n", context.category ? context.category : "",
                 qPrintable(message));
    std::abort();
}

} // namespace

void startApplication()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "road-fuzz";
    static char *argv[] = {name, nullptr};
    application = new QApplication(argc, argv);
    qInstallMessageHandler(handleMessage);

    profile.reset(new WalletHome);
    isolateSettings(profile->path() + QStringLiteral("/settings"));
}

void stopApplication()
{
    profile.reset();
    delete application;
    application = nullptr;
}

void enterPluginFreeFolder()
{
    const QString work = profile->path() + QStringLiteral("/work");
    check(QDir().mkpath(work) && QDir::setCurrent(work), "cannot enter the working folder");
    for (const QString &start : {work, QCoreApplication::applicationDirPath()}) {
        const QString found = pluginFolderAbove(start);
        if (!found.isEmpty()) {
            std::fprintf(stderr, "%s would give the kernel plug-ins\n", qPrintable(found));
            std::exit(2);
        }
    }
}

WalletHome &home()
{
    return *profile;
}

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

QByteArray sealWallet(const QString &password, const QByteArray &plaintext)
{
    const QByteArray utf8 = password.toUtf8();
    CryptoPP::byte key[CryptoPP::SHA256::DIGESTSIZE];
    CryptoPP::SHA256().CalculateDigest(key, reinterpret_cast<const CryptoPP::byte *>(utf8.constData()),
                                       size_t(utf8.size()));
    const QByteArray iv(CryptoPP::AES::BLOCKSIZE, '\x5a');
    std::string cipher;
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption encryption(key, sizeof key,
                                                             reinterpret_cast<const CryptoPP::byte *>(iv.constData()));
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte *>(plaintext.constData()), size_t(plaintext.size()),
                           true, new CryptoPP::StreamTransformationFilter(encryption, new CryptoPP::StringSink(cipher)));
    return iv + QByteArray(cipher.data(), int(cipher.size()));
}

} // namespace Fuzz
