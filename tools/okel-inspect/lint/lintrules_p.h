#ifndef LINTRULES_P_H
#define LINTRULES_P_H

#include "outsidetext_p.h"
#include "stringsfile_p.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <optional>

// The lint's rules: what the bundle dealer skips or misreads in the text of a
// string file, and in the names of folders and files. They see bytes, text and
// names only; reading files, walking folders and printing are the command's.
namespace OkelLint {

enum class Severity { Error, Warning, Note };

struct Finding
{
    int line = 0; // 0: the finding is about a folder or a whole file, not a line
    Severity severity = Severity::Error;
    QString check;
    QString message;
    // About a line of no use to the dealer (Apple's own keys, document-type
    // names, UI strings): counted in the bundle's "other-uses" note, not shown.
    bool summarized = false;
};

// Keys and values quoted in a message are cut to this many characters, so
// that the output follows the findings, not the length of a line.
constexpr qsizetype quoteLimit = OutsideText::quoteLimit;

// Which lines get findings of their own.
enum class Scope {
    // The lines of the dealer's own keys, of near misses of them and of
    // link-like entries (a key ending in URL, an http or https value); every
    // other line with a finding is summarized, and counted in one note per
    // bundle. The faults of link-like entries under other keys are notes:
    // other tools (Sparkle's SUFeedURL) read those, not the dealer.
    DealerUse,
    All, // every line
};

// Past this many findings shown for one file the lint stops checking it, as
// a compiler stops after too many errors: a file that bad gets one more
// finding, an error, and no real bundle comes near it. Of the summarized
// findings as many are kept, and the rest only counted.
constexpr qsizetype findingLimit = 200;

// An entry the dealer reads, as --json lists it.
struct Entry
{
    int line = 0;
    QStringView key;   // into the text checked
    QStringView value;
};

// Whether checkStrings() lists the entries too: it matches every line as the
// dealer's reader does, so --json needs no pass of its own over the text.
enum class Entries { Unlisted, Listed };

struct FileCheck
{
    QString encoding;       // what the bytes are, as the lint tells it
    QList<Finding> findings; // in line order
    qsizetype summarizedLines = 0; // lines whose findings are all summarized
    QList<Entry> entries; // Entries::Listed: every entry the dealer reads, in line order
};

// `bytes` as read from the file and `text` as the dealer decodes them
// (OkelStringsFile::decode). Costs time linear in the file's size and keeps at
// most `limit` findings shown, and as many summarized.
FileCheck checkStrings(QByteArrayView bytes, QStringView text, Scope scope = Scope::DealerUse,
                       qsizetype limit = findingLimit, Entries entries = Entries::Unlisted);

// The one note of a bundle (or of a file linted alone) on the lines the
// dealer does not use: `lines` of them in `files` files.
Finding otherUsesNote(qsizetype lines, qsizetype files);

struct FolderFinding
{
    QString folder; // without ".lproj"; empty for a finding on the Resources folder
    Finding finding;
};

// The findings on the folders of one Resources folder, each named without
// ".lproj", that hold a string file: none for a folder a language code reads,
// nor for one beside the folder the dealer reads for its language (en-GB,
// English or Base beside en), and one line for all the languages the dealer
// has no code for.
QList<FolderFinding> checkFolders(const QStringList &folders);

// The folder an author most likely meant by a folder no code reads (the usual
// ISO names of the same languages, and Apple's legacy English.lproj and the
// like), or the empty text.
QString intendedFolder(const QString &folder);

// The finding for a string file that the dealer does not read because of its
// type or size; none for a file it reads or one that is missing.
std::optional<Finding> checkFileStatus(OkelStringsFile::Status status);

// The keys the dealer reads, what each fills and an example value, as a
// table for the lint's help.
QString keyTable();

// LinkType's names, from a meta-object given once: the tool takes them from
// the plug-in it loads, as it links no okel library. Without one a kind is
// named by its number.
void setLinkTypes(const QMetaEnum &linkType);
QString linkKindName(int kind);

} // namespace OkelLint

#endif // LINTRULES_P_H
