#ifndef OKELWINDEALER_H
#define OKELWINDEALER_H

#include "okeldealer.h"

#include <QtCore/QHash>

namespace ZuCommon {
class ILinkManager;
enum tagZuProductLinkType : qint32;
}

// Answers from the companion library's link manager; only the channel comes
// from the application's settings.
//
// No Q_OBJECT of its own, on purpose: every dealer reports OkelDealer as its
// class, and hosts that look at the meta-object see the base's.
class OKEL_EXPORT OkelWinDealer : public OkelDealer
{
public:
    OkelWinDealer();
    ~OkelWinDealer() override;

    bool hasAgentInfo() override;
    void setVersion(const QString &version) override;
    bool setLanguageChange(const QString &language) override;
    QString getLinkAddress(int type, const QString &extra) override;
    void jumpLinkAddress(int type, const QString &extra) override;
    QString getMainPID() override;
    QString getPID() override;
    QString getHomeAddressForAboutShow() override;
    QString getChannel() override;
    QList<QString> getLanguageList() override;

private:
    qint64 getTransitionLang(const QString &language) const;
    ZuCommon::tagZuProductLinkType getTransitionLink(int type) const;

    // Not owned: the companion library keeps it for the whole process.
    ZuCommon::ILinkManager *linkManager = nullptr;
    QHash<QString, qint64> languageIds;
};

#endif // OKELWINDEALER_H
