#ifndef LINTFIX_P_H
#define LINTFIX_P_H

#include "lintrules_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

// lint --fix: the findings that have one mechanical fix, rewritten in the
// file's own bytes. Which findings those are is read from their checks and
// lines, never from their messages.
namespace OkelLint {

struct FixResult
{
    QByteArray bytes; // the file as fixed; the input itself when nothing was fixed
    // Findings fixed, by check ("unquoted", "missing-semicolon",
    // "utf16-without-bom", "cr-line-ends"), in that order; checks without a
    // fix left out.
    QList<std::pair<QString, int>> fixed;

    int count() const;
};

// Fixes a string file's bytes: a key or value of the dealer's own keys
// written without double quotes gets them, such a line without ";" after the
// value gets one, UTF-16 without a byte-order mark gets the mark, and a file
// whose only line ends are CRs gets LF ones. Every
// other byte stays as it is: encoding, mark, other line ends, blanks, the lines of
// other keys (Apple's syntax is right for Apple's tools), entries spread over
// lines, and lines that do not decode cleanly. Only findings that `scope`
// shows are fixed, and a fix that would not clear its finding is not made.
FixResult fixStrings(QByteArrayView bytes, Scope scope = Scope::DealerUse);

// The file's lines for a diff, in the encoding of `like` (the same bytes
// before or after a fix): split at line feeds, a carriage return before one
// kept at the line's end, a byte-order mark kept as U+FEFF at the start of
// the first line. `endsWithLineFeed` tells whether the last line has one.
QStringList diffLines(QByteArrayView bytes, QByteArrayView like, bool *endsWithLineFeed);

struct DiffSide
{
    QString name;    // as the header shows it: "a/path"
    QStringList lines;
    bool endsWithLineFeed = true;
};

// A unified diff ("--- a/...", "+++ b/...", "@@" hunks with `context` lines
// around each change), empty when the lines are the same. Each line is
// written as it stands followed by a line feed.
QString unifiedDiff(const DiffSide &before, const DiffSide &after, int context = 3);

} // namespace OkelLint

#endif // LINTFIX_P_H
