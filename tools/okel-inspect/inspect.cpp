/*
 * Loads an okel plug-in with the host values given on the command line and prints its links,
 * identifiers and languages, as rows or as JSON. Parsing, help, the run inside a bundle and the
 * loading can each end the command early with an exit code of their own. The plug-in is asked only
 * after HostOptions::load() has handed it those values, since without a language its links and
 * identifiers are empty. Answers go to standard output and hints about missing data to standard
 * error, so a script can parse the JSON undisturbed.
 */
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

int runInspect(const QStringList &arguments)
{
    QTextStream &out = standardOutput();
    QTextStream &err = standardError();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Loads an okel plug-in as a host does and prints what it answers.\n\n"
            "Other commands (okel-inspect help COMMAND tells more):\n"
            "  lint PATH...          what the bundle dealer skips in InfoPlist.strings files\n"
            "  open KIND             opens a link kind's address in the default browser\n"
            "  compose --config FILE the links an OkelDataCenter builds from a JSON file\n"
            "  check                 whether every link of every language still answers"));
    parser.addHelpOption();
    const QCommandLineOption versionOption({ QStringLiteral("v"), QStringLiteral("version") },
            QStringLiteral("Print this tool's version."));
    parser.addOption(versionOption);
    const HostOptions hostOptions;
    hostOptions.addTo(parser);
    const QCommandLineOption jsonOption(QStringLiteral("json"),
            QStringLiteral("Print the answers as JSON, for scripts."));
    parser.addOption(jsonOption);
    // parse() leaves errors and --help to the caller, where process() would print and exit by
    // itself; that is what lets the text go through Cli and a bad option end with 2.
    if (!parser.parse(arguments)) {
        err << "okel-inspect: " << Cli::escaped(parser.errorText()) << Qt::endl;
        return 2;
    }
    // Help and version are answered before anything is loaded, so they work where no plug-in can
    // be found.
    if (parser.isSet(QStringLiteral("help"))) {
        out << Cli::helpText(parser, QString());
        return 0;
    }
    if (parser.isSet(versionOption))
        return printVersion(out);
    int status = 0;
    // This comes before the check for stray arguments because they are forwarded too, behind "--",
    // and the child rejects them itself. The forwarded options leave out --bundle, so the child
    // goes on past this point.
    if (hostOptions.runInBundle(parser, arguments.first(), parser.positionalArguments(), &status))
        return status;
    if (!parser.positionalArguments().isEmpty()) {
        err << "okel-inspect: unexpected argument "
            << Cli::escaped(parser.positionalArguments().first()) << Qt::endl;
        return 2;
    }

    PluginHost host;
    // load() has already written the reason to err, so a null result needs nothing but the exit
    // code.
    OkelInterface *okel = hostOptions.load(parser, host, err);
    if (!okel)
        return 2;

    // Qt keeps IID and className at the top level and the plug-in's own JSON under "MetaData". A
    // missing level turns into an empty object or array, so a plug-in without keys shows an empty
    // list.
    const QJsonObject metaData = host.metaData();
    const QJsonArray keys = metaData.value(u"MetaData").toObject().value(u"Keys").toArray();
    // The names of the link kinds come from the loaded object's meta-object, while the range of
    // the loops below comes from the interface this tool was built with.
    const QMetaEnum linkType = host.linkType();
    const QString other = parser.value(hostOptions.other);
    // Sorting makes the output independent of the order in which the plug-in lists its languages.
    QList<QString> languages = okel->getLanguageList();
    std::sort(languages.begin(), languages.end());
    // Dealers hold no product data until a host sets a language, so without
    // one every link and identifier is empty, which the answers alone do not
    // explain.
    if (!parser.isSet(hostOptions.language)) {
        // This is only a hint: the command still prints the answers and ends with 0.
        err << "okel-inspect: no language set, so the dealer has no product data to answer "
               "from; --language CODE sets one as a host does";
        if (!languages.isEmpty())
            err << " (data for " << Cli::escaped(languages.join(QStringLiteral(", "))) << ')';
        err << Qt::endl;
    } else if (host.readsBundle()) {
        // Every answer would be empty, as lint and check explain.
        const QString code = parser.value(hostOptions.language);
        // A listed code has data, and a code that is no language code has no folder to name, so
        // only a known code without data gets a hint. With --language jp and no Japanese strings
        // in the bundle, the hint names the folder that was looked for.
        const QString hint = languages.contains(code) || !OkelBundle::isLanguageCode(code)
                ? QString() : PluginHost::missingLanguageHint(code);
        if (!hint.isEmpty()) {
            err << "okel-inspect: no product data for \"" << Cli::escaped(code) << "\": "
                << Cli::escaped(hint) << Qt::endl;
        }
    }

    if (parser.isSet(jsonOption)) {
        QJsonObject links;
        // LinkCount is the end of the range and no kind itself. The --other key is passed for each
        // kind and is empty when the option was not given.
        for (int kind = OkelInterface::LinkInstalled; kind < OkelInterface::LinkCount; ++kind) {
            links.insert(QString::fromLatin1(linkType.valueToKey(kind)),
                         okel->getLinkAddress(OkelInterface::LinkType(kind), other));
        }
        const QJsonObject plugin {
            { QStringLiteral("file"), host.fileName() },
            { QStringLiteral("iid"), metaData.value(u"IID").toString() },
            { QStringLiteral("className"), metaData.value(u"className").toString() },
            { QStringLiteral("keys"), keys },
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
        out << Cli::jsonSafe(QJsonDocument(root).toJson(QJsonDocument::Indented));
        return 0;
    }

    Cli::printRow(out, QStringLiteral("Plug-in"), host.fileName());
    Cli::printRow(out, QStringLiteral("IID"), metaData.value(u"IID").toString());
    Cli::printRow(out, QStringLiteral("Class name"), metaData.value(u"className").toString());
    // Compact JSON keeps the keys on one row and shows an empty list as [].
    Cli::printRow(out, QStringLiteral("Keys"),
             QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact)));
    Cli::printRow(out, QStringLiteral("Version"), okel->getVersion());
    out << Qt::endl;

    for (int kind = OkelInterface::LinkInstalled; kind < OkelInterface::LinkCount; ++kind) {
        QString label = QString::fromLatin1(linkType.valueToKey(kind));
        // The label carries the key the address was asked for: with --other Faq it reads
        // "LinkOther (Faq)".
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
    return 0;
}
