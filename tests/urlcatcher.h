#ifndef URLCATCHER_H
#define URLCATCHER_H

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

// While it lives, receives every https address that QDesktopServices::openUrl
// is handed, instead of the desktop's browser. An empty address never
// arrives: Qt gives it to no handler of a real scheme.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

#endif // URLCATCHER_H
