#ifndef LINKOPENER_P_H
#define LINKOPENER_P_H

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

// Both dealers open links the same way: the address parsed tolerantly, and
// whether a browser could be started is not the host's concern.
inline void openLinkAddress(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

#endif // LINKOPENER_P_H
