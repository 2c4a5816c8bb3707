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

QTEST_GUILESS_MAIN(tst_LintRules)
#include "tst_lintrules.moc"
