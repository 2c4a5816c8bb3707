#include "openablelink_p.h"

#include <QtCore/QStringView>

namespace OkelLink {

namespace {

// Mail clients split the query at "&" before they decode it, and compare a
// parameter's name in any letter case. QUrl has already decoded every
// percent-encoded letter ("att%61ch" is "attach"), and what it leaves encoded
// is no letter, so the names are compared as they stand.
bool namesAttachment(const QUrl &url)
{
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QStringView field : QStringView(query).split(u'&')) {
        const qsizetype equals = field.indexOf(u'=');
        const QStringView name = equals < 0 ? field : field.first(equals);
        if (name.compare(u"attach", Qt::CaseInsensitive) == 0
            || name.compare(u"attachment", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Verdict verdictOn(const QUrl &url)
{
    // QUrl keeps schemes in lower case, whatever the address wrote.
    const QString scheme = url.scheme();
    if (scheme == u"http" || scheme == u"https")
        return url.isValid() && !url.host().isEmpty() ? Verdict::Web : Verdict::NoHost;
    if (scheme != u"mailto")
        return Verdict::OtherScheme;
    if (!url.isValid() || url.path().trimmed().isEmpty())
        return Verdict::NoMailAddress;
    return namesAttachment(url) ? Verdict::MailAttachment : Verdict::Mail;
}

} // namespace

Opening openingOf(const QString &address)
{
    Opening opening;
    opening.url = QUrl(address, QUrl::TolerantMode);
    opening.verdict = verdictOn(opening.url);
    return opening;
}

} // namespace OkelLink
