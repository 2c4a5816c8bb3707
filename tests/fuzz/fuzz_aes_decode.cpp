// Arbitrary cipher texts, keys, IVs and enumeration values, out-of-range ones
// included, through decryption and padding removal (and, for the same
// values, encryption). Besides sanitizer reports, the target checks that a
// call is refused exactly when it has to be and that results keep their
// lengths: the member and static forms agree, decryption keeps the text's
// length, padding removal only ever cuts the end off.

#include "fuzzcheck.h"

#include <okel/aescodec.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>


namespace {

// Mostly an enumerator, now and then any int at all.
template <typename Enum>
Enum enumeration(FuzzedDataProvider &input, int last)
{
    return Enum(input.ConsumeBool() ? input.ConsumeIntegralInRange(0, last) : input.ConsumeIntegral<int>());
}

QByteArray bytes(FuzzedDataProvider &input, size_t count)
{
    return QByteArray::fromStdString(input.ConsumeBytesAsString(count));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto level = enumeration<AESCodec::Aes>(input, 2);
    const auto mode = enumeration<AESCodec::Mode>(input, 3);
    const auto padding = enumeration<AESCodec::Padding>(input, 2);
    const QByteArray key = bytes(input, input.ConsumeIntegralInRange(0, 40));
    const QByteArray iv = bytes(input, input.ConsumeIntegralInRange(0, 20));
    const int hexSize = input.ConsumeIntegralInRange(-2, 64);
    const QByteArray text = bytes(input, input.remaining_bytes());

    const bool knownMode = mode >= AESCodec::Ecb && mode <= AESCodec::Ofb;
    const bool ivAccepted = mode == AESCodec::Ecb || iv.size() == 16;
    const int keyLength = level == AESCodec::Aes192 ? 24 : level == AESCodec::Aes256 ? 32 : 16;
    const bool wholeBlocks = text.size() % 16 == 0;
    const bool streamMode = mode == AESCodec::Cfb || mode == AESCodec::Ofb;

    AESCodec codec(level, mode, padding);

    const QByteArray plain = AESCodec::Decrypt(level, mode, text, key, iv, padding);
    FUZZ_CHECK(codec.decode(text, key, iv) == plain);
    FUZZ_CHECK(plain.isEmpty() || plain.size() == text.size());
    if (!knownMode || !ivAccepted)
        FUZZ_CHECK(plain.isEmpty());
    if (knownMode && ivAccepted && key.size() >= keyLength && (streamMode || wholeBlocks))
        FUZZ_CHECK(plain.size() == text.size());

    for (const QByteArray &padded : { text, plain }) {
        const QByteArray stripped = AESCodec::RemovePadding(padded, padding);
        FUZZ_CHECK(codec.removePadding(padded) == stripped);
        FUZZ_CHECK(padded.startsWith(stripped));
    }

    const QByteArray cipherText = AESCodec::Crypt(level, mode, text, key, iv, padding);
    FUZZ_CHECK(codec.encode(text, key, iv) == cipherText);
    FUZZ_CHECK(cipherText.size() % 16 == 0);
    if (!knownMode || !ivAccepted)
        FUZZ_CHECK(cipherText.isEmpty());
    if (knownMode && ivAccepted && key.size() >= keyLength)
        FUZZ_CHECK(cipherText.size() >= text.size() && cipherText.size() - text.size() <= 16);

    const QByteArray schedule = AESCodec::ExpandKey(level, mode, key);
    FUZZ_CHECK(codec.expandKey(key) == schedule);
    if (key.size() == keyLength)
        FUZZ_CHECK(schedule.size() == 16 * (keyLength / 4 + 7));

    QByteArray buffer = text.left(qMax(hexSize, 0));
    const int shown = qMin(hexSize, int(buffer.size()));
    FUZZ_CHECK(codec.printArray(reinterpret_cast<unsigned char *>(buffer.data()), shown)
               == (shown > 0 ? buffer.left(shown).toHex() : QByteArray()));
    return 0;
}
