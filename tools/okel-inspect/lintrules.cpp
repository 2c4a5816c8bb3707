/*
 * Lints a strings file, its folder name and its read status against what the dealer accepts.
 * checkStrings() first settles the encoding from the raw bytes and ends early for a file that is
 * lost as a whole. Otherwise it walks the decoded text line by line, carrying the open block
 * comment, the entry spread over lines and the first line of each key from one line to the next.
 * Entries that match go through checkEntry(), while text that only resembles an entry gets a
 * single reason from unreadReason() or extraQuotesReason(). Findings pass through one Collector,
 * whose limit also ends the walk. setLinkTypes() has to run before the checks if messages are to
 * name link kinds rather than number them.
 */
#include "lintrules_p.h"

#include "bundlevocabulary_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QHash>
#include <QtCore/QMetaEnum>
#include <QtCore/QUrl>

namespace OkelLint {

namespace {

// Keeps up to `limit` findings; the one after them ends the file's check.
class Collector
{
public:
    // The list can grow to `limit` + 1 findings, because the notice that the limit was passed
    // comes on top of it.
    explicit Collector(qsizetype limit) : limit(limit) {}

    // checkStrings() asks this before each line, so a full collector ends the walk instead of
    // parsing on for findings that add() would drop.
    bool stopped() const { return full; }

    // `check` must be Latin-1 text, as it is widened byte by byte; the message is stored as given.
    void add(int line, Severity severity, const char *check, const QString &message)
    {
        if (full)
            return;
        // With a limit of 2, the third call stores "too-many-findings" in place of its own
        // finding, and the fourth returns at the test above. A file with exactly 2 findings gets
        // no such notice.
        if (findings.size() >= limit) {
            findings.append({ line, Severity::Error, QStringLiteral("too-many-findings"),
                              QStringLiteral("more than %1 findings; the lint stops checking "
                                             "this file here")
                                      .arg(limit) });
            full = true;
            return;
        }
        findings.append({ line, severity, QString::fromLatin1(check), message });
    }

    // Public so that checkStrings() can move the list out when it is done; additions go through
    // add(), or the limit would not hold.
    QList<Finding> findings;

private:
    qsizetype limit;
    bool full = false;
};

QString quoted(QStringView text)
{
    return u'"' + text.toString() + u'"';
}

// Returns -1 for a key that is no link, so callers must test for `kind >= 0` before they use it as
// a link kind.
int linkKindOf(QStringView key)
{
    const OkelBundle::KeyMeaning meaning = OkelBundle::meaningOf(key);
    return meaning.role == OkelBundle::KeyRole::Link ? meaning.linkKind : -1;
}

// The recognised key that `key` misses only by letter case or spaces.
QString nearMissOf(QStringView key)
{
    // Built once and kept for the life of the program. The views own no text, so the characters
    // they point to must live as long.
    static const QList<QStringView> known = OkelBundle::recognisedKeys();
    QString squeezed = key.toString();
    squeezed.remove(u' ');
    for (QStringView candidate : known) {
        // Spaces are taken out of `key` alone, so "Has agent" becomes "Hasagent" and matches
        // "HasAgent", provided that is among the recognised keys. A key spelled exactly right
        // would match itself, which is why checkEntry() asks only after meaningOf() has found no
        // role for the key.
        if (squeezed.size() == candidate.size()
            && QStringView(squeezed).compare(candidate, Qt::CaseInsensitive) == 0)
            return candidate.toString();
    }
    return QString();
}

// Keys that localise the application's own Info.plist, the file's first use;
// they are no links, though the dealer stores them with the other links.
bool isApplePropertyKey(QStringView key)
{
    // The size test comes first because at(2) needs a third character. "CFBundleName" passes by
    // its "B"; "CFoo" does not, as its third character is lower case.
    return key.size() > 2 && (key.startsWith(u"CF") || key.startsWith(u"NS"))
            && key.at(2).isUpper();
}

// Offset of the first byte that is not valid UTF-8, or -1.
qsizetype invalidUtf8At(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    // `i` stands on the first byte of a sequence at the top of each round, so a failure reports
    // the lead byte and not the byte further on that broke the sequence.
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        int length = 0;
        // The smallest value that needs this many bytes; a smaller one is an overlong form. C0 80
        // decodes to 0, below 0x80, and is refused although both bytes have the right bit pattern.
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
            // Reached by a continuation byte with no lead before it (0x80 to 0xBF) and by 0xF8 and
            // above, which start no sequence.
            return i;
        }
        // A sequence cut off by the end of the data is invalid; the test also keeps the loop below
        // from reading past the buffer.
        if (i + length > size)
            return i;
        for (int k = 1; k < length; ++k) {
            if ((data[i + k] & 0xc0) != 0x80)
                return i;
            // Each continuation byte adds six bits: C3 A9 starts with 3, and (3 << 6) | 0x29 gives
            // 0xE9.
            value = (value << 6) | (data[i + k] & 0x3f);
        }
        // Besides overlong forms this refuses values above U+10FFFF and the surrogates, so ED A0
        // 80 (U+D800) is invalid too.
        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return i;
        i += length;
    }
    return -1;
}

// Mostly ASCII text stored as UTF-16 has a zero in every other byte.
QString utf16WithoutMark(QByteArrayView bytes)
{
    // At most 512 pairs from the start of the file are sampled, and an odd last byte is ignored.
    // Fewer than two bytes give no pair and so no verdict.
    const qsizetype pairs = qMin<qsizetype>(bytes.size(), 1024) / 2;
    if (pairs == 0)
        return QString();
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
    // More than half of the pairs must agree, so both orders can't win at once. "Key" as 4B 00 65
    // 00 79 00 counts three little-endian pairs out of three; plain UTF-8 text without zero bytes
    // counts none.
    if (2 * little > pairs)
        return QStringLiteral("UTF-16LE");
    if (2 * big > pairs)
        return QStringLiteral("UTF-16BE");
    return QString();
}

// Judges by the byte-order mark alone. "UTF-8" is also the answer for bytes without a mark, so
// checkStrings() goes on to test that case for unmarked UTF-16 and for invalid bytes.
QString encodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8 with byte-order mark");
    // The UTF-32LE mark begins with the UTF-16LE mark FF FE, so it must be tested before it. The
    // length is given because the zeros in the literal would otherwise end the string early.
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
// in "https://...". `mask` is reused from line to line.
void commentMask(QStringView line, bool *inBlock, QList<bool> *mask)
{
    // One element more than the line has characters, so that a caller may ask about the position
    // just past the end, as commentedFrom() does for a blank rest.
    mask->fill(false, line.size() + 1);
    bool inLineComment = false;
    // Unlike `inBlock`, the quote state starts afresh on each line, so an unclosed quote does not
    // hide comment markers on the lines after it.
    bool inQuote = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < line.size() ? line.at(i + 1) : QChar();
        (*mask)[i] = *inBlock || inLineComment;
        if (*inBlock) {
            if (c == u'*' && next == u'/') {
                (*mask)[i + 1] = true;
                *inBlock = false;
                ++i;
            }
        } else if (inLineComment) {
            continue;
        } else if (inQuote) {
            // An escaped character is skipped whole, so the quote in \" does not end the quoted
            // text.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inQuote = false;
        } else if (c == u'"') {
            inQuote = true;
        } else if (c == u'/' && next == u'*') {
            (*mask)[i] = true;
            *inBlock = true;
            ++i;
            if (i < line.size())
                (*mask)[i] = true;
        } else if (c == u'/' && next == u'/') {
            (*mask)[i] = true;
            inLineComment = true;
        }
    }
    (*mask)[line.size()] = *inBlock || inLineComment;
}

// A loose test that decides whether an unmatched text is worth a finding. `Key = Value;` passes by
// its "=" and closing ";", `"Key" = "Value"` by its quotes and "="; prose without "=" passes
// neither way.
bool looksLikeEntry(QStringView text)
{
    return (text.contains(u'=') && text.trimmed().endsWith(u';'))
            || (text.contains(u'"') && text.contains(u'='));
}

// What is wrong with a stretch of text, kept apart from the line number and severity that
// checkStrings() adds.
struct Reason
{
    // Not owned, so it has to point to text that outlives the Reason; the functions here set it to
    // string literals.
    const char *check;
    QString message;
    // True when the entry seems to go on below; checkStrings() then reports nothing more until a
    // line that ends in ";".
    bool opensContinuation = false;
};

QString describeBlank(QStringView blank)
{
    // Tabs are searched for first over the whole text, so a tab is reported even when another odd
    // blank stands before it. An empty result means that there are only spaces, or nothing at all.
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

// Why a line that looks like an entry holds no entry the dealer reads.
Reason unreadReason(QStringView text)
{
    const QString skipped = QStringLiteral("; the dealer skips the line");
    const qsizetype quotes = text.count(u'"');
    // The tests run in a fixed order and the first hit wins; those after this one rely on the
    // quotes being paired. `"a" = "b;` has three quotes and ends in ";", so a quote is missing,
    // while `"a" = "b` is taken for an entry that goes on below.
    if (quotes % 2 == 1) {
        if (text.trimmed().endsWith(u';'))
            return { "unbalanced-quotes", QStringLiteral("an odd number of double quotes") + skipped };
        return { "multi-line-entry",
                 QStringLiteral("an entry spread over lines; the dealer reads an entry only "
                                "when it stands on one line"),
                 true };
    }

    // Looks for the first "=" outside quotes, since a key may hold one: in `"a=b" = "c";` it
    // passes over index 2 and stops at 6. Text whose every "=" is quoted has no separator and is
    // no entry.
    qsizetype equals = -1;
    bool inQuote = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'"')
            inQuote = !inQuote;
        else if (text.at(i) == u'=' && !inQuote) {
            equals = i;
            break;
        }
    }
    if (equals < 0)
        return { "not-an-entry", QStringLiteral("not of the form \"Key\" = \"Value\";") + skipped };

    const QStringView keyPart = text.left(equals);
    const QStringView valuePart = text.mid(equals + 1);
    const QStringView key = keyPart.trimmed();
    const QStringView value = valuePart.trimmed();
    // Nothing follows the "=", so the value is expected on a later line.
    if (value.isEmpty()) {
        return { "multi-line-entry",
                 QStringLiteral("an entry spread over lines; the dealer reads an entry only "
                                "when it stands on one line"),
                 true };
    }
    // The quotes before the "=" are paired, so a key part that ends in a quote ends in a closing
    // one. Text in front of the opening quote does not count against it here.
    const bool keyQuoted = key.size() >= 2 && key.endsWith(u'"') && key.contains(u'"');
    const bool valueQuoted = value.startsWith(u'"') && value.count(u'"') >= 2;
    if (!keyQuoted && !valueQuoted) {
        return { "unquoted",
                 QStringLiteral("neither the key nor the value is in double quotes; Apple's "
                                "tools accept that form, the dealer does not and skips the line") };
    }
    if (!keyQuoted)
        return { "unquoted", QStringLiteral("the key is not in double quotes") + skipped };
    if (!valueQuoted)
        return { "unquoted", QStringLiteral("the value is not in double quotes") + skipped };

    // Only the stretches between the inner quotes and "=" matter here. They are joined so that one
    // call judges both sides: a tab before the "=" and a space after it give "a tab".
    const QStringView before = keyPart.mid(keyPart.lastIndexOf(u'"') + 1);
    const QStringView after = valuePart.left(valuePart.indexOf(u'"'));
    const QString blank = describeBlank(before.toString() + after.toString());
    if (!blank.isEmpty()) {
        return { blank == u"a tab" ? "tab-beside-equals" : "blank-beside-equals",
                 QStringLiteral("%1 beside \"=\", where only spaces may stand").arg(blank)
                         + skipped };
    }

    // What stands after the value part's last quote. For `"a" = "b" ;` it is " ;", which leaves
    // one space before the ";" and is reported as "a space".
    const QStringView tail = value.mid(value.lastIndexOf(u'"') + 1);
    if (!tail.contains(u';'))
        return { "missing-semicolon", QStringLiteral("no \";\" after the value") + skipped };
    if (!tail.startsWith(u';')) {
        const QStringView between = tail.left(tail.indexOf(u';'));
        QString what = quoted(between);
        if (between.trimmed().isEmpty()) {
            what = describeBlank(between);
            if (what.isEmpty())
                what = QStringLiteral("a space");
        }
        return { "text-before-semicolon",
                 QStringLiteral("%1 between the value's closing quote and \";\"").arg(what)
                         + skipped };
    }
    return { "not-an-entry", QStringLiteral("not of the form \"Key\" = \"Value\";") + skipped };
}

// Why a match of the entry expression with more than four double quotes
// is not an entry.
Reason extraQuotesReason(QStringView match)
{
    const QString ignored = QStringLiteral("; the dealer skips the whole line");
    // This test must come first: in `\";` the search below would take the escaped quote and its
    // ";" for the end of the entry.
    if (match.contains(u"\\\"")) {
        return { "escaped-quote",
                 QStringLiteral("an escaped double quote (\\\"): no key or value the dealer "
                                "reads can hold a double quote")
                         + ignored };
    }
    // Skips the two characters of the first `";` to get at what follows the entry. `"a" = "b"; "c"
    // = "d";` leaves `"c" = "d";`, whose "=" marks a second entry. The comment test goes before
    // that one, because a comment may hold "=" as well.
    const qsizetype end = match.indexOf(u"\";");
    const QStringView rest = match.mid(end + 2).trimmed();
    if (rest.startsWith(u"//") || rest.startsWith(u"/*")) {
        return { "quote-in-trailing-comment",
                 QStringLiteral("a comment holding double quotes follows the entry on its line")
                         + ignored };
    }
    if (rest.contains(u'=')) {
        return { "two-entries",
                 QStringLiteral("two entries on one line; the dealer reads neither: give each "
                                "its own line") };
    }
    return { "extra-quotes", QStringLiteral("more than four double quotes") + ignored };
}

// Each form starts with "it", meaning the dealer, so that the text fits after the "so" of the
// near-miss message.
QString missingTarget(const QString &known)
{
    const int kind = linkKindOf(known);
    if (kind >= 0)
        return QStringLiteral("it gives %1 no address").arg(linkKindName(kind));
    if (known == u"HasAgent")
        return QStringLiteral("it does not set the agent flag");
    return QStringLiteral("it does not set %1").arg(quoted(known));
}

void checkEntry(int line, QStringView key, QStringView value, bool commented,
                QHash<QString, int> *firstLines, Collector *findings)
{
    // Only a warning of its own: the checks below still run, because the dealer reads the entry
    // despite the comment.
    if (commented) {
        findings->add(line, Severity::Warning, "commented-entry",
                      QStringLiteral("%1 stands in a comment, but the dealer reads it all the same")
                              .arg(quoted(key)));
    }

    // Compared exactly, letter case included, so "Buy" and "buy" are two keys here.
    const QString keyText = key.toString();
    const auto previous = firstLines->constFind(keyText);
    if (previous != firstLines->cend()) {
        const QString effect = key == u"HasAgent"
                ? QStringLiteral("any of them with \"1\" sets the agent flag")
                : QStringLiteral("the dealer keeps this later value");
        findings->add(line, Severity::Warning, "duplicate-key",
                      QStringLiteral("%1 again, first on line %2; %3")
                              .arg(quoted(key)).arg(previous.value()).arg(effect));
    } else {
        firstLines->insert(keyText, line);
    }

    const OkelBundle::KeyMeaning meaning = OkelBundle::meaningOf(key);
    if (meaning.role != OkelBundle::KeyRole::Other) {
        if (meaning.role == OkelBundle::KeyRole::HasAgent && value != u"1") {
            findings->add(line, Severity::Warning, "has-agent-value",
                          QStringLiteral("\"HasAgent\" = %1 does not set the agent flag; only "
                                         "\"1\" does")
                                  .arg(quoted(value)));
        }
        // Of the keys with a known role only links need an address check; the others are done
        // here.
        if (meaning.role != OkelBundle::KeyRole::Link)
            return;
        // Reported apart from a bad address, and returns so that the same value does not earn a
        // "not-http" finding too.
        if (value.isEmpty()) {
            findings->add(line, Severity::Warning, "empty-link",
                          QStringLiteral("%1 is empty, so %2 has no address")
                                  .arg(quoted(key), linkKindName(meaning.linkKind)));
            return;
        }
        // Strict mode makes QUrl refuse malformed text instead of repairing it. The scheme and
        // host are tested as well, since "mailto:someone" and "/buy" are valid URLs but no web
        // addresses.
        const QUrl url(value.toString(), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")
            || url.host().isEmpty()) {
            findings->add(line, Severity::Warning, "not-http",
                          QStringLiteral("%1 = %2 is not a valid absolute http or https address")
                                  .arg(quoted(key), quoted(value)));
        }
        return;
    }

    const QString known = nearMissOf(key);
    if (!known.isEmpty()) {
        findings->add(line, Severity::Warning, "near-miss-key",
                      QStringLiteral("key %1 is not %2: the dealer tells keys apart by letter "
                                     "case and spaces, so %3")
                              .arg(quoted(key), quoted(known), missingTarget(known)));
        // A misspelled key gets this finding alone, without the note on other links.
        return;
    }
    if (!isApplePropertyKey(key)) {
        findings->add(line, Severity::Note, "other-link",
                      QStringLiteral("%1 is stored as another link: hosts reach it only through "
                                     "LinkOther with the key %1")
                              .arg(quoted(key)));
    }
}

} // namespace

namespace {

// Holds the one enum shared by setLinkTypes() and linkKindName(). It is invalid until set, and
// being a function's static it exists by the first call, whatever the order of static
// initialisation.
QMetaEnum &linkTypes()
{
    static QMetaEnum linkType;
    return linkType;
}

} // namespace

// Replaces the enum for all later messages; texts already made keep the names they were built
// with.
void setLinkTypes(const QMetaEnum &linkType)
{
    linkTypes() = linkType;
}

// Gives a usable text in any case: without a valid enum, or for a value the enum lacks, kind 7
// reads "link kind 7".
QString linkKindName(int kind)
{
    const char *name = linkTypes().isValid() ? linkTypes().valueToKey(kind) : nullptr;
    return name ? QString::fromLatin1(name) : QStringLiteral("link kind %1").arg(kind);
}

// `bytes` is the file as stored and `text` the same content decoded. The encoding tests need the
// raw bytes; the line checks use only the text. `limit` applies to both kinds of finding together.
FileCheck checkStrings(QByteArrayView bytes, QStringView text, qsizetype limit)
{
    FileCheck result;
    result.encoding = encodingOf(bytes);
    Collector findings(limit);

    // Files the dealer reads nothing from get one finding, not one per line.
    bool wholeFileLost = false;
    // Tested before the encoding, since a binary property list has no byte-order mark and would
    // pass as "UTF-8".
    if (bytes.startsWith("bplist")) {
        result.encoding = QStringLiteral("binary property list");
        findings.add(1, Severity::Error, "binary-plist",
                     QStringLiteral("a binary property list (%1), as Xcode writes when it "
                                    "compiles string files; the dealer reads nothing from it: "
                                    "have the build keep string files as text "
                                    "(STRINGS_FILE_OUTPUT_ENCODING)")
                             .arg(QString::fromLatin1(bytes.first(qMin<qsizetype>(8, bytes.size())))));
        wholeFileLost = true;
    } else if (result.encoding == u"UTF-8") {
        const QString utf16 = utf16WithoutMark(bytes);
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
    // Covers UTF-8 with and without the mark. Unlike the cases above, a bad byte does not end the
    // check: the lines are still read, as only the bad bytes are lost.
    if (!wholeFileLost && result.encoding.startsWith(u"UTF-8")) {
        const qsizetype at = invalidUtf8At(bytes);
        if (at >= 0) {
            result.encoding = QStringLiteral("not UTF-8");
            // The line is one more than the line feeds before the bad byte, which agrees with the
            // numbering of the loop below.
            findings.add(int(bytes.first(at).count('\n')) + 1, Severity::Warning, "invalid-utf8",
                         QStringLiteral("not valid UTF-8 (byte 0x%1) and no UTF-16 or UTF-32 "
                                        "byte-order mark; the dealer decodes it as UTF-8, so "
                                        "such bytes become U+FFFD: save the file as UTF-8")
                                 .arg(QString::number(quint8(bytes.at(at)), 16).toUpper()
                                              .rightJustified(2, u'0')));
        }
    }
    if (wholeFileLost) {
        result.findings = std::move(findings.findings);
        return result;
    }

    // Lines as the reader counts them: one per line feed.
    QHash<QString, int> firstLines;
    QList<bool> comment;
    bool inBlock = false;
    bool inContinuation = false;
    qsizetype start = 0;
    // `<=` lets the empty line after a final line feed, or the one line of an empty text, have its
    // turn; after it `start` is size + 1 and the loop ends.
    for (int lineNumber = 1; start <= text.size() && !findings.stopped(); ++lineNumber) {
        qsizetype lineEnd = text.indexOf(u'\n', start);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = text.sliced(start, lineEnd - start);
        start = lineEnd + 1;
        // Runs for every line, also those skipped just below, because `inBlock` would otherwise
        // miss a comment that opens or closes inside an entry spread over lines.
        commentMask(line, &inBlock, &comment);

        // The rest of an entry spread over lines, up to its ";", is part of
        // the one finding already made.
        if (inContinuation) {
            if (line.trimmed().endsWith(u';'))
                inContinuation = false;
            continue;
        }

        // A stretch of text counts as commented when its first visible
        // character lies in a comment or opens one.
        auto commentedFrom = [&](qsizetype from) {
            while (from < line.size() && line.at(from).isSpace())
                ++from;
            return comment.at(from);
        };

        // Stays 0 when nothing matches, so the whole line is then examined as the rest.
        qsizetype end = 0;
        OkelStringsFile::LineMatch match;
        if (OkelStringsFile::matchLine(line, &match)) {
            end = match.end;
            const bool commented = commentedFrom(match.begin);
            if (match.isEntry) {
                checkEntry(lineNumber, line.sliced(match.keyBegin, match.keyEnd - match.keyBegin),
                           line.sliced(match.valueBegin, match.valueEnd - match.valueBegin),
                           commented, &firstLines, &findings);
            } else if (!commented) {
                // A commented line that fails to match as an entry was not meant to be read, so it
                // is left alone; a commented entry is still checked, because the dealer reads it.
                const Reason reason = extraQuotesReason(line.sliced(match.begin, match.end - match.begin));
                findings.add(lineNumber, Severity::Error, reason.check, reason.message);
            }
        }

        // Text after the match is judged separately, so one line can yield findings for its entry
        // and for what follows it.
        const QStringView rest = line.sliced(end);
        if (!looksLikeEntry(rest) || commentedFrom(end))
            continue;
        const Reason reason = unreadReason(rest);
        findings.add(lineNumber, Severity::Error, reason.check, reason.message);
        inContinuation = reason.opensContinuation;
    }
    result.findings = std::move(findings.findings);
    return result;
}

// Guesses the folder the dealer reads for a name it does not know, or returns nothing. Known
// folders are compared first, without regard to case and with "_" taken as "-", and the known
// spelling is returned.
QString intendedFolder(const QString &folder)
{
    QString name = folder.toLower();
    name.replace(u'_', u'-');
    const QList<QString> codes = OkelBundle::languageCodes();
    for (const QString &code : codes) {
        const QString known = OkelBundle::folderOfCode(code);
        if (name == known.toLower())
            return known;
    }
    // From here only the parts matter: "pt_BR" becomes "pt" and "br", and "pt" is the answer if
    // the dealer has a folder of that name.
    const QStringList parts = name.split(u'-');
    const QString language = parts.first();
    if (language == u"sv")
        return QStringLiteral("se");
    if (language == u"cs")
        return QStringLiteral("cz");
    if (language == u"zh") {
        const QStringList traditional = { QStringLiteral("hant"), QStringLiteral("tw"),
                                          QStringLiteral("hk"), QStringLiteral("mo") };
        // One part that stands for traditional script decides: "zh_TW" has "tw" and gives
        // "zh-Hant", while plain "zh" falls through to "zh-Hans".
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

std::optional<Finding> checkFolder(const QString &folder)
{
    if (!OkelBundle::codeOfFolder(folder).isEmpty())
        return std::nullopt;
    const QString intended = intendedFolder(folder);
    QString message = QStringLiteral("no language code reads %1.lproj").arg(folder);
    if (!intended.isEmpty()) {
        message += QStringLiteral(": the dealer reads %1.lproj for %2")
                           .arg(intended, quoted(OkelBundle::codeOfFolder(intended)));
        // The names differ only in case, so the folder was found under a name that other file
        // systems would keep apart; for "pt_BR" and "pt" nothing is added.
        if (intended.compare(folder, Qt::CaseInsensitive) == 0)
            message += QStringLiteral(" (found here only where file names ignore case)");
    }
    return Finding { 0, Severity::Warning, QStringLiteral("unread-folder"), message };
}

// Reports only files whose status alone explains why the dealer gets nothing from them; the result
// is empty for the others, including those that were read.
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
    // Listed one by one without a default, so that compilers which check switches over enums can
    // warn when a new status is added.
    case OkelStringsFile::Status::Read:
    case OkelStringsFile::Status::Missing:
    case OkelStringsFile::Status::Unreadable:
        break;
    }
    return std::nullopt;
}

} // namespace OkelLint
