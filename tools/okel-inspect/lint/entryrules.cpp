#include "rulesshared_p.h"

#include "bundlevocabulary_p.h"

#include <QtCore/QList>

#include <QtCore/qalgorithms.h>

#include <iterator>
#include <limits>
#include <utility>

// As in the dealer's reader: every x86-64 processor has SSE2, though MSVC
// never says so.
#if defined(__SSE2__) || ((defined(_M_X64) || defined(_M_AMD64)) && !defined(_M_ARM64EC))
#  define OKEL_LINT_HAVE_SSE2
#  include <emmintrin.h>
#endif

// The rules on the entries the dealer reads and on their keys (duplicates,
// near misses, comments, escapes), and the walk over a file's lines that
// hands each line to them or, where the dealer skips it, to the rules of
// unreadrules.cpp. The walk is the lint's hot loop: every line of every file
// goes through it, so what it calls per line or per entry stays in this file.
namespace OkelLint::Rules {

namespace {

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

} // namespace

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

namespace {

int linkKindOf(QStringView key)
{
    const OkelBundle::KeyMeaning meaning = OkelBundle::meaningOf(key);
    return meaning.role == OkelBundle::KeyRole::Link ? meaning.linkKind : -1;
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

} // namespace

Concern concernOf(QStringView key, QStringView value)
{
    return concernOf(OkelBundle::meaningOf(key), nearMissOf(key), key, value);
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

namespace {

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

// Apple's tools turn \n into a line break; the dealer keeps both characters.
// The first escape of the key, else of the value, is told.
void checkEscapes(QStringView key, QStringView value, LineFindings *findings)
{
    for (const QStringView part : { key, value }) {
        const QStringView escape = escapeIn(part);
        if (escape.isEmpty())
            continue;
        findings->add(Severity::Warning, "backslash-escape", [&] {
            return QStringLiteral("%1 holds %2 in its %3: the dealer keeps backslash escapes as "
                                  "they stand, a backslash and %4, so no line break, tab or \\U "
                                  "character can be written for it")
                    .arg(quoted(key), escape.toString(),
                         part.data() == key.data() ? QStringLiteral("key")
                                                   : QStringLiteral("value"),
                         quoted(escape.sliced(1)));
        });
        return;
    }
}

// The value of one of the dealer's own keys.
void checkDealerValue(QStringView key, QStringView value, const OkelBundle::KeyMeaning &meaning,
                      LineFindings *findings)
{
    if (meaning.role == OkelBundle::KeyRole::HasAgent && value != u"1") {
        findings->add(Severity::Warning, "has-agent-value", [&] {
            return QStringLiteral("\"HasAgent\" = %1 does not set the agent flag; only "
                                  "\"1\" does")
                    .arg(quoted(value));
        });
    }
    if (meaning.role == OkelBundle::KeyRole::Link)
        checkLink(key, value, meaning.linkKind, findings);
}

// A key of no role to the dealer: a near miss of one of its keys (`known`),
// or one it stores as another link.
void checkOtherKey(QStringView key, QStringView known, LineFindings *findings)
{
    // A near miss is an error: the dealer leaves the link or id empty, and
    // no real bundle has been seen to carry one on purpose.
    if (!known.isEmpty()) {
        findings->add(Severity::Error, "near-miss-key", [&] {
            return QStringLiteral("key %1 is not %2: the dealer tells keys apart by letter case "
                                  "and spaces, so %3")
                    .arg(quoted(key), quoted(known), missingTarget(known.toString()));
        });
        return;
    }
    // Naming the link kind a key may mean takes words apart: done only for
    // a note that is kept.
    if (!isApplePropertyKey(key))
        findings->add(Severity::Note, "other-link", [&] { return otherLinkMessage(key); });
}

// `backslash`: whether the line holds one, without which it holds no escape.
void checkEntry(int line, QStringView key, QStringView value, bool commented, bool backslash,
                KeyLines *firstLines, Collector *collector)
{
    const quint32 hash = firstLines->prepare(key);
    // Every entry is looked up once: its meaning, and for a key of no role
    // whether it is a near miss.
    const OkelBundle::KeyMeaning meaning = meaningOfKey(key);
    const QStringView known =
            meaning.role == OkelBundle::KeyRole::Other ? nearMissOf(key) : QStringView();
    LineFindings findings { collector, line, concernOf(meaning, known, key, value) };

    if (commented) {
        findings.add(Severity::Warning, "commented-entry", [&] {
            return QStringLiteral("%1 stands in a comment, but the dealer reads it all the same")
                    .arg(quoted(key));
        });
    }
    if (const int previous = firstLines->firstLine(key, hash, line); previous != line) {
        findings.add(Severity::Warning, "duplicate-key", [&] {
            const QString effect = key == u"HasAgent"
                    ? QStringLiteral("any of them with \"1\" sets the agent flag")
                    : QStringLiteral("the dealer keeps this later value");
            return QStringLiteral("%1 again, first on line %2; %3")
                    .arg(quoted(key)).arg(previous).arg(effect);
        });
    }
    if (backslash)
        checkEscapes(key, value, &findings);
    if (meaning.role != OkelBundle::KeyRole::Other)
        checkDealerValue(key, value, meaning, &findings);
    else
        checkOtherKey(key, known, &findings);
}

// The lines of a text as the reader counts them, one per line feed, each
// checked as the dealer reads it.
class LineChecker
{
public:
    LineChecker(QStringView whole, Collector *collector, QList<Entry> *entries)
        : text(whole), findings(collector), listed(entries), firstLines(whole)
    {
    }

    void run();

private:
    // An entry spread over lines is judged as a whole once its last line,
    // the one ending in ";", is in; its findings go to its first line.
    struct Spread
    {
        int line = 0; // 0: none is open
        QString text;
    };

    void checkMatch(int lineNumber, QStringView line, const OkelStringsFile::LineMatch &match,
                    const LineComments &comment, bool backslash);
    void checkRest(int lineNumber, QStringView line, qsizetype end, const LineComments &comment,
                   qsizetype nextStart);
    void endSpread();

    QStringView text;
    Collector *findings;
    QList<Entry> *listed;
    KeyLines firstLines;
    Spread spread;
};

// A stretch of text counts as commented when its first visible character
// lies in a comment or opens one.
bool commentedFrom(QStringView line, qsizetype from, const LineComments &comment)
{
    while (from < line.size() && line.at(from).isSpace())
        ++from;
    return comment.at(from);
}

void LineChecker::run()
{
    // Kept here, not in the object, so that the walk over a line's
    // characters knows no other write can reach them.
    LineComments comment;
    bool inBlock = false;
    qsizetype start = 0;
    LineScan scan;
    for (int lineNumber = 1; start <= text.size() && !findings->stopped(); ++lineNumber) {
        scanLine(text, start, &scan);
        const QStringView line = text.sliced(start, scan.end - start);
        start = scan.end + 1;
        comment.read(line, &inBlock, scan.slash);

        OkelStringsFile::LineMatch match;
        const bool matched =
                OkelStringsFile::matchLineWithQuotes(line, scan.quotes, scan.quoteCount, &match);
        if (matched && match.isEntry && listed) {
            listed->append({ lineNumber, line.sliced(match.keyBegin, match.keyEnd - match.keyBegin),
                             line.sliced(match.valueBegin, match.valueEnd - match.valueBegin) });
        }
        // A line holding an entry the dealer reads is no part of the one
        // before it, whatever that one left open.
        if (spread.line > 0 && !(matched && match.isEntry)) {
            spread.text += u'\n';
            spread.text += line;
            if (line.trimmed().endsWith(u';'))
                endSpread();
            continue;
        }
        endSpread();

        qsizetype end = 0;
        if (matched) {
            end = match.end;
            checkMatch(lineNumber, line, match, comment, scan.backslash);
        }
        // What follows the match, or the whole line without one, is looked
        // at only when it holds an "=".
        if (scan.lastEquals >= end)
            checkRest(lineNumber, line, end, comment, start);
    }
    endSpread();
}

// An entry the dealer reads, or a match of its expression with more than
// four double quotes, which it skips.
void LineChecker::checkMatch(int lineNumber, QStringView line,
                             const OkelStringsFile::LineMatch &match, const LineComments &comment,
                             bool backslash)
{
    const bool commented = commentedFrom(line, match.begin, comment);
    if (match.isEntry) {
        checkEntry(lineNumber, line.sliced(match.keyBegin, match.keyEnd - match.keyBegin),
                   line.sliced(match.valueBegin, match.valueEnd - match.valueBegin), commented,
                   backslash, &firstLines, findings);
    } else if (!commented) {
        checkUnread(lineNumber, line.sliced(match.begin, match.end - match.begin), false, true,
                    findings);
    }
}

// The text of the line from `end` on, where it looks like an entry: one the
// dealer skips, or the first line of one spread over lines. `nextStart` is
// where the next line starts.
void LineChecker::checkRest(int lineNumber, QStringView line, qsizetype end,
                            const LineComments &comment, qsizetype nextStart)
{
    const QStringView rest = line.sliced(end);
    if (!looksLikeEntry(rest) || commentedFrom(line, end, comment))
        return;
    qsizetype nextEnd = text.indexOf(u'\n', nextStart);
    if (nextEnd < 0)
        nextEnd = text.size();
    const QStringView next = nextStart < text.size()
            ? text.sliced(nextStart, nextEnd - nextStart)
            : QStringView();
    if (opensContinuation(rest, next))
        spread = Spread { lineNumber, rest.toString() };
    else
        checkUnread(lineNumber, rest, false, false, findings);
}

void LineChecker::endSpread()
{
    if (spread.line > 0)
        checkUnread(spread.line, spread.text, true, false, findings);
    spread = Spread();
}

} // namespace

QList<Entry> entriesOf(QStringView text)
{
    QList<Entry> entries;
    OkelStringsFile::forEachMatch(text, [&entries](const OkelStringsFile::Match &match) {
        if (match.isEntry)
            entries.append({ match.line, match.key, match.value });
    });
    return entries;
}

void checkLines(QStringView text, Collector *findings, QList<Entry> *listed)
{
    LineChecker(text, findings, listed).run();
}

} // namespace OkelLint::Rules
