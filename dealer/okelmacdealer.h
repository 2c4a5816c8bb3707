#ifndef OKELMACDEALER_H
#define OKELMACDEALER_H

#include "okeldealer.h"

#include <QtCore/QHash>

// Answers from the bundle's Contents/Resources/<folder>.lproj/InfoPlist.strings,
// read anew on every language change.
//
// No Q_OBJECT of its own, on purpose: every dealer reports OkelDealer as its
// class, and hosts that look at the meta-object see the base's.
class OKEL_EXPORT OkelMacDealer : public OkelDealer
{
public:
    OkelMacDealer();
    ~OkelMacDealer() override;

    bool hasAgentInfo() override;
    bool setLanguageChange(const QString &language) override;
    QString getLinkAddress(int type, const QString &extra) override;
    void jumpLinkAddress(int type, const QString &extra) override;
    QString getMainPID() override;
    QString getPID() override;
    QString getHomeAddressForAboutShow() override;
    QString getChannel() override;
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
