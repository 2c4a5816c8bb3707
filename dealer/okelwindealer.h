#ifndef OKELWINDEALER_H
#define OKELWINDEALER_H

#include "okeldealer.h"

#include <QtCore/QHash>

namespace ZuCommon {
class ILinkManager;
enum tagZuProductLinkType : qint32;
}

/**
 * \file
 * The Windows dealer, OkelWinDealer.
 */

/**
 * The dealer that answers from the link manager of the maker's companion
 * library; only the channel comes from the application's settings.
 *
 * Language codes go to the link manager as Windows primary language
 * identifiers ("en" 9, "cn" 4, "tw" 0x7C04, "jp" 17, ...; any other text as
 * English, 9). Texts come back through 780-byte buffers as UTF-8.
 *
 * Without a link manager (the companion library gave none), and until it has
 * accepted a language, the link addresses and the home text are empty and
 * the identifiers "0".
 *
 * Threads: every Windows dealer of a process, and so every OkelDataCenter,
 * talks to the one link manager and its one selected language. Serialise the
 * calls that reach it from several threads: construction,
 * setLanguageChange() and getLanguageList(), which moves the selection while
 * it probes.
 */
// No Q_OBJECT of its own, on purpose: every dealer reports OkelDealer as its
// class, and hosts that look at the meta-object see the base's.
class OKEL_EXPORT OkelWinDealer : public OkelDealer
{
public:
    /// Obtains the link manager from the companion library, once; it is never released.
    OkelWinDealer();
    ~OkelWinDealer() override;

    /// The link manager's agent flag; `false` without a link manager.
    bool hasAgentInfo() override;
    /// Stores the version, as the base does, and hands it to the link manager.
    void setVersion(const QString &version) override;
    /**
     * Selects the language in the link manager. `true` when it accepted the
     * language; the answer is kept in #languageReady, and an accepted code
     * (an unknown one included, sent as English) in #language. `false`
     * without a link manager, which changes nothing.
     */
    bool setLanguageChange(const QString &language) override;
    /**
     * The address the link manager gives for link kind \a type and the extra
     * text \a extra. Kinds 0 to 15 go to it with the same number, others as
     * -1. Unless agent information is present, "&rnclid=" and
     * "&cross_end_id=" with the track id and "&stid=" with the stid are
     * appended, each when set; the version is not. Empty without a link
     * manager or an accepted language, and when the link manager has no
     * address.
     */
    QString getLinkAddress(int type, const QString &extra) override;
    /// Opens getLinkAddress() for the same arguments in the default browser; an empty address opens nothing.
    void jumpLinkAddress(int type, const QString &extra) override;
    /// The link manager's main product id, in decimal; "0" without a link manager or an accepted language.
    QString getMainPID() override;
    /// The link manager's product id, in decimal; "0" without a link manager or an accepted language.
    QString getPID() override;
    /// The link manager's home text; empty without a link manager or an accepted language, or when it has none.
    QString getHomeAddressForAboutShow() override;
    /// The value of the key "Channel" in the application's default QSettings; empty when absent.
    QString getChannel() override;
    /**
     * The codes the link manager accepts, each probed with a language
     * selection; the current language (English when none was accepted) is
     * selected again at the end and #languageReady is unchanged. In no
     * defined order; empty without a link manager.
     */
    QList<QString> getLanguageList() override;

private:
    qint64 getTransitionLang(const QString &language) const;
    ZuCommon::tagZuProductLinkType getTransitionLink(int type) const;

    // Not owned: the companion library keeps it for the whole process.
    ZuCommon::ILinkManager *linkManager = nullptr;
    QHash<QString, qint64> languageIds;
};

#endif // OKELWINDEALER_H
