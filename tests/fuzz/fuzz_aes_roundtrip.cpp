// For valid keys and IVs: encryption matches OpenSSL on the padded text,
// decryption gives the padded text back (in the stream modes any prefix of
// the cipher text gives the same prefix of it), and padding removal gives
// back the text by the rules of each padding kind.

#include "fuzzcheck.h"

#include "../aespadding.h"

#include <okel/aescodec.h>

#include <fuzzer/FuzzedDataProvider.h>

#ifdef OKEL_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

#include <cstdio>
#include <cstdlib>


namespace {

// What removal must give back for the text that was encrypted.
QByteArray expectedAfterRemoval(const QByteArray &text, AESCodec::Padding padding)
{
    if (padding == AESCodec::Pkcs7)
        return text;
    QByteArray result = text;
    if (padding == AESCodec::Zero) {
        while (result.endsWith('\0'))
            result.chop(1);
        return result;
    }
    if (text.size() % 16)
        return text;
    // Whole blocks get no ISO padding, so text ending like padding loses it.
    qsizetype last = result.size() - 1;
    while (last >= 0 && result.at(last) == '\0')
        --last;
    if (last >= 0 && uchar(result.at(last)) == 0x80)
        result.truncate(last);
    return result;
}

#ifdef OKEL_HAVE_OPENSSL
QByteArray openSslEncrypt(AESCodec::Aes level, AESCodec::Mode mode, const QByteArray &plain,
                          const QByteArray &key, const QByteArray &iv)
{
    static const EVP_CIPHER *(*const ciphers[3][4])() = {
        { EVP_aes_128_ecb, EVP_aes_128_cbc, EVP_aes_128_cfb128, EVP_aes_128_ofb },
        { EVP_aes_192_ecb, EVP_aes_192_cbc, EVP_aes_192_cfb128, EVP_aes_192_ofb },
        { EVP_aes_256_ecb, EVP_aes_256_cbc, EVP_aes_256_cfb128, EVP_aes_256_ofb },
    };
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    QByteArray out(plain.size() + 16, '\0');
    int written = 0;
    int last = 0;
    const bool ok = context
            && EVP_EncryptInit_ex(context, ciphers[level][mode](), nullptr,
                                  reinterpret_cast<const uchar *>(key.constData()),
                                  reinterpret_cast<const uchar *>(iv.constData()))
            && EVP_CIPHER_CTX_set_padding(context, 0)
            && EVP_EncryptUpdate(context, reinterpret_cast<uchar *>(out.data()), &written,
                                 reinterpret_cast<const uchar *>(plain.constData()), int(plain.size()))
            && EVP_EncryptFinal_ex(context, reinterpret_cast<uchar *>(out.data()) + written, &last);
    EVP_CIPHER_CTX_free(context);
    FUZZ_CHECK(ok);
    out.truncate(written + last);
    return out;
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto level = AESCodec::Aes(input.ConsumeIntegralInRange(0, 2));
    const auto mode = AESCodec::Mode(input.ConsumeIntegralInRange(0, 3));
    const auto padding = AESCodec::Padding(input.ConsumeIntegralInRange(0, 2));
    const int keyLength = 16 + 8 * level;
    // Now and then a longer key, which acts as its first keyLength bytes.
    const size_t extraKey = input.ConsumeBool() ? input.ConsumeIntegralInRange(0, 12) : 0;
    const QByteArray key = QByteArray::fromStdString(input.ConsumeBytesAsString(keyLength + extraKey))
            .leftJustified(keyLength, '\x5a');
    const QByteArray iv = QByteArray::fromStdString(input.ConsumeBytesAsString(16)).leftJustified(16, '\xa5');
    const size_t prefix = input.ConsumeIntegral<uint16_t>();
    const QByteArray text = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    const QByteArray expectedPlain = padded(text, padding);
    const QByteArray cipherText = AESCodec::Crypt(level, mode, text, key, iv, padding);
    FUZZ_CHECK(cipherText.size() == expectedPlain.size());
#ifdef OKEL_HAVE_OPENSSL
    FUZZ_CHECK(cipherText == openSslEncrypt(level, mode, expectedPlain, key.left(keyLength), iv));
#endif

    const QByteArray plain = AESCodec::Decrypt(level, mode, cipherText, key, iv, padding);
    FUZZ_CHECK(plain == expectedPlain);
    FUZZ_CHECK(AESCodec::RemovePadding(plain, padding) == expectedAfterRemoval(text, padding));

    if (mode == AESCodec::Cfb || mode == AESCodec::Ofb) {
        const qsizetype cut = qsizetype(prefix % (cipherText.size() + 1));
        FUZZ_CHECK(AESCodec::Decrypt(level, mode, cipherText.left(cut), key, iv, padding)
                   == expectedPlain.left(cut));
    }
    return 0;
}
