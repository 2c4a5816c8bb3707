/*
 * Checks InfoPlist.strings files and reports what the bundle dealer skips, misreads or finds
 * missing. runLint() sorts each path into a bundle, a Resources folder or a single file;
 * lintResources() goes through the .lproj folders and hands their string files to lintFile(). That
 * one first judges the file's encoding, then walks its lines in step with the matches of
 * OkelStringsFile, explaining both the matches and the text left over. All of them append to one
 * Report, which runLint() prints at the end, as text or JSON, and turns into the exit code.
 */
#include "commands_p.h"
#include "pluginhost_p.h"

#include "stringsfile_p.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

#include <optional>

// The bundle dealer reads InfoPlist.strings leniently and silently: what it
// cannot read it skips. The lint says what it skips and why, in the compiler's
// "file:line: severity: message" form. What is an entry is decided by the
// dealer's own reader, never by the lint.

namespace {

// The values serve as indexes into the counts in runLint(), an array of three, so a new severity
// needs a larger array there and a name in severityName().
enum class Severity { Error, Warning, Note };

// One line of the lint's output. check is the short name printed in brackets, message the sentence
// for the reader; file holds a folder's path when line is 0.
struct Finding
{
    QString file;
    int line = 0; // 0: the finding is about a folder, not a line
    Severity severity = Severity::Error;
    QString check;
    QString message;
};

// A key and value that the dealer accepts, taken from a match whose isEntry is set. Lines count
// from 1.
struct Entry
{
    int line = 0;
    QString key;
    QString value;
};

// What was read from one file, for the JSON output. Entries in comments and repeated keys are in
// the list too, because the dealer reads them.
struct FileReport
{
    QString file;
    QString encoding;
    QList<Entry> entries;
};

// Collects the results of all paths of one run. unreadable is kept apart from the findings because
// it leads to exit code 2, whatever else was found.
struct Report
{
    QList<Finding> findings;
    QList<FileReport> files;
    bool unreadable = false;

    void add(const QString &file, int line, Severity severity, const char *check,
             const QString &message)
    {
        findings.append({ file, line, severity, QString::fromLatin1(check), message });
    }
};

// Language code to bundle folder, as the bundle dealer maps them.
constexpr struct { const char16_t *code; const char16_t *folder; } languageFolders[] = {
    { u"cn", u"zh-Hans" }, { u"tw", u"zh-Hant" }, { u"en", u"en" }, { u"ar", u"ar" },
    { u"fr", u"fr" }, { u"es", u"es" }, { u"br", u"pt" }, { u"kr", u"ko" }, { u"it", u"it" },
    { u"ru", u"ru" }, { u"jp", u"ja" }, { u"de", u"de" }, { u"tr", u"tr" }, { u"nl", u"nl" },
    { u"id", u"id" }, { u"hi", u"hi" }, { u"th", u"th" }, { u"my", u"my" }, { u"se", u"se" },
    { u"cz", u"cz" }, { u"vi", u"vi" },
};

// The comparison is exact: "cn" gives zh-Hans, "CN" gives nothing. The empty result is how
// runLint() tells a mistyped --expect code, so it must stay distinct from a folder name.
std::optional<QString> folderOfCode(const QString &code)
{
    for (const auto &row : languageFolders) {
        if (code == QStringView(row.code))
            return QString::fromUtf16(row.folder);
    }
    return std::nullopt;
}

// The reverse lookup is unambiguous because each folder stands in one row of the table. An empty
// result means that no code reads the folder; "zh-hans" counts as such, since letter case matters
// here.
QString codeOfFolder(const QString &folder)
{
    for (const auto &row : languageFolders) {
        if (folder == QStringView(row.folder))
            return QString::fromUtf16(row.code);
    }
    return QString();
}

// The folder an author most likely meant by a folder no code reads: the usual
// Apple and ISO names of the same languages.
QString intendedFolder(const QString &folder)
{
    // Lower case and hyphens make "zh_Hant" and "ZH-HANT" alike. The whole name is tried first, so
    // a folder that differs from the table only in this way is settled before the name is split
    // into parts.
    QString name = folder.toLower();
    name.replace(u'_', u'-');
    for (const auto &row : languageFolders) {
        if (name == QString::fromUtf16(row.folder).toLower())
            return QString::fromUtf16(row.folder);
    }
    const QStringList parts = name.split(u'-');
    const QString language = parts.first();
    // sv and cs are the ISO codes of Swedish and Czech, for which the table has se and cz; the
    // loop over the table at the end would not find them.
    if (language == u"sv")
        return QStringLiteral("se");
    if (language == u"cs")
        return QStringLiteral("cz");
    if (language == u"zh") {
        const QStringList traditional = { QStringLiteral("hant"), QStringLiteral("tw"),
                                          QStringLiteral("hk"), QStringLiteral("mo") };
        // Any part may mark the traditional script: "zh-TW" and "zh-Hant-HK" give zh-Hant, while
        // "zh-CN" and a plain "zh" fall through to zh-Hans.
        for (const QString &part : parts) {
            if (traditional.contains(part))
                return QStringLiteral("zh-Hant");
        }
        return QStringLiteral("zh-Hans");
    }
    // Only the language part counts here, so "pt_BR" becomes "pt-br" and gives pt. A name such as
    // "Base" matches no row and ends in an empty string, meaning that there is no suggestion.
    for (const auto &row : languageFolders) {
        if (language == QStringView(row.folder))
            return language;
    }
    return QString();
}

// This array and linkKindNames run in parallel: index 4 is BuyURL here and LinkBuy there. A key
// added to one needs its partner at the same place in the other, because linkKindNames is read
// with the index found here and no check of its range.
constexpr const char16_t *linkKeys[] = {
    u"InstallURL", u"UpdateURL", u"HomeURL", u"ProductURL", u"BuyURL",
    u"RegisterURL", u"GuideURL", u"HelpOnlineURL", u"CustomerServiceURL",
    u"RegisterQueryURL", u"OrderFaqURL", u"AccountCenterURL", u"TermsServiceURL",
    u"PrivacyPolicyURL",
};
constexpr const char *linkKindNames[] = {
    "LinkInstalled", "LinkUpdated", "LinkSiteHome", "LinkProductHome", "LinkBuy",
    "LinkThanksRegister", "LinkProductGuide", "LinkSupport", "LinkCustomerCenter",
    "LinkRegisterQuery", "LinkOrderFaq", "LinkAccountCenter", "LinkTermsService",
    "LinkPrivacyPolicy",
};
// Keys the dealer knows that are no links. Only membership counts, so their order is free.
constexpr const char16_t *dataKeys[] = {
    u"HasAgent", u"ChannelString", u"MainPid", u"pid", u"HomeString",
};

// Index into linkKeys, or -1.
int linkKindOf(const QString &key)
{
    for (int kind = 0; kind < int(std::size(linkKeys)); ++kind) {
        if (key == QStringView(linkKeys[kind]))
            return kind;
    }
    return -1;
}

// Exact comparison again; checkEntry() relies on it to settle the correctly spelled keys before it
// looks for near misses.
bool isRecognisedKey(const QString &key)
{
    if (linkKindOf(key) >= 0)
        return true;
    for (const char16_t *dataKey : dataKeys) {
        if (key == QStringView(dataKey))
            return true;
    }
    return false;
}

// The recognised key that `key` misses only by letter case or spaces.
QString nearMissOf(const QString &key)
{
    // Spaces are taken out of the given key only, as the known keys contain none: "Buy url"
    // becomes "Buyurl" and matches BuyURL regardless of case. A correctly spelled key would match
    // itself, so the caller must rule it out first.
    QString squeezed = key;
    squeezed.remove(u' ');
    QStringList known;
    for (const char16_t *linkKey : linkKeys)
        known.append(QString::fromUtf16(linkKey));
    for (const char16_t *dataKey : dataKeys)
        known.append(QString::fromUtf16(dataKey));
    for (const QString &candidate : std::as_const(known)) {
        if (squeezed.compare(candidate, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return QString();
}

// Keys that localise the application's own Info.plist, the file's first use;
// they are no links, though the dealer stores them with the other links.
bool isApplePropertyKey(const QString &key)
{
    // The length test keeps at(2) within the string. The capital in third place tells
    // "CFBundleName" from an ordinary word that happens to begin with the same two letters.
    return key.size() > 2 && (key.startsWith(u"CF") || key.startsWith(u"NS"))
            && key.at(2).isUpper();
}

// Adds the quotes only; quotes inside the text are not escaped, so the result is for messages and
// not for parsing.
QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// Offset of the first byte that is not valid UTF-8, or -1.
qsizetype invalidUtf8At(const QByteArray &bytes)
{
    // Unsigned bytes keep values from 0x80 up positive, which the comparisons and shifts below
    // depend on.
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    // The lead byte gives the sequence's length, its first value bits and the smallest code point
    // that needs this length. For C3 A9 the length is 2 and the value starts as 3; the second byte
    // makes it (3 << 6) | 0x29 = 0xE9, which is above the minimum of 0x80 and so valid.
    while (i < size) {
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
        // A sequence cut off by the end of the file is invalid. As in the checks below, the offset
        // returned is that of the lead byte, not of the byte that failed.
        if (i + length > size)
            return i;
        for (int k = 1; k < length; ++k) {
            if ((data[i + k] & 0xc0) != 0x80)
                return i;
            value = (value << 6) | (data[i + k] & 0x3f);
        }
        // The bits can fit together and still be wrong: C0 80 yields 0, too small for two bytes,
        // and ED A0 80 yields 0xD800, a surrogate. Values above 0x10FFFF are outside Unicode.
        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return i;
        i += length;
    }
    return -1;
}

// Mostly ASCII text stored as UTF-16 has a zero in every other byte.
QString utf16WithoutMark(const QByteArray &bytes)
{
    // A sample of at most 1024 bytes, or 512 pairs, is enough to judge. An odd last byte is
    // dropped, and a file of one byte or none has no pair and gets no guess.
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
    // More than half of the pairs must have their zero on the same side: of 5 pairs, 3 will do and
    // 2 will not. Text that is mostly not Latin therefore goes unrecognised.
    if (2 * little > pairs)
        return QStringLiteral("UTF-16LE");
    if (2 * big > pairs)
        return QStringLiteral("UTF-16BE");
    return QString();
}

// Which characters of a line lie inside a comment; `inBlock` carries an open
// /* over to the next line. Quotes outside comments hide comment markers, as
// in "https://...".
QList<bool> commentMask(const QString &line, bool *inBlock)
{
    // The extra element stands for the position after the last character, so a caller that has
    // skipped trailing blanks can still look up where it ended.
    QList<bool> mask(line.size() + 1, false);
    bool inLineComment = false;
    bool inQuote = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < line.size() ? line.at(i + 1) : QChar();
        mask[i] = *inBlock || inLineComment;
        if (*inBlock) {
            // Both characters of the closing marker count as comment, and stepping over the slash
            // keeps it from opening another comment with the character after it.
            if (c == u'*' && next == u'/') {
                mask[i + 1] = true;
                *inBlock = false;
                ++i;
            }
        } else if (inLineComment) {
            continue;
        } else if (inQuote) {
            // A backslash hides the character after it, so \" does not close the quote. Quotes are
            // tracked within one line only; inBlock is the sole state that passes to the next
            // line.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inQuote = false;
        } else if (c == u'"') {
            inQuote = true;
        } else if (c == u'/' && next == u'*') {
            mask[i] = true;
            *inBlock = true;
            ++i;
            if (i < line.size())
                mask[i] = true;
        } else if (c == u'/' && next == u'/') {
            mask[i] = true;
            inLineComment = true;
        }
    }
    mask[line.size()] = *inBlock || inLineComment;
    return mask;
}

// Picks the leftover text worth explaining. The first form catches unquoted entries such as Key =
// Value; and the second catches quoted ones that lack the semicolon, such as "Key" = "Value".
// Other text passes in silence.
bool looksLikeEntry(QStringView text)
{
    return (text.contains(u'=') && text.trimmed().endsWith(u';'))
            || (text.contains(u'"') && text.contains(u'='));
}

// Why some text is not read. check points to a string literal, so it needs no owner;
// opensContinuation makes lintFile() pass over the following lines up to the one that ends in ";".
struct Reason
{
    const char *check;
    QString message;
    bool opensContinuation = false;
};

// A tab is named first, wherever it stands; otherwise the first character that is not a plain
// space is named, a no-break space as "the character U+00A0". Empty text or plain spaces give an
// empty string, which callers read as nothing to object to.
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

// Why a line that looks like an entry holds no entry the dealer reads.
Reason unreadReason(QStringView text)
{
    // The tests build on one another: paired quotes, then the "=", then a quoted key and value,
    // then the gaps around them. The later searches for a quote take for granted that the earlier
    // tests have passed, so the order must stay.
    const QString skipped = QStringLiteral("; the dealer skips the line");
    const qsizetype quotes = text.count(u'"');
    // With an odd number of quotes, a semicolon at the end shows that the entry was meant to end
    // here. Without one, as in "HomeString" = "first, the value is taken to run on over the next
    // lines.
    if (quotes % 2 == 1) {
        if (text.trimmed().endsWith(u';'))
            return { "unbalanced-quotes", QStringLiteral("an odd number of double quotes") + skipped };
        return { "multi-line-entry",
                 QStringLiteral("an entry spread over lines; the dealer reads an entry only "
                                "when it stands on one line"),
                 true };
    }

    // An "=" inside quotes belongs to the key or value: "a=b" = "c"; is split at its second "=".
    // Toggling at each quote works because their number is even here.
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
    // Nothing after the "=" means that the value is expected on a following line, so this opens a
    // continuation too.
    if (value.isEmpty()) {
        return { "multi-line-entry",
                 QStringLiteral("an entry spread over lines; the dealer reads an entry only "
                                "when it stands on one line"),
                 true };
    }
    // The key must end in a quote and the value must begin with one and hold a second. This
    // guarantees the quotes that the searches below use as their bounds.
    const bool keyQuoted = key.size() >= 2 && key.endsWith(u'"') && key.contains(u'"');
    const bool valueQuoted = value.startsWith(u'"') && value.count(u'"') >= 2;
    // An entry without any quotes gets one message of its own instead of one about the key that
    // leaves the value unmentioned.
    if (!keyQuoted && !valueQuoted) {
        return { "unquoted",
                 QStringLiteral("neither the key nor the value is in double quotes; Apple's "
                                "tools accept that form, the dealer does not and skips the line") };
    }
    if (!keyQuoted)
        return { "unquoted", QStringLiteral("the key is not in double quotes") + skipped };
    if (!valueQuoted)
        return { "unquoted", QStringLiteral("the value is not in double quotes") + skipped };

    // The two gaps beside the "=" are judged as one string. For a key followed by a tab and then
    // "=", the first gap holds the tab and the check becomes "tab-beside-equals"; plain spaces
    // alone leave blank empty and the tests go on.
    const QStringView before = keyPart.mid(keyPart.lastIndexOf(u'"') + 1);
    const QStringView after = valuePart.left(valuePart.indexOf(u'"'));
    const QString blank = describeBlank(before.toString() + after.toString());
    if (!blank.isEmpty()) {
        return { blank == u"a tab" ? "tab-beside-equals" : "blank-beside-equals",
                 QStringLiteral("%1 beside \"=\", where only spaces may stand").arg(blank)
                         + skipped };
    }

    // What follows the last quote should begin with the semicolon. For "Key" = "x" ; the tail is a
    // space and a semicolon, so the text between is reported as "a space"; a word standing there
    // is shown in quotes.
    const QStringView tail = value.mid(value.lastIndexOf(u'"') + 1);
    if (!tail.contains(u';'))
        return { "missing-semicolon", QStringLiteral("no \";\" after the value") + skipped };
    if (!tail.startsWith(u';')) {
        const QStringView between = tail.left(tail.indexOf(u';'));
        QString what = quoted(between.toString());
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
Reason extraQuotesReason(const QString &match)
{
    // The tests run from the particular to the general. Escaped quotes come first because the
    // search for the end of the first entry would otherwise stop at an escaped quote that happens
    // to be followed by a semicolon.
    const QString ignored = QStringLiteral("; the dealer skips the whole line");
    if (match.contains(QStringLiteral("\\\""))) {
        return { "escaped-quote",
                 QStringLiteral("an escaped double quote (\\\"): no key or value the dealer "
                                "reads can hold a double quote")
                         + ignored };
    }
    // The first quote followed by a semicolon ends the first entry. In "A" = "1"; "B" = "2"; the
    // rest is the second entry, and its "=" leads to "two-entries". The comment test comes before
    // that one since a comment may hold an "=" as well.
    const qsizetype end = match.indexOf(QStringLiteral("\";"));
    const QStringView rest = QStringView(match).mid(end + 2).trimmed();
    if (rest.startsWith(QStringLiteral("//")) || rest.startsWith(QStringLiteral("/*"))) {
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

// Gives the clause that ends a near-miss message. It takes the correct key, not the mistyped one:
// BuyURL gives "it gives LinkBuy no address".
QString missingTarget(const QString &known)
{
    const int kind = linkKindOf(known);
    if (kind >= 0)
        return QStringLiteral("it gives %1 no address").arg(QLatin1String(linkKindNames[kind]));
    if (known == u"HasAgent")
        return QStringLiteral("it does not set the agent flag");
    return QStringLiteral("it does not set %1").arg(quoted(known));
}

// Judges one entry that the dealer reads. The first two tests, for comments and duplicates, apply
// to any key and do not end the method; after them the key falls into one class, which adds at
// most one more finding. firstLines must belong to the file being read, and entries must come in
// file order.
void checkEntry(const QString &file, const Entry &entry, bool commented,
                QHash<QString, int> *firstLines, Report *report)
{
    const QString &key = entry.key;
    const QString &value = entry.value;

    if (commented) {
        report->add(file, entry.line, Severity::Warning, "commented-entry",
                    QStringLiteral("%1 stands in a comment, but the dealer reads it all the same")
                            .arg(quoted(key)));
    }

    const auto previous = firstLines->constFind(key);
    if (previous != firstLines->cend()) {
        const QString effect = key == u"HasAgent"
                ? QStringLiteral("any of them with \"1\" sets the agent flag")
                : QStringLiteral("the dealer keeps this later value");
        report->add(file, entry.line, Severity::Warning, "duplicate-key",
                    QStringLiteral("%1 again, first on line %2; %3")
                            .arg(quoted(key)).arg(previous.value()).arg(effect));
    } else {
        firstLines->insert(key, entry.line);
    }

    if (isRecognisedKey(key)) {
        if (key == u"HasAgent" && value != u"1") {
            report->add(file, entry.line, Severity::Warning, "has-agent-value",
                        QStringLiteral("\"HasAgent\" = %1 does not set the agent flag; only "
                                       "\"1\" does")
                                .arg(quoted(value)));
        }
        // The keys in dataKeys have no link kind and end here, before the index is used on
        // linkKindNames.
        const int kind = linkKindOf(key);
        if (kind < 0)
            return;
        if (value.isEmpty()) {
            report->add(file, entry.line, Severity::Warning, "empty-link",
                        QStringLiteral("%1 is empty, so %2 has no address")
                                .arg(quoted(key), QLatin1String(linkKindNames[kind])));
            return;
        }
        // Strict parsing refuses what the tolerant mode would quietly repair, such as a stray
        // space. The host is tested on its own because an address can be valid and have the right
        // scheme without naming one.
        const QUrl url(value, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")
            || url.host().isEmpty()) {
            report->add(file, entry.line, Severity::Warning, "not-http",
                        QStringLiteral("%1 = %2 is not a valid absolute http or https address")
                                .arg(quoted(key), quoted(value)));
        }
        return;
    }

    // This goes before the tests for Apple's keys and other links; otherwise a misspelled link key
    // would get no more than a note.
    const QString known = nearMissOf(key);
    if (!known.isEmpty()) {
        report->add(file, entry.line, Severity::Warning, "near-miss-key",
                    QStringLiteral("key %1 is not %2: the dealer tells keys apart by letter case "
                                   "and spaces, so %3")
                            .arg(quoted(key), quoted(known), missingTarget(known)));
        return;
    }
    if (!isApplePropertyKey(key)) {
        report->add(file, entry.line, Severity::Note, "other-link",
                    QStringLiteral("%1 is stored as another link: hosts reach it only through "
                                   "LinkOther with the key %1")
                            .arg(quoted(key)));
    }
}

// The UTF-32LE mark begins with the two bytes of the UTF-16LE mark, so it has to be tested first.
// The UTF-32 marks contain zero bytes and need their length given. Without a mark the answer is
// "UTF-8", an assumption that lintFile() then checks against the bytes.
QString encodingOf(const QByteArray &raw)
{
    if (raw.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8 with byte-order mark");
    if (raw.startsWith(QByteArray("\xFF\xFE\0\0", 4)))
        return QStringLiteral("UTF-32LE");
    if (raw.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
        return QStringLiteral("UTF-32BE");
    if (raw.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16LE");
    if (raw.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16BE");
    return QStringLiteral("UTF-8");
}

// Lints one file. It is read twice: as raw bytes for the tests of its encoding, and through the
// dealer's reader for the text and matches that the line checks work on.
void lintFile(const QString &file, Report *report)
{
    QFile device(file);
    if (!device.open(QIODevice::ReadOnly)) {
        standardError() << "okel-inspect: cannot read " << file << ": " << device.errorString()
                        << Qt::endl;
        // A file that cannot be read is no finding. The run goes on with the remaining paths and
        // ends with 2.
        report->unreadable = true;
        return;
    }
    const QByteArray raw = device.readAll();
    device.close();

    // What the dealer reads, read exactly as it does.
    QString text;
    if (!OkelStringsFile::read(file, &text)) {
        standardError() << "okel-inspect: cannot read " << file << Qt::endl;
        report->unreadable = true;
        return;
    }
    const QList<OkelStringsFile::Match> matches = OkelStringsFile::matches(text);

    FileReport fileReport;
    fileReport.file = file;
    fileReport.encoding = encodingOf(raw);
    for (const OkelStringsFile::Match &match : matches) {
        if (match.isEntry)
            fileReport.entries.append({ match.line, match.key, match.value });
    }

    // Files the dealer reads nothing from get one finding, not one per line.
    bool wholeFileLost = false;
    // The signature is plain ASCII, so encodingOf() takes the file for UTF-8 and the label has to
    // be replaced.
    if (raw.startsWith("bplist")) {
        fileReport.encoding = QStringLiteral("binary property list");
        report->add(file, 1, Severity::Error, "binary-plist",
                    QStringLiteral("a binary property list (%1), as Xcode writes when it compiles "
                                   "string files; the dealer reads nothing from it: have the "
                                   "build keep string files as text "
                                   "(STRINGS_FILE_OUTPUT_ENCODING)")
                            .arg(QString::fromLatin1(raw.left(8))));
        wholeFileLost = true;
    } else if (fileReport.encoding == u"UTF-8") {
        // Only a file without a mark is examined here. The UTF-8 check further down would not
        // notice it: ASCII stored as UTF-16 consists of valid UTF-8 bytes, half of them zero.
        const QString utf16 = utf16WithoutMark(raw);
        if (!utf16.isEmpty()) {
            fileReport.encoding = utf16 + QStringLiteral(" without byte-order mark");
            report->add(file, 1, Severity::Error, "utf16-without-bom",
                        QStringLiteral("%1 without a byte-order mark; the dealer decodes it as "
                                       "UTF-8 and reads nothing from it: save it with a "
                                       "byte-order mark, or as UTF-8")
                                .arg(utf16));
            wholeFileLost = true;
        }
    }
    // The prefix also covers UTF-8 with a byte-order mark, whose three bytes are themselves valid
    // UTF-8.
    if (!wholeFileLost && fileReport.encoding.startsWith(u"UTF-8")) {
        const qsizetype at = invalidUtf8At(raw);
        if (at >= 0) {
            fileReport.encoding = QStringLiteral("not UTF-8");
            report->add(file, int(raw.left(at).count('\n')) + 1, Severity::Warning,
                        "invalid-utf8",
                        QStringLiteral("not valid UTF-8 (byte 0x%1) and no UTF-16 or UTF-32 "
                                       "byte-order mark; the dealer decodes it as UTF-8, so such "
                                       "bytes become U+FFFD: save the file as UTF-8")
                                .arg(QString::number(quint8(raw.at(at)), 16).toUpper()
                                             .rightJustified(2, u'0')));
        }
    }
    // The list keeps a copy, so the encoding must be final by now. Appending before the return
    // also keeps a lost file in the output and in the count of files.
    report->files.append(fileReport);
    if (wholeFileLost)
        return;

    // Line numbers as the reader counts them: one line per line feed.
    const QStringList lines = text.split(u'\n');
    QHash<QString, int> firstLines;
    // Index of the first match not yet dealt with. Matches come in line order, and each pass of
    // the loop must consume those of its line; one left behind would hold up all that follow.
    qsizetype nextMatch = 0;
    bool inBlock = false;
    bool inContinuation = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString &line = lines.at(index);
        const int lineNumber = int(index) + 1;
        // The mask is made for every line, even one skipped as a continuation, because it also
        // carries an open block comment on to the next.
        const QList<bool> comment = commentMask(line, &inBlock);

        // The rest of an entry spread over lines, up to its ";", is part of
        // the one finding already made.
        if (inContinuation) {
            if (line.trimmed().endsWith(u';'))
                inContinuation = false;
            // Matches on a skipped line get no finding, but nextMatch must still move past them to
            // stay in step with the lines.
            while (nextMatch < matches.size() && matches.at(nextMatch).line == lineNumber)
                ++nextMatch;
            continue;
        }

        // A stretch of text counts as commented when its first visible
        // character lies in a comment or opens one.
        auto commentedFrom = [&](qsizetype from) {
            while (from < line.size() && line.at(from).isSpace())
                ++from;
            // from may have reached line.size(); the mask's extra element answers for that
            // position.
            return comment.at(from);
        };

        qsizetype end = 0;
        for (; nextMatch < matches.size() && matches.at(nextMatch).line == lineNumber;
             ++nextMatch) {
            const OkelStringsFile::Match &match = matches.at(nextMatch);
            // The leftmost match from `end` is also the text's first occurrence there.
            const qsizetype column = qMax(line.indexOf(match.text, end), end);
            // Moving past the match lets a second one with the same text be found behind the
            // first, and leaves in the rest only what the reader did not take.
            end = column + match.text.size();
            const bool commented = commentedFrom(column);
            if (match.isEntry) {
                checkEntry(file, { lineNumber, match.key, match.value }, commented, &firstLines,
                           report);
            } else if (!commented) {
                // A rejected match inside a comment is passed over, since skipping a comment is
                // what its author expects; an accepted one is reported by checkEntry().
                const Reason reason = extraQuotesReason(match.text);
                report->add(file, lineNumber, Severity::Error, reason.check, reason.message);
            }
        }

        // The rest begins after the last match and is the whole line when there was none, so text
        // behind a good entry is checked as well.
        const QStringView rest = QStringView(line).mid(end);
        if (!looksLikeEntry(rest) || commentedFrom(end))
            continue;
        const Reason reason = unreadReason(rest);
        report->add(file, lineNumber, Severity::Error, reason.check, reason.message);
        // Set when the entry seems to run on; the lines after it are then skipped until one ends
        // in ";".
        inContinuation = reason.opensContinuation;
    }
}

void lintResources(const QString &resources, const QStringList &expected, Report *report)
{
    // The folders are sorted by name, so the findings come in the same order on each run.
    const QDir dir(resources);
    const QStringList folders =
            dir.entryList({ QStringLiteral("*.lproj") }, QDir::Dirs | QDir::NoDotAndDotDot,
                          QDir::Name);
    int files = 0;
    for (const QString &folder : folders) {
        const QString file = QDir::cleanPath(resources + u'/' + folder
                                             + QStringLiteral("/InfoPlist.strings"));
        // Folders without the file hold other resources (Base.lproj, storyboards).
        if (!QFileInfo(file).isFile())
            continue;
        ++files;
        // Six characters are the length of ".lproj": "zh-Hans.lproj" leaves "zh-Hans".
        const QString name = folder.chopped(6);
        // A folder that no code reads gets a warning, and its file is linted below all the same,
        // as it may only need renaming.
        if (codeOfFolder(name).isEmpty()) {
            const QString intended = intendedFolder(name);
            QString message = QStringLiteral("no language code reads %1").arg(folder);
            // The suggestion is always a folder of the table, so codeOfFolder() finds a code for
            // it. "sv" leads to se.lproj; "zh-hans" leads to zh-Hans.lproj and, differing by case
            // only, gets the remark about file names as well.
            if (!intended.isEmpty()) {
                message += QStringLiteral(": the dealer reads %1.lproj for %2")
                                   .arg(intended, quoted(codeOfFolder(intended)));
                if (intended.compare(name, Qt::CaseInsensitive) == 0)
                    message += QStringLiteral(" (found here only where file names ignore case)");
            }
            report->add(QDir::cleanPath(resources + u'/' + folder), 0, Severity::Warning,
                        "unread-folder", message);
        }
        lintFile(file, report);
    }
    // This counts string files and not folders: a bundle with nothing but storyboards in
    // Base.lproj still has no language.
    if (files == 0) {
        report->add(QDir::cleanPath(resources), 0, Severity::Error, "no-strings",
                    QStringLiteral("no <folder>.lproj/InfoPlist.strings here, so the dealer "
                                   "knows no language"));
    }
    // The result of folderOfCode() is used without a test, because runLint() accepts only codes it
    // knows. Another caller must check its codes first.
    for (const QString &code : expected) {
        const QString folder = *folderOfCode(code);
        if (!QFileInfo(dir.filePath(folder + QStringLiteral(".lproj/InfoPlist.strings"))).isFile()) {
            report->add(QDir::cleanPath(resources), 0, Severity::Error, "missing-language",
                        QStringLiteral("no file for %1: the dealer reads "
                                       "%2.lproj/InfoPlist.strings")
                                .arg(quoted(code), folder));
        }
    }
}

// There is no default case, so a compiler can warn about an enumerator left out; Note leaves the
// switch for the return at the end.
const char *severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        break;
    }
    return "note";
}

// Gives "0 errors", "1 error", "2 errors"; it suits only words whose plural just adds an s.
QString counted(qsizetype count, const char *singular)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(singular))
            .arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

int runLint(const QStringList &arguments)
{
    QTextStream &out = standardOutput();
    QTextStream &err = standardError();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Reports what the bundle dealer skips or misreads in InfoPlist.strings files.\n"
            "Exit code 0: no error; 1: errors (and warnings with --strict); 2: a path "
            "cannot be read."));
    parser.addHelpOption();
    const QCommandLineOption jsonOption(QStringLiteral("json"),
            QStringLiteral("Print the findings and the entries read as JSON."));
    const QCommandLineOption strictOption(QStringLiteral("strict"),
            QStringLiteral("Fail on warnings too."));
    const QCommandLineOption expectOption(QStringLiteral("expect"),
            QStringLiteral("Language codes each bundle must have a file for, such as en,cn,jp."),
            QStringLiteral("codes"));
    parser.addOptions({ jsonOption, strictOption, expectOption });
    parser.addPositionalArgument(QStringLiteral("path"),
            QStringLiteral("A bundle, its Resources folder or a .strings file."),
            QStringLiteral("path..."));
    // With parse() instead of process(), a bad option ends with 2, since 1 is reserved for errors
    // found in the files.
    if (!parser.parse(arguments)) {
        err << "okel-inspect: " << parser.errorText() << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty()) {
        err << "okel-inspect: lint needs a bundle, a Resources folder or a .strings file"
            << Qt::endl;
        return 2;
    }

    QStringList expected;
    // The option may be repeated, and each value may list several codes: "en,, cn" gives en and
    // cn, as empty parts are dropped and spaces trimmed. A wrong code ends the command before any
    // file is read.
    for (const QString &value : parser.values(expectOption)) {
        for (const QString &code : value.split(u',', Qt::SkipEmptyParts)) {
            // The dealer reads en.lproj for a code it does not know; expecting one
            // is a typing error, not a fault of the bundle.
            if (!folderOfCode(code.trimmed())) {
                err << "okel-inspect: " << code.trimmed() << " is not a language code" << Qt::endl;
                return 2;
            }
            expected.append(code.trimmed());
        }
    }

    Report report;
    // A path that cannot be used does not stop the others; it only marks the report, so the
    // findings of the rest are still printed.
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        if (!info.exists()) {
            err << "okel-inspect: cannot read " << path << ": no such file or folder" << Qt::endl;
            report.unreadable = true;
        } else if (info.isDir()) {
            // The bundle layout is tried first, then a folder holding .lproj folders directly. The
            // --expect codes apply to these two and not to a string file named on its own.
            const QDir dir(path);
            if (QFileInfo(dir.filePath(QStringLiteral("Contents/Resources"))).isDir()) {
                lintResources(QDir::cleanPath(path + QStringLiteral("/Contents/Resources")),
                              expected, &report);
            } else if (!dir.entryList({ QStringLiteral("*.lproj") }, QDir::Dirs).isEmpty()) {
                lintResources(QDir::cleanPath(path), expected, &report);
            } else {
                err << "okel-inspect: " << path
                    << " is not a bundle, a Resources folder or a .strings file" << Qt::endl;
                report.unreadable = true;
            }
        } else {
            // Whatever exists and is no folder is linted as a string file, whatever its extension.
            lintFile(path, &report);
        }
    }

    qsizetype counts[3] = {};
    for (const Finding &finding : std::as_const(report.findings))
        ++counts[int(finding.severity)];

    if (parser.isSet(jsonOption)) {
        QJsonArray findings;
        for (const Finding &finding : std::as_const(report.findings)) {
            // A finding about a folder has null as its line, so a script cannot mistake the 0 for
            // a line number.
            findings.append(QJsonObject {
                    { QStringLiteral("file"), finding.file },
                    { QStringLiteral("line"), finding.line > 0 ? QJsonValue(finding.line)
                                                               : QJsonValue(QJsonValue::Null) },
                    { QStringLiteral("severity"), QLatin1String(severityName(finding.severity)) },
                    { QStringLiteral("check"), finding.check },
                    { QStringLiteral("message"), finding.message },
            });
        }
        QJsonArray files;
        for (const FileReport &file : std::as_const(report.files)) {
            QJsonArray entries;
            for (const Entry &entry : file.entries) {
                entries.append(QJsonObject { { QStringLiteral("line"), entry.line },
                                             { QStringLiteral("key"), entry.key },
                                             { QStringLiteral("value"), entry.value } });
            }
            files.append(QJsonObject { { QStringLiteral("file"), file.file },
                                       { QStringLiteral("encoding"), file.encoding },
                                       { QStringLiteral("entries"), entries } });
        }
        const QJsonObject root {
            { QStringLiteral("findings"), findings },
            { QStringLiteral("files"), files },
            { QStringLiteral("errors"), counts[int(Severity::Error)] },
            { QStringLiteral("warnings"), counts[int(Severity::Warning)] },
            { QStringLiteral("notes"), counts[int(Severity::Note)] },
        };
        out << QJsonDocument(root).toJson(QJsonDocument::Indented);
    } else {
        for (const Finding &finding : std::as_const(report.findings)) {
            out << finding.file;
            // Without a line number the text has just the path before the severity, as ":0" would
            // point an editor at a line that does not exist.
            if (finding.line > 0)
                out << ':' << finding.line;
            out << ": " << severityName(finding.severity) << ": " << finding.message << " ["
                << finding.check << ']' << Qt::endl;
        }
        out << counted(counts[int(Severity::Error)], "error") << ", "
            << counted(counts[int(Severity::Warning)], "warning") << ", "
            << counted(counts[int(Severity::Note)], "note") << " in "
            << counted(report.files.size(), "file") << Qt::endl;
    }
    // The JSON branch writes no Qt::endl, so its text may still be in the stream's buffer.
    out.flush();

    // An unreadable path outweighs the findings: one error together with one missing path gives 2.
    // Warnings alone give 0, or 1 with --strict, and notes never change the code.
    if (report.unreadable)
        return 2;
    if (counts[int(Severity::Error)] > 0
        || (parser.isSet(strictOption) && counts[int(Severity::Warning)] > 0))
        return 1;
    return 0;
}
