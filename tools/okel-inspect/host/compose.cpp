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

#include <optional>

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
    const auto distance = [](const QString &a, const QString &b) {
        QList<int> row(b.size() + 1);
        for (int j = 0; j <= b.size(); ++j)
            row[j] = j;
        for (int i = 1; i <= a.size(); ++i) {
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
        if (json.value(key).isDouble())
            warnings.append(warning(key, configuration.value(key)));
    }
    for (const QString &key : { QStringLiteral("AboutUrlDisplayString"),
                                QStringLiteral("Custom_Link_Parameters") }) {
        const QJsonObject table = json.value(key).toObject();
        const QVariantMap values = configuration.value(key).toMap();
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            if (it->isDouble())
                warnings.append(warning(key + u'.' + it.key(), values.value(it.key())));
        }
    }
    return warnings;
}

// What the command line asks for.
struct ComposeRequest
{
    QString config;
    QList<int> kinds;
    std::optional<QString> language;
    QString other;
    bool json = false;
    bool strict = false;
};

// The link kinds named, or all of them when none is; false (said on err)
// when one is no link kind.
bool parseKinds(const QStringList &names, QList<int> *kinds)
{
    const QMetaEnum linkType = QMetaEnum::fromType<OkelInterface::LinkType>();
    for (const QString &name : names) {
        const std::optional<int> kind = Cli::parseLinkKind(linkType, name);
        if (!kind) {
            standardError() << "okel-inspect compose: unknown link kind " << Cli::escaped(name) << Qt::endl;
            return false;
        }
        kinds->append(*kind);
    }
    if (kinds->isEmpty()) {
        for (int kind = OkelInterface::LinkInstalled; kind < OkelInterface::LinkCount; ++kind)
            kinds->append(kind);
    }
    return true;
}

// Fills *request from the arguments, or gives the exit code when the command
// ends here (help, or a usage error said on err).
std::optional<int> parseArguments(const QStringList &arguments, ComposeRequest *request)
{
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
    QStringList options = arguments;
    const QStringList negative = Cli::takeNegativeNumbers(
            &options, { QStringLiteral("--json"), QStringLiteral("--strict") });
    if (!parser.parse(options)) {
        standardError() << "okel-inspect compose: " << Cli::escaped(parser.errorText()) << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        standardOutput() << Cli::helpText(parser, QStringLiteral("compose"));
        return 0;
    }
    if (!parser.isSet(configOption)) {
        standardError() << "okel-inspect compose: --config FILE.json is required" << Qt::endl;
        return 2;
    }
    if (!parseKinds(parser.positionalArguments() + negative, &request->kinds))
        return 2;
    request->config = parser.value(configOption);
    if (parser.isSet(languageOption))
        request->language = parser.value(languageOption);
    request->other = parser.value(otherOption);
    request->json = parser.isSet(jsonOption);
    request->strict = parser.isSet(strictOption);
    return std::nullopt;
}

// The configuration file's JSON object, or nothing (said on err) when it
// cannot be read or is no object.
std::optional<QJsonObject> readConfiguration(const QString &path)
{
    QTextStream &err = standardError();
    // Only a regular file of a sensible size: a FIFO or a device would block
    // or never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        err << "okel-inspect compose: cannot read " << Cli::escaped(path) << ": not a regular file"
            << Qt::endl;
        return std::nullopt;
    }
    QFile file(path);
    if (!info.exists() || !file.open(QIODevice::ReadOnly)) {
        err << "okel-inspect compose: cannot read " << Cli::escaped(path) << ": "
            << (info.exists() ? file.errorString() : QStringLiteral("No such file or directory"))
            << Qt::endl;
        return std::nullopt;
    }
    if (info.size() > maxConfigSize) {
        err << "okel-inspect compose: cannot read " << Cli::escaped(path) << ": larger than "
            << maxConfigSize / (1024 * 1024) << " MiB" << Qt::endl;
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(maxConfigSize), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        err << "okel-inspect compose: " << Cli::escaped(path) << ": " << parseError.errorString()
            << " at offset " << parseError.offset << Qt::endl;
        return std::nullopt;
    }
    if (!document.isObject()) {
        err << "okel-inspect compose: " << Cli::escaped(path) << ": not a JSON object" << Qt::endl;
        return std::nullopt;
    }
    return document.object();
}

// Unknown keys (with the one likely meant), missing ones, and numbers the
// data center reads as text.
QStringList configurationWarnings(const QJsonObject &json, const QVariantMap &configuration)
{
    QStringList warnings;
    for (auto it = configuration.cbegin(); it != configuration.cend(); ++it) {
        if (knownKeys.contains(it.key()))
            continue;
        const QString nearest = nearestKey(it.key());
        warnings.append(nearest.isEmpty()
                ? QStringLiteral("unknown key %1 is ignored").arg(it.key())
                : QStringLiteral("unknown key %1 is ignored; did you mean %2?").arg(it.key(), nearest));
    }
    for (const QString &key : knownKeys) {
        if (!configuration.contains(key))
            warnings.append(QStringLiteral("no %1").arg(key));
    }
    warnings += numbersReadAsText(json, configuration);
    return warnings;
}

void printJson(const ComposeRequest &request, OkelDataCenter &center,
               const QStringList &warnings)
{
    const QMetaEnum linkType = QMetaEnum::fromType<OkelInterface::LinkType>();
    QJsonObject links;
    for (int kind : request.kinds)
        links.insert(Cli::linkKindName(linkType, kind), center.getLinkAddress(kind, request.other));
    const QJsonObject root {
        { QStringLiteral("config"), request.config },
        { QStringLiteral("links"), links },
        { QStringLiteral("otherKey"), request.other },
        { QStringLiteral("pid"), center.getPid() },
        { QStringLiteral("aboutText"), center.getHomeAddressForAboutShow() },
        { QStringLiteral("hasAgentInfo"), center.hasAgentInfo() },
        { QStringLiteral("warnings"), QJsonArray::fromStringList(warnings) },
    };
    standardOutput() << Cli::jsonSafe(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void printText(const ComposeRequest &request, OkelDataCenter &center)
{
    QTextStream &out = standardOutput();
    const QMetaEnum linkType = QMetaEnum::fromType<OkelInterface::LinkType>();
    for (int kind : request.kinds) {
        QString label = Cli::linkKindName(linkType, kind);
        if (kind == OkelInterface::LinkOther && !request.other.isEmpty())
            label += QStringLiteral(" (%1)").arg(request.other);
        Cli::printRow(out, label, Cli::shown(center.getLinkAddress(kind, request.other)));
    }
    out << Qt::endl;
    Cli::printRow(out, QStringLiteral("Pid"), Cli::shown(center.getPid()));
    Cli::printRow(out, QStringLiteral("About text"), Cli::shown(center.getHomeAddressForAboutShow()));
}

} // namespace

int runCompose(const QStringList &arguments)
{
    ComposeRequest request;
    if (const std::optional<int> status = parseArguments(arguments, &request))
        return *status;
    const std::optional<QJsonObject> json = readConfiguration(request.config);
    if (!json)
        return 2;

    const QVariantMap configuration = json->toVariantMap();
    const QStringList warnings = configurationWarnings(*json, configuration);
    for (const QString &warning : warnings)
        standardError() << "okel-inspect compose: warning: " << Cli::escaped(warning) << Qt::endl;

    OkelDataCenter center;
    center.initData(configuration);
    if (request.language)
        center.setLanguageChange(*request.language);

    if (request.json)
        printJson(request, center, warnings);
    else
        printText(request, center);
    return request.strict && !warnings.isEmpty() ? 1 : 0;
}
