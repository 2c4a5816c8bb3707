// cli/: what every command shares of the command line and of the terminal,
// and the one report that lint and check hand their findings to.

#include "cli_p.h"
#include "outsidetext_p.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QIODevice>

#include <cerrno>
#include <cstdio>

namespace Cli {

std::optional<int> parseLinkKind(const QMetaEnum &linkType, const QString &text)
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    // The enum is not consulted for a number, so a kind without a key can still be asked for. Text
    // too large for an int is no number here and goes on to the names.
    if (isNumber)
        return number;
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
    // valueToKey gives null for a value without a key. The number printed then is one that
    // parseLinkKind reads back to the same kind.
    const char *name = linkType.valueToKey(kind);
    return name ? QString::fromLatin1(name) : QString::number(kind);
}

QStringList takeNegativeNumbers(QStringList *arguments, const QStringList &flags)
{
    QStringList numbers;
    // Taking an argument shifts the rest down, so i advances only past those that stay. With "x -1
    // -2", -1 is taken first and -2 is then compared with x, so both are taken.
    for (qsizetype i = 1; i < arguments->size();) {
        const QString &argument = arguments->at(i);
        bool isNumber = false;
        argument.toInt(&isNumber);
        const QString &previous = arguments->at(i - 1);
        // The argument before decides: after an option that is not in flags and has no "=", a
        // negative number is that option's value and must stay in the list. The help options take
        // no value, so they are excluded by name.
        const bool isValue = previous.startsWith(u'-') && !previous.contains(u'=')
                && !flags.contains(previous) && previous != u"--help" && previous != u"-h";
        if (isNumber && argument.startsWith(u'-') && !isValue)
            numbers.append(arguments->takeAt(i));
        else
            ++i;
    }
    return numbers;
}

namespace {

// Characters that reorder or break the text around them: line and paragraph
// separators and the bidirectional controls.
bool isLayoutControl(char16_t u)
{
    return u == 0x061c || u == 0x200e || u == 0x200f || u == 0x2028 || u == 0x2029
            || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

bool isControl(char16_t u)
{
    // The C0 controls, DEL and the C1 controls; some terminals obey the last as they do escape
    // sequences, 0x9b standing for ESC [.
    return u < 0x20 || (u >= 0x7f && u < 0xa0);
}

// Whether text[i] is half of a surrogate pair with its neighbour.
bool isPaired(QStringView text, qsizetype i)
{
    // Looking at one neighbour is enough: in high, high, low the first unit is alone and the other
    // two are a pair. Units that are no surrogates count as paired.
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i > 0 && text.at(i - 1).isHighSurrogate();
    return true;
}

QString hex(char16_t u)
{
    return QStringLiteral("%1").arg(uint(u), 4, 16, QLatin1Char('0'));
}

} // namespace

QString escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (isControl(u))
            result += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (isLayoutControl(u) || !isPaired(text, i))
            // A lone surrogate would reach the terminal as U+FFFD, hiding what it was.
            result += QStringLiteral("\\u{") + hex(u) + u'}';
        else
            result += text.at(i);
    }
    return result;
}

// Returns the quotes as well, so the result is a complete JSON value; empty text gives "".
QString jsonString(QStringView text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'"': result += u"\\\""; break;
        case u'\\': result += u"\\\\"; break;
        case u'\n': result += u"\\n"; break;
        case u'\t': result += u"\\t"; break;
        case u'\r': result += u"\\r"; break;
        case u'\b': result += u"\\b"; break;
        case u'\f': result += u"\\f"; break;
        default:
            // JSON itself demands escapes only below 0x20 here. The others keep the output
            // harmless to read on a terminal, and a lone surrogate kept as an escape survives the
            // conversion to UTF-8.
            if (isControl(c.unicode()) || isLayoutControl(c.unicode()) || !isPaired(text, i))
                result += QStringLiteral("\\u") + hex(c.unicode());
            else
                result += c;
        }
    }
    result += u'"';
    return result;
}

QByteArray jsonSafe(const QByteArray &json)
{
    // JSON's own syntax is ASCII, so such characters stand inside strings.
    const QString text = QString::fromUtf8(json);
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if ((c.unicode() >= 0x7f && c.unicode() < 0xa0) || isLayoutControl(c.unicode()))
            result += QStringLiteral("\\u") + hex(c.unicode());
        else
            result += c;
    }
    return result.toUtf8();
}

QString shortened(QStringView text, qsizetype longest)
{
    return OutsideText::shortened(text, longest);
}

QString shown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("(empty)") : text;
}

void printRow(QTextStream &out, const QString &label, const QString &value)
{
    // The label is padded after escaping, so the values line up by what is printed. A label longer
    // than 21 characters is not cut and pushes its value to the right.
    out << escaped(label).leftJustified(21) << ' ' << escaped(value) << Qt::endl;
}

QString unopenedReason(OkelLink::Verdict verdict)
{
    // Empty for the two verdicts that have nothing to explain. The other texts begin with a verb,
    // to follow the address in a sentence. Without a default case, compilers can warn when a
    // verdict is added and not handled.
    switch (verdict) {
    case OkelLink::Verdict::Web:
    case OkelLink::Verdict::Mail:
        break;
    case OkelLink::Verdict::OtherScheme:
        return QStringLiteral("is not an http, https or mailto address");
    case OkelLink::Verdict::NoHost:
        return QStringLiteral("is an http or https address without a host");
    case OkelLink::Verdict::NoMailAddress:
        return QStringLiteral("is a mailto address without a mail address");
    case OkelLink::Verdict::MailAttachment:
        return QStringLiteral("is a mailto address with an attach or attachment parameter, "
                              "by which some mail clients attach a local file");
    }
    return QString();
}

QString helpText(const QCommandLineParser &parser, const QString &command)
{
    // Qt names the program file; the tool's users know it as okel-inspect.
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    // Help that starts otherwise, as a translated one may, is returned unchanged. With the command
    // check, "Usage: /opt/tool [options]" becomes "Usage: okel-inspect check [options]".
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
    // Built on the first call and shared from then on, so that outputWritten sees the status of
    // what was written through it.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &standardError()
{
    static QTextStream stream(stderr);
    return stream;
}

bool Cli::outputWritten(QString *reason)
{
    QTextStream &out = standardOutput();
    // The stream goes first: its text has to reach stdout before the fflush below can push it out.
    out.flush();
    // printf's output, such as help's, goes past the stream.
    const bool flushed = std::fflush(stdout) == 0;
    // Saved at once, since any later call may overwrite errno.
    const int error = errno;
    // A last flush can succeed after an earlier write failed. The stream's status and ferror both
    // persist, so they still tell of it.
    if (out.status() != QTextStream::WriteFailed && flushed && !std::ferror(stdout))
        return true;
    // The reason is optional, and is left untouched on success. The device's own text is used only
    // when the stream itself failed, otherwise the system's text for the saved errno.
    if (reason) {
        const QIODevice *device = out.device();
        *reason = device && !device->errorString().isEmpty() && out.status() == QTextStream::WriteFailed
                ? device->errorString()
                : qt_error_string(error);
    }
    return false;
}
