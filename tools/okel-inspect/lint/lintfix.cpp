#include "lintfix_p.h"

#include "bundlevocabulary_p.h"
#include "stringsfile_p.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringConverter>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

#include <algorithm>

namespace OkelLint {

namespace {

const QString unquotedCheck = QStringLiteral("unquoted");
const QString semicolonCheck = QStringLiteral("missing-semicolon");
const QString markCheck = QStringLiteral("utf16-without-bom");
const QString spreadCheck = QStringLiteral("multi-line-entry");
const QString crCheck = QStringLiteral("cr-line-ends");

// How the bytes hold text, as the dealer's decoding sees it: a byte-order
// mark names the encoding, and without one the text is UTF-8.
struct Layout
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    int unit = 1;          // bytes per code unit
    bool bigEndian = false;
    qsizetype markSize = 0; // the byte-order mark's bytes at the start
};

Layout layoutOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return { QStringConverter::Utf8, 1, false, 3 };
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return { QStringConverter::Utf32LE, 4, false, 4 };
    if (bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return { QStringConverter::Utf32BE, 4, true, 4 };
    if (bytes.startsWith("\xFF\xFE"))
        return { QStringConverter::Utf16LE, 2, false, 2 };
    if (bytes.startsWith("\xFE\xFF"))
        return { QStringConverter::Utf16BE, 2, true, 2 };
    return {};
}

// The bytes of each line, line feeds left out, from `from` on; one range
// more than there are line feeds, as the lint counts lines.
QList<std::pair<qsizetype, qsizetype>> lineRanges(QByteArrayView bytes, const Layout &layout,
                                                  qsizetype from)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    const int unit = layout.unit;
    qsizetype begin = from;
    for (qsizetype at = from; at + unit <= size; at += unit) {
        bool lineFeed = true;
        for (int k = 0; k < unit; ++k) {
            const int significance = layout.bigEndian ? unit - 1 - k : k;
            if (data[at + k] != (significance == 0 ? 0x0a : 0x00)) {
                lineFeed = false;
                break;
            }
        }
        if (lineFeed) {
            ranges.append({ begin, at });
            begin = at + unit;
        }
    }
    ranges.append({ begin, size });
    return ranges;
}

QByteArray lineFeedBytes(const Layout &layout)
{
    QByteArray bytes(layout.unit, '\0');
    bytes[layout.bigEndian ? layout.unit - 1 : 0] = '\n';
    return bytes;
}

// Whether UTF-16 without a mark is little- or big-endian: the order in which
// the characters that make entries (quotes, "=", ";", line feeds) come out.
std::optional<bool> utf16BigEndian(QByteArrayView bytes)
{
    static const QList<char16_t> structure = { u'"', u'=', u';', u'\n' };
    qsizetype little = 0;
    qsizetype big = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = quint8(bytes.at(i));
        const auto high = quint8(bytes.at(i + 1));
        little += structure.contains(char16_t(low | high << 8)) ? 1 : 0;
        big += structure.contains(char16_t(high | low << 8)) ? 1 : 0;
    }
    if (little == big)
        return std::nullopt;
    return big > little;
}

// A line's text, only when it decodes without fault and encodes back to the
// very same bytes: a fix must not touch what the line holds besides.
std::optional<QString> cleanLine(QByteArrayView bytes, const Layout &layout)
{
    // A mark inside the file is a character like any other.
    QStringDecoder decoder(layout.encoding, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    QStringEncoder encoder(layout.encoding);
    const QByteArray back = encoder.encode(text);
    if (encoder.hasError() || back != bytes)
        return std::nullopt;
    return text;
}

// The characters of a bare word in Apple's string syntax.
bool isBareCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || QStringView(u"_$+/:.-").contains(c);
}

struct Word
{
    qsizetype begin = 0; // the text, inside any quotes
    qsizetype end = 0;
    bool quoted = false;
};

bool readWord(QStringView line, qsizetype *at, Word *word)
{
    qsizetype i = *at;
    if (i >= line.size())
        return false;
    if (line.at(i) == u'"') {
        const qsizetype close = line.indexOf(u'"', i + 1);
        if (close < 0)
            return false;
        *word = { i + 1, close, true };
        *at = close + 1;
        return true;
    }
    while (i < line.size() && isBareCharacter(line.at(i)))
        ++i;
    if (i == *at)
        return false;
    *word = { *at, i, false };
    *at = i;
    return true;
}

void skipBlanks(QStringView line, qsizetype *at)
{
    while (*at < line.size() && line.at(*at).isSpace())
        ++*at;
}

// One entry's line in Apple's form, `Key = Value;`, each word quoted or bare.
// Only a line whose value plainly ends is taken: after it comes ";", a
// comment or nothing. A bare value after a quoted key reads to its ";", as
// the lint reads it, when it holds no quote and only blanks or a comment
// follow. Anything else (`BuyURL = https://x/?a=1;`, an escaped quote) leaves
// where the value ends a guess, and a guess is no fix.
struct EntryLine
{
    Word key;
    Word value;
    qsizetype valueEnd = 0; // past the value's closing quote, if any
    bool hasSemicolon = false;
};

std::optional<EntryLine> parseEntryLine(QStringView line)
{
    EntryLine entry;
    qsizetype i = 0;
    skipBlanks(line, &i);
    if (!readWord(line, &i, &entry.key))
        return std::nullopt;
    skipBlanks(line, &i);
    if (i >= line.size() || line.at(i) != u'=')
        return std::nullopt;
    ++i;
    skipBlanks(line, &i);
    if (entry.key.quoted && i < line.size() && line.at(i) != u'"') {
        const qsizetype semicolon = line.indexOf(u';', i);
        if (semicolon > i) {
            const QStringView after = line.sliced(semicolon + 1).trimmed();
            qsizetype end = semicolon;
            while (end > i && line.at(end - 1).isSpace())
                --end;
            const QStringView value = line.sliced(i, end - i);
            const bool comment = value.contains(u"/*") || value.startsWith(u"//")
                    || value.contains(u" //") || value.contains(u"\t//");
            if ((after.isEmpty() || after.startsWith(u"//") || after.startsWith(u"/*"))
                && !value.contains(u'"') && !comment) {
                entry.value = { i, end, false };
                entry.valueEnd = end;
                entry.hasSemicolon = true;
                return entry;
            }
        }
    }
    if (!readWord(line, &i, &entry.value))
        return std::nullopt;
    entry.valueEnd = i;
    skipBlanks(line, &i);
    const QStringView rest = line.sliced(i);
    if (rest.startsWith(u';'))
        entry.hasSemicolon = true;
    else if (!rest.isEmpty() && !rest.startsWith(u"//") && !rest.startsWith(u"/*"))
        return std::nullopt;
    return entry;
}

struct LineEdit
{
    int line = 0; // 1-based
    QString text;
    QByteArray bytes; // the text in the file's encoding
    QStringList checks;
};

// The fixed text of one line, or nothing: `checks` are the line's findings.
std::optional<LineEdit> editLine(int number, QString text, const QSet<QString> &checks)
{
    if (checks.contains(spreadCheck))
        return std::nullopt;
    // A line end of CRLF stays; any other carriage return the dealer drops,
    // so the line would not be the one the lint judged.
    QString lineEnd;
    if (text.endsWith(u'\r')) {
        text.chop(1);
        lineEnd = QStringLiteral("\r");
    }
    if (text.contains(u'\r'))
        return std::nullopt;
    const std::optional<EntryLine> entry = parseEntryLine(text);
    if (!entry)
        return std::nullopt;
    // Other tools' entries are right in Apple's syntax for those tools.
    const QStringView key = QStringView(text).sliced(entry->key.begin,
                                                     entry->key.end - entry->key.begin);
    if (OkelBundle::meaningOf(key).role == OkelBundle::KeyRole::Other)
        return std::nullopt;

    LineEdit edit;
    edit.line = number;
    // From the right, so that the offsets before stay valid.
    if (checks.contains(semicolonCheck) && !entry->hasSemicolon) {
        text.insert(entry->valueEnd, u';');
        edit.checks.append(semicolonCheck);
    }
    if (checks.contains(unquotedCheck) && !(entry->key.quoted && entry->value.quoted)) {
        for (const Word &word : { entry->value, entry->key }) {
            if (word.quoted)
                continue;
            text.insert(word.end, u'"');
            text.insert(word.begin, u'"');
        }
        edit.checks.prepend(unquotedCheck);
    }
    if (edit.checks.isEmpty())
        return std::nullopt;
    edit.text = text + lineEnd;
    return edit;
}

// The bytes with every CR turned into LF, in the encoding of `layout`; none
// when the file holds a line feed already, since then which CR ends a line
// the author meant is a guess. A CR code unit is a CR character in every
// encoding the dealer reads: no UTF-8 sequence holds the byte 0x0D.
std::optional<QByteArray> withLineFeeds(QByteArrayView bytes, const Layout &layout)
{
    QByteArray result = bytes.toByteArray();
    char *data = result.data();
    const int unit = layout.unit;
    const int low = layout.bigEndian ? unit - 1 : 0;
    for (qsizetype at = layout.markSize; at + unit <= result.size(); at += unit) {
        bool others = true; // the unit's other bytes are zero
        for (int k = 0; k < unit; ++k) {
            if (k != low && data[at + k] != 0)
                others = false;
        }
        if (!others)
            continue;
        if (data[at + low] == '\n')
            return std::nullopt;
        if (data[at + low] == '\r')
            data[at + low] = '\n';
    }
    return result;
}

FileCheck lint(QByteArrayView bytes, Scope scope)
{
    return checkStrings(bytes, OkelStringsFile::decode(bytes), scope);
}

// The checks of the findings shown, by line.
QHash<int, QSet<QString>> checksByLine(const FileCheck &check)
{
    QHash<int, QSet<QString>> lines;
    for (const Finding &finding : check.findings) {
        if (!finding.summarized)
            lines[finding.line].insert(finding.check);
    }
    return lines;
}

QByteArray withEdits(QByteArrayView bytes, const Layout &layout,
                     const QList<std::pair<qsizetype, qsizetype>> &ranges,
                     const QHash<int, QByteArray> &edits)
{
    const QByteArray lineFeed = lineFeedBytes(layout);
    QByteArray result = bytes.first(layout.markSize).toByteArray();
    result.reserve(bytes.size() + 4 * edits.size());
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        if (i > 0)
            result += lineFeed;
        const auto edit = edits.constFind(int(i) + 1);
        if (edit != edits.cend())
            result += *edit;
        else
            result += bytes.sliced(ranges.at(i).first, ranges.at(i).second - ranges.at(i).first);
    }
    return result;
}

bool hasFinding(const FileCheck &check, const QString &name)
{
    return std::any_of(check.findings.cbegin(), check.findings.cend(),
                       [&name](const Finding &f) { return f.check == name; });
}

// A fix of the file as a whole, `candidate`, is taken only when the lint no
// longer finds `name` in it: then it stands for the file and its check.
void fixWholeFile(const QByteArray &candidate, const QString &name, Scope scope, QByteArray *bytes,
                  FileCheck *check, QHash<QString, int> *fixed)
{
    FileCheck candidateCheck = lint(candidate, scope);
    if (hasFinding(candidateCheck, name))
        return;
    *bytes = candidate;
    *check = std::move(candidateCheck);
    (*fixed)[name] = 1;
}

// The edits of the lines whose findings shown have a fix.
QList<LineEdit> lineEdits(const QByteArray &bytes, const Layout &layout,
                          const QList<std::pair<qsizetype, qsizetype>> &ranges,
                          const FileCheck &check)
{
    const QHash<int, QSet<QString>> lineChecks = checksByLine(check);
    QList<LineEdit> edits;
    for (auto it = lineChecks.cbegin(); it != lineChecks.cend(); ++it) {
        const int line = it.key();
        if (line < 1 || line > ranges.size()
            || !(it->contains(unquotedCheck) || it->contains(semicolonCheck)))
            continue;
        const auto [begin, end] = ranges.at(line - 1);
        const std::optional<QString> text =
                cleanLine(QByteArrayView(bytes).sliced(begin, end - begin), layout);
        if (!text)
            continue;
        if (std::optional<LineEdit> edit = editLine(line, *text, *it)) {
            edit->bytes = QStringEncoder(layout.encoding).encode(edit->text);
            edits.append(*edit);
        }
    }
    return edits;
}

// The file with those of `edits` that clear their findings, each counted in
// `fixed`. A fix counts only when the lint no longer finds what it fixed; one
// that would not clear its finding is left out, and the line stays.
QByteArray withClearedEdits(const QByteArray &bytes, const Layout &layout,
                            const QList<std::pair<qsizetype, qsizetype>> &ranges,
                            const QList<LineEdit> &edits, Scope scope, QHash<QString, int> *fixed)
{
    QHash<int, QByteArray> accepted;
    for (const LineEdit &edit : edits)
        accepted.insert(edit.line, edit.bytes);
    if (accepted.isEmpty())
        return bytes;
    const QHash<int, QSet<QString>> after =
            checksByLine(lint(withEdits(bytes, layout, ranges, accepted), scope));
    for (const LineEdit &edit : edits) {
        const QSet<QString> remaining = after.value(edit.line);
        const bool cleared = std::none_of(edit.checks.cbegin(), edit.checks.cend(),
                                          [&](const QString &c) { return remaining.contains(c); });
        if (!cleared) {
            accepted.remove(edit.line);
            continue;
        }
        for (const QString &c : edit.checks)
            ++(*fixed)[c];
    }
    return accepted.isEmpty() ? bytes : withEdits(bytes, layout, ranges, accepted);
}

} // namespace

int FixResult::count() const
{
    int total = 0;
    for (const auto &[check, count] : fixed)
        total += count;
    return total;
}

FixResult fixStrings(QByteArrayView input, Scope scope)
{
    FixResult result;
    result.bytes = input.toByteArray();
    QHash<QString, int> fixed;
    FileCheck check = lint(result.bytes, scope);

    // The mark first: until the file has one, the dealer sees no lines.
    if (hasFinding(check, markCheck)) {
        if (const std::optional<bool> bigEndian = utf16BigEndian(result.bytes)) {
            const QByteArray marked = (*bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE"))
                    + result.bytes;
            fixWholeFile(marked, markCheck, scope, &result.bytes, &check, &fixed);
        }
    }
    // CR line ends next, the one fix that changes line ends: until they are
    // LF, the dealer reads the file as one line.
    if (hasFinding(check, crCheck)) {
        if (const std::optional<QByteArray> converted =
                    withLineFeeds(result.bytes, layoutOf(result.bytes)))
            fixWholeFile(*converted, crCheck, scope, &result.bytes, &check, &fixed);
    }

    const Layout layout = layoutOf(result.bytes);
    const auto ranges = lineRanges(result.bytes, layout, layout.markSize);
    const QList<LineEdit> edits = lineEdits(result.bytes, layout, ranges, check);
    result.bytes = withClearedEdits(result.bytes, layout, ranges, edits, scope, &fixed);

    for (const QString &c : { unquotedCheck, semicolonCheck, markCheck, crCheck }) {
        if (fixed.value(c) > 0)
            result.fixed.append({ c, fixed.value(c) });
    }
    return result;
}

QStringList diffLines(QByteArrayView bytes, QByteArrayView like, bool *endsWithLineFeed)
{
    Layout layout = layoutOf(like);
    // The same bytes before a mark was added have none.
    if (layoutOf(bytes).markSize != layout.markSize)
        layout.markSize = 0;
    const auto ranges = lineRanges(bytes, layout, layout.markSize);
    QStringList lines;
    lines.reserve(ranges.size());
    for (const auto &[begin, end] : ranges) {
        QStringDecoder decoder(layout.encoding, QStringConverter::Flag::ConvertInitialBom);
        lines.append(decoder.decode(bytes.sliced(begin, end - begin)));
    }
    if (layout.markSize > 0)
        lines.first().prepend(QChar(0xfeff));
    *endsWithLineFeed = lines.last().isEmpty();
    if (*endsWithLineFeed)
        lines.removeLast();
    return lines;
}

namespace {

// The pairs of equal lines, in order: a longest common subsequence of the
// part between the common start and end. Past a size where its table would
// be large, lines are paired by position, which is exact for fixes that
// change lines in place, and otherwise the whole part counts as changed.
QList<std::pair<qsizetype, qsizetype>> equalPairs(const QList<std::pair<QString, bool>> &a,
                                                  const QList<std::pair<QString, bool>> &b)
{
    QList<std::pair<qsizetype, qsizetype>> pairs;
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a.at(prefix) == b.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix
           && a.at(a.size() - 1 - suffix) == b.at(b.size() - 1 - suffix))
        ++suffix;
    for (qsizetype i = 0; i < prefix; ++i)
        pairs.append({ i, i });

    const qsizetype n = a.size() - prefix - suffix;
    const qsizetype m = b.size() - prefix - suffix;
    constexpr qsizetype largestTable = 4 * 1024 * 1024;
    if (n > 0 && m > 0 && (n + 1) * (m + 1) <= largestTable) {
        // lengths[i][j]: the longest common subsequence of a[i..] and b[j..].
        QList<qint32> lengths((n + 1) * (m + 1), 0);
        auto at = [&](qsizetype i, qsizetype j) -> qint32 & { return lengths[i * (m + 1) + j]; };
        for (qsizetype i = n - 1; i >= 0; --i) {
            for (qsizetype j = m - 1; j >= 0; --j) {
                at(i, j) = a.at(prefix + i) == b.at(prefix + j)
                        ? at(i + 1, j + 1) + 1
                        : qMax(at(i + 1, j), at(i, j + 1));
            }
        }
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < n && j < m) {
            if (a.at(prefix + i) == b.at(prefix + j)) {
                pairs.append({ prefix + i, prefix + j });
                ++i;
                ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    } else if (n == m) {
        for (qsizetype i = 0; i < n; ++i) {
            if (a.at(prefix + i) == b.at(prefix + i))
                pairs.append({ prefix + i, prefix + i });
        }
    }
    for (qsizetype k = suffix; k > 0; --k)
        pairs.append({ a.size() - k, b.size() - k });
    return pairs;
}

struct Operation
{
    char kind; // ' ', '-' or '+'
    qsizetype line; // in `before` for ' ' and '-', in `after` for '+'
};

QString range(qsizetype start, qsizetype count)
{
    // An empty side names the line before it, as diff does.
    if (count == 1)
        return QString::number(start + 1);
    return QStringLiteral("%1,%2").arg(count == 0 ? start : start + 1).arg(count);
}

} // namespace

QString unifiedDiff(const DiffSide &before, const DiffSide &after, int context)
{
    // A last line without a line feed differs from the same text with one.
    auto keyed = [](const DiffSide &side) {
        QList<std::pair<QString, bool>> lines;
        lines.reserve(side.lines.size());
        for (qsizetype i = 0; i < side.lines.size(); ++i)
            lines.append({ side.lines.at(i), i + 1 < side.lines.size() || side.endsWithLineFeed });
        return lines;
    };
    const auto a = keyed(before);
    const auto b = keyed(after);
    const auto pairs = equalPairs(a, b);

    QList<Operation> operations;
    qsizetype i = 0;
    qsizetype j = 0;
    auto changesUpTo = [&](qsizetype ai, qsizetype bj) {
        for (; i < ai; ++i)
            operations.append({ '-', i });
        for (; j < bj; ++j)
            operations.append({ '+', j });
    };
    for (const auto &[ai, bj] : pairs) {
        changesUpTo(ai, bj);
        operations.append({ ' ', i });
        ++i;
        ++j;
    }
    changesUpTo(a.size(), b.size());

    QString diff;
    qsizetype k = 0;
    while (k < operations.size()) {
        while (k < operations.size() && operations.at(k).kind == ' ')
            ++k;
        if (k == operations.size())
            break;
        // A hunk: the change at k and every one that follows within twice
        // the context, with the context around them.
        const qsizetype first = qMax<qsizetype>(0, k - context);
        qsizetype last = k; // the last change in the hunk
        for (qsizetype next = k + 1; next < operations.size(); ++next) {
            if (operations.at(next).kind == ' ')
                continue;
            if (next - last > 2 * context)
                break;
            last = next;
        }
        const qsizetype end = qMin(operations.size(), last + context + 1);

        qsizetype beforeStart = 0;
        qsizetype afterStart = 0;
        for (qsizetype p = 0; p < first; ++p) {
            beforeStart += operations.at(p).kind != '+' ? 1 : 0;
            afterStart += operations.at(p).kind != '-' ? 1 : 0;
        }
        qsizetype beforeCount = 0;
        qsizetype afterCount = 0;
        for (qsizetype p = first; p < end; ++p) {
            beforeCount += operations.at(p).kind != '+' ? 1 : 0;
            afterCount += operations.at(p).kind != '-' ? 1 : 0;
        }
        if (diff.isEmpty())
            diff += QStringLiteral("--- %1\n+++ %2\n").arg(before.name, after.name);
        diff += QStringLiteral("@@ -%1 +%2 @@\n")
                        .arg(range(beforeStart, beforeCount), range(afterStart, afterCount));
        for (qsizetype p = first; p < end; ++p) {
            const Operation &operation = operations.at(p);
            const auto &line = operation.kind == '+' ? b.at(operation.line) : a.at(operation.line);
            diff += QChar::fromLatin1(operation.kind) + line.first + u'\n';
            if (!line.second)
                diff += QStringLiteral("\\ No newline at end of file\n");
        }
        k = end;
    }
    return diff;
}

} // namespace OkelLint
