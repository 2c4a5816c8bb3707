#include "okelmacdealer.h"

#include "linkopener_p.h"
#include "okelinterface.h"
#include "stringsfile_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>

namespace {

// Bundle keys of the fourteen link kinds, in LinkType order from LinkInstalled.
constexpr const char16_t *linkKeys[] = {
    u"InstallURL", u"UpdateURL", u"HomeURL", u"ProductURL", u"BuyURL",
    u"RegisterURL", u"GuideURL", u"HelpOnlineURL", u"CustomerServiceURL",
    u"RegisterQueryURL", u"OrderFaqURL", u"AccountCenterURL", u"TermsServiceURL",
    u"PrivacyPolicyURL",
};

// Inside a bundle the executable lies in Contents/MacOS; "/.." is left
// unresolved on purpose, so a symlinked executable still finds its bundle.
// QCoreApplication::applicationDirPath fills a cache of Qt's without a lock,
// so the first dealers of a process, made on several threads at once, would
// race in it: it is asked once, under a lock of ours, once there is an
// application object to answer.
QString bundleResourcesDir()
{
    Q_CONSTINIT static QBasicMutex mutex;
    static QString dir;
    const QMutexLocker<QBasicMutex> locker(&mutex);
    if (dir.isNull() && QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
    return dir.isNull() ? QStringLiteral("/../Resources") : dir;
}

} // namespace

OkelMacDealer::OkelMacDealer()
    : OkelDealer(nullptr),
      channel(QStringLiteral("SEO"))
{
    resourcesDir = bundleResourcesDir();
    for (const QString &code : std::as_const(languages))
        languageFolders.insert(code, getTransitionLang(code));
}

OkelMacDealer::~OkelMacDealer() = default;

QString OkelMacDealer::getTransitionLang(const QString &language) const
{
    static constexpr struct { const char16_t *code; const char16_t *folder; } renamed[] = {
        { u"cn", u"zh-Hans" }, { u"tw", u"zh-Hant" }, { u"br", u"pt" },
        { u"kr", u"ko" }, { u"jp", u"ja" },
    };
    for (const auto &row : renamed) {
        if (language == QStringView(row.code))
            return QString::fromUtf16(row.folder);
    }
    if (languages.contains(language))
        return language;
    return QStringLiteral("en");
}

QString OkelMacDealer::stringsFilePath(const QString &language) const
{
    return QStringLiteral("%1/%2.lproj/InfoPlist.strings")
            .arg(resourcesDir, getTransitionLang(language));
}

bool OkelMacDealer::hasAgentInfo()
{
    return hasAgent;
}

bool OkelMacDealer::setLanguageChange(const QString &language)
{
    hasAgent = false;
    mainPid.clear();
    pid.clear();
    homeAddress.clear();
    linkAddresses.clear();
    otherLinks.clear();

    QString text;
    if (!OkelStringsFile::read(stringsFilePath(language), &text))
        return false;
    parseFileData(text);
    return true;
}

void OkelMacDealer::parseFileData(const QString &text)
{
    const QList<OkelStringsFile::Match> matches = OkelStringsFile::matches(text);
    for (const OkelStringsFile::Match &match : matches) {
        if (!match.isEntry)
            continue;
        const QString &key = match.key;
        const QString &value = match.value;
        if (key == u"HasAgent") {
            if (value == u"1")
                hasAgent = true;
        } else if (key == u"ChannelString") {
            channel = value;
        } else if (key == u"MainPid") {
            mainPid = value;
        } else if (key == u"pid") {
            pid = value;
        } else if (key == u"HomeString") {
            homeAddress = value;
        } else {
            int kind = 0;
            for (const char16_t *linkKey : linkKeys) {
                if (key == QStringView(linkKey))
                    break;
                ++kind;
            }
            if (kind < OkelInterface::LinkOther)
                linkAddresses.insert(kind, value);
            else
                otherLinks.insert(key, value);
        }
    }
}

QString OkelMacDealer::getLinkAddress(int type, const QString &extra)
{
    QString address = type == OkelInterface::LinkOther ? otherLinks.value(extra)
                                                       : linkAddresses.value(type);
    if (hasAgent || address.isEmpty())
        return address;
    if (!version.isEmpty())
        address = QStringLiteral("%1&v=%2").arg(address, version);
    if (!trackId.isEmpty())
        address += QStringLiteral("&rnclid=%1&cross_end_id=%2").arg(trackId, trackId);
    const QString token = getToken();
    if (!token.isEmpty())
        address += QStringLiteral("&stid=%1").arg(token);
    return address;
}

void OkelMacDealer::jumpLinkAddress(int type, const QString &extra)
{
    openLinkAddress(getLinkAddress(type, extra));
}

QString OkelMacDealer::getMainPID()
{
    return mainPid;
}

QString OkelMacDealer::getPID()
{
    return pid;
}

QString OkelMacDealer::getHomeAddressForAboutShow()
{
    return homeAddress;
}

QString OkelMacDealer::getChannel()
{
    return channel;
}

QList<QString> OkelMacDealer::getLanguageList()
{
    QList<QString> result;
    for (auto it = languageFolders.cbegin(); it != languageFolders.cend(); ++it) {
        if (OkelStringsFile::canOpen(QStringLiteral("%1/%2.lproj/InfoPlist.strings")
                                             .arg(resourcesDir, it.value())))
            result.append(it.key());
    }
    return result;
}
