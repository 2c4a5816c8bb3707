#ifndef OPENABLELINK_P_H
#define OPENABLELINK_P_H

#include <QtCore/QString>
#include <QtCore/QUrl>

// What jumpLinkAddress may hand to the desktop. Addresses come from a
// bundle's files or the link manager, not from the host, and the desktop
// acts on what it is handed: it starts a file:// program, opens an smb://
// share, passes "--option" text to a browser's command line, and several
// mail clients attach the local file a mailto address names. Both dealers
// open through this rule, and okel-inspect's check, lint and open judge
// addresses by it, so all of them agree on what opens.
namespace OkelLink {

enum class Verdict {
    Web, // http or https with a host
    Mail, // mailto with an address and no attachment
    OtherScheme, // any other scheme, or none
    NoHost, // http or https without a host, or not a valid address
    NoMailAddress, // mailto without an address, or not a valid address
    MailAttachment, // mailto with an attach or attachment parameter
};

struct Opening
{
    QUrl url; // the address as the desktop would be handed it
    Verdict verdict = Verdict::OtherScheme;

    bool opens() const { return verdict == Verdict::Web || verdict == Verdict::Mail; }
};

// The address parsed tolerantly, as jumpLinkAddress always has: a tracking
// value with a space or a lone "%" still gives a link that opens.
Opening openingOf(const QString &address);

} // namespace OkelLink

#endif // OPENABLELINK_P_H
