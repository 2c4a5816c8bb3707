/*
 * Checks AESCodec against the FIPS-197 and SP 800-38A vectors, against OpenSSL when
 * OKEL_HAVE_OPENSSL is defined, and for its handling of padding, IVs, key lengths and values
 * outside its enums. Apart from three slots that stand alone, a test is a pair: the _data slot
 * fills a table, then QtTest runs its partner once per row, where QFETCH reads the columns by
 * name. The codec reports a refusal as an empty QByteArray, so the refusal tests feed it input
 * that would otherwise give a non-empty result. Several tests call both the static functions and a
 * codec object and expect the same bytes. The test class holds no fields, so no slot depends on
 * another having run.
 */
#include "aespadding.h"

#include <okel/aescodec.h>

#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#ifdef OKEL_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

using Aes = AESCodec::Aes;
using Mode = AESCodec::Mode;
using Padding = AESCodec::Padding;

// The table columns carry these enums inside QVariant, which needs them registered as metatypes.
// The aliases above name the same types, so addColumn<Aes> and QFETCH(Aes, ...) rely on these
// declarations too.
Q_DECLARE_METATYPE(AESCodec::Aes)
Q_DECLARE_METATYPE(AESCodec::Mode)
Q_DECLARE_METATYPE(AESCodec::Padding)

namespace {

// The order matters: openSslOracle() uses the index into this array as the column of its table of
// cipher names.
const AESCodec::Mode allModes[] = {AESCodec::Ecb, AESCodec::Cbc, AESCodec::Cfb, AESCodec::Ofb};
// The index into this array is the row in the cipher name table of openSslOracle(), so a new or
// moved entry has to be matched there.
const AESCodec::Aes allLevels[] = {AESCodec::Aes128, AESCodec::Aes192, AESCodec::Aes256};
const AESCodec::Padding allPaddings[] = {AESCodec::Zero, AESCodec::Pkcs7, AESCodec::Iso};

// fromHex() skips characters that are not hex digits, so a mistyped constant gives a shorter or
// shifted value instead of an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

#ifdef OKEL_HAVE_OPENSSL
// For the texts the OpenSSL oracle checks.
QByteArray randomBytes(QRandomGenerator &random, qsizetype size)
{
    // The buffer starts with indeterminate contents, which is fine because the loop below writes
    // each byte before anything reads it.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}
#endif

// Gives the key length a level needs: 16, 24 or 32 bytes. A value that is neither Aes192 nor
// Aes256 falls through to 16.
int keyBytes(AESCodec::Aes level)
{
    return level == AESCodec::Aes192 ? 24 : level == AESCodec::Aes256 ? 32 : 16;
}

// These three keys serve both the key expansion rows and the SP 800-38A rows, and other tests
// borrow them as ordinary keys of the right length. Changing one invalidates the expected values
// in both tables.
const QByteArray fipsKey128 = hex("2b7e151628aed2a6abf7158809cf4f3c");
const QByteArray fipsKey192 = hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b");
const QByteArray fipsKey256 = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");

} // namespace

// QtTest finds the tests through the private slots and runs them in the order declared. A slot
// whose name ends in _data is not a test of its own: it runs before the slot of the same name
// without the suffix, so the two names must stay in step.
class tst_AESCodec : public QObject
{
    Q_OBJECT

private slots:
    void keyExpansion_data();
    void keyExpansion();
    void standardVectors_data();
    void standardVectors();
    void openSslOracle();
    void padding_data();
    void padding();
    void removePadding_data();
    void removePadding();
    void ivRules_data();
    void ivRules();
    void keyLengths_data();
    void keyLengths();
    void outOfRangeValues();
    void partialBlocks_data();
    void partialBlocks();
    void printArray();
};

// The expected length is 16 bytes for each round key, with one more round key than there are
// rounds: 16 * 11 = 176, 16 * 13 = 208 and 16 * 15 = 240.
void tst_AESCodec::keyExpansion_data()
{
    QTest::addColumn<Aes>("level");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("firstDerived");  // words Nk .. Nk+3
    QTest::addColumn<QByteArray>("lastRoundKey");

    QTest::newRow("AES-128") << AESCodec::Aes128 << fipsKey128 << 176
                             << hex("a0fafe1788542cb123a339392a6c7605")
                             << hex("d014f9a8c9ee2589e13f0cc8b6630ca6");
    QTest::newRow("AES-192") << AESCodec::Aes192 << fipsKey192 << 208
                             << hex("fe0c91f72402f5a5ec12068e6c827f6b")
                             << hex("e98ba06f448c773c8ecc720401002202");
    QTest::newRow("AES-256") << AESCodec::Aes256 << fipsKey256 << 240
                             << hex("9ba354118e6925afa51a8b5f2067fcde")
                             << hex("fe4890d1e6188d0b046df344706c631e");
}

void tst_AESCodec::keyExpansion()
{
    QFETCH(Aes, level);
    QFETCH(QByteArray, key);
    QFETCH(int, length);
    QFETCH(QByteArray, firstDerived);
    QFETCH(QByteArray, lastRoundKey);

    // The static call passes Cbc while the codec object below is built with Ecb. Both must give
    // the same schedule, which shows that the mode has no influence on it.
    const QByteArray schedule = AESCodec::ExpandKey(level, AESCodec::Cbc, key);
    QCOMPARE(schedule.size(), length);
    // The schedule opens with the key itself, so the first computed bytes start at key.size(). For
    // AES-192 that is offset 24, in the middle of the second round key, which is why the next
    // check does not use a multiple of 16.
    QCOMPARE(schedule.left(key.size()), key);
    QCOMPARE(schedule.mid(key.size(), 16).toHex(), firstDerived.toHex());
    QCOMPARE(schedule.right(16).toHex(), lastRoundKey.toHex());

    AESCodec codec(level, AESCodec::Ecb, AESCodec::Pkcs7);
    QCOMPARE(codec.expandKey(key), schedule);
}

void tst_AESCodec::standardVectors_data()
{
    QTest::addColumn<Aes>("level");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");

    // FIPS-197 Appendix C: one block, sequential keys.
    const QByteArray fipsPlain = hex("00112233445566778899aabbccddeeff");
    // One 32-byte run serves all three levels: its first 16 bytes, its first 24 and the whole of
    // it.
    const QByteArray sequential = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    QTest::newRow("FIPS-197 C.1 AES-128") << AESCodec::Aes128 << AESCodec::Ecb << sequential.left(16)
                                          << QByteArray() << fipsPlain
                                          << hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("FIPS-197 C.2 AES-192") << AESCodec::Aes192 << AESCodec::Ecb << sequential.left(24)
                                          << QByteArray() << fipsPlain
                                          << hex("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("FIPS-197 C.3 AES-256") << AESCodec::Aes256 << AESCodec::Ecb << sequential
                                          << QByteArray() << fipsPlain
                                          << hex("8ea2b7ca516745bfeafc49904b496089");

    // SP 800-38A Appendix F: four blocks in each mode.
    const QByteArray plain = hex("6bc1bee22e409f96e93d7e117393172a"
                                 "ae2d8a571e03ac9c9eb76fac45af8e51"
                                 "30c81c46a35ce411e5fbc1191a0a52ef"
                                 "f69f2445df4f9b17ad2b417be66c3710");
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    // Adds one row, picking the key from the level and leaving the IV empty for Ecb. The lambda
    // captures plain and iv by reference, which holds because it is called only within this
    // function.
    const auto row = [&](const char *name, Aes level, Mode mode, const char *cipher) {
        const QByteArray key = level == AESCodec::Aes128 ? fipsKey128
                : level == AESCodec::Aes192 ? fipsKey192 : fipsKey256;
        QTest::newRow(name) << level << mode << key << (mode == AESCodec::Ecb ? QByteArray() : iv)
                            << plain << hex(cipher);
    };
    row("F.1.1 ECB-AES128", AESCodec::Aes128, AESCodec::Ecb,
        "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
        "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4");
    row("F.1.3 ECB-AES192", AESCodec::Aes192, AESCodec::Ecb,
        "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
        "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e");
    row("F.1.5 ECB-AES256", AESCodec::Aes256, AESCodec::Ecb,
        "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
        "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7");
    row("F.2.1 CBC-AES128", AESCodec::Aes128, AESCodec::Cbc,
        "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
        "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    row("F.2.3 CBC-AES192", AESCodec::Aes192, AESCodec::Cbc,
        "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
        "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd");
    row("F.2.5 CBC-AES256", AESCodec::Aes256, AESCodec::Cbc,
        "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
        "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    row("F.3.13 CFB128-AES128", AESCodec::Aes128, AESCodec::Cfb,
        "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
        "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6");
    row("F.3.15 CFB128-AES192", AESCodec::Aes192, AESCodec::Cfb,
        "cdc80d6fddf18cab34c25909c99a417467ce7f7f81173621961a2b70171d3d7a"
        "2e1e8a1dd59b88b1c8e60fed1efac4c9c05f9f9ca9834fa042ae8fba584b09ff");
    row("F.3.17 CFB128-AES256", AESCodec::Aes256, AESCodec::Cfb,
        "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"
        "df10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471");
    row("F.4.1 OFB-AES128", AESCodec::Aes128, AESCodec::Ofb,
        "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"
        "9740051e9c5fecf64344f7a82260edcc304c6528f659c77866a510d9c1d6ae5e");
    row("F.4.3 OFB-AES192", AESCodec::Aes192, AESCodec::Ofb,
        "cdc80d6fddf18cab34c25909c99a4174fcc28b8d4c63837c09e81700c1100401"
        "8d9a9aeac0f6596f559c6d4daf59a5f26d9f200857ca6c3e9cac524bd9acc92a");
    row("F.4.5 OFB-AES256", AESCodec::Aes256, AESCodec::Ofb,
        "dc7e84bfda79164b7ecd8486985d38604febdc6740d20b3ac88f6ad82a4fb08d"
        "71ab47a086e86eedf39d1c5bba97c4080126141d67f37be8538f5a8be740e484");
}

void tst_AESCodec::standardVectors()
{
    QFETCH(Aes, level);
    QFETCH(Mode, mode);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);

    // Whole blocks get no Zero or Iso padding, so the vectors apply as they
    // stand. The second call on the same object shows that nothing of the
    // first one carries over.
    AESCodec codec(level, mode, AESCodec::Zero);
    QCOMPARE(codec.encode(plain, key, iv).toHex(), cipher.toHex());
    QCOMPARE(codec.encode(plain, key, iv).toHex(), cipher.toHex());
    // Decoding follows two encodings on the same object, so a codec that kept chaining state or a
    // schedule fit for one direction would fail here.
    QCOMPARE(codec.decode(cipher, key, iv).toHex(), plain.toHex());

    QCOMPARE(AESCodec::Crypt(level, mode, plain, key, iv, AESCodec::Iso).toHex(), cipher.toHex());
    QCOMPARE(AESCodec::Decrypt(level, mode, cipher, key, iv, AESCodec::Iso).toHex(), plain.toHex());

    // Every mode maps a prefix of whole blocks to the same prefix, so each
    // count of blocks takes its own split between the first block, the
    // pairs and a last single block.
    for (qsizetype blocks = 1; blocks * 16 < plain.size(); ++blocks) {
        const qsizetype bytes = blocks * 16;
        QCOMPARE(AESCodec::Crypt(level, mode, plain.left(bytes), key, iv, AESCodec::Zero).toHex(),
                 cipher.left(bytes).toHex());
        QCOMPARE(AESCodec::Decrypt(level, mode, cipher.left(bytes), key, iv, AESCodec::Zero).toHex(),
                 plain.left(bytes).toHex());
    }
}

void tst_AESCodec::openSslOracle()
{
#ifndef OKEL_HAVE_OPENSSL
    QSKIP("Built without OpenSSL");
#else
    // The fixed seed makes each run draw the same data, so a failing case can be repeated. All
    // draws share this generator, so adding, removing or moving one changes the data of the cases
    // after it.
    QRandomGenerator random(0x5eed);
    // Indexed by level, then mode, in the order of allLevels and allModes.
    const char *names[3][4] = {
        {"AES-128-ECB", "AES-128-CBC", "AES-128-CFB", "AES-128-OFB"},
        {"AES-192-ECB", "AES-192-CBC", "AES-192-CFB", "AES-192-OFB"},
        {"AES-256-ECB", "AES-256-CBC", "AES-256-CFB", "AES-256-OFB"},
    };
    // Runs one text through OpenSSL in either direction and returns the raw result. Padding is
    // switched off, so Ecb and Cbc need whole blocks, while the stream modes take any length. On
    // failure it returns a short message in place of the output, which the caller's comparison
    // then reports as a mismatch.
    const auto evp = [](const char *name, bool encrypt, const QByteArray &text,
                        const QByteArray &key, const QByteArray &iv) {
        EVP_CIPHER *cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
        EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
        // The spare block is there because EVP_CipherUpdate may, in general, write up to nearly
        // one block more than it is given.
        QByteArray out(text.size() + 16, Qt::Uninitialized);
        int written = 0;
        int finalWritten = 0;
        const auto *keyBytes = reinterpret_cast<const uchar *>(key.constData());
        // Ecb cases pass an empty IV, and a null pointer tells EVP that there is none to set.
        const auto *ivBytes = iv.isEmpty() ? nullptr : reinterpret_cast<const uchar *>(iv.constData());
        // The chain stops at the first step that fails. Padding has to be turned off before the
        // final call: the text already carries the padding under test, and EVP would otherwise add
        // a block of its own when encrypting and try to strip one when decrypting.
        bool ok = EVP_CipherInit_ex2(context, cipher, keyBytes, ivBytes, encrypt ? 1 : 0, nullptr) == 1
                && EVP_CIPHER_CTX_set_padding(context, 0) == 1
                && EVP_CipherUpdate(context, reinterpret_cast<uchar *>(out.data()), &written,
                                    reinterpret_cast<const uchar *>(text.constData()),
                                    int(text.size())) == 1
                && EVP_CipherFinal_ex(context, reinterpret_cast<uchar *>(out.data()) + written,
                                      &finalWritten) == 1;
        // Both objects belong to this lambda. Since the chain above never returns early, they are
        // released whether it succeeded or not.
        EVP_CIPHER_CTX_free(context);
        EVP_CIPHER_free(cipher);
        return ok ? out.left(written + finalWritten) : QByteArray("EVP failed");
    };

    for (int l = 0; l < 3; ++l) {
        const Aes level = allLevels[l];
        for (int m = 0; m < 4; ++m) {
            const Mode mode = allModes[m];
            for (Padding padding : allPaddings) {
                // Up to 33 bytes the edges of the first blocks; then 3 to 9
                // blocks, whole and with a tail, so that the blocks decrypted
                // (or encrypted) two at a time end in every way they can.
                QList<int> lengths = {0, 1, 15, 16, 17, 31, 32, 33};
                // For three blocks this adds 47, 48 and 53 bytes, for nine 143, 144 and 149. The
                // arithmetic binds tighter than <<, so each sum is appended as one value.
                for (int blocks = 3; blocks <= 9; ++blocks)
                    lengths << 16 * blocks - 1 << 16 * blocks << 16 * blocks + 5;
                // The upper bound of bounded() is exclusive, so these two lengths lie between 64
                // and 4095.
                lengths << int(random.bounded(64, 4096)) << int(random.bounded(64, 4096));
                for (int length : lengths) {
                    const QByteArray text = randomBytes(random, length);
                    const QByteArray key = randomBytes(random, keyBytes(level));
                    const QByteArray iv = mode == AESCodec::Ecb ? QByteArray() : randomBytes(random, 16);
                    // The codec pads the text itself, but EVP runs with padding off, so it has to
                    // be given the text already padded. The same bytes are what Decrypt() must
                    // return, as it leaves the padding on.
                    const QByteArray plain = padded(text, padding);
                    // Names the cipher, padding and length in the failure message, since this slot
                    // has no table rows to tell the cases apart.
                    const QByteArray context = QByteArray(names[l][m]) + " padding "
                            + QByteArray::number(padding) + " length " + QByteArray::number(length);

                    const QByteArray cipher = AESCodec::Crypt(level, mode, text, key, iv, padding);
                    // An empty text stays empty under Zero and Iso, and the result must then be
                    // empty too. Leaving here also keeps the random prefix further down from being
                    // drawn from an empty range.
                    if (plain.isEmpty()) {
                        QVERIFY2(cipher.isEmpty(), context.constData());
                        continue;
                    }
                    QVERIFY2(cipher == evp(names[l][m], true, plain, key, iv), context.constData());
                    QVERIFY2(AESCodec::Decrypt(level, mode, cipher, key, iv, padding) == plain,
                             context.constData());
                    // Pkcs7 alone can be undone for arbitrary text, because its last byte gives
                    // the count. Zero would also strip zeros that belong to the text, and Iso adds
                    // nothing to whole blocks, so a text ending in 0x80 would lose that byte.
                    if (padding == AESCodec::Pkcs7) {
                        QVERIFY2(AESCodec::RemovePadding(plain, padding) == text, context.constData());
                    }

                    // The stream modes decode any prefix, here down to the
                    // byte, as the oracle does.
                    if (mode == AESCodec::Cfb || mode == AESCodec::Ofb) {
                        // A length of 33 gets a fixed prefix of 20 bytes, one whole block and a
                        // tail of four. For the rest the + 1 offsets the exclusive bound, so the
                        // full cipher text can be drawn as well.
                        const int prefix = length == 33
                                ? 20 : int(random.bounded(1, int(cipher.size()) + 1));
                        const QByteArray part = cipher.left(prefix);
                        const QByteArray decoded = AESCodec::Decrypt(level, mode, part, key, iv, padding);
                        // The prefix is held against the known plain text first and then against
                        // OpenSSL's decryption, which the earlier checks have not used.
                        QVERIFY2(decoded == plain.left(prefix), context.constData());
                        QVERIFY2(decoded == evp(names[l][m], false, part, key, iv), context.constData());
                    }
                }
            }
        }
    }
#endif
}

void tst_AESCodec::padding_data()
{
    // The kind is stored as an int so that the last two rows can hold values that are not among
    // the enum's constants.
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("appended");

    // Pkcs7 pads even an empty or whole-block text, by 16 bytes that each hold the count 0x10.
    // Without that block the last byte of the text would be taken for a count when the padding is
    // removed.
    const QByteArray pkcsBlock(16, char(0x10));
    QTest::newRow("Pkcs7, empty text: a whole block") << int(AESCodec::Pkcs7) << 0 << pkcsBlock;
    QTest::newRow("Zero, empty text: nothing") << int(AESCodec::Zero) << 0 << QByteArray();
    QTest::newRow("Iso, empty text: nothing") << int(AESCodec::Iso) << 0 << QByteArray();
    QTest::newRow("Iso, 15 bytes") << int(AESCodec::Iso) << 15 << hex("80");
    QTest::newRow("Iso, 14 bytes") << int(AESCodec::Iso) << 14 << hex("8000");
    QTest::newRow("Iso, 16 bytes: nothing") << int(AESCodec::Iso) << 16 << QByteArray();
    QTest::newRow("Zero, 16 bytes: nothing") << int(AESCodec::Zero) << 16 << QByteArray();
    QTest::newRow("Pkcs7, 16 bytes: a whole block") << int(AESCodec::Pkcs7) << 16 << pkcsBlock;
    QTest::newRow("Pkcs7, 17 bytes") << int(AESCodec::Pkcs7) << 17 << QByteArray(15, char(0x0f));
    QTest::newRow("Zero, 17 bytes") << int(AESCodec::Zero) << 17 << QByteArray(15, '\0');
    QTest::newRow("Iso, 17 bytes") << int(AESCodec::Iso) << 17 << hex("80") + QByteArray(14, '\0');
    // 35 bytes are filled up to 48, so 13 bytes are added and each holds 13, or 0x0d.
    QTest::newRow("Pkcs7, 35 bytes") << int(AESCodec::Pkcs7) << 35 << QByteArray(13, char(0x0d));
    // Adding 11 zeros to 5 bytes makes 16, and in the next row one zero makes 32 of 31. The codec
    // accepts such kinds and does not refuse them as it does an unknown mode.
    QTest::newRow("unknown kind pads as Zero") << 3 << 5 << QByteArray(11, '\0');
    QTest::newRow("negative kind pads as Zero") << -1 << 31 << QByteArray(1, '\0');
}

void tst_AESCodec::padding()
{
    QFETCH(int, padding);
    QFETCH(int, length);
    QFETCH(QByteArray, appended);

    const auto kind = static_cast<Padding>(padding);
    const QByteArray text = QByteArray(length, 'a');
    const QByteArray key = fipsKey128;
    const QByteArray iv(16, char(0x42));
    // The padding is the same in all four modes, so Cfb and Ofb texts also grow to whole blocks
    // when encrypted, although those modes could do without.
    for (Mode mode : allModes) {
        const QByteArray cipher = AESCodec::Crypt(AESCodec::Aes128, mode, text, key, iv, kind);
        QCOMPARE(cipher.size(), text.size() + appended.size());
        // decode() leaves the padding on, whatever kind the codec holds.
        QCOMPARE(AESCodec::Decrypt(AESCodec::Aes128, mode, cipher, key, iv, kind).toHex(),
                 (text + appended).toHex());
        QCOMPARE(AESCodec::Decrypt(AESCodec::Aes128, mode, cipher, key, iv, AESCodec::Pkcs7).toHex(),
                 (text + appended).toHex());
    }
}

void tst_AESCodec::removePadding_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray zeros(16, '\0');
    QTest::newRow("empty text") << int(AESCodec::Pkcs7) << QByteArray() << QByteArray();
    QTest::newRow("Pkcs7 whole block") << int(AESCodec::Pkcs7) << QByteArray(16, char(0x10)) << QByteArray();
    // The last byte says 3, so three of the four bytes go and aa is left. That bb and cc are not
    // 03 makes no difference, so a successful removal does not prove that the padding was well
    // formed.
    QTest::newRow("Pkcs7 03 drops three bytes unchecked") << int(AESCodec::Pkcs7) << hex("aabbcc03") << hex("aa");
    // A count equal to the length is still accepted and leaves nothing. The 050505 row below is
    // the other side of that limit: 5 is more than the 3 bytes present, so the text stays as it
    // is.
    QTest::newRow("Pkcs7 03 in three bytes") << int(AESCodec::Pkcs7) << hex("010203") << QByteArray();
    QTest::newRow("Pkcs7 00 unchanged") << int(AESCodec::Pkcs7) << hex("aabb00") << hex("aabb00");
    QTest::newRow("Pkcs7 80 unchanged") << int(AESCodec::Pkcs7) << hex("aabb80") << hex("aabb80");
    QTest::newRow("Pkcs7 ff unchanged") << int(AESCodec::Pkcs7) << hex("aabbff") << hex("aabbff");
    // Long enough that the length check cannot refuse: only the sign of the
    // last byte keeps 0x80 and above from dropping up to 255 bytes.
    const QByteArray longText(300, char(0x41));
    // The text has 301 bytes with its last one, and 0x7f is the largest positive count, so 301 -
    // 127 = 174 bytes remain.
    QTest::newRow("Pkcs7 7f drops 127 bytes of a long text")
            << int(AESCodec::Pkcs7) << longText + char(0x7f) << longText.left(301 - 127);
    QTest::newRow("Pkcs7 80 leaves a long text unchanged")
            << int(AESCodec::Pkcs7) << longText + char(0x80) << longText + char(0x80);
    QTest::newRow("Pkcs7 ff leaves a long text unchanged")
            << int(AESCodec::Pkcs7) << longText + char(0xff) << longText + char(0xff);
    QTest::newRow("Pkcs7 longer than the text unchanged") << int(AESCodec::Pkcs7) << hex("050505") << hex("050505");
    // Stripping stops at the first non-zero byte from the end, so the 00 between ab and cd stays.
    QTest::newRow("Zero strips trailing zeros") << int(AESCodec::Zero) << hex("ab00cd0000") << hex("ab00cd");
    QTest::newRow("Zero all zeros: empty") << int(AESCodec::Zero) << zeros << QByteArray();
    // Iso needs its 0x80 marker. Skipping back over the zeros finds none here, so nothing is
    // removed, whereas Zero empties the same text.
    QTest::newRow("Iso all zeros unchanged") << int(AESCodec::Iso) << zeros << zeros;
    QTest::newRow("Iso 80 00 00") << int(AESCodec::Iso) << hex("ab800000") << hex("ab");
    QTest::newRow("Iso 80 last") << int(AESCodec::Iso) << hex("ab80") << hex("ab");
    QTest::newRow("Iso only 80") << int(AESCodec::Iso) << hex("800000") << QByteArray();
    QTest::newRow("Iso other marker unchanged") << int(AESCodec::Iso) << hex("ab0100") << hex("ab0100");
    // Only 0x80 itself marks the padding, not every byte with its top bit set.
    QTest::newRow("Iso 81 unchanged") << int(AESCodec::Iso) << hex("ab810000") << hex("ab810000");
    QTest::newRow("Iso ff last unchanged") << int(AESCodec::Iso) << hex("abff") << hex("abff");
    // This differs from encryption, where an unknown kind pads as Zero: on removal nothing is
    // stripped, so such a text keeps its added zeros after a round trip.
    QTest::newRow("unknown kind unchanged") << 7 << hex("ab0000") << hex("ab0000");
}

void tst_AESCodec::removePadding()
{
    QFETCH(int, padding);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    const auto kind = static_cast<Padding>(padding);
    // The static function takes the kind as an argument, the object uses the one given to its
    // constructor. Both must agree, including on unknown kinds.
    QCOMPARE(AESCodec::RemovePadding(text, kind).toHex(), expected.toHex());
    AESCodec codec(AESCodec::Aes128, AESCodec::Ecb, kind);
    QCOMPARE(codec.removePadding(text).toHex(), expected.toHex());
}

void tst_AESCodec::ivRules_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("ivLength");
    QTest::addColumn<bool>("accepted");

    // The IV must be exactly 16 bytes in the chained modes: a longer one is refused and not cut,
    // unlike a key that is too long.
    for (Mode mode : {AESCodec::Cbc, AESCodec::Cfb, AESCodec::Ofb}) {
        for (int length : {0, 15, 17}) {
            QTest::addRow("mode %d, IV of %d bytes refused", int(mode), length) << mode << length << false;
        }
        QTest::addRow("mode %d, IV of 16 bytes", int(mode)) << mode << 16 << true;
    }
    for (int length : {0, 15, 16, 17, 100})
        QTest::addRow("Ecb ignores an IV of %d bytes", length) << AESCodec::Ecb << length << true;
}

void tst_AESCodec::ivRules()
{
    QFETCH(Mode, mode);
    QFETCH(int, ivLength);
    QFETCH(bool, accepted);

    // Pkcs7 brings these 35 bytes to 48, and the decryption below gets 48 bytes as well. With
    // whole blocks and a good key, the IV is the one thing left that can cause an empty result.
    const QByteArray text("an IV-rule text of 35 bytes in all.");
    const QByteArray iv(ivLength, char(0x24));
    const QByteArray cipher = AESCodec::Crypt(AESCodec::Aes128, mode, text, fipsKey128, iv, AESCodec::Pkcs7);
    const QByteArray plain = AESCodec::Decrypt(AESCodec::Aes128, mode, QByteArray(48, 'c'), fipsKey128,
                                               iv, AESCodec::Pkcs7);
    QCOMPARE(cipher.isEmpty(), !accepted);
    QCOMPARE(plain.isEmpty(), !accepted);
    // A non-empty result would not prove that the IV was ignored, so the cipher text must also
    // equal the one made without an IV.
    if (mode == AESCodec::Ecb) {
        QCOMPARE(cipher, AESCodec::Crypt(AESCodec::Aes128, mode, text, fipsKey128, QByteArray(),
                                         AESCodec::Pkcs7));
    }
}

void tst_AESCodec::keyLengths_data()
{
    QTest::addColumn<Aes>("level");
    QTest::addColumn<int>("keyLength");

    // Each level gets one byte too few, no key, the exact length and four bytes too many. For
    // Aes128 these are 15, 0, 16 and 20.
    for (Aes level : allLevels) {
        const int full = keyBytes(level);
        QTest::addRow("level %d, key of %d bytes", int(level), full - 1) << level << full - 1;
        QTest::addRow("level %d, empty key", int(level)) << level << 0;
        QTest::addRow("level %d, key of %d bytes", int(level), full) << level << full;
        QTest::addRow("level %d, key of %d bytes", int(level), full + 4) << level << full + 4;
    }
    // A key that would suit Aes128 is still refused for Aes256: the codec does not fall back to
    // the size that fits the key.
    QTest::newRow("16-byte key with Aes256") << AESCodec::Aes256 << 16;
}

// Short keys are refused; longer ones act as their first 16, 24 or 32 bytes
// and leave the extra bytes behind the schedule.
void tst_AESCodec::keyLengths()
{
    QFETCH(Aes, level);
    QFETCH(int, keyLength);

    // 36 bytes, enough for the longest row: 32 for Aes256 and 4 extra.
    const QByteArray fullKey = QByteArray::fromHex(
            "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1fa0a1a2a3");
    const QByteArray key = fullKey.left(keyLength);
    const int full = keyBytes(level);
    // 11, 13 or 15 round keys of 16 bytes each.
    const int scheduleLength = 16 * (level == AESCodec::Aes192 ? 13 : level == AESCodec::Aes256 ? 15 : 11);
    const QByteArray text("a text for the key-length rule");
    const QByteArray iv(16, char(0x11));

    const QByteArray schedule = AESCodec::ExpandKey(level, AESCodec::Ecb, key);
    AESCodec codec(level, AESCodec::Cbc, AESCodec::Zero);
    QCOMPARE(codec.expandKey(key), schedule);
    const QByteArray cipher = codec.encode(text, key, iv);
    const QByteArray plain = codec.decode(QByteArray(32, 'x'), key, iv);
    // A short key must be refused by the schedule, the object and the static functions alike, and
    // in Ecb and the stream mode Ofb as well as in Cbc. The return keeps the checks for usable
    // keys from running on empty results.
    if (keyLength < full) {
        QVERIFY(schedule.isEmpty());
        QVERIFY(cipher.isEmpty());
        QVERIFY(plain.isEmpty());
        QVERIFY(AESCodec::Crypt(level, AESCodec::Ofb, text, key, iv, AESCodec::Pkcs7).isEmpty());
        QVERIFY(AESCodec::Decrypt(level, AESCodec::Ecb, QByteArray(16, 'x'), key, {}, AESCodec::Pkcs7).isEmpty());
        return;
    }
    const QByteArray trimmed = fullKey.left(full);
    // A 20-byte key with Aes128 gives 176 + 20 - 16 = 180 bytes. The first 176 equal the schedule
    // of the trimmed key, and the last four are the key's own bytes 10 11 12 13. Code that looks
    // for the last round key must therefore not count back from the end of the schedule.
    QCOMPARE(schedule.size(), scheduleLength + keyLength - full);
    QCOMPARE(schedule.left(scheduleLength), AESCodec::ExpandKey(level, AESCodec::Ecb, trimmed));
    QCOMPARE(schedule.mid(scheduleLength), key.mid(full));
    QCOMPARE(cipher, AESCodec::Crypt(level, AESCodec::Cbc, text, trimmed, iv, AESCodec::Zero));
    QCOMPARE(plain, AESCodec::Decrypt(level, AESCodec::Cbc, QByteArray(32, 'x'), trimmed, iv, AESCodec::Zero));
}

void tst_AESCodec::outOfRangeValues()
{
    const QByteArray text("values cast from plain ints");
    const QByteArray iv(16, char(0x77));

    // An unknown key size is configured as Aes128.
    for (int level : {3, -1, 1000}) {
        const auto size = static_cast<Aes>(level);
        // The 32-byte key is long enough for each level, so a fallback to a larger size would show
        // as a different schedule and not as a refusal.
        QCOMPARE(AESCodec::ExpandKey(size, AESCodec::Ecb, fipsKey256),
                 AESCodec::ExpandKey(AESCodec::Aes128, AESCodec::Ecb, fipsKey256));
        QCOMPARE(AESCodec::Crypt(size, AESCodec::Cbc, text, fipsKey128, iv, AESCodec::Pkcs7),
                 AESCodec::Crypt(AESCodec::Aes128, AESCodec::Cbc, text, fipsKey128, iv, AESCodec::Pkcs7));
    }
    // The comparisons above would also hold if both sides came back empty. The size pins down that
    // a real Aes128 schedule is produced.
    QCOMPARE(AESCodec::ExpandKey(static_cast<Aes>(7), AESCodec::Ecb, fipsKey128).size(), 176);

    // An unknown mode is refused, with or without an IV.
    for (int mode : {4, -1, 255}) {
        // The 16-byte IV satisfies the modes that need one, so a refusal here is down to the mode
        // itself. The empty one shows that the value is not treated as Ecb, which would accept it.
        for (const QByteArray &anyIv : {iv, QByteArray()}) {
            QVERIFY(AESCodec::Crypt(AESCodec::Aes128, static_cast<Mode>(mode), text, fipsKey128, anyIv,
                                    AESCodec::Pkcs7).isEmpty());
            QVERIFY(AESCodec::Decrypt(AESCodec::Aes128, static_cast<Mode>(mode), QByteArray(32, 'c'),
                                      fipsKey128, anyIv, AESCodec::Pkcs7).isEmpty());
        }
    }
}

void tst_AESCodec::partialBlocks_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");

    // The expected value is the size of the result, with 0 for a refusal. Ecb and Cbc decrypt
    // whole blocks and refuse any tail, while the stream modes return as many bytes as they were
    // given.
    for (int length : {1, 15, 17, 33}) {
        QTest::addRow("Ecb, %d bytes refused", length) << AESCodec::Ecb << length << 0;
        QTest::addRow("Cbc, %d bytes refused", length) << AESCodec::Cbc << length << 0;
        QTest::addRow("Cfb, %d bytes", length) << AESCodec::Cfb << length << length;
        QTest::addRow("Ofb, %d bytes", length) << AESCodec::Ofb << length << length;
    }
    for (Mode mode : allModes)
        QTest::addRow("mode %d, empty text", int(mode)) << mode << 0 << 0;
}

void tst_AESCodec::partialBlocks()
{
    QFETCH(Mode, mode);
    QFETCH(int, length);
    QFETCH(int, expected);

    // The text sits at the end of its own allocation, so that a sanitizer
    // sees any read past it.
    const QByteArray text(length, char(0x5a));
    const QByteArray iv(16, char(0x01));
    // Compares the size and not the contents, since the input is filler and not a real cipher
    // text. The decrypted bytes of such prefixes are checked in openSslOracle().
    QCOMPARE(AESCodec::Decrypt(AESCodec::Aes192, mode, text, fipsKey192, iv, AESCodec::Zero).size(),
             expected);
}

// The result has two lower-case hex digits for each byte, with the leading zero kept and no
// separators. The second argument limits how many bytes are read; zero and negative counts give an
// empty result.
void tst_AESCodec::printArray()
{
    AESCodec codec(AESCodec::Aes256, AESCodec::Ofb, AESCodec::Zero);
    unsigned char bytes[] = {0x00, 0xab, 0x10};
    QCOMPARE(codec.printArray(bytes, 3), QByteArray("00ab10"));
    QCOMPARE(codec.printArray(bytes, 1), QByteArray("00"));
    QVERIFY(codec.printArray(bytes, 0).isEmpty());
    QVERIFY(codec.printArray(bytes, -5).isEmpty());
    // The count is positive here, so the empty result comes from the null pointer and not from the
    // count.
    QVERIFY(codec.printArray(nullptr, 3).isEmpty());
}

// Supplies a main() that needs no GUI. The include after it is required because the Q_OBJECT class
// is defined in a source file and not in a header, so the code moc generates must be compiled
// where the class is visible.
QTEST_GUILESS_MAIN(tst_AESCodec)
#include "tst_aescodec.moc"
