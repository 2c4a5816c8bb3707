// What a language change of the bundle dealer costs, as ratios read from one
// run: against reading and decoding the same file (the least any reader
// pays), and on crafted files against an ordinary file of the same size. The
// peak memory of a language change and of the lint's work at the size limit
// is measured in fresh processes of this program, and that of okel-inspect
// lint, with the size of what it prints, in processes of the tool.
//
// Each file is written once into this executable's own bundle (../Resources
// beside it) and read on every iteration, exactly as a language change reads
// it. Each file ends with entries that must still be read.

#include "bundlevocabulary_p.h"
#include "lintrules_p.h"
#include "stringsfile_p.h"

#include <okel/okelmacdealer.h>

#include "pairedrounds.h"
#include "peakmemory.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;

namespace {

constexpr qsizetype kB = 1000;
constexpr qsizetype MB = 1000 * 1000;

const QByteArray tail = "\"pid\" = \"7103\";\n\"BuyURL\" = \"https://store.example.com/buy\";\n";

// A string file as real bundles have them: a header comment, the product's
// entries, and the application's own Info.plist texts with a comment each.
// Larger sizes go on with more such texts, each key its own.
QString typicalText(qsizetype bytes, QStringConverter::Encoding encoding)
{
    QFile sample(QStringLiteral(OKEL_SOURCE_DIR "/examples/bundle/Contents/Resources/en.lproj/InfoPlist.strings"));
    QString text = sample.open(QIODevice::ReadOnly) ? QString::fromUtf8(sample.readAll()) : QString();
    const qsizetype unit = encoding == QStringConverter::Utf16LE ? 2 : 1;
    for (int n = 0; (text.size() + 64) * unit < bytes; ++n) {
        text += QStringLiteral("\n/* Shown when Lumen Notes asks for access (%1). */\n"
                               "\"NSUsageDescription%1\" = \"Lumen Notes uses this to scan "
                               "documents and whiteboards into your notes; nothing leaves "
                               "your device.\";\n")
                        .arg(n);
    }
    return text;
}

QByteArray encoded(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, encoding == QStringConverter::Utf8
                                             ? QStringConverter::Flag::Default
                                             : QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

struct Case
{
    const char *name;
    const char *code;   // the language code that reads it
    const char *folder; // its folder
    QByteArray (*content)();
};

QByteArray craftedRun(QByteArray piece, qsizetype bytes, const QByteArray &end)
{
    return piece.repeated(bytes / piece.size()) + end;
}

const Case cases[] = {
    { "typical-5kB-utf16", "en", "en",
      [] { return encoded(typicalText(5 * kB, QStringConverter::Utf16LE), QStringConverter::Utf16LE); } },
    { "typical-100kB-utf16", "de", "de",
      [] { return encoded(typicalText(100 * kB, QStringConverter::Utf16LE), QStringConverter::Utf16LE); } },
    { "typical-1MB-utf16", "fr", "fr",
      [] { return encoded(typicalText(MB, QStringConverter::Utf16LE), QStringConverter::Utf16LE); } },
    { "typical-1MB-utf8", "it", "it",
      [] { return encoded(typicalText(MB, QStringConverter::Utf8), QStringConverter::Utf8); } },
    // The line the expression engine gave up on after seconds.
    { "crafted-1MB-one-line", "es", "es", [] { return craftedRun("\" =", MB, ";\n") + tail; } },
    // Lines of it just long enough to reach the engine's match limit.
    { "crafted-1MB-lines", "nl", "nl",
      [] { return craftedRun(QByteArray("\" =").repeated(5000) + ";\n", MB, QByteArray()) + tail; } },
    { "crafted-1MB-quotes", "ru", "ru", [] { return QByteArray(MB, '"') + '\n' + tail; } },
    { "crafted-1MB-entries-one-line", "tr", "tr",
      [] { return craftedRun("\"pid\" = \"1\";", MB, "\n") + tail; } },
    // Not a crafted line but many entries: as many short ones as 1 MB holds,
    // all of one key, then each its own key, which the dealer keeps.
    { "entries-1MB-one-key", "id", "id",
      [] { return craftedRun("\"a\"=\"b\";\n", MB, QByteArray()) + tail; } },
    { "entries-1MB-own-keys", "hi", "hi", [] {
          QByteArray content;
          for (int n = 0; content.size() < MB; ++n)
              content += "\"" + QByteArray::number(n, 36) + "\"=\"v\";\n";
          return content + tail;
      } },
};

QString resourcesDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
}

QString pathOf(const char *folder)
{
    return resourcesDir() + u'/' + QLatin1String(folder) + QStringLiteral(".lproj/InfoPlist.strings");
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath())
            && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

void languageChange(benchmark::State &state, const Case &row, qsizetype size)
{
    const QString code = QString::fromLatin1(row.code);
    OkelMacDealer dealer;
    for (auto _ : state)
        benchmark::DoNotOptimize(dealer.setLanguageChange(code));
    if (dealer.getLinkAddress(4, QString()).isEmpty())
        state.SkipWithError("the file's entries were not read");
    state.SetBytesProcessed(state.iterations() * size);
}

// The least any reader of the file pays: open, read and close it with
// QFile, and decode it as its byte-order mark says.
void readAndDecode(benchmark::State &state, const Case &row, qsizetype size)
{
    const QString path = pathOf(row.folder);
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the file");
            break;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
        QString text = decoder.decode(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The two side by side: each iteration reads and decodes the file, then
// changes the language to it, each timed on its own. Run apart, the two
// meet the allocator and the caches in states that differ from one
// benchmark to the next; here both meet the same, and the ratio holds from
// run to run.
void ratio(benchmark::State &state, const Case &row, qsizetype size)
{
    using Clock = std::chrono::steady_clock;
    const QString path = pathOf(row.folder);
    const QString code = QString::fromLatin1(row.code);
    OkelMacDealer dealer;
    Clock::duration reading {};
    Clock::duration changing {};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                state.SkipWithError("cannot open the file");
                break;
            }
            const QByteArray bytes = file.readAll();
            file.close();
            QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
            QString text = decoder.decode(bytes);
            benchmark::DoNotOptimize(text.data());
        }
        const Clock::time_point middle = Clock::now();
        benchmark::DoNotOptimize(dealer.setLanguageChange(code));
        changing += Clock::now() - middle;
        reading += middle - start;
    }
    if (dealer.getLinkAddress(4, QString()).isEmpty())
        state.SkipWithError("the file's entries were not read");
    const double iterations = double(state.iterations());
    state.counters["read_us"] = std::chrono::duration<double, std::micro>(reading).count() / iterations;
    state.counters["change_us"] = std::chrono::duration<double, std::micro>(changing).count() / iterations;
    state.counters["ratio"] = double(changing.count()) / double(reading.count());
    state.SetBytesProcessed(state.iterations() * size);
}

// What --json prints of a check: its entries, each key and value read.
qsizetype listedEntries(const OkelLint::FileCheck &check)
{
    qsizetype characters = 0;
    for (const OkelLint::Entry &entry : check.entries)
        characters += entry.key.size() + entry.value.size() + entry.line;
    benchmark::DoNotOptimize(check.findings.size());
    return characters + check.entries.size();
}

// The lint's own work on one file: read, decode, the rules, and the entries
// it lists with --json, which the rules' pass gathers.
void lint(benchmark::State &state, const Case &row, qsizetype size)
{
    const QString path = pathOf(row.folder);
    for (auto _ : state) {
        QByteArray bytes;
        if (OkelStringsFile::readBytes(path, &bytes) != OkelStringsFile::Status::Read) {
            state.SkipWithError("cannot read the file");
            break;
        }
        const QString text = OkelStringsFile::decode(bytes);
        benchmark::DoNotOptimize(listedEntries(OkelLint::checkStrings(
                bytes, text, OkelLint::Scope::DealerUse, OkelLint::findingLimit,
                OkelLint::Entries::Listed)));
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// Paired rounds (paired/...), as in bench_aescodec: the baseline's calls
// first, then the measured work's (pairedrounds.h).
template <typename Baseline, typename Measured>
void pairedWithBaseline(benchmark::State &state, int calls, Baseline &&baseline, Measured &&measured)
{
    if (!baseline() || !measured()) {
        state.SkipWithError("the file's entries were not read");
        return;
    }
    const PairedTimes times = pairedRounds(state, calls, baseline, measured);
    state.counters["measured_us"] = times.second / 1e3;
    state.counters["baseline_us"] = times.first / 1e3;
}

// What reading a file as the dealer's reader does costs at least: read,
// decode, and every entry found. The lint cannot do less, as it judges the
// lines by that reader.
bool readEntries(const QString &path)
{
    QByteArray bytes;
    if (OkelStringsFile::readBytes(path, &bytes) != OkelStringsFile::Status::Read)
        return false;
    const QString text = OkelStringsFile::decode(bytes);
    qsizetype entries = 0;
    OkelStringsFile::forEachMatch(text, [&entries](const OkelStringsFile::Match &match) {
        entries += match.isEntry;
    });
    benchmark::DoNotOptimize(entries);
    return entries > 0;
}

// The lint's work, as lint/ measures it.
bool lintWork(const QString &path)
{
    QByteArray bytes;
    if (OkelStringsFile::readBytes(path, &bytes) != OkelStringsFile::Status::Read)
        return false;
    const QString text = OkelStringsFile::decode(bytes);
    const OkelLint::FileCheck check = OkelLint::checkStrings(
            bytes, text, OkelLint::Scope::DealerUse, OkelLint::findingLimit,
            OkelLint::Entries::Listed);
    benchmark::DoNotOptimize(listedEntries(check));
    return !check.entries.isEmpty();
}

// Reading and decoding alone, as read/ measures it.
bool readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    benchmark::DoNotOptimize(text.data());
    return !text.isEmpty();
}

// Calls per round: a round takes a millisecond or more per side, so that the
// clock's own cost does not count.
int callsFor(qsizetype size)
{
    return int(qMax<qsizetype>(1, MB / qMax<qsizetype>(size, 1)));
}

// paired/lint/<file>: the lint's work against the dealer's reading.
void pairedLint(benchmark::State &state, const Case &row, qsizetype size)
{
    const QString path = pathOf(row.folder);
    pairedWithBaseline(state, callsFor(size), [&] { return readEntries(path); },
                 [&] { return lintWork(path); });
}

// paired/change/<file>: a language change against reading and decoding.
void pairedChange(benchmark::State &state, const Case &row, qsizetype size)
{
    const QString path = pathOf(row.folder);
    const QString code = QString::fromLatin1(row.code);
    OkelMacDealer dealer;
    pairedWithBaseline(state, callsFor(size), [&] { return readText(path); }, [&] {
        dealer.setLanguageChange(code);
        return !dealer.getLinkAddress(4, QString()).isEmpty();
    });
}

// paired/crafted/<file>: a language change to a crafted file against one to
// the ordinary UTF-8 file of the same size.
void pairedCrafted(benchmark::State &state, const Case &row)
{
    OkelMacDealer ordinary;
    OkelMacDealer crafted;
    const QString code = QString::fromLatin1(row.code);
    pairedWithBaseline(state, 1, [&] {
        ordinary.setLanguageChange(QStringLiteral("it"));
        return !ordinary.getLinkAddress(4, QString()).isEmpty();
    }, [&] {
        crafted.setLanguageChange(code);
        return !crafted.getLinkAddress(4, QString()).isEmpty();
    });
}

// Files at the size limit for the memory measures.
struct MemoryCase
{
    const char *name;
    QByteArray (*content)();
};

constexpr qsizetype limit = OkelStringsFile::sizeLimit;

const MemoryCase memoryCases[] = {
    // Every entry a new key of its own: the most that the dealer keeps.
    { "unique-short-keys", [] {
          QByteArray content;
          content.reserve(limit);
          for (int n = 0;; ++n) {
              const QByteArray line = "\"" + QByteArray::number(n, 36) + "\"=\"v\";\n";
              if (content.size() + line.size() > limit)
                  break;
              content += line;
          }
          return content;
      } },
    { "typical-utf8", [] {
          return encoded(typicalText(limit - 200, QStringConverter::Utf8), QStringConverter::Utf8);
      } },
    { "one-line", [] { return craftedRun("\" =", limit - 100, ";\n") + tail; } },
    { "short-lines", [] { return craftedRun("\"=;\n", limit - 100, QByteArray()) + tail; } },
    // One entry whose key, ending in URL, fills the file: every finding on it
    // once quoted the whole key.
    { "url-key-line", [] {
          return "\"" + QByteArray(limit - 100, 'a') + "URL\" = \"https://www.example.com/?x\";\n";
      } },
};

// The okel-inspect to measure: the build's own, or OKEL_BENCH_INSPECT (an
// older build, to compare).
QString inspectProgram()
{
    const QString chosen = qEnvironmentVariable("OKEL_BENCH_INSPECT");
#ifdef OKEL_INSPECT_FILE
    if (chosen.isEmpty())
        return QStringLiteral(OKEL_INSPECT_FILE);
#endif
    return chosen;
}

// okel-inspect lint over a bundle of `files` string files of one content, as
// a user runs it: the tool's peak resident size and the bytes it prints.
void toolLint(benchmark::State &state, const MemoryCase &row, int files, bool json)
{
    const QString program = inspectProgram();
    if (program.isEmpty()) {
        state.SkipWithError("no okel-inspect to run (OKEL_BENCH_INSPECT)");
        return;
    }
    const QString bundle = QCoreApplication::applicationDirPath()
            + QStringLiteral("/../../lint-bundle-%1").arg(files);
    const QByteArray content = row.content();
    const QList<QString> codes = OkelBundle::languageCodes();
    for (int i = 0; i < files; ++i) {
        const QString path = OkelBundle::stringsFilePath(bundle + QStringLiteral("/Contents/Resources"),
                                                         OkelBundle::folderOfCode(codes.at(i % codes.size())));
        if (!writeFile(path, content)) {
            state.SkipWithError("cannot write the bundle");
            return;
        }
    }
    const QByteArray output = QFile::encodeName(bundle + QStringLiteral("/lint-output.txt"));
    const QByteArray programName = QFile::encodeName(program);
    const QByteArray bundleName = QFile::encodeName(bundle);
    long peak = -1;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char lintArgument[] = "lint";
        char jsonArgument[] = "--json";
        std::vector<char *> argv { const_cast<char *>(programName.constData()), lintArgument };
        if (json)
            argv.push_back(jsonArgument);
        argv.push_back(const_cast<char *>(bundleName.constData()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, programName.constData(), &actions, nullptr,
                                        argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage {};
        if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)
            || WEXITSTATUS(status) == 2) {
            state.SkipWithError("okel-inspect lint failed");
            return;
        }
        peak = usage.ru_maxrss; // KiB
    }
    state.counters["files"] = files;
    state.counters["file_MiB"] = double(content.size()) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = double(peak) / 1024.0;
    state.counters["output_kB"] = double(QFileInfo(QFile::decodeName(output)).size()) / 1000.0;
    QDir(bundle).removeRecursively();
}


// Peak resident memory growth of one language change (or the lint's work),
// in a fresh process of this program, so that neither the benchmarks run
// before it nor the heap they left can hide it.
long measureInChild(const char *folder, bool ofLint)
{
    OkelMacDealer dealer;
    const long before = resetPeak();
    if (ofLint) {
        QByteArray bytes;
        OkelStringsFile::readBytes(pathOf(folder), &bytes);
        const QString text = OkelStringsFile::decode(bytes);
        const OkelLint::FileCheck check = OkelLint::checkStrings(bytes, text);
        benchmark::DoNotOptimize(check.findings.size());
    } else {
        benchmark::DoNotOptimize(dealer.setLanguageChange(QString::fromLatin1(folder)));
    }
    return peakKiB() - before;
}

constexpr char childOption[] = "--memory-child=";

void peakMemory(benchmark::State &state, const MemoryCase &row, bool ofLint)
{
    const QByteArray content = row.content();
    if (!writeFile(pathOf("cz"), content)) {
        state.SkipWithError("cannot write the string file");
        return;
    }
    long growth = -1;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    { QLatin1String(childOption) + (ofLint ? u"lint"_qs : u"change"_qs) });
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        growth = child.readAllStandardOutput().trimmed().toLong();
    }
    const double fileMiB = double(content.size()) / (1024.0 * 1024.0);
    const double growthMiB = double(growth) / 1024.0;
    state.counters["file_MiB"] = fileMiB;
    state.counters["growth_MiB"] = growthMiB;
    state.counters["growth_per_file"] = growthMiB / fileMiB;
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (name.rfind("paired/", 0) == 0) {
                // Without the "/iterations:N" that fixed rounds add.
                if (run.run_type == Run::RT_Iteration)
                    paired[run.run_name.function_name] = run.counters;
                continue;
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                nanoseconds[name] = run.GetAdjustedRealTime();
                medians.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !medians.count(name)) {
                nanoseconds[name] = run.GetAdjustedRealTime();
                const auto growth = run.counters.find("growth_per_file");
                if (growth != run.counters.end())
                    peaks[name] = growth->second;
                const auto tool = run.counters.find("peak_MiB");
                if (tool != run.counters.end())
                    tools[name] = { tool->second, run.counters.at("output_kB") };
                for (const char *counter : { "ratio", "read_us", "change_us" }) {
                    const auto found = run.counters.find(counter);
                    if (found != run.counters.end())
                        pairs[name][counter] = found->second;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (!paired.empty()) {
            std::printf("\nPaired rounds, CPU time of the thread, median of the rounds: lint = the "
                        "lint's work / the dealer's reading (read, decode, entries); change = "
                        "language change / (read + decode); crafted = language change to the "
                        "file / to typical-1MB-utf8\n");
            std::printf("%-46s %12s %12s %7s  %s\n", "benchmark", "measured us", "baseline us",
                        "ratio", "middle half of rounds");
            for (const auto &[name, counters] : paired) {
                std::printf("%-46s %12.1f %12.1f %7.2f  %.2f-%.2f\n", name.c_str(),
                            double(counters.at("measured_us")), double(counters.at("baseline_us")),
                            double(counters.at("ratio")), double(counters.at("ratio_q1")),
                            double(counters.at("ratio_q3")));
            }
        }
        if (!ratiosPath.empty()) {
            // One "name ratio" line per paired benchmark, for ./dev.sh bench --check.
            if (FILE *file = std::fopen(ratiosPath.c_str(), "w")) {
                for (const auto &[name, counters] : paired)
                    std::fprintf(file, "%s %.4f\n", name.c_str(), double(counters.at("ratio")));
                std::fclose(file);
            }
        }
        if (nanoseconds.empty())
            return;
        std::printf("\nRatios in this run (times in microseconds per call)\n");
        std::printf("%-58s %12s %12s %7s %7s\n", "measure", "time", "baseline", "ratio", "target");
        const auto row = [this](const std::string &label, const std::string &measured,
                                const std::string &baseline, double target) {
            const auto a = nanoseconds.find(measured);
            const auto b = nanoseconds.find(baseline);
            if (a == nanoseconds.end() || b == nanoseconds.end())
                return;
            // A target of 0: reported for scale, with no target.
            const double ratio = a->second / b->second;
            std::printf("%-58s %12.1f %12.1f %7.2f %7s %s\n", label.c_str(), a->second, b->second,
                        ratio, target > 0 ? ("<= " + std::to_string(int(target))).c_str() : "-",
                        target <= 0 || ratio <= target ? "" : "MISSED");
        };
        for (const char *size : { "5kB", "100kB", "1MB" }) {
            const std::string name = std::string("typical-") + size + "-utf16";
            const auto pair = pairs.find("ratio/" + name);
            if (pair == pairs.end())
                continue;
            const double target = std::string(size) == "5kB" ? 3 : 5;
            const double value = pair->second.at("ratio");
            std::printf("%-58s %12.1f %12.1f %7.2f %7s %s\n",
                        ("language change / (read + decode), " + name).c_str(),
                        pair->second.at("change_us"), pair->second.at("read_us"), value,
                        ("<= " + std::to_string(int(target))).c_str(), value <= target ? "" : "MISSED");
        }
        for (const Case &c : cases) {
            const std::string name = c.name;
            if (name.rfind("crafted-", 0) == 0)
                row("crafted / ordinary UTF-8 file, " + name, "change/" + name,
                    "change/typical-1MB-utf8", 3);
            else if (name.rfind("entries-", 0) == 0)
                row("many entries / ordinary UTF-8 file, " + name, "change/" + name,
                    "change/typical-1MB-utf8", 0);
        }
        std::printf("\nms per MB of the file: language change, lint's work\n");
        for (const Case &c : cases) {
            const auto change = nanoseconds.find(std::string("change/") + c.name);
            const auto lint = nanoseconds.find(std::string("lint/") + c.name);
            if (change == nanoseconds.end() || lint == nanoseconds.end())
                continue;
            const double megabytes = double(sizes.at(c.name)) / MB;
            std::printf("%-58s %12.2f %12.2f\n", c.name, change->second / 1e3 / megabytes,
                        lint->second / 1e3 / megabytes);
        }
        std::printf("\nPeak memory growth / file size, at the %lld-byte limit (target <= 16)\n",
                    static_cast<long long>(limit));
        for (const auto &peak : peaks)
            std::printf("%-58s %7.2f %s\n", peak.first.c_str(), peak.second,
                        peak.second <= 16 ? "" : "MISSED");
        std::printf("\nokel-inspect lint: peak resident size (MiB), output (kB)\n");
        for (const auto &tool : tools)
            std::printf("%-58s %7.1f %10.1f\n", tool.first.c_str(), tool.second.first,
                        tool.second.second);
    }

    std::map<std::string, qsizetype> sizes;
    std::string ratiosPath;

private:
    std::map<std::string, double> nanoseconds; // in each run's unit, here microseconds
    std::map<std::string, double> peaks;
    std::map<std::string, std::pair<double, double>> tools;
    std::map<std::string, std::map<std::string, double>> pairs;
    std::set<std::string> medians;
    std::map<std::string, benchmark::UserCounters> paired;
};

} // namespace

int main(int argc, char **argv)
{
    // glibc moves its mmap and trim thresholds with the sizes freed so far, so
    // a 100 kB buffer may cost page faults in one benchmark and none in the
    // next, depending on what ran before. Fixed thresholds make every
    // benchmark meet the same allocator, whatever the order.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);

    // The dealer finds its bundle through the application object.
    int appArgc = 1;
    QCoreApplication application(appArgc, argv);
    if (argc == 2 && qstrncmp(argv[1], childOption, sizeof(childOption) - 1) == 0) {
        std::printf("%ld\n", measureInChild("cz", qstrcmp(argv[1] + sizeof(childOption) - 1, "lint") == 0));
        return 0;
    }
    // --ratios=FILE: the paired rounds' ratios written to FILE as well.
    constexpr char ratiosOption[] = "--ratios=";
    std::string ratiosPath;
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], ratiosOption, sizeof(ratiosOption) - 1) != 0)
            continue;
        ratiosPath = argv[i] + sizeof(ratiosOption) - 1;
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        break;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    RatioReporter reporter;
    reporter.ratiosPath = ratiosPath;
    for (const MemoryCase &row : memoryCases) {
        benchmark::RegisterBenchmark((std::string("memory/change/") + row.name).c_str(),
                [&row](benchmark::State &s) { peakMemory(s, row, false); })->Iterations(1);
        benchmark::RegisterBenchmark((std::string("memory/lint/") + row.name).c_str(),
                [&row](benchmark::State &s) { peakMemory(s, row, true); })->Iterations(1);
    }
    for (const MemoryCase &row : memoryCases) {
        if (qstrcmp(row.name, "url-key-line") != 0 && qstrcmp(row.name, "typical-utf8") != 0)
            continue;
        for (const int files : { 1, 20 }) {
            for (const bool json : { false, true }) {
                benchmark::RegisterBenchmark(
                        (std::string("tool/lint") + (json ? "-json/" : "/") + row.name + "/"
                         + std::to_string(files) + (files == 1 ? "-file" : "-files")).c_str(),
                        [&row, files, json](benchmark::State &s) { toolLint(s, row, files, json); })
                        ->Iterations(1);
            }
        }
    }
    for (const Case &row : cases) {
        const QByteArray content = row.content();
        if (!writeFile(pathOf(row.folder), content)) {
            std::fprintf(stderr, "cannot write %s\n", row.name);
            return 1;
        }
        const qsizetype size = content.size();
        reporter.sizes[row.name] = size;
        benchmark::RegisterBenchmark((std::string("change/") + row.name).c_str(),
                [&row, size](benchmark::State &s) { languageChange(s, row, size); })
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("read/") + row.name).c_str(),
                [&row, size](benchmark::State &s) { readAndDecode(s, row, size); })
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("ratio/") + row.name).c_str(),
                [&row, size](benchmark::State &s) { ratio(s, row, size); })
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("lint/") + row.name).c_str(),
                [&row, size](benchmark::State &s) { lint(s, row, size); })
                ->Unit(benchmark::kMicrosecond);
    }
    // Seven rounds each: enough for a median that one slow round cannot move.
    constexpr int rounds = 7;
    for (const Case &row : cases) {
        const std::string name = row.name;
        const qsizetype size = reporter.sizes.at(name);
        benchmark::RegisterBenchmark(("paired/lint/" + name).c_str(),
                [&row, size](benchmark::State &s) { pairedLint(s, row, size); })
                ->Iterations(rounds)->Unit(benchmark::kMillisecond);
        if (name.rfind("typical-", 0) == 0 && name.find("utf16") != std::string::npos) {
            benchmark::RegisterBenchmark(("paired/change/" + name).c_str(),
                    [&row, size](benchmark::State &s) { pairedChange(s, row, size); })
                    ->Iterations(rounds)->Unit(benchmark::kMillisecond);
        }
        if (name.rfind("crafted-", 0) == 0) {
            benchmark::RegisterBenchmark(("paired/crafted/" + name).c_str(),
                    [&row](benchmark::State &s) { pairedCrafted(s, row); })
                    ->Iterations(rounds)->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    QDir(resourcesDir()).removeRecursively();
    return 0;
}
