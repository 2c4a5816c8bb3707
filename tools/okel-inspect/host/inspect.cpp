#include "cli_p.h"
#include "commands_p.h"
#include "pluginhost_p.h"

#include "bundlevocabulary_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMetaEnum>

#include <algorithm>
#include <optional>

namespace {

// The parser and what it reads, together: the host options are read again
// when the plug-in is loaded.
struct InspectOptions
{
    InspectOptions();

    QCommandLineParser parser;
    const QCommandLineOption version;
    const HostOptions host;
    const QCommandLineOption json;
};

InspectOptions::InspectOptions()
    : version({ QStringLiteral("v"), QStringLiteral("version") },
              QStringLiteral("Print this tool's version.")),
      json(QStringLiteral("json"), QStringLiteral("Print the answers as JSON, for scripts."))
{
    parser.setApplicationDescription(QStringLiteral(
            "Loads an okel plug-in as a host does and prints what it answers.\n\n"
            "Other commands (okel-inspect help COMMAND tells more):\n"
            "  lint PATH...          what the bundle dealer skips in InfoPlist.strings files\n"
            "  open KIND             opens a link kind's address in the default browser\n"
            "  compose --config FILE the links an OkelDataCenter builds from a JSON file\n"
            "  check                 whether every link of every language still answers"));
    parser.addHelpOption();
    parser.addOption(version);
    host.addTo(parser);
    parser.addOption(json);
}

// Reads the arguments, or gives the exit code when the command ends here:
// help, the version, a run inside a bundle, or a usage error (said on err).
std::optional<int> parseArguments(InspectOptions &options, const QStringList &arguments)
{
    QCommandLineParser &parser = options.parser;
    if (!parser.parse(arguments)) {
        standardError() << "okel-inspect: " << Cli::escaped(parser.errorText()) << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        standardOutput() << Cli::helpText(parser, QString());
        return 0;
    }
    if (parser.isSet(options.version))
        return printVersion(standardOutput());
    int status = 0;
    if (options.host.runInBundle(parser, arguments.first(), parser.positionalArguments(), &status))
        return status;
    if (!parser.positionalArguments().isEmpty()) {
        standardError() << "okel-inspect: unexpected argument "
                        << Cli::escaped(parser.positionalArguments().first()) << Qt::endl;
        return 2;
    }
    return std::nullopt;
}

// Dealers hold no product data until a host sets a language, so without
// one every link and identifier is empty, which the answers alone do not
// explain.
void warnOfMissingProductData(const InspectOptions &options, const PluginHost &host,
                              const QStringList &languages)
{
    QTextStream &err = standardError();
    if (!options.parser.isSet(options.host.language)) {
        err << "okel-inspect: no language set, so the dealer has no product data to answer "
               "from; --language CODE sets one as a host does";
        if (!languages.isEmpty())
            err << " (data for " << Cli::escaped(languages.join(QStringLiteral(", "))) << ')';
        err << Qt::endl;
    } else if (host.readsBundle()) {
        // Every answer would be empty, as lint and check explain.
        const QString code = options.parser.value(options.host.language);
        const QString hint = languages.contains(code) || !OkelBundle::isLanguageCode(code)
                ? QString() : PluginHost::missingLanguageHint(code);
        if (!hint.isEmpty()) {
            err << "okel-inspect: no product data for \"" << Cli::escaped(code) << "\": "
                << Cli::escaped(hint) << Qt::endl;
        }
    }
}

QJsonArray metaDataKeys(const PluginHost &host)
{
    return host.metaData().value(u"MetaData").toObject().value(u"Keys").toArray();
}

void printJson(const PluginHost &host, OkelInterface *okel, const QString &other,
               const QStringList &languages)
{
    const QJsonObject metaData = host.metaData();
    const QMetaEnum linkType = host.linkType();
    QJsonObject links;
    for (int kind = OkelInterface::LinkInstalled; kind < OkelInterface::LinkCount; ++kind) {
        links.insert(QString::fromLatin1(linkType.valueToKey(kind)),
                     okel->getLinkAddress(OkelInterface::LinkType(kind), other));
    }
    const QJsonObject plugin {
        { QStringLiteral("file"), host.fileName() },
        { QStringLiteral("iid"), metaData.value(u"IID").toString() },
        { QStringLiteral("className"), metaData.value(u"className").toString() },
        { QStringLiteral("keys"), metaDataKeys(host) },
        { QStringLiteral("version"), okel->getVersion() },
    };
    const QJsonObject root {
        { QStringLiteral("plugin"), plugin },
        { QStringLiteral("links"), links },
        { QStringLiteral("otherKey"), other },
        { QStringLiteral("mainPid"), okel->getMainPID() },
        { QStringLiteral("pid"), okel->getPid() },
        { QStringLiteral("channel"), okel->getChannel() },
        { QStringLiteral("aboutText"), okel->getHomeAddressForAboutShow() },
        { QStringLiteral("hasAgentInfo"), okel->hasAgentInfo() },
        { QStringLiteral("languages"), QJsonArray::fromStringList(languages) },
    };
    standardOutput() << Cli::jsonSafe(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void printText(const PluginHost &host, OkelInterface *okel, const QString &other,
               const QStringList &languages)
{
    QTextStream &out = standardOutput();
    const QJsonObject metaData = host.metaData();
    Cli::printRow(out, QStringLiteral("Plug-in"), host.fileName());
    Cli::printRow(out, QStringLiteral("IID"), metaData.value(u"IID").toString());
    Cli::printRow(out, QStringLiteral("Class name"), metaData.value(u"className").toString());
    Cli::printRow(out, QStringLiteral("Keys"),
             QString::fromUtf8(QJsonDocument(metaDataKeys(host)).toJson(QJsonDocument::Compact)));
    Cli::printRow(out, QStringLiteral("Version"), okel->getVersion());
    out << Qt::endl;

    const QMetaEnum linkType = host.linkType();
    for (int kind = OkelInterface::LinkInstalled; kind < OkelInterface::LinkCount; ++kind) {
        QString label = QString::fromLatin1(linkType.valueToKey(kind));
        if (kind == OkelInterface::LinkOther && !other.isEmpty())
            label += QStringLiteral(" (%1)").arg(other);
        Cli::printRow(out, label, Cli::shown(okel->getLinkAddress(OkelInterface::LinkType(kind), other)));
    }
    out << Qt::endl;

    Cli::printRow(out, QStringLiteral("Main pid"), Cli::shown(okel->getMainPID()));
    Cli::printRow(out, QStringLiteral("Pid"), Cli::shown(okel->getPid()));
    Cli::printRow(out, QStringLiteral("Channel"), Cli::shown(okel->getChannel()));
    Cli::printRow(out, QStringLiteral("About text"), Cli::shown(okel->getHomeAddressForAboutShow()));
    Cli::printRow(out, QStringLiteral("Agent information"),
             okel->hasAgentInfo() ? QStringLiteral("yes") : QStringLiteral("no"));
    Cli::printRow(out, QStringLiteral("Languages"),
             languages.isEmpty() ? QStringLiteral("(none)") : languages.join(QStringLiteral(", ")));
}

} // namespace

int runInspect(const QStringList &arguments)
{
    InspectOptions options;
    if (const std::optional<int> status = parseArguments(options, arguments))
        return *status;

    PluginHost host;
    OkelInterface *okel = options.host.load(options.parser, host, standardError());
    if (!okel)
        return 2;
    QList<QString> languages = okel->getLanguageList();
    std::sort(languages.begin(), languages.end());
    warnOfMissingProductData(options, host, languages);

    const QString other = options.parser.value(options.host.other);
    if (options.parser.isSet(options.json))
        printJson(host, okel, other, languages);
    else
        printText(host, okel, other, languages);
    return 0;
}
