#include "wallet/userwallet_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtScript/QScriptEngine>

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/misc.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>

#include <cstring>
#include <string>

namespace {

// The first bytes of every plaintext: if they come out of the decryption, the key fits the file.
// Every wallet file ever written starts with this text; it must never change.
const char checkText[] = "RoadCore wallet - this key opens this file";
constexpr int checkTextSize = 42;
static_assert(sizeof(checkText) - 1 == checkTextSize, "the check text is 42 bytes");

constexpr int ivSize = 16;
constexpr int chunkSize = 10240;

QScriptValue callJson(QScriptEngine &engine, const QString &function, const QScriptValue &argument)
{
    QScriptValue json = engine.globalObject().property(QStringLiteral("JSON"));
    return json.property(function).call(json, QScriptValueList() << argument);
}

// JSON.parse of the text; the invalid value when the text is no JSON.
QScriptValue parseJson(QScriptEngine &engine, const QByteArray &text)
{
    const QScriptValue value = callJson(engine, QStringLiteral("parse"), QScriptValue(QString::fromUtf8(text)));
    return engine.hasUncaughtException() ? QScriptValue() : value;
}

// Half of a surrogate pair has no UTF-8 form: written as itself it would read back as U+FFFD and
// the record would change. It can stand only inside a JSON string, where it is written as an
// escape, as JSON.stringify of current ECMAScript does.
QString escapeLoneSurrogates(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            escaped += c;
            escaped += text.at(++i);
        } else if (c.isSurrogate()) {
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The text JSON.stringify makes of the table as one script object, built member by member: as
// a property of a script object, a record named "__proto__" would set the object's prototype
// instead and vanish from the text.
bool makeJson(QScriptEngine &engine, const QVariantMap &records, QByteArray *text)
{
    QStringList members;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        const QScriptValue value = callJson(engine, QStringLiteral("stringify"), engine.toScriptValue(it.value()));
        if (engine.hasUncaughtException())
            return false;
        // A value without JSON form (an empty record) is left out, as in the whole object.
        if (value.isUndefined())
            continue;
        const QScriptValue name = callJson(engine, QStringLiteral("stringify"), QScriptValue(it.key()));
        members.append(name.toString() + QLatin1Char(':') + value.toString());
    }
    *text = escapeLoneSurrogates(QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}')).toUtf8();
    return true;
}

// The wallet and its backup hold every password of the user: owner-only, and written to a
// temporary file that replaces the old one by rename, so a failure leaves the old file whole.
// Unbuffered, because data still in QSaveFile's buffer that fails to reach the disk at commit()
// (a full disk) goes unnoticed there and leaves a truncated file; this way every write reports
// what reached the disk.
bool openOwnerOnly(QSaveFile &file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool writeAll(QIODevice &device, const void *data, qint64 size)
{
    return device.write(static_cast<const char *>(data), size) == size;
}

// Copies the wallet file, read from its start, to its backup; a failure leaves the old backup.
void backUp(QFile &wallet)
{
    QSaveFile backup(wallet.fileName() + QLatin1String(".bak"));
    if (!openOwnerOnly(backup) || !wallet.seek(0))
        return;
    char chunk[chunkSize];
    for (;;) {
        const qint64 size = wallet.read(chunk, chunkSize);
        if (size < 0 || !writeAll(backup, chunk, size))
            return;
        if (size == 0)
            break;
    }
    backup.commit();
}

} // namespace

UserWalletPrivate::UserWalletPrivate()
    : credentialSection(QCoreApplication::applicationName() + QLatin1String("/wallet"))
    , ownThread(QThread::currentThread())
{
    key.fill(0);
}

UserWalletPrivate::~UserWalletPrivate()
{
    // The key of an unlocked wallet must not linger in freed memory.
    CryptoPP::SecureWipeArray(key.data(), key.size());
}

QScriptEngine &UserWalletPrivate::scriptEngine(std::unique_ptr<QScriptEngine> &forThisCall)
{
    if (QThread::currentThread() != ownThread) {
        forThisCall = std::make_unique<QScriptEngine>();
        return *forThisCall;
    }
    if (!engine)
        engine = std::make_unique<QScriptEngine>();
    // A failed parse leaves its exception behind, which would make the next call fail too.
    engine->clearExceptions();
    return *engine;
}

void UserWalletPrivate::lock()
{
    key.fill(0);
    locked = true;
    filePath.clear();
    // The engine's heap holds the last table it parsed, passwords included, until it is next
    // collected; a locked wallet keeps none of that. Only its own thread may delete it.
    if (QThread::currentThread() == ownThread)
        engine.reset();
}

QString UserWalletPrivate::walletPath(const QString &username)
{
    // When the directory cannot be made, the file lands in the home directory itself.
    QDir dir = QDir::home();
    const QString relative = QStringLiteral("Application Data/%1/").arg(QCoreApplication::organizationName());
    dir.mkpath(relative);
    dir.cd(relative);
    return dir.absoluteFilePath(QCoreApplication::applicationName() + QLatin1Char('_') + username
                                + QLatin1String(".wallet"));
}

UserWallet::Error UserWalletPrivate::decrypt(QIODevice *file, const char *warning, QByteArray *json) const
{
    if (file->size() < ivSize)
        return UserWallet::DatabaseCorrupt;
    unsigned char iv[ivSize];
    if (file->read(reinterpret_cast<char *>(iv), ivSize) != ivSize)
        return UserWallet::DatabaseInaccessible;

    // The padding and the check text are examined only once every chunk went through.
    std::string plain;
    try {
        CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption decryption(key.data(), key.size(), iv);
        CryptoPP::StreamTransformationFilter filter(decryption, new CryptoPP::StringSink(plain));
        char chunk[chunkSize];
        for (;;) {
            const qint64 size = file->read(chunk, chunkSize);
            if (size < 0)
                return UserWallet::DatabaseInaccessible;
            if (size == 0)
                break;
            filter.Put(reinterpret_cast<const CryptoPP::byte *>(chunk), size_t(size));
        }
        filter.MessageEnd();
    } catch (const std::exception &e) {
        plain.clear();
        qWarning("%s: %s", warning, e.what());
        return UserWallet::IncorrectPassword;
    }

    if (plain.size() < size_t(checkTextSize))
        return UserWallet::DatabaseCorrupt;
    if (std::memcmp(plain.data(), checkText, checkTextSize) != 0)
        return UserWallet::IncorrectPassword;
    *json = QByteArray(plain.data() + checkTextSize, int(plain.size() - checkTextSize));
    return UserWallet::NoError;
}

QScriptValue UserWalletPrivate::parsedFile(QScriptEngine &engine)
{
    lastError = UserWallet::NoError;
    if (locked) {
        lastError = UserWallet::DatabaseLocked;
        return QScriptValue();
    }
    QFile file(filePath);
    if (!file.exists())
        return QScriptValue();
    if (!file.open(QIODevice::ReadOnly)) {
        lastError = UserWallet::DatabaseInaccessible;
        return QScriptValue();
    }
    QByteArray json;
    lastError = decrypt(&file, "UserWalletPrivate::database decrypt exception", &json);
    if (lastError != UserWallet::NoError)
        return QScriptValue();
    const QScriptValue table = parseJson(engine, json);
    if (!table.isValid())
        lastError = UserWallet::DatabaseCorrupt;
    return table;
}

QVariantMap UserWalletPrivate::database()
{
    std::unique_ptr<QScriptEngine> forThisCall;
    return parsedFile(scriptEngine(forThisCall)).toVariant().toMap();
}

QString UserWalletPrivate::record(const QString &name)
{
    std::unique_ptr<QScriptEngine> forThisCall;
    const QScriptValue table = parsedFile(scriptEngine(forThisCall));
    // The answer of database().value(name), without converting every other record: JSON.parse
    // gives an object, an array or a plain value, and only an object converts to a table, whose
    // entries are the object's own properties. A record named __proto__ is an own property of a
    // parsed object; without one, the name reads the object's prototype, which converts to a
    // table and so reads as no text, like any missing record.
    if (!table.isObject() || table.isArray())
        return QString();
    const QScriptValue value = table.property(name, QScriptValue::ResolveLocal);
    return value.isValid() ? value.toVariant().toString() : QString();
}

bool UserWalletPrivate::setDatabase(const QVariantMap &records)
{
    lastError = UserWallet::NoError;
    if (locked) {
        lastError = UserWallet::DatabaseLocked;
        return false;
    }
    QByteArray json;
    std::unique_ptr<QScriptEngine> forThisCall;
    if (!makeJson(scriptEngine(forThisCall), records, &json)) {
        lastError = UserWallet::JsonEngineFailed;
        return false;
    }

    unsigned char iv[ivSize];
    std::string cipher;
    try {
        CryptoPP::AutoSeededRandomPool random(false, 32);
        random.GenerateBlock(iv, ivSize);
        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption encryption(key.data(), key.size(), iv);
        CryptoPP::StreamTransformationFilter filter(encryption, new CryptoPP::StringSink(cipher));
        filter.Put(reinterpret_cast<const CryptoPP::byte *>(checkText), checkTextSize);
        filter.Put(reinterpret_cast<const CryptoPP::byte *>(json.constData()), size_t(json.size()));
        filter.MessageEnd();
    } catch (const std::exception &) {
        lastError = UserWallet::WriteError;
        return false;
    }

    QSaveFile file(filePath);
    if (!openOwnerOnly(file) || !writeAll(file, iv, ivSize) || !writeAll(file, cipher.data(), qint64(cipher.size()))
        || !file.commit()) {
        lastError = UserWallet::WriteError;
        return false;
    }
    return true;
}

bool UserWalletPrivate::unlock(const QString &username, const QString &password)
{
    // The name goes into the file name as typed; a separator would point outside the wallet
    // directory.
    if (username.contains(QLatin1Char('/')) || username.contains(QLatin1Char('\\'))) {
        lock();
        lastError = UserWallet::DatabaseInaccessible;
        return false;
    }

    const QString path = walletPath(username);
    if (path != filePath) {
        lock();
        filePath = path;
    }
    const QByteArray utf8 = password.toUtf8();
    CryptoPP::SHA256().CalculateDigest(key.data(), reinterpret_cast<const CryptoPP::byte *>(utf8.constData()),
                                       size_t(utf8.size()));
    locked = true;

    QFile file(filePath);
    // A new user: the first write makes the file with this password.
    if (!file.exists()) {
        locked = false;
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        lastError = UserWallet::DatabaseInaccessible;
        return false;
    }
    QByteArray json;
    lastError = decrypt(&file, "UserWallet::unlock decryption exception", &json);
    if (lastError != UserWallet::NoError)
        return false;
    // A file with damaged JSON still unlocks, but must not replace the last good copy.
    std::unique_ptr<QScriptEngine> forThisCall;
    if (parseJson(scriptEngine(forThisCall), json).isValid())
        backUp(file);
    locked = false;
    return true;
}
