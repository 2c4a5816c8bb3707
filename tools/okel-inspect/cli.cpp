/*
 * Turns typed words into link kinds and back, sets negative numbers apart from options, makes text
 * fit for a terminal, and supplies the help text, the version line and the two output streams. The
 * functions in Cli keep no state between calls. The two stream functions each build one stream on
 * first use and hand out that same one afterwards, so their callers share its buffer.
 */
#include "cli_p.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>

namespace Cli {

std::optional<int> parseLinkKind(const QMetaEnum &linkType, const QString &text)
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    // A number passes through even when the enum has no key for it.
    if (isNumber)
        return number;
    // The prefix is optional and case is ignored: for a key LinkFoo, both "foo" and "linkfoo"
    // match.
    for (int i = 0; i < linkType.keyCount(); ++i) {
        const QString key = QString::fromLatin1(linkType.key(i));
        if (key.compare(text, Qt::CaseInsensitive) == 0
            || key.compare(QStringLiteral("Link") + text, Qt::CaseInsensitive) == 0)
            return linkType.value(i);
    }
    return std::nullopt;
}

QString linkKindName(const QMetaEnum &linkType, int kind)
{
    const char *name = linkType.valueToKey(kind);
    return name ? QString::fromLatin1(name) : QString::number(kind);
}

QStringList takeNegativeNumbers(QStringList *arguments, const QStringList &flags)
{
    QStringList numbers;
    // Index 0 is the program's name. After a take, i stays, since the next argument has moved into
    // its place.
    for (qsizetype i = 1; i < arguments->size();) {
        const QString &argument = arguments->at(i);
        bool isNumber = false;
        argument.toInt(&isNumber);
        const QString &previous = arguments->at(i - 1);
        // A number after an option is that option's value: in "--page -3" the -3 stays, in
        // "--page=2 -3" it is taken.
        const bool isValue = previous.startsWith(u'-') && !previous.contains(u'=')
                && !flags.contains(previous) && previous != u"--help" && previous != u"-h";
        if (isNumber && argument.startsWith(u'-') && !isValue)
            numbers.append(arguments->takeAt(i));
        else
            ++i;
    }
    return numbers;
}

QString escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // ESC, for example, becomes the four characters \x1b, so the terminal shows it and does
        // not act on it.
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            result += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029 || (u >= 0x202a && u <= 0x202e)
                 || (u >= 0x2066 && u <= 0x2069))
            // Line breaks and bidirectional controls reorder what follows.
            result += QStringLiteral("\\u{%1}").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}

QString helpText(const QCommandLineParser &parser, const QString &command)
{
    // Qt names the program file; the tool's users know it as okel-inspect.
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    if (text.startsWith(usage)) {
        const qsizetype end = text.indexOf(u' ', usage.size());
        text.replace(usage.size(), end - usage.size(),
                     command.isEmpty() ? QStringLiteral("okel-inspect")
                                       : QStringLiteral("okel-inspect ") + command);
    }
    return text;
}

} // namespace Cli

int printVersion(QTextStream &out)
{
    out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
        << Qt::endl;
    return 0;
}

QTextStream &standardOutput()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &standardError()
{
    static QTextStream stream(stderr);
    return stream;
}
