/*
 * Holds findings unescaped in arrival order and encodes them only when an output method runs, each
 * form with its own escaping. Findings enter through Writer::add, which tallies the shown ones as
 * it stores them, so a caller adds everything before asking for lines, totals, the JSON array or
 * the SARIF log. Those methods are const and can run in any order afterwards. All four forms take
 * a link's place from where(), while formatFrom settles beforehand which form the options ask for.
 */
#include "report_p.h"

#include "cli_p.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrl>

namespace Report {

QString severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return QStringLiteral("error");
    case Severity::Warning:
        return QStringLiteral("warning");
    case Severity::Note:
        // Leaves the switch for the return below it, which also gives a value outside the
        // enumeration a name.
        break;
    }
    return QStringLiteral("note");
}

QString where(const Finding &finding)
{
    // A language marks the finding as being about a link, and then its file and line are left out
    // of the place.
    if (!finding.language.isEmpty()) {
        if (finding.kind.isEmpty())
            return finding.language;
        QString link = finding.language + u'/' + finding.kind;
        // Tests null, not empty: an empty but non-null key still shows, as "LinkOther()".
        if (!finding.otherKey.isNull())
            link += u'(' + finding.otherKey + u')';
        return link;
    }
    if (finding.line > 0)
        return finding.file + u':' + QString::number(finding.line);
    return finding.file;
}

// Adds a plain "s" for every count but 1, so 0 gives "0 errors"; the word passed in must form its
// plural that way.
QString counted(qsizetype count, const char *singular)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(singular))
            .arg(count == 1 ? QString() : QStringLiteral("s"));
}

namespace {

// Keeps null and empty apart: a null string becomes JSON null, an empty one stays "". QJsonValue
// built straight from a null QString would be an empty string.
QJsonValue orNull(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

} // namespace

QJsonObject json(const Finding &finding)
{
    return QJsonObject {
        { QStringLiteral("check"), finding.check },
        { QStringLiteral("file"), orNull(finding.file) },
        { QStringLiteral("kind"), orNull(finding.kind) },
        { QStringLiteral("language"), orNull(finding.language) },
        { QStringLiteral("line"), finding.line > 0 ? QJsonValue(finding.line) : QJsonValue() },
        { QStringLiteral("message"), finding.message },
        { QStringLiteral("otherKey"), orNull(finding.otherKey) },
        { QStringLiteral("severity"), severityName(finding.severity) },
        { QStringLiteral("summarized"), finding.summarized },
        { QStringLiteral("where"), where(finding) },
    };
}

QCommandLineOption formatOption()
{
    return QCommandLineOption(QStringLiteral("format"),
            QStringLiteral("How to print the report: text (default), json, github (workflow "
                           "annotations) or sarif (a SARIF 2.1.0 log)."),
            QStringLiteral("form"), QStringLiteral("text"));
}

// `error` must point to a string, as both failure paths write through it without a test. Names
// match in lower case only, and an unknown name fails even when --json is given too.
std::optional<Format> formatFrom(const QCommandLineParser &parser,
                                 const QCommandLineOption &format,
                                 const QCommandLineOption &json, QString *error)
{
    static const QHash<QString, Format> forms {
        { QStringLiteral("text"), Format::Text },
        { QStringLiteral("json"), Format::Json },
        { QStringLiteral("github"), Format::Github },
        { QStringLiteral("sarif"), Format::Sarif },
    };
    // Without --format this is the option's default, "text", so the lookup succeeds.
    const QString name = parser.value(format);
    const auto found = forms.constFind(name);
    if (found == forms.constEnd()) {
        *error = QStringLiteral("--format takes text, json, github or sarif, not ")
                + Cli::escaped(name);
        return std::nullopt;
    }
    if (parser.isSet(json)) {
        // isSet tells a typed --format from the default: --json alone passes although the name
        // found is "text", while "--json --format text" is a conflict.
        if (parser.isSet(format) && *found != Format::Json) {
            *error = QStringLiteral("--json is --format json, not --format ") + name;
            return std::nullopt;
        }
        return Format::Json;
    }
    return *found;
}

QString githubMessage(const QString &text)
{
    QString encoded = text;
    // The percent sign goes first; after the others it would encode their own, turning "%0A" into
    // "%250A". "100%" and a line feed become "100%25%0A". CR and LF are gone before Cli::escaped
    // runs, which would otherwise write them as \xNN.
    encoded.replace(u'%', QStringLiteral("%25"))
            .replace(u'\r', QStringLiteral("%0D"))
            .replace(u'\n', QStringLiteral("%0A"));
    // Any other control character of a file's reaches the log escaped.
    return Cli::escaped(encoded);
}

QString githubProperty(const QString &text)
{
    // Colon and comma come after the message encoding, so the percent signs they bring in are not
    // encoded again: "a:b,5%" gives "a%3Ab%2C5%25".
    return githubMessage(text).replace(u':', QStringLiteral("%3A")).replace(u',', QStringLiteral("%2C"));
}

QString artifactUri(const QString &path)
{
    const QString slashed = QDir::fromNativeSeparators(path);
    // The second test also sends a path with a leading slash but no drive, which Windows may not
    // count as absolute, down the file: branch.
    if (QDir::isAbsolutePath(path) || slashed.startsWith(u'/'))
        return QUrl::fromLocalFile(slashed).toString(QUrl::FullyEncoded);
    // A relative reference: a colon in its first segment would read as a scheme.
    const QByteArray encoded = QUrl::toPercentEncoding(slashed, "/");
    // Slashes stay as separators and the rest is percent-encoded, so "de.lproj/a b:c" becomes
    // "de.lproj/a%20b%3Ac". The result is pure ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(encoded);
}

void Writer::add(Finding finding)
{
    // The severity's numeric value is the index here and in the name tables of writeLines,
    // countsText and sarif; reordering or extending the enumeration means changing all of them and
    // the size of `counts`.
    if (!finding.summarized)
        ++counts[int(finding.severity)];
    all.append(std::move(finding));
}

void Writer::writeLines(QTextStream &out, Format format) const
{
    for (const Finding &finding : all) {
        if (finding.summarized)
            continue;
        if (format == Format::Text) {
            // Keys, values, paths and what servers sent: no control character
            // of theirs reaches the terminal.
            out << Cli::escaped(where(finding)) << ": " << severityName(finding.severity) << ": "
                << Cli::escaped(finding.message) << " [" << finding.check << ']' << Qt::endl;
        } else if (format == Format::Github) {
            // Indexed by severity; a note is called "notice" in workflow commands.
            static const char *const commands[] = { "error", "warning", "notice" };
            const QString file = finding.artifact.isEmpty() ? finding.file : finding.artifact;
            QStringList properties;
            if (!file.isEmpty())
                properties.append(QStringLiteral("file=") + githubProperty(file));
            // The line number belongs to `file`, so it is dropped when `artifact` names another
            // file instead.
            if (finding.line > 0 && finding.artifact.isEmpty())
                properties.append(QStringLiteral("line=") + QString::number(finding.line));
            properties.append(QStringLiteral("title=") + githubProperty(finding.check));
            // A link's place is not a file's: it leads the message.
            const QString message = finding.language.isEmpty()
                    ? finding.message
                    : where(finding) + QStringLiteral(": ") + finding.message;
            out << "::" << commands[int(finding.severity)] << ' ' << properties.join(u',')
                << "::" << githubMessage(message) << Qt::endl;
        }
    }
}

QString Writer::countsText(const QList<Severity> &severities) const
{
    static const char *const names[] = { "error", "warning", "note" };
    QStringList parts;
    for (const Severity severity : severities)
        parts.append(counted(count(severity), names[int(severity)]));
    return parts.join(QStringLiteral(", "));
}

QJsonArray Writer::jsonArray() const
{
    QJsonArray array;
    for (const Finding &finding : all)
        array.append(json(finding));
    return array;
}

QByteArray Writer::sarif(const QString &toolVersion, const QList<Rule> &rules) const
{
    static const char *const levels[] = { "error", "warning", "note" };
    QJsonArray ruleArray;
    QHash<QString, qsizetype> ruleIndex;
    auto addRule = [&](const QString &id, const QString &description) {
        // Taken before the append, the array's size is the position the new rule is about to get.
        ruleIndex.insert(id, ruleArray.size());
        ruleArray.append(QJsonObject {
                { QStringLiteral("id"), id },
                { QStringLiteral("shortDescription"),
                  QJsonObject { { QStringLiteral("text"), description } } } });
    };
    for (const Rule &rule : rules)
        addRule(QString::fromLatin1(rule.id), QString::fromUtf8(rule.description));

    QJsonArray results;
    for (const Finding &finding : all) {
        if (finding.summarized)
            continue;
        // An id not in `rules` gets a rule on first sight, described by the id itself. After three
        // given rules it takes index 3, and later findings with that id reuse it.
        if (!ruleIndex.contains(finding.check))
            addRule(finding.check, finding.check);
        QJsonObject result {
            { QStringLiteral("ruleId"), finding.check },
            { QStringLiteral("ruleIndex"), ruleIndex.value(finding.check) },
            { QStringLiteral("level"), QLatin1String(levels[int(finding.severity)]) },
            { QStringLiteral("message"),
              QJsonObject { { QStringLiteral("text"),
                              finding.language.isEmpty()
                                      ? finding.message
                                      : where(finding) + QStringLiteral(": ") + finding.message } } },
        };
        const QString file = finding.artifact.isEmpty() ? finding.file : finding.artifact;
        // A finding with neither file nor artifact gets no "locations"; for a link, the message
        // still carries the place.
        if (!file.isEmpty()) {
            QJsonObject physical { { QStringLiteral("artifactLocation"),
                                     QJsonObject { { QStringLiteral("uri"), artifactUri(file) } } } };
            // SARIF lines count from 1, so 0, meaning the whole file, yields no region.
            if (finding.line > 0 && finding.artifact.isEmpty()) {
                physical.insert(QStringLiteral("region"),
                                QJsonObject { { QStringLiteral("startLine"), finding.line } });
            }
            result.insert(QStringLiteral("locations"),
                          QJsonArray { QJsonObject { { QStringLiteral("physicalLocation"), physical } } });
        }
        results.append(result);
    }
    // Built only after the loop, because findings may still add rules and the object takes the
    // array as it is at this point.
    const QJsonObject driver {
        { QStringLiteral("name"), QStringLiteral("okel-inspect") },
        { QStringLiteral("version"), toolVersion },
        { QStringLiteral("rules"), ruleArray },
    };
    const QJsonObject log {
        { QStringLiteral("$schema"), QStringLiteral("https://json.schemastore.org/sarif-2.1.0.json") },
        { QStringLiteral("version"), QStringLiteral("2.1.0") },
        { QStringLiteral("runs"),
          QJsonArray { QJsonObject { { QStringLiteral("tool"),
                                       QJsonObject { { QStringLiteral("driver"), driver } } },
                                     { QStringLiteral("results"), results } } } },
    };
    return Cli::jsonSafe(QJsonDocument(log).toJson(QJsonDocument::Indented));
}

} // namespace Report
