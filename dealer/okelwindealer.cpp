#include "okelwindealer.h"

#include "linkmanager.h"
#include "linkopener_p.h"

#include <QtCore/QSettings>

#include <cstring>

namespace {

// Every text the link manager hands back is written into one of these.
constexpr qint32 textBufferSize = 780;

// The link manager ends a text with a NUL or with the end of the buffer; it
// is never read past either. Invalid UTF-8 becomes replacement characters.
QString bufferText(const char *buffer)
{
    const void *end = std::memchr(buffer, '\0', textBufferSize);
    const qsizetype length = end ? static_cast<const char *>(end) - buffer : textBufferSize;
    return QString::fromUtf8(buffer, length);
}

} // namespace

OkelWinDealer::OkelWinDealer()
    : OkelDealer(nullptr)
{
    linkManager = ZuCommon::GetLinkManagerObj();
    for (const QString &code : std::as_const(languages))
        languageIds.insert(code, getTransitionLang(code));
}

OkelWinDealer::~OkelWinDealer() = default;

qint64 OkelWinDealer::getTransitionLang(const QString &code) const
{
    // Windows primary language identifiers; Traditional Chinese has its own.
    static constexpr struct { const char16_t *code; qint64 id; } table[] = {
        { u"en", 9 }, { u"cn", 4 }, { u"tw", 0x7C04 }, { u"ar", 1 }, { u"fr", 12 },
        { u"es", 10 }, { u"br", 22 }, { u"kr", 18 }, { u"it", 16 }, { u"ru", 25 },
        { u"jp", 17 }, { u"de", 7 }, { u"tr", 31 }, { u"nl", 19 }, { u"id", 33 },
        { u"hi", 57 }, { u"th", 30 }, { u"my", 62 }, { u"se", 29 }, { u"cz", 5 },
        { u"vi", 42 },
    };
    for (const auto &row : table) {
        if (code == QStringView(row.code))
            return row.id;
    }
    return 9;
}

ZuCommon::tagZuProductLinkType OkelWinDealer::getTransitionLink(int type) const
{
    // ">" and not ">=": LinkCount (15) goes to the link manager as 15, which
    // has a number of its own there; only what lies outside 0 to 15 is none.
    if (type < ZuCommon::ZuProductLinkInstalled || type > ZuCommon::ZuProductLinkCount)
        return ZuCommon::ZuProductLinkNone;
    return static_cast<ZuCommon::tagZuProductLinkType>(type);
}

bool OkelWinDealer::hasAgentInfo()
{
    return linkManager && linkManager->HasAgentInfo();
}

void OkelWinDealer::setVersion(const QString &text)
{
    OkelDealer::setVersion(text);
    if (linkManager)
        linkManager->SetVersion(text.toUtf8().constData());
}

bool OkelWinDealer::setLanguageChange(const QString &code)
{
    if (!linkManager)
        return false;
    languageReady = linkManager->SetLanguage(qint32(getTransitionLang(code)));
    if (languageReady)
        language = code;
    return languageReady;
}

QString OkelWinDealer::getLinkAddress(int type, const QString &extra)
{
    QString address;
    if (!linkManager || !languageReady)
        return address;

    char buffer[textBufferSize] = {};
    if (!linkManager->GetLinkAddress(getTransitionLink(type), extra.toUtf8().constData(),
                                     buffer, textBufferSize)) {
        return address;
    }
    address = bufferText(buffer);
    if (address.isEmpty())
        return address;

    // Agent builds carry their own tracking; the values go in verbatim and in
    // one pass, so a '%' inside them is never substituted again.
    if (!trackId.isEmpty() && !hasAgentInfo())
        address += QStringLiteral("&rnclid=%1&cross_end_id=%2").arg(trackId, trackId);
    const QString token = getToken();
    if (!token.isEmpty() && !hasAgentInfo())
        address += QStringLiteral("&stid=%1").arg(token);
    return address;
}

void OkelWinDealer::jumpLinkAddress(int type, const QString &extra)
{
    openLinkAddress(getLinkAddress(type, extra));
}

QString OkelWinDealer::getMainPID()
{
    if (!linkManager || !languageReady)
        return QStringLiteral("0");
    return QString::number(linkManager->GetMainPid());
}

QString OkelWinDealer::getPID()
{
    if (!linkManager || !languageReady)
        return QStringLiteral("0");
    return QString::number(linkManager->GetPid());
}

QString OkelWinDealer::getHomeAddressForAboutShow()
{
    if (!linkManager || !languageReady)
        return QString();
    char buffer[textBufferSize] = {};
    if (!linkManager->GetHomeAddress(buffer, textBufferSize))
        return QString();
    return bufferText(buffer);
}

QString OkelWinDealer::getChannel()
{
    return QSettings().value(QStringLiteral("Channel")).toString();
}

QList<QString> OkelWinDealer::getLanguageList()
{
    QList<QString> available;
    if (!linkManager)
        return available;

    // Probing moves the link manager's selection, so the current language is
    // selected again at the end; languageReady stays as it was.
    const qint64 current = getTransitionLang(language);
    for (auto it = languageIds.cbegin(); it != languageIds.cend(); ++it) {
        if (linkManager->SetLanguage(qint32(it.value())))
            available.append(it.key());
    }
    linkManager->SetLanguage(qint32(current));
    return available;
}
