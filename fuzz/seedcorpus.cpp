// Writes the seed corpus of the fuzz targets into the given folder (one subfolder per target):
// wallet files written by the library under the targets' password and damaged copies of them,
// JSON texts of record tables, and programs of model operations.

#include "fuzzsupport.h"
#include "wallet/walletfixture.h"

#include <road/userwallet.h>

#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>

#include <cstdio>

namespace {

// Absolute root of the corpus; main sets it before the first call of seed.
QString folder;

// A failed write ends the run through Fuzz::check, so a finished run has no seed missing.
void seed(const QString &target, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + QLatin1Char('/') + target + QLatin1Char('/') + name;
    Fuzz::check(writeAll(path, bytes), "a seed could not be written");
}

// The wallet file the library writes for these records under the targets' password.
QByteArray libraryWallet(const QVariantMap &records)
{
    const QString path = Fuzz::home().walletPath(Fuzz::walletUser);
    // Calls share one wallet path; without the removal, records of the previous call would turn up
    // in this file.
    QFile::remove(path);
    UserWallet wallet;
    Fuzz::check(wallet.unlock(Fuzz::walletUser, Fuzz::walletPassword), "a new wallet did not unlock");
    // With no records the loop below never calls setPassword, so one record is stored and then
    // given a null password to get a file written.
    if (records.isEmpty()) {
        Fuzz::check(wallet.setPassword(QStringLiteral("x"), QStringLiteral("x"))
                        && wallet.setPassword(QStringLiteral("x"), QString()),
                    "the empty wallet could not be written");
    }
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        Fuzz::check(wallet.setPassword(it.key(), it.value().toString()), "a record could not be stored");
    return readAll(path);
}

// Works on its own copy, so the caller's file stays intact for the next seed. The XOR changes two
// bits, 0x00 becoming 0x41 for instance; the offset must lie inside the array.
QByteArray flipped(QByteArray bytes, int at)
{
    bytes[at] = char(bytes.at(at) ^ 0x41);
    return bytes;
}

void walletFiles()
{
    // The quote, backslash and newline need JSON escapes, and the second record has non-ASCII text
    // in both name and password.
    const QVariantMap records = {
        {QStringLiteral("mail"), QStringLiteral("pa\"ss\\word\n")},
        {QStringLiteral("Üser ✓"), QStringLiteral("密码")},
        {QStringLiteral("scada"), QStringLiteral("x")},
    };
    const QByteArray empty = libraryWallet(QVariantMap());
    const QByteArray full = libraryWallet(records);
    QVariantMap many;
    // As compact JSON these records take 10,981 bytes, which puts the offset 10300 flipped below
    // well inside the file.
    for (int i = 0; i < 400; ++i)
        many.insert(QStringLiteral("record %1").arg(i), QStringLiteral("password %1").arg(i));
    const QByteArray large = libraryWallet(many);

    const QString t = QStringLiteral("walletfile");
    seed(t, QStringLiteral("empty-table"), empty);
    seed(t, QStringLiteral("records"), full);
    seed(t, QStringLiteral("larger-than-one-chunk"), large);
    // The IV takes 16 bytes and an AES block another 16: 15 cuts the IV, 16 leaves it alone, 17
    // starts a block, 32 and 48 end on block borders, and 63 misses one by a byte.
    for (int size : {0, 1, 15, 16, 17, 32, 48, 63})
        seed(t, QStringLiteral("truncated-%1").arg(size), full.left(size));
    // Dropping a whole block keeps the length a multiple of 16, so only the padding can give it
    // away; dropping one byte breaks the length itself.
    seed(t, QStringLiteral("truncated-last-block"), full.left(full.size() - 16));
    seed(t, QStringLiteral("truncated-last-byte"), full.left(full.size() - 1));
    // In CBC a changed IV byte alters just the same byte of the first plaintext block.
    seed(t, QStringLiteral("flipped-iv"), flipped(full, 3));
    // Offset 20 is byte 4 of the first ciphertext block: that block decrypts to noise, and byte 4
    // of the following one changes too.
    seed(t, QStringLiteral("flipped-first-block"), flipped(full, 20));
    // This hits the block that carries the padding.
    seed(t, QStringLiteral("flipped-last-block"), flipped(full, full.size() - 5));
    seed(t, QStringLiteral("flipped-in-second-chunk"), flipped(large, 10300));
    // The explicit length is needed because the literal starts with a NUL, at which a plain
    // conversion would stop.
    seed(t, QStringLiteral("extra-bytes"), full + QByteArray("\0\1\2", 3));
    // The check text is right here and the key is not.
    seed(t, QStringLiteral("wrong-password"), Fuzz::sealWallet(QStringLiteral("another"), QByteArray(walletCheckText) + "{}"));
    QByteArray otherCheck(walletCheckText);
    otherCheck[0] = 'r';
    // Decrypts and unpads under the right password, leaving only the check text to differ.
    seed(t, QStringLiteral("wrong-check-text"), Fuzz::sealWallet(Fuzz::walletPassword, otherCheck + "{}"));
    // These 12 bytes of JSON have no check text before them and fill a single padded block.
    seed(t, QStringLiteral("short-plaintext"), Fuzz::sealWallet(Fuzz::walletPassword, "{\"mail\":\"x\"}"));
    seed(t, QStringLiteral("check-text-only"), Fuzz::sealWallet(Fuzz::walletPassword, walletCheckText));
    seed(t, QStringLiteral("bad-json"), Fuzz::sealWallet(Fuzz::walletPassword, QByteArray(walletCheckText) + "{\"mail\":"));
    // Well-formed JSON behind a correct check text, but an array instead of an object.
    seed(t, QStringLiteral("json-array"), Fuzz::sealWallet(Fuzz::walletPassword, QByteArray(walletCheckText) + "[\"mail\"]"));
}

void jsonTexts()
{
    const QString t = QStringLiteral("walletjson");
    seed(t, QStringLiteral("empty-table"), "{}");
    seed(t, QStringLiteral("records"), "{\"mail\":\"pa\\\"ss\\\\word\\n\",\"scada\":\"x\",\"Üser ✓\":\"密码\"}");
    seed(t, QStringLiteral("escapes"), "{\"mail\":\"\\u00fc\\ud83d\\ude00\\t\\/\",\"\\u0000\":\"nul\"}");
    seed(t, QStringLiteral("other-values"), "{\"mail\":1.5e3,\"b\":true,\"n\":null,\"o\":{\"x\":\"y\"},\"a\":[1,\"2\"]}");
    seed(t, QStringLiteral("proto"), "{\"__proto__\":\"p\",\"constructor\":\"c\",\"toString\":\"t\"}");
    seed(t, QStringLiteral("duplicates"), "{\"mail\":\"first\",\"mail\":\"second\"}");
    seed(t, QStringLiteral("whitespace"), " \n\t{ \"mail\" : \"x\" } \r\n");
    seed(t, QStringLiteral("array"), "[\"mail\",\"x\"]");
    seed(t, QStringLiteral("string"), "\"mail\"");
    seed(t, QStringLiteral("number"), "-0.0e-7");
    seed(t, QStringLiteral("nested"), "{\"a\":[[[[{\"b\":[{}]}]]]]}");
    seed(t, QStringLiteral("unterminated"), "{\"mail\":\"x");
    seed(t, QStringLiteral("trailing-comma"), "{\"mail\":\"x\",}");
    // 0xff and 0xfe never occur in UTF-8, and 0xc3 opens a two-byte sequence that the closing
    // quote cuts short.
    seed(t, QStringLiteral("bad-utf8"), "{\"mail\":\"\xff\xfe\xc3\"}");
    seed(t, QStringLiteral("empty"), "");
    // Found by the fuzzer: halves of surrogate pairs, which a rewrite once turned into U+FFFD.
    seed(t, QStringLiteral("lone-surrogate"), "{\"mail\":\"\\u00fc\\ud41d\\ude00\\t\\/\",\"\\u0000\":\"nul\"}");
    seed(t, QStringLiteral("script"), "{\"mail\":(function(){return 1})()}");
}

void modelPrograms()
{
    const QString t = QStringLiteral("model");
    // Every operation once, each followed by a few argument bytes.
    QByteArray everyOperation;
    // Opcodes 0 to 23 with four argument bytes each make 120 bytes.
    for (char op = 0; op < 24; ++op)
        everyOperation += QByteArray(1, op) + QByteArray::fromHex("01020301");
    seed(t, QStringLiteral("every-operation"), everyOperation);
    // Objects added, selected in a view, on the map and destroyed, deferred deletes between.
    seed(t, QStringLiteral("add-select-destroy"),
         QByteArray::fromHex("000103010101000c00010001010d01080000000a0c01010000140a"));
    // The fixed seed makes the files the same on each run. The sizes draw from one generator, so
    // reordering them changes the contents.
    QRandomGenerator random(20251222);
    for (int size : {16, 64, 256, 1024}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        seed(t, QStringLiteral("random-%1").arg(size), bytes);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    // Before the application moves into its own working folder.
    folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Must precede walletFiles, which takes its wallet path from the profile.
    Fuzz::startApplication();
    walletFiles();
    jsonTexts();
    modelPrograms();
    Fuzz::stopApplication();
    return 0;
}
