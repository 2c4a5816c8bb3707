/*
 * Runs okel-inspect compose with different arguments and configuration files and checks its exit
 * code, standard output and standard error. The tests reach the tool through run(), which puts the
 * subcommand in front of their arguments. The configuration is either the shipped datacenter.json
 * or a file written to a temporary directory that lives only for one data row, so rows share no
 * state. The exit codes expected are 0 for success, 1 for warnings under --strict and 2 for wrong
 * usage or a configuration that cannot be used.
 */
#include "toolrun.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

// okel-inspect compose, run as a user runs it, on the shipped example.
class tst_OkelInspectCompose : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: example_data() fills the table, then example() runs once for
    // each row. Renaming one slot without the other breaks the pair.
    void example_data();
    void example();
    void unusableConfig_data();
    void unusableConfig();
    void usageErrors_data();
    void usageErrors();
    void notAFile_data();
    void notAFile();
    void configurationWarnings_data();
    void configurationWarnings();
    void json();

private:
    using Result = ToolRun;
    Result run(const QStringList &arguments);
};

// Callers pass only what follows the subcommand. OKEL_INSPECT_FILE has to be defined as a string
// literal by the build, because QStringLiteral accepts nothing else.
tst_OkelInspectCompose::Result tst_OkelInspectCompose::run(const QStringList &arguments)
{
    return runTool(QStringLiteral(OKEL_INSPECT_FILE), QStringList { QStringLiteral("compose") } + arguments);
}

void tst_OkelInspectCompose::example_data()
{
    // The column names and types must match the QFETCH lines in example(). The flag whole selects
    // how lines is used: as the entire output in order, or as lines that must occur somewhere in
    // it.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("whole");

    const QString buy = QStringLiteral("https://www.example.com/go?pid=1234&a=db&v=5.0");
    // No kind is named here, so the tool prints its full table. Labels are padded to 22 columns,
    // and the expected text has to keep that padding: LinkBuy is 7 characters and gets 15 spaces.
    // Without --other, LinkOther is still listed, as (empty).
    QTest::newRow("every kind") << QStringList { QStringLiteral("--language"), QStringLiteral("en") }
            << QStringList { QStringLiteral("LinkInstalled         https://www.example.com/go?pid=1234&a=i&v=5.0"),
                             QStringLiteral("LinkBuy               ") + buy,
                             QStringLiteral("LinkPrivacyPolicy     https://www.example.com/go?pid=1234&a=p&v=5.0"),
                             QStringLiteral("LinkOther             (empty)"),
                             QStringLiteral("Pid                   1234"),
                             QStringLiteral("About text            www.example.com") }
            << false;
    // Kinds may be given by name or by number: 4 comes out as LinkBuy. The output keeps the order
    // of the arguments, and the language changes both the pid (1235 for cn, 1234 for en) and the
    // About text.
    QTest::newRow("named kinds, other key")
            << QStringList { QStringLiteral("--language"), QStringLiteral("cn"), QStringLiteral("--other"),
                             QStringLiteral("forum"), QStringLiteral("LinkOther"), QStringLiteral("4") }
            << QStringList { QStringLiteral("LinkOther (forum)     https://www.example.com/go?pid=1235&a=fr&v=5.0"),
                             QStringLiteral("LinkBuy               https://www.example.com/go?pid=1235&a=db&v=5.0"),
                             QString(),
                             QStringLiteral("Pid                   1235"),
                             QStringLiteral("About text            www.example.cn"), QString() }
            << true;
    // A number that has no kind is not an error: it is printed as its own label with an empty
    // link, and the exit code stays 0. The last QString() in the list stands for what split()
    // returns after the final newline.
    QTest::newRow("no language, kind outside the table")
            << QStringList { QStringLiteral("99") }
            << QStringList { QStringLiteral("99                    (empty)"), QString(),
                             QStringLiteral("Pid                   (empty)"),
                             QStringLiteral("About text            (empty)"), QString() }
            << true;
}

void tst_OkelInspectCompose::example()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    QFETCH(bool, whole);

    const Result result = run(QStringList { QStringLiteral("--config"),
                                            QStringLiteral(OKEL_EXAMPLES "/datacenter.json") } + arguments);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
    // split() keeps empty parts, so the blank line before Pid and the piece after the last newline
    // both count as elements. That piece is the final + 1 in the size check below, which makes 19.
    const QStringList printed = result.out.split(u'\n');
    if (whole) {
        QCOMPARE(printed, lines);
    } else {
        // All fifteen kinds, a blank line, pid and About text.
        QCOMPARE(printed.size(), 15 + 1 + 2 + 1);
        for (const QString &line : std::as_const(lines))
            QVERIFY2(printed.contains(line), qPrintable(line));
    }
}

void tst_OkelInspectCompose::unusableConfig_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // Empty content tells unusableConfig() not to create the file at all, so an existing but empty
    // file cannot be expressed in this table.
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("cannot read");
    // The text is 22 bytes long, counting the space after the colon, so offset 22 is the end of
    // the input, where a value was still expected. Editing the text moves the offset.
    QTest::newRow("broken JSON") << QByteArray("{ \"KEL_Link_Address\": ") << QStringLiteral("at offset 22");
    QTest::newRow("array") << QByteArray("[ 1, 2 ]") << QStringLiteral("not a JSON object");
}

void tst_OkelInspectCompose::unusableConfig()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.json"));
    // The file object ends with this block, which flushes and closes it before the tool starts to
    // read.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    const Result result = run({ QStringLiteral("--config"), path });
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.contains(path) && result.err.contains(message), qPrintable(result.err));
    // Exactly one newline, at the end, means that the error is a single line without further usage
    // text.
    QCOMPARE(result.err.count(u'\n'), 1);
    QVERIFY(result.err.endsWith(u'\n'));
}

void tst_OkelInspectCompose::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // A configuration that loads without trouble, so that the link kind is the only thing wrong in
    // the row that uses it.
    const QString config = QStringLiteral(OKEL_EXAMPLES "/datacenter.json");
    QTest::newRow("no --config") << QStringList { QStringLiteral("LinkBuy") }
                                 << QStringLiteral("okel-inspect compose: --config FILE.json is required");
    QTest::newRow("unknown kind name")
            << QStringList { QStringLiteral("--config"), config, QStringLiteral("LinkSell") }
            << QStringLiteral("okel-inspect compose: unknown link kind LinkSell");
    // There is no --config here either, yet the message is about the option: unknown options are
    // reported before the missing file.
    QTest::newRow("unknown option") << QStringList { QStringLiteral("--colour") }
                                    << QStringLiteral("okel-inspect compose: Unknown option 'colour'.");
}

void tst_OkelInspectCompose::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const Result result = run(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.out.isEmpty());
    // The whole of standard error is compared, so any added line or changed word fails the test,
    // unlike the contains() checks used for configuration files.
    QCOMPARE(result.err, message + u'\n');
}

// Only a regular file of a sensible size is read: a device or a FIFO would
// never end or block.
void tst_OkelInspectCompose::notAFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    QTest::newRow("folder") << QDir::tempPath() << u"not a regular file"_qs;
#if defined(Q_OS_UNIX)
    QTest::newRow("device") << u"/dev/zero"_qs << u"not a regular file"_qs;
#endif
    // The empty path asks notAFile() to make the oversized file itself, since its directory exists
    // only while the row runs.
    QTest::newRow("over 4 MiB") << QString() << u"larger than 4 MiB"_qs;
}

void tst_OkelInspectCompose::notAFile()
{
    QFETCH(QString, path);
    QFETCH(QString, message);

    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("big.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sets the length without writing any data: 4 * 1024 * 1024 + 1 is 4194305 bytes, one more
        // than 4 MiB.
        QVERIFY(file.resize(4 * 1024 * 1024 + 1));
    }
    const Result result = run({ QStringLiteral("--config"), path });
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.contains(path) && result.err.contains(message), qPrintable(result.err));
    QCOMPARE(result.err.count(u'\n'), 1);
}

// Keys the data center does not know, keys it lacks and numbers it reads as
// text are said; --strict makes them fail.
void tst_OkelInspectCompose::configurationWarnings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("buy");

    // Has all five keys. The empty objects count as present, so this content gives no warning and
    // exits with 0 even under --strict.
    const QByteArray complete = R"({ "KEL_Link_Address": "https://b", "ShortVersion": "5.0",
        "AboutUrlDisplayString": {}, "Language2Pid_ConversionTable": { "en": "1" },
        "Custom_Link_Parameters": {} })";
    const QByteArray misspelt = R"({ "KEL_Link_Adress": "https://b", "ShortVersion": "5.0",
        "AboutUrlDisplayString": {}, "Language2Pid_ConversionTable": { "en": "1" },
        "Custom_Link_Parameters": {}, "Colour": "red" })";
    QTest::newRow("complete") << complete << true << 0 << QStringList()
                              << u"https://b/go?pid=1&a=db&v=5.0"_qs;
    // The order matters, as the lists are compared element by element: unknown keys come first,
    // Colour before KEL_Link_Adress although the file has them the other way round, then the
    // missing key.
    const QStringList told = {
        u"okel-inspect compose: warning: unknown key Colour is ignored"_qs,
        u"okel-inspect compose: warning: unknown key KEL_Link_Adress is ignored; did you mean KEL_Link_Address?"_qs,
        u"okel-inspect compose: warning: no KEL_Link_Address"_qs,
    };
    QTest::newRow("misspelt key") << misspelt << false << 0 << told << u"/go?pid=1&a=db&v=5.0"_qs;
    // Strict mode changes only the exit code. The warnings and the link are the same as in the row
    // above, and the link starts at /go because there is no base address.
    QTest::newRow("misspelt key, strict") << misspelt << true << 1 << told << u"/go?pid=1&a=db&v=5.0"_qs;

    // Numbers where text is read: the warning names the key and the text
    // that goes out. Product ids may be numbers.
    const QByteArray numbers = R"({ "KEL_Link_Address": "https://b", "ShortVersion": 5.0,
        "AboutUrlDisplayString": { "en": "www.b", "cn": 2024 },
        "Language2Pid_ConversionTable": { "en": 1 },
        "Custom_Link_Parameters": { "x": 1.50, "y": "7" } })";
    // The number itself is converted, not its spelling in the file: 5.0 becomes 5 and 1.50 becomes
    // 1.5, so the link ends in v=5. The quoted "7" and the product id 1 bring no warning.
    const QStringList numbersTold = {
        u"okel-inspect compose: warning: ShortVersion is a JSON number; the data center uses it "
        "as the text \"5\" (quote it to keep it as written)"_qs,
        u"okel-inspect compose: warning: AboutUrlDisplayString.cn is a JSON number; the data "
        "center uses it as the text \"2024\" (quote it to keep it as written)"_qs,
        u"okel-inspect compose: warning: Custom_Link_Parameters.x is a JSON number; the data "
        "center uses it as the text \"1.5\" (quote it to keep it as written)"_qs,
    };
    QTest::newRow("numbers read as text") << numbers << false << 0 << numbersTold
                                          << u"https://b/go?pid=1&a=db&v=5"_qs;
    QTest::newRow("numbers read as text, strict") << numbers << true << 1 << numbersTold
                                                  << u"https://b/go?pid=1&a=db&v=5"_qs;
    // The number is used as text even where it makes no sensible address, so the link begins with
    // 10/go and the run still succeeds.
    QTest::newRow("a number for the base address")
            << QByteArray(R"({ "KEL_Link_Address": 10, "ShortVersion": "5.0",
                   "AboutUrlDisplayString": {}, "Language2Pid_ConversionTable": { "en": "1" },
                   "Custom_Link_Parameters": {} })")
            << false << 0
            << QStringList { u"okel-inspect compose: warning: KEL_Link_Address is a JSON number; "
                             "the data center uses it as the text \"10\" (quote it to keep it as "
                             "written)"_qs }
            << u"10/go?pid=1&a=db&v=5.0"_qs;
}

void tst_OkelInspectCompose::configurationWarnings()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, strict);
    QFETCH(int, exitCode);
    QFETCH(QStringList, warnings);
    QFETCH(QString, buy);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // The file object lives on until the end of the function, so it must be closed here. Otherwise
    // the content could still sit in its buffer when the tool reads the file.
    file.close();

    QStringList arguments { QStringLiteral("--config"), path, QStringLiteral("--language"),
                            QStringLiteral("en"), QStringLiteral("LinkBuy") };
    if (strict)
        arguments << QStringLiteral("--strict");
    const Result result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // SkipEmptyParts drops the piece after the last newline and turns an empty standard error into
    // an empty list, which is what the row without warnings expects.
    QCOMPARE(result.err.split(u'\n', Qt::SkipEmptyParts), warnings);
    // Only the first line is compared: the label padded to 22 columns, then the link.
    QCOMPARE(result.out.section(u'\n', 0, 0), u"LinkBuy               "_qs + buy);
}

// The keys of okel-inspect --json where they mean the same.
void tst_OkelInspectCompose::json()
{
    // The kind is given as buy but appears as LinkBuy in the result, so the short lower-case form
    // is accepted and the full name is reported.
    const Result result = run({ QStringLiteral("--config"), QStringLiteral(OKEL_EXAMPLES "/datacenter.json"),
                                QStringLiteral("--json"), QStringLiteral("--language"),
                                QStringLiteral("en"), QStringLiteral("--other"),
                                QStringLiteral("forum"), QStringLiteral("buy"),
                                QStringLiteral("LinkOther") });
    QCOMPARE(result.exitCode, 0);
    const QJsonObject root = QJsonDocument::fromJson(result.out.toUtf8()).object();
    // QJsonObject returns its keys sorted, so the expected list must be alphabetical whatever
    // order the tool prints. Output that does not parse gives an empty object and fails here.
    QCOMPARE(root.keys(), QStringList({ u"aboutText"_qs, u"config"_qs, u"hasAgentInfo"_qs,
                                        u"links"_qs, u"otherKey"_qs, u"pid"_qs, u"warnings"_qs }));
    const QJsonObject links = root.value(u"links").toObject();
    // Only the two requested kinds appear, not the full table.
    QCOMPARE(links.keys(), QStringList({ u"LinkBuy"_qs, u"LinkOther"_qs }));
    QCOMPARE(links.value(u"LinkBuy").toString(), u"https://www.example.com/go?pid=1234&a=db&v=5.0");
    QCOMPARE(root.value(u"pid").toString(), u"1234");
    QCOMPARE(root.value(u"otherKey").toString(), u"forum");
    QCOMPARE(root.value(u"warnings").toArray(), QJsonArray());
}

// Supplies main() with an application object that needs no display. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_OkelInspectCompose)
#include "tst_okelinspectcompose.moc"
