#ifndef OKELINTERFACE_H
#define OKELINTERFACE_H

#include "okel_global.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

/**
 * \file
 * The plug-in interface, OkelInterface, and its cast identifier.
 */

/**
 * The contract between a host application and the okel plug-in.
 *
 * A host loads the plug-in file with QPluginLoader and casts its root object
 * (an OkelPlugin) to this interface with `qobject_cast`; from then on it talks
 * to okel only through the operations below.
 *
 * \par Call order
 * A host first gives its version (setVersion()), then the interface language
 * (setLanguageChange()) and the tracking values (setTrackId(), setStid()),
 * and then asks. Until a language has been accepted, the Windows dealer gives
 * empty texts and "0" for the identifiers, and the bundle dealer holds no
 * product data. Every setter may be called again at any time; each answer
 * uses the values set at the moment of the call.
 *
 * \par Empty answers
 * Nothing throws, logs or reports an error. An answer that cannot be given is
 * an empty text, an empty list or `false`; the Windows dealer gives "0" for
 * an identifier it cannot read. A refused language shows only as empty
 * answers.
 *
 * \par Threads
 * Every call runs on the caller's thread; the plug-in starts no threads,
 * timers or event loops. The root object is one object per process: call it
 * from one thread at a time, normally the GUI thread.
 *
 * Language codes are the product's own two-letter codes, compared
 * case-sensitively: "cn", "tw", "en", "ar", "fr", "es", "br", "kr", "it",
 * "ru", "jp", "de", "tr", "nl", "id", "hi", "th", "my", "se", "cz", "vi"
 * ("cn" and "tw" are Simplified and Traditional Chinese, "br" Portuguese, "kr"
 * Korean, "jp" Japanese, "se" Swedish, "cz" Czech, "my" Malay).
 *
 * Links carry their values verbatim, without percent-encoding.
 */
class OKEL_EXPORT OkelInterface : public QObject
{
    Q_OBJECT

public:
    /**
     * The kinds of product page.
     *
     * Registered with the meta-object system, so names and values can be
     * looked up through `QMetaEnum`. Each provider reads the number its own
     * way: the bundle dealer as a key of its link table (the bundle key is
     * given below), the Windows dealer as the link manager's link-kind number
     * of the same value, OkelDataCenter as the index of an action code (given
     * below). Its type is `int`, so any number a host passes is a LinkType
     * (the providers answer one outside the kinds with empty text), as the
     * range of an enumeration without one would end at 31.
     */
    enum LinkType : int {
        LinkNone = -1,          ///< No page. The bundle dealer and OkelDataCenter answer it with empty text.
        LinkInstalled = 0,      ///< The page after installation ("InstallURL", action "i").
        LinkUpdated,            ///< The page after an update ("UpdateURL", action "u").
        LinkSiteHome,           ///< The maker's home page ("HomeURL", action "dh").
        LinkProductHome,        ///< The product's home page ("ProductURL", action "dp").
        LinkBuy,                ///< The buy page ("BuyURL", action "db").
        LinkThanksRegister,     ///< The thanks-for-registering page ("RegisterURL", action "r").
        LinkProductGuide,       ///< The product guide ("GuideURL", action "g").
        LinkSupport,            ///< The online help and support page ("HelpOnlineURL", action "do").
        LinkCustomerCenter,     ///< The customer center ("CustomerServiceURL", action "ds").
        LinkRegisterQuery,      ///< The registration lookup ("RegisterQueryURL", action "ck").
        LinkOrderFaq,           ///< The order FAQ ("OrderFaqURL", action "tw").
        LinkAccountCenter,      ///< The account center ("AccountCenterURL", action "ac").
        LinkTermsService,       ///< The terms of service ("TermsServiceURL", action "tc").
        LinkPrivacyPolicy,      ///< The privacy policy ("PrivacyPolicyURL", action "p").
        LinkOther,              ///< A page named by the request's extra text: any other bundle key, or a key of the data center's "Custom_Link_Parameters".
        LinkCount               ///< The number of real kinds (15), no page itself. The bundle dealer and OkelDataCenter answer it with empty text.
    };
    Q_ENUM(LinkType)

    /// Constructs the interface part of a plug-in object; hosts never call it.
    explicit OkelInterface(QObject *parent = nullptr) : QObject(parent) {}
    ~OkelInterface() override {}

    /// The plug-in's own version ("1.2.1.0" for okel 1.2.1), whatever the host set with setVersion().
    virtual QString getVersion() = 0;

    /**
     * Whether agent information is present. While it is, links come back
     * exactly as the provider holds them, without the version and tracking
     * values. `false` when the provider cannot tell.
     */
    virtual bool hasAgentInfo() = 0;

    /**
     * Tells the plug-in the host application's version. The bundle dealer
     * appends it to links as "&v="; the Windows dealer hands it to the link
     * manager.
     */
    virtual void setVersion(const QString &version) = 0;

    /**
     * Tells the plug-in the interface language, as one of the product's
     * two-letter codes. The bundle dealer reads that language's string file
     * (an unknown code, or the empty one, reads the English file); the Windows
     * dealer selects the language in the link manager (an unknown code as
     * English). Whether the language was accepted is not reported: after a
     * refusal, the answers are empty.
     */
    virtual void setLanguageChange(const QString &language) = 0;

    /**
     * The web address of a kind of page, with the host's tracking values
     * appended. For #LinkOther, \a extra names the page; for other kinds the
     * bundle dealer ignores it, and the Windows dealer hands it to the link
     * manager with every kind. Empty when the provider has no address for the
     * kind, and always before a language was accepted; nothing is ever
     * appended to an empty address.
     */
    virtual QString getLinkAddress(LinkType type, const QString &extra) = 0;

    /**
     * Opens the address that getLinkAddress() gives for the same arguments in
     * the desktop's default browser. Needs a QGuiApplication; an empty
     * address opens nothing, and whether a browser started is not reported.
     */
    virtual void jumpLinkAddress(LinkType type, const QString &extra) = 0;

    /// The main product identifier, as text. Empty, or "0" from the Windows dealer, when there is none.
    virtual QString getMainPID() = 0;

    /// The product identifier, as text. Empty, or "0" from the Windows dealer, when there is none.
    virtual QString getPid() = 0;

    /// The text the About box shows as the product's home address; empty when there is none.
    virtual QString getHomeAddressForAboutShow() = 0;

    /**
     * The distribution channel. The Windows dealer reads the key "Channel" of
     * the application's settings (empty when it is absent); the bundle dealer
     * gives the "ChannelString" of the last string file that named one, and
     * "SEO" until then.
     */
    virtual QString getChannel() = 0;

    /**
     * The language codes the product data is available in, in no defined
     * order. Empty when the provider has none. Does not depend on the current
     * language, which stays selected.
     */
    virtual QList<QString> getLanguageList() = 0;

    /**
     * Sets the track id, appended to every non-empty link as "&rnclid=" and
     * "&cross_end_id=" (the same value twice) unless agent information is
     * present. An empty id appends nothing.
     */
    virtual void setTrackId(const QString &trackId) = 0;

    /**
     * Sets the "stid" tracking value, appended to every non-empty link as
     * "&stid=" after the track id, unless agent information is present. An
     * empty value appends nothing.
     */
    virtual void setStid(const QString &stid) = 0;
};

/// The identifier under which OkelInterface is declared to Qt; `qobject_cast<OkelInterface *>` asks the plug-in object for it.
#define OkelInterface_iid "Plugin.PublicLibrary.Module.Okel"
Q_DECLARE_INTERFACE(OkelInterface, OkelInterface_iid)

#endif // OKELINTERFACE_H
