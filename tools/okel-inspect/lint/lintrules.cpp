#include "lintrules_p.h"

#include "bundlevocabulary_p.h"
#include "openablelink_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QHash>
#include <QtCore/QMetaEnum>
#include <QtCore/QStringDecoder>

#include <QtCore/qalgorithms.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>

// As in the dealer's reader: every x86-64 processor has SSE2, though MSVC
// never says so.
#if defined(__SSE2__) || ((defined(_M_X64) || defined(_M_AMD64)) && !defined(_M_ARM64EC))
#  define OKEL_LINT_HAVE_SSE2
#  include <emmintrin.h>
#endif

namespace OkelLint {

namespace {

// How much a line matters to the dealer, and so how its findings are told.
enum class Concern {
    Dealer,    // the dealer's own keys and near misses of them: as they are
    OtherLink, // links under other keys, which other tools read: notes
    OtherUse,  // Apple's keys, document types, UI strings: summarized
};

// Keeps up to `limit` findings shown, and as many summarized; the one shown
// after them ends the file's check. Summarized findings are counted by line
// for the bundle's one "other-uses" note. A message is given as a function
// that makes it, called only for a finding that is kept: a file of many
// entries the dealer does not use is counted, not written out.
class Collector
{
public:
    Collector(Scope reported, qsizetype findingLimit) : scope(reported), limit(findingLimit) {}

    bool stopped() const { return full; }

    // `message` is the text, or a function returning it.
    template <typename Message>
    void add(int line, Severity severity, const char *check, Message &&message,
             Concern concern = Concern::Dealer)
    {
        if (full)
            return;
        if (concern == Concern::OtherUse && scope == Scope::DealerUse) {
            if (line != lastSummarizedLine) {
                ++summarizedLines;
                lastSummarizedLine = line;
            }
            if (summarizedKept < limit) {
                ++summarizedKept;
                findings.append({ line, severity, QString::fromLatin1(check), textOf(message),
                                  true });
            }
            return;
        }
        if (concern == Concern::OtherLink)
            severity = Severity::Note;
        if (shown >= limit) {
            findings.append({ line, Severity::Error, QStringLiteral("too-many-findings"),
                              QStringLiteral("more than %1 findings; the lint stops checking "
                                             "this file here")
                                      .arg(limit) });
            full = true;
            return;
        }
        ++shown;
        findings.append({ line, severity, QString::fromLatin1(check), textOf(message) });
    }

    void takeInto(FileCheck *result)
    {
        result->findings = std::move(findings);
        result->summarizedLines = summarizedLines;
    }

private:
    template <typename Message>
    static QString textOf(Message &&message)
    {
        if constexpr (std::is_invocable_v<Message>)
            return message();
        else
            return message;
    }

    QList<Finding> findings;
    Scope scope;
    qsizetype limit;
    qsizetype shown = 0;
    qsizetype summarizedKept = 0;
    qsizetype summarizedLines = 0;
    int lastSummarizedLine = -1;
    bool full = false;
};

// File text in a message, in double quotes and cut to quoteLimit characters
// (never inside a surrogate pair), so that one long line cannot make the
// output long.
QStringView cutShort(QStringView text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    qsizetype cut = longest;
    if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.first(cut);
}

QString quoted(QStringView text, qsizetype longest = quoteLimit)
{
    const QStringView shown = cutShort(text, longest);
    return u'"' + shown.toString()
            + (shown.size() < text.size() ? QStringLiteral("\"...") : QStringLiteral("\""));
}

int linkKindOf(QStringView key)
{
    const OkelBundle::KeyMeaning meaning = OkelBundle::meaningOf(key);
    return meaning.role == OkelBundle::KeyRole::Link ? meaning.linkKind : -1;
}

QString missingTarget(const QString &known)
{
    const int kind = linkKindOf(known);
    if (kind >= 0)
        return QStringLiteral("it gives %1 no address").arg(linkKindName(kind));
    if (known == u"HasAgent")
        return QStringLiteral("it does not set the agent flag");
    return QStringLiteral("it does not set %1").arg(quoted(known));
}

// QStringView::trimmed() in place: called for every entry, where the
// out-of-line call costs more than the few characters it looks at.
QStringView trimmedInline(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    while (end > begin && text.at(end - 1).isSpace())
        --end;
    return text.sliced(begin, end - begin);
}

// Whether two characters are equal as Qt::CaseInsensitive compares them:
// ASCII letters in place, anything else by its case folding.
bool equalFolded(QChar a, QChar b)
{
    if (a == b)
        return true;
    const char16_t x = a.unicode();
    const char16_t y = b.unicode();
    if (x < 0x80 && y < 0x80)
        return (x | 0x20) == (y | 0x20) && (x | 0x20) >= u'a' && (x | 0x20) <= u'z';
    return a.toCaseFolded() == b.toCaseFolded();
}

bool startsWithFolded(QStringView text, QStringView start)
{
    if (text.size() < start.size())
        return false;
    for (qsizetype i = 0; i < start.size(); ++i) {
        if (!equalFolded(text.at(i), start.at(i)))
            return false;
    }
    return true;
}

bool endsWithFolded(QStringView text, QStringView end)
{
    return text.size() >= end.size() && startsWithFolded(text.last(end.size()), end);
}

// Whether `key`, of `letters` characters other than spaces, is `known` but
// for letter case and spaces. Run on every entry, so it compares in place
// instead of making a copy without spaces.
bool missesOnlyByCaseOrSpaces(QStringView key, qsizetype letters, QStringView known)
{
    if (letters != known.size())
        return false;
    qsizetype at = 0;
    for (const QChar c : known) {
        while (key.at(at) == u' ')
            ++at;
        if (!equalFolded(key.at(at++), c))
            return false;
    }
    return true;
}

// The dealer's keys by their size, so that a key is compared with those of
// its own size only: every entry of a file is looked up.
struct KnownKeys
{
    static constexpr qsizetype longest = 32;
    qsizetype shortest = 0;
    qsizetype longestKey = 0;
    QList<QStringView> bySize[longest + 1];

    KnownKeys()
    {
        const QList<QStringView> known = OkelBundle::recognisedKeys();
        shortest = longest;
        for (QStringView key : known) {
            Q_ASSERT(key.size() <= longest);
            bySize[key.size()].append(key);
            shortest = qMin(shortest, key.size());
            longestKey = qMax(longestKey, key.size());
        }
    }
};

const KnownKeys &knownKeys()
{
    static const KnownKeys keys;
    return keys;
}

// OkelBundle::meaningOf(), asked only of a key that is one of the dealer's.
OkelBundle::KeyMeaning meaningOfKey(QStringView key)
{
    const KnownKeys &known = knownKeys();
    if (key.size() > known.longestKey)
        return {};
    for (QStringView candidate : known.bySize[key.size()]) {
        if (candidate.front() == key.front() && candidate == key)
            return OkelBundle::meaningOf(key);
    }
    return {};
}

// The recognised key that `key` misses only by letter case or spaces, or an
// empty view.
QStringView nearMissOf(QStringView key)
{
    const KnownKeys &known = knownKeys();
    // Most keys are rejected by their size alone.
    if (key.size() < known.shortest)
        return QStringView();
    qsizetype letters = key.size();
    for (const QChar c : key)
        letters -= c == u' ';
    if (letters < known.shortest || letters > known.longestKey)
        return QStringView();
    for (QStringView candidate : known.bySize[letters]) {
        if (missesOnlyByCaseOrSpaces(key, letters, candidate))
            return candidate;
    }
    return QStringView();
}

// Keys that localise the application's own Info.plist, the file's first use;
// they are no links, though the dealer stores them with the other links.
bool isApplePropertyKey(QStringView key)
{
    if (key.size() <= 2)
        return false;
    const QChar first = key.at(0);
    const QChar second = key.at(1);
    return ((first == u'C' && second == u'F') || (first == u'N' && second == u'S'))
            && key.at(2).isUpper();
}

bool isLinkLike(QStringView key, QStringView value)
{
    const QStringView text = trimmedInline(value);
    return endsWithFolded(trimmedInline(key), u"URL") || startsWithFolded(text, u"http://")
            || startsWithFolded(text, u"https://");
}

// Whether a line with this key and value can matter to a host: the dealer's
// own keys and near misses of them; links, which hosts may reach as
// LinkOther but which are mostly other tools' (SUFeedURL, DonationURL).
// Real files are mostly Apple's keys, document-type names and UI strings.
Concern concernOf(const OkelBundle::KeyMeaning &meaning, QStringView nearMiss, QStringView key,
                  QStringView value)
{
    if (meaning.role != OkelBundle::KeyRole::Other || !nearMiss.isEmpty())
        return Concern::Dealer;
    return isLinkLike(key, value) ? Concern::OtherLink : Concern::OtherUse;
}

Concern concernOf(QStringView key, QStringView value)
{
    return concernOf(OkelBundle::meaningOf(key), nearMissOf(key), key, value);
}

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

// Which characters of a line lie inside a comment; `inBlock` carries an open
// /* over to the next line. Quotes outside comments hide comment markers, as
// in "https://...". Most lines hold no "/": they are all outside a comment,
// or all inside a block left open, and are not walked.
class LineComments
{
public:
    // `slash`: whether the line holds a "/".
    void read(QStringView line, bool *inBlock, bool slash);
    // Whether the character at `i` lies in a comment; `i` may be the line's
    // size, for its end.
    bool at(qsizetype i) const { return walked ? mask.at(i) : whole; }

private:
    QList<bool> mask; // reused from line to line
    bool walked = false;
    bool whole = false; // for a line not walked
};

void LineComments::read(QStringView line, bool *inBlock, bool slash)
{
    if (!slash) {
        walked = false;
        whole = *inBlock;
        return;
    }
    walked = true;
    mask.fill(false, line.size() + 1);
    // Written through the pointer: indexing the list checks for sharing at
    // every character.
    bool *masked = mask.data();
    bool inLineComment = false;
    bool inQuote = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < line.size() ? line.at(i + 1) : QChar();
        masked[i] = *inBlock || inLineComment;
        if (*inBlock) {
            if (c == u'*' && next == u'/') {
                masked[i + 1] = true;
                *inBlock = false;
                ++i;
            }
        } else if (inLineComment) {
            continue;
        } else if (inQuote) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inQuote = false;
        } else if (c == u'"') {
            inQuote = true;
        } else if (c == u'/' && next == u'*') {
            masked[i] = true;
            *inBlock = true;
            ++i;
            if (i < line.size())
                masked[i] = true;
        } else if (c == u'/' && next == u'/') {
            masked[i] = true;
            inLineComment = true;
        }
    }
    masked[line.size()] = *inBlock || inLineComment;
}

// What the rules need to know of a line before they look at it, found with
// its end in one pass over its characters: its first double quotes, for the
// dealer's match, and whether it holds the characters that the costlier
// rules start from. Most lines of a file hold none of them past the entry.
struct LineScan
{
    qsizetype end = 0; // offset of the line feed in the text, or the text's size
    qsizetype quotes[5] = {}; // offsets in the line
    qsizetype quoteCount = 0; // up to five
    qsizetype lastEquals = -1; // offset in the line of its last "=", or -1
    bool slash = false;
    bool backslash = false;
};

void scanLine(QStringView text, qsizetype start, LineScan *scan)
{
    const auto *data = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    constexpr qsizetype quoteRoom = qsizetype(std::size(LineScan().quotes));
    qsizetype *quotes = scan->quotes;
    qsizetype quoteCount = 0;
    qsizetype lastEquals = -1;
    bool slash = false;
    bool backslash = false;
    qsizetype end = -1;
    qsizetype i = start;
#if defined(OKEL_LINT_HAVE_SSE2)
    const __m128i lineFeeds = _mm_set1_epi16(short(u'\n'));
    const __m128i quoteMarks = _mm_set1_epi16(short(u'"'));
    const __m128i equalSigns = _mm_set1_epi16(short(u'='));
    const __m128i slashes = _mm_set1_epi16(short(u'/'));
    const __m128i backslashes = _mm_set1_epi16(short(u'\\'));
    auto maskOf = [](__m128i chunk, __m128i character) {
        // Two bits per character: the lower one of each.
        return uint(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, character))) & 0x5555u;
    };
    uint slashesSeen = 0;
    uint backslashesSeen = 0;
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const uint ends = maskOf(chunk, lineFeeds);
        // The characters before the line feed, if the chunk holds one.
        const uint before = ends != 0 ? (ends & (0u - ends)) - 1 : 0xffffu;
        // Each kind taken as a whole, so that a line of nothing but quotes
        // or "=" costs no more than any other.
        for (uint found = maskOf(chunk, quoteMarks) & before; found != 0 && quoteCount < quoteRoom;
             found &= found - 1)
            quotes[quoteCount++] = i + qCountTrailingZeroBits(found) / 2 - start;
        if (const uint found = maskOf(chunk, equalSigns) & before)
            lastEquals = i + (31 - qCountLeadingZeroBits(found)) / 2 - start;
        slashesSeen |= maskOf(chunk, slashes) & before;
        backslashesSeen |= maskOf(chunk, backslashes) & before;
        if (ends != 0) {
            end = i + qCountTrailingZeroBits(ends) / 2;
            break;
        }
    }
    slash = slashesSeen != 0;
    backslash = backslashesSeen != 0;
#endif
    for (; end < 0 && i < size; ++i) {
        switch (data[i]) {
        case u'\n':
            end = i;
            break;
        case u'"':
            if (quoteCount < quoteRoom)
                quotes[quoteCount++] = i - start;
            break;
        case u'=':
            lastEquals = i - start;
            break;
        case u'/':
            slash = true;
            break;
        case u'\\':
            backslash = true;
            break;
        default:
            break;
        }
    }
    scan->end = end < 0 ? size : end;
    scan->quoteCount = quoteCount;
    scan->lastEquals = lastEquals;
    scan->slash = slash;
    scan->backslash = backslash;
}

// A line ending in "=" is the first line of an entry spread over lines, as
// `CFBundleName =`.
bool looksLikeEntry(QStringView text)
{
    if (text.isEmpty() || !text.contains(u'='))
        return false;
    const QStringView trimmed = text.trimmed();
    return trimmed.endsWith(u';') || trimmed.endsWith(u'=') || text.contains(u'"');
}

QString describeBlank(QStringView blank)
{
    for (const QChar c : blank) {
        if (c == u'\t')
            return QStringLiteral("a tab");
    }
    for (const QChar c : blank) {
        if (c != u' ') {
            return QStringLiteral("the character U+%1")
                    .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
        }
    }
    return QString();
}

// Stray text in a message, cut shorter.
QString excerpt(QStringView text)
{
    return quoted(text, 40);
}

// A quoted or bare word of Apple's string syntax.
struct Token
{
    QStringView text; // inside the quotes, escapes as written
    bool quoted = false;
    bool closed = true;
    bool escapedQuote = false; // \" inside the quotes
};

Token readToken(QStringView text, qsizetype *at)
{
    Token token;
    qsizetype i = *at;
    if (i < text.size() && text.at(i) == u'"') {
        token.quoted = true;
        const qsizetype begin = ++i;
        while (i < text.size() && text.at(i) != u'"') {
            if (text.at(i) == u'\\' && i + 1 < text.size()) {
                token.escapedQuote = token.escapedQuote || text.at(i + 1) == u'"';
                ++i;
            }
            ++i;
        }
        token.text = text.sliced(begin, i - begin);
        token.closed = i < text.size();
        *at = token.closed ? i + 1 : i;
        return token;
    }
    const qsizetype begin = i;
    while (i < text.size() && !text.at(i).isSpace() && text.at(i) != u'=' && text.at(i) != u';'
           && text.at(i) != u'"')
        ++i;
    token.text = text.sliced(begin, i - begin);
    *at = i;
    return token;
}

// Skips blanks, keeping those that are neither spaces nor line feeds (the
// line feeds of an entry over lines are a fault of their own).
void skipBlanks(QStringView text, qsizetype *at, QString *odd)
{
    while (*at < text.size() && text.at(*at).isSpace()) {
        const QChar c = text.at(*at);
        if (c != u' ' && c != u'\n')
            odd->append(c);
        ++*at;
    }
}

// Whether what follows an entry's ";" is blanks or a comment, or nothing.
bool endsEntry(QStringView rest)
{
    const QStringView trimmed = rest.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(u"//") || trimmed.startsWith(u"/*");
}

// Whether bare text holds the start of a comment: "/*", or "//" at its start
// or after a blank (an address's "https://" is none).
bool opensComment(QStringView text)
{
    if (text.contains(u"/*") || text.startsWith(u"//"))
        return true;
    for (qsizetype at = text.indexOf(u"//"); at > 0; at = text.indexOf(u"//", at + 1)) {
        if (text.at(at - 1).isSpace())
            return true;
    }
    return false;
}

// The characters of a bare word in Apple's string syntax.
bool isBareCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || QStringView(u"_$+/:.-").contains(c);
}

// Whether a line goes on the bare value that the line before it left without
// its ";", as "?x=1;" goes on "https://s/buy": neither blank nor a comment,
// and no start of an entry of its own (a quote, or a bare word and "=").
bool continuesValue(QStringView line)
{
    const QStringView text = line.trimmed();
    if (text.isEmpty() || text.startsWith(u'"') || text.startsWith(u"//")
        || text.startsWith(u"/*"))
        return false;
    qsizetype i = 0;
    while (i < text.size() && isBareCharacter(text.at(i)))
        ++i;
    if (i == 0)
        return true;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i == text.size() || text.at(i) != u'=';
}

// One entry as Apple's tools read it: key and value quoted or bare, escapes
// inside quotes. It tells the author what a line the dealer skips meant;
// what the dealer reads is decided by its reader alone.
struct LooseEntry
{
    Token key;
    Token value;
    bool hasEquals = false;
    QString blank; // what other than spaces stands beside "="
    bool hasSemicolon = false;
    QStringView beforeSemicolon; // between the value and the first ";"
    QStringView rest;            // after that ";"

    bool unclosed() const { return !key.closed || !value.closed; }
    bool escapedQuote() const { return key.escapedQuote || value.escapedQuote; }
};

LooseEntry parseLoose(QStringView text)
{
    LooseEntry entry;
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    entry.key = readToken(text, &i);
    QString blank;
    skipBlanks(text, &i, &blank);
    if (!entry.key.closed || i >= text.size() || text.at(i) != u'=')
        return entry;
    entry.hasEquals = true;
    ++i;
    skipBlanks(text, &i, &blank);
    entry.blank = blank;
    entry.value = readToken(text, &i);
    // A bare value after a quoted key reads to its ";", as an address with a
    // query ("https://s/buy?pid=1") is meant.
    if (entry.key.quoted && !entry.value.quoted && !entry.value.text.isEmpty()) {
        const qsizetype begin = entry.value.text.data() - text.data();
        const qsizetype end = text.indexOf(u';', begin);
        if (end >= 0 && endsEntry(text.sliced(end + 1))) {
            QStringView whole = text.sliced(begin, end - begin);
            while (whole.back().isSpace())
                whole.chop(1);
            if (!whole.contains(u'"') && !opensComment(whole)) {
                entry.value.text = whole;
                i = begin + whole.size();
            }
        }
    }
    const qsizetype semicolon = entry.value.closed ? text.indexOf(u';', i) : -1;
    if (semicolon < 0) {
        entry.beforeSemicolon = text.sliced(i);
        return entry;
    }
    entry.hasSemicolon = true;
    entry.beforeSemicolon = text.sliced(i, semicolon - i);
    entry.rest = text.sliced(semicolon + 1);
    return entry;
}

// Quotation marks of typeset text, which editors and word processors put in
// place of straight double quotes: “ ” ‘ ’ „ « » and their kin.
bool isTypographicQuote(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2018 && u <= 0x201f) || u == 0x00ab || u == 0x00bb || u == 0x2039
            || u == 0x203a || u == 0x2033 || u == 0x301d || u == 0x301e || u == 0x301f
            || u == 0xff02;
}

// A bare word without the typographic quotes at its ends, which it gathers
// in `marks`.
QStringView withoutTypographicQuotes(const Token &token, QString *marks)
{
    QStringView text = token.text;
    if (token.quoted)
        return text;
    auto note = [marks](QChar c) {
        if (!marks->contains(c))
            marks->append(c);
    };
    if (!text.isEmpty() && isTypographicQuote(text.front())) {
        note(text.front());
        text = text.sliced(1);
    }
    if (!text.isEmpty() && isTypographicQuote(text.back())) {
        note(text.back());
        text.chop(1);
    }
    return text;
}

// Whether a line that the dealer skips goes on over the next lines: a quote
// left open, nothing after "=", or a bare value without ";" that `next`
// goes on.
bool opensContinuation(QStringView text, QStringView next)
{
    const LooseEntry entry = parseLoose(text);
    if (entry.unclosed())
        return !text.trimmed().endsWith(u';');
    if (!entry.hasEquals || entry.value.quoted || entry.hasSemicolon)
        return false;
    return entry.value.text.isEmpty() || continuesValue(next);
}

// Every fault of a stretch of text that looks like an entry and that the
// dealer does not read: one line, the lines of an entry spread over lines
// (`spread`), or a match of the dealer's expression with more than four
// double quotes (`manyQuotes`).
void checkUnread(int line, QStringView text, bool spread, bool manyQuotes, Collector *findings)
{
    const LooseEntry entry = parseLoose(text);

    // A second entry after the first one's ";", or before it without one.
    std::optional<LooseEntry> second;
    bool strayQuote = false;
    const QStringView rest = entry.rest.trimmed();
    const bool trailingComment = rest.startsWith(u"//") || rest.startsWith(u"/*");
    if (!trailingComment && rest.contains(u'='))
        second = parseLoose(rest);
    if (entry.beforeSemicolon.contains(u'"')) {
        if (entry.beforeSemicolon.contains(u'='))
            second = parseLoose(entry.beforeSemicolon);
        else
            strayQuote = true;
    }

    // Typographic quotes are no quotes to Apple's tools either: the key and
    // value are judged as the author meant them.
    QString marks;
    const QStringView key = withoutTypographicQuotes(entry.key, &marks);
    const QStringView value = withoutTypographicQuotes(entry.value, &marks);
    Concern concern = concernOf(key, value);
    if (second)
        concern = qMin(concern, concernOf(second->key.text, second->value.text));
    bool found = false;
    auto add = [&](const char *check, auto &&message) {
        findings->add(line, Severity::Error, check, message, concern);
        found = true;
    };
    const QString skipped = QStringLiteral("; the dealer skips the line");

    if (spread) {
        add("multi-line-entry",
            QStringLiteral("an entry spread over lines; the dealer reads an entry only when it "
                           "stands on one line"));
    }
    // No "=", or nothing after it: there is no entry to say more about.
    if (!entry.hasEquals || (!entry.value.quoted && entry.value.text.isEmpty())) {
        if (!spread)
            add("not-an-entry", [&] {
                return QStringLiteral("not an entry of the form \"Key\" = \"Value\"") + skipped;
            });
        return;
    }
    if (entry.unclosed())
        add("unbalanced-quotes", [&] {
            return QStringLiteral("an odd number of double quotes") + skipped;
        });
    if (!marks.isEmpty()) {
        add("typographic-quotes", [&] {
            QString list;
            for (qsizetype i = 0; i < marks.size(); ++i) {
                if (i > 0)
                    list += i + 1 == marks.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
                list += marks.at(i);
            }
            QString message = QStringLiteral("typographic quotes (%1) in place of straight double "
                                             "quotes; neither the dealer nor Apple's tools take "
                                             "them for quotes, so the dealer skips the line")
                                      .arg(list);
            const QString known = OkelBundle::meaningOf(key).role != OkelBundle::KeyRole::Other
                    ? key.toString()
                    : nearMissOf(key).toString();
            if (known.isEmpty()) {
                return message
                        + QStringLiteral(": write %1 = %2;").arg(quoted(key), quoted(value));
            }
            // missingTarget() speaks of the dealer as "it".
            if (known == key)
                return message + QStringLiteral(" and ") + missingTarget(known).sliced(3)
                        + QStringLiteral(": write %1 = %2;").arg(quoted(key), quoted(value));
            return message
                    + QStringLiteral("; key %1 is not %2 either, so even in straight quotes %3: "
                                     "write %2 = %4;")
                              .arg(quoted(key), quoted(known), missingTarget(known),
                                   quoted(value));
        });
    } else if (!entry.key.quoted || !entry.value.quoted) {
        const QString what = !entry.key.quoted && !entry.value.quoted
                ? QStringLiteral("neither the key nor the value is in double quotes")
                : !entry.key.quoted ? QStringLiteral("the key is not in double quotes")
                                    : QStringLiteral("the value is not in double quotes");
        add("unquoted", [&] {
            // Where a value broken over lines was meant to join is a guess.
            if (entry.value.text.contains(u'\n')) {
                return QStringLiteral("%1; Apple's tools accept that form, the dealer does not "
                                      "and skips the line: write it on one line, as %2 = "
                                      "\"...\";")
                        .arg(what, quoted(entry.key.text));
            }
            return QStringLiteral("%1; Apple's tools accept that form, the dealer "
                                  "does not and skips the line: write %2 = %3;")
                    .arg(what, quoted(entry.key.text), quoted(entry.value.text));
        });
    }
    if (entry.escapedQuote()) {
        add("escaped-quote",
            QStringLiteral("an escaped double quote (\\\"): no key or value the dealer reads "
                           "can hold a double quote; the dealer skips the whole line"));
    }
    const QString blank = describeBlank(entry.blank);
    if (!blank.isEmpty()) {
        add(blank == u"a tab" ? "tab-beside-equals" : "blank-beside-equals", [&] {
            return QStringLiteral("%1 beside \"=\", where only spaces may stand").arg(blank)
                    + skipped;
        });
    }
    if (!entry.unclosed() && !second && !strayQuote) {
        const QStringView between = entry.beforeSemicolon;
        if (!entry.hasSemicolon) {
            add("missing-semicolon",
                [&] { return QStringLiteral("no \";\" after the value") + skipped; });
        } else if (!between.isEmpty()) {
            add("text-before-semicolon", [&] {
                QString what = excerpt(between);
                if (between.trimmed().isEmpty()) {
                    what = describeBlank(between);
                    if (what.isEmpty())
                        what = QStringLiteral("a space");
                }
                return QStringLiteral("%1 between the value's closing quote and \";\"").arg(what)
                        + skipped;
            });
        }
    }
    if (second) {
        add("two-entries",
            QStringLiteral("two entries on one line; the dealer reads neither: give each its "
                           "own line"));
    } else if (trailingComment && rest.contains(u'"')) {
        add("quote-in-trailing-comment",
            QStringLiteral("a comment holding double quotes follows the entry on its line; the "
                           "dealer skips the whole line"));
    }
    if (!found) {
        if (manyQuotes)
            add("extra-quotes", QStringLiteral("more than four double quotes; the dealer skips "
                                               "the whole line"));
        else
            add("not-an-entry", [&] {
                return QStringLiteral("not an entry of the form \"Key\" = \"Value\"") + skipped;
            });
    }
}

// The first backslash escape of Apple's string syntax in `text`, or an empty
// view.
QStringView escapeIn(QStringView text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'\\')
            continue;
        const QChar next = text.at(i + 1);
        if (next == u'U' || next == u'u')
            return text.sliced(i, qMin<qsizetype>(6, text.size() - i));
        if (QStringView(u"ntr\\'abfv").contains(next) || (next >= u'0' && next <= u'7'))
            return text.sliced(i, 2);
        ++i;
    }
    return QStringView();
}

// The words of a camel-case name, in lower case: "HelpOnlineURL" gives
// help, online, url; "FAQURL" gives faqurl.
QStringList wordsOf(QStringView name)
{
    QStringList words;
    QString word;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!c.isLetterOrNumber()) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
            continue;
        }
        const bool startsWord = c.isUpper() && i > 0
                && (name.at(i - 1).isLower()
                    || (name.at(i - 1).isUpper() && i + 1 < name.size()
                        && name.at(i + 1).isLower()));
        if (startsWord && !word.isEmpty())
            words.append(std::exchange(word, QString()));
        word += c.toLower();
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// The words that name what a key points at, without "URL" and the like.
QStringList topicWords(QStringView name)
{
    static const QStringList filler = { QStringLiteral("url"), QStringLiteral("link"),
                                        QStringLiteral("page"), QStringLiteral("address") };
    QStringView stem = name;
    if (stem.endsWith(u"URL", Qt::CaseInsensitive))
        stem.chop(3);
    QStringList words = wordsOf(stem);
    words.removeIf([](const QString &word) { return filler.contains(word); });
    return words;
}

bool sameWord(const QString &a, const QString &b)
{
    // "Install" names LinkInstalled, "Update" LinkUpdated.
    return a == b || (qMin(a.size(), b.size()) >= 4 && (a.startsWith(b) || b.startsWith(a)));
}

// The one link kind that a key names in other words ("SupportURL" names
// LinkSupport, whose key is HelpOnlineURL), from the words of LinkType's
// names and of the dealer's keys; -1 when none or several do.
int kindNamedBy(QStringView key)
{
    const QStringList words = topicWords(key);
    if (words.isEmpty())
        return -1;
    int found = -1;
    for (int kind = OkelInterface::LinkInstalled; kind <= OkelInterface::LinkPrivacyPolicy;
         ++kind) {
        QStringList names = topicWords(OkelBundle::linkKey(kind));
        const QString kindName = linkKindName(kind);
        if (kindName.startsWith(u"Link"))
            names += wordsOf(QStringView(kindName).sliced(4));
        const bool all = std::all_of(words.cbegin(), words.cend(), [&](const QString &word) {
            return std::any_of(names.cbegin(), names.cend(),
                               [&](const QString &name) { return sameWord(word, name); });
        });
        if (!all)
            continue;
        if (found >= 0)
            return -1;
        found = kind;
    }
    return found;
}

// What the dealer and jumpLinkAddress make of the address of a link key.
template <typename Add>
void checkAddress(QStringView key, QStringView value, int kind, Add add)
{
    const OkelLink::Opening opening = OkelLink::openingOf(value.toString());
    switch (opening.verdict) {
    case OkelLink::Verdict::Web:
    case OkelLink::Verdict::Mail:
        break;
    case OkelLink::Verdict::OtherScheme: {
        add(Severity::Warning, "unopened-scheme", [&] {
            const QString scheme = opening.url.scheme();
            const QString what = scheme.isEmpty()
                    ? QStringLiteral("has no scheme")
                    : QStringLiteral("has the scheme %1").arg(quoted(scheme));
            return QStringLiteral("%1 = %2 %3: jumpLinkAddress opens only http, https and "
                                  "mailto addresses, so it opens nothing for %4")
                    .arg(quoted(key), quoted(value), what, linkKindName(kind));
        });
        return;
    }
    case OkelLink::Verdict::NoHost:
        add(Severity::Warning, "not-http", [&] {
            return QStringLiteral("%1 = %2 is not a valid absolute http or https address")
                    .arg(quoted(key), quoted(value));
        });
        return;
    case OkelLink::Verdict::NoMailAddress:
        add(Severity::Warning, "unopened-mailto", [&] {
            return QStringLiteral("%1 = %2 names no mail address: jumpLinkAddress opens a "
                                  "mailto address only with one, so it opens nothing for %3")
                    .arg(quoted(key), quoted(value), linkKindName(kind));
        });
        return;
    case OkelLink::Verdict::MailAttachment:
        add(Severity::Warning, "unopened-mailto", [&] {
            return QStringLiteral("%1 = %2 has an attach or attachment parameter, by which some "
                                  "mail clients attach a local file: jumpLinkAddress opens no "
                                  "such address, so it opens nothing for %3")
                    .arg(quoted(key), quoted(value), linkKindName(kind));
        });
        return;
    }
    if (!value.contains(u'?')) {
        add(Severity::Warning, "no-query", [&] {
            return QStringLiteral("%1 = %2 has no query part, but the dealer appends \"&v=...\" "
                                  "and the tracking values to it, so they land in its path (%3): "
                                  "end it in a query, such as \"?pid=...\"")
                    .arg(quoted(key), quoted(value),
                         cutShort(value, quoteLimit).toString()
                                 + (value.size() > quoteLimit ? QStringLiteral("...") : QString())
                                 + QStringLiteral("&v=2.0"));
        });
    }
}

// The line each key of a text is first met on. Every entry of a file is
// looked up here, most of them new in a file of many keys: an open table of
// hashes beside the keys in the order met, so that a look-up reads one slot,
// and a key's text only when its hash matches. Seeded as QHash is, so no
// file can make its keys collide on purpose.
class KeyLines
{
public:
    // Keys are views of `whole`, which outlives the table: the text of a file
    // within the size limit, so that offsets into it fit in 32 bits.
    explicit KeyLines(QStringView whole) : text(whole)
    {
        Q_ASSERT(whole.size() <= qsizetype(std::numeric_limits<quint32>::max()));
    }

    // The hash of `key`, whose slot it starts to fetch: given back to
    // firstLine() after other work, a look-up in a large table waits less.
    quint32 prepare(QStringView key)
    {
        if (2 * (keys.size() + 1) > buckets.size())
            grow();
        const quint32 hash = quint32(qHash(key, QHashSeed::globalSeed()));
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(buckets.constData() + (hash & (quint32(buckets.size()) - 1)));
#endif
        return hash;
    }

    // The first line of `key`, of that hash: `line` itself when it is new.
    int firstLine(QStringView key, quint32 hash, int line)
    {
        const quint32 mask = quint32(buckets.size()) - 1;
        Slot *table = buckets.data();
        for (quint32 at = hash & mask;; at = (at + 1) & mask) {
            Slot &slot = table[at];
            if (slot.index == 0) {
                keys.append({ quint32(key.data() - text.data()), quint32(key.size()), line });
                slot = { hash, quint32(keys.size()) };
                return line;
            }
            if (slot.hash == hash) {
                const Key &known = keys.at(slot.index - 1);
                if (text.sliced(known.offset, known.size) == key)
                    return known.line;
            }
        }
    }

private:
    struct Slot
    {
        quint32 hash = 0;
        quint32 index = 0; // into keys, from 1; 0 for an empty slot
    };
    struct Key
    {
        quint32 offset; // in the text
        quint32 size;
        int line;
    };

    // Keeps at least half of the slots empty. Four times larger each time,
    // so that a file of many keys moves few of them from table to table.
    void grow()
    {
        QList<Slot> larger(qMax<qsizetype>(64, 4 * buckets.size()));
        const quint32 mask = quint32(larger.size()) - 1;
        Slot *table = larger.data();
        for (const Slot &slot : std::as_const(buckets)) {
            if (slot.index == 0)
                continue;
            quint32 at = slot.hash & mask;
            while (table[at].index != 0)
                at = (at + 1) & mask;
            table[at] = slot;
        }
        buckets = std::move(larger);
    }

    QStringView text;
    QList<Slot> buckets;
    QList<Key> keys;
};

// `backslash`: whether the line holds one, without which it holds no escape.
void checkEntry(int line, QStringView key, QStringView value, bool commented, bool backslash,
                KeyLines *firstLines, Collector *findings)
{
    const quint32 hash = firstLines->prepare(key);
    // Every entry is looked up once: its meaning, and for a key of no role
    // whether it is a near miss.
    const OkelBundle::KeyMeaning meaning = meaningOfKey(key);
    const QStringView known =
            meaning.role == OkelBundle::KeyRole::Other ? nearMissOf(key) : QStringView();
    const Concern concern = concernOf(meaning, known, key, value);
    auto add = [&](Severity severity, const char *check, auto &&message) {
        findings->add(line, severity, check, message, concern);
    };

    if (commented) {
        add(Severity::Warning, "commented-entry", [&] {
            return QStringLiteral("%1 stands in a comment, but the dealer reads it all the same")
                    .arg(quoted(key));
        });
    }

    if (const int previous = firstLines->firstLine(key, hash, line); previous != line) {
        add(Severity::Warning, "duplicate-key", [&] {
            const QString effect = key == u"HasAgent"
                    ? QStringLiteral("any of them with \"1\" sets the agent flag")
                    : QStringLiteral("the dealer keeps this later value");
            return QStringLiteral("%1 again, first on line %2; %3")
                    .arg(quoted(key)).arg(previous).arg(effect);
        });
    }

    // Apple's tools turn \n into a line break; the dealer keeps both characters.
    for (const QStringView part : { key, value }) {
        if (!backslash)
            break;
        const QStringView escape = escapeIn(part);
        if (escape.isEmpty())
            continue;
        add(Severity::Warning, "backslash-escape", [&] {
            return QStringLiteral("%1 holds %2 in its %3: the dealer keeps backslash escapes as "
                                  "they stand, a backslash and %4, so no line break, tab or \\U "
                                  "character can be written for it")
                    .arg(quoted(key), escape.toString(),
                         part.data() == key.data() ? QStringLiteral("key")
                                                   : QStringLiteral("value"),
                         quoted(escape.sliced(1)));
        });
        break;
    }

    if (meaning.role != OkelBundle::KeyRole::Other) {
        if (meaning.role == OkelBundle::KeyRole::HasAgent && value != u"1") {
            add(Severity::Warning, "has-agent-value", [&] {
                return QStringLiteral("\"HasAgent\" = %1 does not set the agent flag; only "
                                      "\"1\" does")
                        .arg(quoted(value));
            });
        }
        if (meaning.role != OkelBundle::KeyRole::Link)
            return;
        if (value.isEmpty()) {
            add(Severity::Warning, "empty-link", [&] {
                return QStringLiteral("%1 is empty, so %2 has no address")
                        .arg(quoted(key), linkKindName(meaning.linkKind));
            });
            return;
        }
        checkAddress(key, value, meaning.linkKind, add);
        return;
    }

    // A near miss is an error: the dealer leaves the link or id empty, and
    // no real bundle has been seen to carry one on purpose.
    if (!known.isEmpty()) {
        add(Severity::Error, "near-miss-key", [&] {
            return QStringLiteral("key %1 is not %2: the dealer tells keys apart by letter case "
                                  "and spaces, so %3")
                    .arg(quoted(key), quoted(known), missingTarget(known.toString()));
        });
        return;
    }
    if (!isApplePropertyKey(key)) {
        // Naming the link kind a key may mean takes words apart: done only
        // for a note that is kept.
        add(Severity::Note, "other-link", [&] {
            QString message = QStringLiteral("%1 is stored as another link: hosts reach it only "
                                             "through LinkOther with the key %1")
                                      .arg(quoted(key));
            const int kind = kindNamedBy(key);
            if (kind >= 0) {
                message += QStringLiteral("; if it is meant for %1, its key is %2")
                                   .arg(linkKindName(kind), quoted(OkelBundle::linkKey(kind)));
            }
            return message;
        });
    }
}

} // namespace

namespace {

QMetaEnum &linkTypes()
{
    static QMetaEnum linkType;
    return linkType;
}

} // namespace

void setLinkTypes(const QMetaEnum &linkType)
{
    linkTypes() = linkType;
}

QString linkKindName(int kind)
{
    const char *name = linkTypes().isValid() ? linkTypes().valueToKey(kind) : nullptr;
    return name ? QString::fromLatin1(name) : QStringLiteral("link kind %1").arg(kind);
}

namespace {

// Every entry of the text, as the dealer's reader finds them: for a file
// whose lines checkStrings() does not all match.
QList<Entry> entriesOf(QStringView text)
{
    QList<Entry> entries;
    OkelStringsFile::forEachMatch(text, [&entries](const OkelStringsFile::Match &match) {
        if (match.isEntry)
            entries.append({ match.line, match.key, match.value });
    });
    return entries;
}

} // namespace

FileCheck checkStrings(QByteArrayView bytes, QStringView text, Scope scope, qsizetype limit,
                       Entries entries)
{
    FileCheck result;
    result.encoding = encodingOf(bytes);
    Collector findings(scope, limit);

    // Files the dealer reads nothing from get one finding, not one per line.
    bool wholeFileLost = false;
    if (bytes.startsWith("bplist")) {
        result.encoding = QStringLiteral("binary property list");
        findings.add(1, Severity::Error, "binary-plist",
                     QStringLiteral("a binary property list (%1), as Xcode writes when it "
                                    "compiles string files; the dealer reads nothing from it: "
                                    "have the build keep string files as text "
                                    "(STRINGS_FILE_OUTPUT_ENCODING)")
                             .arg(QString::fromLatin1(bytes.first(qMin<qsizetype>(8, bytes.size())))));
        wholeFileLost = true;
    } else if (const auto keys = xmlPlistKeys(text)) {
        result.encoding = QStringLiteral("XML property list");
        QString held;
        if (!keys->isEmpty()) {
            held = QStringLiteral(" (it holds %1)")
                           .arg(keys->size() > 3 ? keys->first(3).join(QStringLiteral(", "))
                                                           + QStringLiteral(", ...")
                                                 : keys->join(QStringLiteral(", ")));
        }
        findings.add(1, Severity::Error, "xml-plist",
                     QStringLiteral("an XML property list, not a string file; the dealer reads "
                                    "nothing from it%1: write its entries as \"Key\" = "
                                    "\"Value\"; lines")
                             .arg(held));
        wholeFileLost = true;
    } else if (result.encoding == u"UTF-8") {
        const QString utf16 = utf16WithoutMark(bytes, text);
        if (!utf16.isEmpty()) {
            result.encoding = utf16 + QStringLiteral(" without byte-order mark");
            findings.add(1, Severity::Error, "utf16-without-bom",
                         QStringLiteral("%1 without a byte-order mark; the dealer decodes it as "
                                        "UTF-8 and reads nothing from it: save it with a "
                                        "byte-order mark, or as UTF-8")
                                 .arg(utf16));
            wholeFileLost = true;
        }
    }
    if (!wholeFileLost && result.encoding.startsWith(u"UTF-8")) {
        const qsizetype at = invalidUtf8At(bytes);
        if (at >= 0) {
            result.encoding = QStringLiteral("not UTF-8");
            findings.add(int(bytes.first(at).count('\n')) + 1, Severity::Warning, "invalid-utf8",
                         QStringLiteral("not valid UTF-8 (byte 0x%1) and no UTF-16 or UTF-32 "
                                        "byte-order mark; the dealer decodes it as UTF-8, so "
                                        "such bytes become U+FFFD: save the file as UTF-8")
                                 .arg(QString::number(quint8(bytes.at(at)), 16).toUpper()
                                              .rightJustified(2, u'0')));
        }
    }
    // Line ends are a fault of the file: the lines the dealer sees are not
    // the ones the author wrote, so their findings would name wrong causes.
    if (!wholeFileLost) {
        const CrLineEnds crLineEnds = crLineEndsOf(bytes);
        if (crLineEnds == CrLineEnds::Only) {
            findings.add(1, Severity::Error, "cr-line-ends", [&] {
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
            wholeFileLost = true;
        } else if (crLineEnds == CrLineEnds::Mixed) {
            findings.add(1, Severity::Error, "cr-line-ends",
                         QStringLiteral("CR line ends (classic Mac OS) beside LF ones: the dealer "
                                        "reads each line that ends in a CR together with the "
                                        "next as one line: save it with LF line ends"));
            wholeFileLost = true;
        }
    }
    if (wholeFileLost) {
        findings.takeInto(&result);
        if (entries == Entries::Listed)
            result.entries = entriesOf(text);
        return result;
    }

    // An entry spread over lines is judged as a whole once its last line,
    // the one ending in ";", is in; its findings go to its first line.
    struct Spread
    {
        int line = 0;
        QString text;
    };
    std::optional<Spread> spread;
    auto endSpread = [&] {
        if (spread)
            checkUnread(spread->line, spread->text, true, false, &findings);
        spread.reset();
    };

    // Lines as the reader counts them: one per line feed.
    KeyLines firstLines(text);
    LineComments comment;
    bool inBlock = false;
    qsizetype start = 0;
    LineScan scan;
    for (int lineNumber = 1; start <= text.size() && !findings.stopped(); ++lineNumber) {
        scanLine(text, start, &scan);
        const QStringView line = text.sliced(start, scan.end - start);
        start = scan.end + 1;
        comment.read(line, &inBlock, scan.slash);

        OkelStringsFile::LineMatch match;
        const bool matched =
                OkelStringsFile::matchLineWithQuotes(line, scan.quotes, scan.quoteCount, &match);
        if (matched && match.isEntry && entries == Entries::Listed) {
            result.entries.append({ lineNumber,
                                    line.sliced(match.keyBegin, match.keyEnd - match.keyBegin),
                                    line.sliced(match.valueBegin,
                                                match.valueEnd - match.valueBegin) });
        }
        // A line holding an entry the dealer reads is no part of the one
        // before it, whatever that one left open.
        if (spread && !(matched && match.isEntry)) {
            spread->text += u'\n';
            spread->text += line;
            if (line.trimmed().endsWith(u';'))
                endSpread();
            continue;
        }
        endSpread();

        // A stretch of text counts as commented when its first visible
        // character lies in a comment or opens one.
        auto commentedFrom = [&](qsizetype from) {
            while (from < line.size() && line.at(from).isSpace())
                ++from;
            return comment.at(from);
        };

        qsizetype end = 0;
        if (matched) {
            end = match.end;
            const bool commented = commentedFrom(match.begin);
            if (match.isEntry) {
                checkEntry(lineNumber, line.sliced(match.keyBegin, match.keyEnd - match.keyBegin),
                           line.sliced(match.valueBegin, match.valueEnd - match.valueBegin),
                           commented, scan.backslash, &firstLines, &findings);
            } else if (!commented) {
                checkUnread(lineNumber, line.sliced(match.begin, match.end - match.begin), false,
                            true, &findings);
            }
        }

        // What follows the match, or the whole line without one, is looked
        // at only when it holds an "=".
        if (scan.lastEquals < end)
            continue;
        const QStringView rest = line.sliced(end);
        if (!looksLikeEntry(rest) || commentedFrom(end))
            continue;
        qsizetype nextEnd = text.indexOf(u'\n', start);
        if (nextEnd < 0)
            nextEnd = text.size();
        const QStringView next = start < text.size() ? text.sliced(start, nextEnd - start)
                                                     : QStringView();
        if (opensContinuation(rest, next))
            spread = Spread { lineNumber, rest.toString() };
        else
            checkUnread(lineNumber, rest, false, false, &findings);
    }
    endSpread();
    // A file checked no further than its first findings has lines not
    // matched yet.
    if (findings.stopped() && entries == Entries::Listed)
        result.entries = entriesOf(text);
    findings.takeInto(&result);
    return result;
}

QString intendedFolder(const QString &folder)
{
    // Apple's legacy names, which older bundles still carry.
    static const struct
    {
        QStringView name;
        QStringView folder;
    } legacy[] = {
        { u"english", u"en" }, { u"french", u"fr" }, { u"german", u"de" },
        { u"japanese", u"ja" }, { u"spanish", u"es" }, { u"italian", u"it" },
        { u"dutch", u"nl" }, { u"korean", u"ko" }, { u"portuguese", u"pt" },
        { u"russian", u"ru" }, { u"swedish", u"se" }, { u"czech", u"cz" },
        { u"arabic", u"ar" }, { u"turkish", u"tr" }, { u"thai", u"th" },
        { u"vietnamese", u"vi" }, { u"indonesian", u"id" }, { u"hindi", u"hi" },
    };
    QString name = folder.toLower();
    for (const auto &row : legacy) {
        if (name == row.name)
            return row.folder.toString();
    }
    name.replace(u'_', u'-');
    const QList<QString> codes = OkelBundle::languageCodes();
    for (const QString &code : codes) {
        const QString known = OkelBundle::folderOfCode(code);
        if (name == known.toLower())
            return known;
    }
    const QStringList parts = name.split(u'-');
    const QString language = parts.first();
    // European Portuguese is no Brazilian Portuguese, the one of "br".
    if (language == u"pt" && parts.size() > 1 && parts.at(1) != u"br")
        return QString();
    if (language == u"sv")
        return QStringLiteral("se");
    if (language == u"cs")
        return QStringLiteral("cz");
    if (language == u"zh") {
        const QStringList traditional = { QStringLiteral("hant"), QStringLiteral("tw"),
                                          QStringLiteral("hk"), QStringLiteral("mo") };
        for (const QString &part : parts) {
            if (traditional.contains(part))
                return QStringLiteral("zh-Hant");
        }
        return QStringLiteral("zh-Hans");
    }
    if (!OkelBundle::codeOfFolder(language).isEmpty())
        return language;
    return QString();
}

QList<FolderFinding> checkFolders(const QStringList &folders)
{
    QList<FolderFinding> result;
    auto isPresent = [&folders](const QString &folder) {
        return !folder.isEmpty() && folders.contains(folder);
    };
    QStringList noCode;
    bool europeanPortuguese = false;
    for (const QString &folder : folders) {
        if (!OkelBundle::codeOfFolder(folder).isEmpty())
            continue;
        // Base.lproj holds what no language overrides, as en.lproj does for
        // the dealer.
        if (folder.compare(u"Base", Qt::CaseInsensitive) == 0) {
            if (!isPresent(QStringLiteral("en"))) {
                result.append({ folder,
                                { 0, Severity::Warning, QStringLiteral("unread-folder"),
                                  QStringLiteral("%1.lproj is never read: the dealer reads only "
                                                 "the folders of its language codes, such as "
                                                 "en.lproj")
                                          .arg(folder) } });
            }
            continue;
        }
        const QString intended = intendedFolder(folder);
        if (intended.isEmpty()) {
            noCode.append(folder + QStringLiteral(".lproj"));
            europeanPortuguese = europeanPortuguese
                    || folder.startsWith(u"pt", Qt::CaseInsensitive);
            continue;
        }
        // The dealer reads that language from its own folder already.
        if (isPresent(intended))
            continue;
        QString message = QStringLiteral("no language code reads %1.lproj: the dealer reads "
                                         "%2.lproj for %3")
                                  .arg(folder, intended,
                                       quoted(OkelBundle::codeOfFolder(intended)));
        const QString language = folder.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (intended.compare(folder, Qt::CaseInsensitive) == 0) {
            message += QStringLiteral(" (found here only where file names ignore case)");
        } else if (language == u"sv" || language == u"cs") {
            // macOS itself looks for sv.lproj and cs.lproj.
            message += QStringLiteral(": add a copy named %1.lproj and keep %2.lproj for macOS")
                               .arg(intended, folder);
        }
        result.append({ folder, { 0, Severity::Warning, QStringLiteral("unread-folder"), message } });
    }
    if (!noCode.isEmpty()) {
        QString list = noCode.first();
        if (noCode.size() > 1) {
            list = noCode.first(noCode.size() - 1).join(QStringLiteral(", "))
                    + QStringLiteral(" and ") + noCode.last();
        }
        QString message = QStringLiteral("the dealer has no language code for %1, so it never "
                                         "opens %2")
                                  .arg(list, noCode.size() == 1 ? QStringLiteral("its file")
                                                                : QStringLiteral("their files"));
        if (europeanPortuguese)
            message += QStringLiteral(" (\"br\" reads pt.lproj, for Brazilian Portuguese)");
        result.append({ QString(), { 0, Severity::Note, QStringLiteral("no-language-code"),
                                     message } });
    }
    return result;
}

Finding otherUsesNote(qsizetype lines, qsizetype files)
{
    const QString entries = lines == 1 ? QStringLiteral("1 entry")
                                       : QStringLiteral("%1 entries").arg(lines);
    const QString where = files > 1 ? QStringLiteral(" in %1 files").arg(files) : QString();
    return { 0, Severity::Note, QStringLiteral("other-uses"),
             QStringLiteral("%1%2 in Apple's syntax or for other uses: the dealer does not use "
                            "these keys (--all lists them)")
                     .arg(entries, where) };
}

QString keyTable()
{
    struct Example
    {
        OkelBundle::KeyRole role;
        int kind;
        const char *fills;
        const char *value;
    };
    static const Example examples[] = {
        { OkelBundle::KeyRole::Link, OkelInterface::LinkInstalled, nullptr,
          "https://www.example.com/installed?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkUpdated, nullptr,
          "https://www.example.com/updated?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkSiteHome, nullptr,
          "https://www.example.com/?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkProductHome, nullptr,
          "https://www.example.com/lumen?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkBuy, nullptr,
          "https://store.example.com/buy?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkThanksRegister, nullptr,
          "https://www.example.com/thanks?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkProductGuide, nullptr,
          "https://help.example.com/guide?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkSupport, nullptr,
          "https://help.example.com/?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkCustomerCenter, nullptr,
          "https://www.example.com/service?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkRegisterQuery, nullptr,
          "https://store.example.com/lookup?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkOrderFaq, nullptr,
          "https://store.example.com/faq?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkAccountCenter, nullptr,
          "https://account.example.com/?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkTermsService, nullptr,
          "https://www.example.com/terms?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkPrivacyPolicy, nullptr,
          "https://www.example.com/privacy?pid=7101" },
        { OkelBundle::KeyRole::HasAgent, -1, "hasAgentInfo(), only by \"1\"", "1" },
        { OkelBundle::KeyRole::Channel, -1, "getChannel() (else \"SEO\")", "App Store" },
        { OkelBundle::KeyRole::MainPid, -1, "getMainPID()", "7100" },
        { OkelBundle::KeyRole::Pid, -1, "getPid()", "7101" },
        { OkelBundle::KeyRole::HomeString, -1, "getHomeAddressForAboutShow()",
          "www.example.com" },
    };
    QString table = QStringLiteral(
            "Keys the dealer reads, each on a line of its own as \"Key\" = \"Value\";\n"
            "(letter case and spaces count: a key that differs only by them is an error, as the\n"
            "dealer leaves its link or id empty; links get \"&v=\" and the tracking values "
            "appended):\n");
    auto row = [&table](const QString &key, const QString &fills, const QString &value) {
        table += QStringLiteral("  %1 %2 %3\n")
                         .arg(key, -18).arg(fills, -34).arg(value);
    };
    row(QStringLiteral("Key"), QStringLiteral("Fills"), QStringLiteral("Example value"));
    for (const QStringView key : OkelBundle::recognisedKeys()) {
        const OkelBundle::KeyMeaning meaning = OkelBundle::meaningOf(key);
        for (const Example &example : examples) {
            if (example.role != meaning.role || example.kind != meaning.linkKind)
                continue;
            row(key.toString(),
                example.fills ? QString::fromLatin1(example.fills) : linkKindName(example.kind),
                quoted(QString::fromLatin1(example.value)));
        }
    }
    row(QStringLiteral("any other key"), QStringLiteral("LinkOther, asked for by that key"),
        QStringLiteral("\"https://store.example.com/upgrade?pid=7101\""));
    return table;
}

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
