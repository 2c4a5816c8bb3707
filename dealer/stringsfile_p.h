#ifndef STRINGSFILE_P_H
#define STRINGSFILE_P_H

#include <QtCore/QList>
#include <QtCore/QString>

// The one reading of a bundle's InfoPlist.strings. The bundle dealer loads its
// data through it and okel-inspect's lint reports on the very same matches, so
// the two can never disagree on what is an entry.
namespace OkelStringsFile {

struct Match
{
    int line = 0;        // 1-based line of the text
    QString text;        // the whole match of the entry expression
    bool isEntry = false; // exactly four double quotes: key and value are set
    QString key;
    QString value;
};

// Reads the file read-only in text mode through a QTextStream with its default
// decoding (UTF-8 unless a byte-order mark says otherwise). False when the file
// cannot be opened.
bool read(const QString &path, QString *text);

// True when the file can be opened for reading; nothing is read.
bool canOpen(const QString &path);

// Every match of `".*" *= *".*";` in text order. The expression's "." never
// matches a line feed, so the text is matched line by line: the matches are
// the same as over the whole text, and a line on which the engine gives up
// (its match limit) costs only that line.
QList<Match> matches(const QString &text);

} // namespace OkelStringsFile

#endif // STRINGSFILE_P_H
