#ifndef OKELPLUGIN_H
#define OKELPLUGIN_H

#include "okelinterface.h"

#include <memory>

class OkelDealer;

/**
 * \file
 * The plug-in's root object, OkelPlugin.
 */

/**
 * The plug-in's root object: what QPluginLoader::instance() returns.
 *
 * It answers getVersion() itself, writes the track id and the stid straight
 * into its dealer, and forwards every other operation of OkelInterface
 * unchanged to the one dealer it creates: an OkelWinDealer in the Windows
 * build, an OkelMacDealer otherwise (the build option `OKEL_DEALER` picks
 * it). Hosts reach it through OkelInterface; call order, empty answers and
 * threads are described there.
 *
 * The plug-in's entry point keeps a weak reference to the one object and
 * creates a new one, with a new dealer and nothing of the old one's state,
 * when the old one was deleted. The plug-in loader deletes it when it unloads
 * the library. Its metadata holds the identifier
 * "Plugin.PublicLibrary.Module.OkelPlugin", the class name "OkelPlugin" and
 * `{"Keys": []}`; casts go through OkelInterface_iid.
 */
class OKEL_EXPORT OkelPlugin : public OkelInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Plugin.PublicLibrary.Module.OkelPlugin" FILE "okelplugin.json")
    Q_INTERFACES(OkelInterface)

public:
    /// Creates the object and its dealer; the Windows dealer obtains the link manager here.
    OkelPlugin();
    /// Destroys the dealer with the object.
    ~OkelPlugin() override;

    /// The library file's version: the project version and a fourth number, 0 ("1.2.1.0" for okel 1.2.1). The dealer is not asked.
    QString getVersion() override;
    bool hasAgentInfo() override;
    void setVersion(const QString &version) override;
    /// Hands the code to the dealer and drops its answer whether it accepted the language.
    void setLanguageChange(const QString &language) override;
    QString getLinkAddress(LinkType type, const QString &extra) override;
    void jumpLinkAddress(LinkType type, const QString &extra) override;
    QString getMainPID() override;
    QString getPid() override;
    QString getHomeAddressForAboutShow() override;
    QString getChannel() override;
    QList<QString> getLanguageList() override;
    /// Writes the track id into the dealer's OkelDealer::trackId.
    void setTrackId(const QString &trackId) override;
    /// Writes the stid into the dealer's OkelDealer::stid.
    void setStid(const QString &stid) override;

private:
    // Created by the constructor; never null while the object lives.
    std::unique_ptr<OkelDealer> dealer;
};

#endif // OKELPLUGIN_H
