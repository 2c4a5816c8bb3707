#include "okelmacdealer.h"

#include "bundlevocabulary_p.h"
#include "linkopener_p.h"
#include "okelinterface.h"
#include "stringsfile_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>

namespace {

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

QString OkelMacDealer::getTransitionLang(const QString &code) const
{
    return OkelBundle::folderOfCode(code);
}

QString OkelMacDealer::stringsFilePath(const QString &code) const
{
    return OkelBundle::stringsFilePath(resourcesDir, getTransitionLang(code));
}

bool OkelMacDealer::hasAgentInfo()
{
    return hasAgent;
}

bool OkelMacDealer::setLanguageChange(const QString &code)
{
    // Everything a file sets goes, but the channel: it keeps the value of the
    // last file that named one (or "SEO"), also when this file is missing.
    hasAgent = false;
    mainPid.clear();
    pid.clear();
    homeAddress.clear();
    linkAddresses.clear();
    otherLinks.clear();

    // Only a regular file within the size limit is read; anything else is
    // no file, as a missing one is.
    QString text;
    if (OkelStringsFile::read(stringsFilePath(code), &text) != OkelStringsFile::Status::Read)
        return false;
    parseFileData(text);
    return true;
}

void OkelMacDealer::parseFileData(const QString &text)
{
    // No list of matches: the entries go straight into the fields, so a file
    // of many short lines costs no more memory than what it fills. Most
    // entries of a large file are other links: room for one per 128
    // characters saves growing the table step by step.
    otherLinks.reserve(text.size() / 128);
    OkelStringsFile::forEachMatch(text, [this](const OkelStringsFile::Match &match) {
        if (!match.isEntry)
            return;
        const OkelBundle::KeyMeaning meaning = OkelBundle::meaningOf(match.key);
        switch (meaning.role) {
        case OkelBundle::KeyRole::HasAgent:
            if (match.value == u"1")
                hasAgent = true;
            break;
        case OkelBundle::KeyRole::Channel:
            channel = match.value.toString();
            break;
        case OkelBundle::KeyRole::MainPid:
            mainPid = match.value.toString();
            break;
        case OkelBundle::KeyRole::Pid:
            pid = match.value.toString();
            break;
        case OkelBundle::KeyRole::HomeString:
            homeAddress = match.value.toString();
            break;
        case OkelBundle::KeyRole::Link:
            linkAddresses.insert(meaning.linkKind, match.value.toString());
            break;
        case OkelBundle::KeyRole::Other: {
            // A key seen before is looked up without a copy of it, and an
            // unchanged value is not copied again: a file of one entry
            // repeated costs no allocation per line.
            const auto found = otherLinks.find(
                    QString::fromRawData(match.key.constData(), match.key.size()));
            if (found == otherLinks.end())
                otherLinks.insert(match.key.toString(), match.value.toString());
            else if (*found != match.value)
                *found = match.value.toString();
            break;
        }
        }
    });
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
    // A language counts only when setLanguageChange would read its file; the
    // probe looks at the file's type and size and opens it without blocking.
    QList<QString> result;
    for (auto it = languageFolders.cbegin(); it != languageFolders.cend(); ++it) {
        if (OkelStringsFile::probe(OkelBundle::stringsFilePath(resourcesDir, it.value()))
            == OkelStringsFile::Status::Read)
            result.append(it.key());
    }
    return result;
}
