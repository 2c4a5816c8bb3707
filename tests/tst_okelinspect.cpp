/*
 * Runs the okel-inspect executable as a child process and compares its exit code, standard output
 * and standard error with the expected text, JSON, SARIF, diff or file state. initTestCase lays
 * out the fixtures once in a temporary folder; dataDir, sampleBundle and brokenBundle then point
 * into it and are read by the test functions and their data functions. Tests that let the tool
 * rewrite files do so on copies or files made for that one test, so the shared fixtures keep the
 * line numbers and counts that other rows expect. Most tests go through run(), while those that
 * need another environment, a child modifier or a redirected output drive QProcess themselves.
 */
#include "sariflog.h"
#include "toolrun.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#ifdef Q_OS_UNIX
#  include <csignal>
#  include <fcntl.h>
#  include <sys/resource.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

// okel-inspect as its users run it: as a separate process, its output and its
// exit code, pointed with --bundle at bundles laid out in a temporary folder.
class tst_OkelInspect : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before the others, and a failure in it keeps the test functions from
    // running. The rest run in the order declared here, and a slot whose name ends in _data
    // supplies the rows of the slot with the same name. Data functions run after this one, so
    // their rows may use work, dataDir and sampleBundle.
    void initTestCase();

    void inspectTable();
    void inspectJson();
    void inspectErrors_data();
    void inspectErrors();
    void inspectWithoutLanguage_data();
    void inspectWithoutLanguage();

    void lintFindings();
    void lintTextForm();
    void lintReportForms();
    void lintExitCodes_data();
    void lintExitCodes();
    void dealerAndLintAgree();
    void lintFileKinds();
    void lintWhatMatters_data();
    void lintWhatMatters();
    void lintAllShowsEverything();
    void lintUnreadablePaths();
    void lintEscapesControlCharacters();
    void lintFix_data();
    void lintFix();
    void lintFixDryRun();
    void lintFixUnwritable();
    void lintFixWholeOrNothing_data();
    void lintFixWholeOrNothing();
    void lintFixKeepsOwnerAndMode_data();
    void lintFixKeepsOwnerAndMode();
    void outputLost_data();
    void outputLost();
    void lintForBuildSystems();

    void open_data();
    void open();
    void openWithoutDisplay();
    void openUnopenable_data();
    void openUnopenable();

    void linkKindSpellings_data();
    void linkKindSpellings();
    void eachDealerAnswers();
    void missingResourcesOnlyForBundleDealer_data();
    void missingResourcesOnlyForBundleDealer();
    void commandLine_data();
    void commandLine();
    void bundleForwarding_data();
    void bundleForwarding();
    void missingBundle_data();
    void missingBundle();
    void controlCharactersEscaped();
    void outsideTextEscaped_data();
    void outsideTextEscaped();
    void lintHelpHasKeyTable();
    void lintOutputFollowsFindings();

private:
    // The root of the shared fixtures and of the small bundles single tests add. QTemporaryDir
    // removes the folder with its contents when the test object goes, so names in it need to be
    // distinct only within one run.
    QTemporaryDir work;
    // Set by initTestCase and read after it by the inspect, open and forwarding tests. No test
    // changes its files, so pid 7101 for "en" and 7102 for "cn" hold in all of them.
    QString sampleBundle; // a copy of data/sample-bundle, outside the build tree
    // It holds two files more, it.lproj and nl.lproj, than the broken-bundle folder below dataDir.
    // Tests that count findings, such as 13 errors in 7 files, therefore lint the folder below
    // dataDir and not this copy.
    QString brokenBundle; // a copy of data/broken-bundle and data/lint
};

namespace {

using Run = ToolRun;

// open needs a GUI application; nothing opens a browser under offscreen.
Run run(const QString &program, const QStringList &arguments,
        const QString &workingDirectory = QString())
{
    // The caller's environment is the base, so library paths and the like still reach the tool,
    // and only the platform plug-in is replaced. A test that needs another platform cannot come
    // through here, since this insert overrides whatever was set before.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return runTool(program, arguments, environment, workingDirectory);
}

// Qt itself may warn on standard error (a missing XDG_RUNTIME_DIR); the tool's
// own lines start with its name.
QStringList toolLines(const QString &err)
{
    // The prefix is compared without a colon, so both forms of the tool's lines are kept:
    // "okel-inspect: ..." and "okel-inspect lint: ...". The order of the lines stays, which lets
    // callers compare whole lists.
    QStringList lines;
    for (const QString &line : err.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"okel-inspect"))
            lines.append(line);
    }
    return lines;
}

// Copies the files below one folder to the same relative places below another and stops at the
// first failure. The path from must not end in a slash, because the part cut off by its length has
// to begin with one.
bool copyTree(const QString &from, const QString &to)
{
    // The filter lists files only, without hidden ones, and folders come into being just as
    // parents of a copied file. A folder without files is thus not carried over, which is why
    // initTestCase makes Empty/en.lproj by hand.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // With from "/a/data" and source "/a/data/en.lproj/x.strings", mid(7) is
        // "/en.lproj/x.strings", which is appended to the target root as it is.
        const QString target = to + source.mid(from.size());
        // QFile::copy neither creates parent folders nor replaces an existing file, so mkpath has
        // to come first, and copying the same tree twice to one place returns false.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// An application bundle of the given string files; the tool is pointed at it
// with --bundle, as a bundle author would.
QString makeBundle(const QString &root, const QString &name, const QString &resources)
{
    // The files land directly in Contents/Resources of the new bundle, so resources must be the
    // folder that holds the .lproj folders. An empty string reports a failed copy, and callers
    // check for it before they use the path.
    const QString bundle = root + u'/' + name;
    return copyTree(resources, bundle + QStringLiteral("/Contents/Resources")) ? bundle : QString();
}

// The folder the lint rows run in: the sample bundles as their users find
// them in examples/ and the test's own fixtures of tests/data, laid out side
// by side under the names the rows use. Made by initTestCase.
QString dataDir;

// The bundle's answers come from the test variant built with the bundle
// dealer, whatever dealer the tool's default plug-in has.
QStringList inBundle(const QString &bundle)
{
    // Returns the two options with their values as four arguments, to be joined to a command's
    // own. Where a caller appends a second --bundle behind these, the later one counts, which
    // inspectWithoutLanguage makes use of.
    return { QStringLiteral("--bundle"), bundle, QStringLiteral("--plugin"),
             QStringLiteral(OKEL_BUNDLE_PLUGIN_FILE) };
}

} // namespace

// Builds the fixtures in dependent order: first the folder dataDir, then the two .app bundles,
// which are copied out of dataDir and not from the source tree. Each step is verified because the
// tests after it rely on exact counts of files and findings.
void tst_OkelInspect::initTestCase()
{
    QVERIFY(work.isValid());
    // The path is set before anything is in it; the folder itself is made by the first copyTree
    // call through mkpath.
    dataDir = work.filePath(QStringLiteral("data"));
    const QString examples = QStringLiteral(OKEL_EXAMPLES);
    QVERIFY(copyTree(QStringLiteral(OKEL_TEST_DATA), dataDir));
    QVERIFY(copyTree(examples + QStringLiteral("/bundle"), dataDir + QStringLiteral("/sample-bundle")));
    QVERIFY(copyTree(examples + QStringLiteral("/broken-bundle"), dataDir + QStringLiteral("/broken-bundle")));
    QVERIFY(copyTree(examples + QStringLiteral("/apple-style-bundle"),
                     dataDir + QStringLiteral("/apple-style-bundle")));
    // The configuration that linkKindSpellings hands to the compose command.
    QVERIFY(QFile::copy(examples + QStringLiteral("/datacenter.json"),
                        dataDir + QStringLiteral("/datacenter.json")));
    sampleBundle = makeBundle(work.path(), QStringLiteral("Sample.app"),
                            dataDir + QStringLiteral("/sample-bundle/Contents/Resources"));
    QVERIFY(!sampleBundle.isEmpty());
    brokenBundle = makeBundle(work.path(), QStringLiteral("Broken.app"),
                            dataDir + QStringLiteral("/broken-bundle/Contents/Resources"));
    QVERIFY(!brokenBundle.isEmpty());
    // Two more files, in folders the dealer reads for "it" and "nl".
    const QString resources = work.filePath(QStringLiteral("Broken.app/Contents/Resources"));
    // QFile::copy needs an existing folder, so both .lproj folders are made before the files go
    // in. They are added to Broken.app alone, which gives dealerAndLintAgree two further files to
    // compare and leaves the counts for dataDir's broken-bundle as they are.
    QVERIFY(QDir().mkpath(resources + QStringLiteral("/it.lproj")));
    QVERIFY(QDir().mkpath(resources + QStringLiteral("/nl.lproj")));
    QVERIFY(QFile::copy(QStringLiteral(OKEL_TEST_DATA "/lint/forms.strings"),
                        resources + QStringLiteral("/it.lproj/InfoPlist.strings")));
    QVERIFY(QFile::copy(QStringLiteral(OKEL_TEST_DATA "/lint/warnings.strings"),
                        resources + QStringLiteral("/nl.lproj/InfoPlist.strings")));
    // An .lproj folder that holds no InfoPlist.strings, for the lintExitCodes row that expects
    // exit code 2 for it.
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("Empty/en.lproj"))));
}

// Checks the table form: a label, padding, then the value. The options given here show up in the
// addresses: the app version as v, the track id under the two names rnclid and cross_end_id, and
// the stid under its own name.
void tst_OkelInspect::inspectTable()
{
    const Run result = run(QStringLiteral(OKEL_INSPECT), QStringList { QStringLiteral("--language"), QStringLiteral("en"),
                                                     QStringLiteral("--app-version"), QStringLiteral("2.0"),
                                                     QStringLiteral("--track-id"), QStringLiteral("T"),
                                                     QStringLiteral("--stid"), QStringLiteral("S"),
                                                     QStringLiteral("--other"), QStringLiteral("UpgradeURL") }
                                           + inBundle(sampleBundle));
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split(u'\n');
    // Finds the first line that starts with the label and a space and returns its value. When no
    // line matches, the result is "(no row)", so the comparison fails with a readable text instead
    // of an empty one.
    auto row = [&lines](const QString &label) {
        for (const QString &line : lines) {
            // The value begins at column 22 unless the label fills the column. "Version" gives
            // max(22, 8) = 22, while "LinkOther (UpgradeURL)" has 22 characters and gives max(22,
            // 23) = 23, which skips the one space after it.
            if (line.startsWith(label + u' '))
                return line.mid(qMax(22, int(label.size()) + 1));
        }
        return QStringLiteral("(no row)");
    };
    QCOMPARE(row(QStringLiteral("Version")), u"1.2.1.0");
    QCOMPARE(row(QStringLiteral("LinkBuy")),
             u"https://store.example.com/buy?pid=7101&v=2.0&rnclid=T&cross_end_id=T&stid=S");
    // A label as wide as the column keeps its space.
    QCOMPARE(row(QStringLiteral("LinkOther (UpgradeURL)")),
             u"https://store.example.com/upgrade?pid=7101&v=2.0&rnclid=T&cross_end_id=T&stid=S");
    QCOMPARE(row(QStringLiteral("Pid")), u"7101");
    QCOMPARE(row(QStringLiteral("Agent information")), u"no");
    QCOMPARE(row(QStringLiteral("Languages")), u"br, cn, de, en, jp");
}

// Checks the JSON form for "cn", whose addresses differ from the English ones. No app version or
// track id is passed here, so the links come out as the plain addresses, with pid as their one
// parameter.
void tst_OkelInspect::inspectJson()
{
    const Run result = run(QStringLiteral(OKEL_INSPECT), QStringList { QStringLiteral("--json"), QStringLiteral("--language"),
                                                     QStringLiteral("cn"), QStringLiteral("--other"),
                                                     QStringLiteral("UpgradeURL") }
                                           + inBundle(sampleBundle));
    QCOMPARE(result.exitCode, 0);
    const QJsonObject root = parseJson(result.out);

    // Scripts rely on these keys.
    QStringList keys = root.keys();
    // QJsonObject::keys() returns the keys sorted, so this list is alphabetical and says nothing
    // about the order in the output. The comparison is exact: a key that is added fails it just as
    // one that is dropped does.
    QCOMPARE(keys, QStringList({ u"aboutText"_qs, u"channel"_qs, u"hasAgentInfo"_qs,
                                 u"languages"_qs, u"links"_qs, u"mainPid"_qs, u"otherKey"_qs,
                                 u"pid"_qs, u"plugin"_qs }));
    const QJsonObject plugin = root.value(u"plugin").toObject();
    QCOMPARE(plugin.keys(), QStringList({ u"className"_qs, u"file"_qs, u"iid"_qs, u"keys"_qs,
                                          u"version"_qs }));
    QCOMPARE(plugin.value(u"version").toString(), u"1.2.1.0");
    QCOMPARE(plugin.value(u"iid").toString(), u"Plugin.PublicLibrary.Module.OkelPlugin");

    const QJsonObject links = root.value(u"links").toObject();
    // The fourteen link names listed in dealerAndLintAgree plus LinkOther. A link kind added to
    // the output changes this number and that table together.
    QCOMPARE(links.size(), 15);
    QCOMPARE(links.value(u"LinkBuy").toString(), u"https://store.example.com/zh/buy?pid=7102");
    QCOMPARE(links.value(u"LinkOther").toString(),
             u"https://store.example.com/zh/upgrade?pid=7102");
    QCOMPARE(root.value(u"otherKey").toString(), u"UpgradeURL");
    QCOMPARE(root.value(u"pid").toString(), u"7102");
    QCOMPARE(root.value(u"mainPid").toString(), u"7100");
    QCOMPARE(root.value(u"channel").toString(), u"Website");
    QCOMPARE(root.value(u"aboutText").toString(), u"www.example.com/zh");
    // toBool() gives false for a missing key or a value of another type as well, so the type is
    // checked first; otherwise the comparison with false would pass without the key.
    QVERIFY(root.value(u"hasAgentInfo").isBool());
    QCOMPARE(root.value(u"hasAgentInfo").toBool(), false);
    QCOMPARE(root.value(u"languages").toArray(),
             QJsonArray({ u"br"_qs, u"cn"_qs, u"de"_qs, u"en"_qs, u"jp"_qs }));
}

// Each row names a file that cannot serve as the plug-in: one that does not exist, a library that
// is no plug-in, and a plug-in with a different root object. The last is repeated with --json to
// show that the error does not move into the JSON output.
void tst_OkelInspect::inspectErrors_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QStringList>("extra");

    QTest::newRow("missing file") << work.filePath(QStringLiteral("no-such-plugin.so"))
                                  << QStringList();
    QTest::newRow("plain shared library") << QStringLiteral(NOT_A_PLUGIN_FILE) << QStringList();
    QTest::newRow("another root object") << QStringLiteral(OTHER_PLUGIN_FILE) << QStringList();
    QTest::newRow("another root object, as JSON")
            << QStringLiteral(OTHER_PLUGIN_FILE) << QStringList({ QStringLiteral("--json") });
}

// Loading errors end with exit code 2, nothing on standard output and one line that names the
// file. That line is looked for in the whole of standard error, not just among toolLines, so a
// warning from Qt would fail the count too.
void tst_OkelInspect::inspectErrors()
{
    QFETCH(QString, plugin);
    QFETCH(QStringList, extra);
    const Run result = run(QStringLiteral(OKEL_INSPECT),
                           QStringList({ QStringLiteral("--plugin"), plugin }) + extra);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    const QStringList lines = result.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(plugin), qPrintable(lines.first()));
}

// Rows with an empty error expect silence on standard error. SAMPLE and BROKEN in the texts are
// placeholders, which the test function replaces by the Resources paths of the two bundles.
void tst_OkelInspect::inspectWithoutLanguage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // the tool's one line on standard error, if any

    // The line both forms of output must give when --language is absent. It lists the five codes
    // the sample bundle has data for, in the same order as the languages in inspectTable.
    const QString why = u"okel-inspect: no language set, so the dealer has no product data to "
                        "answer from; --language CODE sets one as a host does (data for br, cn, "
                        "de, en, jp)"_qs;
    QTest::newRow("table") << QStringList() << why;
    QTest::newRow("JSON") << QStringList { u"--json"_qs } << why;
    QTest::newRow("with a language") << QStringList { u"--language"_qs, u"en"_qs } << QString();
    // A language whose file is missing: every answer is empty, and the line says why.
    QTest::newRow("a language without its folder")
            << QStringList { u"--language"_qs, u"tw"_qs }
            << u"okel-inspect: no product data for \"tw\": the bundle dealer reads "
               "zh-Hant.lproj/InfoPlist.strings for \"tw\", which SAMPLE does not hold"_qs;
    // The row's own --bundle follows the one from inBundle and takes its place. In that bundle the
    // data sits in zh_CN.lproj, and the message must name both the folder "cn" is read from and
    // the one that is there instead.
    QTest::newRow("a language whose file is in a folder no code reads")
            << QStringList { u"--language"_qs, u"cn"_qs, u"--bundle"_qs, u"BROKEN"_qs }
            << u"okel-inspect: no product data for \"cn\": the bundle dealer reads "
               "zh-Hans.lproj/InfoPlist.strings for \"cn\", which BROKEN does not hold; "
               "zh_CN.lproj is there, which no language code reads"_qs;
}

// Without a language every answer is empty, and the tool says why.
void tst_OkelInspect::inspectWithoutLanguage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);

    // The last --bundle wins; SAMPLE and BROKEN stand for the bundles' Resources.
    QStringList all = inBundle(sampleBundle) + arguments;
    // An argument needs the bundle path itself, while the messages below name its
    // Contents/Resources folder. The same placeholder therefore expands to two different texts.
    all.replaceInStrings(u"BROKEN"_qs, brokenBundle);
    const Run result = run(QStringLiteral(OKEL_INSPECT), all);
    // Missing product data is a remark and no failure: the tool still prints its empty answers and
    // exits with 0.
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(toolLines(result.err),
             error.isEmpty() ? QStringList()
                             : QStringList { QString(error)
                                                     .replace(u"SAMPLE"_qs, sampleBundle + u"/Contents/Resources"_qs)
                                                     .replace(u"BROKEN"_qs, brokenBundle + u"/Contents/Resources"_qs) });
}

// One line per fault class in broken-bundle, each at its line.
void tst_OkelInspect::lintFindings()
{
    // The bundle is given as a relative path with dataDir as the working folder, so the paths in
    // the findings do not depend on where the temporary folder lies.
    const Run result = run(QStringLiteral(OKEL_INSPECT),
                           { QStringLiteral("lint"), QStringLiteral("--json"),
                             QStringLiteral("broken-bundle") },
                           dataDir);
    QCOMPARE(result.exitCode, 1);
    const QJsonObject root = parseJson(result.out);

    const QString resources = QStringLiteral("broken-bundle/Contents/Resources/");
    QStringList found;
    for (const QJsonValue &value : root.value(u"findings").toArray()) {
        const QJsonObject finding = value.toObject();
        QVERIFY(!finding.value(u"message").toString().isEmpty());
        const QJsonValue line = finding.value(u"line");
        // Flattens a finding to one string such as "en.lproj/InfoPlist.strings:5: error unquoted".
        // The prefix ends in a slash, so the finding on the Resources folder itself keeps its full
        // path, as in the last expected entry.
        found.append(QStringLiteral("%1:%2: %3 %4%5")
                             .arg(finding.value(u"file").toString().remove(resources),
                                  line.isNull() ? QStringLiteral("-")
                                                : QString::number(line.toInt()),
                                  finding.value(u"severity").toString(),
                                  finding.value(u"check").toString(),
                                  finding.value(u"summarized").toBool()
                                          ? QStringLiteral(" summarized") : QString()));
    }
    // The order is part of the check: files in order of their names, each file's findings by line,
    // then the finding on the bundle as a whole.
    const QStringList expected = {
        u"de.lproj/InfoPlist.strings:1: error utf16-without-bom"_qs,
        u"en.lproj/InfoPlist.strings:4: error unquoted summarized"_qs,
        u"en.lproj/InfoPlist.strings:5: error unquoted"_qs,
        u"en.lproj/InfoPlist.strings:6: error tab-beside-equals"_qs,
        u"en.lproj/InfoPlist.strings:7: error text-before-semicolon"_qs,
        u"en.lproj/InfoPlist.strings:8: error escaped-quote"_qs,
        u"en.lproj/InfoPlist.strings:9: error two-entries"_qs,
        u"en.lproj/InfoPlist.strings:10: error quote-in-trailing-comment"_qs,
        u"en.lproj/InfoPlist.strings:11: error multi-line-entry"_qs,
        u"en.lproj/InfoPlist.strings:13: error missing-semicolon"_qs,
        u"en.lproj/InfoPlist.strings:14: error near-miss-key"_qs,
        u"en.lproj/InfoPlist.strings:15: error near-miss-key"_qs,
        u"en.lproj/InfoPlist.strings:16: warning has-agent-value"_qs,
        u"en.lproj/InfoPlist.strings:17: warning unopened-scheme"_qs,
        u"en.lproj/InfoPlist.strings:18: warning empty-link"_qs,
        u"en.lproj/InfoPlist.strings:20: warning duplicate-key"_qs,
        u"en.lproj/InfoPlist.strings:21: note other-link"_qs,
        u"en.lproj/InfoPlist.strings:22: warning commented-entry"_qs,
        u"en.lproj/InfoPlist.strings:23: warning backslash-escape"_qs,
        u"en.lproj/InfoPlist.strings:24: warning no-query"_qs,
        u"en.lproj/InfoPlist.strings:25: note other-link"_qs,
        u"en.lproj/InfoPlist.strings:26: note unquoted"_qs,
        u"es.lproj/InfoPlist.strings:1: error binary-plist"_qs,
        u"fr.lproj/InfoPlist.strings:6: warning invalid-utf8"_qs,
        u"ru.lproj/InfoPlist.strings:1: error xml-plist"_qs,
        u"sv.lproj:-: warning unread-folder"_qs,
        u"zh_CN.lproj:-: warning unread-folder"_qs,
        u"broken-bundle/Contents/Resources:-: note other-uses"_qs,
    };
    QCOMPARE(found, expected);
    QCOMPARE(root.value(u"errors").toInt(), 13);
    QCOMPARE(root.value(u"warnings").toInt(), 10);
    QCOMPARE(root.value(u"notes").toInt(), 4);

    // The files the dealer reads nothing from, and what they were taken for.
    QHash<QString, QString> encodings;
    for (const QJsonValue &value : root.value(u"files").toArray()) {
        const QJsonObject file = value.toObject();
        encodings.insert(file.value(u"file").toString().remove(resources),
                         file.value(u"encoding").toString());
        // Entries are possible in just two of the reported encodings. A file that is "not UTF-8"
        // is one of them, as fr.lproj gets a mere warning; for the others the list of entries must
        // be empty.
        if (file.value(u"encoding").toString() != u"UTF-8"
            && file.value(u"encoding").toString() != u"not UTF-8")
            QCOMPARE(file.value(u"entries").toArray().size(), 0);
    }
    QCOMPARE(encodings.value(u"de.lproj/InfoPlist.strings"_qs), u"UTF-16LE without byte-order mark");
    QCOMPARE(encodings.value(u"es.lproj/InfoPlist.strings"_qs), u"binary property list");
    QCOMPARE(encodings.value(u"fr.lproj/InfoPlist.strings"_qs), u"not UTF-8");
    QCOMPARE(encodings.value(u"ru.lproj/InfoPlist.strings"_qs), u"XML property list");
}

// The compiler's form, which editors and CI turn into annotations.
void tst_OkelInspect::lintTextForm()
{
    // Uses the same bundle as lintFindings but the default form, so the two tests together show
    // that both forms agree on what is counted.
    const Run result = run(QStringLiteral(OKEL_INSPECT),
                           { QStringLiteral("lint"), QStringLiteral("broken-bundle") },
                           dataDir);
    QCOMPARE(result.exitCode, 1);
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.at(1),
             u"broken-bundle/Contents/Resources/en.lproj/InfoPlist.strings:5: error: "
             "the value is not in double quotes; Apple's tools accept that form, the dealer does "
             "not and skips the line: write \"HomeString\" = \"www.example.com\"; [unquoted]");
    QCOMPARE(lines.last(), u"13 errors, 10 warnings, 4 notes in 7 files");
    // The summary is left out of the loop, since it is the one line that does not begin with the
    // path given on the command line.
    for (const QString &line : lines.mid(0, lines.size() - 1))
        QVERIFY2(line.startsWith(u"broken-bundle/Contents/Resources"), qPrintable(line));
}

// The SARIF log holds what the text lines say, finding for finding; the
// annotations encode what the workflow commands give a meaning to.
void tst_OkelInspect::lintReportForms()
{
    // The text output is the reference. The SARIF results are turned back into text lines and
    // compared with it, so a finding that is missing, extra or moved in one of the forms shows up.
    const Run text = run(QStringLiteral(OKEL_INSPECT),
                         { QStringLiteral("lint"), QStringLiteral("broken-bundle") }, dataDir);
    const Run sarif = run(QStringLiteral(OKEL_INSPECT),
                          { QStringLiteral("lint"), QStringLiteral("--format"), QStringLiteral("sarif"),
                            QStringLiteral("broken-bundle") },
                          dataDir);
    QCOMPARE(sarif.exitCode, text.exitCode);
    QJsonObject run0;
    QStringList ruleIds;
    QString fault;
    // readSarifRun checks the log's outer shape and hands back its run and the rule ids in the
    // order of their index. On failure its explanation becomes the test's message.
    QVERIFY2(readSarifRun(sarif.out, &run0, &ruleIds, &fault), qPrintable(fault));
    QStringList fromSarif;
    for (const QJsonValue &result : run0.value(u"results").toArray()) {
        // A result names its rule twice, by id and by position in the rule list, and both must
        // lead to the same rule. value() yields an empty string for an index out of range, so a
        // bad index fails here without an assertion in QStringList.
        QCOMPARE(ruleIds.value(result[u"ruleIndex"].toInt()), result[u"ruleId"].toString());
        const QJsonValue location = result[u"locations"][0][u"physicalLocation"];
        // The location is a URI with percent escapes, while the text form prints the plain path,
        // so it is decoded before the two are compared.
        QString line = QUrl::fromPercentEncoding(
                location[u"artifactLocation"][u"uri"].toString().toUtf8());
        // Without a region the chain of lookups ends in an undefined value, whose toInt() is 0.
        // Such a finding belongs to a folder or a whole bundle and gets no ":line", just as in the
        // text form.
        if (location[u"region"][u"startLine"].toInt() > 0)
            line += u':' + QString::number(location[u"region"][u"startLine"].toInt());
        const QString level = result[u"level"].toString();
        // Rebuilds "path:line: level: message [check]", the form of the text lines. This works
        // because the SARIF level and the severity in the text use the same words.
        line += u": "_qs + level + u": "_qs + result[u"message"][u"text"].toString() + u" ["_qs
                + result[u"ruleId"].toString() + u']';
        fromSarif.append(line);
    }
    QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    lines.removeLast(); // the summary
    QVERIFY(lines.size() > 10);
    // Compared as lists, so the results must also come in the order of the text lines.
    QCOMPARE(fromSarif, lines);

#if defined(Q_OS_WIN)
    QSKIP("a colon and a line feed cannot stand in a Windows file name");
#else
    // A folder whose name holds % and a line feed, in a bundle whose path
    // holds the properties' separators.
    QTemporaryDir dir;
    const QString resources = dir.filePath(u"B:1,2.app/Contents/Resources"_qs);
    // Both folders hold the same valid file, so the one remark to expect is about the folder name
    // that has no language code.
    for (const QString &folder : { u"en.lproj"_qs, u"x%\ny.lproj"_qs }) {
        QVERIFY(QDir().mkpath(resources + u'/' + folder));
        QFile file(resources + u'/' + folder + u"/InfoPlist.strings"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("\"pid\" = \"1\";\n") > 0);
    }
    const Run github = run(QStringLiteral(OKEL_INSPECT),
                           { QStringLiteral("lint"), QStringLiteral("--format"),
                             QStringLiteral("github"), u"B:1,2.app"_qs },
                           dir.path());
    QCOMPARE(github.exitCode, 0);
    // The two parts of an annotation are escaped differently. In the file property ":" and ","
    // become %3A and %2C, because they separate properties; in the message "%" and the line feed
    // become %25 and %0A, while its comma stays. An unescaped line feed would split the notice and
    // give a third line here.
    QCOMPARE(github.out.split(u'\n', Qt::SkipEmptyParts),
             QStringList({ u"::notice file=B%3A1%2C2.app/Contents/Resources,title=no-language-code::"
                           "the dealer has no language code for x%25%0Ay.lproj, so it never opens "
                           "its file"_qs,
                           u"0 errors, 0 warnings, 1 note in 2 files"_qs }));
#endif
}

// The rows pin down the exit code: 0 without errors, 1 for errors or, with --strict, for warnings,
// and 2 for a path that cannot be read or a wrong command line. An empty lastLine means that
// nothing at all is printed on standard output.
void tst_OkelInspect::lintExitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lastLine");

    const QString bundle = QStringLiteral("sample-bundle");
    const QString warnings = QStringLiteral("lint/warnings.strings");
    QTest::newRow("sample bundle is clean")
            << QStringList({ bundle }) << 0 << u"0 errors, 0 warnings, 5 notes in 5 files"_qs;
    // A Resources folder may be named in place of its bundle and must give the same counts.
    QTest::newRow("its Resources folder")
            << QStringList({ bundle + QStringLiteral("/Contents/Resources") }) << 0
            << u"0 errors, 0 warnings, 5 notes in 5 files"_qs;
    QTest::newRow("warnings only") << QStringList({ warnings }) << 0
                                   << u"0 errors, 4 warnings, 0 notes in 1 file"_qs;
    // The counts are those of the row before; --strict changes the exit code alone and does not
    // turn warnings into errors in the summary.
    QTest::newRow("warnings with --strict") << QStringList({ QStringLiteral("--strict"), warnings })
                                            << 1 << u"0 errors, 4 warnings, 0 notes in 1 file"_qs;
    QTest::newRow("expected languages present")
            << QStringList({ QStringLiteral("--expect"), QStringLiteral("en,cn,jp,br"), bundle })
            << 0 << u"0 errors, 0 warnings, 5 notes in 5 files"_qs;
    // The missing "tw" adds one error to the counts of the clean bundle, and that error makes the
    // exit code 1 without --strict.
    QTest::newRow("expected language missing")
            << QStringList({ QStringLiteral("--expect"), QStringLiteral("en,tw"), bundle }) << 1
            << u"1 error, 0 warnings, 5 notes in 5 files"_qs;
    // Nothing read, nothing found: the line on standard error is all there is.
    QTest::newRow("missing path") << QStringList({ QStringLiteral("no-such-bundle") })
                                  << 2 << QString();
    // Code 2 takes precedence over the 1 that the errors alone would give, yet the report on the
    // readable bundle is still printed in full.
    QTest::newRow("missing path beside errors")
            << QStringList({ QStringLiteral("broken-bundle"),
                             QStringLiteral("no-such-bundle") })
            << 2 << u"13 errors, 10 warnings, 4 notes in 7 files"_qs;
    // This "lint" is the folder of fixtures below dataDir and has the name of the subcommand by
    // chance. It exists but is neither a bundle nor one of the other accepted kinds of path.
    QTest::newRow("folder without bundle")
            << QStringList({ QStringLiteral("lint") }) << 2 << QString();
    // The path ends in a slash on purpose: the folder must be recognised by its .lproj suffix all
    // the same.
    QTest::newRow("one .lproj folder")
            << QStringList({ bundle + QStringLiteral("/Contents/Resources/en.lproj/") }) << 0
            << u"0 errors, 0 warnings, 1 note in 1 file"_qs;
    QTest::newRow(".lproj folder no code reads")
            << QStringList({ QStringLiteral("--strict"),
                             QStringLiteral("broken-bundle/Contents/Resources/sv.lproj") })
            << 1 << u"0 errors, 1 warning, 0 notes in 1 file"_qs;
    QTest::newRow(".lproj folder without its file")
            << QStringList({ work.filePath(QStringLiteral("Empty/en.lproj")) }) << 2 << QString();
    QTest::newRow("unknown expected code")
            << QStringList({ QStringLiteral("--expect"), QStringLiteral("xx"), bundle }) << 2
            << QString();
    // The rows from here to "unknown form" are errors in the command line. They are found before
    // anything is linted, so there is no summary even though the bundle itself can be read.
    QTest::newRow("--dry-run without --fix")
            << QStringList({ QStringLiteral("--dry-run"), bundle }) << 2 << QString();
    QTest::newRow("--dry-run with --json")
            << QStringList({ QStringLiteral("--fix"), QStringLiteral("--dry-run"),
                             QStringLiteral("--json"), bundle })
            << 2 << QString();
    QTest::newRow("--dry-run with --format sarif")
            << QStringList({ QStringLiteral("--fix"), QStringLiteral("--dry-run"),
                             QStringLiteral("--format"), QStringLiteral("sarif"), bundle })
            << 2 << QString();
    QTest::newRow("unknown form")
            << QStringList({ QStringLiteral("--format"), QStringLiteral("xml"), bundle }) << 2
            << QString();
    QTest::newRow("annotations of a clean bundle")
            << QStringList({ QStringLiteral("--format"), QStringLiteral("github"), bundle }) << 0
            << u"0 errors, 0 warnings, 5 notes in 5 files"_qs;
}

// Runs a row in dataDir, to which the relative paths of the rows refer, and checks exit code, last
// line and standard error together.
void tst_OkelInspect::lintExitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, lastLine);
    const Run result = run(QStringLiteral(OKEL_INSPECT), QStringList({ QStringLiteral("lint") })
                                   + arguments, dataDir);
    QCOMPARE(result.exitCode, exitCode);
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    // last() must not be called on an empty list, and a row that expects no output has an empty
    // lastLine, so the empty case is mapped to an empty string.
    QCOMPARE(lines.isEmpty() ? QString() : lines.last(), lastLine);
    // A path that cannot be read is named in one line of its own.
    if (exitCode == 2)
        QCOMPARE(toolLines(result.err).size(), 1);
    else
        QCOMPARE(result.err, QString());
}

// The lint's entries are what the dealer loads: the same files, both readings.
void tst_OkelInspect::dealerAndLintAgree()
{
    // The same folder as brokenBundle, written out because the lint takes it as a path and the
    // inspect run below takes it through --bundle.
    const QString bundle = work.filePath(QStringLiteral("Broken.app"));
    const Run lint = run(QStringLiteral(OKEL_INSPECT), { QStringLiteral("lint"), QStringLiteral("--json"), bundle });
    QCOMPARE(lint.exitCode, 1);
    const QJsonObject report = parseJson(lint.out);
    const QJsonArray files = report.value(u"files").toArray();
    // Keys of the form "file:line" for lines the dealer is expected to skip. The loop over the
    // entries uses it to show that no line is reported both as skipped and as read.
    QSet<QString> errorLines;
    for (const QJsonValue &value : report.value(u"findings").toArray()) {
        const QJsonObject finding = value.toObject();
        // A near miss is read, under a key that fills nothing.
        if (finding.value(u"severity").toString() == u"error"
            && finding.value(u"check").toString() != u"near-miss-key")
            errorLines.insert(finding.value(u"file").toString() + u':'
                              + QString::number(finding.value(u"line").toInt()));
    }

    // Maps the folder name without its suffix to the language code that reads it. A folder not
    // listed here is passed over in the comparison, ru.lproj among them.
    const QHash<QString, QString> codes = {
        { u"en"_qs, u"en"_qs }, { u"de"_qs, u"de"_qs }, { u"fr"_qs, u"fr"_qs },
        { u"es"_qs, u"es"_qs }, { u"it"_qs, u"it"_qs }, { u"nl"_qs, u"nl"_qs },
    };
    // Maps a key in the string file to the name of the link it fills in the JSON output. A key
    // that is neither here nor among the special names below is treated as another link.
    const QHash<QString, QString> linkNames = {
        { u"InstallURL"_qs, u"LinkInstalled"_qs }, { u"UpdateURL"_qs, u"LinkUpdated"_qs },
        { u"HomeURL"_qs, u"LinkSiteHome"_qs }, { u"ProductURL"_qs, u"LinkProductHome"_qs },
        { u"BuyURL"_qs, u"LinkBuy"_qs }, { u"RegisterURL"_qs, u"LinkThanksRegister"_qs },
        { u"GuideURL"_qs, u"LinkProductGuide"_qs }, { u"HelpOnlineURL"_qs, u"LinkSupport"_qs },
        { u"CustomerServiceURL"_qs, u"LinkCustomerCenter"_qs },
        { u"RegisterQueryURL"_qs, u"LinkRegisterQuery"_qs },
        { u"OrderFaqURL"_qs, u"LinkOrderFaq"_qs },
        { u"AccountCenterURL"_qs, u"LinkAccountCenter"_qs },
        { u"TermsServiceURL"_qs, u"LinkTermsService"_qs },
        { u"PrivacyPolicyURL"_qs, u"LinkPrivacyPolicy"_qs },
    };

    // Counts the files actually compared. The check after the loop needs it, because a report
    // without the expected files would otherwise pass with nothing compared.
    int compared = 0;
    for (const QJsonValue &value : files) {
        const QJsonObject file = value.toObject();
        // chopped(6) takes off ".lproj", so "en.lproj" becomes "en".
        const QString folder = QFileInfo(file.value(u"file").toString()).dir().dirName().chopped(6);
        if (!codes.contains(folder))
            continue; // sv.lproj and zh_CN.lproj: no code reads them
        ++compared;

        // What the entries make of a dealer that starts afresh.
        QJsonObject links;
        // The dealer's JSON lists a link even when it is empty. The expected object starts with
        // each name set to an empty string, or files that leave links out would differ in their
        // keys.
        for (const QString &name : linkNames)
            links.insert(name, QString());
        // These are the answers of a dealer that has read nothing, with "SEO" as the channel when
        // no ChannelString is given. For de.lproj and es.lproj the lint reports no entries, so the
        // dealer must answer with exactly these.
        QString pid, mainPid, about, channel = QStringLiteral("SEO"), otherKey, otherValue;
        bool agent = false;
        for (const QJsonValue &entryValue : file.value(u"entries").toArray()) {
            const QJsonObject entry = entryValue.toObject();
            const QString key = entry.value(u"key").toString();
            const QString text = entry.value(u"value").toString();
            // A line the lint calls unread holds no entry.
            QVERIFY(!errorLines.contains(file.value(u"file").toString() + u':'
                                         + QString::number(entry.value(u"line").toInt())));
            // Entries are applied in file order, so a later duplicate replaces an earlier value.
            // HasAgent is the exception: once a "1" has been seen, a later value does not take it
            // back.
            if (key == u"HasAgent")
                agent = agent || text == u"1";
            else if (key == u"pid")
                pid = text;
            else if (key == u"MainPid")
                mainPid = text;
            else if (key == u"HomeString")
                about = text;
            else if (key == u"ChannelString")
                channel = text;
            else if (linkNames.contains(key))
                links.insert(linkNames.value(key), text);
            else
                otherKey = key;
        }
        // --other asks for a single key, so the last unknown key of the file stands for the rest.
        // A key given more than once ends with its last value, as this pass runs to the end.
        for (const QJsonValue &entryValue : file.value(u"entries").toArray()) {
            if (entryValue.toObject().value(u"key").toString() == otherKey)
                otherValue = entryValue.toObject().value(u"value").toString();
        }
        links.insert(u"LinkOther"_qs, otherValue);

        // Asks the dealer for the language of this file in a new process, so nothing loaded for
        // one language can carry over into the answers for the next.
        const Run inspect = run(QStringLiteral(OKEL_INSPECT), QStringList { QStringLiteral("--json"),
                                                          QStringLiteral("--language"),
                                                          codes.value(folder), QStringLiteral("--other"),
                                                          otherKey }
                                                + inBundle(brokenBundle));
        QCOMPARE(inspect.exitCode, 0);
        const QJsonObject dealer = parseJson(inspect.out);
        // Compares the whole object, with LinkOther among the names, so a value stored under the
        // wrong link fails as well as one that is missing.
        QCOMPARE(dealer.value(u"links").toObject(), links);
        QCOMPARE(dealer.value(u"pid").toString(), pid);
        QCOMPARE(dealer.value(u"mainPid").toString(), mainPid);
        QCOMPARE(dealer.value(u"aboutText").toString(), about);
        QCOMPARE(dealer.value(u"channel").toString(), channel);
        QCOMPARE(dealer.value(u"hasAgentInfo").toBool(), agent);
    }
    // Six files have to take part: en, de, fr, es, it and nl, the last two being those
    // initTestCase adds.
    QCOMPARE(compared, codes.size());
}

// Files the dealer never reads are errors at once: the lint neither opens a
// FIFO or a device nor reads a file above the size limit.
void tst_OkelInspect::lintFileKinds()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs and device links are made with POSIX calls");
#else
    // Builds a bundle with one ordinary file and three that must be refused: a FIFO, a link to a
    // device and a file that is too large.
    const QString resources = work.filePath(QStringLiteral("Kinds.app/Contents/Resources"));
    for (const char *folder : { "de", "en", "fr", "it" })
        QVERIFY(QDir().mkpath(resources + u'/' + QLatin1String(folder) + QStringLiteral(".lproj")));
    auto file = [&resources](const char *folder) {
        return resources + u'/' + QLatin1String(folder) + QStringLiteral(".lproj/InfoPlist.strings");
    };
    QFile en(file("en"));
    QVERIFY(en.open(QIODevice::WriteOnly) && en.write("\"pid\" = \"1\";\n") > 0);
    // Closing writes out Qt's buffer; without it the tool could find the file still empty.
    en.close();
    // No process writes to this FIFO, so a plain open for reading would block and the run would
    // hang. The result below can come about only if the tool looks at the kind of file first.
    QCOMPARE(mkfifo(QFile::encodeName(file("de")).constData(), 0600), 0);
    // /dev/zero has no end, so the link has to be refused by the kind of file it leads to; reading
    // up to an end of file would not finish.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file("fr")));
    QFile large(file("it"));
    // 4 * 1024 * 1024 + 1 is 4194305 bytes, one more than the limit. resize() sets the length
    // without writing the contents.
    QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(4 * 1024 * 1024 + 1));
    large.close();

    const Run result = run(QStringLiteral(OKEL_INSPECT),
                           { QStringLiteral("lint"), QStringLiteral("--json"), QStringLiteral("--expect"),
                             QStringLiteral("en,de"), work.filePath(QStringLiteral("Kinds.app")) });
    QCOMPARE(result.exitCode, 1);
    const QJsonObject root = parseJson(result.out);
    QStringList found;
    for (const QJsonValue &value : root.value(u"findings").toArray()) {
        const QJsonObject finding = value.toObject();
        found.append(QStringLiteral("%1 %2 %3").arg(finding.value(u"file").toString().remove(resources),
                                                    finding.value(u"severity").toString(),
                                                    finding.value(u"check").toString()));
    }
    // The folder de.lproj exists, but its FIFO does not count as a language, so --expect reports
    // it missing as well. That finding is on the Resources folder itself; removing the whole path
    // leaves an empty name, hence the leading space.
    QCOMPARE(found, QStringList({ u"/de.lproj/InfoPlist.strings error not-a-file"_qs,
                                  u"/fr.lproj/InfoPlist.strings error not-a-file"_qs,
                                  u"/it.lproj/InfoPlist.strings error too-large"_qs,
                                  u" error missing-language"_qs }));
    // Only en.lproj is listed as a file that was read; the three refused ones appear among the
    // findings alone.
    QCOMPARE(root.value(u"files").toArray().size(), 1);

    // The same for a FIFO named on the command line.
    const Run fifo = run(QStringLiteral(OKEL_INSPECT), { QStringLiteral("lint"), file("de") });
    QCOMPARE(fifo.exitCode, 1);
    QVERIFY2(fifo.out.contains(u"[not-a-file]"), qPrintable(fifo.out));
#endif
}

// Real bundles are mostly Apple's keys and document types in syntax the
// dealer skips: by default only what can matter to a host gets a line, and
// the bundle is judged as the dealer reads it. Each row: the findings shown,
// as "path below the working folder: severity [check]".
void tst_OkelInspect::lintWhatMatters_data()
{
    // An empty folder means dataDir itself; the other rows run in dataDir/lint to keep their paths
    // short.
    QTest::addColumn<QString>("folder"); // the working folder, below the test data
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("findings");

    const QString apple = QStringLiteral("apple-style-bundle");
    const QString resources = apple + QStringLiteral("/Contents/Resources/");
    QTest::newRow("Apple-style bundle: its one summary note")
            << QString() << QStringList({ apple }) << 0
            << QStringList({ apple + u"/Contents/Resources: note [other-uses]"_qs });
    // --strict raises the exit code for warnings but not for notes, so a bundle with a single note
    // still passes.
    QTest::newRow("Apple-style bundle, strict")
            << QString() << QStringList({ u"--strict"_qs, apple }) << 0
            << QStringList({ apple + u"/Contents/Resources: note [other-uses]"_qs });
    QTest::newRow("other tools' links are notes, a guessed key gets the dealer's")
            << u"lint"_qs << QStringList({ u"--strict"_qs, u"Sparkle.app/Contents/Resources/en.lproj/InfoPlist.strings"_qs }) << 0
            << QStringList({ u"Sparkle.app/Contents/Resources/en.lproj/InfoPlist.strings:3: note [unquoted]"_qs,
                             u"Sparkle.app/Contents/Resources/en.lproj/InfoPlist.strings:4: note [text-before-semicolon]"_qs,
                             u"Sparkle.app/Contents/Resources/en.lproj/InfoPlist.strings:6: note [other-link]"_qs,
                             u"Sparkle.app/Contents/Resources/en.lproj/InfoPlist.strings: note [other-uses]"_qs });
    // A warning about an unread folder is given for sv.lproj, but folders whose language the
    // dealer already reads from another folder stay silent, and those without a language code
    // share one note on the bundle. None of this is an error, so the exit code is 0.
    QTest::newRow("folders beside the one the dealer reads are quiet; no code: one line")
            << u"lint"_qs << QStringList({ u"Folders.app"_qs }) << 0
            << QStringList({ u"Folders.app/Contents/Resources/sv.lproj: warning [unread-folder]"_qs,
                             u"Folders.app/Contents/Resources: note [no-language-code]"_qs });

    const QString legacy = QStringLiteral("Legacy.app/Contents/Resources");
    // With no folder the dealer reads, the bundle would give a host nothing. That is an error of
    // its own, beside the warnings for the folders that are there.
    QTest::newRow("only Base.lproj and English.lproj: the dealer reads nothing")
            << u"lint"_qs << QStringList({ u"Legacy.app"_qs }) << 1
            << QStringList({ legacy + u"/Base.lproj: warning [unread-folder]"_qs,
                             legacy + u"/English.lproj: warning [unread-folder]"_qs,
                             legacy + u": error [no-strings]"_qs });
    // Compared with the row above, --all adds the four findings inside the two unread folders. The
    // exit code was 1 already because of the missing strings.
    QTest::newRow("the same with --all, the lines of unread folders too")
            << u"lint"_qs << QStringList({ u"--all"_qs, u"Legacy.app"_qs }) << 1
            << QStringList({ legacy + u"/Base.lproj: warning [unread-folder]"_qs,
                             legacy + u"/Base.lproj/InfoPlist.strings:2: error [unquoted]"_qs,
                             legacy + u"/English.lproj: warning [unread-folder]"_qs,
                             legacy + u"/English.lproj/InfoPlist.strings:2: error [unquoted]"_qs,
                             legacy + u"/English.lproj/InfoPlist.strings:3: error [unquoted]"_qs,
                             legacy + u"/English.lproj/InfoPlist.strings:5: error "
                                      "[text-before-semicolon]"_qs,
                             legacy + u": error [no-strings]"_qs });
    QTest::newRow("only a language outside the table")
            << u"lint"_qs << QStringList({ u"Danish.app"_qs }) << 1
            << QStringList({ u"Danish.app/Contents/Resources: note [no-language-code]"_qs,
                             u"Danish.app/Contents/Resources: error [no-strings]"_qs });
    QTest::newRow("a line break written as \\n in a dealer key")
            << u"lint"_qs << QStringList({ u"escapes.strings"_qs }) << 0
            << QStringList({ u"escapes.strings:1: warning [backslash-escape]"_qs,
                             u"escapes.strings: note [other-uses]"_qs });
}

// Reduces each printed line to path, severity and check name, so rows do not repeat the wording of
// the messages.
void tst_OkelInspect::lintWhatMatters()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, findings);
    const Run result = run(QStringLiteral(OKEL_INSPECT), QStringList({ QStringLiteral("lint") })
                                   + arguments, folder.isEmpty() ? dataDir : dataDir + u'/' + folder);
    QCOMPARE(result.exitCode, exitCode);
    QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    lines.removeLast(); // the counts
    QStringList found;
    for (const QString &line : std::as_const(lines)) {
        // "file[:line]: severity: message [check]"
        const qsizetype severity = line.indexOf(QRegularExpression(u": (error|warning|note): "_qs));
        // The position must be greater than 0, as a line has to start with a path before its
        // severity.
        QVERIFY2(severity > 0, qPrintable(line));
        // For "escapes.strings:1: warning: ... [backslash-escape]" the severity is found at index
        // 17. left(17) gives "escapes.strings:1", the text from index 19 up to its first colon is
        // "warning", and the last " [" starts the check name. The last one is taken because a
        // message may contain brackets itself.
        found.append(line.left(severity) + QStringLiteral(": ")
                     + line.mid(severity + 2).section(u':', 0, 0) + u' '
                     + line.mid(line.lastIndexOf(u" [") + 1));
    }
    QCOMPARE(found, findings);
}

// --all lists what the default run sums up, as it was before the summing: the
// same findings, none marked summarized, and no note counting them.
void tst_OkelInspect::lintAllShowsEverything()
{
    // One bundle that fails by default and one that passes, so that the equality is shown in both
    // situations.
    for (const char *bundle : { "broken-bundle", "apple-style-bundle" }) {
        const QString path = QString::fromLatin1(bundle);
        // Runs the lint with the given options and returns its exit code with the findings in
        // comparable form: the summarized mark is removed, and the summary note is dropped on
        // request, since only the default run has it.
        auto findings = [&path](const QStringList &options, bool dropSummary) {
            const Run result = run(QStringLiteral(OKEL_INSPECT),
                                   QStringList({ QStringLiteral("lint"), QStringLiteral("--json") })
                                           + options + QStringList({ path }),
                                   dataDir);
            QJsonArray kept;
            for (const QJsonValue &value : parseJson(result.out).value(u"findings").toArray()) {
                QJsonObject finding = value.toObject();
                if (dropSummary && finding.value(u"check").toString() == u"other-uses")
                    continue;
                // The mark tells the two runs apart by design; with it left in, findings that are
                // otherwise equal would not compare equal.
                finding.remove(u"summarized"_qs);
                kept.append(finding);
            }
            return std::make_pair(result.exitCode, kept);
        };
        const auto quiet = findings({}, true);
        const auto all = findings({ QStringLiteral("--all") }, false);
        QCOMPARE(all.second, quiet.second);
        // With --all the summarized errors count, so the Apple-style bundle also ends with 1,
        // although its default run in lintWhatMatters ends with 0.
        QCOMPARE(all.first, 1);
    }

    // The counts of --all take in every finding.
    const Run all = run(QStringLiteral(OKEL_INSPECT),
                        { QStringLiteral("lint"), QStringLiteral("--all"),
                          QStringLiteral("apple-style-bundle") },
                        dataDir);
    QCOMPARE(all.exitCode, 1);
    QVERIFY2(all.out.endsWith(u"25 errors, 0 warnings, 9 notes in 3 files\n"), qPrintable(all.out));
}

// A path that cannot be read is in the JSON too, with its reason, and counted.
void tst_OkelInspect::lintUnreadablePaths()
{
    // One readable bundle between the options and two paths that fail for different reasons. Their
    // order matters, since the report must list the unreadable paths in the order given.
    QStringList arguments = { QStringLiteral("lint"), QStringLiteral("--json"),
                              QStringLiteral("sample-bundle"),
                              QStringLiteral("no-such-bundle"),
                              QStringLiteral("lint") };
    QStringList expected = { u"no-such-bundle: no such file or folder"_qs,
                             u"lint: not a bundle, a Resources folder, a .lproj folder or a "
                             ".strings file"_qs };
#ifdef Q_OS_UNIX
    // root reads any file, whatever its mode.
    if (geteuid() != 0) {
        // Made here and not in dataDir, so that a file nobody may read does not get in the way of
        // tests that copy or lint the shared fixtures.
        const QString locked = work.filePath(QStringLiteral("locked.strings"));
        QFile file(locked);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("\"pid\" = \"1\";\n") > 0);
        file.close();
        // An empty set of permissions is mode 0000, so even the owner's open fails. The reason
        // expected for it is the system's own text for that error.
        QVERIFY(file.setPermissions(QFileDevice::Permissions()));
        arguments.append(locked);
        expected.append(locked + u": Permission denied"_qs);
    }
#endif
    const Run result = run(QStringLiteral(OKEL_INSPECT), arguments, dataDir);
    QCOMPARE(result.exitCode, 2);
    const QJsonObject root = parseJson(result.out);
    QStringList found;
    for (const QJsonValue &value : root.value(u"unreadablePaths").toArray()) {
        found.append(value.toObject().value(u"path").toString() + QStringLiteral(": ")
                     + value.toObject().value(u"reason").toString());
    }
    // The expected list grows with the arguments, so the same comparison and counts hold for root,
    // with two entries, and for other users on Unix, with three.
    QCOMPARE(found, expected);
    QCOMPARE(root.value(u"unreadable").toInt(), expected.size());
    QCOMPARE(toolLines(result.err).size(), expected.size());
    // The bundle that could be read is reported all the same.
    QCOMPARE(root.value(u"files").toArray().size(), 5);
}

// Keys and values of the files reach the terminal with their control
// characters written out.
void tst_OkelInspect::lintEscapesControlCharacters()
{
    // The key ends in "URL", so the lint reports it as another link and quotes it in the message;
    // that brings the escape character to the output in the first place.
    const QString path = work.filePath(QStringLiteral("control.strings"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("\"Shop\x1b[2JURL\" = \"https://shop.example.com/\";\n") > 0);
    file.close();
    const Run text = run(QStringLiteral(OKEL_INSPECT), { QStringLiteral("lint"), path });
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(!text.out.contains(QChar(0x1b)), qPrintable(text.out));
    // In this C++ literal the backslash is doubled, so the text looked for holds the four visible
    // characters \x1b and no control character.
    QVERIFY2(text.out.contains(u"\"Shop\\x1b[2JURL\" is stored as another link"), qPrintable(text.out));

    // JSON keeps the key as it is, in its own escaping.
    const Run json = run(QStringLiteral(OKEL_INSPECT),
                         { QStringLiteral("lint"), QStringLiteral("--json"), path });
    const QJsonArray entries =
            parseJson(json.out).value(u"files").toArray().first().toObject().value(u"entries").toArray();
    // parseJson undoes JSON's escaping, so the key compared here must again hold the real escape
    // character, as the file does.
    QCOMPARE(entries.first().toObject().value(u"key").toString(), u"Shop\x1b[2JURL");
}

namespace {

// What a rewrite of a file can be recognised by: its bytes, its modification time and its
// permissions. The time is the part that reveals a rewrite with the same contents.
struct FileState
{
    QByteArray bytes;
    QDateTime modified;
    QFileDevice::Permissions permissions;

    // Used for single files in lintFix and, through QHash's own comparison, for whole folders in
    // lintFixDryRun.
    bool operator==(const FileState &other) const
    {
        return bytes == other.bytes && modified == other.modified
                && permissions == other.permissions;
    }
};

// Every file of a folder, by path. The first time, each is set to an old
// modification time, so that a rewrite shows whatever the file system's
// time granularity.
QHash<QString, FileState> fileStates(const QString &root, bool age = false)
{
    // The keys are paths below root as the iterator gives them, so two calls can be compared when
    // both get the same root string.
    QHash<QString, FileState> states;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be read is left out of the result, so callers that count files also
        // notice one that became unreadable.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Setting the time needs an open file and has to come before the state is recorded below,
        // so that the stored time is the old one. The call made after the tool has run must leave
        // age off, or the sign of a rewrite would be wiped out.
        if (age)
            file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC),
                             QFileDevice::FileModificationTime);
        states.insert(path, { file.readAll(), QFileInfo(path).lastModified(), file.permissions() });
    }
    return states;
}

// The checks that --fix is expected to clear in the fixtures. lintFix allows them to remain in its
// second lint just for entries that are notes or summarized.
const QStringList fixableChecks = { u"unquoted"_qs, u"missing-semicolon"_qs,
                                    u"utf16-without-bom"_qs };

} // namespace

// For each bundle: the exit code, how many findings are fixed, the tool's line for each changed
// file, and then the same data seen twice, as entries of a new lint and as answers of the dealer.
void tst_OkelInspect::lintFix_data()
{
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("fixes");
    QTest::addColumn<QStringList>("fixed");   // "folder: fixes", as stderr says
    QTest::addColumn<QStringList>("entries"); // "folder line key value", read once fixed
    QTest::addColumn<QStringList>("answers"); // "code field value", from the plug-in

    // The three fixes are one mark in de.lproj and one pair of quotes and one semicolon in
    // en.lproj. Other errors of that bundle have no automatic fix, so the exit code stays 1.
    QTest::newRow("broken bundle: a mark, quotes, a semicolon; the rest stays")
            << u"broken-bundle"_qs << 1 << 3
            << QStringList({ u"de.lproj: fixed 1 utf16-without-bom"_qs,
                             u"en.lproj: fixed 1 unquoted, 1 missing-semicolon"_qs })
            << QStringList({ u"de.lproj 2 pid 7104"_qs, u"en.lproj 5 HomeString www.example.com"_qs,
                             u"en.lproj 13 OrderFaqURL https://store.example.com/faq"_qs })
            << QStringList({ u"de pid 7104"_qs,
                             u"de LinkBuy https://store.example.com/de/buy?pid=7104"_qs,
                             u"en LinkOrderFaq https://store.example.com/faq"_qs });
    // Apple's keys stay in Apple's syntax: nothing of the dealer's is broken.
    QTest::newRow("Apple-style bundle: nothing to fix")
            << u"apple-style-bundle"_qs << 0 << 0 << QStringList() << QStringList()
            << QStringList({ u"de pid 7204"_qs,
                             u"jp LinkBuy https://store.example.com/ja/buy?pid=7203"_qs });
}

// --fix on copies of the sample bundles: what it fixes the dealer reads, and
// every other file stays as it was, to its modification time.
void tst_OkelInspect::lintFix()
{
    QFETCH(QString, bundle);
    QFETCH(int, exitCode);
    QFETCH(int, fixes);
    QFETCH(QStringList, fixed);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, answers);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The tool rewrites files in place, so it gets a copy of its own; the shared bundle has to
    // keep its faults for the other tests.
    const QString copy = makeBundle(dir.path(), QStringLiteral("Copy.app"),
                                    dataDir + u'/' + bundle + QStringLiteral("/Contents/Resources"));
    QVERIFY(!copy.isEmpty());
    const QString resources = copy + QStringLiteral("/Contents/Resources/");
    // Records the state and, in doing so, sets the files back to the old time. This must happen
    // before the tool runs.
    const QHash<QString, FileState> before = fileStates(copy, true);

    const Run result = run(QStringLiteral(OKEL_INSPECT),
                           { QStringLiteral("lint"), QStringLiteral("--fix"), copy });
    QCOMPARE(result.exitCode, exitCode);
    QStringList expected;
    QSet<QString> changed;
    // Each row entry, such as "de.lproj: fixed 1 utf16-without-bom", serves two purposes: the part
    // before the colon gives the file that may change, and the rest is appended to its full path
    // to form the expected line.
    for (const QString &line : fixed) {
        const QString folder = line.section(u':', 0, 0);
        changed.insert(resources + folder + QStringLiteral("/InfoPlist.strings"));
        expected.append(u"okel-inspect lint: "_qs + resources + folder
                        + QStringLiteral("/InfoPlist.strings") + line.mid(folder.size()));
    }
    // The closing line is printed even when nothing was fixed; the second row then expects "fixed
    // 0 findings in 0 files".
    expected.append(QStringLiteral("okel-inspect lint: fixed %1 findings in %2 files")
                            .arg(fixes).arg(fixed.size()));
    QCOMPARE(toolLines(result.err), expected);

    const QHash<QString, FileState> after = fileStates(copy);
    QCOMPARE(after.size(), before.size());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // The two conditions must differ: a file is either named as fixed or exactly as it was.
        // The check fails for a file that is named but unchanged and for one that changed without
        // being named.
        QVERIFY2(changed.contains(it.key()) != (after.value(it.key()) == *it), qPrintable(it.key()));
        QCOMPARE(after.value(it.key()).permissions, it->permissions);
    }

    // The lint finds nothing more to fix, and exits as --fix did.
    const Run lint = run(QStringLiteral(OKEL_INSPECT),
                         { QStringLiteral("lint"), QStringLiteral("--json"), copy });
    QCOMPARE(lint.exitCode, exitCode);
    const QJsonObject report = parseJson(lint.out);
    for (const QJsonValue &value : report.value(u"findings").toArray()) {
        const QJsonObject finding = value.toObject();
        // Other tools' entries in Apple's syntax are notes, and stay as they are.
        QVERIFY2(finding.value(u"summarized").toBool() || finding.value(u"severity").toString() == u"note"
                         || !fixableChecks.contains(finding.value(u"check").toString()),
                 qPrintable(finding.value(u"message").toString()));
    }
    // Entries as the second lint reads them, in the "folder line key value" form of the rows. The
    // line number shows that a fix did not shift the lines after it.
    QSet<QString> read;
    for (const QJsonValue &value : report.value(u"files").toArray()) {
        const QJsonObject file = value.toObject();
        const QString folder = QFileInfo(file.value(u"file").toString()).dir().dirName();
        for (const QJsonValue &entry : file.value(u"entries").toArray()) {
            // Key and value go into one arg() call, so a percent sign and digit in the key cannot
            // be taken for the place of the value.
            read.insert(QStringLiteral("%1 %2 %3 %4")
                                .arg(folder)
                                .arg(entry.toObject().value(u"line").toInt())
                                .arg(entry.toObject().value(u"key").toString(),
                                     entry.toObject().value(u"value").toString()));
        }
    }
    for (const QString &entry : entries)
        QVERIFY2(read.contains(entry), qPrintable(entry));

    for (const QString &answer : answers) {
        // An answer has exactly three words, code, field and value, so values in the rows must not
        // contain spaces.
        const QStringList parts = answer.split(u' ');
        const Run inspect = run(QStringLiteral(OKEL_INSPECT),
                                QStringList({ QStringLiteral("--json"), QStringLiteral("--language"),
                                              parts.at(0) })
                                        + inBundle(copy));
        QCOMPARE(inspect.exitCode, 0);
        const QJsonObject dealer = parseJson(inspect.out);
        // Link fields sit in the nested "links" object, the others, such as pid, at the top level
        // of the output.
        const QJsonObject from = parts.at(1).startsWith(u"Link")
                ? dealer.value(u"links").toObject() : dealer;
        QCOMPARE(from.value(parts.at(1)).toString(), parts.at(2));
    }
}

// --dry-run writes nothing and prints the fixes as a unified diff, with the
// mark it would add written out.
void tst_OkelInspect::lintFixDryRun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = makeBundle(dir.path(), QStringLiteral("Broken.app"),
                                    dataDir + QStringLiteral("/broken-bundle/Contents/Resources"));
    QVERIFY(!copy.isEmpty());
    const QHash<QString, FileState> before = fileStates(copy, true);

    // The bundle is named relative to the working folder, so the paths in the diff headers are
    // fixed and can be written out below.
    const Run result = run(QStringLiteral(OKEL_INSPECT),
                           { QStringLiteral("lint"), QStringLiteral("--fix"),
                             QStringLiteral("--dry-run"), QStringLiteral("Broken.app") },
                           dir.path());
    QCOMPARE(result.exitCode, 1);
    // Compares the whole folder: no file added or removed, and none rewritten, not even with equal
    // contents, since the old times must still be there.
    QCOMPARE(fileStates(copy), before);
    const QString de = u"Broken.app/Contents/Resources/de.lproj/InfoPlist.strings"_qs;
    const QString en = u"Broken.app/Contents/Resources/en.lproj/InfoPlist.strings"_qs;
    QCOMPARE(result.out,
             u"--- a/"_qs + de + u"\n+++ b/"_qs + de + u"\n"
             "@@ -1,4 +1,4 @@\n"
             "-/* Lumen Notes, de. */\n"
             "+\\u{feff}/* Lumen Notes, de. */\n"
             " \"pid\" = \"7104\";\n"
             " \"MainPid\" = \"7100\";\n"
             " \"HomeString\" = \"www.example.com/de\";\n"
             "--- a/"_qs + en + u"\n+++ b/"_qs + en + u"\n"
             "@@ -2,7 +2,7 @@\n"
             " \"pid\" = \"7101\";\n"
             " \"MainPid\" = \"7100\";\n"
             " CFBundleName = Lumen;\n"
             "-\"HomeString\" = www.example.com;\n"
             "+\"HomeString\" = \"www.example.com\";\n"
             " \"ChannelString\"\t= \"Website\";\n"
             " \"BuyURL\" = \"https://store.example.com/buy?pid=7101\" ;\n"
             " \"GuideURL\" = \"https://help.example.com/guide?q=\\\"notes\\\"\";\n"
             "@@ -10,7 +10,7 @@\n"
             " \"HelpOnlineURL\" = \"https://help.example.com/\"; // see \"Help\";\n"
             " \"TermsServiceURL\" =\n"
             "     \"https://www.example.com/terms\";\n"
             "-\"OrderFaqURL\" = \"https://store.example.com/faq\"\n"
             "+\"OrderFaqURL\" = \"https://store.example.com/faq\";\n"
             " \"PID\" = \"7110\";\n"
             " \" pid\" = \"7111\";\n"
             " \"HasAgent\" = \"true\";\n"_qs);
    // The messages mirror those of a real fix with "would fix" in place of "fixed", and they go to
    // standard error, which leaves standard output as a plain diff.
    QCOMPARE(toolLines(result.err),
             QStringList({ u"okel-inspect lint: "_qs + de + u": would fix 1 utf16-without-bom"_qs,
                           u"okel-inspect lint: "_qs + en
                                   + u": would fix 1 unquoted, 1 missing-semicolon"_qs,
                           u"okel-inspect lint: would fix 3 findings in 2 files"_qs }));
}

// A file --fix may not write is named and left whole, and the lint judges it
// as it stands.
void tst_OkelInspect::lintFixUnwritable()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("InfoPlist.strings"));
    // The value lacks its quotes, so there is something to fix and the refusal is not simply a
    // case of nothing to do.
    const QByteArray content("\"pid\" = 7101;\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    // Read permission for owner, group and others is mode 0444, the number the message below must
    // show.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther));

    // Driven directly and not through run(), because the child may have to change its user before
    // the tool starts.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    // Modes do not hold for root: the tool then runs as nobody, in a folder
    // it may write to, so that only the file's own mode stands in its way.
    if (geteuid() == 0) {
        // nobody must reach the tool: a checkout in a folder of root's own
        // (mktemp -d makes one of mode 700) does not let it.
        for (QDir folder = QFileInfo(QStringLiteral(OKEL_INSPECT)).absoluteDir(); !folder.isRoot();
             folder.cdUp()) {
            // Entering a folder takes its execute bit, and the path to the tool is only as open as
            // the most closed folder on it. Each parent up to the root is therefore checked.
            if (!QFileInfo(folder.path()).permission(QFileDevice::ExeOther))
                QSKIP(qPrintable(u"other users may not enter "_qs + folder.path()));
        }
        // QTemporaryDir makes its folder for the owner alone. The value 0x7777 sets read, write
        // and execute in each of Qt's four groups of flags, so the other user can create files
        // there.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
        // Runs in the child between fork and exec. The group has to change first, because a
        // process that has given up root may no longer change it. A failure ends the child with
        // 111, which the comparison with 2 below reports.
        process.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(111);
        });
    }
    process.start(QStringLiteral(OKEL_INSPECT),
                  { QStringLiteral("lint"), QStringLiteral("--fix"), path });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QStringList err = toolLines(QString::fromUtf8(process.readAllStandardError()));
    // The list is checked for emptiness before first() is called, and the joined lines become the
    // message if the text differs.
    QVERIFY2(!err.isEmpty()
                     && err.first() == u"okel-inspect lint: "_qs + path
                                     + u": left as it is: it is read-only (mode 0444)"_qs,
             qPrintable(err.join(u'\n')));
    // The unfixed file is still linted: its error is in the report although the exit code is 2 for
    // the failed write.
    QVERIFY2(out.contains(path + u":1: error: "_qs) && out.contains(u"[unquoted]"), qPrintable(out));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    // Hidden and system entries are included, so a temporary file left behind by the tool would
    // appear here too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({ QStringLiteral("InfoPlist.strings") }));
#else
    QSKIP("the file's mode is a Unix one");
#endif
}

namespace {

// A fix of one line: the key and the value get quotes, and ";" follows.
const QByteArray unfixed("\"BuyURL\" = \"https://example.com/buy?x=1\";\n\"pid\" = 7101\n");

#ifdef Q_OS_UNIX
// Follows symbolic links, as stat() does. On failure it prints a warning and returns a structure
// of zeros, so the caller's comparison goes on with values that match no ordinary file.
struct stat statOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        qWarning("cannot stat %s", qPrintable(path));
    return info;
}
#endif

// A file that cannot be opened gives an empty array, the same as an empty file. The callers
// compare with contents that are not empty, so a missing file fails their check.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the contents of an existing file or creates a new one. The file is closed, and its
// buffer written, when the object goes out of scope on return.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Every way a fix can fail to be written whole leaves the file byte for byte
// as it was (or as another writer left it), names it, and exits 2; no new
// file is left beside it.
void tst_OkelInspect::lintFixWholeOrNothing_data()
{
    // The name in this column selects the set-up in the test function; "none" sets up nothing,
    // since there the contents themselves are the obstacle.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // FILE stands for the file's path

    QTest::newRow("a full disk, as a file size limit makes it")
            << u"full"_qs << unfixed << u"cannot write FILE: File too large; left as it was"_qs;
    QTest::newRow("the new file cannot be synced")
            << u"sync"_qs << unfixed << u"cannot write FILE: Input/output error; left as it was"_qs;
    // Quoting the value adds two bytes to a file of exactly the limit.
    QByteArray limit = "\"pid\" = 7101;\n/*";
    // The beginning has 16 bytes and the end 3, so 4194304 - 16 - 3 = 4194285 filler bytes make
    // the file exactly 4 MiB. Two quotes around 7101 then give the 4194306 bytes named in the
    // message.
    limit += QByteArray(4 * 1024 * 1024 - limit.size() - 3, 'x') + "*/\n";
    QTest::newRow("over the dealer's size limit once fixed")
            << u"none"_qs << limit
            << u"FILE: left as it is: fixed, it would be 4194306 bytes, over the 4 MiB the dealer reads"_qs;
    QTest::newRow("another hard link, which a new file would part")
            << u"link"_qs << unfixed
            << u"FILE: left as it is: it has 2 hard links, and a new file in its place would part them from this name"_qs;
    QTest::newRow("no write bit, which holds for root too")
            << u"read-only"_qs << unfixed << u"FILE: left as it is: it is read-only (mode 0444)"_qs;
    // The other writer is imitated from inside the tool's own process by the preloaded library, at
    // the moment the tool syncs its new file, so the test does not depend on timing.
    QTest::newRow("another writer while the fix is made")
            << u"changed"_qs << unfixed
            << u"FILE changed while it was being fixed: the fix is dropped, and the file left as the other writer left it"_qs;
}

void tst_OkelInspect::lintFixWholeOrNothing()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
#ifdef Q_OS_UNIX
    // Two of the faults cannot be set up from outside by modes or limits and need the library that
    // is preloaded into the tool.
    const bool needsShim = fault == u"sync" || fault == u"changed";
#  ifdef FSYNC_SHIM_FILE
    const QString shim = QStringLiteral(FSYNC_SHIM_FILE);
#  else
    // An empty path marks a build without that library; the rows that need it are then skipped and
    // the others still run.
    const QString shim;
#  endif
    if (needsShim && shim.isEmpty())
        QSKIP("the fault is made by a library preloaded into the tool, on Linux only");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("InfoPlist.strings"));
    QVERIFY(writeBytes(path, content));
    // The files that may be in the folder afterwards. The row with a hard link adds its second
    // name; anything beyond this list is a leftover.
    QStringList names = { QStringLiteral("InfoPlist.strings") };
    const QString other = dir.filePath(QStringLiteral("other.strings"));
    if (fault == u"link") {
        // Both names now lead to the same file, so replacing one of them by a new file would leave
        // the other with the old contents.
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);
        names.append(QStringLiteral("other.strings"));
    }
    // The mode is set after the contents are written, as the file could no longer be opened for
    // writing otherwise, except by root.
    if (fault == u"read-only")
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (needsShim) {
        // Loads the library into the tool ahead of its other libraries. The option below is
        // appended to an ASAN_OPTIONS that may already be set, so the caller's settings stay in
        // force.
        environment.insert(QStringLiteral("LD_PRELOAD"), shim);
        // The sanitizers' runtime must otherwise come first in the process.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS"))
                                   + QStringLiteral(":verify_asan_link_order=0"));
        // The variable tells the library which fault to make: one has it fail the sync, the other
        // gives it the path of the file to append to.
        environment.insert(fault == u"sync" ? QStringLiteral("OKEL_TEST_FSYNC_FAILS")
                                            : QStringLiteral("OKEL_TEST_FSYNC_APPENDS_TO"),
                           fault == u"sync" ? QStringLiteral("1") : path);
    }
    process.setProcessEnvironment(environment);
    // A write beyond the limit normally kills the process with SIGXFSZ. With the signal ignored,
    // which lasts across exec, the write fails with an error instead, and that error is the "File
    // too large" in the expected message. The limit applies to files, so the pipes that carry the
    // tool's output are not cut short.
    if (fault == u"full") {
        // No file may grow past 16 bytes; the fixed one is longer.
        process.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit { 16, 16 };
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(111);
        });
    }
    process.start(QStringLiteral(OKEL_INSPECT), { QStringLiteral("lint"), QStringLiteral("--fix"), path });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    const QStringList err = toolLines(QString::fromUtf8(process.readAllStandardError()));
    // The reason must be the tool's first line. value(0) gives an empty string if there is none,
    // so the comparison fails cleanly.
    QCOMPARE(err.value(0), u"okel-inspect lint: "_qs + QString(message).replace(u"FILE"_qs, path));
    QCOMPARE(err.value(1), u"okel-inspect lint: fixed 0 findings in 0 files"_qs);
    // Judged as it stands.
    QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).contains(u"[unquoted]"));

    // What the preloaded library adds in the "changed" case. The file must then hold this writer's
    // text and nothing of the dropped fix.
    const QByteArray edited = content + "/* another writer */\n";
    QCOMPARE(bytesOf(path), fault == u"changed" ? edited : content);
    if (fault == u"link")
        QCOMPARE(bytesOf(other), content);
    // Sorted by name, so the order matches the way the expected list was built: InfoPlist.strings,
    // then other.strings.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             names);
#else
    Q_UNUSED(fault);
    Q_UNUSED(content);
    Q_UNUSED(message);
    QSKIP("the faults are made with Unix's file limits and modes");
#endif
}

// The fixed file is the old one in all but its bytes: owner, group, every
// mode bit, and a symbolic link to it stays a link.
void tst_OkelInspect::lintFixKeepsOwnerAndMode_data()
{
    // The mode is given in octal with the set-id bits included, so 02775 and 04755 have four
    // digits after the leading zero.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner"); // nobody:nogroup, which takes root
    QTest::addColumn<bool>("throughLink");

    QTest::newRow("0640") << 0640 << false << false;
    QTest::newRow("0600 through a symbolic link") << 0600 << false << true;
    QTest::newRow("0664 of nobody:nogroup") << 0664 << true << false;
    // A change of owner may clear the set-id bits. This row and the next hold only if the fixed
    // file gets its mode after its owner.
    QTest::newRow("2775 of nobody:nogroup: set-group-id survives the owner") << 02775 << true << false;
    QTest::newRow("4755 of nobody:nogroup: set-user-id survives the owner") << 04755 << true << false;
}

void tst_OkelInspect::lintFixKeepsOwnerAndMode()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(bool, throughLink);
#ifdef Q_OS_UNIX
    if (otherOwner && geteuid() != 0)
        QSKIP("only root may give a file to another user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The real file, even in the row that passes a link to the tool; the checks at the end look at
    // this one.
    const QString path = dir.filePath(QStringLiteral("InfoPlist.strings"));
    QVERIFY(writeBytes(path, unfixed));
    const QByteArray name = QFile::encodeName(path);
    // The owner is changed before the mode for the same reason as in the tool: chown may clear
    // set-user-id and set-group-id, and the fixture would then lack the bits the row is about.
    if (otherOwner)
        QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);
    // Taken from the file and not from the row, so owner and group are compared with what the
    // system really stored.
    const struct stat before = statOf(path);
    QString target = path;
    if (throughLink) {
        target = dir.filePath(QStringLiteral("link.strings"));
        // The link holds a relative name and works because it lies in the same folder as its
        // target.
        QVERIFY(QFile::link(QStringLiteral("InfoPlist.strings"), target));
    }

    const Run result = run(QStringLiteral(OKEL_INSPECT), { QStringLiteral("lint"), QStringLiteral("--fix"), target });
    QCOMPARE(result.exitCode, 0);
    // The BuyURL line was correct and must come back unchanged; only the second line gains quotes
    // and a semicolon.
    QCOMPARE(bytesOf(path), QByteArray("\"BuyURL\" = \"https://example.com/buy?x=1\";\n\"pid\" = \"7101\";\n"));
    const struct stat after = statOf(path);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // Compared as octal text, so a mismatch reads like "100640" against "100600". The value
    // includes the type of file as well as the permission bits.
    QCOMPARE(QString::number(after.st_mode, 8), QString::number(before.st_mode, 8));
    // If the tool had put a new file in the link's place, the target would be empty here, although
    // the contents would look right.
    if (throughLink)
        QCOMPARE(QFileInfo(target).symLinkTarget(), QFileInfo(path).absoluteFilePath());
#else
    Q_UNUSED(mode);
    Q_UNUSED(otherOwner);
    Q_UNUSED(throughLink);
    QSKIP("owners and modes are Unix ones");
#endif
}

// Every command's report lost on a full disk fails it, with one line saying so.
void tst_OkelInspect::outputLost_data()
{
    // The first argument decides what the test function appends, so a row must not be empty.
    // Between them the rows cover the table, JSON, lint report, diff and help outputs.
    QTest::addColumn<QStringList>("arguments");

    const QString bundle = u"--bundle"_qs;
    QTest::newRow("inspect --json") << QStringList({ u"--json"_qs, u"--language"_qs, u"en"_qs });
    QTest::newRow("inspect") << QStringList({ u"--language"_qs, u"en"_qs });
    QTest::newRow("lint --json") << QStringList({ u"lint"_qs, u"--json"_qs });
    QTest::newRow("lint") << QStringList({ u"lint"_qs });
    QTest::newRow("lint --fix --dry-run") << QStringList({ u"lint"_qs, u"--fix"_qs, u"--dry-run"_qs });
    QTest::newRow("help") << QStringList({ u"help"_qs, u"lint"_qs });
}

void tst_OkelInspect::outputLost()
{
    QFETCH(QStringList, arguments);
#ifdef Q_OS_LINUX
    QStringList all = arguments;
    // A lint row still needs a path, an inspect row needs the bundle and the plug-in, and help
    // takes nothing more.
    if (arguments.first() == u"lint")
        all.append(brokenBundle);
    else if (arguments.first() != u"help")
        all += inBundle(sampleBundle);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    // /dev/full can be opened, but a write to it fails with "No space left on device". Output may
    // be buffered, so the tool can notice the loss as late as its final flush.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(OKEL_INSPECT), all);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // For the lint rows the broken bundle alone would give 1; a lost report takes precedence with
    // 2.
    QCOMPARE(process.exitCode(), 2);
    const QStringList err = toolLines(QString::fromUtf8(process.readAllStandardError()));
    // Looks for the line anywhere among the tool's lines, because --fix --dry-run also writes its
    // own messages to standard error.
    QVERIFY2(err.contains(u"okel-inspect: cannot write the output: No space left on device"_qs),
             qPrintable(err.join(u'\n')));
#else
    Q_UNUSED(arguments);
    QSKIP("/dev/full is Linux's");
#endif
}

// What okel_lint_bundle() runs: the arguments from a file, taken as they
// stand; a stamp only when the lint passes; a dependency file naming the
// bundle folder and only what the dealer reads in it, escaped as Make's form
// wants.
void tst_OkelInspect::lintForBuildSystems()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A blank, "#" and "$" have a meaning in a makefile and must be escaped in the dependency
    // file. The brackets are there to show that they are left alone.
    const QString resources = dir.filePath(QStringLiteral("a #$ [b]/Resources"));
    const QByteArray good("\"pid\" = \"1\";\n\"BuyURL\" = \"https://example.com/buy?l=1\";\n");
    // The first two folders are read by a language code; zh_CN.lproj and the one with a semicolon
    // are not and must stay out of the dependency file.
    for (const char *folder : { "en.lproj", "zh-Hans.lproj", "zh_CN.lproj", "odd;name.lproj" }) {
        QVERIFY(QDir().mkpath(resources + u'/' + QLatin1String(folder)));
        QVERIFY(writeBytes(resources + u'/' + QLatin1String(folder) + QStringLiteral("/InfoPlist.strings"),
                           good));
    }
    // The dependency file must list this folder although it holds nothing: its modification time
    // changes when a file is added, and that makes the build lint again.
    QVERIFY(QDir().mkpath(resources + QStringLiteral("/de.lproj"))); // no file yet
    // One argument to a line, without quotes, so the blanks in the path need no treatment here.
    // The "--" ends the options before the path.
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("lint.arguments")),
                       "--strict\n--stamp\nlint.stamp\n--depfile\nlint.d\n--\n" + resources.toUtf8() + '\n'));

    const QStringList arguments = { QStringLiteral("lint"), QStringLiteral("--arguments-from"),
                                    QStringLiteral("lint.arguments") };
    Run result = run(QStringLiteral(OKEL_INSPECT), arguments, dir.path());
    QCOMPARE(result.exitCode, 0);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("lint.stamp"))));
    const QString escaped = QString(resources).replace(u"#"_qs, u"\\#"_qs).replace(u" "_qs, u"\\ "_qs)
                                    .replace(u"$"_qs, u"$$"_qs);
    // The file has one name to a line, each but the last followed by a blank and a backslash that
    // continue the rule.
    QStringList lines = QString::fromUtf8(bytesOf(dir.filePath(QStringLiteral("lint.d"))))
                                .split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(), u"lint.stamp: \\"_qs);
    // Strips the indentation and the continuation mark, so that just the escaped names remain. The
    // backslashes inside a name are kept, because the pattern is tied to the end of the line.
    for (QString &line : lines)
        line = line.trimmed().remove(QRegularExpression(QStringLiteral(" \\\\$")));
    // The order of dependencies means nothing to a build, so it is not part of the check.
    lines.sort();
    // Folders and files are both listed: the Resources folder, three .lproj folders and the two
    // string files that exist in them.
    QCOMPARE(lines, QStringList({ escaped, escaped + u"/de.lproj"_qs, escaped + u"/en.lproj"_qs,
                                  escaped + u"/en.lproj/InfoPlist.strings"_qs,
                                  escaped + u"/zh-Hans.lproj"_qs,
                                  escaped + u"/zh-Hans.lproj/InfoPlist.strings"_qs }));

    // A failing lint leaves no stamp, so that the next build lints again.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("lint.stamp"))));
    // Leaves out the semicolon, an error that fails the lint. The stamp from the first run is
    // removed just before, so its absence afterwards shows that this run wrote none.
    QVERIFY(writeBytes(resources + QStringLiteral("/en.lproj/InfoPlist.strings"), "\"pid\" = \"1\"\n"));
    result = run(QStringLiteral(OKEL_INSPECT), arguments, dir.path());
    QCOMPARE(result.exitCode, 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("lint.stamp"))));

    result = run(QStringLiteral(OKEL_INSPECT), { QStringLiteral("lint"), QStringLiteral("--depfile"),
                                                 QStringLiteral("lint.d"), resources }, dir.path());
    QCOMPARE(result.exitCode, 2);
    // Only the first 42 characters are compared, which is the length of the expected beginning;
    // the rest of the sentence is free to change.
    QCOMPARE(toolLines(result.err).value(0).left(42), u"okel-inspect lint: --depfile goes with --s"_qs);
}

// The rows cover the ways to name a link kind and what the tool says for each. A kind without an
// address ends with 1, a word that is no kind with 2.
void tst_OkelInspect::open_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Under the offscreen platform no desktop opens anything, and the tool
    // says so.
    const QString buy = u"okel-inspect: the desktop could not open LinkBuy: "
                        "https://store.example.com/buy?pid=7101&v=2.0"_qs;
    QTest::newRow("enumerator name") << QStringList({ u"LinkBuy"_qs }) << 1 << buy;
    QTest::newRow("without prefix, any case") << QStringList({ u"buy"_qs }) << 1 << buy;
    QTest::newRow("number") << QStringList({ u"4"_qs }) << 1 << buy;
    // 14 is the number of LinkOther, and its address comes from the key given with --other. The
    // app version is added to it as to the named links.
    QTest::newRow("other link by key")
            << QStringList({ u"14"_qs, u"--other"_qs, u"UpgradeURL"_qs }) << 1
            << u"okel-inspect: the desktop could not open LinkOther: "
               "https://store.example.com/upgrade?pid=7101&v=2.0"_qs;
    QTest::newRow("other link without key")
            << QStringList({ u"Other"_qs }) << 1
            << u"okel-inspect: LinkOther (no --other key) has no address; nothing was opened"_qs;
    QTest::newRow("LinkNone as -1") << QStringList({ u"-1"_qs }) << 1
                                    << u"okel-inspect: LinkNone has no address; nothing was opened"_qs;
    QTest::newRow("LinkCount") << QStringList({ u"LinkCount"_qs }) << 1
                               << u"okel-inspect: LinkCount has no address; nothing was opened"_qs;
    // A number is accepted even when no kind has it. It is printed as a number and has no address,
    // so this is exit code 1 and not the 2 of an unknown name.
    QTest::newRow("number outside LinkType") << QStringList({ u"99"_qs }) << 1
                                             << u"okel-inspect: 99 has no address; nothing was opened"_qs;
    QTest::newRow("unknown name") << QStringList({ u"Sell"_qs }) << 2
                                  << u"okel-inspect open: Sell is not a link kind"_qs;
    // The host in the bundle gets the key as it was parsed, and the options after it.
    QTest::newRow("--bundle as the --other key")
            << QStringList({ u"14"_qs, u"--other"_qs, u"--bundle"_qs }) << 1
            << u"okel-inspect: LinkOther (--bundle) has no address; nothing was opened"_qs;
    QTest::newRow("--plugin as the --other key")
            << QStringList({ u"Other"_qs, u"--other"_qs, u"--plugin"_qs }) << 1
            << u"okel-inspect: LinkOther (--plugin) has no address; nothing was opened"_qs;
}

// The row's arguments come first, followed by the language, version and bundle. An option name
// used as the value of --other is thus followed by a real --bundle and --plugin, which must still
// take effect.
void tst_OkelInspect::open()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Run result = run(QStringLiteral(OKEL_INSPECT), QStringList({ u"open"_qs }) + arguments
                                   + QStringList({ u"--language"_qs, u"en"_qs, u"--app-version"_qs,
                                                   u"2.0"_qs })
                                   + inBundle(sampleBundle));
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(result.out, message + u'\n');
        QCOMPARE(toolLines(result.err), QStringList());
    } else {
        QCOMPARE(result.out, QString());
        QCOMPARE(toolLines(result.err), QStringList({ message }));
    }
}

// A display Qt cannot use ends in one line and exit 2, not in an abort.
void tst_OkelInspect::openWithoutDisplay()
{
    // run() would set the offscreen platform, so the process is set up here with a platform name
    // that Qt cannot load.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OKEL_INSPECT), { u"open"_qs, u"LinkBuy"_qs });
    QVERIFY(process.waitForFinished(30000));
    // Qt's own reaction to a platform it cannot load is to abort, which QProcess would report as a
    // crash. A normal exit shows that the tool found out beforehand.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    const QStringList lines = QString::fromUtf8(process.readAllStandardError())
                                      .split(u'\n', Qt::SkipEmptyParts);
    // Counts all lines and not just the tool's, so Qt's own complaint about the platform must not
    // appear either.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(u"okel-inspect: open needs a usable display"),
             qPrintable(lines.first()));
}

// Two addresses that a bundle may hold but that must not reach the desktop: one with a scheme
// other than web or mail, and a mail address that asks for an attachment.
void tst_OkelInspect::openUnopenable_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");

    QTest::newRow("a program file")
            << u"file:///bin/sh"_qs
            << u"okel-inspect: LinkBuy (file:///bin/sh) is no web or mail address, and the "
               "plug-in opens no other; nothing was opened"_qs;
    QTest::newRow("a mailto address with an attachment")
            << u"mailto:help@example.com?attach=/etc/passwd"_qs
            << u"okel-inspect: LinkBuy (mailto:help@example.com?attach=/etc/passwd) is a mailto "
               "address with an attach or attachment parameter, by which some mail clients "
               "attach a local file: the plug-in opens no such address; nothing was opened"_qs;
}

// The plug-in hands the desktop web and mail addresses only, and the tool
// says so instead of guessing where the address went.
void tst_OkelInspect::openUnopenable()
{
    QFETCH(QString, address);
    QFETCH(QString, message);
    const QString bundle = work.filePath(QStringLiteral("Program.app"));
    // Both rows use the same folder. mkpath succeeds when it already exists, and opening the file
    // for writing empties it, so each row starts with its own address only.
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/Resources/en.lproj")));
    QFile file(bundle + QStringLiteral("/Contents/Resources/en.lproj/InfoPlist.strings"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\"BuyURL\" = \"" + address.toUtf8() + "\";\n");
    file.close();

    const Run result = run(QStringLiteral(OKEL_INSPECT),
                           QStringList { u"open"_qs, u"LinkBuy"_qs, u"--language"_qs, u"en"_qs }
                                   + inBundle(bundle));
    // Exit code 1, as for other links that were not opened; 2 is kept for errors in the command
    // line or the set-up.
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QString());
    QCOMPARE(toolLines(result.err), QStringList { message });
}

// Every subcommand reads a link kind the same way.
void tst_OkelInspect::linkKindSpellings_data()
{
    // An empty name marks a spelling that must be refused. Otherwise it is the name under which
    // the tool reports the kind.
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<QString>("name");

    QTest::newRow("enumerator") << u"LinkBuy"_qs << u"LinkBuy"_qs;
    QTest::newRow("without Link") << u"Buy"_qs << u"LinkBuy"_qs;
    QTest::newRow("any case") << u"bUY"_qs << u"LinkBuy"_qs;
    QTest::newRow("number") << u"4"_qs << u"LinkBuy"_qs;
    QTest::newRow("negative number") << u"-1"_qs << u"LinkNone"_qs;
    QTest::newRow("number outside LinkType") << u"99"_qs << u"99"_qs;
    QTest::newRow("LinkCount") << u"count"_qs << u"LinkCount"_qs;
    QTest::newRow("unknown name") << u"Sell"_qs << QString();
}

// Gives the same spelling to compose and to open, which take their addresses from different
// sources, a configuration file and a bundle, and checks that both arrive at the same kind.
void tst_OkelInspect::linkKindSpellings()
{
    QFETCH(QString, spelling);
    QFETCH(QString, name);

    const Run compose = run(QStringLiteral(OKEL_INSPECT),
                            { u"compose"_qs, u"--config"_qs,
                              dataDir + QStringLiteral("/datacenter.json"), spelling });
    const Run open = run(QStringLiteral(OKEL_INSPECT),
                         QStringList { u"open"_qs, spelling, u"--language"_qs, u"en"_qs }
                                 + inBundle(sampleBundle));
    if (name.isEmpty()) {
        QCOMPARE(compose.exitCode, 2);
        QCOMPARE(open.exitCode, 2);
        // The two commands word the refusal differently, so compose is checked by the end of its
        // line and open by the whole of it.
        QVERIFY2(toolLines(compose.err).value(0).endsWith(u"unknown link kind Sell"), qPrintable(compose.err));
        QCOMPARE(toolLines(open.err), QStringList { u"okel-inspect open: Sell is not a link kind"_qs });
        return;
    }
    QCOMPARE(compose.exitCode, 0);
    // The blank after the name keeps a longer name with the same beginning from passing.
    QVERIFY2(compose.out.startsWith(name + u' '), qPrintable(compose.out));
    // open names the kind whether it opened it or not.
    QCOMPARE(open.exitCode, 1);
    // The name is followed by a blank in "LinkNone has no address" and by a colon in "could not
    // open LinkBuy: https...", so both forms are accepted.
    QVERIFY2(toolLines(open.err).value(0).contains(u' ' + name + u' ')
                     || toolLines(open.err).value(0).contains(u' ' + name + u':'),
             qPrintable(open.err));
}

// The tool links no okel library, so a plug-in file answers with the dealer
// it was built with.
void tst_OkelInspect::eachDealerAnswers()
{
    // The same bundle and language go to both plug-ins, so a difference in the answers can come
    // only from the dealer inside the plug-in file.
    const Run windows = run(QStringLiteral(OKEL_INSPECT),
                            { u"--json"_qs, u"--language"_qs, u"en"_qs, u"--plugin"_qs,
                              QStringLiteral(OKEL_WIN_PLUGIN_FILE), u"--bundle"_qs, sampleBundle });
    QCOMPARE(windows.exitCode, 0);
    const QJsonObject fromLinkManager = parseJson(windows.out);
    // The stand-in link manager of this process accepts no language.
    QCOMPARE(fromLinkManager.value(u"pid").toString(), u"0");
    // An empty link although the bundle on the command line has one: this dealer does not take its
    // answers from there.
    QCOMPARE(fromLinkManager.value(u"links").toObject().value(u"LinkBuy").toString(), QString());

    const Run bundle = run(QStringLiteral(OKEL_INSPECT),
                           QStringList { u"--json"_qs, u"--language"_qs, u"en"_qs } + inBundle(sampleBundle));
    QCOMPARE(bundle.exitCode, 0);
    QCOMPARE(parseJson(bundle.out).value(u"pid").toString(), u"7101");
}

// The tool's own folder has no ../Resources, and neither has the empty
// bundle; the line is noise for a plug-in whose dealer reads no bundle.
void tst_OkelInspect::missingResourcesOnlyForBundleDealer_data()
{
    // Two plug-ins, each with and without a bundle. An empty line means that the tool must say
    // nothing; otherwise the text is the end of its single line, as the beginning contains a path
    // that varies.
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<bool>("withBundle");
    QTest::addColumn<QString>("line"); // the end of the tool's line, or none

    const QString bundlePlugin = QStringLiteral(OKEL_BUNDLE_PLUGIN_FILE);
    const QString winPlugin = QStringLiteral(OKEL_WIN_PLUGIN_FILE);
    QTest::newRow("bundle dealer, beside the tool")
            << bundlePlugin << false
            << u"/Resources does not exist, so a bundle dealer reads no string file; "
               "--bundle PATH names a bundle"_qs;
    QTest::newRow("bundle dealer, a bundle without Resources")
            << bundlePlugin << true
            << u"Empty.app/Contents/Resources does not exist, so a bundle dealer reads no string file"_qs;
    QTest::newRow("Windows dealer, beside the tool") << winPlugin << false << QString();
    QTest::newRow("Windows dealer, a bundle without Resources") << winPlugin << true << QString();
}

void tst_OkelInspect::missingResourcesOnlyForBundleDealer()
{
    QFETCH(QString, plugin);
    QFETCH(bool, withBundle);
    QFETCH(QString, line);

    // A bundle folder with nothing in it. It is a different folder from the "Empty" that
    // initTestCase makes for the lint.
    const QString bundle = work.filePath(QStringLiteral("Empty.app"));
    QVERIFY(QDir().mkpath(bundle));
    // With a language, so that no line about its absence comes too.
    QStringList arguments { u"--json"_qs, u"--plugin"_qs, plugin, u"--language"_qs, u"en"_qs };
    if (withBundle)
        arguments << u"--bundle"_qs << bundle;
    const Run result = run(QStringLiteral(OKEL_INSPECT), arguments);
    // A missing Resources folder does not fail the inspection, whichever dealer the plug-in has.
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = toolLines(result.err);
    if (line.isEmpty()) {
        QCOMPARE(lines, QStringList());
    } else {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(line), qPrintable(lines.first()));
    }
}

// An empty firstLine stands for no output at all and an empty error for no line from the tool, so
// each row states both streams.
void tst_OkelInspect::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("error"); // the tool's one line on standard error, if any

    QTest::newRow("--version") << QStringList { u"--version"_qs } << 0 << u"okel-inspect 1.2.1"_qs
                               << QString();
    // The "{" as the first line shows that the tool went on to print JSON: "-v" was taken as the
    // key for --other and not as a request for the version.
    QTest::newRow("-v as a value is no version")
            << (QStringList { u"--other"_qs, u"-v"_qs, u"--json"_qs, u"--language"_qs, u"en"_qs }
                + inBundle(sampleBundle))
            << 0 << u"{"_qs << QString();
    QTest::newRow("help") << QStringList { u"help"_qs } << 0 << u"Usage: okel-inspect [options]"_qs
                          << QString();
    QTest::newRow("help open") << QStringList { u"help"_qs, u"open"_qs } << 0
                               << u"Usage: okel-inspect open [options] kind"_qs << QString();
    QTest::newRow("help compose") << QStringList { u"help"_qs, u"compose"_qs } << 0
                                  << u"Usage: okel-inspect compose [options] [KIND...]"_qs
                                  << QString();
    QTest::newRow("help lint") << QStringList { u"help"_qs, u"lint"_qs } << 0
                               << u"Usage: okel-inspect lint [options] path..."_qs << QString();
    // help is a command like the others and describes itself with the usage line that the error
    // for two commands quotes.
    QTest::newRow("help help") << QStringList { u"help"_qs, u"help"_qs } << 0
                               << u"Usage: okel-inspect help [COMMAND]"_qs << QString();
    QTest::newRow("help of an unknown command")
            << QStringList { u"help"_qs, u"bogus"_qs } << 2 << QString()
            << u"okel-inspect: unknown command bogus; okel-inspect help lists them"_qs;
    QTest::newRow("help of two commands") << QStringList { u"help"_qs, u"lint"_qs, u"open"_qs }
                                          << 2 << QString()
            << u"okel-inspect: help takes one command; usage: okel-inspect help [COMMAND]"_qs;
    QTest::newRow("unknown command") << QStringList { u"frobnicate"_qs } << 2 << QString()
            << u"okel-inspect: unknown command frobnicate; okel-inspect help lists them"_qs;
    // Codes are compared as the dealer compares them; only the hint ignores case.
    QTest::newRow("lint --expect in capitals")
            << QStringList { u"lint"_qs, u"--expect"_qs, u"en,JP"_qs, sampleBundle } << 2 << QString()
            << u"okel-inspect lint: JP is not a language code; did you mean jp?"_qs;
    QTest::newRow("lint --expect, no code in any case")
            << QStringList { u"lint"_qs, u"--expect"_qs, u"ja"_qs, sampleBundle } << 2 << QString()
            << u"okel-inspect lint: ja is not a language code"_qs;
}

void tst_OkelInspect::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    QFETCH(QString, error);

    const Run result = run(QStringLiteral(OKEL_INSPECT), arguments);
    QCOMPARE(result.exitCode, exitCode);
    // section() of an empty output is empty, so rows that expect nothing need no case of their
    // own.
    QCOMPARE(result.out.section(u'\n', 0, 0), firstLine);
    QCOMPARE(toolLines(result.err).value(0), error);
}

// The host inside the bundle answers the query that was asked: every option
// the tool parsed, with its value, and nothing taken along with --bundle and
// --plugin.
void tst_OkelInspect::bundleForwarding_data()
{
    // The keys look like options on purpose. Code that searches the raw arguments for --bundle or
    // --plugin would drop or misread them; the key must arrive as it was parsed.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("otherKey");

    QTest::newRow("--bundle as the --other key")
            << QStringList { u"--other"_qs, u"--bundle"_qs } << u"--bundle"_qs;
    QTest::newRow("--plugin as the --other key")
            << QStringList { u"--other"_qs, u"--plugin"_qs } << u"--plugin"_qs;
    QTest::newRow("--bundle=... as the --other key")
            << QStringList { u"--other"_qs, u"--bundle=Other.app"_qs } << u"--bundle=Other.app"_qs;
    QTest::newRow("--plugin=... as the --other key")
            << QStringList { u"--other"_qs, u"--plugin=x.so"_qs } << u"--plugin=x.so"_qs;
    QTest::newRow("-- as the --other key") << QStringList { u"--other"_qs, u"--"_qs } << u"--"_qs;
    // --json appears first as a key here, and the test function adds it again as an option, so the
    // one must not be confused with the other.
    QTest::newRow("key given twice, the last wins")
            << QStringList { u"--other"_qs, u"A"_qs, u"--other"_qs, u"--json"_qs } << u"--json"_qs;
    QTest::newRow("key after =") << QStringList { u"--other=--plugin"_qs } << u"--plugin"_qs;
}

void tst_OkelInspect::bundleForwarding()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, otherKey);

    // The real --bundle and --plugin stand before the row's arguments, the opposite of the order
    // in open(), so the two tests cover both positions.
    const Run result = run(QStringLiteral(OKEL_INSPECT),
                           inBundle(sampleBundle) + arguments
                                   + QStringList { u"--language"_qs, u"cn"_qs, u"--json"_qs });
    QCOMPARE(result.exitCode, 0);
    const QJsonObject root = parseJson(result.out);
    QCOMPARE(root.value(u"otherKey").toString(), otherKey);
    // The pid of "cn" shows that the language was passed on too; without it the answer would be
    // empty.
    QCOMPARE(root.value(u"pid").toString(), u"7102");
    // The tool reports the path with symbolic links resolved, so the path from the build is
    // resolved the same way before the comparison.
    QCOMPARE(root.value(u"plugin").toObject().value(u"file").toString(),
             QFileInfo(QStringLiteral(OKEL_BUNDLE_PLUGIN_FILE)).canonicalFilePath());
}

// Inspect, its JSON form and open must all refuse a missing bundle in the same words; the row
// gives the arguments that come before --bundle.
void tst_OkelInspect::missingBundle_data()
{
    QTest::addColumn<QStringList>("command");

    QTest::newRow("inspect") << QStringList();
    QTest::newRow("inspect --json") << QStringList { u"--json"_qs };
    QTest::newRow("open") << QStringList { u"open"_qs, u"LinkBuy"_qs };
}

void tst_OkelInspect::missingBundle()
{
    QFETCH(QStringList, command);
    // This path is not created. The blank in it shows that the path is kept and printed as one
    // piece.
    const QString bundle = work.filePath(QStringLiteral("No Such.app"));
    const Run result = run(QStringLiteral(OKEL_INSPECT),
                           command + QStringList { u"--bundle"_qs, bundle });
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    // Compares the whole of standard error, the line feed at its end included, so no second
    // message may follow.
    QCOMPARE(result.err, u"okel-inspect: "_qs + bundle + u": no such bundle\n"_qs);
}

// File contents never reach the terminal as control characters.
void tst_OkelInspect::controlCharactersEscaped()
{
    // A bundle of its own with an escape character and a bell inside an address, the value that
    // the table prints in the LinkBuy row.
    const QString bundle = work.filePath(QStringLiteral("Escapes.app"));
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/Resources/en.lproj")));
    QFile file(bundle + QStringLiteral("/Contents/Resources/en.lproj/InfoPlist.strings"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\"BuyURL\" = \"https://x.example/\x1b[31mred\x07\";\n");
    file.close();

    const Run result = run(QStringLiteral(OKEL_INSPECT),
                           QStringList { u"--language"_qs, u"en"_qs } + inBundle(bundle));
    QCOMPARE(result.exitCode, 0);
    QVERIFY(!result.out.contains(QChar(0x1b)));
    // The address has to be there with the characters written out: leaving them out would also
    // satisfy the check above.
    QVERIFY2(result.out.contains(u"https://x.example/\\x1b[31mred\\x07"), qPrintable(result.out));
}

// Every output writes what comes from files and plug-ins the same way: C1
// and bidirectional controls and lone surrogates as \u sequences in JSON, as
// \x and \u{} in text; never raw, never as U+FFFD.
void tst_OkelInspect::outsideTextEscaped_data()
{
    // onStderr selects the stream to look at, and expected lists pieces that must all occur in it.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("onStderr");
    QTest::addColumn<QStringList>("expected");

    const QString bundle = dataDir + QStringLiteral("/lint/Controls.app");
    const QStringList inspect = QStringList { u"--language"_qs, u"en"_qs, u"--other"_qs,
                                              u"ShopURL"_qs } + inBundle(bundle);
    QTest::newRow("inspect, text") << inspect << false
            << QStringList { u"https://x.example/a\\x85b\\u{202e}c?"_qs,
                             u"https://x.example/?\\u{dc00}"_qs };
    QTest::newRow("inspect, JSON") << (inspect + QStringList { u"--json"_qs }) << false
            << QStringList { u"\"https://x.example/a\\u0085b\\u202ec?\""_qs,
                             u"\"https://x.example/?\\udc00\""_qs };
    QTest::newRow("lint, JSON") << QStringList { u"lint"_qs, u"--json"_qs, bundle } << false
            << QStringList { u"\"https://x.example/a\\u0085b\\u202ec?\""_qs,
                             u"\"https://x.example/?\\udc00\""_qs,
                             u"\"Promo\\u0085\\u202e\\udc00URL\""_qs };
    QTest::newRow("lint, text") << QStringList { u"lint"_qs, bundle } << false
            << QStringList { u"\"Promo\\x85\\u{202e}\\u{dc00}URL\" is stored as another link"_qs };
    // Here the characters come from the command line and not from a file; the path does not exist,
    // so it is quoted in the error line.
    QTest::newRow("plug-in path")
            << QStringList { u"--plugin"_qs, work.filePath(u"no\x1b[31m\u202e.so"_qs) } << true
            << QStringList { u"no\\x1b[31m\\u{202e}.so"_qs };
}

// Two checks: the expected pieces are present, and no character outside the allowed ranges is left
// anywhere in the output.
void tst_OkelInspect::outsideTextEscaped()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, onStderr);
    QFETCH(QStringList, expected);
    const Run result = run(QStringLiteral(OKEL_INSPECT), arguments);
    const QString output = onStderr ? toolLines(result.err).join(u'\n') : result.out;
    for (const QString &text : expected)
        QVERIFY2(output.contains(text), qPrintable(text + u" not in:\n"_qs + output));
    // Allowed are the line feed and the characters from U+0020 up, except U+007F to U+009F, U+202E
    // and U+FFFD. U+0085, for example, is at least 0x20 but neither below 0x7f nor from 0xa0 on,
    // so it fails. U+FFFD is refused because it stands for a character that was lost in
    // conversion.
    for (const QChar c : output) {
        const char16_t u = c.unicode();
        QVERIFY2(u == u'\n' || (u >= 0x20 && (u < 0x7f || u >= 0xa0) && u != 0x202e
                                && u != 0xfffd),
                 qPrintable(QStringLiteral("U+%1 in the output").arg(uint(u), 4, 16, QChar(u'0'))));
    }
}

// The keys a bundle author needs, where the author looks first.
void tst_OkelInspect::lintHelpHasKeyTable()
{
    const Run result = run(QStringLiteral(OKEL_INSPECT), { u"help"_qs, u"lint"_qs });
    QCOMPARE(result.exitCode, 0);
    // The rows are searched for with their exact blanks, so the alignment of the table is part of
    // the check. The last text is the sentence on keys that are nearly right.
    for (const QString &row : { u"  HelpOnlineURL      LinkSupport"_qs,
                                u"  PrivacyPolicyURL   LinkPrivacyPolicy"_qs,
                                u"  pid                getPid()"_qs,
                                u"  HasAgent           hasAgentInfo(), only by \"1\""_qs,
                                u"a key that differs only by them is an error"_qs }) {
        QVERIFY2(result.out.contains(row), qPrintable(result.out));
    }
    // --fix's one change of line ends, however the option's text wraps.
    const QString flowed = result.out.simplified();
    QVERIFY2(flowed.contains(u"LF line ends for a file whose only line ends are CRs (classic "
                             "Mac OS), the one fix that changes line ends"_qs),
             qPrintable(result.out));
}

// One 4 MiB line with a key ending in URL gives a finding of a few hundred
// bytes, not two copies of the line.
void tst_OkelInspect::lintOutputFollowsFindings()
{
    // With its quotes, address and line end the line comes to 4194242 bytes, 62 below the limit of
    // 4 MiB. The file is therefore read and not refused as too large.
    const QString path = work.filePath(QStringLiteral("long.strings"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("\"" + QByteArray(4 * 1024 * 1024 - 100, 'a')
                       + "URL\" = \"https://www.example.com/?x\";\n") > 0);
    file.close();
    const Run text = run(QStringLiteral(OKEL_INSPECT), { u"lint"_qs, path });
    QCOMPARE(text.exitCode, 0);
    // The key alone has over four million characters, so a limit of 2000 holds only if the message
    // shortens it.
    QVERIFY2(text.out.size() < 2000, qPrintable(QString::number(text.out.size())));
    // The key is cut after 100 characters, and the dots stand outside the closing quote, so they
    // cannot be mistaken for part of the key.
    QVERIFY(text.out.contains(u"\""_qs + QString(100, u'a') + u"\"... is stored as another link"_qs));
}

// Starts the tests with a QCoreApplication, so the test program itself needs no display; the tool
// runs in its own process with its own platform setting. The moc output is included after this
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_OkelInspect)
#include "tst_okelinspect.moc"
