// Wallet: every look-up decrypts and parses the whole file, every change rewrites it. The floor
// is what a plug-in could do with the same file itself: AES-256-CBC with Crypto++ and a
// QJsonDocument parse (and, for a change, a compact QJsonDocument and a new encryption).
#include "support/benchcounters.h"

#include "wallet/userwallet_p.h"

#include <road/userwallet.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>

#include <memory>
#include <string>

namespace {

const QString user = QStringLiteral("operator");
const QString password = QStringLiteral("secret");
// Length in bytes of the text that precedes the JSON in the plaintext. readRecords() skips it, and
// setPasswordFloor() keeps it so that writeRecords() can put it back.
const int checkTextSize = 42;

QString recordName(int i)
{
    // Padding to six digits keeps all names the same length and makes text order equal number
    // order: 5 gives "system-000005".
    return QStringLiteral("system-%1").arg(i, 6, 10, QLatin1Char('0'));
}

QString recordPassword(int i)
{
    return QStringLiteral("password-%1-Zq8#").arg(i);
}

// A home of its own holding one wallet file of `records` records, written in one go.
struct WalletHome
{
    // HOME and the application names are set before the writer exists. The table is written only
    // if unlock() succeeds, and `ok` stays false when either step fails, so callers test it before
    // they trust `path`.
    explicit WalletHome(int records)
    {
        qputenv("HOME", home.path().toLocal8Bit());
        QCoreApplication::setOrganizationName(QStringLiteral("RoadBench"));
        QCoreApplication::setApplicationName(QStringLiteral("Wallet"));
        QVariantMap table;
        for (int i = 0; i < records; ++i)
            table.insert(recordName(i), recordPassword(i));
        UserWalletPrivate writer;
        ok = writer.unlock(user, password) && writer.setDatabase(table);
        path = writer.filePath;
    }
    // The folder is removed when this object goes, so a WalletHome has to live as long as its file
    // is used.
    QTemporaryDir home;
    QString path;
    bool ok = false;
};

// The key is the SHA-256 digest of the UTF-8 text, 32 bytes, and that length is what makes the AES
// below AES-256.
std::string keyOf(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::string key(CryptoPP::SHA256::DIGESTSIZE, '\0');
    CryptoPP::SHA256().CalculateDigest(reinterpret_cast<CryptoPP::byte *>(&key[0]),
                                       reinterpret_cast<const CryptoPP::byte *>(utf8.constData()), size_t(utf8.size()));
    return key;
}

// The plaintext of a wallet file: IV, then AES-256-CBC with PKCS #7 padding.
std::string decryptFile(const QString &path, const std::string &key)
{
    QFile file(path);
    // A file that does not open gives an empty string, which readRecords() turns into an empty
    // object.
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray bytes = file.readAll();
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cipher;
    // The first 16 bytes of the file serve as the IV, and the ciphertext starts right after them.
    cipher.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte *>(key.data()), key.size(),
                        reinterpret_cast<const CryptoPP::byte *>(bytes.constData()), CryptoPP::AES::BLOCKSIZE);
    std::string plain;
    // With `true` the source pumps everything through inside its constructor, so `plain` is
    // complete on the next line. The source owns the filter and the filter owns the sink, hence
    // the bare `new`.
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte *>(bytes.constData()) + CryptoPP::AES::BLOCKSIZE,
                           size_t(bytes.size()) - CryptoPP::AES::BLOCKSIZE, true,
                           new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(plain)));
    return plain;
}

QJsonObject readRecords(const QString &path, const std::string &key)
{
    const std::string plain = decryptFile(path, key);
    // A failed read ends here as an empty object. Looking up a name in it gives an empty string,
    // which the callers' comparisons report as an error.
    if (plain.size() < size_t(checkTextSize))
        return QJsonObject();
    // fromRawData() does not copy the bytes, so `plain` has to outlive the parse; the object
    // returned no longer depends on it.
    return QJsonDocument::fromJson(QByteArray::fromRawData(plain.data() + checkTextSize,
                                                           int(plain.size()) - checkTextSize)).object();
}

void writeRecords(const QString &path, const std::string &key, const std::string &checkText, const QJsonObject &records)
{
    CryptoPP::AutoSeededRandomPool random;
    CryptoPP::byte iv[CryptoPP::AES::BLOCKSIZE];
    // Every write draws a fresh IV and stores it in front of the ciphertext, where decryptFile()
    // looks for it.
    random.GenerateBlock(iv, sizeof iv);
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher;
    cipher.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte *>(key.data()), key.size(), iv, sizeof iv);
    const QByteArray json = QJsonDocument(records).toJson(QJsonDocument::Compact);
    std::string encrypted;
    CryptoPP::StreamTransformationFilter filter(cipher, new CryptoPP::StringSink(encrypted));
    // Check text and JSON go through one filter as a single stream, so the block boundaries ignore
    // the seam between them. MessageEnd() then pads and emits the last block; without it the file
    // could not be decrypted.
    filter.Put(reinterpret_cast<const CryptoPP::byte *>(checkText.data()), checkText.size());
    filter.Put(reinterpret_cast<const CryptoPP::byte *>(json.constData()), size_t(json.size()));
    filter.MessageEnd();
    QFile file(path);
    // If the file does not open, nothing is written and the old value stays, which the comparison
    // at the end of setPasswordFloor() detects.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(reinterpret_cast<const char *>(iv), sizeof iv);
        file.write(encrypted.data(), qint64(encrypted.size()));
    }
}

void getPassword(benchmark::State &state)
{
    const int records = int(state.range(0));
    WalletHome home(records);
    UserWallet wallet;
    // An error set before the loop makes the loop run no iterations, so a broken set-up yields an
    // error and not a time.
    if (!home.ok || !wallet.unlock(user, password))
        state.SkipWithError("no wallet to read");
    // The record in the middle of the table: with 10 records it is "system-000005", whose password
    // is "password-5-Zq8#".
    const QString name = recordName(records / 2);
    if (wallet.getPassword(name) != recordPassword(records / 2))
        state.SkipWithError("the wallet does not give the password");
    for (auto _ : state)
        benchmark::DoNotOptimize(wallet.getPassword(name));
    setPerItem(state, 1);
    setTarget(state, 1.5);
}

void getPasswordFloor(benchmark::State &state)
{
    const int records = int(state.range(0));
    WalletHome home(records);
    const std::string key = keyOf(password);
    const QString name = recordName(records / 2);
    // One untimed read shows that the floor understands the file that the wallet's own code wrote,
    // so both scenarios do their work on the same format.
    if (!home.ok || readRecords(home.path, key).value(name).toString() != recordPassword(records / 2))
        state.SkipWithError("the floor does not read the wallet file");
    // File, decryption and parse are repeated in each iteration; only the key is derived once,
    // outside the timing.
    for (auto _ : state)
        benchmark::DoNotOptimize(readRecords(home.path, key).value(name).toString());
    setPerItem(state, 1);
}

void setPassword(benchmark::State &state)
{
    const int records = int(state.range(0));
    WalletHome home(records);
    UserWallet wallet;
    if (!home.ok || !wallet.unlock(user, password))
        state.SkipWithError("no wallet to write");
    const QString name = recordName(records / 2);
    int round = 0;
    for (auto _ : state) {
        // The counter makes every change a real one, and its last value is what the check after
        // the loop expects.
        if (!wallet.setPassword(name, QStringLiteral("changed-%1").arg(++round)))
            state.SkipWithError("the wallet refuses the change");
    }
    if (wallet.getPassword(name) != QStringLiteral("changed-%1").arg(round))
        state.SkipWithError("the change did not reach the file");
    setPerItem(state, 1);
}

void setPasswordFloor(benchmark::State &state)
{
    const int records = int(state.range(0));
    WalletHome home(records);
    const std::string key = keyOf(password);
    const std::string plain = decryptFile(home.path, key);
    // The check text is taken once from the original file and written back unchanged, so each
    // rewritten file keeps the layout that readRecords() expects.
    const std::string checkText = plain.substr(0, checkTextSize);
    const QString name = recordName(records / 2);
    int round = 0;
    for (auto _ : state) {
        // One change is a full cycle: read and decrypt, replace one value, then encrypt and write
        // everything again.
        QJsonObject table = readRecords(home.path, key);
        table.insert(name, QStringLiteral("changed-%1").arg(++round));
        writeRecords(home.path, key, checkText, table);
    }
    if (readRecords(home.path, key).value(name).toString() != QStringLiteral("changed-%1").arg(round))
        state.SkipWithError("the floor did not write the file");
    setPerItem(state, 1);
}

// A wallet file a little over 1 MiB (a record takes about 36 bytes of JSON text).
const int megabyteRecords = 1024 * 1024 / 34;

void unlockMegabyte(benchmark::State &state)
{
    // 1048576 / 34 gives 30840 records. The size check below makes sure that the file really
    // reaches the size in the scenario's name.
    WalletHome home(megabyteRecords);
    if (!home.ok || QFile(home.path).size() < 1024 * 1024)
        state.SkipWithError("no 1 MB wallet");
    UserWallet wallet;
    for (auto _ : state) {
        if (!wallet.unlock(user, password))
            state.SkipWithError("the wallet does not unlock");
        // Locking again is left out of the time, so each iteration measures unlock() alone and
        // starts from a locked wallet.
        state.PauseTiming();
        wallet.lock();
        state.ResumeTiming();
    }
    setPerItem(state, 1);
}

void decryptMegabyte(benchmark::State &state)
{
    WalletHome home(megabyteRecords);
    const std::string key = keyOf(password);
    // The size tested here is that of the plaintext, which also shows that the decryption worked.
    if (!home.ok || decryptFile(home.path, key).size() < 1024 * 1024)
        state.SkipWithError("no 1 MB wallet");
    // No JSON is parsed here: the reference for unlock() is the file read and the decryption only.
    for (auto _ : state)
        benchmark::DoNotOptimize(decryptFile(home.path, key));
    setPerItem(state, 1);
}

void recordCounts(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("records")->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

} // namespace

// Wall-clock time includes waiting for the file, which CPU time would leave out. The part of the
// name before "@" has to match the reference's, since the report pairs them by it.
BENCHMARK(getPassword)->Name("wallet/getPassword")->Apply(recordCounts)->UseRealTime();
BENCHMARK(getPasswordFloor)->Name("wallet/getPassword@Crypto++ and QJsonDocument")->Apply(recordCounts)->UseRealTime();
BENCHMARK(setPassword)->Name("wallet/setPassword")->Apply(recordCounts)->UseRealTime();
BENCHMARK(setPasswordFloor)->Name("wallet/setPassword@Crypto++ and QJsonDocument")->Apply(recordCounts)->UseRealTime();
// These two take no arguments, because their record count is fixed by megabyteRecords.
BENCHMARK(unlockMegabyte)->Name("wallet/unlock of a 1 MB file")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(decryptMegabyte)->Name("wallet/unlock of a 1 MB file@Crypto++ decryption")->Unit(benchmark::kMillisecond)->UseRealTime();
