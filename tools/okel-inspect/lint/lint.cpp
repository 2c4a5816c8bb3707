// lint/: okel-inspect lint, which says what the bundle dealer skips or misreads, and --fix;
// the rules and fixes are a library of their own (okel_lintrules) for the tests and benchmarks.

#include "cli_p.h"
#include "commands_p.h"
#include "filerewrite_p.h"
#include "lintfix_p.h"
#include "lintrules_p.h"

#include "bundlevocabulary_p.h"
#include "stringsfile_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>

// The bundle dealer reads InfoPlist.strings leniently and silently: what it
// cannot read it skips. The lint says what it skips and why, in the compiler's
// "file:line: severity: message" form. What is an entry is decided by the
// dealer's own reader, never by the lint; the rules live in lintrules.cpp,
// and this file reads the files, walks the folders and prints.
//
// Real string files are mostly Apple's own keys, document-type names and UI
// strings, in syntax the dealer skips. By default only the lines that can
// matter to a host get findings of their own; the rest are summed up in one
// note per file, and --all lists them.

namespace {

using OkelLint::Finding;
using OkelLint::Severity;

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

using Cli::jsonString;

const char *severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        break;
    }
    return "note";
}

QString counted(qsizetype count, const char *singular)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(singular))
            .arg(count == 1 ? QString() : QStringLiteral("s"));
}

struct FileFinding
{
    QString file;
    Finding finding;
};

struct Unreadable
{
    QString path;
    QString reason;
};

// What the run found. With --json the files and their entries are written as
// they are read, so that no file's entries are kept; findings are few, as the
// rules keep at most OkelLint::findingLimit per file.
class Report
{
public:
    Report(QTextStream &stream, bool asJson) : out(stream), json(asJson)
    {
        if (json)
            out << "{\n    \"files\": [";
    }

    void add(const QString &file, const Finding &finding)
    {
        if (!finding.summarized)
            ++counts[int(finding.severity)];
        findings.append({ file, finding });
    }

    // A path the lint cannot read: named on standard error at once, and
    // kept for the JSON.
    void addUnreadable(const QString &path, const QString &reason)
    {
        standardError() << "okel-inspect lint: cannot read " << Cli::escaped(path) << ": "
                        << Cli::escaped(reason) << Qt::endl;
        unreadable.append({ path, reason });
    }

    bool hasUnreadable() const { return !unreadable.isEmpty(); }

    // A folder or file whose change can change what the lint finds, for
    // --depfile: named once, in the order met.
    void addDependency(const QString &path)
    {
        // A path from the build stays as it was given: under an emulator, a
        // Unix path read as a Windows one would gain a drive letter.
        const QString absolute = QDir::isAbsolutePath(path) || path.startsWith(u'/')
                ? QDir::cleanPath(path)
                : QFileInfo(path).absoluteFilePath();
        if (!dependencySet.contains(absolute)) {
            dependencySet.insert(absolute);
            dependencies.append(absolute);
        }
    }

    const QStringList &readPaths() const { return dependencies; }

    // Whether addFile() prints the entries of each file (--json).
    bool listsEntries() const { return json; }

    // `entries`: those the check listed, which --json prints.
    void addFile(const QString &file, const QString &encoding, const QList<OkelLint::Entry> &entries)
    {
        if (json) {
            out << (files == 0 ? "\n" : ",\n") << "        {\n"
                << "            \"encoding\": " << jsonString(encoding) << ",\n"
                << "            \"entries\": [";
            bool first = true;
            for (const OkelLint::Entry &entry : entries) {
                out << (first ? "\n" : ",\n") << "                { \"key\": "
                    << jsonString(entry.key) << ", \"line\": " << entry.line
                    << ", \"value\": " << jsonString(entry.value) << " }";
                first = false;
            }
            out << (first ? "" : "\n            ") << "],\n"
                << "            \"file\": " << jsonString(file) << "\n        }";
        }
        ++files;
    }

    bool hasErrors(bool strict) const
    {
        return counts[int(Severity::Error)] > 0 || (strict && counts[int(Severity::Warning)] > 0);
    }

    void finish()
    {
        if (json) {
            out << (files == 0 ? "" : "\n    ") << "],\n    \"findings\": [";
            for (qsizetype i = 0; i < findings.size(); ++i) {
                const FileFinding &item = findings.at(i);
                out << (i == 0 ? "\n" : ",\n") << "        { \"check\": "
                    << jsonString(item.finding.check) << ", \"file\": " << jsonString(item.file)
                    << ", \"line\": ";
                if (item.finding.line > 0)
                    out << item.finding.line;
                else
                    out << "null";
                out << ", \"message\": " << jsonString(item.finding.message)
                    << ", \"severity\": \"" << severityName(item.finding.severity) << '"'
                    << ", \"summarized\": " << (item.finding.summarized ? "true" : "false")
                    << " }";
            }
            out << (findings.isEmpty() ? "" : "\n    ") << "],\n    \"unreadablePaths\": [";
            for (qsizetype i = 0; i < unreadable.size(); ++i) {
                out << (i == 0 ? "\n" : ",\n") << "        { \"path\": "
                    << jsonString(unreadable.at(i).path)
                    << ", \"reason\": " << jsonString(unreadable.at(i).reason) << " }";
            }
            out << (unreadable.isEmpty() ? "" : "\n    ") << "],\n"
                << "    \"errors\": " << counts[int(Severity::Error)] << ",\n"
                << "    \"warnings\": " << counts[int(Severity::Warning)] << ",\n"
                << "    \"notes\": " << counts[int(Severity::Note)] << ",\n"
                << "    \"unreadable\": " << unreadable.size() << "\n}\n";
        } else {
            // Keys and values come from the files: no control character of
            // theirs reaches the terminal.
            for (const FileFinding &item : std::as_const(findings)) {
                if (item.finding.summarized)
                    continue;
                out << Cli::escaped(item.file);
                if (item.finding.line > 0)
                    out << ':' << item.finding.line;
                out << ": " << severityName(item.finding.severity) << ": "
                    << Cli::escaped(item.finding.message) << " [" << item.finding.check << ']'
                    << Qt::endl;
            }
            // A run that read nothing and found nothing has only its
            // unreadable paths to say, and has said them on standard error.
            if (files == 0 && findings.isEmpty() && !unreadable.isEmpty()) {
                out.flush();
                return;
            }
            out << counted(counts[int(Severity::Error)], "error") << ", "
                << counted(counts[int(Severity::Warning)], "warning") << ", "
                << counted(counts[int(Severity::Note)], "note") << " in "
                << counted(files, "file") << Qt::endl;
        }
        out.flush();
    }

private:
    QTextStream &out;
    bool json;
    QList<FileFinding> findings;
    QList<Unreadable> unreadable;
    QStringList dependencies;
    QSet<QString> dependencySet;
    qsizetype counts[3] = {};
    qsizetype files = 0;
};

void cannotRead(const QString &file, Report *report)
{
    // The file is regular, so opening it once more to learn why cannot block.
    QFile device(file);
    report->addUnreadable(file, device.open(QIODevice::ReadOnly) ? QStringLiteral("read error")
                                                                 : device.errorString());
}

struct Options
{
    OkelLint::Scope scope = OkelLint::Scope::DealerUse;
    QStringList expected;
    bool fix = false;
    bool dryRun = false;
};

struct FixTally
{
    int fixes = 0;
    int files = 0;
    bool writeFailed = false;
};

QString diffText(const QString &line)
{
    // Tabs and a CRLF line end stay as they are, so that the diff applies to
    // the file; the mark, which no terminal shows, is named.
    const bool crlf = line.endsWith(u'\r');
    QStringList parts = (crlf ? line.chopped(1) : line).split(u'\t');
    for (QString &part : parts)
        part = Cli::escaped(part).replace(QChar(0xfeff), QStringLiteral("\\u{feff}"));
    return parts.join(u'\t') + (crlf ? QStringLiteral("\r") : QString());
}

// --fix: writes the fixes of a file's findings through a new file renamed
// over it, or with --dry-run prints them as a diff, and hands back the bytes
// as fixed for the lint to judge. A file that cannot be written whole, with
// nothing else about it changed, is named, stays as it was, and is judged as
// it stands.
void fixFile(const QString &file, QByteArray *bytes, const FileRewrite::Snapshot &snapshot,
             const Options &options, FixTally *tally)
{
    const OkelLint::FixResult result = OkelLint::fixStrings(*bytes, options.scope);
    if (result.count() == 0)
        return;
    QTextStream &err = standardError();
    const QString name = Cli::escaped(file);
    FileRewrite::Outcome outcome;
    if (options.dryRun) {
        if (const QString reason = FileRewrite::refusal(file, result.bytes); !reason.isEmpty())
            outcome = { FileRewrite::Outcome::Refused, reason };
    } else {
        outcome = FileRewrite::replace(file, *bytes, snapshot, result.bytes);
    }
    switch (outcome.kind) {
    case FileRewrite::Outcome::Written:
        break;
    case FileRewrite::Outcome::Refused:
        err << "okel-inspect lint: " << name << ": left as it is: " << Cli::escaped(outcome.reason)
            << Qt::endl;
        tally->writeFailed = true;
        return;
    case FileRewrite::Outcome::Failed:
        err << "okel-inspect lint: cannot write " << name << ": " << Cli::escaped(outcome.reason)
            << "; left as it was" << Qt::endl;
        tally->writeFailed = true;
        return;
    case FileRewrite::Outcome::Changed:
        err << "okel-inspect lint: " << name << " changed while it was being fixed: the fix "
            << "is dropped, and the file left as the other writer left it" << Qt::endl;
        tally->writeFailed = true;
        return;
    }
    if (options.dryRun) {
        OkelLint::DiffSide before { QStringLiteral("a/") + name, {}, true };
        OkelLint::DiffSide after { QStringLiteral("b/") + name, {}, true };
        const QStringList beforeLines = OkelLint::diffLines(*bytes, result.bytes,
                                                            &before.endsWithLineFeed);
        const QStringList afterLines = OkelLint::diffLines(result.bytes, result.bytes,
                                                           &after.endsWithLineFeed);
        for (const QString &line : beforeLines)
            before.lines.append(diffText(line));
        for (const QString &line : afterLines)
            after.lines.append(diffText(line));
        standardOutput() << OkelLint::unifiedDiff(before, after) << Qt::flush;
    }
    *bytes = result.bytes;
    QStringList counts;
    for (const auto &[check, count] : result.fixed)
        counts.append(QStringLiteral("%1 %2").arg(count).arg(check));
    err << "okel-inspect lint: " << name << ": "
        << (options.dryRun ? "would fix " : "fixed ") << counts.join(QStringLiteral(", "))
        << Qt::endl;
    tally->fixes += result.count();
    ++tally->files;
}

// Lints one string file; returns whether it could be read. A FIFO or a device
// is never opened, and a file above the size limit never read. `opened`: the
// dealer opens the file for some language code; the findings of a file it
// never opens are left out unless every line is asked for. The lines whose
// findings are summed up are added to `summarized`.
bool lintFile(const QString &file, bool opened, const Options &options, Report *report,
              FixTally *tally, qsizetype *summarized)
{
    const bool keepFindings = opened || options.scope == OkelLint::Scope::All;
    // What is not shown is not fixed: the lines of folders the dealer never opens.
    const bool fix = options.fix && keepFindings;
    // Taken before the bytes are read, so that a change in between counts too.
    const FileRewrite::Snapshot snapshot = fix && !options.dryRun ? FileRewrite::take(file)
                                                                 : FileRewrite::Snapshot();
    QByteArray bytes;
    const OkelStringsFile::Status status = OkelStringsFile::readBytes(file, &bytes);
    if (const auto finding = OkelLint::checkFileStatus(status)) {
        if (keepFindings)
            report->add(file, *finding);
        return false;
    }
    if (status == OkelStringsFile::Status::Missing) {
        report->addUnreadable(file, QStringLiteral("no such file"));
        return false;
    }
    if (status != OkelStringsFile::Status::Read) {
        cannotRead(file, report);
        return false;
    }

    if (fix)
        fixFile(file, &bytes, snapshot, options, tally);

    // What the dealer reads, decoded exactly as it does.
    const QString text = OkelStringsFile::decode(bytes);
    const OkelLint::FileCheck check = OkelLint::checkStrings(
            bytes, text, options.scope, OkelLint::findingLimit,
            report->listsEntries() ? OkelLint::Entries::Listed : OkelLint::Entries::Unlisted);
    if (keepFindings) {
        for (const Finding &finding : check.findings)
            report->add(file, finding);
        *summarized += check.summarizedLines;
    }
    report->addFile(file, check.encoding, check.entries);
    return true;
}

// One note for a bundle, or a file linted alone, however many files it has.
void addOtherUses(const QString &path, qsizetype lines, qsizetype files, Report *report)
{
    if (lines > 0)
        report->add(path, OkelLint::otherUsesNote(lines, files));
}

void lintResources(const QString &resources, const Options &options, Report *report,
                   FixTally *tally)
{
    const QDir dir(resources);
    const QStringList folders =
            dir.entryList({ QStringLiteral("*.lproj") }, QDir::Dirs | QDir::NoDotAndDotDot,
                          QDir::Name);
    // Folders without the file hold other resources (Base.lproj, storyboards).
    QStringList names;
    for (const QString &folder : folders) {
        const QString file = QDir::cleanPath(resources + u'/' + folder
                                             + QStringLiteral("/InfoPlist.strings"));
        if (OkelStringsFile::probe(file) != OkelStringsFile::Status::Missing)
            names.append(folder.chopped(6));
    }
    // What the dealer can read here: adding, removing or renaming a folder
    // changes the bundle folder, and a new file the folder it is made in.
    report->addDependency(resources);
    for (const QString &code : OkelBundle::languageCodes()) {
        const QString folder = OkelBundle::folderOfCode(code) + QStringLiteral(".lproj");
        const QFileInfo info(QDir(resources).filePath(folder));
        if (info.isDir()) {
            report->addDependency(info.filePath());
            const QFileInfo file(OkelBundle::stringsFilePath(resources, folder.chopped(6)));
            if (file.exists())
                report->addDependency(file.filePath());
        }
    }
    const QList<OkelLint::FolderFinding> folderFindings = OkelLint::checkFolders(names);
    int read = 0;
    qsizetype summarized = 0;
    qsizetype summarizedFiles = 0;
    for (const QString &name : std::as_const(names)) {
        const QString folder = QDir::cleanPath(resources + u'/' + name + QStringLiteral(".lproj"));
        for (const OkelLint::FolderFinding &item : folderFindings) {
            if (item.folder == name)
                report->add(folder, item.finding);
        }
        const bool opened = !OkelBundle::codeOfFolder(name).isEmpty();
        const qsizetype before = summarized;
        if (lintFile(folder + QStringLiteral("/InfoPlist.strings"), opened, options, report, tally,
                     &summarized)
            && opened)
            ++read;
        summarizedFiles += summarized > before;
    }
    for (const OkelLint::FolderFinding &item : folderFindings) {
        if (item.folder.isEmpty())
            report->add(QDir::cleanPath(resources), item.finding);
    }
    addOtherUses(QDir::cleanPath(resources), summarized, summarizedFiles, report);
    if (read == 0) {
        report->add(QDir::cleanPath(resources),
                    { 0, Severity::Error, QStringLiteral("no-strings"),
                      QStringLiteral("the dealer reads no string file in this bundle: no "
                                     "<folder>.lproj/InfoPlist.strings here that a language "
                                     "code reads, so every language gives empty answers") });
    }
    for (const QString &code : options.expected) {
        const QString folder = OkelBundle::folderOfCode(code);
        if (OkelStringsFile::probe(OkelBundle::stringsFilePath(resources, folder))
            != OkelStringsFile::Status::Read) {
            report->add(QDir::cleanPath(resources),
                        { 0, Severity::Error, QStringLiteral("missing-language"),
                          QStringLiteral("no file for %1: the dealer reads "
                                         "%2.lproj/InfoPlist.strings")
                                  .arg(quoted(code), folder) });
        }
    }
}

// One <folder>.lproj, judged as in its bundle: a folder that no language code
// reads gets its warning, and its file's findings only with --all.
void lintFolder(const QString &folder, const Options &options, Report *report, FixTally *tally)
{
    // Judged beside the other folders of its Resources, as the bundle is.
    const QFileInfo info(folder);
    const QString name = info.fileName().chopped(6);
    QStringList names;
    const QDir resources = info.dir();
    for (const QString &sibling : resources.entryList({ QStringLiteral("*.lproj") },
                                                      QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString file = resources.filePath(sibling + QStringLiteral("/InfoPlist.strings"));
        if (OkelStringsFile::probe(file) != OkelStringsFile::Status::Missing)
            names.append(sibling.chopped(6));
    }
    if (!names.contains(name))
        names.append(name);
    for (const OkelLint::FolderFinding &item : OkelLint::checkFolders(names)) {
        if (item.folder == name)
            report->add(folder, item.finding);
    }
    const bool opened = !OkelBundle::codeOfFolder(name).isEmpty();
    qsizetype summarized = 0;
    const QString file = folder + QStringLiteral("/InfoPlist.strings");
    report->addDependency(resources.path());
    report->addDependency(folder);
    if (QFileInfo::exists(file))
        report->addDependency(file);
    lintFile(file, opened, options, report, tally, &summarized);
    addOtherUses(file, summarized, 1, report);
}

// --arguments-from FILE, in place: one argument per line of FILE, in UTF-8,
// taken as it stands. A build system hands bundle paths over this way, so
// that no shell or build file ever takes them for patterns or words.
bool expandArgumentFiles(QStringList *arguments)
{
    static const QString option = QStringLiteral("--arguments-from");
    QStringList expanded;
    for (qsizetype i = 0; i < arguments->size(); ++i) {
        const QString &argument = arguments->at(i);
        QString path;
        if (argument == option && i + 1 < arguments->size())
            path = arguments->at(++i);
        else if (argument.startsWith(option + u'='))
            path = argument.mid(option.size() + 1);
        else {
            expanded.append(argument);
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            standardError() << "okel-inspect lint: cannot read the arguments in "
                            << Cli::escaped(path) << ": " << Cli::escaped(file.errorString())
                            << Qt::endl;
            return false;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (QString line : text.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            if (line == option || line.startsWith(option + u'=')) {
                standardError() << "okel-inspect lint: " << Cli::escaped(path)
                                << " names another arguments file" << Qt::endl;
                return false;
            }
            expanded.append(line);
        }
    }
    *arguments = expanded;
    return true;
}

// A path in a dependency file of Make's form, as compilers write them.
QString depfilePath(const QString &path)
{
    QString result;
    for (const QChar c : path) {
        if (c == u' ' || c == u'#')
            result += u'\\';
        else if (c == u'$')
            result += u'$';
        result += c;
    }
    return result;
}

// --depfile: what the stamp depends on, for a build system to watch. Written
// whole or not at all.
bool writeDepfile(const QString &depfile, const QString &stamp, const QStringList &paths)
{
    QByteArray text = depfilePath(stamp).toUtf8() + ':';
    for (const QString &path : paths)
        text += " \\\n  " + depfilePath(path).toUtf8();
    text += '\n';
    QSaveFile file(depfile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(text) == text.size()
        && file.commit())
        return true;
    standardError() << "okel-inspect lint: cannot write " << Cli::escaped(depfile) << ": "
                    << Cli::escaped(file.errorString()) << Qt::endl;
    return false;
}

// --stamp: the file is made or its time set to now, only on a run that passes.
bool touch(const QString &stamp)
{
    QFile file(stamp);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)
        && file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime))
        return true;
    standardError() << "okel-inspect lint: cannot write " << Cli::escaped(stamp) << ": "
                    << Cli::escaped(file.errorString()) << Qt::endl;
    return false;
}

} // namespace

int runLint(const QStringList &commandLine)
{
    QTextStream &out = standardOutput();
    QTextStream &err = standardError();

    // The names of the link kinds, from the library the tool links: no
    // plug-in needs loading for them.
    OkelLint::setLinkTypes(QMetaEnum::fromType<OkelInterface::LinkType>());

    QStringList arguments = commandLine;
    if (!expandArgumentFiles(&arguments))
        return 2;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Reports what the bundle dealer skips or misreads in InfoPlist.strings files.\n"
            "Exit code 0: no error; 1: errors (and warnings with --strict); 2: a path "
            "cannot be read, a fix is left unwritten, or the report cannot be written."));
    parser.addHelpOption();
    const QCommandLineOption jsonOption(QStringLiteral("json"),
            QStringLiteral("Print the findings and the entries read as JSON."));
    const QCommandLineOption strictOption(QStringLiteral("strict"),
            QStringLiteral("Fail on warnings too."));
    const QCommandLineOption expectOption(QStringLiteral("expect"),
            QStringLiteral("Language codes each bundle must have a file for, such as en,cn,jp."),
            QStringLiteral("codes"));
    const QCommandLineOption allOption(QStringLiteral("all"),
            QStringLiteral("Report every line the dealer skips or stores as another link, also "
                           "those of keys it does not use and of folders it never opens."));
    const QCommandLineOption fixOption(QStringLiteral("fix"),
            QStringLiteral("Rewrite in place what has one fix, in lines of the keys the dealer "
                           "reads: quotes around an unquoted key or value (a bare value after "
                           "a quoted key read to its \";\"), a missing \";\", "
                           "the byte-order mark of a UTF-16 file without one, and LF line "
                           "ends for a file whose only line ends are CRs (classic Mac OS), the "
                           "one fix that changes line ends. Nothing else changes: encoding, "
                           "mark, other line ends and other tools' entries stay, "
                           "and an entry over lines stays a finding. Each file is written whole "
                           "or not at all, through a new file renamed over it that keeps the "
                           "old one's owner, group and mode (not its ACLs or extended "
                           "attributes); through a symbolic link, the file it names is written "
                           "wherever it lies. A file is left as it is when the fix would take "
                           "it over the 4 MiB the dealer reads, when it has other hard links, "
                           "no write bit or an owner that cannot be kept, and when another "
                           "writer changes it meanwhile (but for the rename's own instant, "
                           "which no system lets a program make conditional). Folders are not "
                           "renamed. Reports what remains, and the fixes per file on stderr; "
                           "the exit code is that of the fixed files (2 if one is left as it "
                           "is or cannot be written)."));
    const QCommandLineOption dryRunOption(QStringLiteral("dry-run"),
            QStringLiteral("With --fix: write nothing, print the fixes as a unified diff; the "
                           "exit code is that which --fix would give."));
    const QCommandLineOption argumentsOption(QStringLiteral("arguments-from"),
            QStringLiteral("Read more arguments from the file, one per line (UTF-8), each taken "
                           "as it stands: no shell or build file sees the paths in it."),
            QStringLiteral("file"));
    const QCommandLineOption stampOption(QStringLiteral("stamp"),
            QStringLiteral("For build systems: make the file, or set its time to now, when the "
                           "lint passes (exit code 0)."),
            QStringLiteral("file"));
    const QCommandLineOption depfileOption(QStringLiteral("depfile"),
            QStringLiteral("For build systems, with --stamp: write a dependency file in Make's "
                           "form naming what the stamp depends on: each bundle folder linted, "
                           "the folders in it the dealer reads, and their string files."),
            QStringLiteral("file"));
    parser.addOptions({ jsonOption, strictOption, expectOption, allOption, fixOption,
                        dryRunOption, argumentsOption, stampOption, depfileOption });
    parser.addPositionalArgument(QStringLiteral("path"),
            QStringLiteral("A bundle, its Resources folder, one of its .lproj folders or a "
                           ".strings file."),
            QStringLiteral("path..."));
    if (!parser.parse(arguments)) {
        err << "okel-inspect lint: " << Cli::escaped(parser.errorText()) << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << Cli::helpText(parser, QStringLiteral("lint")) << '\n' << OkelLint::keyTable();
        return 0;
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty()) {
        err << "okel-inspect lint: needs a bundle, a Resources folder, a .lproj folder or a "
               ".strings file"
            << Qt::endl;
        return 2;
    }

    Options options;
    if (parser.isSet(allOption))
        options.scope = OkelLint::Scope::All;
    options.fix = parser.isSet(fixOption);
    options.dryRun = parser.isSet(dryRunOption);
    if (options.dryRun && !options.fix) {
        err << "okel-inspect lint: --dry-run goes with --fix" << Qt::endl;
        return 2;
    }
    if (parser.isSet(depfileOption) && !parser.isSet(stampOption)) {
        err << "okel-inspect lint: --depfile goes with --stamp, the file it names as depending "
               "on the bundle"
            << Qt::endl;
        return 2;
    }
    if (options.dryRun && parser.isSet(jsonOption)) {
        err << "okel-inspect lint: --dry-run prints a diff, not JSON" << Qt::endl;
        return 2;
    }
    for (const QString &value : parser.values(expectOption)) {
        for (const QString &code : value.split(u',', Qt::SkipEmptyParts)) {
            // The dealer reads en.lproj for a code it does not know; expecting one
            // is a typing error, not a fault of the bundle.
            if (!OkelBundle::isLanguageCode(code.trimmed())) {
                // Codes stay case-sensitive, as the dealer compares them.
                const QString lower = code.trimmed().toLower();
                err << "okel-inspect lint: " << Cli::escaped(code.trimmed())
                    << " is not a language code";
                if (OkelBundle::isLanguageCode(lower))
                    err << "; did you mean " << lower << '?';
                err << Qt::endl;
                return 2;
            }
            options.expected.append(code.trimmed());
        }
    }

    // A dry run's output is the diff alone.
    QString discarded;
    QTextStream sink(&discarded);
    Report report(options.dryRun ? sink : out, parser.isSet(jsonOption));
    FixTally tally;
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        if (!info.exists()) {
            report.addUnreadable(path, QStringLiteral("no such file or folder"));
        } else if (info.isDir()) {
            const QDir dir(path);
            if (QFileInfo(dir.filePath(QStringLiteral("Contents/Resources"))).isDir()) {
                lintResources(QDir::cleanPath(path + QStringLiteral("/Contents/Resources")),
                              options, &report, &tally);
            } else if (!dir.entryList({ QStringLiteral("*.lproj") }, QDir::Dirs).isEmpty()) {
                lintResources(QDir::cleanPath(path), options, &report, &tally);
            } else if (QDir::cleanPath(path).endsWith(QStringLiteral(".lproj"))) {
                lintFolder(QDir::cleanPath(path), options, &report, &tally);
            } else {
                report.addUnreadable(path, QStringLiteral("not a bundle, a Resources folder, "
                                                          "a .lproj folder or a .strings file"));
            }
        } else {
            qsizetype summarized = 0;
            report.addDependency(path);
            lintFile(path, true, options, &report, &tally, &summarized);
            addOtherUses(path, summarized, 1, &report);
        }
    }
    report.finish();
    if (options.fix) {
        err << "okel-inspect lint: " << (options.dryRun ? "would fix " : "fixed ")
            << counted(tally.fixes, "finding") << " in " << counted(tally.files, "file")
            << Qt::endl;
    }

    if (parser.isSet(depfileOption)
        && !writeDepfile(parser.value(depfileOption), parser.value(stampOption), report.readPaths()))
        return 2;
    if (report.hasUnreadable() || tally.writeFailed)
        return 2;
    if (report.hasErrors(parser.isSet(strictOption)))
        return 1;
    // A report that did not reach its reader is no pass.
    if (parser.isSet(stampOption) && (!Cli::outputWritten() || !touch(parser.value(stampOption))))
        return 2;
    return 0;
}
