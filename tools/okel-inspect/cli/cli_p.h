#ifndef CLI_P_H
#define CLI_P_H

#include "openablelink_p.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>

#include <optional>

class QCommandLineParser;

// What every subcommand shares of the command line.
namespace Cli {

// A link kind as users write it: a LinkType name with or without "Link", in
// any letter case, or a number, negative numbers and numbers outside the
// enumeration included (a host may pass them too).
std::optional<int> parseLinkKind(const QMetaEnum &linkType, const QString &text);

// The label of a kind: its LinkType name, or its number.
QString linkKindName(const QMetaEnum &linkType, int kind);

// "-1" would read as an option: every argument that is a negative number,
// and not the value of an option, is taken out and handed back, in order.
// flags are the options that take no value ("--json").
QStringList takeNegativeNumbers(QStringList *arguments, const QStringList &flags);

// The text with every control character written as \xNN, and line
// separators, bidirectional controls and lone surrogates as \u{NNNN}, so that
// file contents cannot move the terminal's cursor, change its colours or
// reorder what it shows. A backslash stays as it is.
QString escaped(const QString &text);

// The text as a JSON string, in quotes: control characters (C0 and C1), line
// separators, bidirectional controls and lone surrogates as \uNNNN.
QString jsonString(QStringView text);

// A JSON document (UTF-8) with its C1 controls, line separators and
// bidirectional controls written as \uNNNN, as QJsonDocument leaves them raw.
QByteArray jsonSafe(const QByteArray &json);

// Outside text cut to `longest` characters, "..." marking the cut, so that
// no file or server can make a line of output as long as it likes.
QString shortened(QStringView text, qsizetype longest = 100);

// An answer as the tables show it: "(empty)" for the empty text.
QString shown(const QString &text);

// One row of a table: the label in its column, then the value, both escaped,
// since texts from the plug-in and from files go to a terminal. A label as
// wide as the column ("LinkOther (UpgradeURL)") keeps a space before its value.
void printRow(QTextStream &out, const QString &label, const QString &value);

// Why jumpLinkAddress opens nothing for an address, to follow it in a
// sentence: "is not an http, https or mailto address"; empty for one it opens.
QString unopenedReason(OkelLink::Verdict verdict);

// The parser's help, its usage line naming the command:
// "Usage: okel-inspect COMMAND [options] ...".
QString helpText(const QCommandLineParser &parser, const QString &command);

} // namespace Cli

QTextStream &standardOutput();
QTextStream &standardError();

namespace Cli {

// Flushes standard output and tells whether everything written to it got
// there: false for a full disk or a closed pipe; `reason` then says why.
bool outputWritten(QString *reason = nullptr);

} // namespace Cli

// The tool's own version, for --version.
int printVersion(QTextStream &out);

#endif // CLI_P_H
