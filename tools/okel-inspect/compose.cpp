/*
 * Turns a JSON file into a data center's answers: the file becomes a QVariantMap, an
 * OkelDataCenter is filled from it, and its links, pid and about text are printed as rows or as
 * one JSON object. The command line, the link kinds, the file and its JSON are checked in that
 * order, and a failure in one of them ends the run with 2 before the center exists. Warnings go to
 * standard error and change the exit code only with --strict. The center gets its data first, then
 * the language, and is asked last.
 */
#include "cli_p.h"
#include "commands_p.h"

#include <okel/okeldatacenter.h>
#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaEnum>

namespace {

// The data center's keys; a configuration is a few hundred bytes.
const QStringList knownKeys = { QStringLiteral("KEL_Link_Address"), QStringLiteral("ShortVersion"),
                                QStringLiteral("AboutUrlDisplayString"),
                                QStringLiteral("Language2Pid_ConversionTable"),
                                QStringLiteral("Custom_Link_Parameters") };
constexpr qint64 maxConfigSize = 4 * 1024 * 1024;

// The known key a misspelt one most likely means: same letters but for case,
// or at most two letters apart.
QString nearestKey(const QString &key)
{
    // Edit distance in a single row: before round i, row[j] is the cost of turning the first i - 1
    // letters of a into the first j of b. "shortversion" is at 0 from "ShortVersion", as case is
    // dropped; "ShortVersoin" is at 2, as two swapped letters cost two edits.
    const auto distance = [](const QString &a, const QString &b) {
        QList<int> row(b.size() + 1);
        for (int j = 0; j <= b.size(); ++j)
            row[j] = j;
        for (int i = 1; i <= a.size(); ++i) {
            // The previous round's row[j - 1], which the inner loop has overwritten by the time it
            // is needed; above saves each old value for the next step.
            int diagonal = row[0];
            row[0] = i;
            for (int j = 1; j <= b.size(); ++j) {
                const int above = row[j];
                row[j] = qMin(qMin(row[j] + 1, row[j - 1] + 1),
                              diagonal + (a.at(i - 1).toLower() == b.at(j - 1).toLower() ? 0 : 1));
                diagonal = above;
            }
        }
        return row[b.size()];
    };
    for (const QString &known : knownKeys) {
        // The first known key within two edits wins, in the order of knownKeys, even if a later
        // one were closer.
        if (distance(key, known) <= 2)
            return known;
    }
    return QString();
}

// The data center reads these as text, with QVariant::toString(): a JSON
// number there loses how it was written ("ShortVersion": 5.0 sends v=5). The
// product ids may be numbers; that table is left out.
QStringList numbersReadAsText(const QJsonObject &json, const QVariantMap &configuration)
{
    const auto warning = [](const QString &key, const QVariant &value) {
        return QStringLiteral("%1 is a JSON number; the data center uses it as the text \"%2\" "
                              "(quote it to keep it as written)")
                .arg(key, value.toString());
    };
    QStringList warnings;
    for (const QString &key :
         { QStringLiteral("KEL_Link_Address"), QStringLiteral("ShortVersion") }) {
        // A missing key gives an undefined value, which is not a double, so it is not reported
        // here as well as under "no KEY".
        if (json.value(key).isDouble())
            warnings.append(warning(key, configuration.value(key)));
    }
    for (const QString &key : { QStringLiteral("AboutUrlDisplayString"),
                                QStringLiteral("Custom_Link_Parameters") }) {
        // A missing key, or a value that is not an object, gives an empty table, and the loop has
        // nothing to visit.
        const QJsonObject table = json.value(key).toObject();
        const QVariantMap values = configuration.value(key).toMap();
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            if (it->isDouble())
                warnings.append(warning(key + u'.' + it.key(), values.value(it.key())));
        }
    }
    return warnings;
}

} // namespace

int runCompose(const QStringList &arguments)
{
    QTextStream &out = standardOutput();
    QTextStream &err = standardError();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Composes product links with an OkelDataCenter from a JSON configuration.\n"
            "KIND is a link kind (LinkBuy, Buy, buy, 4 or -1); without one, all 15 are shown.\n"
            "Unknown and missing configuration keys, and numbers where the data center reads\n"
            "text, are warned about; --strict makes them fail."));
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringLiteral("config"),
            QStringLiteral("The configuration: a JSON object with the data center's keys."),
            QStringLiteral("file"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
            QStringLiteral("The interface language, a product code such as en, cn or jp."),
            QStringLiteral("code"));
    const QCommandLineOption otherOption(QStringLiteral("other"),
            QStringLiteral("The key of the page that LinkOther asks for."), QStringLiteral("key"));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
            QStringLiteral("Print the answers as JSON, for scripts."));
    const QCommandLineOption strictOption(QStringLiteral("strict"),
            QStringLiteral("Exit 1 when the configuration has warnings."));
    parser.addOptions({ configOption, languageOption, otherOption, jsonOption, strictOption });
    parser.addPositionalArgument(QStringLiteral("kind"), QStringLiteral("Link kinds to compose."),
                                 QStringLiteral("[KIND...]"));
    // The parser would take a kind such as -1 for an option, so negative numbers leave this copy
    // of the list before it is parsed.
    QStringList options = arguments;
    const QStringList negative = Cli::takeNegativeNumbers(
            &options, { QStringLiteral("--json"), QStringLiteral("--strict") });
    // parse() skips the first element, here the command's name, and reports a failure instead of
    // ending the process as process() would, so the message and the exit code are chosen here.
    if (!parser.parse(options)) {
        err << "okel-inspect compose: " << Cli::escaped(parser.errorText()) << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << Cli::helpText(parser, QStringLiteral("compose"));
        return 0;
    }
    if (!parser.isSet(configOption)) {
        err << "okel-inspect compose: --config FILE.json is required" << Qt::endl;
        return 2;
    }

    const QMetaEnum linkType = QMetaEnum::fromType<OkelInterface::LinkType>();
    QList<int> kinds;
    // Negative kinds come last in the output, wherever they stood on the command line.
    for (const QString &argument : parser.positionalArguments() + negative) {
        const std::optional<int> kind = Cli::parseLinkKind(linkType, argument);
        if (!kind) {
            err << "okel-inspect compose: unknown link kind " << Cli::escaped(argument) << Qt::endl;
            return 2;
        }
        kinds.append(*kind);
    }
    if (kinds.isEmpty()) {
        for (int kind = OkelInterface::LinkInstalled; kind < OkelInterface::LinkCount; ++kind)
            kinds.append(kind);
    }

    // Only a regular file of a sensible size: a FIFO or a device would block
    // or never end.
    const QString path = parser.value(configOption);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        err << "okel-inspect compose: cannot read " << Cli::escaped(path) << ": not a regular file"
            << Qt::endl;
        return 2;
    }
    QFile file(path);
    // A missing file is not opened, so file has no error text of its own for it and the message
    // supplies one.
    if (!info.exists() || !file.open(QIODevice::ReadOnly)) {
        err << "okel-inspect compose: cannot read " << Cli::escaped(path) << ": "
            << (info.exists() ? file.errorString() : QStringLiteral("No such file or directory"))
            << Qt::endl;
        return 2;
    }
    // A file of exactly 4 MiB (4194304 bytes) still passes. The read below has the same bound, so
    // a file that grows after this check cannot fill the memory.
    if (info.size() > maxConfigSize) {
        err << "okel-inspect compose: cannot read " << Cli::escaped(path) << ": larger than "
            << maxConfigSize / (1024 * 1024) << " MiB" << Qt::endl;
        return 2;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(maxConfigSize), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        err << "okel-inspect compose: " << Cli::escaped(path) << ": " << parseError.errorString()
            << " at offset " << parseError.offset << Qt::endl;
        return 2;
    }
    if (!document.isObject()) {
        err << "okel-inspect compose: " << Cli::escaped(path) << ": not a JSON object" << Qt::endl;
        return 2;
    }

    const QVariantMap configuration = document.object().toVariantMap();
    QStringList warnings;
    for (auto it = configuration.cbegin(); it != configuration.cend(); ++it) {
        if (knownKeys.contains(it.key()))
            continue;
        const QString nearest = nearestKey(it.key());
        // Both texts go into one arg() call, so a "%2" inside the user's key is not taken for a
        // place marker.
        warnings.append(nearest.isEmpty()
                ? QStringLiteral("unknown key %1 is ignored").arg(it.key())
                : QStringLiteral("unknown key %1 is ignored; did you mean %2?").arg(it.key(), nearest));
    }
    // A misspelt key is warned about twice: "ShortVerson" is unknown, with a suggestion, and then
    // ShortVersion is missing.
    for (const QString &key : knownKeys) {
        if (!configuration.contains(key))
            warnings.append(QStringLiteral("no %1").arg(key));
    }
    warnings += numbersReadAsText(document.object(), configuration);
    for (const QString &warning : std::as_const(warnings))
        err << "okel-inspect compose: warning: " << Cli::escaped(warning) << Qt::endl;

    OkelDataCenter center;
    center.initData(configuration);
    if (parser.isSet(languageOption))
        center.setLanguageChange(parser.value(languageOption));

    const QString other = parser.value(otherOption);
    // Settled before anything is printed: with --strict the answers still come out in full, and
    // only the exit code tells of the warnings.
    const int status = parser.isSet(strictOption) && !warnings.isEmpty() ? 1 : 0;
    if (parser.isSet(jsonOption)) {
        QJsonObject links;
        // A kind asked for twice gives one member here, since names are the object's keys, but two
        // rows in the text form.
        for (int kind : std::as_const(kinds))
            links.insert(Cli::linkKindName(linkType, kind), center.getLinkAddress(kind, other));
        const QJsonObject root {
            { QStringLiteral("config"), path },
            { QStringLiteral("links"), links },
            { QStringLiteral("otherKey"), other },
            { QStringLiteral("pid"), center.getPid() },
            { QStringLiteral("aboutText"), center.getHomeAddressForAboutShow() },
            { QStringLiteral("hasAgentInfo"), center.hasAgentInfo() },
            { QStringLiteral("warnings"), QJsonArray::fromStringList(warnings) },
        };
        out << Cli::jsonSafe(QJsonDocument(root).toJson(QJsonDocument::Indented));
        return status;
    }

    for (int kind : std::as_const(kinds)) {
        QString label = Cli::linkKindName(linkType, kind);
        // The key is passed along for each kind, but only the LinkOther row is labelled with it.
        if (kind == OkelInterface::LinkOther && !other.isEmpty())
            label += QStringLiteral(" (%1)").arg(other);
        Cli::printRow(out, label, Cli::shown(center.getLinkAddress(kind, other)));
    }
    out << Qt::endl;
    Cli::printRow(out, QStringLiteral("Pid"), Cli::shown(center.getPid()));
    Cli::printRow(out, QStringLiteral("About text"), Cli::shown(center.getHomeAddressForAboutShow()));
    return status;
}
