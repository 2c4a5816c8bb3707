#include "commands_p.h"
#include "pluginhost_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QMetaEnum>

#include <optional>

namespace {

// A LinkType by its enumerator name, with or without "Link" and in any letter
// case, or by its number.
std::optional<int> parseKind(const QString &text)
{
    const QMetaEnum linkType = QMetaEnum::fromType<OkelInterface::LinkType>();
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber) {
        if (linkType.valueToKey(number))
            return number;
        return std::nullopt;
    }
    for (int i = 0; i < linkType.keyCount(); ++i) {
        const QString key = QString::fromLatin1(linkType.key(i));
        if (key.compare(text, Qt::CaseInsensitive) == 0
            || key.compare(QStringLiteral("Link") + text, Qt::CaseInsensitive) == 0)
            return linkType.value(i);
    }
    return std::nullopt;
}

} // namespace

int runOpen(const QStringList &arguments)
{
    QTextStream &out = standardOutput();
    QTextStream &err = standardError();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Opens the address of a link kind in the default browser, through the plug-in's "
            "jumpLinkAddress.\nExit code 1 when the address is empty and nothing was opened."));
    parser.addHelpOption();
    const HostOptions hostOptions;
    hostOptions.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("kind"),
            QStringLiteral("A link kind: LinkBuy, Buy or 4."));
    // "-1" (LinkNone) would read as an option, unless it is an option's value.
    QStringList options = arguments;
    QString negativeKind;
    for (qsizetype i = 1; i < options.size(); ++i) {
        bool isNumber = false;
        options.at(i).toInt(&isNumber);
        const QString previous = options.at(i - 1);
        const bool isValue = previous.startsWith(QStringLiteral("--")) && !previous.contains(u'=')
                && previous != u"--help";
        if (isNumber && options.at(i).startsWith(u'-') && !isValue) {
            negativeKind = options.takeAt(i);
            break;
        }
    }
    if (!parser.parse(options)) {
        err << "okel-inspect: " << parser.errorText() << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    QStringList positional = parser.positionalArguments();
    if (!negativeKind.isEmpty())
        positional.append(negativeKind);
    if (positional.size() != 1) {
        err << "okel-inspect: open needs one link kind, such as LinkBuy, Buy or 4" << Qt::endl;
        return 2;
    }
    const std::optional<int> kind = parseKind(positional.first());
    if (!kind) {
        err << "okel-inspect: " << positional.first() << " is not a link kind" << Qt::endl;
        return 2;
    }

    PluginHost host;
    OkelInterface *okel = hostOptions.load(parser, host, err);
    if (!okel)
        return 2;

    const auto type = OkelInterface::LinkType(*kind);
    const QString name =
            QString::fromLatin1(QMetaEnum::fromType<OkelInterface::LinkType>().valueToKey(*kind));
    const QString other = parser.value(hostOptions.other);
    // The plug-in would hand an empty address to the browser all the same; the
    // tool says instead that there is nothing to open.
    const QString address = okel->getLinkAddress(type, other);
    if (address.isEmpty()) {
        err << "okel-inspect: " << name;
        if (type == OkelInterface::LinkOther)
            err << " (" << (other.isEmpty() ? QStringLiteral("no --other key") : other) << ')';
        err << " has no address; nothing was opened" << Qt::endl;
        return 1;
    }
    okel->jumpLinkAddress(type, other);
    out << "Opening " << name << " in the default browser: " << address << Qt::endl;
    return 0;
}
