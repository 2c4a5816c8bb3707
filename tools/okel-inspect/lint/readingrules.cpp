#include "rulesshared_p.h"

#include "bundlevocabulary_p.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>

#include <cstring>
#include <optional>

// The rules on a file as a whole: what its bytes are (a property list, UTF-16
// without a byte-order mark, bytes that are not UTF-8), its line ends, and
// what keeps the dealer from opening it.
namespace OkelLint::Rules {

namespace {

// Offset of the first byte that is not valid UTF-8, or -1.
qsizetype invalidUtf8At(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII, most of a file, eight bytes at a time.
        while (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, data + i, sizeof word);
            if (word & 0x8080808080808080u)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char lead = data[i];
        int length = 0;
        char32_t minimum = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            length = 2; minimum = 0x80; value = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3; minimum = 0x800; value = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4; minimum = 0x10000; value = lead & 0x07;
        } else {
            return i;
        }
        if (i + length > size)
            return i;
        for (int k = 1; k < length; ++k) {
            if ((data[i + k] & 0xc0) != 0x80)
                return i;
            value = (value << 6) | (data[i + k] & 0x3f);
        }
        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return i;
        i += length;
    }
    return -1;
}

qsizetype entriesIn(QStringView text)
{
    qsizetype entries = 0;
    OkelStringsFile::forEachMatch(text, [&entries](const OkelStringsFile::Match &match) {
        entries += match.isEntry;
    });
    return entries;
}

// How carriage returns end the lines of a file, as the dealer's decoding
// reads it before it drops them.
enum class CrLineEnds {
    None,  // none, or only before line feeds or where no text follows
    Only,  // every line end is a CR: classic Mac OS
    Mixed, // some lines end in a CR, others in a line feed
};

// A CR not before a line feed that stands between text on both sides joins
// two lines the author wrote into one that the dealer reads. Only a file
// with a CR byte is decoded again.
CrLineEnds crLineEndsOf(QByteArrayView bytes)
{
    if (!bytes.contains('\r'))
        return CrLineEnds::None;
    const QStringConverter::Encoding encoding =
            QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    const QString raw = decoder.decode(bytes);
    bool textBefore = false; // on this line, before the last lone CR
    bool loneCr = false;     // a lone CR after text on this line
    bool joins = false;
    for (qsizetype i = 0; i < raw.size() && !joins; ++i) {
        const QChar c = raw.at(i);
        if (c == u'\n') {
            textBefore = false;
            loneCr = false;
        } else if (c == u'\r') {
            if (i + 1 < raw.size() && raw.at(i + 1) == u'\n')
                continue;
            loneCr = loneCr || textBefore;
        } else if (!c.isSpace()) {
            joins = loneCr;
            textBefore = true;
        }
    }
    if (!joins)
        return CrLineEnds::None;
    return raw.contains(u'\n') ? CrLineEnds::Mixed : CrLineEnds::Only;
}

// UTF-16 without a byte-order mark, told by its structure: decoded as UTF-16
// it holds entries where as UTF-8 (`text`) it holds none. Every double quote
// of UTF-16 text has a zero byte beside it, so only a text with U+0000 in it
// is decoded again. A file of Apple's keys alone holds no entry of the
// dealer's form: mostly ASCII text with a zero in every other byte tells it.
QString utf16WithoutMark(QByteArrayView bytes, QStringView text)
{
    if (bytes.size() < 2 || !text.contains(QChar(0)) || entriesIn(text) > 0)
        return QString();
    for (const auto encoding : { QStringConverter::Utf16LE, QStringConverter::Utf16BE }) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        const QString utf16 = decoder.decode(bytes);
        if (entriesIn(utf16) > 0)
            return encoding == QStringConverter::Utf16LE ? QStringLiteral("UTF-16LE")
                                                         : QStringLiteral("UTF-16BE");
    }
    const qsizetype pairs = qMin<qsizetype>(bytes.size(), 1024) / 2;
    qsizetype little = 0;
    qsizetype big = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        const char first = bytes.at(2 * i);
        const char second = bytes.at(2 * i + 1);
        if (first != 0 && second == 0)
            ++little;
        else if (first == 0 && second != 0)
            ++big;
    }
    if (2 * little > pairs)
        return QStringLiteral("UTF-16LE");
    if (2 * big > pairs)
        return QStringLiteral("UTF-16BE");
    return QString();
}

// An XML property list, as Xcode writes when asked to, or as a plist put in
// the wrong place: the dealer's keys in it, as <key>BuyURL</key>, up to a few.
std::optional<QStringList> xmlPlistKeys(QStringView text)
{
    const QStringView start = text.trimmed();
    if (!start.startsWith(u"<?xml") && !start.startsWith(u"<!DOCTYPE plist")
        && !start.startsWith(u"<plist"))
        return std::nullopt;
    QStringList keys;
    for (QStringView key : OkelBundle::recognisedKeys()) {
        if (text.contains(QStringLiteral("<key>%1</key>").arg(key)))
            keys.append(key.toString());
    }
    return keys;
}

QString encodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8 with byte-order mark");
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return QStringLiteral("UTF-32LE");
    if (bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return QStringLiteral("UTF-32BE");
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16LE");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16BE");
    return QStringLiteral("UTF-8");
}

// Property lists and UTF-16 read as UTF-8, which the dealer reads nothing from.
bool checkFormat(QByteArrayView bytes, QStringView text, QString *encoding, Collector *findings)
{
    if (bytes.startsWith("bplist")) {
        *encoding = QStringLiteral("binary property list");
        const QByteArrayView magic = bytes.first(qMin<qsizetype>(8, bytes.size()));
        findings->add(1, Severity::Error, "binary-plist",
                      QStringLiteral("a binary property list (%1), as Xcode writes when it "
                                     "compiles string files; the dealer reads nothing from it: "
                                     "have the build keep string files as text "
                                     "(STRINGS_FILE_OUTPUT_ENCODING)")
                              .arg(QString::fromLatin1(magic)));
        return true;
    }
    if (const auto keys = xmlPlistKeys(text)) {
        *encoding = QStringLiteral("XML property list");
        QString held;
        if (!keys->isEmpty()) {
            held = QStringLiteral(" (it holds %1)")
                           .arg(keys->size() > 3 ? keys->first(3).join(QStringLiteral(", "))
                                                           + QStringLiteral(", ...")
                                                 : keys->join(QStringLiteral(", ")));
        }
        findings->add(1, Severity::Error, "xml-plist",
                      QStringLiteral("an XML property list, not a string file; the dealer reads "
                                     "nothing from it%1: write its entries as \"Key\" = "
                                     "\"Value\"; lines")
                              .arg(held));
        return true;
    }
    if (*encoding != u"UTF-8")
        return false;
    const QString utf16 = utf16WithoutMark(bytes, text);
    if (utf16.isEmpty())
        return false;
    *encoding = utf16 + QStringLiteral(" without byte-order mark");
    findings->add(1, Severity::Error, "utf16-without-bom",
                  QStringLiteral("%1 without a byte-order mark; the dealer decodes it as "
                                 "UTF-8 and reads nothing from it: save it with a "
                                 "byte-order mark, or as UTF-8")
                          .arg(utf16));
    return true;
}

void checkUtf8(QByteArrayView bytes, QString *encoding, Collector *findings)
{
    const qsizetype at = invalidUtf8At(bytes);
    if (at < 0)
        return;
    *encoding = QStringLiteral("not UTF-8");
    findings->add(int(bytes.first(at).count('\n')) + 1, Severity::Warning, "invalid-utf8",
                  QStringLiteral("not valid UTF-8 (byte 0x%1) and no UTF-16 or UTF-32 "
                                 "byte-order mark; the dealer decodes it as UTF-8, so "
                                 "such bytes become U+FFFD: save the file as UTF-8")
                          .arg(QString::number(quint8(bytes.at(at)), 16).toUpper()
                                       .rightJustified(2, u'0')));
}

// Line ends are a fault of the file: the lines the dealer sees are not
// the ones the author wrote, so their findings would name wrong causes.
bool checkLineEnds(QByteArrayView bytes, QStringView text, Collector *findings)
{
    const CrLineEnds crLineEnds = crLineEndsOf(bytes);
    if (crLineEnds == CrLineEnds::Only) {
        findings->add(1, Severity::Error, "cr-line-ends", [&] {
            QString reads = QStringLiteral("so it reads nothing");
            OkelStringsFile::forEachMatch(text, [&](const OkelStringsFile::Match &match) {
                if (match.isEntry) {
                    reads = QStringLiteral("so it reads no more than %1 = %2")
                                    .arg(quoted(match.key), quoted(match.value));
                }
            });
            return QStringLiteral("CR line ends (classic Mac OS): the dealer reads the whole "
                                  "file as one line, %1: save it with LF line ends")
                    .arg(reads);
        });
        return true;
    }
    if (crLineEnds == CrLineEnds::Mixed) {
        findings->add(1, Severity::Error, "cr-line-ends",
                      QStringLiteral("CR line ends (classic Mac OS) beside LF ones: the dealer "
                                     "reads each line that ends in a CR together with the "
                                     "next as one line: save it with LF line ends"));
        return true;
    }
    return false;
}

} // namespace

bool checkWholeFile(QByteArrayView bytes, QStringView text, QString *encoding,
                    Collector *findings)
{
    *encoding = encodingOf(bytes);
    if (checkFormat(bytes, text, encoding, findings))
        return true;
    if (encoding->startsWith(u"UTF-8"))
        checkUtf8(bytes, encoding, findings);
    return checkLineEnds(bytes, text, findings);
}

} // namespace OkelLint::Rules

namespace OkelLint {

std::optional<Finding> checkFileStatus(OkelStringsFile::Status status)
{
    switch (status) {
    case OkelStringsFile::Status::NotRegularFile:
        return Finding { 0, Severity::Error, QStringLiteral("not-a-file"),
                         QStringLiteral("not a regular file (a FIFO, a device or a socket); the "
                                        "dealer never opens it and takes the language as "
                                        "missing") };
    case OkelStringsFile::Status::TooLarge:
        return Finding { 0, Severity::Error, QStringLiteral("too-large"),
                         QStringLiteral("larger than %1 MiB; the dealer reads nothing from it and "
                                        "takes the language as missing")
                                 .arg(OkelStringsFile::sizeLimit / (1024 * 1024)) };
    case OkelStringsFile::Status::Read:
    case OkelStringsFile::Status::Missing:
    case OkelStringsFile::Status::Unreadable:
        break;
    }
    return std::nullopt;
}

} // namespace OkelLint
