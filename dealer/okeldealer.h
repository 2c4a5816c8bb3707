#ifndef OKELDEALER_H
#define OKELDEALER_H

#include "okel_global.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class OKEL_EXPORT OkelDealer : public QObject
{
    Q_OBJECT

public:
    explicit OkelDealer(QObject *parent = nullptr);
    ~OkelDealer() override;

    virtual bool hasAgentInfo() = 0;
    virtual void setVersion(const QString &version);
    virtual bool setLanguageChange(const QString &language) = 0;
    virtual QString getLinkAddress(int type, const QString &extra) = 0;
    virtual void jumpLinkAddress(int type, const QString &extra) = 0;
    virtual QString getMainPID() = 0;
    virtual QString getPID() = 0;
    virtual QString getHomeAddressForAboutShow() = 0;
    virtual QString getChannel() = 0;
    virtual QList<QString> getLanguageList() = 0;

    // What the host has set. The plug-in object writes trackId and stid
    // directly, so these stay public.
    bool languageReady = false;
    QString version;
    QString language;
    QList<QString> languages;
    QString trackId;
    QString stid;

protected:
    QString getToken() const;
};

#endif // OKELDEALER_H
