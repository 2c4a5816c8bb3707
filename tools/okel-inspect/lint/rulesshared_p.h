#ifndef RULESSHARED_P_H
#define RULESSHARED_P_H

#include "lintrules_p.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <type_traits>
#include <utility>

// What the lint's families of rules share: how a finding is kept and how file
// text is quoted in its message, what a key is to the dealer, and the entry
// point of each family, which checkStrings() runs in turn. The reading and
// encodings of a file are in readingrules.cpp, the entries the dealer reads in
// entryrules.cpp, the lines it skips in unreadrules.cpp, the addresses of
// links in addressrules.cpp and the folders in folderrules.cpp.
namespace OkelLint::Rules {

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

// The findings on one line, all of one concern, and whether there are any.
struct LineFindings
{
    Collector *findings;
    int line;
    Concern concern;
    bool found = false;

    template <typename Message>
    void add(Severity severity, const char *check, Message &&message)
    {
        findings->add(line, severity, check, message, concern);
        found = true;
    }
};

// File text in a message, in double quotes and cut to `longest` characters
// (never inside a surrogate pair), so that one long line cannot make the
// output long.
using OutsideText::cutShort;
QString quoted(QStringView text, qsizetype longest = quoteLimit);

// The recognised key that `key` misses only by letter case or spaces, or an
// empty view.
QStringView nearMissOf(QStringView key);
// How much a line with this key and value matters to the dealer.
Concern concernOf(QStringView key, QStringView value);
// What the dealer leaves undone for a file without the key `known`: "it
// gives LinkBuy no address", "it does not set ...".
QString missingTarget(const QString &known);

// The findings on a file as a whole: its encoding and format, and its line
// ends. Sets `encoding` to what the bytes are. True when the file gets no
// findings by line: the dealer reads nothing from it, or reads other lines
// than the author wrote, so that their findings would name wrong causes.
bool checkWholeFile(QByteArrayView bytes, QStringView text, QString *encoding,
                    Collector *findings);

// The findings on every line of `text`, as the dealer's reader matches them,
// until `findings` stops; with `listed`, the entries the dealer reads too.
void checkLines(QStringView text, Collector *findings, QList<Entry> *listed);
// Every entry of the text, as the dealer's reader finds them: for a file
// whose lines checkLines() does not all match.
QList<Entry> entriesOf(QStringView text);

// Whether a line that the dealer skips goes on over the next lines: a quote
// left open, nothing after "=", or a bare value without ";" that `next`
// goes on.
bool opensContinuation(QStringView text, QStringView next);
// Every fault of a stretch of text that looks like an entry and that the
// dealer does not read: one line, the lines of an entry spread over lines
// (`spread`), or a match of the dealer's expression with more than four
// double quotes (`manyQuotes`).
void checkUnread(int line, QStringView text, bool spread, bool manyQuotes, Collector *findings);

// What the dealer and jumpLinkAddress make of the value of a link key, for
// link kind `kind`.
void checkLink(QStringView key, QStringView value, int kind, LineFindings *findings);
// The note on a key the dealer stores as another link, naming the link kind
// it may be meant for.
QString otherLinkMessage(QStringView key);

} // namespace OkelLint::Rules

#endif // RULESSHARED_P_H
