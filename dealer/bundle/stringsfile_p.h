#ifndef STRINGSFILE_P_H
#define STRINGSFILE_P_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

// The one reading of a bundle's InfoPlist.strings. The bundle dealer loads its
// data through it and okel-inspect's lint reports on the very same matches, so
// the two can never disagree on what is an entry.
//
// The entries are the matches of the expression `".*" *= *".*";`, found here
// by a scan in linear time instead of by a backtracking engine: a host reads
// these files on its UI thread, and a crafted line once cost it seconds.
namespace OkelStringsFile {

// Real string files are a few KB. Anything larger is refused unread, so that
// no file can make a language change slow or the host run out of memory.
constexpr qint64 sizeLimit = 4 * 1024 * 1024;

enum class Status {
    Read,
    Missing,        // nothing there, or a folder in its place
    NotRegularFile, // a FIFO, a device or a socket: never opened for reading
    TooLarge,       // above sizeLimit
    Unreadable,     // there, but it cannot be opened or read
};

// Whether read() would read the file, without reading it: its type, its size
// and that it opens.
Status probe(const QString &path);

// The file's bytes, if it is a regular file within sizeLimit. The type is
// checked before the file is opened, and it is opened without blocking, so a
// FIFO put in its place between the check and the open cannot block either.
Status readBytes(const QString &path, QByteArray *bytes);

// The text as a QTextStream in text mode gives it: UTF-8 unless a byte-order
// mark names UTF-16 or UTF-32, the mark dropped, and every carriage return
// removed (text mode drops each one, not only those before a line feed).
QString decode(QByteArrayView bytes);

// readBytes() and decode(); the bytes are released before it returns.
Status read(const QString &path, QString *text);

// The match of the entry expression on one line (no line feed in it), as
// offsets into the line. The expression has no anchors and its "." never
// matches a line feed, and both runs are greedy, so a line holds at most one
// match: from the line's first double quote to its last `";`, split where the
// last `" *= *"` before that ends the key. It is an entry when it holds
// exactly four double quotes.
struct LineMatch
{
    qsizetype begin = 0;
    qsizetype end = 0; // one past the ';'
    bool isEntry = false;
    qsizetype keyBegin = 0;
    qsizetype keyEnd = 0;
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
};

bool matchLine(QStringView line, LineMatch *match);

// matchLine() for a line whose double quotes a reader has found as it looked
// for the line's end: the offsets of the first `count` of them, all of them
// when there are fewer than five. A line of fewer than four holds no match,
// and one of exactly four, the common entry, is read from their offsets.
bool matchLineWithQuotes(QStringView line, const qsizetype *quotes, qsizetype count,
                         LineMatch *match);

struct Match
{
    int line = 0;         // 1-based line of the text
    qsizetype column = 0; // offset of the match in its line
    QStringView text;     // the whole match
    bool isEntry = false; // exactly four double quotes: key and value are set
    QStringView key;
    QStringView value;
};

// The matches of a whole text, one after the other. Lines are found with the
// double quotes in one pass, and only a line with four or more double quotes
// can hold a match.
class Scanner
{
public:
    explicit Scanner(QStringView whole) : text(whole) {}

    // The next match, false after the last.
    bool next(Match *match);

private:
    QStringView text;
    qsizetype position = 0;
    int lineNumber = 0;
};

// Calls visit(const Match &) for every match in text order. The views point
// into `text`.
template <typename Visitor>
void forEachMatch(QStringView text, Visitor &&visit)
{
    Scanner scanner(text);
    Match match;
    while (scanner.next(&match))
        visit(match);
}

// Every match, as views into `text`, which must outlive the list.
QList<Match> matches(QStringView text);
QList<Match> matches(QString &&) = delete;

} // namespace OkelStringsFile

#endif // STRINGSFILE_P_H
