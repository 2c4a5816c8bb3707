#ifndef AESPADDING_H
#define AESPADDING_H

#include <okel/aescodec.h>

#include <QtCore/QByteArray>

// The padding rules written out independently of the codec, for the tests
// and fuzz targets that hold the codec against OpenSSL.
inline QByteArray padded(const QByteArray &text, AESCodec::Padding padding)
{
    const int missing = (16 - int(text.size() % 16)) % 16;
    switch (padding) {
    case AESCodec::Pkcs7: {
        const int count = missing ? missing : 16;
        return text + QByteArray(count, char(count));
    }
    case AESCodec::Iso:
        return missing ? text + char(0x80) + QByteArray(missing - 1, '\0') : text;
    default:
        return text + QByteArray(missing, '\0');
    }
}

#endif // AESPADDING_H
