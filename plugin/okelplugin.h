#ifndef OKELPLUGIN_H
#define OKELPLUGIN_H

#include "okelinterface.h"

#include <memory>

class OkelDealer;

class OKEL_EXPORT OkelPlugin : public OkelInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Plugin.PublicLibrary.Module.OkelPlugin" FILE "okelplugin.json")
    Q_INTERFACES(OkelInterface)

public:
    OkelPlugin();
    ~OkelPlugin() override;

    QString getVersion() override;
    bool hasAgentInfo() override;
    void setVersion(const QString &version) override;
    void setLanguageChange(const QString &language) override;
    QString getLinkAddress(LinkType type, const QString &extra) override;
    void jumpLinkAddress(LinkType type, const QString &extra) override;
    QString getMainPID() override;
    QString getPid() override;
    QString getHomeAddressForAboutShow() override;
    QString getChannel() override;
    QList<QString> getLanguageList() override;
    void setTrackId(const QString &trackId) override;
    void setStid(const QString &stid) override;

private:
    // Created by the constructor; never null while the object lives.
    std::unique_ptr<OkelDealer> dealer;
};

#endif // OKELPLUGIN_H
