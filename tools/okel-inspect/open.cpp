#include "cli_p.h"
#include "commands_p.h"
#include "pluginhost_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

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
        // The handler is found by the slot's name at run time, so renaming open() means changing
        // this string too.
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopWitness() override { QDesktopServices::unsetUrlHandler(scheme); }

    // Tells "never reached the desktop" from "refused by it": opened and url mean something only
    // once this is true.
    bool asked = false;
    bool opened = false;
    QUrl url;

public slots:
    void open(const QUrl &requested)
    {
        // The handler must go before openUrl is called below, or the request would come straight
        // back to this slot and recurse without end.
        QDesktopServices::unsetUrlHandler(scheme);
        asked = true;
        url = requested;
        opened = QDesktopServices::openUrl(requested);
    }

private:
    const QString scheme;
};

} // namespace

int runOpen(const QStringList &arguments)
{
    QTextStream &out = standardOutput();
    QTextStream &err = standardError();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Opens the address of a link kind in the default browser, through the plug-in's "
            "jumpLinkAddress.\nExit code 1 when the address is empty or the desktop could not "
            "open it."));
    parser.addHelpOption();
    const HostOptions hostOptions;
    hostOptions.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("kind"),
            QStringLiteral("A link kind: LinkBuy, Buy, buy, 4 or -1."));
    QStringList options = arguments;
    const QStringList negative = Cli::takeNegativeNumbers(&options, {});
    if (!parser.parse(options)) {
        err << "okel-inspect open: " << Cli::escaped(parser.errorText()) << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << Cli::helpText(parser, QStringLiteral("open"));
        return 0;
    }
    const QStringList positional = parser.positionalArguments() + negative;
    if (positional.size() != 1) {
        err << "okel-inspect open: one link kind is needed, such as LinkBuy, Buy or 4" << Qt::endl;
        return 2;
    }

    int status = 0;
    if (hostOptions.runInBundle(parser, arguments.first(), positional, &status))
        return status;
    PluginHost host;
    OkelInterface *okel = hostOptions.load(parser, host, err);
    if (!okel)
        return 2;
    const QMetaEnum linkType = host.linkType();
    const std::optional<int> kind = Cli::parseLinkKind(linkType, positional.first());
    if (!kind) {
        err << "okel-inspect open: " << Cli::escaped(positional.first()) << " is not a link kind"
            << Qt::endl;
        return 2;
    }

    const auto type = OkelInterface::LinkType(*kind);
    const QString name = Cli::linkKindName(linkType, *kind);
    const QString other = parser.value(hostOptions.other);
    // The plug-in would hand an empty address to the browser all the same; the
    // tool says instead that there is nothing to open.
    const QString address = okel->getLinkAddress(type, other);
    if (address.isEmpty()) {
        err << "okel-inspect: " << name;
        if (type == OkelInterface::LinkOther)
            err << " (" << (other.isEmpty() ? QStringLiteral("no --other key") : Cli::escaped(other)) << ')';
        err << " has no address; nothing was opened" << Qt::endl;
        return 1;
    }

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
    out << "Asked the desktop to open " << name << ": " << Cli::escaped(witness.url.toString())
        << Qt::endl;
    return 0;
}

#include "open.moc"
