#ifndef OKELMACDEALER_H
#define OKELMACDEALER_H

#include "okeldealer.h"

#include <QtCore/QHash>

/**
 * \file
 * The bundle dealer, OkelMacDealer.
 */

/**
 * The dealer that answers from a macOS application bundle's string files.
 *
 * Each language's data is the file
 * `<application directory>/../Resources/<folder>.lproj/InfoPlist.strings`,
 * read anew on every language change; its entries have the form
 * `"Key" = "Value";`. The folder of a code is the code itself, except "cn"
 * (zh-Hans), "tw" (zh-Hant), "br" (pt), "kr" (ko) and "jp" (ja); any other
 * text, the empty one included, reads the "en" folder. Only a regular file of
 * at most 4 MiB is read; anything else counts as missing.
 *
 * Before the first setLanguageChange() it holds no product data: empty
 * links, identifiers and home text, no agent information, channel "SEO".
 *
 * Threads: separate objects may be used on several threads at once; one
 * object serves one thread at a time.
 */
// No Q_OBJECT of its own, on purpose: every dealer reports OkelDealer as its
// class, and hosts that look at the meta-object see the base's.
class OKEL_EXPORT OkelMacDealer : public OkelDealer
{
public:
    /**
     * Creates a dealer that has read no file yet. The application folder is
     * asked of QCoreApplication once per process, by the first dealer made
     * while an application object exists: create dealers after it.
     */
    OkelMacDealer();
    ~OkelMacDealer() override;

    /// `true` when the current string file has "HasAgent" = "1".
    bool hasAgentInfo() override;
    /**
     * Reads the string file of \a language's folder. First drops the product
     * data of the previous file, all but the channel. `false` when the file
     * is missing or cannot be read; the dealer then holds no product data.
     * The code itself is not stored.
     */
    bool setLanguageChange(const QString &language) override;
    /**
     * The address the current file gives for link kind \a type; for
     * OkelInterface::LinkOther the entry under the key \a extra, which may be
     * any key the dealer does not read for itself. While agent information is
     * present the address comes back as stored; otherwise "&v=" and the
     * version, "&rnclid=" and "&cross_end_id=" with the track id, and
     * "&stid=" with the stid are appended, each when set. Empty for a kind
     * without an entry.
     */
    QString getLinkAddress(int type, const QString &extra) override;
    /// Opens getLinkAddress() for the same arguments in the default browser; an empty address opens nothing.
    void jumpLinkAddress(int type, const QString &extra) override;
    /// The "MainPid" entry of the current file; empty without one.
    QString getMainPID() override;
    /// The "pid" entry of the current file; empty without one.
    QString getPID() override;
    /// The "HomeString" entry of the current file; empty without one.
    QString getHomeAddressForAboutShow() override;
    /// The "ChannelString" of the last file that had one, also after a change to a file without it; "SEO" until then.
    QString getChannel() override;
    /// The codes whose string file setLanguageChange() would read, looked up anew on each call, in no defined order.
    QList<QString> getLanguageList() override;

private:
    QString getTransitionLang(const QString &language) const;
    QString stringsFilePath(const QString &language) const;
    void parseFileData(const QString &text);

    QString resourcesDir;
    bool hasAgent = false;
    QString mainPid;
    QString pid;
    QString homeAddress;
    QString channel;
    QHash<int, QString> linkAddresses;
    QHash<QString, QString> otherLinks;
    QHash<QString, QString> languageFolders;
};

#endif // OKELMACDEALER_H
