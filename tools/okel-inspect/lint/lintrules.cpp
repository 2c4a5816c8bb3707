/*
 * Turns one file's bytes and decoded text into a FileCheck, and words what findings and help have
 * in common. Each checkStrings() call makes its own Collector, which carries scope and limit
 * through the rules and gives up its findings at the end. Link kinds are named through one
 * process-wide QMetaEnum, so setLinkTypes() has to run before linkKindName() or keyTable() for
 * names to appear instead of numbers.
 */
#include "lintrules_p.h"

#include "rulesshared_p.h"

#include "bundlevocabulary_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QMetaEnum>

// The lint's rules as okel_lintrules gives them: checkStrings() runs the
// families of rules in turn (the file as a whole, then its lines), each in
// a file of its own beside this one; here also what they share.
namespace OkelLint {

namespace Rules {

// The dots go after the closing quote, so they cannot be taken for file text: "abcdefgh" cut to 5
// gives "abcde"... with the dots outside.
QString quoted(QStringView text, qsizetype longest)
{
    const QStringView shown = cutShort(text, longest);
    return u'"' + shown.toString()
            + (shown.size() < text.size() ? QStringLiteral("\"...") : QStringLiteral("\""));
}

} // namespace Rules

using Rules::quoted;

namespace {

// Default-constructed on first use, and so invalid until setLinkTypes() assigns it; linkKindName()
// tests for that.
QMetaEnum &linkTypes()
{
    static QMetaEnum linkType;
    return linkType;
}

} // namespace

// A QMetaEnum only points into its meta-object's data, so the plug-in it came from must stay
// loaded as long as kinds are named.
void setLinkTypes(const QMetaEnum &linkType)
{
    linkTypes() = linkType;
}

QString linkKindName(int kind)
{
    // valueToKey() returns null for a value the enum lacks, so an unknown kind and an unset enum
    // both end as "link kind 7" or the like.
    const char *name = linkTypes().isValid() ? linkTypes().valueToKey(kind) : nullptr;
    return name ? QString::fromLatin1(name) : QStringLiteral("link kind %1").arg(kind);
}

// The listed entries are views into `text`, which must outlive the result. With a limit of 200,
// the 201st shown finding becomes "too-many-findings" and stops the check; exactly 200 do not.
FileCheck checkStrings(QByteArrayView bytes, QStringView text, Scope scope, qsizetype limit,
                       Entries entries)
{
    FileCheck result;
    Rules::Collector findings(scope, limit);
    // Null tells checkLines() to collect no entries.
    QList<Entry> *listed = entries == Entries::Listed ? &result.entries : nullptr;
    // Files the dealer reads nothing from get one finding, not one per line.
    if (Rules::checkWholeFile(bytes, text, &result.encoding, &findings)) {
        if (listed)
            *listed = Rules::entriesOf(text);
    } else {
        // If the check stops early, the partial list is replaced, not appended to: entriesOf()
        // starts again from the first line, so appending would list entries twice.
        Rules::checkLines(text, &findings, listed);
        // A file checked no further than its first findings has lines not
        // matched yet.
        if (findings.stopped() && listed)
            *listed = Rules::entriesOf(text);
    }
    findings.takeInto(&result);
    return result;
}

// 12 lines in 3 files give "12 entries in 3 files in Apple's syntax ..."; for a single file the
// file count is left out.
Finding otherUsesNote(qsizetype lines, qsizetype files)
{
    const QString entries = lines == 1 ? QStringLiteral("1 entry")
                                       : QStringLiteral("%1 entries").arg(lines);
    const QString where = files > 1 ? QStringLiteral(" in %1 files").arg(files) : QString();
    return { 0, Severity::Note, QStringLiteral("other-uses"),
             QStringLiteral("%1%2 in Apple's syntax or for other uses: the dealer does not use "
                            "these keys (--all lists them)")
                     .arg(entries, where) };
}

// Joins the recognised keys with the examples by role and link kind. A key without a matching
// example gets no row, so a new role or kind needs one here.
QString keyTable()
{
    struct Example
    {
        OkelBundle::KeyRole role;
        // Must equal the linkKind that meaningOf() gives, also for roles other than Link, or the
        // row is not printed.
        int kind;
        // Null for links, whose text comes from linkKindName().
        const char *fills;
        const char *value;
    };
    static const Example examples[] = {
        { OkelBundle::KeyRole::Link, OkelInterface::LinkInstalled, nullptr,
          "https://www.example.com/installed?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkUpdated, nullptr,
          "https://www.example.com/updated?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkSiteHome, nullptr,
          "https://www.example.com/?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkProductHome, nullptr,
          "https://www.example.com/lumen?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkBuy, nullptr,
          "https://store.example.com/buy?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkThanksRegister, nullptr,
          "https://www.example.com/thanks?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkProductGuide, nullptr,
          "https://help.example.com/guide?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkSupport, nullptr,
          "https://help.example.com/?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkCustomerCenter, nullptr,
          "https://www.example.com/service?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkRegisterQuery, nullptr,
          "https://store.example.com/lookup?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkOrderFaq, nullptr,
          "https://store.example.com/faq?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkAccountCenter, nullptr,
          "https://account.example.com/?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkTermsService, nullptr,
          "https://www.example.com/terms?pid=7101" },
        { OkelBundle::KeyRole::Link, OkelInterface::LinkPrivacyPolicy, nullptr,
          "https://www.example.com/privacy?pid=7101" },
        { OkelBundle::KeyRole::HasAgent, -1, "hasAgentInfo(), only by \"1\"", "1" },
        { OkelBundle::KeyRole::Channel, -1, "getChannel() (else \"SEO\")", "App Store" },
        { OkelBundle::KeyRole::MainPid, -1, "getMainPID()", "7100" },
        { OkelBundle::KeyRole::Pid, -1, "getPid()", "7101" },
        { OkelBundle::KeyRole::HomeString, -1, "getHomeAddressForAboutShow()",
          "www.example.com" },
    };
    QString table = QStringLiteral(
            "Keys the dealer reads, each on a line of its own as \"Key\" = \"Value\";\n"
            "(letter case and spaces count: a key that differs only by them is an error, as the\n"
            "dealer leaves its link or id empty; links get \"&v=\" and the tracking values "
            "appended):\n");
    // Negative widths pad on the right: "Key" gets 15 spaces to fill 18. Longer text is not cut,
    // but pushes its row out of line.
    auto row = [&table](const QString &key, const QString &fills, const QString &value) {
        table += QStringLiteral("  %1 %2 %3\n")
                         .arg(key, -18).arg(fills, -34).arg(value);
    };
    row(QStringLiteral("Key"), QStringLiteral("Fills"), QStringLiteral("Example value"));
    for (const QStringView key : OkelBundle::recognisedKeys()) {
        const OkelBundle::KeyMeaning meaning = OkelBundle::meaningOf(key);
        for (const Example &example : examples) {
            if (example.role != meaning.role || example.kind != meaning.linkKind)
                continue;
            row(key.toString(),
                example.fills ? QString::fromLatin1(example.fills) : linkKindName(example.kind),
                quoted(QString::fromLatin1(example.value)));
        }
    }
    // Added by hand, as the loop covers recognised keys only; the value carries its own quotes
    // because it bypasses quoted().
    row(QStringLiteral("any other key"), QStringLiteral("LinkOther, asked for by that key"),
        QStringLiteral("\"https://store.example.com/upgrade?pid=7101\""));
    return table;
}

} // namespace OkelLint
