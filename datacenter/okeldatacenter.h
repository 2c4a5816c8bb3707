#ifndef OKELDATACENTER_H
#define OKELDATACENTER_H

#include "okel_global.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class OkelDealer;

/**
 * \file
 * The configuration-driven link builder, OkelDataCenter.
 */

/**
 * Builds product links from a configuration map; while its own Windows
 * dealer has agent information and has accepted the current language, the
 * dealer's answers win.
 *
 * A host creates it directly; nothing in the library does. A composed link
 * is the base address, "/go?pid=", the product id of the current language,
 * "&a=", the action code of the link kind (see OkelInterface::LinkType),
 * "&v=" and the version, all inserted verbatim.
 *
 * \par Call order
 * initData() and setLanguageChange() may come in any order and any number of
 * times; each answer uses the configuration and the language of the moment.
 * Before the first initData() every composed link is empty.
 *
 * \par Which source answers
 * The dealer's agent flag is asked once, in the constructor. While it was
 * set and the dealer accepted the current language, links come from the
 * dealer alone, and the product id and the About text too unless the dealer
 * gives an empty one (or, for the product id, "0"). Otherwise everything is
 * composed from the configuration, looked up with the last code given to
 * setLanguageChange(), even one the dealer refused. The language list always
 * comes from the dealer.
 *
 * \par Threads
 * One data center serves one thread at a time; separate data centers may be
 * used on several threads at once, but their dealers share the one link
 * manager (see OkelWinDealer): serialise their construction,
 * setLanguageChange() and getLanguageList().
 */
class OKEL_EXPORT OkelDataCenter
{
public:
    /// Creates its Windows dealer and asks it, once, whether agent information is present.
    OkelDataCenter();
    /// Destroys the dealer.
    ~OkelDataCenter();

    /// Not copyable: it owns its dealer, and a copy would destroy that dealer twice.
    OkelDataCenter(const OkelDataCenter &) = delete;
    /// Not copyable, as the copy constructor.
    OkelDataCenter &operator=(const OkelDataCenter &) = delete;

    /**
     * Takes the configuration; every call replaces the whole of it, so a key
     * left out empties its part again. Other keys are ignored, and a value of
     * the wrong kind counts as absent. The keys:
     * - "KEL_Link_Address": the base address, to which "/go?pid=" and the
     *   rest are appended as they stand (no separator added or removed);
     * - "ShortVersion": the version text that ends every composed link;
     * - "AboutUrlDisplayString": a map of language code to About text;
     * - "Language2Pid_ConversionTable": a map of language code to product
     *   id, as text or as a number;
     * - "Custom_Link_Parameters": a map of the extra text of a
     *   OkelInterface::LinkOther request to its action code.
     *
     * The link pattern is filled in two passes: the product id takes every
     * place of the lowest-numbered marker ("%1" to "%99"), then the action
     * code every place of the lowest one left. So a "%2" in the base address,
     * or a marker in the product id, is filled as well; "%0" is no marker.
     */
    void initData(const QMap<QString, QVariant> &data);
    /// Takes the language code, whether the dealer accepts it or not, and tells the dealer.
    void setLanguageChange(const QString &language);
    /// The dealer's agent flag as it was when this object was created.
    bool hasAgentInfo();
    /**
     * The link of kind \a type: the dealer's address, unchanged even when it is
     * empty, while its answers win; otherwise the composed link. For
     * OkelInterface::LinkOther, \a extra names the entry of
     * "Custom_Link_Parameters"; other kinds ignore it. Empty for kinds
     * outside OkelInterface::LinkInstalled to OkelInterface::LinkOther, for
     * an extra text without an entry, and before the first initData().
     */
    QString getLinkAddress(int type, const QString &extra);
    /// The product id: while the dealer's answers win, the dealer's unless it is empty or "0"; else the configured id of the current language, empty without one.
    QString getPid();
    /// The About box's home text: while the dealer's answers win, the dealer's unless it is empty; else the configured text of the current language, empty without one.
    QString getHomeAddressForAboutShow();
    /// The dealer's language list (see OkelWinDealer::getLanguageList()), whichever source answers the rest.
    QList<QString> getLanguageList();

private:
    // Not const: they are operations of the exported class, whose names (and
    // so their const-ness) are part of the DLL's export table.
    QString getInitKelLink(int type, const QString &extra);
    QString getOtherLink(const QString &extra);
    QString fillTemplate(const QString &action) const;

    // Created by the constructor; never null while the object lives.
    std::unique_ptr<OkelDealer> dealer;
    QString language;
    bool languageReady = false;
    bool agentInfo = false;
    QString linkTemplate;
    QString shortVersion;
    QMap<QString, QVariant> aboutDisplayStrings;
    QMap<QString, QVariant> languagePids;
    QMap<QString, QVariant> customParameters;
};

#endif // OKELDATACENTER_H
