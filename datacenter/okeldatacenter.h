#ifndef OKELDATACENTER_H
#define OKELDATACENTER_H

#include "okel_global.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class OkelDealer;

// Builds product links from a configuration map; while its own Windows dealer
// has agent information and has accepted the current language, the dealer's
// answers win.
class OKEL_EXPORT OkelDataCenter
{
public:
    OkelDataCenter();
    ~OkelDataCenter();

    // It owns its dealer: a copy would destroy that dealer twice.
    OkelDataCenter(const OkelDataCenter &) = delete;
    OkelDataCenter &operator=(const OkelDataCenter &) = delete;

    void initData(const QMap<QString, QVariant> &data);
    void setLanguageChange(const QString &language);
    bool hasAgentInfo();
    QString getLinkAddress(int type, const QString &extra);
    QString getPid();
    QString getHomeAddressForAboutShow();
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
