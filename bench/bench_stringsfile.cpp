// How long the bundle dealer's setLanguageChange holds up the host on string
// files no bundle should ship, next to a real one. Each case is written once
// into this executable's own bundle (../Resources beside it) and read on
// every iteration, exactly as a language change reads it.
//
// Each pathological file ends with the sample bundle's entries; a case is
// reported as an error unless they were still read.

#include <okel/okelmacdealer.h>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

QByteArray sampleEntries()
{
    QFile file(QStringLiteral(OKEL_SOURCE_DIR "/examples/bundle/Contents/Resources/ja.lproj/InfoPlist.strings"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeStrings(const QString &folder, const QByteArray &content)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/")
            + folder + QStringLiteral(".lproj");
    QFile file(dir + QStringLiteral("/InfoPlist.strings"));
    return QDir().mkpath(dir) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(content) == content.size();
}

constexpr qsizetype tenMegabytes = 10 * 1024 * 1024;

// language code, bundle folder, content before the sample entries
struct Case
{
    const char *code;
    const char *folder;
    QByteArray (*lead)();
};

const Case cases[] = {
    // A real file, for scale.
    { "jp", "ja", [] { return QByteArray(); } },
    // 10 MB of entries on one line: one match of the whole line, ignored
    // since it holds more than four double quotes.
    { "de", "de", [] {
          const QByteArray entry("\"BuyURL\" = \"https://store.example.com/buy\";");
          return entry.repeated(tenMegabytes / entry.size()) + '\n';
      } },
    // A line of 100,000 double quotes.
    { "fr", "fr", [] { return QByteArray(100000, '"') + '\n'; } },
    // 10 MB of double quotes on one line.
    { "it", "it", [] { return QByteArray(tenMegabytes, '"') + '\n'; } },
    // The costliest line found: the expression backtracks at every double
    // quote until the engine's match limit stops it.
    { "es", "es", [] { return QByteArray("\" =").repeated(1000000) + ";\n"; } },
    // The limit is per line: 1 MB of such lines (15 kB each, the shortest
    // that reach the limit) costs the limit once for every line.
    { "nl", "nl", [] {
          const QByteArray line = QByteArray("\" =").repeated(5000) + ";\n";
          return line.repeated(1024 * 1024 / line.size());
      } },
};

void setLanguageChange(benchmark::State &state)
{
    const Case &row = cases[state.range(0)];
    const QString code = QString::fromLatin1(row.code);
    const QByteArray content = row.lead() + sampleEntries();
    if (!writeStrings(QString::fromLatin1(row.folder), content)) {
        state.SkipWithError("cannot write the string file");
        return;
    }
    OkelMacDealer dealer;
    for (auto _ : state)
        benchmark::DoNotOptimize(dealer.setLanguageChange(code));
    if (dealer.getPID() != u"7103")
        state.SkipWithError("the entries after the pathological line were not read");
    state.SetLabel(QStringLiteral("%1 (%2 bytes)").arg(code).arg(content.size()).toStdString());
    state.SetBytesProcessed(state.iterations() * content.size());
}

} // namespace

BENCHMARK(setLanguageChange)
        ->ArgName("case")->DenseRange(0, int(std::size(cases)) - 1)
        ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The dealer finds its bundle through the application object.
    int appArgc = 1;
    QCoreApplication application(appArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")).removeRecursively();
    return 0;
}
