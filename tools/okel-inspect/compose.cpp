#include "commands_p.h"
#include "pluginhost_p.h"

#include <okel/okeldatacenter.h>
#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaEnum>

namespace {

QString shown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("(empty)") : text;
}

void printRow(QTextStream &out, const QString &label, const QString &value)
{
    out << qSetFieldWidth(22) << Qt::left << label << qSetFieldWidth(0) << value << Qt::endl;
}

// A kind is a LinkType name ("LinkBuy") or its number; numbers outside the
// table are passed on, as a host may pass them.
bool parseKind(const QString &text, int *kind)
{
    bool isNumber = false;
    *kind = text.toInt(&isNumber);
    if (isNumber)
        return true;
    const QMetaEnum linkType = QMetaEnum::fromType<OkelInterface::LinkType>();
    bool known = false;
    *kind = linkType.keyToValue(text.toLatin1().constData(), &known);
    return known;
}

} // namespace

int runCompose(const QStringList &arguments)
{
    QTextStream &out = standardOutput();
    QTextStream &err = standardError();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Composes product links with an OkelDataCenter from a JSON configuration.\n"
            "KIND is a link kind name (LinkBuy) or number; without one, all 15 are shown."));
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringLiteral("config"),
            QStringLiteral("The configuration: a JSON object with the data center's keys."),
            QStringLiteral("file"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
            QStringLiteral("The interface language, a product code such as en, cn or jp."),
            QStringLiteral("code"));
    const QCommandLineOption otherOption(QStringLiteral("other"),
            QStringLiteral("The key of the page that LinkOther asks for."), QStringLiteral("key"));
    parser.addOptions({ configOption, languageOption, otherOption });
    parser.addPositionalArgument(QStringLiteral("kind"), QStringLiteral("Link kinds to compose."),
                                 QStringLiteral("[KIND...]"));
    if (!parser.parse(arguments)) {
        err << "okel-inspect compose: " << parser.errorText() << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    if (!parser.isSet(configOption)) {
        err << "okel-inspect compose: --config FILE.json is required" << Qt::endl;
        return 2;
    }

    QList<int> kinds;
    const QStringList kindArguments = parser.positionalArguments();
    for (const QString &argument : kindArguments) {
        int kind = 0;
        if (!parseKind(argument, &kind)) {
            err << "okel-inspect compose: unknown link kind " << argument << Qt::endl;
            return 2;
        }
        kinds.append(kind);
    }
    if (kinds.isEmpty()) {
        for (int kind = OkelInterface::LinkInstalled; kind < OkelInterface::LinkCount; ++kind)
            kinds.append(kind);
    }

    const QString path = parser.value(configOption);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "okel-inspect compose: cannot read " << path << ": " << file.errorString() << Qt::endl;
        return 2;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        err << "okel-inspect compose: " << path << ": " << parseError.errorString()
            << " at offset " << parseError.offset << Qt::endl;
        return 2;
    }
    if (!document.isObject()) {
        err << "okel-inspect compose: " << path << ": not a JSON object" << Qt::endl;
        return 2;
    }

    OkelDataCenter center;
    center.initData(document.object().toVariantMap());
    if (parser.isSet(languageOption))
        center.setLanguageChange(parser.value(languageOption));

    const QMetaEnum linkType = QMetaEnum::fromType<OkelInterface::LinkType>();
    const QString other = parser.value(otherOption);
    for (int kind : std::as_const(kinds)) {
        const char *name = linkType.valueToKey(kind);
        QString label = name ? QString::fromLatin1(name) : QString::number(kind);
        if (kind == OkelInterface::LinkOther && !other.isEmpty())
            label += QStringLiteral(" (%1)").arg(other);
        printRow(out, label, shown(center.getLinkAddress(kind, other)));
    }
    out << Qt::endl;
    printRow(out, QStringLiteral("Pid"), shown(center.getPid()));
    printRow(out, QStringLiteral("About text"), shown(center.getHomeAddressForAboutShow()));
    return 0;
}
