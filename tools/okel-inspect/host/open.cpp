#include "cli_p.h"
#include "commands_p.h"
#include "pluginhost_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include <optional>

namespace {

// Stands between the plug-in and the desktop for one scheme: the plug-in's
// jumpLinkAddress lands here, and the desktop is then asked for real, so the
// tool learns what the plug-in asked for and what the desktop answered, which
// jumpLinkAddress itself does not report.
class DesktopWitness : public QObject
{
    Q_OBJECT

public:
    explicit DesktopWitness(const QString &urlScheme) : scheme(urlScheme)
    {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopWitness() override { QDesktopServices::unsetUrlHandler(scheme); }

    bool asked = false;
    bool opened = false;
    QUrl url;

public slots:
    void open(const QUrl &requested)
    {
        QDesktopServices::unsetUrlHandler(scheme);
        asked = true;
        url = requested;
        opened = QDesktopServices::openUrl(requested);
    }

private:
    const QString scheme;
};

// The parser and what it reads, together: the host options are read again
// when the plug-in is loaded.
struct OpenOptions
{
    OpenOptions();

    QCommandLineParser parser;
    const HostOptions host;
};

OpenOptions::OpenOptions()
{
    parser.setApplicationDescription(QStringLiteral(
            "Opens the address of a link kind in the default browser, through the plug-in's "
            "jumpLinkAddress.\nExit code 1 when the address is empty or the desktop could not "
            "open it."));
    parser.addHelpOption();
    host.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("kind"),
            QStringLiteral("A link kind: LinkBuy, Buy, buy, 4 or -1."));
}

// Reads the arguments and sets *positional to the one link kind named, or
// gives the exit code when the command ends here (help, or a usage error
// said on err).
std::optional<int> parseArguments(OpenOptions &options, const QStringList &arguments,
                                  QStringList *positional)
{
    QStringList rest = arguments;
    const QStringList negative = Cli::takeNegativeNumbers(&rest, {});
    if (!options.parser.parse(rest)) {
        standardError() << "okel-inspect open: " << Cli::escaped(options.parser.errorText()) << Qt::endl;
        return 2;
    }
    if (options.parser.isSet(QStringLiteral("help"))) {
        standardOutput() << Cli::helpText(options.parser, QStringLiteral("open"));
        return 0;
    }
    *positional = options.parser.positionalArguments() + negative;
    if (positional->size() != 1) {
        standardError() << "okel-inspect open: one link kind is needed, such as LinkBuy, Buy or 4"
                        << Qt::endl;
        return 2;
    }
    return std::nullopt;
}

// The plug-in would hand an empty address to the browser all the same; the
// tool says instead that there is nothing to open.
int reportNoAddress(const QString &name, OkelInterface::LinkType type, const QString &other)
{
    QTextStream &err = standardError();
    err << "okel-inspect: " << name;
    if (type == OkelInterface::LinkOther)
        err << " (" << (other.isEmpty() ? QStringLiteral("no --other key") : Cli::escaped(other)) << ')';
    err << " has no address; nothing was opened" << Qt::endl;
    return 1;
}

// Has the plug-in open the address and says what the desktop was asked and
// answered: exit code 0 when it opened.
int openThroughPlugin(OkelInterface *okel, OkelInterface::LinkType type, const QString &name,
                      const QString &other, const QString &address)
{
    QTextStream &err = standardError();
    const OkelLink::Opening opening = OkelLink::openingOf(address);
    DesktopWitness witness(opening.url.scheme());
    okel->jumpLinkAddress(type, other);
    if (!witness.asked && !opening.opens()) {
        err << "okel-inspect: " << name << " (" << Cli::escaped(address) << ") ";
        if (opening.verdict == OkelLink::Verdict::OtherScheme)
            err << "is no web or mail address, and the plug-in opens no other";
        else
            err << Cli::unopenedReason(opening.verdict) << ": the plug-in opens no such address";
        err << "; nothing was opened" << Qt::endl;
        return 1;
    }
    if (!witness.asked) {
        err << "okel-inspect: the plug-in handed " << name << " (" << Cli::escaped(address)
            << ") to the desktop by a way this tool cannot see; whether it opened is unknown"
            << Qt::endl;
        return 1;
    }
    if (!witness.opened) {
        err << "okel-inspect: the desktop could not open " << name << ": "
            << Cli::escaped(witness.url.toString()) << Qt::endl;
        return 1;
    }
    standardOutput() << "Asked the desktop to open " << name << ": "
                     << Cli::escaped(witness.url.toString()) << Qt::endl;
    return 0;
}

} // namespace

int runOpen(const QStringList &arguments)
{
    OpenOptions options;
    QStringList positional;
    if (const std::optional<int> status = parseArguments(options, arguments, &positional))
        return *status;
    int status = 0;
    if (options.host.runInBundle(options.parser, arguments.first(), positional, &status))
        return status;

    PluginHost host;
    OkelInterface *okel = options.host.load(options.parser, host, standardError());
    if (!okel)
        return 2;
    const QMetaEnum linkType = host.linkType();
    const std::optional<int> kind = Cli::parseLinkKind(linkType, positional.first());
    if (!kind) {
        standardError() << "okel-inspect open: " << Cli::escaped(positional.first())
                        << " is not a link kind" << Qt::endl;
        return 2;
    }

    const auto type = OkelInterface::LinkType(*kind);
    const QString name = Cli::linkKindName(linkType, *kind);
    const QString other = options.parser.value(options.host.other);
    const QString address = okel->getLinkAddress(type, other);
    if (address.isEmpty())
        return reportNoAddress(name, type, other);
    return openThroughPlugin(okel, type, name, other, address);
}

#include "open.moc"
