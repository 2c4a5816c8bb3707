/*
 * Implements the plug-in's root object as a thin layer over a single dealer, whose class is chosen
 * at compile time by OKEL_DEALER_WIN. Calls pass straight through, so the version, language and
 * tracking values are handed to the dealer and not kept here. Only getVersion() answers without
 * it.
 */
#include "okelplugin.h"

#include "okeldealer.h"

#include <okel/okel_version.h>

#if defined(OKEL_DEALER_WIN)
#  include "okelwindealer.h"
using PlatformDealer = OkelWinDealer;
#else
#  include "okelmacdealer.h"
using PlatformDealer = OkelMacDealer;
#endif

OkelPlugin::OkelPlugin()
    : OkelInterface(nullptr)
{
    dealer = std::make_unique<PlatformDealer>();
}

// Defaulted here, not in the header, because the header only forward-declares OkelDealer and
// unique_ptr needs the complete type to delete it.
OkelPlugin::~OkelPlugin() = default;

QString OkelPlugin::getVersion()
{
    return QStringLiteral(OKEL_VERSION_STRING ".0");
}

bool OkelPlugin::hasAgentInfo()
{
    return dealer->hasAgentInfo();
}

void OkelPlugin::setVersion(const QString &version)
{
    dealer->setVersion(version);
}

void OkelPlugin::setLanguageChange(const QString &language)
{
    // The host learns of a refused language only through empty answers.
    dealer->setLanguageChange(language);
}

QString OkelPlugin::getLinkAddress(LinkType type, const QString &extra)
{
    return dealer->getLinkAddress(type, extra);
}

void OkelPlugin::jumpLinkAddress(LinkType type, const QString &extra)
{
    dealer->jumpLinkAddress(type, extra);
}

QString OkelPlugin::getMainPID()
{
    return dealer->getMainPID();
}

QString OkelPlugin::getPid()
{
    return dealer->getPID();
}

QString OkelPlugin::getHomeAddressForAboutShow()
{
    return dealer->getHomeAddressForAboutShow();
}

QString OkelPlugin::getChannel()
{
    return dealer->getChannel();
}

QList<QString> OkelPlugin::getLanguageList()
{
    return dealer->getLanguageList();
}

void OkelPlugin::setTrackId(const QString &trackId)
{
    // A plain field write: an address already handed out keeps its old value.
    dealer->trackId = trackId;
}

void OkelPlugin::setStid(const QString &stid)
{
    dealer->stid = stid;
}
