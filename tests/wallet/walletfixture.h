#ifndef ROAD_TESTS_WALLETFIXTURE_H
#define ROAD_TESTS_WALLETFIXTURE_H

// Helpers shared by the wallet tests: a throw-away profile, and wallet files made and read by
// the openssl command line, independently of the library's own cryptography.

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <memory>

// Every wallet file starts its plaintext with these 42 bytes; files already written depend on it.
constexpr char walletCheckText[] = "RoadCore wallet - this key opens this file";

// A fresh HOME for one test, with the organisation and application names of the wallet paths.
class WalletHome
{
public:
    WalletHome()
        : m_dir(new QTemporaryDir)
    {
        qputenv("HOME", QFile::encodeName(m_dir->path()));
        QCoreApplication::setOrganizationName(QStringLiteral("Dispatch"));
        QCoreApplication::setApplicationName(QStringLiteral("Viewer"));
    }

    QString path() const { return m_dir->path(); }
    QString walletDir() const { return m_dir->path() + QStringLiteral("/Application Data/Dispatch"); }
    QString walletPath(const QString &user) const
    {
        return walletDir() + QStringLiteral("/Viewer_") + user + QStringLiteral(".wallet");
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A wrong key almost always fails the padding check, and the wallet logs a warning; in the rare
// case that the padding happens to come out valid, it reports the same error without one. While
// one of these lives, the warnings of a wrong key are let through in any number, zero included,
// and every other message still reaches the test log.
class WrongKeyWarnings
{
public:
    WrongKeyWarnings() { s_previous = qInstallMessageHandler(handle); }
    ~WrongKeyWarnings() { qInstallMessageHandler(s_previous); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg
            && (message.startsWith(QLatin1String("UserWallet::unlock decryption exception: "))
                || message.startsWith(QLatin1String("UserWalletPrivate::database decrypt exception: "))))
            return;
        s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
};

// Settings of the process go to a throw-away folder, so no real profile is read or written.
inline void isolateSettings(const QString &folder)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray runOpenssl(const QStringList &arguments, const QByteArray &input, bool *ok)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    openssl.write(input);
    openssl.closeWriteChannel();
    const bool finished = openssl.waitForFinished(60000);
    *ok = finished && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    return openssl.readAllStandardOutput();
}

inline QStringList opensslKeyArguments(const QString &password, const QByteArray &iv)
{
    const QByteArray key = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    return {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
            QString::fromLatin1(key.toHex()), QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())};
}

// The bytes of a wallet file holding plaintext, as a file with that IV would look.
inline QByteArray encryptWallet(const QString &password, const QByteArray &plaintext,
                                const QByteArray &iv = QByteArray(16, '\x5a'))
{
    bool ok = false;
    const QByteArray cipher = runOpenssl(opensslKeyArguments(password, iv), plaintext, &ok);
    return ok ? iv + cipher : QByteArray();
}

// The plaintext of a wallet file, or a null array when openssl refuses it.
inline QByteArray decryptWallet(const QString &password, const QByteArray &file)
{
    bool ok = false;
    const QByteArray plain = runOpenssl(opensslKeyArguments(password, file.left(16)) << QStringLiteral("-d"),
                                        file.mid(16), &ok);
    return ok ? plain : QByteArray();
}

#endif // ROAD_TESTS_WALLETFIXTURE_H
