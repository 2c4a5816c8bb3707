// lint/: okel-inspect lint, which says what the bundle dealer skips or misreads, and --fix;
// the rules and fixes are a library of their own (okel_lintrules) for the tests and benchmarks.

#include "cli_p.h"
#include "commands_p.h"
#include "filerewrite_p.h"
#include "lintfix_p.h"
#include "lintrules_p.h"
#include "report_p.h"

#include "bundlevocabulary_p.h"
#include "stringsfile_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>

#include <optional>
#include <variant>

// The bundle dealer reads InfoPlist.strings leniently and silently: what it
// cannot read it skips. The lint says what it skips and why, in the compiler's
// "file:line: severity: message" form. What is an entry is decided by the
// dealer's own reader, never by the lint; the rules live in the *rules.cpp files,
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
using Report::counted;

Report::Severity severityOf(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return Report::Severity::Error;
    case Severity::Warning:
        return Report::Severity::Warning;
    case Severity::Note:
        break;
    }
    return Report::Severity::Note;
}

// The check ids of the lint, for the sarif form's rules.
const QList<Report::Rule> &rules()
{
    static const QList<Report::Rule> list {
        { "binary-plist", "A binary property list, from which the dealer reads nothing" },
        { "xml-plist", "An XML property list, from which the dealer reads nothing" },
        { "utf16-without-bom", "UTF-16 without a byte-order mark, which the dealer decodes as UTF-8" },
        { "invalid-utf8", "Bytes that are not UTF-8, which the dealer decodes as U+FFFD" },
        { "cr-line-ends", "CR line ends, with which the dealer reads the file as one line" },
        { "not-a-file", "A string file that is not a regular file" },
        { "too-large", "A string file larger than the dealer reads" },
        { "no-strings", "A bundle without a string file that the dealer reads" },
        { "missing-language", "A language expected, without the string file the dealer reads for it" },
        { "unread-folder", "A .lproj folder that no language code reads" },
        { "no-language-code", "Languages the dealer has no code for" },
        { "two-entries", "Two entries on one line, of which the dealer reads neither" },
        { "multi-line-entry", "An entry spread over lines, which the dealer does not read" },
        { "missing-semicolon", "An entry without its \";\", which the dealer does not read" },
        { "text-before-semicolon", "Text between an entry's value and its \";\"" },
        { "unbalanced-quotes", "A line with an odd number of double quotes" },
        { "unquoted", "A key or value not in double quotes, for which the dealer skips the line" },
        { "not-an-entry", "A line that is not an entry of the form \"Key\" = \"Value\";" },
        { "extra-quotes", "A line with more than four double quotes, which the dealer skips" },
        { "escaped-quote", "An escaped double quote, for which the dealer skips the line" },
        { "quote-in-trailing-comment", "A comment holding double quotes after an entry, for which the dealer skips the line" },
        { "tab-beside-equals", "A tab beside \"=\", where only spaces may stand" },
        { "blank-beside-equals", "A blank other than a space beside \"=\"" },
        { "typographic-quotes", "Typographic quotes where straight double quotes must stand" },
        { "commented-entry", "An entry in a comment, which the dealer reads all the same" },
        { "backslash-escape", "A backslash escape, which the dealer keeps as it stands" },
        { "duplicate-key", "A key given more than once" },
        { "near-miss-key", "A key that nearly matches one the dealer reads, which it leaves empty" },
        { "empty-link", "A link key with an empty value" },
        { "not-http", "A link that is not a valid absolute http or https address" },
        { "no-query", "A link without a query part, so that the tracking values land in its path" },
        { "unopened-scheme", "A link of a scheme that jumpLinkAddress does not open" },
        { "unopened-mailto", "A mailto link that jumpLinkAddress does not open" },
        { "other-link", "An entry stored as another link, which hosts reach through LinkOther" },
        { "has-agent-value", "A HasAgent value other than \"1\"" },
        { "other-uses", "Lines of no use to the dealer, counted in one note" },
        { "too-many-findings", "A file of so many findings that the lint stopped checking it" },
    };
    return list;
}

struct Unreadable
{
    QString path;
    QString reason;
};

// What the run found, the findings in the report all commands share. With
// --json the files and their entries are written as they are read, so that
// no file's entries are kept; findings are few, as the rules keep at most
// OkelLint::findingLimit per file.
class LintRun
{
public:
    LintRun(QTextStream &stream, Report::Format form) : out(stream), format(form)
    {
        if (format == Report::Format::Json)
            out << "{\n    \"files\": [";
    }

    void add(const QString &file, const Finding &finding)
    {
        Report::Finding item;
        item.file = file;
        item.line = finding.line;
        item.severity = severityOf(finding.severity);
        item.check = finding.check;
        item.message = finding.message;
        item.summarized = finding.summarized;
        findings.add(std::move(item));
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
    bool listsEntries() const { return format == Report::Format::Json; }

    // `entries`: those the check listed, which --json prints.
    void addFile(const QString &file, const QString &encoding, const QList<OkelLint::Entry> &entries)
    {
        if (listsEntries()) {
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
        return findings.count(Report::Severity::Error) > 0
                || (strict && findings.count(Report::Severity::Warning) > 0);
    }

    void finish()
    {
        switch (format) {
        case Report::Format::Json:
            finishJson();
            break;
        case Report::Format::Sarif:
            out << findings.sarif(QCoreApplication::applicationVersion(), rules());
            break;
        case Report::Format::Text:
        case Report::Format::Github:
            findings.writeLines(out, format);
            // A run that read nothing and found nothing has only its
            // unreadable paths to say, and has said them on standard error.
            if (files == 0 && findings.findings().isEmpty() && !unreadable.isEmpty())
                break;
            out << findings.countsText({ Report::Severity::Error, Report::Severity::Warning,
                                         Report::Severity::Note })
                << " in " << counted(files, "file") << Qt::endl;
            break;
        }
        out.flush();
    }

private:
    void finishJson()
    {
        out << (files == 0 ? "" : "\n    ") << "],\n    \"findings\": [";
        const QList<Report::Finding> &all = findings.findings();
        for (qsizetype i = 0; i < all.size(); ++i) {
            out << (i == 0 ? "\n" : ",\n") << "        "
                << Cli::jsonSafe(QJsonDocument(Report::json(all.at(i))).toJson(QJsonDocument::Compact));
        }
        out << (all.isEmpty() ? "" : "\n    ") << "],\n    \"unreadablePaths\": [";
        for (qsizetype i = 0; i < unreadable.size(); ++i) {
            out << (i == 0 ? "\n" : ",\n") << "        { \"path\": "
                << jsonString(unreadable.at(i).path)
                << ", \"reason\": " << jsonString(unreadable.at(i).reason) << " }";
        }
        out << (unreadable.isEmpty() ? "" : "\n    ") << "],\n"
            << "    \"errors\": " << findings.count(Report::Severity::Error) << ",\n"
            << "    \"warnings\": " << findings.count(Report::Severity::Warning) << ",\n"
            << "    \"notes\": " << findings.count(Report::Severity::Note) << ",\n"
            << "    \"unreadable\": " << unreadable.size() << "\n}\n";
    }

    QTextStream &out;
    const Report::Format format;
    Report::Writer findings;
    QList<Unreadable> unreadable;
    QStringList dependencies;
    QSet<QString> dependencySet;
    qsizetype files = 0;
};

void cannotRead(const QString &file, LintRun *report)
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
bool lintFile(const QString &file, bool opened, const Options &options, LintRun *report,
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
void addOtherUses(const QString &path, qsizetype lines, qsizetype files, LintRun *report)
{
    if (lines > 0)
        report->add(path, OkelLint::otherUsesNote(lines, files));
}

void lintResources(const QString &resources, const Options &options, LintRun *report,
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
void lintFolder(const QString &folder, const Options &options, LintRun *report, FixTally *tally)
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

namespace {

// The command line's options, added to a parser.
struct LintFlags
{
    const QCommandLineOption jsonOption = QCommandLineOption(QStringLiteral("json"),
            QStringLiteral("Print the findings and the entries read as JSON (--format json)."));
    const QCommandLineOption strictOption = QCommandLineOption(QStringLiteral("strict"),
            QStringLiteral("Fail on warnings too."));
    const QCommandLineOption expectOption = QCommandLineOption(QStringLiteral("expect"),
            QStringLiteral("Language codes each bundle must have a file for, such as en,cn,jp."),
            QStringLiteral("codes"));
    const QCommandLineOption allOption = QCommandLineOption(QStringLiteral("all"),
            QStringLiteral("Report every line the dealer skips or stores as another link, also "
                           "those of keys it does not use and of folders it never opens."));
    const QCommandLineOption fixOption = QCommandLineOption(QStringLiteral("fix"),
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
    const QCommandLineOption dryRunOption = QCommandLineOption(QStringLiteral("dry-run"),
            QStringLiteral("With --fix: write nothing, print the fixes as a unified diff; the "
                           "exit code is that which --fix would give."));
    const QCommandLineOption argumentsOption = QCommandLineOption(QStringLiteral("arguments-from"),
            QStringLiteral("Read more arguments from the file, one per line (UTF-8), each taken "
                           "as it stands: no shell or build file sees the paths in it."),
            QStringLiteral("file"));
    const QCommandLineOption stampOption = QCommandLineOption(QStringLiteral("stamp"),
            QStringLiteral("For build systems: make the file, or set its time to now, when the "
                           "lint passes (exit code 0)."),
            QStringLiteral("file"));
    const QCommandLineOption depfileOption = QCommandLineOption(QStringLiteral("depfile"),
            QStringLiteral("For build systems, with --stamp: write a dependency file in Make's "
                           "form naming what the stamp depends on: each bundle folder linted, "
                           "the folders in it the dealer reads, and their string files."),
            QStringLiteral("file"));
    const QCommandLineOption formatOption = Report::formatOption();

    explicit LintFlags(QCommandLineParser *parser)
    {
        parser->addHelpOption();
        parser->addOptions({ jsonOption, formatOption, strictOption, expectOption, allOption,
                             fixOption, dryRunOption, argumentsOption, stampOption,
                             depfileOption });
        parser->addPositionalArgument(QStringLiteral("path"),
                QStringLiteral("A bundle, its Resources folder, one of its .lproj folders or a "
                               ".strings file."),
                QStringLiteral("path..."));
    }
};

// What the run is asked for beyond Options: the paths and the report.
struct LintRequest
{
    QStringList paths;
    Options options;
    Report::Format format = Report::Format::Text;
    bool strict = false;
    std::optional<QString> stamp;
    std::optional<QString> depfile;
};

// --expect's codes into `expected`, or false when one is no language code.
bool readExpected(const QStringList &values, QStringList *expected)
{
    for (const QString &value : values) {
        for (const QString &code : value.split(u',', Qt::SkipEmptyParts)) {
            // The dealer reads en.lproj for a code it does not know; expecting one
            // is a typing error, not a fault of the bundle.
            if (!OkelBundle::isLanguageCode(code.trimmed())) {
                // Codes stay case-sensitive, as the dealer compares them.
                QTextStream &err = standardError();
                const QString lower = code.trimmed().toLower();
                err << "okel-inspect lint: " << Cli::escaped(code.trimmed())
                    << " is not a language code";
                if (OkelBundle::isLanguageCode(lower))
                    err << "; did you mean " << lower << '?';
                err << Qt::endl;
                return false;
            }
            expected->append(code.trimmed());
        }
    }
    return true;
}

// The request, or the exit code of a run that ends with the command line
// (help, usage errors).
std::variant<LintRequest, int> parseArguments(const QStringList &commandLine)
{
    QTextStream &err = standardError();
    QStringList arguments = commandLine;
    if (!expandArgumentFiles(&arguments))
        return 2;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Reports what the bundle dealer skips or misreads in InfoPlist.strings files.\n"
            "Exit code 0: no error; 1: errors (and warnings with --strict); 2: a path "
            "cannot be read, a fix is left unwritten, or the report cannot be written."));
    const LintFlags flags(&parser);
    if (!parser.parse(arguments)) {
        err << "okel-inspect lint: " << Cli::escaped(parser.errorText()) << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        standardOutput() << Cli::helpText(parser, QStringLiteral("lint")) << '\n'
                         << OkelLint::keyTable();
        return 0;
    }
    LintRequest request;
    request.paths = parser.positionalArguments();
    if (request.paths.isEmpty()) {
        err << "okel-inspect lint: needs a bundle, a Resources folder, a .lproj folder or a "
               ".strings file"
            << Qt::endl;
        return 2;
    }
    QString formatError;
    const std::optional<Report::Format> format =
            Report::formatFrom(parser, flags.formatOption, flags.jsonOption, &formatError);
    if (!format) {
        err << "okel-inspect lint: " << formatError << Qt::endl;
        return 2;
    }
    request.format = *format;
    Options &options = request.options;
    if (parser.isSet(flags.allOption))
        options.scope = OkelLint::Scope::All;
    options.fix = parser.isSet(flags.fixOption);
    options.dryRun = parser.isSet(flags.dryRunOption);
    if (options.dryRun && !options.fix) {
        err << "okel-inspect lint: --dry-run goes with --fix" << Qt::endl;
        return 2;
    }
    if (parser.isSet(flags.depfileOption) && !parser.isSet(flags.stampOption)) {
        err << "okel-inspect lint: --depfile goes with --stamp, the file it names as depending "
               "on the bundle"
            << Qt::endl;
        return 2;
    }
    if (options.dryRun && request.format != Report::Format::Text) {
        err << "okel-inspect lint: --dry-run prints a diff, not "
            << (request.format == Report::Format::Json ? "JSON" : "a report for CI systems")
            << Qt::endl;
        return 2;
    }
    if (!readExpected(parser.values(flags.expectOption), &options.expected))
        return 2;
    request.strict = parser.isSet(flags.strictOption);
    if (parser.isSet(flags.stampOption))
        request.stamp = parser.value(flags.stampOption);
    if (parser.isSet(flags.depfileOption))
        request.depfile = parser.value(flags.depfileOption);
    return request;
}

// One path of the command line: a bundle, a Resources or .lproj folder, or a
// string file.
void lintPath(const QString &path, const Options &options, LintRun *report, FixTally *tally)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        report->addUnreadable(path, QStringLiteral("no such file or folder"));
    } else if (info.isDir()) {
        const QDir dir(path);
        if (QFileInfo(dir.filePath(QStringLiteral("Contents/Resources"))).isDir()) {
            lintResources(QDir::cleanPath(path + QStringLiteral("/Contents/Resources")),
                          options, report, tally);
        } else if (!dir.entryList({ QStringLiteral("*.lproj") }, QDir::Dirs).isEmpty()) {
            lintResources(QDir::cleanPath(path), options, report, tally);
        } else if (QDir::cleanPath(path).endsWith(QStringLiteral(".lproj"))) {
            lintFolder(QDir::cleanPath(path), options, report, tally);
        } else {
            report->addUnreadable(path, QStringLiteral("not a bundle, a Resources folder, "
                                                       "a .lproj folder or a .strings file"));
        }
    } else {
        qsizetype summarized = 0;
        report->addDependency(path);
        lintFile(path, true, options, report, tally, &summarized);
        addOtherUses(path, summarized, 1, report);
    }
}

} // namespace

int runLint(const QStringList &commandLine)
{
    // The names of the link kinds, from the library the tool links: no
    // plug-in needs loading for them.
    OkelLint::setLinkTypes(QMetaEnum::fromType<OkelInterface::LinkType>());

    const std::variant<LintRequest, int> parsed = parseArguments(commandLine);
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    const LintRequest &request = std::get<LintRequest>(parsed);
    const Options &options = request.options;

    // A dry run's output is the diff alone.
    QString discarded;
    QTextStream sink(&discarded);
    LintRun report(options.dryRun ? sink : standardOutput(), request.format);
    FixTally tally;
    for (const QString &path : request.paths)
        lintPath(path, options, &report, &tally);
    report.finish();
    if (options.fix) {
        standardError() << "okel-inspect lint: " << (options.dryRun ? "would fix " : "fixed ")
                        << counted(tally.fixes, "finding") << " in " << counted(tally.files, "file")
                        << Qt::endl;
    }

    if (request.depfile && !writeDepfile(*request.depfile, *request.stamp, report.readPaths()))
        return 2;
    if (report.hasUnreadable() || tally.writeFailed)
        return 2;
    if (report.hasErrors(request.strict))
        return 1;
    // A report that did not reach its reader is no pass.
    if (request.stamp && (!Cli::outputWritten() || !touch(*request.stamp)))
        return 2;
    return 0;
}
