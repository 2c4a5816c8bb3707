#ifndef OKELINTERFACE_H
#define OKELINTERFACE_H

#include "okel_global.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class OKEL_EXPORT OkelInterface : public QObject
{
    Q_OBJECT

public:
    enum LinkType {
        LinkNone = -1,
        LinkInstalled = 0,
        LinkUpdated,
        LinkSiteHome,
        LinkProductHome,
        LinkBuy,
        LinkThanksRegister,
        LinkProductGuide,
        LinkSupport,
        LinkCustomerCenter,
        LinkRegisterQuery,
        LinkOrderFaq,
        LinkAccountCenter,
        LinkTermsService,
        LinkPrivacyPolicy,
        LinkOther,
        LinkCount
    };
    Q_ENUM(LinkType)

    explicit OkelInterface(QObject *parent = nullptr) : QObject(parent) {}
    ~OkelInterface() override {}

    virtual QString getVersion() = 0;
    virtual bool hasAgentInfo() = 0;
    virtual void setVersion(const QString &version) = 0;
    virtual void setLanguageChange(const QString &language) = 0;
    virtual QString getLinkAddress(LinkType type, const QString &extra) = 0;
    virtual void jumpLinkAddress(LinkType type, const QString &extra) = 0;
    virtual QString getMainPID() = 0;
    virtual QString getPid() = 0;
    virtual QString getHomeAddressForAboutShow() = 0;
    virtual QString getChannel() = 0;
    virtual QList<QString> getLanguageList() = 0;
    virtual void setTrackId(const QString &trackId) = 0;
    virtual void setStid(const QString &stid) = 0;
};

#define OkelInterface_iid "Plugin.PublicLibrary.Module.Okel"
Q_DECLARE_INTERFACE(OkelInterface, OkelInterface_iid)

#endif // OKELINTERFACE_H
