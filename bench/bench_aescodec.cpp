// AESCodec against OpenSSL's EVP one-shot calls, and against a plain
// byte-wise codec that allocates per block. The ratios come from paired
// rounds (paired/...): okel's calls and the other side's alternate in one
// run, timed on the thread's CPU time. Run it pinned to one core; run it a
// second time with OPENSSL_ia32cap=~0x200020200000000 to compare with
// OpenSSL's software (table) AES instead of AES-NI.
#include <okel/aescodec.h>

#include "pairedrounds.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QRandomGenerator>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A row pairs the codec's enum value with the name that goes into the benchmark names.
// registerAll() crosses these rows with the sizes and the key sizes.
struct ModeInfo
{
    AESCodec::Mode mode;
    const char *name;
};

// A mode added here also needs a column in evpName(), which uses the enum value as an index.
const ModeInfo modes[] = {
    {AESCodec::Ecb, "ECB"}, {AESCodec::Cbc, "CBC"}, {AESCodec::Cfb, "CFB"}, {AESCodec::Ofb, "OFB"},
};

struct SizeInfo
{
    int bytes;
    const char *name;
};

// 15 bytes pad to a single block with one byte. The other two are whole blocks, so Pkcs7 adds a
// full block: 1024 bytes become 1040.
const SizeInfo sizes[] = {{15, "15B"}, {1024, "1KiB"}, {1024 * 1024, "1MiB"}};

// The same seed gives the same bytes, so separately built Work objects of one configuration hold
// identical data.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Tells apart just the two key sizes that registerAll() uses: 32 bytes for Aes256, 16 for any
// other value.
int keyBytes(AESCodec::Aes level)
{
    return level == AESCodec::Aes256 ? 32 : 16;
}

const char *evpName(AESCodec::Aes level, AESCodec::Mode mode)
{
    // Columns stand in the order of the Mode values, Ecb = 0 to Ofb = 3, because the mode is the
    // index: Aes256 with Cfb picks names[1][2], "AES-256-CFB". Reordering either side would
    // silently compare different modes.
    static const char *names[2][4] = {
        {"AES-128-ECB", "AES-128-CBC", "AES-128-CFB", "AES-128-OFB"},
        {"AES-256-ECB", "AES-256-CBC", "AES-256-CFB", "AES-256-OFB"},
    };
    return names[level == AESCodec::Aes256 ? 1 : 0][mode];
}

// What both sides are given for one benchmark: the text, the key, the IV,
// and what the codec's Pkcs7 padding makes of the text (the stream modes pad
// too, so OpenSSL gets the padded text there to do the same work).
struct Work
{
    Work(AESCodec::Aes level, AESCodec::Mode mode, int size)
        : text(randomBytes(size, 1)),
          key(randomBytes(keyBytes(level), 2)),
          iv(randomBytes(16, 3))
    {
        // Between 1 and 16, never 0: size 15 gives one byte 0x01, size 1024 gives sixteen bytes
        // 0x10.
        const int count = 16 - size % 16;
        padded = text + QByteArray(count, char(count));
        // Serves three purposes: the input of the decryption benchmarks, the length EvpCall must
        // reproduce, and the bytes the naive codec must match.
        cipher = AESCodec::Crypt(level, mode, text, key, iv, AESCodec::Pkcs7);
    }

    QByteArray text;
    QByteArray key;
    QByteArray iv;
    QByteArray padded;
    QByteArray cipher;
};

// Times the whole static call, which builds a codec, expands the key, pads and allocates the
// result each time. Creating the Work stays outside the loop.
void okelCrypt(benchmark::State &state, AESCodec::Aes level, AESCodec::Mode mode, int size)
{
    const Work work(level, mode, size);
    for (auto _ : state) {
        QByteArray out = AESCodec::Crypt(level, mode, work.text, work.key, work.iv, AESCodec::Pkcs7);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the text without its padding. A 15-byte text counts as 15 although 16 bytes are
    // encrypted, and openSsl() and naiveCbcCrypt() count the same way, so the throughputs compare.
    state.SetBytesProcessed(state.iterations() * size);
}

void okelDecrypt(benchmark::State &state, AESCodec::Aes level, AESCodec::Mode mode, int size)
{
    const Work work(level, mode, size);
    for (auto _ : state) {
        // The result keeps its padding, so this yields 16 bytes for a 15-byte text, just as
        // EvpCall does with padding switched off.
        QByteArray out = AESCodec::Decrypt(level, mode, work.cipher, work.key, work.iv, AESCodec::Pkcs7);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// One whole EVP message per call: new, init with key and IV, update, final,
// free. Only the cipher fetch is done once.
class EvpCall
{
public:
    EvpCall(const Work &work, AESCodec::Aes level, AESCodec::Mode mode, bool encrypting)
        : cipher(EVP_CIPHER_fetch(nullptr, evpName(level, mode), nullptr)),
          encrypt(encrypting),
          expected(int(work.cipher.size()))
    {
        const bool blockMode = mode == AESCodec::Ecb || mode == AESCodec::Cbc;
        // Encryption: ECB and CBC pad with OpenSSL's own PKCS #7; the stream
        // modes get the padded text. Decryption leaves the padding on, as the
        // codec does.
        input = encrypt ? (blockMode ? work.text : work.padded) : work.cipher;
        // Room beyond the input for what update and final may add: a 1024-byte ECB text yields
        // 1040 bytes. The buffer is reused by every call, so no allocation of it is timed.
        output = QByteArray(input.size() + 32, Qt::Uninitialized);
        // key and iv point into the caller's Work, which must therefore outlive this object.
        key = reinterpret_cast<const uchar *>(work.key.constData());
        iv = mode == AESCodec::Ecb ? nullptr : reinterpret_cast<const uchar *>(work.iv.constData());
    }
    ~EvpCall() { EVP_CIPHER_free(cipher); }
    // The destructor frees the fetched cipher, so a copy would free it a second time.
    EvpCall(const EvpCall &) = delete;
    EvpCall &operator=(const EvpCall &) = delete;

    // The number of bytes written, to be checked against the codec's.
    int operator()()
    {
        auto *out = reinterpret_cast<uchar *>(output.data());
        EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
        int written = 0;
        int finalWritten = 0;
        EVP_CipherInit_ex2(context, cipher, key, iv, encrypt ? 1 : 0, nullptr);
        // Has to follow the init that gives the context its cipher and precede the data. With
        // padding on, final would strip it in ECB and CBC, and a 15-byte text would come back as
        // 15 bytes where the codec returns 16.
        if (!encrypt)
            EVP_CIPHER_CTX_set_padding(context, 0);
        EVP_CipherUpdate(context, out, &written, reinterpret_cast<const uchar *>(input.constData()),
                         int(input.size()));
        // Final writes directly behind update's bytes. Encrypting 15 bytes in ECB, update writes 0
        // and final 16; with 1024 bytes they write 1024 and 16.
        EVP_CipherFinal_ex(context, out + written, &finalWritten);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(out);
        return written + finalWritten;
    }

    // Runs one complete call and compares the length alone, not the bytes. Callers do this before
    // timing, so a call that writes too little is noticed instead of being measured as fast.
    bool rightLength() { return (*this)() == expected; }

private:
    EVP_CIPHER *cipher;
    const bool encrypt;
    const int expected;
    QByteArray input;
    QByteArray output;
    const uchar *key = nullptr;
    const uchar *iv = nullptr;
};

void openSsl(benchmark::State &state, AESCodec::Aes level, AESCodec::Mode mode, int size, bool encrypt)
{
    const Work work(level, mode, size);
    // Fetches the cipher here, outside the timed loop; the context is still created and freed
    // within each call.
    EvpCall call(work, level, mode, encrypt);
    if (!call.rightLength()) {
        state.SkipWithError("OpenSSL gave a different length");
        return;
    }
    for (auto _ : state)
        call();
    state.SetBytesProcessed(state.iterations() * size);
}

// A plain byte-wise AES-128 as it is usually first written: state steps on a
// QByteArray, a new array for every block and every XOR, and a padded copy
// of the whole text. Shows what the codec's design saves.
class NaiveAes128
{
public:
    NaiveAes128()
    {
        // The S-box from its definition: inverse in GF(2^8), then the affine map.
        quint8 exp[256];
        // log[0] keeps its zero fill, since no power of the generator is 0; the inverse of 0 is
        // handled separately below.
        quint8 log[256] = {};
        quint8 x = 1;
        for (int i = 0; i < 256; ++i) {
            exp[i] = x;
            log[x] = quint8(i);
            // x ^ xtime(x) multiplies by 3, whose powers run through all 255 nonzero field
            // elements. At i = 255 x is 1 again, so log[1] ends up as 255 rather than 0.
            x = quint8(x ^ xtime(x));
        }
        for (int a = 0; a < 256; ++a) {
            // The inverse of 3^n is 3^(255-n). For a = 3 the log is 1 and exp[254] is 0xf6; for a
            // = 1 the log is 255 and exp[0] is 1. 0 has no inverse and maps to 0.
            const quint8 inverse = a ? exp[(255 - log[a]) % 255] : 0;
            quint8 s = inverse;
            // XORs in the inverse rotated left by 1 to 4 bits; the cast drops the bits shifted
            // past the byte. For a = 1 the sum is 0x1f, and with 0x63 the entry becomes 0x7c.
            for (int r = 1; r <= 4; ++r)
                s ^= quint8((inverse << r) | (inverse >> (8 - r)));
            sbox[a] = quint8(s ^ 0x63);
        }
    }

    // Pads as Pkcs7 does, so the result can be compared byte for byte with the codec's. The key
    // needs at least 16 bytes and the IV exactly 16, as byteXor() cuts to the shorter array and
    // cipher() works on 16 bytes.
    QByteArray cbcEncrypt(const QByteArray &text, const QByteArray &key, const QByteArray &iv) const
    {
        const int count = 16 - text.size() % 16;
        const QByteArray padded = text + QByteArray(count, char(count));
        const QByteArray w = expandKey(key);
        QByteArray result;
        // Holds the IV for the first block and the previous cipher block after that, which is what
        // makes each block depend on all before it.
        QByteArray chain = iv;
        for (qsizetype j = 0; j < padded.size(); j += 16) {
            chain = cipher(w, byteXor(padded.mid(j, 16), chain));
            result.append(chain);
        }
        return result;
    }

private:
    // Multiplies by 2 in GF(2^8): a bit shifted out at the top is folded back in with 0x1b. 0x57
    // gives 0xae, 0x80 gives 0x1b.
    static quint8 xtime(quint8 x) { return quint8((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

    static QByteArray byteXor(const QByteArray &a, const QByteArray &b)
    {
        QByteArray result(qMin(a.size(), b.size()), Qt::Uninitialized);
        for (qsizetype k = 0; k < result.size(); ++k)
            result[k] = char(a[k] ^ b[k]);
        return result;
    }

    // Grows the 16 key bytes to 44 words of 4 bytes, 176 bytes in all: one 16-byte key for the
    // start and one for each of the 10 rounds.
    QByteArray expandKey(const QByteArray &key) const
    {
        // Indexed by i / 4, which runs from 1 to 10 here, so entry 0 is not read.
        static const quint8 rcon[11] = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};
        QByteArray w = key.left(16);
        for (int i = 4; i < 44; ++i) {
            quint8 t[4];
            for (int k = 0; k < 4; ++k)
                t[k] = quint8(w[4 * i - 4 + k]);
            if (i % 4 == 0) {
                // t[0] is overwritten first, yet the rotation needs its old value for t[3].
                const quint8 first = t[0];
                t[0] = quint8(sbox[t[1]] ^ rcon[i / 4]);
                t[1] = sbox[t[2]];
                t[2] = sbox[t[3]];
                t[3] = sbox[first];
            }
            // Each new word is the word four places back XOR t. Appending leaves the earlier bytes
            // in place, so they can be read while w grows.
            for (int k = 0; k < 4; ++k)
                w.append(char(quint8(w[4 * (i - 4) + k]) ^ t[k]));
        }
        return w;
    }

    QByteArray cipher(const QByteArray &w, const QByteArray &block) const
    {
        QByteArray state = block;
        // The non-const data() detaches state from block, so the rounds work in place without
        // changing the caller's array. Bytes lie column by column: row r of column c is at r + 4 *
        // c.
        auto *s = reinterpret_cast<quint8 *>(state.data());
        const auto *k = reinterpret_cast<const quint8 *>(w.constData());
        addRoundKey(s, k);
        for (int round = 1; round <= 10; ++round) {
            for (int j = 0; j < 16; ++j)
                s[j] = sbox[s[j]];
            quint8 t[16];
            // Row j % 4 moves left by that many columns: t[1] comes from s[5], and t[13] wraps
            // round to s[1]. The separate array is needed because an in-place move would overwrite
            // bytes still to be read.
            for (int j = 0; j < 16; ++j)
                t[j] = s[(j + 4 * (j % 4)) % 16];
            std::memcpy(s, t, 16);
            // AES leaves out the column mixing in its last round; with it the result would not
            // match AESCodec.
            if (round != 10) {
                for (int c = 0; c < 4; ++c) {
                    quint8 *a = s + 4 * c;
                    // With all as the XOR of the column, a[0] ^ all ^ 2(a[0] ^ a[1]) equals 2a[0]
                    // ^ 3a[1] ^ a[2] ^ a[3], so one doubling per byte is enough.
                    const quint8 all = quint8(a[0] ^ a[1] ^ a[2] ^ a[3]);
                    // The last row needs the original a[0], which has been replaced by then.
                    const quint8 first = a[0];
                    a[0] ^= all ^ xtime(quint8(a[0] ^ a[1]));
                    a[1] ^= all ^ xtime(quint8(a[1] ^ a[2]));
                    a[2] ^= all ^ xtime(quint8(a[2] ^ a[3]));
                    a[3] ^= all ^ xtime(quint8(a[3] ^ first));
                }
            }
            addRoundKey(s, k + 16 * round);
        }
        return state;
    }

    static void addRoundKey(quint8 *s, const quint8 *roundKey)
    {
        for (int j = 0; j < 16; ++j)
            s[j] ^= roundKey[j];
    }

    quint8 sbox[256];
};

void naiveCbcCrypt(benchmark::State &state, int size)
{
    const Work work(AESCodec::Aes128, AESCodec::Cbc, size);
    const NaiveAes128 naive;
    // Compares every byte, not just the length, so the timing starts only if two independent
    // implementations agree. Building the S-box and this check are not timed.
    if (naive.cbcEncrypt(work.text, work.key, work.iv) != work.cipher) {
        state.SkipWithError("the naive codec disagrees with AESCodec");
        return;
    }
    for (auto _ : state) {
        QByteArray out = naive.cbcEncrypt(work.text, work.key, work.iv);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// Paired rounds (pairedrounds.h): okel's calls first, then the other side's.

// Calls per round and rounds: a round takes about a millisecond or more per
// side, so the clock's own cost does not count.
struct Rounds
{
    // Calls made by each side within one round. The paired functions pass this on, while rounds is
    // applied at registration as the fixed iteration count.
    int calls;
    int rounds;
};

Rounds roundsFor(int bytes)
{
    if (bytes <= 64)
        return {2000, 41};
    if (bytes <= 4096)
        return {100, 41};
    return {1, 25};
}

// Both callables are taken by reference, which EvpCall requires since it cannot be copied. The
// counter names set here are looked up again in RatioReporter::Finalize(), so change them
// together.
template <typename Ours, typename Theirs>
void pairedWith(benchmark::State &state, int calls, Ours &&ours, Theirs &&theirs)
{
    const PairedTimes times = pairedRounds(state, calls, ours, theirs);
    state.counters["okel_ns"] = times.first;
    state.counters["other_ns"] = times.second;
}

void pairedOpenSsl(benchmark::State &state, AESCodec::Aes level, AESCodec::Mode mode, int size,
                   bool encrypt)
{
    const Work work(level, mode, size);
    EvpCall call(work, level, mode, encrypt);
    if (!call.rightLength()) {
        state.SkipWithError("OpenSSL gave a different length");
        return;
    }
    const auto ours = [&] {
        QByteArray out = encrypt
                ? AESCodec::Crypt(level, mode, work.text, work.key, work.iv, AESCodec::Pkcs7)
                : AESCodec::Decrypt(level, mode, work.cipher, work.key, work.iv, AESCodec::Pkcs7);
        benchmark::DoNotOptimize(out.data());
    };
    // call is itself the other side's callable; it makes one complete EVP message per invocation.
    pairedWith(state, roundsFor(size).calls, ours, call);
}

void pairedNaive(benchmark::State &state, int size)
{
    const Work work(AESCodec::Aes128, AESCodec::Cbc, size);
    const NaiveAes128 naive;
    if (naive.cbcEncrypt(work.text, work.key, work.iv) != work.cipher) {
        state.SkipWithError("the naive codec disagrees with AESCodec");
        return;
    }
    const auto ours = [&] {
        QByteArray out = AESCodec::Crypt(AESCodec::Aes128, AESCodec::Cbc, work.text, work.key,
                                         work.iv, AESCodec::Pkcs7);
        benchmark::DoNotOptimize(out.data());
    };
    const auto theirs = [&] {
        QByteArray out = naive.cbcEncrypt(work.text, work.key, work.iv);
        benchmark::DoNotOptimize(out.data());
    };
    pairedWith(state, roundsFor(size).calls, ours, theirs);
}

// Peak memory growth of one call on a 64 MiB text, measured in a child
// process so that earlier benchmarks' peaks do not hide it. The text is
// allocated and touched before the baseline is read.
void peakMemory(benchmark::State &state, bool encrypt)
{
    constexpr qsizetype textBytes = qsizetype(64) * 1024 * 1024;
    // The child's writes to ordinary memory would stay in its own copy after fork(), so the two
    // results travel through a shared mapping. It starts zero-filled.
    auto *shared = static_cast<long *>(mmap(nullptr, 2 * sizeof(long), PROT_READ | PROT_WRITE,
                                            MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            QByteArray text(textBytes, Qt::Uninitialized);
            // Writing every byte makes the text's pages resident, so they count in the baseline
            // and not as growth of the call.
            for (qsizetype k = 0; k < textBytes; ++k)
                text[k] = char(k * 131);
            const QByteArray key(16, char(0x2b));
            const QByteArray iv(16, char(0x01));
            rusage usage = {};
            getrusage(RUSAGE_SELF, &usage);
            const long before = usage.ru_maxrss;
            // Decrypt gets the plain pattern instead of real cipher text. 64 MiB is whole blocks,
            // so the codec accepts it, and the meaningless output does not matter as only memory
            // is measured.
            const QByteArray out = encrypt
                    ? AESCodec::Crypt(AESCodec::Aes128, AESCodec::Cbc, text, key, iv, AESCodec::Pkcs7)
                    : AESCodec::Decrypt(AESCodec::Aes128, AESCodec::Cbc, text, key, iv, AESCodec::Pkcs7);
            getrusage(RUSAGE_SELF, &usage);
            shared[0] = usage.ru_maxrss - before;
            shared[1] = long(out.size());
            // Ends the child without exit handlers or flushing inherited stdio buffers, and keeps
            // it from running on into the remaining benchmarks.
            _exit(0);
        }
        int status = 0;
        // The parent may read shared only after the child has ended and both values are written.
        waitpid(child, &status, 0);
    }
    const double textMiB = double(textBytes) / (1024.0 * 1024.0);
    // ru_maxrss is in KiB on Linux, so one division gives MiB.
    const double growthMiB = double(shared[0]) / 1024.0;
    state.counters["text_MiB"] = textMiB;
    state.counters["result_MiB"] = double(shared[1]) / (1024.0 * 1024.0);
    state.counters["growth_MiB"] = growthMiB;
    state.counters["growth_per_text"] = growthMiB / textMiB;
    munmap(shared, 2 * sizeof(long));
}

std::string levelName(AESCodec::Aes level)
{
    return level == AESCodec::Aes256 ? "AES-256" : "AES-128";
}

void registerAll()
{
    // Paired rounds first: they give the ratios. The single-side benchmarks
    // below them are for looking at one side alone (profilers, perf stat).
    for (AESCodec::Aes level : {AESCodec::Aes128, AESCodec::Aes256}) {
        for (const ModeInfo &mode : modes) {
            for (const SizeInfo &size : sizes) {
                // Names follow "kind/operation/key/mode/size", such as
                // "paired/Crypt/AES-128/CBC/1KiB". The reporter selects by the kind in front and
                // cuts it off for printing.
                const std::string tail = "/" + levelName(level) + "/" + mode.name + "/" + size.name;
                const auto m = mode.mode;
                const int bytes = size.bytes;
                const Rounds rounds = roundsFor(bytes);
                for (bool encrypt : {true, false}) {
                    // Captures by value, because the lambda runs after registerAll() has returned
                    // and its loop variables are gone. The fixed iteration count stops the library
                    // from choosing its own number of rounds.
                    benchmark::RegisterBenchmark(
                            ((encrypt ? "paired/Crypt" : "paired/Decrypt") + tail).c_str(),
                            [=](benchmark::State &s) { pairedOpenSsl(s, level, m, bytes, encrypt); })
                            ->Iterations(rounds.rounds)
                            ->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
    benchmark::RegisterBenchmark("paired-naive/Crypt/AES-128/CBC/1MiB",
            [](benchmark::State &s) { pairedNaive(s, 1024 * 1024); })
            ->Iterations(roundsFor(1024 * 1024).rounds)
            ->Unit(benchmark::kMillisecond);

    for (AESCodec::Aes level : {AESCodec::Aes128, AESCodec::Aes256}) {
        for (const ModeInfo &mode : modes) {
            for (const SizeInfo &size : sizes) {
                const std::string tail = "/" + levelName(level) + "/" + mode.name + "/" + size.name;
                const auto m = mode.mode;
                const int bytes = size.bytes;
                benchmark::RegisterBenchmark(("okel/Crypt" + tail).c_str(),
                        [=](benchmark::State &s) { okelCrypt(s, level, m, bytes); });
                benchmark::RegisterBenchmark(("openssl/Crypt" + tail).c_str(),
                        [=](benchmark::State &s) { openSsl(s, level, m, bytes, true); });
                benchmark::RegisterBenchmark(("okel/Decrypt" + tail).c_str(),
                        [=](benchmark::State &s) { okelDecrypt(s, level, m, bytes); });
                benchmark::RegisterBenchmark(("openssl/Decrypt" + tail).c_str(),
                        [=](benchmark::State &s) { openSsl(s, level, m, bytes, false); });
            }
        }
    }
    benchmark::RegisterBenchmark("naive/Crypt/AES-128/CBC/1MiB",
            [](benchmark::State &s) { naiveCbcCrypt(s, 1024 * 1024); });
    // One iteration is enough: each forks a child and fills 64 MiB, and a later one would just
    // overwrite the shared values.
    benchmark::RegisterBenchmark("memory/Crypt/AES-128/CBC/64MiB",
            [](benchmark::State &s) { peakMemory(s, true); })->Iterations(1);
    benchmark::RegisterBenchmark("memory/Decrypt/AES-128/CBC/64MiB",
            [](benchmark::State &s) { peakMemory(s, false); })->Iterations(1);
}

// Prints, after the usual table, the ratios of the paired rounds (the other
// side's time over okel's: >1 means okel is faster) and the memory growth.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // With repetitions the median of the repetitions stands for the
        // benchmark; otherwise its one run does.
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            // Without the "/iterations:N" that fixed rounds add.
            const std::string name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Once a median is recorded, single runs no longer replace it; a median arriving later
            // overwrites them. Other aggregates, such as the mean, match neither test and are
            // skipped.
            const bool single = run.run_type == Run::RT_Iteration && !medians.count(name);
            if (!median && !single)
                continue;
            if (median)
                medians.insert(name);
            // rfind() from position 0 is a prefix test. "paired" without a slash also takes in the
            // "paired-naive/" benchmark.
            if (name.rfind("paired", 0) == 0 || name.rfind("memory/", 0) == 0)
                results[name] = run.counters;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Whether the variable is set decides the wording; its value is not examined.
        const char *caps = std::getenv("OPENSSL_ia32cap");
        std::printf("\nPaired rounds, CPU time of the thread: okel against %s; ratio = other / okel, "
                    ">1 is faster\n",
                    caps ? "OpenSSL with OPENSSL_ia32cap set (software AES)" : "OpenSSL's default (AES-NI)");
        std::printf("%-38s %12s %12s %7s  %s\n", "benchmark", "okel ns", "other ns", "ratio",
                    "middle half of rounds");
        // The map sorts by name, and '-' comes before '/', so the "paired-naive/" row is printed
        // ahead of the OpenSSL ones.
        for (const auto &[name, counters] : results) {
            if (name.rfind("paired", 0) != 0)
                continue;
            const bool naive = name.rfind("paired-naive/", 0) == 0;
            const std::string rest = name.substr(name.find('/') + 1);
            std::printf("%-38s %12.0f %12.0f %7.2f  %.2f-%.2f%s\n", rest.c_str(),
                        value(counters, "okel_ns"), value(counters, "other_ns"),
                        value(counters, "ratio"), value(counters, "ratio_q1"),
                        value(counters, "ratio_q3"), naive ? "  vs naive" : "");
        }
        for (const auto &[name, counters] : results) {
            if (name.rfind("memory/", 0) != 0)
                continue;
            // Skips the 7 characters of "memory/".
            std::printf("%-38s growth %.2f MiB, %.3f x the text\n", name.substr(7).c_str(),
                        value(counters, "growth_MiB"), value(counters, "growth_per_text"));
        }
        if (!ratiosPath.empty()) {
            // One "name ratio" line per paired benchmark, for ./dev.sh bench --check.
            if (FILE *file = std::fopen(ratiosPath.c_str(), "w")) {
                // Writes full names, prefix included: without it the naive and the OpenSSL row for
                // Crypt/AES-128/CBC/1MiB would look the same.
                for (const auto &[name, counters] : results) {
                    if (name.rfind("paired", 0) == 0)
                        std::fprintf(file, "%s %.4f\n", name.c_str(), value(counters, "ratio"));
                }
                std::fclose(file);
            }
        }
    }

    std::string ratiosPath;

private:
    // A counter that is absent reads as 0, so a row still prints rather than failing.
    static double value(const benchmark::UserCounters &counters, const char *key)
    {
        const auto it = counters.find(key);
        return it == counters.end() ? 0.0 : double(it->second);
    }

    std::map<std::string, benchmark::UserCounters> results;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char **argv)
{
    // --ratios=FILE: the paired rounds' ratios written to FILE as well.
    constexpr char ratiosOption[] = "--ratios=";
    std::string ratiosPath;
    for (int i = 1; i < argc; ++i) {
        // sizeof counts the terminating null, so subtracting 1 compares the 9 characters of the
        // option and leaves the file name after them free.
        if (std::strncmp(argv[i], ratiosOption, sizeof(ratiosOption) - 1) != 0)
            continue;
        ratiosPath = argv[i] + sizeof(ratiosOption) - 1;
        // Closes the gap by moving later arguments down one place. This has to happen before the
        // library parses the line, or it would report the option as unrecognized. Only the first
        // --ratios= is taken out.
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        break;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    RatioReporter reporter;
    // Must be set before the run, as Finalize() writes the file; an empty path means none is
    // written.
    reporter.ratiosPath = ratiosPath;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
