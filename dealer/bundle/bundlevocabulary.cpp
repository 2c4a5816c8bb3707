/*
 * Answers every question about language codes and string-file keys from two constant tables.
 * Language lookups scan one table in either direction, from code to folder or from folder to code.
 * Key lookups scan the other by text, while the way back from a link kind indexes it directly, so
 * its row order matters. Nothing is modified at run time, so calls need no order.
 */
#include "bundlevocabulary_p.h"

#include "okelinterface.h"

#include <iterator>

namespace OkelBundle {

namespace {

struct LanguageRow
{
    const char16_t *code;
    const char16_t *folder;
};

// Codes and folders are each unique, so the first match of a scan is the only one. The row order
// is what languageCodes() returns.
constexpr LanguageRow languages[] = {
    { u"cn", u"zh-Hans" }, { u"tw", u"zh-Hant" }, { u"en", u"en" }, { u"ar", u"ar" },
    { u"fr", u"fr" }, { u"es", u"es" }, { u"br", u"pt" }, { u"kr", u"ko" }, { u"it", u"it" },
    { u"ru", u"ru" }, { u"jp", u"ja" }, { u"de", u"de" }, { u"tr", u"tr" }, { u"nl", u"nl" },
    { u"id", u"id" }, { u"hi", u"hi" }, { u"th", u"th" }, { u"my", u"my" }, { u"se", u"se" },
    { u"cz", u"cz" }, { u"vi", u"vi" },
};

struct KeyRow
{
    QStringView key;
    KeyRole role;
    // -1 in rows whose role is not Link.
    int linkKind;
};

// Link keys in LinkType order from LinkInstalled, so that linkKey() can index.
constexpr KeyRow keys[] = {
    { u"InstallURL", KeyRole::Link, OkelInterface::LinkInstalled },
    { u"UpdateURL", KeyRole::Link, OkelInterface::LinkUpdated },
    { u"HomeURL", KeyRole::Link, OkelInterface::LinkSiteHome },
    { u"ProductURL", KeyRole::Link, OkelInterface::LinkProductHome },
    { u"BuyURL", KeyRole::Link, OkelInterface::LinkBuy },
    { u"RegisterURL", KeyRole::Link, OkelInterface::LinkThanksRegister },
    { u"GuideURL", KeyRole::Link, OkelInterface::LinkProductGuide },
    { u"HelpOnlineURL", KeyRole::Link, OkelInterface::LinkSupport },
    { u"CustomerServiceURL", KeyRole::Link, OkelInterface::LinkCustomerCenter },
    { u"RegisterQueryURL", KeyRole::Link, OkelInterface::LinkRegisterQuery },
    { u"OrderFaqURL", KeyRole::Link, OkelInterface::LinkOrderFaq },
    { u"AccountCenterURL", KeyRole::Link, OkelInterface::LinkAccountCenter },
    { u"TermsServiceURL", KeyRole::Link, OkelInterface::LinkTermsService },
    { u"PrivacyPolicyURL", KeyRole::Link, OkelInterface::LinkPrivacyPolicy },
    { u"HasAgent", KeyRole::HasAgent, -1 },
    { u"ChannelString", KeyRole::Channel, -1 },
    { u"MainPid", KeyRole::MainPid, -1 },
    { u"pid", KeyRole::Pid, -1 },
    { u"HomeString", KeyRole::HomeString, -1 },
};

// Evaluated by the compiler, so a key added outside the bounds stops the build instead of being
// silently rejected by meaningOf(). The present extremes are "pid" with 3 characters and
// "CustomerServiceURL" with 18.
constexpr bool keySizesWithin(qsizetype shortest, qsizetype longest)
{
    for (const KeyRow &row : keys) {
        if (row.key.size() < shortest || row.key.size() > longest)
            return false;
    }
    return true;
}
static_assert(keySizesWithin(3, 18), "meaningOf() rejects keys by these sizes");

static_assert(std::size(keys) > OkelInterface::LinkPrivacyPolicy
                      && OkelInterface::LinkPrivacyPolicy + 1 == OkelInterface::LinkOther,
              "every link kind but LinkOther has its key");

} // namespace

QList<QString> languageCodes()
{
    QList<QString> codes;
    codes.reserve(qsizetype(std::size(languages)));
    for (const LanguageRow &row : languages)
        codes.append(QString::fromUtf16(row.code));
    return codes;
}

bool isLanguageCode(QStringView code)
{
    for (const LanguageRow &row : languages) {
        if (code == QStringView(row.code))
            return true;
    }
    return false;
}

// "jp" gives "ja", while "JP" matches no row and falls through to "en". The result therefore
// doesn't tell whether the code was known; isLanguageCode() does.
QString folderOfCode(QStringView code)
{
    for (const LanguageRow &row : languages) {
        if (code == QStringView(row.code))
            return QString::fromUtf16(row.folder);
    }
    return QStringLiteral("en");
}

// Only folder names match: "pt" gives "br", but "br" itself gives the null string.
QString codeOfFolder(QStringView folder)
{
    for (const LanguageRow &row : languages) {
        if (folder == QStringView(row.folder))
            return QString::fromUtf16(row.code);
    }
    return QString();
}

QString stringsFilePath(const QString &resourcesDir, const QString &folder)
{
    // One pass of arg(): a "%" in either value is not substituted again.
    return QStringLiteral("%1/%2.lproj/InfoPlist.strings").arg(resourcesDir, folder);
}

KeyMeaning meaningOf(QStringView key)
{
    // Run on every entry of every language change; the size tests reject
    // almost every row, and most keys of other links, at once.
    if (key.size() < 3 || key.size() > 18)
        return {};
    for (const KeyRow &row : keys) {
        if (row.key.size() == key.size() && row.key == key)
            return { row.role, row.linkKind };
    }
    // The default meaning: role Other and link kind -1.
    return {};
}

QStringView linkKey(int kind)
{
    // The upper bound matters as much as the lower: LinkOther, one past LinkPrivacyPolicy, would
    // index the "HasAgent" row.
    if (kind < OkelInterface::LinkInstalled || kind > OkelInterface::LinkPrivacyPolicy)
        return QStringView();
    // The kind is the row number, so a new data key belongs after the link rows; placed among them
    // it would shift every later kind.
    return keys[kind].key;
}

// The views point at string literals, so they stay valid after the list is gone.
QList<QStringView> recognisedKeys()
{
    QList<QStringView> result;
    for (const KeyRow &row : keys)
        result.append(row.key);
    return result;
}

} // namespace OkelBundle
