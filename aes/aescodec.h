#ifndef AESCODEC_H
#define AESCODEC_H

#include "okel_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

// AES (128-, 192- and 256-bit keys) for whole byte arrays in the ECB, CBC,
// CFB-128 and OFB modes, with zero, PKCS #7 or ISO/IEC 7816-4 padding.
//
// A refused call returns an empty array: a key shorter than the key size,
// a chained mode without a 16-byte IV, an unknown mode, or an Ecb/Cbc cipher
// text that is not whole blocks. decode() never removes padding; call
// removePadding() with the same kind afterwards. One object serves one call
// at a time; the static forms build their own object and may run on several
// threads at once.
//
// A QObject without a meta-object of its own (no Q_OBJECT), on purpose: the
// codec has no signals, slots or properties, and its class name is QObject's.
class OKEL_EXPORT AESCodec : public QObject
{
public:
    // Fixed underlying types, so that any int cast to them is a defined
    // value that the codec can refuse or map.
    enum Aes : int {
        Aes128 = 0,
        Aes192 = 1,
        Aes256 = 2
    };

    enum Mode : int {
        Ecb = 0,
        Cbc = 1,
        Cfb = 2,
        Ofb = 3
    };

    enum Padding : int {
        Zero = 0,
        Pkcs7 = 1,
        Iso = 2
    };

    AESCodec(Aes level, Mode mode, Padding padding);
    ~AESCodec() override;

    static QByteArray Crypt(Aes level, Mode mode, const QByteArray &rawText,
                            const QByteArray &key, const QByteArray &iv, Padding padding);
    static QByteArray Decrypt(Aes level, Mode mode, const QByteArray &rawText,
                              const QByteArray &key, const QByteArray &iv, Padding padding);
    static QByteArray ExpandKey(Aes level, Mode mode, const QByteArray &key);
    static QByteArray RemovePadding(const QByteArray &rawText, Padding padding);

    QByteArray encode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv);
    QByteArray decode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv);
    QByteArray removePadding(const QByteArray &rawText);
    QByteArray expandKey(const QByteArray &key);
    QByteArray printArray(unsigned char *bytes, int size);

private:
    // The 4x4 state while a block is transformed: column c holds the bytes
    // of rows 0..3 in its bits 0..7, 8..15, 16..23 and 24..31. The columns
    // are named, not indexed, so that every build keeps them in registers.
    struct Block
    {
        quint32 c0;
        quint32 c1;
        quint32 c2;
        quint32 c3;
    };

    bool expandKeyInto(const QByteArray &key, uchar *schedule) const;
    void cipher(const uchar *expandedKey, Block &block) const;
    void invCipher(const uchar *expandedKey, Block &block) const;
    // Two independent blocks at once, round by round, so that the look-ups
    // of one overlap the arithmetic of the other.
    void cipher2(const uchar *expandedKey, Block &first, Block &second) const;
    // The round keys laid out by rows: see rowKeys() in the source.
    void invCipher2(const quint32 *rowKeys, Block &first, Block &second) const;
    void cipherExpanding(const QByteArray &key, uchar *expandedKey, Block &block) const;
    void addRoundKey(const uchar *roundKey, Block &block) const;
    // SubBytes with ShiftRows, and InvShiftRows with InvSubBytes, in one
    // pass each: every byte is read from the column that the shift moves it
    // from.
    void subBytes(Block &block) const;
    void invSubBytes(Block &block) const;
    // MixColumns followed by AddRoundKey with the given round key.
    void mixColumns(Block &block, const Block &roundKey) const;
    static Block loadRoundKey(const uchar *roundKey);
    void invMixColumns(Block &block) const;
    QByteArray getPadding(int currSize, int alignment);
    QByteArray byteXor(const QByteArray &a, const QByteArray &b);

    qint32 nb;
    qint32 blockLength;
    Aes keySize;
    Mode mode;
    qint32 nk;
    qint32 keyLength;
    qint32 nr;
    qint32 expandedKeyLength;
    Padding padding;
    // The array being transformed during encode/decode, else null. Written and
    // never read: it is kept for the class's layout, which hosts built
    // against this header share.
    QByteArray *state;
    quint8 sbox[256];
    quint8 invSbox[256];
    quint8 rcon[14];
};

#endif // AESCODEC_H
