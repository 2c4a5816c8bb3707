#include "aescodec.h"

#include <QtCore/qendian.h>

#include <cstring>

namespace {

// A block by columns, as it is stored: column c holds the bytes of rows
// 0..3 in its bits 0..7, 8..15, 16..23 and 24..31. The words are named, not
// indexed, so that every build keeps them in registers.
struct Block
{
    quint32 c0;
    quint32 c1;
    quint32 c2;
    quint32 c3;
};

Q_ALWAYS_INLINE quint32 load32(const uchar *bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

Q_ALWAYS_INLINE void store32(uchar *bytes, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes);
}

Q_ALWAYS_INLINE quint32 rotateRight(quint32 value, int bits)
{
    return (value >> bits) | (value << (32 - bits));
}

// xtime on the four bytes of a column at once.
Q_ALWAYS_INLINE quint32 xtime4(quint32 column)
{
    return ((column & 0x7f7f7f7fu) << 1) ^ (((column >> 7) & 0x01010101u) * 0x1bu);
}

constexpr int BlockBytes = 16;
constexpr int MaxScheduleBytes = 240;

// Padding for 16-byte blocks is handed out as raw data over these constants,
// so that padding a text costs no allocation.
struct BlockPadding
{
    char zero[BlockBytes];
    char iso[BlockBytes];
    char pkcs7[BlockBytes + 1][BlockBytes];
};

constexpr BlockPadding makeBlockPadding()
{
    BlockPadding padding = {};
    padding.iso[0] = char(0x80);
    for (int count = 1; count <= BlockBytes; ++count) {
        for (int k = 0; k < count; ++k)
            padding.pkcs7[count][k] = char(count);
    }
    return padding;
}

constexpr BlockPadding blockPadding = makeBlockPadding();

} // namespace

AESCodec::AESCodec(Aes level, Mode cipherMode, Padding paddingKind)
    : QObject(nullptr),
      nb(4),
      blockLength(BlockBytes),
      keySize(level),
      mode(cipherMode),
      nk(4),
      keyLength(16),
      nr(10),
      expandedKeyLength(176),
      padding(paddingKind),
      state(nullptr),
      sbox{
            0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
            0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
            0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
            0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
            0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
            0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
            0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
            0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
            0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
            0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
            0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
            0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
            0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
            0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
            0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
            0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16
      },
      invSbox{
            0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
            0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
            0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
            0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
            0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
            0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
            0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
            0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
            0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
            0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
            0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
            0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
            0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
            0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
            0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
            0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d
      },
      rcon{0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36, 0x6c, 0xd8, 0xab}
{
    // Any other value keeps the Aes128 parameters but is stored as given.
    switch (level) {
    case Aes192:
        nk = 6;
        keyLength = 24;
        nr = 12;
        break;
    case Aes256:
        nk = 8;
        keyLength = 32;
        nr = 14;
        break;
    default:
        break;
    }
    expandedKeyLength = 4 * nb * (nr + 1);
}

AESCodec::~AESCodec() = default;

QByteArray AESCodec::Crypt(Aes level, Mode mode, const QByteArray &rawText,
                           const QByteArray &key, const QByteArray &iv, Padding padding)
{
    AESCodec codec(level, mode, padding);
    return codec.encode(rawText, key, iv);
}

QByteArray AESCodec::Decrypt(Aes level, Mode mode, const QByteArray &rawText,
                             const QByteArray &key, const QByteArray &iv, Padding padding)
{
    AESCodec codec(level, mode, padding);
    return codec.decode(rawText, key, iv);
}

QByteArray AESCodec::ExpandKey(Aes level, Mode mode, const QByteArray &key)
{
    AESCodec codec(level, mode, Iso);
    return codec.expandKey(key);
}

QByteArray AESCodec::RemovePadding(const QByteArray &rawText, Padding padding)
{
    if (rawText.isEmpty())
        return rawText;

    const auto *bytes = reinterpret_cast<const uchar *>(rawText.constData());
    qsizetype length = rawText.size();
    switch (padding) {
    case Zero:
        while (length > 0 && bytes[length - 1] == 0x00)
            --length;
        return rawText.left(length);
    case Pkcs7: {
        // Read as a signed byte: 0x80 and above never count as a length.
        const int count = static_cast<qint8>(bytes[length - 1]);
        if (count >= 1 && count <= length)
            return rawText.left(length - count);
        return rawText;
    }
    case Iso: {
        qsizetype last = length - 1;
        while (last >= 0 && bytes[last] == 0x00)
            --last;
        if (last >= 0 && bytes[last] == 0x80)
            return rawText.left(last);
        return rawText;
    }
    default:
        return rawText;
    }
}

QByteArray AESCodec::expandKey(const QByteArray &key)
{
    const qsizetype keyBytes = 4 * nk;
    if (key.size() < keyBytes)
        return QByteArray();

    // Key bytes beyond 4*Nk are not part of the schedule; they follow it,
    // where the block operations never read.
    QByteArray schedule(expandedKeyLength + (key.size() - keyBytes), Qt::Uninitialized);
    auto *bytes = reinterpret_cast<uchar *>(schedule.data());
    expandKeyInto(key, bytes);
    std::memcpy(bytes + expandedKeyLength, key.constData() + keyBytes, key.size() - keyBytes);
    return schedule;
}

namespace {

Q_ALWAYS_INLINE quint32 subWord(const quint8 *sbox, quint32 word)
{
    return quint32(sbox[word & 0xff])
            | quint32(sbox[(word >> 8) & 0xff]) << 8
            | quint32(sbox[(word >> 16) & 0xff]) << 16
            | quint32(sbox[word >> 24]) << 24;
}

// KeyExpansion, Nk words per step, with the last Nk words held in registers.
// Within a step word k is (w[0] ^ ... ^ w[k]) ^ temp, so the running XORs are
// formed while the S-box look-ups of temp are still under way, and the
// serial chain from one step to the next is the look-ups plus one XOR.
// Every step runs whole; words past the end of the schedule are not stored.
template <int Nk>
struct ScheduleSteps
{
    ScheduleSteps(const quint8 *sboxTable, const quint8 *rconTable, uchar *scheduleBytes,
                  int wordCount, const QByteArray &key)
        : sbox(sboxTable), rcon(rconTable), schedule(scheduleBytes), words(wordCount)
    {
        const auto *keyBytes = reinterpret_cast<const uchar *>(key.constData());
        for (int k = 0; k < Nk; ++k) {
            w[k] = load32(keyBytes + 4 * k);
            store32(schedule + 4 * k, w[k]);
        }
    }

    Q_ALWAYS_INLINE void step()
    {
        // RotWord, SubWord and the round constant; byte 0 is the low lane.
        // The round constant goes into the running XORs, off the chain.
        const quint32 last = w[Nk - 1];
        const quint32 temp = quint32(sbox[(last >> 8) & 0xff])
                | quint32(sbox[(last >> 16) & 0xff]) << 8
                | quint32(sbox[last >> 24]) << 16
                | quint32(sbox[last & 0xff]) << 24;
        if constexpr (Nk == 4) {
            // Written out: the step of every first block of a 128-bit call.
            const quint32 r0 = w[0] ^ rcon[rconIndex++];
            const quint32 r1 = r0 ^ w[1];
            const quint32 r2 = r1 ^ w[2];
            const quint32 r3 = r2 ^ w[3];
            w[0] = r0 ^ temp;
            w[1] = r1 ^ temp;
            w[2] = r2 ^ temp;
            w[3] = r3 ^ temp;
            // A 4-word schedule (44 words) always ends on a whole step.
            uchar *to = schedule + 4 * produced;
            store32(to, w[0]);
            store32(to + 4, w[1]);
            store32(to + 8, w[2]);
            store32(to + 12, w[3]);
            produced += 4;
        } else {
            constexpr int half = Nk == 8 ? 4 : Nk;
            quint32 running = rcon[rconIndex++];
            for (int k = 0; k < half; ++k) {
                running ^= w[k];
                w[k] = running ^ temp;
            }
            if (Nk == 8) {
                // The extra SubWord of 256-bit keys, at i mod Nk = 4.
                const quint32 middle = subWord(sbox, w[3]);
                running = 0;
                for (int k = 4; k < Nk; ++k) {
                    running ^= w[k];
                    w[k] = running ^ middle;
                }
            }
            for (int k = 0; k < Nk && produced + k < words; ++k)
                store32(schedule + 4 * (produced + k), w[k]);
            produced += Nk;
        }
    }

    void run()
    {
        while (produced < words)
            step();
    }

    const quint8 *sbox;
    const quint8 *rcon;
    uchar *schedule;
    const int words;
    quint32 w[Nk];
    int produced = Nk;
    int rconIndex = 1;
};

} // namespace

Q_ALWAYS_INLINE bool AESCodec::expandKeyInto(const QByteArray &key, uchar *schedule) const
{
    if (key.size() < 4 * nk)
        return false;

    const int words = nb * (nr + 1);
    // The extra SubWord belongs to the key size Aes256 (the only one with
    // Nk 8), as the standard defines it.
    if (keySize == Aes256)
        ScheduleSteps<8>(sbox, rcon, schedule, words, key).run();
    else if (nk == 6)
        ScheduleSteps<6>(sbox, rcon, schedule, words, key).run();
    else
        ScheduleSteps<4>(sbox, rcon, schedule, words, key).run();
    return true;
}

namespace {

// One column of SubBytes after ShiftRows (or InvShiftRows): row r of the
// result comes from row r of the column given for it.
// The bytes are joined as a tree, not a chain: it is on the serial path of
// every round.
Q_ALWAYS_INLINE quint32 substituteColumn(const quint8 *box, quint32 row0, quint32 row1,
                                         quint32 row2, quint32 row3)
{
    return (quint32(box[row0 & 0xff]) | quint32(box[(row1 >> 8) & 0xff]) << 8)
            | (quint32(box[(row2 >> 16) & 0xff]) << 16 | quint32(box[row3 >> 24]) << 24);
}

// MixColumns on one column, then AddRoundKey: ak ^= t ^ xtime(ak ^ ak+1)
// with t = a0^a1^a2^a3, in four lanes. Rotating right by 8 brings a(k+1)
// into lane k; ak ^ t is a(k+1) ^ a(k+2) ^ a(k+3), which is lane k of
// rotate8(a) ^ rotate16(pairs). The key goes in with the short terms, so that
// the reduction of xtime, the longest path, meets them in the last XOR.
Q_ALWAYS_INLINE quint32 mixColumnAdd(quint32 a, quint32 key)
{
    const quint32 next = rotateRight(a, 8);
    const quint32 pairs = a ^ next;
    const quint32 doubled = (pairs & 0x7f7f7f7fu) << 1;
    const quint32 reduction = ((pairs >> 7) & 0x01010101u) * 0x1bu;
    return (key ^ next ^ rotateRight(pairs, 16) ^ doubled) ^ reduction;
}

// Multiplication by 4 in every lane at once: the two bits shifted out at the
// top of a lane come back as 0x1b for bit 6 and 0x36 for bit 7, which is
// g ^ 8g (= 9g, as g < 8) with g = h ^ 2h for the two bits h.
Q_ALWAYS_INLINE quint32 times4(quint32 x)
{
    const quint32 high = (x >> 6) & 0x03030303u;
    const quint32 g = high ^ (high << 1);
    return ((x & 0x3f3f3f3fu) << 2) ^ (g * 9);
}

Q_ALWAYS_INLINE void loadBlock(const uchar *bytes, quint32 &c0, quint32 &c1, quint32 &c2,
                               quint32 &c3)
{
    c0 = load32(bytes);
    c1 = load32(bytes + 4);
    c2 = load32(bytes + 8);
    c3 = load32(bytes + 12);
}

Q_ALWAYS_INLINE void storeBlock(uchar *bytes, quint32 c0, quint32 c1, quint32 c2, quint32 c3)
{
    store32(bytes, c0);
    store32(bytes + 4, c1);
    store32(bytes + 8, c2);
    store32(bytes + 12, c3);
}

} // namespace

// The first block of a call and the blocks after it take two layouts. The
// first block with a 128-bit key is encrypted by columns while the key is
// expanded (cipherExpanding()). Every other block is transformed by rows:
// row r of the state in one word, column c in bits 8c..8c+7. By rows
// MixColumns acts on whole words with no rotation, InvMixColumns' pre-step is
// one multiplication by 4 for two rows at once, and SubBytes places every
// byte straight at its ShiftRows position. Blocks come in and go out by
// columns: the first round gathers its rows from the columns and the last
// one its columns from the rows, so no transposition is needed, and only the
// middle rounds' keys are laid out by rows, once per call (rowKeys()).

namespace {

Q_ALWAYS_INLINE void addRoundKey(Block &block, const Block &key)
{
    block.c0 ^= key.c0;
    block.c1 ^= key.c1;
    block.c2 ^= key.c2;
    block.c3 ^= key.c3;
}

Q_ALWAYS_INLINE void addRoundKey(Block &block, const uchar *roundKey)
{
    block.c0 ^= load32(roundKey);
    block.c1 ^= load32(roundKey + 4);
    block.c2 ^= load32(roundKey + 8);
    block.c3 ^= load32(roundKey + 12);
}

// ShiftRows moves row r left by r, so column c takes row r from column c + r.
Q_ALWAYS_INLINE void subBytes(const quint8 *box, Block &block)
{
    const quint32 a0 = block.c0, a1 = block.c1, a2 = block.c2, a3 = block.c3;
    block.c0 = substituteColumn(box, a0, a1, a2, a3);
    block.c1 = substituteColumn(box, a1, a2, a3, a0);
    block.c2 = substituteColumn(box, a2, a3, a0, a1);
    block.c3 = substituteColumn(box, a3, a0, a1, a2);
}

// MixColumns followed by AddRoundKey, column by column.
Q_ALWAYS_INLINE void mixColumns(Block &block, const Block &key)
{
    block.c0 = mixColumnAdd(block.c0, key.c0);
    block.c1 = mixColumnAdd(block.c1, key.c1);
    block.c2 = mixColumnAdd(block.c2, key.c2);
    block.c3 = mixColumnAdd(block.c3, key.c3);
}

struct Rows
{
    quint32 r0;
    quint32 r1;
    quint32 r2;
    quint32 r3;
};

// ShiftRows (Shift 1) moves row r left by r, InvShiftRows (Shift -1) right
// by r: after the shift, byte c of row r is the byte that stood in column
// c + Shift * r.
template <int Shift>
constexpr int shiftedColumn(int column, int row)
{
    return (column + Shift * row + 4) & 3;
}

template <int Lane>
Q_ALWAYS_INLINE quint32 lane(quint32 word)
{
    if constexpr (Lane == 3)
        return word >> 24;
    else
        return (word >> (8 * Lane)) & 0xff;
}

template <int Column>
Q_ALWAYS_INLINE quint32 column(const Block &block)
{
    if constexpr (Column == 0)
        return block.c0;
    else if constexpr (Column == 1)
        return block.c1;
    else if constexpr (Column == 2)
        return block.c2;
    else
        return block.c3;
}

template <int Row>
Q_ALWAYS_INLINE quint32 row(const Rows &rows)
{
    if constexpr (Row == 0)
        return rows.r0;
    else if constexpr (Row == 1)
        return rows.r1;
    else if constexpr (Row == 2)
        return rows.r2;
    else
        return rows.r3;
}

// The substituted bytes are joined as a tree, not a chain: they are on the
// serial path of every round.
Q_ALWAYS_INLINE quint32 join(quint32 b0, quint32 b1, quint32 b2, quint32 b3)
{
    return (b0 | b1 << 8) | (b2 << 16 | b3 << 24);
}

// Row Row of the shifted and substituted state, from the state by rows.
template <int Shift, int Row>
Q_ALWAYS_INLINE quint32 substituteRow(const quint8 *box, quint32 word)
{
    return join(box[lane<shiftedColumn<Shift>(0, Row)>(word)],
                box[lane<shiftedColumn<Shift>(1, Row)>(word)],
                box[lane<shiftedColumn<Shift>(2, Row)>(word)],
                box[lane<shiftedColumn<Shift>(3, Row)>(word)]);
}

// The same from the state by columns: the first round.
template <int Shift, int Row>
Q_ALWAYS_INLINE quint32 substituteRow(const quint8 *box, const Block &block)
{
    return join(box[lane<Row>(column<shiftedColumn<Shift>(0, Row)>(block))],
                box[lane<Row>(column<shiftedColumn<Shift>(1, Row)>(block))],
                box[lane<Row>(column<shiftedColumn<Shift>(2, Row)>(block))],
                box[lane<Row>(column<shiftedColumn<Shift>(3, Row)>(block))]);
}

// Column Column of the shifted and substituted state, from the state by
// rows: the last round.
template <int Shift, int Column>
Q_ALWAYS_INLINE quint32 substituteColumn(const quint8 *box, const Rows &rows)
{
    return join(box[lane<shiftedColumn<Shift>(Column, 0)>(row<0>(rows))],
                box[lane<shiftedColumn<Shift>(Column, 1)>(row<1>(rows))],
                box[lane<shiftedColumn<Shift>(Column, 2)>(row<2>(rows))],
                box[lane<shiftedColumn<Shift>(Column, 3)>(row<3>(rows))]);
}

// The round steps below write their results through references instead of
// returning states: a returned 16-byte struct is passed as two 64-bit halves,
// and clang keeps packing and unpacking them in every round even once the
// step is inlined.

template <int Shift>
Q_ALWAYS_INLINE void substituteRows(const quint8 *box, const Rows &from, Rows &to)
{
    to.r0 = substituteRow<Shift, 0>(box, from.r0);
    to.r1 = substituteRow<Shift, 1>(box, from.r1);
    to.r2 = substituteRow<Shift, 2>(box, from.r2);
    to.r3 = substituteRow<Shift, 3>(box, from.r3);
}

template <int Shift>
Q_ALWAYS_INLINE void substituteRows(const quint8 *box, const Block &from, Rows &to)
{
    to.r0 = substituteRow<Shift, 0>(box, from);
    to.r1 = substituteRow<Shift, 1>(box, from);
    to.r2 = substituteRow<Shift, 2>(box, from);
    to.r3 = substituteRow<Shift, 3>(box, from);
}

// MixColumns and AddRoundKey on whole rows: ak ^= t ^ xtime(ak ^ ak+1) with
// t = a0^a1^a2^a3, where ak ^ t is the row after next's pair with the next
// row. The key goes in with the short terms, so that the reduction of xtime,
// the longest path, meets them in the last XOR.
Q_ALWAYS_INLINE void mixRows(const Rows &a, const quint32 *rowKey, Rows &to)
{
    const quint32 p01 = a.r0 ^ a.r1;
    const quint32 p12 = a.r1 ^ a.r2;
    const quint32 p23 = a.r2 ^ a.r3;
    const quint32 p30 = a.r3 ^ a.r0;
    const auto mix = [](quint32 key, quint32 next, quint32 across, quint32 pair) {
        const quint32 doubled = (pair & 0x7f7f7f7fu) << 1;
        const quint32 reduction = ((pair >> 7) & 0x01010101u) * 0x1bu;
        return (key ^ next ^ across ^ doubled) ^ reduction;
    };
    to.r0 = mix(rowKey[0], a.r1, p23, p01);
    to.r1 = mix(rowKey[1], a.r2, p30, p12);
    to.r2 = mix(rowKey[2], a.r3, p01, p23);
    to.r3 = mix(rowKey[3], a.r0, p12, p30);
}

// AddRoundKey, then InvMixColumns on whole rows: the pre-step
// a0 ^= 4(a0^a2), a2 ^= 4(a0^a2), a1 ^= 4(a1^a3), a3 ^= 4(a1^a3), then
// MixColumns.
Q_ALWAYS_INLINE void invMixRows(const Rows &s, const quint32 *rowKey, Rows &to)
{
    const quint32 a0 = s.r0 ^ rowKey[0];
    const quint32 a1 = s.r1 ^ rowKey[1];
    const quint32 a2 = s.r2 ^ rowKey[2];
    const quint32 a3 = s.r3 ^ rowKey[3];
    const quint32 even = times4(a0 ^ a2);
    const quint32 odd = times4(a1 ^ a3);
    const quint32 b0 = a0 ^ even;
    const quint32 b1 = a1 ^ odd;
    const quint32 b2 = a2 ^ even;
    const quint32 b3 = a3 ^ odd;
    const quint32 all = (b0 ^ b1) ^ (b2 ^ b3);
    to.r0 = b0 ^ all ^ xtime4(b0 ^ b1);
    to.r1 = b1 ^ all ^ xtime4(b1 ^ b2);
    to.r2 = b2 ^ all ^ xtime4(b2 ^ b3);
    to.r3 = b3 ^ all ^ xtime4(b3 ^ b0);
}

// A round other than the last of the cipher (Shift 1) or of the inverse
// cipher (Shift -1), from the state by columns (the first round) or by rows.
template <int Shift, typename State>
Q_ALWAYS_INLINE void round(const quint8 *box, const quint32 *rowKey, const State &from, Rows &to)
{
    Rows substituted;
    substituteRows<Shift>(box, from, substituted);
    if constexpr (Shift == 1)
        mixRows(substituted, rowKey, to);
    else
        invMixRows(substituted, rowKey, to);
}

// The last round: SubBytes and ShiftRows (or their inverses) into columns,
// then AddRoundKey with the key by columns.
template <int Shift>
Q_ALWAYS_INLINE void lastRound(const quint8 *box, const uchar *roundKey, const Rows &rows,
                               Block &to)
{
    to.c0 = substituteColumn<Shift, 0>(box, rows) ^ load32(roundKey);
    to.c1 = substituteColumn<Shift, 1>(box, rows) ^ load32(roundKey + 4);
    to.c2 = substituteColumn<Shift, 2>(box, rows) ^ load32(roundKey + 8);
    to.c3 = substituteColumn<Shift, 3>(box, rows) ^ load32(roundKey + 12);
}

// A state by rows for each block.
template <typename>
using RowsFor = Rows;

// Columns to rows (the same exchange of bytes both ways).
Q_ALWAYS_INLINE void transpose(quint32 &w0, quint32 &w1, quint32 &w2, quint32 &w3)
{
    quint32 t = ((w0 >> 8) ^ w1) & 0x00ff00ffu;
    w1 ^= t;
    w0 ^= t << 8;
    t = ((w2 >> 8) ^ w3) & 0x00ff00ffu;
    w3 ^= t;
    w2 ^= t << 8;
    t = ((w0 >> 16) ^ w2) & 0x0000ffffu;
    w2 ^= t;
    w0 ^= t << 16;
    t = ((w1 >> 16) ^ w3) & 0x0000ffffu;
    w3 ^= t;
    w1 ^= t << 16;
}

// The round keys 1..rounds-1 of the schedule laid out by rows, at
// keys[4 * round]; keys 0 and rounds are used by columns, straight from the
// schedule.
Q_ALWAYS_INLINE void rowKeys(const uchar *schedule, int rounds, quint32 *keys)
{
    for (int round = 1; round < rounds; ++round) {
        const uchar *from = schedule + BlockBytes * round;
        quint32 w0 = load32(from);
        quint32 w1 = load32(from + 4);
        quint32 w2 = load32(from + 8);
        quint32 w3 = load32(from + 12);
        transpose(w0, w1, w2, w3);
        quint32 *to = keys + 4 * round;
        to[0] = w0;
        to[1] = w1;
        to[2] = w2;
        to[3] = w3;
    }
}

} // namespace

// A lambda that holds a round loop is otherwise left out of line by GCC.
#if defined(Q_CC_GNU) || defined(Q_CC_CLANG)
#  define OKEL_INLINE_LAMBDA __attribute__((always_inline))
#else
#  define OKEL_INLINE_LAMBDA
#endif

// One or two blocks. Two independent blocks go round by round together, so
// that the look-ups of one overlap the arithmetic of the other; more would
// not fit in the registers. The states are the lambda's parameters, so that
// each stays in registers for all rounds whatever the build.
template <typename... Blocks>
Q_ALWAYS_INLINE void AESCodec::cipher(const uchar *schedule, const quint32 *keys,
                                      Blocks &...blocks) const
{
    const quint8 *const box = sbox;
    const uchar *const lastKey = schedule + BlockBytes * nr;
    const quint32 *const lastRowKey = keys + 4 * nr;
    const auto rounds = [&](auto &&...states) OKEL_INLINE_LAMBDA {
        (addRoundKey(blocks, schedule), ...);
        (round<1>(box, keys + 4, blocks, states), ...);
        for (const quint32 *rowKey = keys + 8; rowKey != lastRowKey; rowKey += 4)
            (round<1>(box, rowKey, states, states), ...);
        (lastRound<1>(box, lastKey, states, blocks), ...);
    };
    rounds(RowsFor<Blocks>()...);
}

// The direct inverse cipher, with the same schedule.
template <typename... Blocks>
Q_ALWAYS_INLINE void AESCodec::invCipher(const uchar *schedule, const quint32 *keys,
                                         Blocks &...blocks) const
{
    const quint8 *const box = invSbox;
    const uchar *const firstKey = schedule + BlockBytes * nr;
    const quint32 *const firstRowKey = keys + 4 * (nr - 1);
    const auto rounds = [&](auto &&...states) OKEL_INLINE_LAMBDA {
        (addRoundKey(blocks, firstKey), ...);
        (round<-1>(box, firstRowKey, blocks, states), ...);
        for (const quint32 *rowKey = firstRowKey - 4; rowKey != keys; rowKey -= 4)
            (round<-1>(box, rowKey, states, states), ...);
        (lastRound<-1>(box, schedule, states, blocks), ...);
    };
    rounds(RowsFor<Blocks>()...);
}

namespace {

// The first block of a call with a 128-bit schedule is encrypted while the
// key is expanded: each schedule step gives exactly the next round key, which
// is used straight from registers, so the serial chain of the schedule and
// the rounds overlap instead of running one after the other. The schedule is
// complete when the block is, for the blocks that follow. (With 192- and
// 256-bit keys the steps do not line up with the rounds, and the overlap
// measured no faster than expanding first.)
Q_ALWAYS_INLINE void cipherExpanding(const quint8 *sbox, const quint8 *rcon, const QByteArray &key,
                                     uchar *expandedKey, Block &block)
{
    ScheduleSteps<4> steps(sbox, rcon, expandedKey, 44, key);
    const auto stepKey = [&] { return Block{steps.w[0], steps.w[1], steps.w[2], steps.w[3]}; };
    addRoundKey(block, stepKey());
    // Only the 128-bit key size has Nk 4, so there are 10 rounds.
    for (int round = 1; round < 10; ++round) {
        steps.step();
        subBytes(sbox, block);
        mixColumns(block, stepKey());
    }
    steps.step();
    subBytes(sbox, block);
    addRoundKey(block, stepKey());
}

Q_ALWAYS_INLINE void xorInto(quint32 &c0, quint32 &c1, quint32 &c2, quint32 &c3, const uchar *bytes)
{
    c0 ^= load32(bytes);
    c1 ^= load32(bytes + 4);
    c2 ^= load32(bytes + 8);
    c3 ^= load32(bytes + 12);
}

} // namespace

QByteArray AESCodec::encode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv)
{
    if (mode != Ecb && mode != Cbc && mode != Cfb && mode != Ofb)
        return QByteArray();
    if (mode != Ecb && iv.size() != blockLength)
        return QByteArray();

    // The key is expanded before or during the first block's encryption.
    if (key.size() < 4 * nk)
        return QByteArray();
    uchar schedule[MaxScheduleBytes];
    quint32 keys[MaxScheduleBytes / 4];

    // Whole blocks are read straight from the text; only the last one is
    // copied, to take the padding.
    const auto *in = reinterpret_cast<const uchar *>(rawText.constData());
    const qsizetype wholeBlocks = rawText.size() / BlockBytes;
    const int rest = int(rawText.size() % BlockBytes);
    const QByteArray pad = getPadding(rest, BlockBytes);
    uchar last[BlockBytes];
    const bool hasLast = rest + pad.size() == BlockBytes;
    if (hasLast) {
        std::memcpy(last, in + wholeBlocks * BlockBytes, rest);
        std::memcpy(last + rest, pad.constData(), pad.size());
    }

    const qsizetype outBlocks = wholeBlocks + (hasLast ? 1 : 0);
    if (outBlocks == 0)
        return QByteArray();
    QByteArray result(outBlocks * BlockBytes, Qt::Uninitialized);
    state = &result;
    auto *out = reinterpret_cast<uchar *>(result.data());
    const auto source = [&](qsizetype j) {
        return j < wholeBlocks ? in + j * BlockBytes : last;
    };

    // The chain: the previous cipher block in Cbc and Cfb, the keystream
    // block in Ofb; the IV at first.
    Block chain = {0, 0, 0, 0};
    if (mode != Ecb)
        loadBlock(reinterpret_cast<const uchar *>(iv.constData()), chain.c0, chain.c1, chain.c2,
                  chain.c3);

    // The first (often the only) block, on its own: with a 128-bit key it is
    // encrypted while the schedule is expanded.
    {
        const uchar *from = source(0);
        Block block = chain;
        if (mode == Ecb)
            loadBlock(from, block.c0, block.c1, block.c2, block.c3);
        else if (mode == Cbc)
            xorInto(block.c0, block.c1, block.c2, block.c3, from);
        if (nk == 4) {
            cipherExpanding(sbox, rcon, key, schedule, block);
            if (outBlocks > 1)
                rowKeys(schedule, nr, keys);
        } else {
            expandKeyInto(key, schedule);
            rowKeys(schedule, nr, keys);
            cipher(schedule, keys, block);
        }
        if (mode == Ofb)
            chain = block;
        if (mode == Cfb || mode == Ofb)
            xorInto(block.c0, block.c1, block.c2, block.c3, from);
        if (mode == Cbc || mode == Cfb)
            chain = block;
        storeBlock(out, block.c0, block.c1, block.c2, block.c3);
    }

    qsizetype j = 1;
    switch (mode) {
    case Ecb:
        // Blocks are independent: two at a time.
        for (; j + 1 < outBlocks; j += 2) {
            Block first, second;
            loadBlock(source(j), first.c0, first.c1, first.c2, first.c3);
            loadBlock(source(j + 1), second.c0, second.c1, second.c2, second.c3);
            cipher(schedule, keys, first, second);
            storeBlock(out + j * BlockBytes, first.c0, first.c1, first.c2, first.c3);
            storeBlock(out + (j + 1) * BlockBytes, second.c0, second.c1, second.c2, second.c3);
        }
        if (j < outBlocks) {
            Block block;
            loadBlock(source(j), block.c0, block.c1, block.c2, block.c3);
            cipher(schedule, keys, block);
            storeBlock(out + j * BlockBytes, block.c0, block.c1, block.c2, block.c3);
        }
        break;
    case Cbc:
        for (; j < outBlocks; ++j) {
            xorInto(chain.c0, chain.c1, chain.c2, chain.c3, source(j));
            cipher(schedule, keys, chain);
            storeBlock(out + j * BlockBytes, chain.c0, chain.c1, chain.c2, chain.c3);
        }
        break;
    case Cfb:
        for (; j < outBlocks; ++j) {
            cipher(schedule, keys, chain);
            xorInto(chain.c0, chain.c1, chain.c2, chain.c3, source(j));
            storeBlock(out + j * BlockBytes, chain.c0, chain.c1, chain.c2, chain.c3);
        }
        break;
    case Ofb:
        for (; j < outBlocks; ++j) {
            cipher(schedule, keys, chain);
            Block block = chain;
            xorInto(block.c0, block.c1, block.c2, block.c3, source(j));
            storeBlock(out + j * BlockBytes, block.c0, block.c1, block.c2, block.c3);
        }
        break;
    }

    state = nullptr;
    return result;
}

QByteArray AESCodec::decode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv)
{
    if (mode != Ecb && mode != Cbc && mode != Cfb && mode != Ofb)
        return QByteArray();
    if (mode != Ecb && iv.size() != blockLength)
        return QByteArray();

    uchar schedule[MaxScheduleBytes];
    if (!expandKeyInto(key, schedule))
        return QByteArray();

    // Ecb and Cbc decrypt whole blocks only; a partial last block would make
    // the inverse cipher read and write past the text.
    const qsizetype length = rawText.size();
    const int rest = int(length % BlockBytes);
    if ((mode == Ecb || mode == Cbc) && rest != 0)
        return QByteArray();
    if (length == 0)
        return QByteArray();

    QByteArray result(length, Qt::Uninitialized);
    state = &result;
    const auto *in = reinterpret_cast<const uchar *>(rawText.constData());
    auto *out = reinterpret_cast<uchar *>(result.data());
    const qsizetype wholeBlocks = length / BlockBytes;

    // The chain: the previous cipher block in Cbc and Cfb, the keystream
    // block in Ofb; the IV at first.
    Block chain = {0, 0, 0, 0};
    if (mode != Ecb)
        loadBlock(reinterpret_cast<const uchar *>(iv.constData()), chain.c0, chain.c1, chain.c2,
                  chain.c3);

    // Ecb, Cbc and Cfb decrypt blocks that depend on the cipher text alone,
    // so they go two at a time after a first block on its own when the count
    // is odd (a one-block call then takes the plain path).
    qsizetype j = 0;
    quint32 keys[MaxScheduleBytes / 4];
    rowKeys(schedule, nr, keys);
    switch (mode) {
    case Ecb:
        if (wholeBlocks % 2) {
            Block block;
            loadBlock(in, block.c0, block.c1, block.c2, block.c3);
            invCipher(schedule, keys, block);
            storeBlock(out, block.c0, block.c1, block.c2, block.c3);
            j = 1;
        }
        for (; j < wholeBlocks; j += 2) {
            const uchar *from = in + j * BlockBytes;
            Block first, second;
            loadBlock(from, first.c0, first.c1, first.c2, first.c3);
            loadBlock(from + BlockBytes, second.c0, second.c1, second.c2, second.c3);
            invCipher(schedule, keys, first, second);
            storeBlock(out + j * BlockBytes, first.c0, first.c1, first.c2, first.c3);
            storeBlock(out + (j + 1) * BlockBytes, second.c0, second.c1, second.c2, second.c3);
        }
        break;
    case Cbc:
        // Pj = D(Cj) ^ Cj-1, with the IV for C0.
        if (wholeBlocks % 2) {
            Block block;
            loadBlock(in, block.c0, block.c1, block.c2, block.c3);
            invCipher(schedule, keys, block);
            block.c0 ^= chain.c0;
            block.c1 ^= chain.c1;
            block.c2 ^= chain.c2;
            block.c3 ^= chain.c3;
            storeBlock(out, block.c0, block.c1, block.c2, block.c3);
            j = 1;
        }
        for (; j < wholeBlocks; j += 2) {
            const uchar *from = in + j * BlockBytes;
            Block first, second;
            loadBlock(from, first.c0, first.c1, first.c2, first.c3);
            loadBlock(from + BlockBytes, second.c0, second.c1, second.c2, second.c3);
            invCipher(schedule, keys, first, second);
            if (j == 0) {
                first.c0 ^= chain.c0;
                first.c1 ^= chain.c1;
                first.c2 ^= chain.c2;
                first.c3 ^= chain.c3;
            } else {
                xorInto(first.c0, first.c1, first.c2, first.c3, from - BlockBytes);
            }
            xorInto(second.c0, second.c1, second.c2, second.c3, from);
            storeBlock(out + j * BlockBytes, first.c0, first.c1, first.c2, first.c3);
            storeBlock(out + (j + 1) * BlockBytes, second.c0, second.c1, second.c2, second.c3);
        }
        break;
    case Cfb:
        // Pj = Cj ^ E(Cj-1), with the IV for C0; the chain ends as the last
        // whole cipher block, for a shorter last piece.
        if (wholeBlocks % 2) {
            cipher(schedule, keys, chain);
            xorInto(chain.c0, chain.c1, chain.c2, chain.c3, in);
            storeBlock(out, chain.c0, chain.c1, chain.c2, chain.c3);
            loadBlock(in, chain.c0, chain.c1, chain.c2, chain.c3);
            j = 1;
        }
        for (; j < wholeBlocks; j += 2) {
            const uchar *from = in + j * BlockBytes;
            Block first = chain, second;
            loadBlock(from, second.c0, second.c1, second.c2, second.c3);
            loadBlock(from + BlockBytes, chain.c0, chain.c1, chain.c2, chain.c3);
            cipher(schedule, keys, first, second);
            xorInto(first.c0, first.c1, first.c2, first.c3, from);
            xorInto(second.c0, second.c1, second.c2, second.c3, from + BlockBytes);
            storeBlock(out + j * BlockBytes, first.c0, first.c1, first.c2, first.c3);
            storeBlock(out + (j + 1) * BlockBytes, second.c0, second.c1, second.c2, second.c3);
        }
        break;
    case Ofb:
        for (; j < wholeBlocks; ++j) {
            cipher(schedule, keys, chain);
            Block block = chain;
            xorInto(block.c0, block.c1, block.c2, block.c3, in + j * BlockBytes);
            storeBlock(out + j * BlockBytes, block.c0, block.c1, block.c2, block.c3);
        }
        break;
    }

    // A shorter last piece in Cfb and Ofb takes as many keystream bytes.
    if (rest != 0) {
        cipher(schedule, keys, chain);
        uchar keystream[BlockBytes];
        storeBlock(keystream, chain.c0, chain.c1, chain.c2, chain.c3);
        // byteXor stops at the shorter operand: exactly the piece's length.
        const uchar *piece = in + wholeBlocks * BlockBytes;
        const QByteArray plain = byteXor(
                QByteArray::fromRawData(reinterpret_cast<const char *>(piece), rest),
                QByteArray::fromRawData(reinterpret_cast<const char *>(keystream), BlockBytes));
        std::memcpy(out + wholeBlocks * BlockBytes, plain.constData(), rest);
    }

    state = nullptr;
    return result;
}

QByteArray AESCodec::removePadding(const QByteArray &rawText)
{
    return RemovePadding(rawText, padding);
}

QByteArray AESCodec::printArray(unsigned char *bytes, int size)
{
    if (!bytes || size <= 0)
        return QByteArray();
    return QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), size).toHex();
}

// Inline: exported members are otherwise called through the PLT even from
// inside the library.
Q_ALWAYS_INLINE QByteArray AESCodec::getPadding(int currSize, int alignment)
{
    if (alignment <= 0)
        return QByteArray();

    // In 64 bits, so that no size can overflow the subtraction.
    const qint64 missing = (qint64(alignment) - qint64(currSize) % alignment) % alignment;
    if (alignment == BlockBytes) {
        switch (padding) {
        case Pkcs7: {
            const int count = missing > 0 ? int(missing) : BlockBytes;
            return QByteArray::fromRawData(blockPadding.pkcs7[count], count);
        }
        case Iso:
            return QByteArray::fromRawData(blockPadding.iso, int(missing));
        default:
            return QByteArray::fromRawData(blockPadding.zero, int(missing));
        }
    }
    switch (padding) {
    case Pkcs7: {
        const qint64 count = missing > 0 ? missing : alignment;
        return QByteArray(count, char(count));
    }
    case Iso: {
        if (missing < 1)
            return QByteArray();
        QByteArray bytes(missing, '\0');
        bytes[0] = char(0x80);
        return bytes;
    }
    case Zero:
    default:
        return QByteArray(missing, '\0');
    }
}

QByteArray AESCodec::byteXor(const QByteArray &a, const QByteArray &b)
{
    const qsizetype length = qMin(a.size(), b.size());
    QByteArray result(length, Qt::Uninitialized);
    for (qsizetype k = 0; k < length; ++k)
        result[k] = char(a.at(k) ^ b.at(k));
    return result;
}
