#ifndef OKELDEALER_H
#define OKELDEALER_H

#include "okel_global.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

/**
 * \file
 * The provider contract, OkelDealer.
 */

/**
 * The provider behind OkelPlugin: it answers what the plug-in forwards.
 *
 * OkelMacDealer answers from an application bundle's string files,
 * OkelWinDealer from the companion library's link manager. The base holds
 * what the host has set and the product's language codes; it implements only
 * setVersion() and getToken(). Compared with OkelInterface, a dealer takes
 * the link kind as a plain `int` (a value of OkelInterface::LinkType), names
 * the identifier getPID(), and reports from setLanguageChange() whether it
 * accepted the language. A host normally never calls a dealer itself.
 *
 * The concrete dealers have no meta-object of their own: every dealer
 * reports "OkelDealer" as its class name.
 *
 * Threads: every call runs on the caller's thread and takes no lock of the
 * dealer's; one dealer serves one thread at a time.
 */
class OKEL_EXPORT OkelDealer : public QObject
{
    Q_OBJECT

public:
    /// Fills #languages; every other field starts empty or `false`.
    explicit OkelDealer(QObject *parent = nullptr);
    ~OkelDealer() override;

    /// Whether agent information is present; while it is, links carry no tracking values.
    virtual bool hasAgentInfo() = 0;
    /// Stores the host's version in #version.
    virtual void setVersion(const QString &version);
    /// Switches to a language code; `true` when the dealer accepted it.
    virtual bool setLanguageChange(const QString &language) = 0;
    /// The address of link kind \a type (an OkelInterface::LinkType value), with the tracking values; empty when there is none.
    virtual QString getLinkAddress(int type, const QString &extra) = 0;
    /// Opens getLinkAddress() for the same arguments in the default browser; an empty address opens nothing.
    virtual void jumpLinkAddress(int type, const QString &extra) = 0;
    /// The main product identifier, as text.
    virtual QString getMainPID() = 0;
    /// The product identifier, as text (OkelInterface::getPid()).
    virtual QString getPID() = 0;
    /// The About box's home text.
    virtual QString getHomeAddressForAboutShow() = 0;
    /// The distribution channel.
    virtual QString getChannel() = 0;
    /// The language codes the product data is available in, in no defined order.
    virtual QList<QString> getLanguageList() = 0;

    // What the host has set. The plug-in object writes trackId and stid
    // directly, so these stay public.

    /// Whether the link manager accepted the current language; only OkelWinDealer sets it. `false` at first.
    bool languageReady = false;
    /// The host's version, as last given to setVersion(); empty at first.
    QString version;
    /// The last language code OkelWinDealer accepted; empty at first, and never set by OkelMacDealer.
    QString language;
    /// The product's 21 language codes, "cn" first and "vi" last; fixed after construction.
    QList<QString> languages;
    /// The track id, written by OkelPlugin::setTrackId(); empty at first.
    QString trackId;
    /// The stid, written by OkelPlugin::setStid() and read through getToken(); empty at first.
    QString stid;

protected:
    /// A copy of #stid: the dealers' getLinkAddress() reads the stid only through it.
    QString getToken() const;
};

#endif // OKELDEALER_H
