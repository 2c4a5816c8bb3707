#ifndef AESCODEC_H
#define AESCODEC_H

#include "okel_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

/**
 * \file
 * The AES codec, AESCodec.
 */

/**
 * AES (128-, 192- and 256-bit keys) for whole byte arrays in the ECB, CBC,
 * CFB-128 and OFB modes, with zero, PKCS #7 or ISO/IEC 7816-4 padding.
 *
 * The key size, mode and padding are fixed at construction; every call takes
 * the key and the IV, works on the whole text in memory, leaves its
 * arguments unchanged and starts afresh from the IV. The static forms
 * (Crypt(), Decrypt(), ExpandKey(), RemovePadding()) do the same in one call.
 *
 * A refused call returns an empty array: a key shorter than the key size,
 * #Cbc, #Cfb or #Ofb without an IV of exactly 16 bytes, an unknown mode, or
 * #Ecb or #Cbc cipher text that is not whole blocks. A longer key acts as its
 * first 16, 24 or 32 bytes. decode() never removes padding; call
 * removePadding() with the same kind afterwards.
 *
 * The codec gives confidentiality only: there is no authentication, and a
 * wrong key or IV yields meaningless bytes without an error. It is not
 * constant-time: its table look-ups depend on the key and the text.
 *
 * Threads: one object serves one call at a time; separate objects, and the
 * static forms, which build their own, may run on several threads at once.
 */
// A QObject without a meta-object of its own (no Q_OBJECT), on purpose: the
// codec has no signals, slots or properties, and its class name is QObject's.
class OKEL_EXPORT AESCodec : public QObject
{
public:
    // Fixed underlying types, so that any int cast to them is a defined
    // value that the codec can refuse or map.

    /// The key size. Any other value works as #Aes128.
    enum Aes : int {
        Aes128 = 0, ///< 16-byte key, 10 rounds.
        Aes192 = 1, ///< 24-byte key, 12 rounds.
        Aes256 = 2  ///< 32-byte key, 14 rounds.
    };

    /// The block mode. Any other value makes every encode() and decode() call empty.
    enum Mode : int {
        Ecb = 0, ///< Electronic codebook: every block on its own. The IV is ignored and may be empty.
        Cbc = 1, ///< Cipher block chaining; the IV is 16 bytes.
        Cfb = 2, ///< Cipher feedback with 16-byte segments; the IV is 16 bytes. A cipher text may end in a shorter piece.
        Ofb = 3  ///< Output feedback; the IV is 16 bytes. A cipher text may end in a shorter piece.
    };

    /**
     * The padding that brings a text to whole 16-byte blocks. Any other value
     * pads as #Zero and is never removed.
     */
    enum Padding : int {
        Zero = 0,  ///< 0x00 bytes up to the next whole block, none for whole blocks. Removal drops every trailing 0x00, the text's own too.
        Pkcs7 = 1, ///< n bytes of value n (PKCS #7); a text of whole blocks gains a block of sixteen 0x10 bytes.
        Iso = 2    ///< 0x80 and then 0x00 bytes up to the next whole block (ISO/IEC 7816-4); nothing for a text of whole blocks.
    };

    /// A codec of the given key size, mode and padding; the configuration is fixed for its life.
    AESCodec(Aes level, Mode mode, Padding padding);
    ~AESCodec() override;

    /// encode() by a codec of its own: \a rawText padded and encrypted.
    static QByteArray Crypt(Aes level, Mode mode, const QByteArray &rawText,
                            const QByteArray &key, const QByteArray &iv, Padding padding);
    /// decode() by a codec of its own: the plain text with its padding still on, whatever \a padding is.
    static QByteArray Decrypt(Aes level, Mode mode, const QByteArray &rawText,
                              const QByteArray &key, const QByteArray &iv, Padding padding);
    /// expandKey() by a codec of its own; only \a level counts.
    static QByteArray ExpandKey(Aes level, Mode mode, const QByteArray &key);
    /**
     * \a rawText without padding of the kind \a padding. #Zero drops every
     * trailing 0x00; #Pkcs7 drops as many bytes as the last byte says, when
     * that is 1 to 127 and no more than the text's length, without checking
     * them; #Iso cuts before the last byte that is not 0x00 when that byte is
     * 0x80. Otherwise the text comes back unchanged.
     */
    static QByteArray RemovePadding(const QByteArray &rawText, Padding padding);

    /**
     * \a rawText padded with the codec's kind and encrypted: always whole
     * blocks. Empty when the call is refused, and for an empty text with
     * #Zero or #Iso.
     */
    QByteArray encode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv);
    /// \a rawText decrypted, with its padding still on; empty when the call is refused or the text is empty.
    QByteArray decode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv);
    /// RemovePadding() with the codec's padding kind.
    QByteArray removePadding(const QByteArray &rawText);
    /**
     * The key schedule of FIPS-197 (176, 208 or 240 bytes), followed by any
     * key bytes beyond the key size; empty for a key shorter than the key
     * size.
     */
    QByteArray expandKey(const QByteArray &key);
    /// The \a size bytes at \a bytes as lower-case hexadecimal text, without separators; empty for a null pointer or a size below 1.
    QByteArray printArray(unsigned char *bytes, int size);

private:
    bool expandKeyInto(const QByteArray &key, uchar *schedule) const;
    // One block, or two at once, each given by its columns; rowKeys holds
    // the middle rounds' keys laid out by rows (see the source).
    template <typename... Blocks>
    void cipher(const uchar *schedule, const quint32 *rowKeys, Blocks &...blocks) const;
    template <typename... Blocks>
    void invCipher(const uchar *schedule, const quint32 *rowKeys, Blocks &...blocks) const;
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
