#ifndef BUNDLEVOCABULARY_P_H
#define BUNDLEVOCABULARY_P_H

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

// What the words of a bundle mean: the product's language codes and their
// folders, the keys of InfoPlist.strings and the link kind each link key
// fills. The bundle dealer, okel-inspect's lint, the tests and the fuzz
// targets all take them from here, so they cannot drift apart.
namespace OkelBundle {

// The product's 21 language codes, in the order the dealers list them.
QList<QString> languageCodes();

bool isLanguageCode(QStringView code);

// The <folder>.lproj that a code reads: the code itself, but for the five
// codes whose folders carry Apple's names. Any other text, the empty text
// included, reads "en".
QString folderOfCode(QStringView code);

// The code that reads a folder, or the null string when none does.
QString codeOfFolder(QStringView folder);

// "<resources>/<folder>.lproj/InfoPlist.strings", both inserted verbatim.
QString stringsFilePath(const QString &resourcesDir, const QString &folder);

enum class KeyRole { HasAgent, Channel, MainPid, Pid, HomeString, Link, Other };

struct KeyMeaning
{
    KeyRole role = KeyRole::Other;
    int linkKind = -1; // a LinkType value when role is Link
};

// Keys are compared exactly: letter case and spaces count.
KeyMeaning meaningOf(QStringView key);

// The key that fills a link kind (LinkInstalled to LinkPrivacyPolicy), or an
// empty view.
QStringView linkKey(int kind);

// Every key that does not go to the other links, link keys first in
// LinkType order, then the data keys.
QList<QStringView> recognisedKeys();

} // namespace OkelBundle

#endif // BUNDLEVOCABULARY_P_H
