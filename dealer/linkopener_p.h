#ifndef LINKOPENER_P_H
#define LINKOPENER_P_H

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

// Both dealers open links the same way: the address parsed tolerantly, and
// whether a browser could be started is not the host's concern. Addresses
// come from files and libraries outside the host, and the desktop would run
// a file:// program, open an smb:// share or pass "--option" text to a
// browser's command line: only web and mail addresses reach it.
inline void openLinkAddress(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) {
        QDesktopServices::openUrl(url);
    }
}

#endif // LINKOPENER_P_H
