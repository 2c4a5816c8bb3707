#ifndef CLI_P_H
#define CLI_P_H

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

// The text with every control character written as \xNN (\u{NNNN} above
// U+00FF), so that file contents cannot move the terminal's cursor or change
// its colours. A backslash stays as it is.
QString escaped(const QString &text);

// The parser's help, its usage line naming the command:
// "Usage: okel-inspect COMMAND [options] ...".
QString helpText(const QCommandLineParser &parser, const QString &command);

} // namespace Cli

QTextStream &standardOutput();
QTextStream &standardError();

// The tool's own version, for --version.
int printVersion(QTextStream &out);

#endif // CLI_P_H
