#include "lintfix_p.h"
#include "lintrules_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QStringEncoder>
#include <QtTest/QTest>

// The lint's rules on texts and names, without files or a process: each row
// is a file's content and the findings it must give, as "line severity check",
// marked "summarized" when the line is of no use to the dealer.
class tst_LintRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void strings_data();
    void strings();
    void messages_data();
    void messages();
    void findingLimit();
    void folders_data();
    void folders();
    void fileStatus_data();
    void fileStatus();
    void linkKindNames();
    void fixes_data();
    void fixes();
    void diffs_data();
    void diffs();
};

namespace {

OkelLint::FileCheck check(const QByteArray &bytes,
                          OkelLint::Scope scope = OkelLint::Scope::DealerUse)
{
    const QString text = OkelStringsFile::decode(bytes);
    return OkelLint::checkStrings(bytes, text, scope);
}

QStringList summary(const QList<OkelLint::Finding> &findings)
{
    static const char *const severities[] = { "error", "warning", "note" };
    QStringList lines;
    for (const OkelLint::Finding &finding : findings) {
        lines.append(QStringLiteral("%1 %2 %3%4").arg(finding.line)
                             .arg(QLatin1String(severities[int(finding.severity)]), finding.check,
                                  finding.summarized ? QStringLiteral(" summarized") : QString()));
    }
    return lines;
}

// The findings shown by default: none summarized.
QList<OkelLint::Finding> shown(const QList<OkelLint::Finding> &findings)
{
    QList<OkelLint::Finding> result;
    for (const OkelLint::Finding &finding : findings) {
        if (!finding.summarized)
            result.append(finding);
    }
    return result;
}

} // namespace

void tst_LintRules::initTestCase()
{
    // okel-inspect takes them from the plug-in it loads.
    OkelLint::setLinkTypes(QMetaEnum::fromType<OkelInterface::LinkType>());
}

void tst_LintRules::strings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<QString>("encoding");

    const QString utf8 = QStringLiteral("UTF-8");
    QTest::newRow("clean entries, Apple key, comments")
            << QByteArray("/* \"quoted\" */\n\"pid\" = \"1\";\n\"CFBundleName\" = \"N\";\n"
                          "\"BuyURL\"=\"https://s.example.com/b\";\n")
            << QStringList() << utf8;
    QTest::newRow("unquoted") << QByteArray("pid = 1;\nBuyURL = \"x\";\n\"pid\" = 1;\n")
                              << QStringList({ u"1 error unquoted"_qs, u"2 error unquoted"_qs,
                                               u"3 error unquoted"_qs })
                              << utf8;
    QTest::newRow("blanks beside =")
            << QByteArray("\"pid\"\t= \"1\";\n\"pid\" =\xc2\xa0\"1\";\n")
            << QStringList({ u"1 error tab-beside-equals"_qs, u"2 error blank-beside-equals"_qs })
            << utf8;
    QTest::newRow("the end of the value")
            << QByteArray("\"pid\" = \"1\" ;\n\"pid\" = \"1\"\n\"pid\" = \"1\"x;\n")
            << QStringList({ u"1 error text-before-semicolon"_qs, u"2 error missing-semicolon"_qs,
                             u"3 error text-before-semicolon"_qs })
            << utf8;
    QTest::newRow("an entry over lines is one finding")
            << QByteArray("\"BuyURL\" =\n  \"https://s.example.com/b\";\n\"pid\" = \"1\";\n")
            << QStringList({ u"1 error multi-line-entry"_qs }) << utf8;
    QTest::newRow("odd quotes") << QByteArray("\"pid\" = \"1;\n")
                                << QStringList({ u"1 error unbalanced-quotes"_qs }) << utf8;
    QTest::newRow("more than four quotes")
            << QByteArray("\"GuideURL\" = \"x\\\"y\";\n\"pid\" = \"1\"; \"MainPid\" = \"2\";\n"
                          "\"pid\" = \"1\"; // \"old\";\n\"HomeString\" = \"b\"c\";\n")
            << QStringList({ u"1 error escaped-quote"_qs, u"2 error two-entries"_qs,
                             u"3 error quote-in-trailing-comment"_qs, u"4 error extra-quotes"_qs })
            << utf8;
    QTest::newRow("entries the dealer reads, and what they do")
            << QByteArray("// \"pid\" = \"1\";\n\"pid\" = \"2\";\n\"HasAgent\" = \"true\";\n"
                          "\"UpdateURL\" = \"\";\n\"HomeURL\" = \"www.example.com\";\n"
                          "\"buyurl\" = \"https://s.example.com/\";\n\"ShopURL\" = \"https://s/\";\n")
            << QStringList({ u"1 warning commented-entry"_qs, u"2 warning duplicate-key"_qs,
                             u"3 warning has-agent-value"_qs, u"4 warning empty-link"_qs,
                             u"5 warning not-http"_qs, u"6 warning near-miss-key"_qs,
                             u"7 note other-link"_qs })
            << utf8;
    QTest::newRow("Apple's keys, document types and UI strings are summarized")
            << QByteArray("CFBundleName = \"Shop\";\n"
                          "\"NSCameraUsageDescription\" = \"Scans \\\"notes\\\".\";\n"
                          "\"Shop Document\" = \"Shop Document\";\n"
                          "NSHumanReadableCopyright = \"(c) Shop\nAll rights reserved.\";\n"
                          "/* \"CFBundleName\" = \"Old\"; */\n\"pid\" = \"1\";\n")
            << QStringList({ u"1 error unquoted summarized"_qs,
                             u"2 error escaped-quote summarized"_qs,
                             u"3 note other-link summarized"_qs,
                             u"4 error multi-line-entry summarized"_qs,
                             u"4 error unquoted summarized"_qs,
                             u"6 warning commented-entry summarized"_qs,
                             u"0 note other-uses"_qs })
            << utf8;
    QTest::newRow("link-like lines and near misses keep their findings")
            << QByteArray("ShopURL = \"https://shop.example.com/\";\n"
                          "\"Shop\" = \"https://shop.example.com/\" ;\n"
                          "\"Promo\" = \"http://www.example.com/promo\";\n"
                          "channelstring = Web;\n")
            << QStringList({ u"1 error unquoted"_qs, u"2 error text-before-semicolon"_qs,
                             u"3 note other-link"_qs, u"4 error unquoted"_qs })
            << utf8;
    QTest::newRow("every fault of a line")
            << QByteArray("HomeString\t= \"www.example.com\" ;\n\"GuideURL\" = \"a \\\"b\\\"\" ;\n"
                          "HomeURL =\n  \"https://www.example.com/\";\n")
            << QStringList({ u"1 error unquoted"_qs, u"1 error tab-beside-equals"_qs,
                             u"1 error text-before-semicolon"_qs, u"2 error escaped-quote"_qs,
                             u"2 error text-before-semicolon"_qs, u"3 error multi-line-entry"_qs,
                             u"3 error unquoted"_qs })
            << utf8;
    QTest::newRow("backslash escapes kept as they stand")
            << QByteArray("\"HomeString\" = \"www.example.com\\nLumen Labs\";\n"
                          "\"ChannelString\" = \"Web\\tStore\";\n"
                          "\"ShopURL\" = \"https://shop.example.com/caf\\U00E9\";\n"
                          "\"MainPid\" = \"72\\\\00\";\n\"pid\" = \"7\\z1\";\n"
                          "\"NSHumanReadableCopyright\" = \"(c) Shop\\nAll rights reserved.\";\n")
            << QStringList({ u"1 warning backslash-escape"_qs, u"2 warning backslash-escape"_qs,
                             u"3 warning backslash-escape"_qs, u"3 note other-link"_qs,
                             u"4 warning backslash-escape"_qs,
                             u"6 warning backslash-escape summarized"_qs, u"0 note other-uses"_qs })
            << utf8;
    QTest::newRow("a line the dealer reads ends an entry left open")
            << QByteArray("\"TermsServiceURL\" =\n\"PID\" = \"1\";\n")
            << QStringList({ u"1 error multi-line-entry"_qs, u"2 warning near-miss-key"_qs })
            << utf8;
    QTest::newRow("binary property list") << QByteArray("bplist00\xd1\x01\x02VBuyURL", 17)
                                          << QStringList({ u"1 error binary-plist"_qs })
                                          << u"binary property list"_qs;
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 without BOM")
            << QByteArray(utf16.encode(u"\"pid\" = \"1\";\n"_qs))
            << QStringList({ u"1 error utf16-without-bom"_qs }) << u"UTF-16LE without byte-order mark"_qs;
    QStringEncoder utf16Bom(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 with BOM") << QByteArray(utf16Bom.encode(u"\"pid\" = \"1\";\n\"pid\" = 2;\n"_qs))
                                     << QStringList({ u"2 error unquoted"_qs }) << u"UTF-16BE"_qs;
    QTest::newRow("invalid UTF-8") << QByteArray("\"pid\" = \"1\";\n\"HomeString\" = \"caf\xe9\";\n")
                                   << QStringList({ u"2 warning invalid-utf8"_qs }) << u"not UTF-8"_qs;
    // A line the expression engine once gave up on, then a finding after it.
    QTest::newRow("crafted line, then a near miss")
            << QByteArray("\" =").repeated(350000) + ";\n\"PID\" = \"1\";\n"
            << QStringList({ u"1 error two-entries summarized"_qs, u"2 warning near-miss-key"_qs,
                             u"0 note other-uses"_qs })
            << utf8;
}

void tst_LintRules::strings()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, findings);
    QFETCH(QString, encoding);

    const OkelLint::FileCheck result = check(content);
    QCOMPARE(summary(result.findings), findings);
    QCOMPARE(result.encoding, encoding);
    for (const OkelLint::Finding &finding : result.findings)
        QVERIFY(!finding.message.isEmpty());

    // --all: the same findings, none summarized and no note counting them.
    QStringList all;
    for (QString finding : std::as_const(findings)) {
        if (!finding.endsWith(u" other-uses"))
            all.append(finding.remove(u" summarized"_qs));
    }
    QCOMPARE(summary(check(content, OkelLint::Scope::All).findings), all);
}

void tst_LintRules::messages_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    QTest::newRow("near miss of a link key names its kind")
            << QByteArray("\"buyurl\" = \"https://s.example.com/\";")
            << u"key \"buyurl\" is not \"BuyURL\": the dealer tells keys apart by letter case and "
               "spaces, so it gives LinkBuy no address"_qs;
    QTest::newRow("empty link names its kind")
            << QByteArray("\"RegisterURL\" = \"\";")
            << u"\"RegisterURL\" is empty, so LinkThanksRegister has no address"_qs;
    QTest::newRow("near miss by a space") << QByteArray("\" pid\" = \"1\";")
            << u"key \" pid\" is not \"pid\": the dealer tells keys apart by letter case and "
               "spaces, so it does not set \"pid\""_qs;
    QTest::newRow("unquoted, with the line the dealer reads")
            << QByteArray("ChannelString = Website;")
            << u"neither the key nor the value is in double quotes; Apple's tools accept that "
               "form, the dealer does not and skips the line: write \"ChannelString\" = "
               "\"Website\";"_qs;
    QTest::newRow("escape in an address")
            << QByteArray("\"HomeString\" = \"www.example.com\\nLumen\";")
            << u"\"HomeString\" holds \\n in its value: the dealer keeps backslash escapes as "
               "they stand, a backslash and \"n\", so no line break, tab or \\U character can "
               "be written for it"_qs;
    QTest::newRow("the note that counts summarized lines")
            << QByteArray("CFBundleName = Shop;\n\"Shop Document\" = \"Document\";")
            << u"2 entries in Apple's syntax or for other uses: the dealer does not use these "
               "keys (--all lists them)"_qs;
    QTest::newRow("duplicate HasAgent")
            << QByteArray("\"HasAgent\" = \"1\";\n\"HasAgent\" = \"1\";")
            << u"\"HasAgent\" again, first on line 1; any of them with \"1\" sets the agent flag"_qs;
}

void tst_LintRules::messages()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QList<OkelLint::Finding> findings = shown(check(content).findings);
    QCOMPARE(findings.size(), 1);
    QCOMPARE(findings.first().message, message);
}

// A file of nothing but findings stops the check, as a compiler stops after
// too many errors, and says so as an error. Summarized findings never do: a
// long Localizable.strings is no error.
void tst_LintRules::findingLimit()
{
    const QByteArray lines = QByteArray("\"x\" = \"1\";\n").repeated(100000);
    const OkelLint::FileCheck all = check(lines, OkelLint::Scope::All);
    QCOMPARE(all.findings.size(), OkelLint::findingLimit + 1);
    const OkelLint::Finding &last = all.findings.last();
    QCOMPARE(last.check, u"too-many-findings");
    QCOMPARE(last.severity, OkelLint::Severity::Error);
    QCOMPARE(last.line, 101);
    QCOMPARE(check(lines.first(50 * 11), OkelLint::Scope::All).findings.size(), 50 * 2 - 1);

    const OkelLint::FileCheck quiet = check(lines);
    QCOMPARE(quiet.findings.size(), OkelLint::findingLimit + 1);
    QCOMPARE(shown(quiet.findings).size(), 1);
    QCOMPARE(quiet.findings.last().check, u"other-uses");
    QVERIFY2(quiet.findings.last().message.startsWith(u"100000 entries "),
             qPrintable(quiet.findings.last().message));
}

void tst_LintRules::folders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");

    QTest::newRow("read by a code") << u"zh-Hans"_qs << QString();
    QTest::newRow("en") << u"en"_qs << QString();
    QTest::newRow("Swedish by its ISO name") << u"sv"_qs
            << u"no language code reads sv.lproj: the dealer reads se.lproj for \"se\""_qs;
    QTest::newRow("Chinese with a region") << u"zh_CN"_qs
            << u"no language code reads zh_CN.lproj: the dealer reads zh-Hans.lproj for \"cn\""_qs;
    QTest::newRow("traditional Chinese") << u"zh-HK"_qs
            << u"no language code reads zh-HK.lproj: the dealer reads zh-Hant.lproj for \"tw\""_qs;
    QTest::newRow("other letter case") << u"JA"_qs
            << u"no language code reads JA.lproj: the dealer reads ja.lproj for \"jp\" (found here "
               "only where file names ignore case)"_qs;
    QTest::newRow("region of a known language") << u"de-AT"_qs
            << u"no language code reads de-AT.lproj: the dealer reads de.lproj for \"de\""_qs;
    QTest::newRow("Apple's legacy name") << u"English"_qs
            << u"no language code reads English.lproj: the dealer reads en.lproj for \"en\""_qs;
    QTest::newRow("Apple's legacy name of Japanese") << u"Japanese"_qs
            << u"no language code reads Japanese.lproj: the dealer reads ja.lproj for \"jp\""_qs;
    QTest::newRow("Base") << u"Base"_qs
            << u"Base.lproj is never read: the dealer reads only the folders of its language "
               "codes, such as en.lproj"_qs;
    QTest::newRow("a language outside the table") << u"da"_qs
            << u"no language code reads da.lproj, so the dealer never opens its file"_qs;
}

void tst_LintRules::folders()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    const std::optional<OkelLint::Finding> finding = OkelLint::checkFolder(folder);
    QCOMPARE(finding.has_value(), !message.isNull());
    if (finding) {
        QCOMPARE(finding->message, message);
        QCOMPARE(finding->check, u"unread-folder");
        QCOMPARE(finding->severity, OkelLint::Severity::Warning);
    }
}

void tst_LintRules::fileStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("check");

    using Status = OkelStringsFile::Status;
    QTest::newRow("read") << int(Status::Read) << QString();
    QTest::newRow("missing") << int(Status::Missing) << QString();
    QTest::newRow("unreadable") << int(Status::Unreadable) << QString();
    QTest::newRow("FIFO or device") << int(Status::NotRegularFile) << u"not-a-file"_qs;
    QTest::newRow("too large") << int(Status::TooLarge) << u"too-large"_qs;
}

void tst_LintRules::fileStatus()
{
    QFETCH(int, status);
    QFETCH(QString, check);
    const auto finding = OkelLint::checkFileStatus(OkelStringsFile::Status(status));
    QCOMPARE(finding.has_value(), !check.isNull());
    if (finding) {
        QCOMPARE(finding->check, check);
        QCOMPARE(finding->severity, OkelLint::Severity::Error);
    }
}

void tst_LintRules::linkKindNames()
{
    QCOMPARE(OkelLint::linkKindName(OkelInterface::LinkInstalled), u"LinkInstalled");
    QCOMPARE(OkelLint::linkKindName(OkelInterface::LinkThanksRegister), u"LinkThanksRegister");
    QCOMPARE(OkelLint::linkKindName(OkelInterface::LinkPrivacyPolicy), u"LinkPrivacyPolicy");
}

namespace {

QByteArray encoded(QStringConverter::Encoding encoding, const QString &text, bool mark)
{
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom
                                          : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

qsizetype shownCount(const QByteArray &bytes, const QString &check)
{
    const QList<OkelLint::Finding> findings = shown(::check(bytes).findings);
    return std::count_if(findings.cbegin(), findings.cend(),
                         [&](const OkelLint::Finding &finding) { return finding.check == check; });
}

} // namespace

// Each row: a file's bytes, the same bytes after --fix, and the fixes made
// as "check count".
void tst_LintRules::fixes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("fixed");

    QTest::newRow("unquoted key and value")
            << QByteArray("/* c */\nHomeString = www.example.com;\n\"pid\" = 1;\n")
            << QByteArray("/* c */\n\"HomeString\" = \"www.example.com\";\n\"pid\" = \"1\";\n")
            << QStringList({ u"unquoted 2"_qs });
    QTest::newRow("CRLF line ends stay")
            << QByteArray("\"pid\" = 7101\r\n\"MainPid\" = \"7100\"\r\n\"BuyURL\" = \"https://s/\";\r\n")
            << QByteArray("\"pid\" = \"7101\";\r\n\"MainPid\" = \"7100\";\r\n\"BuyURL\" = \"https://s/\";\r\n")
            << QStringList({ u"unquoted 1"_qs, u"missing-semicolon 2"_qs });
    QTest::newRow("semicolon before a trailing comment, no line feed at the end")
            << QByteArray("\"BuyURL\" = \"https://s.example.com/\" // buy")
            << QByteArray("\"BuyURL\" = \"https://s.example.com/\"; // buy")
            << QStringList({ u"missing-semicolon 1"_qs });
    QTest::newRow("only the fix: the tab and the space stay findings")
            << QByteArray("HomeString\t= www.example.com ;\n")
            << QByteArray("\"HomeString\"\t= \"www.example.com\" ;\n")
            << QStringList({ u"unquoted 1"_qs });
    const QByteArray otherTools("CFBundleName = Shop;\nSUFeedURL = https://u.example.com/cast.xml;\n"
                                "ShopURL = \"https://s.example.com/\"\nchannelstring = Web;\n"
                                "\"PID\" = 7;\n");
    QTest::newRow("other tools' keys and near misses stay") << otherTools << otherTools
                                                            << QStringList();
    const QByteArray noOneFix("HomeURL =\n  \"https://www.example.com/\";\nBuyURL =\n  https://s/;\n"
                              "ProductURL = https://p.example.com/?pid=1;\n"
                              "\"GuideURL\" = \"a \\\"b\\\"\"\npid = 1; MainPid = 2;\n"
                              "// HomeString = www.example.com;\n/*\npid = 1;\n*/\n");
    QTest::newRow("no one fix: over lines, unclear ends, two entries, comments")
            << noOneFix << noOneFix << QStringList();
    QTest::newRow("UTF-8 mark stays")
            << QByteArray("\xEF\xBB\xBF\"pid\" = 1;\n") << QByteArray("\xEF\xBB\xBF\"pid\" = \"1\";\n")
            << QStringList({ u"unquoted 1"_qs });
    QTest::newRow("bytes that are not UTF-8 stay, and their line too")
            << QByteArray("\"CFBundleName\" = \"Caf\xe9\";\n\"HomeString\" = \"caf\xe9\"\npid = 1;\n")
            << QByteArray("\"CFBundleName\" = \"Caf\xe9\";\n\"HomeString\" = \"caf\xe9\"\n\"pid\" = \"1\";\n")
            << QStringList({ u"unquoted 1"_qs });

    const QString text = u"/* \u00dcber */\r\n\"pid\" = 1;\r\n\"MainPid\" = \"2\"\r\n"_qs;
    const QString fixedText = u"/* \u00dcber */\r\n\"pid\" = \"1\";\r\n\"MainPid\" = \"2\";\r\n"_qs;
    const QStringList both = { u"unquoted 1"_qs, u"missing-semicolon 1"_qs };
    QTest::newRow("UTF-16LE with its mark stays so")
            << encoded(QStringConverter::Utf16LE, text, true)
            << encoded(QStringConverter::Utf16LE, fixedText, true) << both;
    QTest::newRow("UTF-32BE with its mark stays so")
            << encoded(QStringConverter::Utf32BE, text, true)
            << encoded(QStringConverter::Utf32BE, fixedText, true) << both;
    QTest::newRow("UTF-16LE without a mark gets one")
            << encoded(QStringConverter::Utf16LE, text, false)
            << encoded(QStringConverter::Utf16LE, fixedText, true)
            << QStringList({ u"unquoted 1"_qs, u"missing-semicolon 1"_qs, u"utf16-without-bom 1"_qs });
    const QString clean = u"\"pid\" = \"1\";\n"_qs;
    QTest::newRow("UTF-16BE without a mark gets one")
            << encoded(QStringConverter::Utf16BE, clean, false)
            << encoded(QStringConverter::Utf16BE, clean, true)
            << QStringList({ u"utf16-without-bom 1"_qs });
    const QByteArray nothing("\"pid\" = \"1\";\nCFBundleName = \"Shop\";\n");
    QTest::newRow("nothing to fix") << nothing << nothing << QStringList();
}

void tst_LintRules::fixes()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, fixed);

    const OkelLint::FixResult result = OkelLint::fixStrings(before);
    QCOMPARE(result.bytes, after);
    // Until the mark is there the lint sees no lines, so the lines' findings
    // are counted in the file with the mark.
    const bool marked = fixed.contains(u"utf16-without-bom 1"_qs);
    const QByteArray seen = marked ? after.first(2) + before : before;
    QStringList made;
    int total = 0;
    for (const auto &[check, count] : result.fixed) {
        made.append(QStringLiteral("%1 %2").arg(check).arg(count));
        // Each fix clears a finding of the lint, and no more.
        QCOMPARE((check == u"utf16-without-bom" ? shownCount(before, check) : shownCount(seen, check))
                         - shownCount(result.bytes, check),
                 qsizetype(count));
        total += count;
    }
    QCOMPARE(made, fixed);
    QCOMPARE(result.count(), total);
    // Fixed once, nothing is left to fix.
    QCOMPARE(OkelLint::fixStrings(result.bytes).bytes, result.bytes);
}

void tst_LintRules::diffs_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("lineFeedAtEnd");
    QTest::addColumn<QString>("diff");

    QStringList lines;
    for (int i = 1; i <= 20; ++i)
        lines.append(QString::number(i));
    auto changed = [&](const QList<int> &numbers) {
        QStringList result = lines;
        for (int number : numbers)
            result[number - 1] += u'x';
        return result;
    };
    const QString header = u"--- a/f\n+++ b/f\n"_qs;
    QTest::newRow("same lines: no diff") << lines << lines << true << QString();
    QTest::newRow("three lines of context")
            << lines << changed({ 10 }) << true
            << header + u"@@ -7,7 +7,7 @@\n 7\n 8\n 9\n-10\n+10x\n 11\n 12\n 13\n"_qs;
    QTest::newRow("changes six lines apart share a hunk, the next gets its own")
            << lines << changed({ 1, 7, 16 }) << true
            << header + u"@@ -1,10 +1,10 @@\n-1\n+1x\n 2\n 3\n 4\n 5\n 6\n-7\n+7x\n 8\n 9\n 10\n"
                        "@@ -13,7 +13,7 @@\n 13\n 14\n 15\n-16\n+16x\n 17\n 18\n 19\n"_qs;
    QTest::newRow("last line without a line feed")
            << QStringList({ u"a"_qs, u"b"_qs }) << QStringList({ u"a"_qs, u"c"_qs }) << false
            << header + u"@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n"
                        "\\ No newline at end of file\n"_qs;
    QTest::newRow("a line inserted and one removed")
            << QStringList({ u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs })
            << QStringList({ u"x"_qs, u"a"_qs, u"c"_qs, u"d"_qs }) << true
            << header + u"@@ -1,4 +1,4 @@\n+x\n a\n-b\n c\n d\n"_qs;
}

void tst_LintRules::diffs()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, lineFeedAtEnd);
    QFETCH(QString, diff);
    QCOMPARE(OkelLint::unifiedDiff({ u"a/f"_qs, before, lineFeedAtEnd },
                                   { u"b/f"_qs, after, lineFeedAtEnd }),
             diff);
}

QTEST_GUILESS_MAIN(tst_LintRules)
#include "tst_lintrules.moc"
