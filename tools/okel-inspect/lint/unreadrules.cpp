#include "rulesshared_p.h"

#include "bundlevocabulary_p.h"

#include <optional>

// The rules on the text that looks like an entry but that the dealer skips:
// quotes, ";" and the blanks beside "=", two entries on a line, entries
// spread over lines. Each such text is read again as Apple's tools read it.
namespace OkelLint::Rules {

namespace {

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

// A stretch of text the dealer skips, read as Apple's tools read it.
struct UnreadText
{
    LooseEntry entry;
    // A second entry after the first one's ";", or before it without one.
    std::optional<LooseEntry> second;
    bool strayQuote = false; // a double quote before the ";" that opens no second entry
    QStringView rest;        // after the ";", trimmed
    bool trailingComment = false;
    // Typographic quotes are no quotes to Apple's tools either: the key and
    // value are judged as the author meant them, without the marks.
    QString marks;
    QStringView key;
    QStringView value;
};

UnreadText readUnread(QStringView text)
{
    UnreadText unread;
    unread.entry = parseLoose(text);
    const LooseEntry &entry = unread.entry;
    unread.rest = entry.rest.trimmed();
    unread.trailingComment = unread.rest.startsWith(u"//") || unread.rest.startsWith(u"/*");
    if (!unread.trailingComment && unread.rest.contains(u'='))
        unread.second = parseLoose(unread.rest);
    if (entry.beforeSemicolon.contains(u'"')) {
        if (entry.beforeSemicolon.contains(u'='))
            unread.second = parseLoose(entry.beforeSemicolon);
        else
            unread.strayQuote = true;
    }
    unread.key = withoutTypographicQuotes(entry.key, &unread.marks);
    unread.value = withoutTypographicQuotes(entry.value, &unread.marks);
    return unread;
}

// The closer concern of the two entries of a line that holds two.
Concern concernOfLine(const UnreadText &unread)
{
    Concern concern = concernOf(unread.key, unread.value);
    if (unread.second)
        concern = qMin(concern, concernOf(unread.second->key.text, unread.second->value.text));
    return concern;
}

QString skipped()
{
    return QStringLiteral("; the dealer skips the line");
}

QString notAnEntry()
{
    return QStringLiteral("not an entry of the form \"Key\" = \"Value\"") + skipped();
}

QString typographicQuotesMessage(const UnreadText &unread)
{
    const QString &marks = unread.marks;
    const QStringView key = unread.key;
    const QStringView value = unread.value;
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
    if (known.isEmpty())
        return message + QStringLiteral(": write %1 = %2;").arg(quoted(key), quoted(value));
    // missingTarget() speaks of the dealer as "it".
    if (known == key)
        return message + QStringLiteral(" and ") + missingTarget(known).sliced(3)
                + QStringLiteral(": write %1 = %2;").arg(quoted(key), quoted(value));
    return message
            + QStringLiteral("; key %1 is not %2 either, so even in straight quotes %3: "
                             "write %2 = %4;")
                      .arg(quoted(key), quoted(known), missingTarget(known), quoted(value));
}

QString unquotedMessage(const LooseEntry &entry)
{
    const QString what = !entry.key.quoted && !entry.value.quoted
            ? QStringLiteral("neither the key nor the value is in double quotes")
            : !entry.key.quoted ? QStringLiteral("the key is not in double quotes")
                                : QStringLiteral("the value is not in double quotes");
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
}

// How the key and value are quoted: in typographic quotes, not at all, or
// with an escaped quote inside.
void checkQuoting(const UnreadText &unread, LineFindings *findings)
{
    const LooseEntry &entry = unread.entry;
    if (!unread.marks.isEmpty()) {
        findings->add(Severity::Error, "typographic-quotes",
                      [&] { return typographicQuotesMessage(unread); });
    } else if (!entry.key.quoted || !entry.value.quoted) {
        findings->add(Severity::Error, "unquoted", [&] { return unquotedMessage(entry); });
    }
    if (entry.escapedQuote()) {
        findings->add(Severity::Error, "escaped-quote",
                      QStringLiteral("an escaped double quote (\\\"): no key or value the dealer "
                                     "reads can hold a double quote; the dealer skips the whole "
                                     "line"));
    }
}

// What stands beside "=" and between the value and ";".
void checkSeparators(const UnreadText &unread, LineFindings *findings)
{
    const LooseEntry &entry = unread.entry;
    const QString blank = describeBlank(entry.blank);
    if (!blank.isEmpty()) {
        const char *check = blank == u"a tab" ? "tab-beside-equals" : "blank-beside-equals";
        findings->add(Severity::Error, check, [&] {
            return QStringLiteral("%1 beside \"=\", where only spaces may stand").arg(blank)
                    + skipped();
        });
    }
    if (entry.unclosed() || unread.second || unread.strayQuote)
        return;
    const QStringView between = entry.beforeSemicolon;
    if (!entry.hasSemicolon) {
        findings->add(Severity::Error, "missing-semicolon",
                      [&] { return QStringLiteral("no \";\" after the value") + skipped(); });
    } else if (!between.isEmpty()) {
        findings->add(Severity::Error, "text-before-semicolon", [&] {
            QString what = excerpt(between);
            if (between.trimmed().isEmpty()) {
                what = describeBlank(between);
                if (what.isEmpty())
                    what = QStringLiteral("a space");
            }
            return QStringLiteral("%1 between the value's closing quote and \";\"").arg(what)
                    + skipped();
        });
    }
}

} // namespace

bool opensContinuation(QStringView text, QStringView next)
{
    const LooseEntry entry = parseLoose(text);
    if (entry.unclosed())
        return !text.trimmed().endsWith(u';');
    if (!entry.hasEquals || entry.value.quoted || entry.hasSemicolon)
        return false;
    return entry.value.text.isEmpty() || continuesValue(next);
}

void checkUnread(int line, QStringView text, bool spread, bool manyQuotes, Collector *collector)
{
    const UnreadText unread = readUnread(text);
    const LooseEntry &entry = unread.entry;
    LineFindings findings { collector, line, concernOfLine(unread) };

    if (spread) {
        findings.add(Severity::Error, "multi-line-entry",
                     QStringLiteral("an entry spread over lines; the dealer reads an entry only "
                                    "when it stands on one line"));
    }
    // No "=", or nothing after it: there is no entry to say more about.
    if (!entry.hasEquals || (!entry.value.quoted && entry.value.text.isEmpty())) {
        if (!spread)
            findings.add(Severity::Error, "not-an-entry", [] { return notAnEntry(); });
        return;
    }
    if (entry.unclosed()) {
        findings.add(Severity::Error, "unbalanced-quotes", [] {
            return QStringLiteral("an odd number of double quotes") + skipped();
        });
    }
    checkQuoting(unread, &findings);
    checkSeparators(unread, &findings);
    if (unread.second) {
        findings.add(Severity::Error, "two-entries",
                     QStringLiteral("two entries on one line; the dealer reads neither: give "
                                    "each its own line"));
    } else if (unread.trailingComment && unread.rest.contains(u'"')) {
        findings.add(Severity::Error, "quote-in-trailing-comment",
                     QStringLiteral("a comment holding double quotes follows the entry on its "
                                    "line; the dealer skips the whole line"));
    }
    if (findings.found)
        return;
    if (manyQuotes) {
        findings.add(Severity::Error, "extra-quotes",
                     QStringLiteral("more than four double quotes; the dealer skips the whole "
                                    "line"));
    } else {
        findings.add(Severity::Error, "not-an-entry", [] { return notAnEntry(); });
    }
}

} // namespace OkelLint::Rules
