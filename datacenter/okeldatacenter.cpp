#include "okeldatacenter.h"

#include "okelinterface.h"
#include "okelwindealer.h"

namespace {

// Action codes of the link kinds from LinkInstalled to LinkPrivacyPolicy.
constexpr const char16_t *actionCodes[] = {
    u"i", u"u", u"dh", u"dp", u"db", u"r", u"g", u"do", u"ds", u"ck", u"tw", u"ac", u"tc", u"p",
};

// A place marker: "%", an optional "L", then one or two digits; its number
// is those digits. As with QString::arg, except that 0 is no number: Qt 6.4
// takes %0 and %00 too, which a base address may well hold as a
// percent-encoded byte ("%0A").
struct Marker
{
    qsizetype end = 0;
    int number = 0;
};

Marker markerAt(const QString &text, qsizetype at)
{
    Marker marker;
    qsizetype i = at + 1;
    if (i < text.size() && text.at(i) == u'L')
        ++i;
    const auto digit = [&text](qsizetype place) {
        const bool isDigit = place < text.size() && text.at(place) >= u'0' && text.at(place) <= u'9';
        return isDigit ? text.at(place).unicode() - u'0' : -1;
    };
    if (digit(i) < 0)
        return marker;
    marker.number = digit(i++);
    if (digit(i) >= 0)
        marker.number = marker.number * 10 + digit(i++);
    marker.end = i;
    return marker;
}

// Replaces every place of the lowest-numbered marker (1 to 99) with value;
// a text without one stays as it is.
QString fillLowestMarker(const QString &text, const QString &value)
{
    int lowest = 100;
    for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1)) {
        const Marker marker = markerAt(text, i);
        if (marker.number >= 1)
            lowest = qMin(lowest, marker.number);
    }
    if (lowest == 100)
        return text;
    QString filled;
    qsizetype copied = 0;
    for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1)) {
        const Marker marker = markerAt(text, i);
        if (marker.number != lowest)
            continue;
        filled += QStringView(text).mid(copied, i - copied);
        filled += value;
        copied = marker.end;
        i = marker.end - 1;
    }
    filled += QStringView(text).mid(copied);
    return filled;
}

} // namespace

OkelDataCenter::OkelDataCenter()
{
    dealer = std::make_unique<OkelWinDealer>();
    // Asked once: the answer decides for the object's whole life whether the
    // dealer's answers are ever used.
    agentInfo = dealer->hasAgentInfo();
}

OkelDataCenter::~OkelDataCenter() = default;

void OkelDataCenter::initData(const QMap<QString, QVariant> &data)
{
    linkTemplate = data.value(QStringLiteral("KEL_Link_Address")).toString()
            + QStringLiteral("/go?pid=%1&a=%2&v=");
    shortVersion = data.value(QStringLiteral("ShortVersion")).toString();
    aboutDisplayStrings = data.value(QStringLiteral("AboutUrlDisplayString")).toMap();
    languagePids = data.value(QStringLiteral("Language2Pid_ConversionTable")).toMap();
    customParameters = data.value(QStringLiteral("Custom_Link_Parameters")).toMap();
}

void OkelDataCenter::setLanguageChange(const QString &code)
{
    // The configuration follows the code even when the dealer refuses it.
    language = code;
    languageReady = dealer->setLanguageChange(language);
}

bool OkelDataCenter::hasAgentInfo()
{
    return agentInfo;
}

QList<QString> OkelDataCenter::getLanguageList()
{
    return dealer->getLanguageList();
}

QString OkelDataCenter::getLinkAddress(int type, const QString &extra)
{
    if (agentInfo && languageReady)
        return dealer->getLinkAddress(type, extra);

    QString link = getInitKelLink(type, extra);
    if (!link.isEmpty())
        link += shortVersion;
    return link;
}

QString OkelDataCenter::getPid()
{
    QString pid;
    if (agentInfo && languageReady)
        pid = dealer->getPID();
    // The Windows dealer says "0" when it has no id.
    if (!pid.isEmpty() && pid != u"0")
        return pid;
    return languagePids.value(language).toString();
}

QString OkelDataCenter::getHomeAddressForAboutShow()
{
    QString home;
    if (agentInfo && languageReady)
        home = dealer->getHomeAddressForAboutShow();
    if (!home.isEmpty())
        return home;
    return aboutDisplayStrings.value(language).toString();
}

QString OkelDataCenter::getInitKelLink(int type, const QString &extra)
{
    if (type >= OkelInterface::LinkInstalled && type < OkelInterface::LinkOther)
        return fillTemplate(QString::fromUtf16(actionCodes[type]));
    if (type == OkelInterface::LinkOther)
        return getOtherLink(extra);
    return QString();
}

QString OkelDataCenter::getOtherLink(const QString &extra)
{
    const auto it = customParameters.constFind(extra);
    if (it == customParameters.constEnd())
        return QString();
    return fillTemplate(it.value().toString());
}

// Two passes, the product id first; each fills every place of the lowest
// marker left, so markers in the base address, and in the product id, are
// filled as well.
QString OkelDataCenter::fillTemplate(const QString &action) const
{
    const QString pid = languagePids.value(language).toString();
    return fillLowestMarker(fillLowestMarker(linkTemplate, pid), action);
}
