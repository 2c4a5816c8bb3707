/*
 * Turns the names of a bundle's .lproj folders into findings about those the dealer does not read.
 * checkFolders() passes over each name that has a language code, treats Base on its own, and asks
 * intendedFolder() which folder would be read in place of any other. An answer not yet among the
 * names gives a warning on that folder, while names without an answer are gathered into one note
 * at the end. Both functions take names without the .lproj suffix.
 */
#include "rulesshared_p.h"

#include "bundlevocabulary_p.h"

// The rules on the .lproj folders of a Resources folder: which of them no
// language code of the dealer's reads, and what the author most likely meant
// by each.
namespace OkelLint {

using Rules::quoted;

// Tries the closest reading first: a legacy name, then a code's folder written in other case or
// with "_", then the language part alone. An empty result means that no code fits.
QString intendedFolder(const QString &folder)
{
    // Apple's legacy names, which older bundles still carry.
    static const struct
    {
        QStringView name;
        QStringView folder;
    } legacy[] = {
        { u"english", u"en" }, { u"french", u"fr" }, { u"german", u"de" },
        { u"japanese", u"ja" }, { u"spanish", u"es" }, { u"italian", u"it" },
        { u"dutch", u"nl" }, { u"korean", u"ko" }, { u"portuguese", u"pt" },
        { u"russian", u"ru" }, { u"swedish", u"se" }, { u"czech", u"cz" },
        { u"arabic", u"ar" }, { u"turkish", u"tr" }, { u"thai", u"th" },
        { u"vietnamese", u"vi" }, { u"indonesian", u"id" }, { u"hindi", u"hi" },
    };
    QString name = folder.toLower();
    for (const auto &row : legacy) {
        if (name == row.name)
            return row.folder.toString();
    }
    name.replace(u'_', u'-');
    const QList<QString> codes = OkelBundle::languageCodes();
    for (const QString &code : codes) {
        const QString known = OkelBundle::folderOfCode(code);
        // Returning `known`, not `name`, gives back the dealer's own case: "EN" comes back as
        // "en".
        if (name == known.toLower())
            return known;
    }
    const QStringList parts = name.split(u'-');
    const QString language = parts.first();
    // European Portuguese is no Brazilian Portuguese, the one of "br".
    if (language == u"pt" && parts.size() > 1 && parts.at(1) != u"br")
        return QString();
    if (language == u"sv")
        return QStringLiteral("se");
    if (language == u"cs")
        return QStringLiteral("cz");
    if (language == u"zh") {
        const QStringList traditional = { QStringLiteral("hant"), QStringLiteral("tw"),
                                          QStringLiteral("hk"), QStringLiteral("mo") };
        // The part may stand anywhere after the language: "zh_TW" is split into "zh" and "tw", and
        // "tw" decides. A bare "zh" matches none and falls through.
        for (const QString &part : parts) {
            if (traditional.contains(part))
                return QStringLiteral("zh-Hant");
        }
        return QStringLiteral("zh-Hans");
    }
    // The region is dropped here: "fr_CA" has become "fr-ca", and its first part gives "fr".
    if (!OkelBundle::codeOfFolder(language).isEmpty())
        return language;
    return QString();
}

// A finding with an empty `folder` concerns the names as a whole; lintResources() reports it on
// the Resources folder.
QList<FolderFinding> checkFolders(const QStringList &folders)
{
    QList<FolderFinding> result;
    // Compares case exactly, so "EN" does not count as "en" being present.
    auto isPresent = [&folders](const QString &folder) {
        return !folder.isEmpty() && folders.contains(folder);
    };
    QStringList noCode;
    bool europeanPortuguese = false;
    for (const QString &folder : folders) {
        if (!OkelBundle::codeOfFolder(folder).isEmpty())
            continue;
        // Base.lproj holds what no language overrides, as en.lproj does for
        // the dealer.
        if (folder.compare(u"Base", Qt::CaseInsensitive) == 0) {
            if (!isPresent(QStringLiteral("en"))) {
                result.append({ folder,
                                { 0, Severity::Warning, QStringLiteral("unread-folder"),
                                  QStringLiteral("%1.lproj is never read: the dealer reads only "
                                                 "the folders of its language codes, such as "
                                                 "en.lproj")
                                          .arg(folder) } });
            }
            // Leaves even when nothing was reported, so that Base is never taken for a language
            // below.
            continue;
        }
        const QString intended = intendedFolder(folder);
        if (intended.isEmpty()) {
            noCode.append(folder + QStringLiteral(".lproj"));
            europeanPortuguese = europeanPortuguese
                    || folder.startsWith(u"pt", Qt::CaseInsensitive);
            continue;
        }
        // The dealer reads that language from its own folder already.
        if (isPresent(intended))
            continue;
        // One arg() call fills all three places in a single pass, so a "%2" within a folder's name
        // stays as it is.
        QString message = QStringLiteral("no language code reads %1.lproj: the dealer reads "
                                         "%2.lproj for %3")
                                  .arg(folder, intended,
                                       quoted(OkelBundle::codeOfFolder(intended)));
        // Cut from the name as given, where "_" may still stand: "sv_SE" gives "sv".
        const QString language = folder.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (intended.compare(folder, Qt::CaseInsensitive) == 0) {
            message += QStringLiteral(" (found here only where file names ignore case)");
        } else if (language == u"sv" || language == u"cs") {
            // macOS itself looks for sv.lproj and cs.lproj.
            message += QStringLiteral(": add a copy named %1.lproj and keep %2.lproj for macOS")
                               .arg(intended, folder);
        }
        result.append({ folder, { 0, Severity::Warning, QStringLiteral("unread-folder"), message } });
    }
    if (!noCode.isEmpty()) {
        QString list = noCode.first();
        if (noCode.size() > 1) {
            // Three names a, b and c are joined as "a, b and c".
            list = noCode.first(noCode.size() - 1).join(QStringLiteral(", "))
                    + QStringLiteral(" and ") + noCode.last();
        }
        QString message = QStringLiteral("the dealer has no language code for %1, so it never "
                                         "opens %2")
                                  .arg(list, noCode.size() == 1 ? QStringLiteral("its file")
                                                                : QStringLiteral("their files"));
        if (europeanPortuguese)
            message += QStringLiteral(" (\"br\" reads pt.lproj, for Brazilian Portuguese)");
        // A note, unlike the warnings above, does not fail a run even with --strict.
        result.append({ QString(), { 0, Severity::Note, QStringLiteral("no-language-code"),
                                     message } });
    }
    return result;
}

} // namespace OkelLint
