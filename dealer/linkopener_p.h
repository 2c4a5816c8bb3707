#ifndef LINKOPENER_P_H
#define LINKOPENER_P_H

#include "openablelink_p.h"

#include <QtCore/QString>
#include <QtGui/QDesktopServices>

// Both dealers open links the same way, and only what the one rule of
// openablelink_p.h lets through; whether a browser could be started is not
// the host's concern.
inline void openLinkAddress(const QString &address)
{
    const OkelLink::Opening opening = OkelLink::openingOf(address);
    if (opening.opens())
        QDesktopServices::openUrl(opening.url);
}

#endif // LINKOPENER_P_H
