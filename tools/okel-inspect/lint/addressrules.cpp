#include "rulesshared_p.h"

#include "bundlevocabulary_p.h"
#include "openablelink_p.h"

#include <okel/okelinterface.h>

#include <algorithm>
#include <utility>

// The rules on the addresses of links: what the dealer and jumpLinkAddress
// make of the value of a link key, and which link kind a key that the dealer
// stores as another link may be meant for.
namespace OkelLint::Rules {

namespace {

// The words of a camel-case name, in lower case: "HelpOnlineURL" gives
// help, online, url; "FAQURL" gives faqurl.
QStringList wordsOf(QStringView name)
{
    QStringList words;
    QString word;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!c.isLetterOrNumber()) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
            continue;
        }
        const bool startsWord = c.isUpper() && i > 0
                && (name.at(i - 1).isLower()
                    || (name.at(i - 1).isUpper() && i + 1 < name.size()
                        && name.at(i + 1).isLower()));
        if (startsWord && !word.isEmpty())
            words.append(std::exchange(word, QString()));
        word += c.toLower();
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// The words that name what a key points at, without "URL" and the like.
QStringList topicWords(QStringView name)
{
    static const QStringList filler = { QStringLiteral("url"), QStringLiteral("link"),
                                        QStringLiteral("page"), QStringLiteral("address") };
    QStringView stem = name;
    if (stem.endsWith(u"URL", Qt::CaseInsensitive))
        stem.chop(3);
    QStringList words = wordsOf(stem);
    words.removeIf([](const QString &word) { return filler.contains(word); });
    return words;
}

bool sameWord(const QString &a, const QString &b)
{
    // "Install" names LinkInstalled, "Update" LinkUpdated.
    return a == b || (qMin(a.size(), b.size()) >= 4 && (a.startsWith(b) || b.startsWith(a)));
}

// The one link kind that a key names in other words ("SupportURL" names
// LinkSupport, whose key is HelpOnlineURL), from the words of LinkType's
// names and of the dealer's keys; -1 when none or several do.
int kindNamedBy(QStringView key)
{
    const QStringList words = topicWords(key);
    if (words.isEmpty())
        return -1;
    int found = -1;
    for (int kind = OkelInterface::LinkInstalled; kind <= OkelInterface::LinkPrivacyPolicy;
         ++kind) {
        QStringList names = topicWords(OkelBundle::linkKey(kind));
        const QString kindName = linkKindName(kind);
        if (kindName.startsWith(u"Link"))
            names += wordsOf(QStringView(kindName).sliced(4));
        const bool all = std::all_of(words.cbegin(), words.cend(), [&](const QString &word) {
            return std::any_of(names.cbegin(), names.cend(),
                               [&](const QString &name) { return sameWord(word, name); });
        });
        if (!all)
            continue;
        if (found >= 0)
            return -1;
        found = kind;
    }
    return found;
}

// What the dealer and jumpLinkAddress make of the address of a link key.
void checkAddress(QStringView key, QStringView value, int kind, LineFindings *findings)
{
    const OkelLink::Opening opening = OkelLink::openingOf(value.toString());
    switch (opening.verdict) {
    case OkelLink::Verdict::Web:
    case OkelLink::Verdict::Mail:
        break;
    case OkelLink::Verdict::OtherScheme: {
        findings->add(Severity::Warning, "unopened-scheme", [&] {
            const QString scheme = opening.url.scheme();
            const QString what = scheme.isEmpty()
                    ? QStringLiteral("has no scheme")
                    : QStringLiteral("has the scheme %1").arg(quoted(scheme));
            return QStringLiteral("%1 = %2 %3: jumpLinkAddress opens only http, https and "
                                  "mailto addresses, so it opens nothing for %4")
                    .arg(quoted(key), quoted(value), what, linkKindName(kind));
        });
        return;
    }
    case OkelLink::Verdict::NoHost:
        findings->add(Severity::Warning, "not-http", [&] {
            return QStringLiteral("%1 = %2 is not a valid absolute http or https address")
                    .arg(quoted(key), quoted(value));
        });
        return;
    case OkelLink::Verdict::NoMailAddress:
        findings->add(Severity::Warning, "unopened-mailto", [&] {
            return QStringLiteral("%1 = %2 names no mail address: jumpLinkAddress opens a "
                                  "mailto address only with one, so it opens nothing for %3")
                    .arg(quoted(key), quoted(value), linkKindName(kind));
        });
        return;
    case OkelLink::Verdict::MailAttachment:
        findings->add(Severity::Warning, "unopened-mailto", [&] {
            return QStringLiteral("%1 = %2 has an attach or attachment parameter, by which some "
                                  "mail clients attach a local file: jumpLinkAddress opens no "
                                  "such address, so it opens nothing for %3")
                    .arg(quoted(key), quoted(value), linkKindName(kind));
        });
        return;
    }
    if (!value.contains(u'?')) {
        findings->add(Severity::Warning, "no-query", [&] {
            return QStringLiteral("%1 = %2 has no query part, but the dealer appends \"&v=...\" "
                                  "and the tracking values to it, so they land in its path (%3): "
                                  "end it in a query, such as \"?pid=...\"")
                    .arg(quoted(key), quoted(value),
                         cutShort(value, quoteLimit).toString()
                                 + (value.size() > quoteLimit ? QStringLiteral("...") : QString())
                                 + QStringLiteral("&v=2.0"));
        });
    }
}

} // namespace

void checkLink(QStringView key, QStringView value, int kind, LineFindings *findings)
{
    if (value.isEmpty()) {
        findings->add(Severity::Warning, "empty-link", [&] {
            return QStringLiteral("%1 is empty, so %2 has no address")
                    .arg(quoted(key), linkKindName(kind));
        });
        return;
    }
    checkAddress(key, value, kind, findings);
}

QString otherLinkMessage(QStringView key)
{
    QString message = QStringLiteral("%1 is stored as another link: hosts reach it only "
                                     "through LinkOther with the key %1")
                              .arg(quoted(key));
    const int kind = kindNamedBy(key);
    if (kind >= 0) {
        message += QStringLiteral("; if it is meant for %1, its key is %2")
                           .arg(linkKindName(kind), quoted(OkelBundle::linkKey(kind)));
    }
    return message;
}

} // namespace OkelLint::Rules
