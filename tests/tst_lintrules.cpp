/*
 * Runs the lint's rules on contents held in memory and compares the findings, messages, fixes and
 * diffs with expected ones. Qt Test fills a table in each "_data" slot and then calls the slot of
 * the same name once per row, which fetches its columns by name. File contents go through check(),
 * which decodes and lints them; summary() turns the result into comparable lines, and shown()
 * keeps the findings that are not summarized. The link kind names used in messages come from the
 * enum that initTestCase() registers, so it has to run before the others. The fix tests lint their
 * input and output again, which holds the fixer and the lint to the same count.
 */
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
    // Qt Test pairs a test with its table by name: strings_data() feeds strings(), and so on
    // below. Renaming one of a pair alone leaves the test without its columns, and QFETCH then
    // aborts the run.
    void strings_data();
    void strings();
    void messages_data();
    void messages();
    // Inside the class this name hides OkelLint::findingLimit, so the constant has to be written
    // with its namespace there.
    void findingLimit();
    void listedEntries_data();
    void listedEntries();
    void otherUsesNote();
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

// Takes raw bytes, as they would stand in a file, and hands checkStrings() both these and the
// decoded text: a missing byte-order mark or invalid UTF-8 can be told from the bytes, while the
// entries are read from the text. The default scope is the one that marks findings as summarized;
// Scope::All marks none.
OkelLint::FileCheck check(const QByteArray &bytes,
                          OkelLint::Scope scope = OkelLint::Scope::DealerUse)
{
    const QString text = OkelStringsFile::decode(bytes);
    return OkelLint::checkStrings(bytes, text, scope);
}

// The findings as "line severity check", and the count of summarized lines.
QStringList summary(const OkelLint::FileCheck &result)
{
    // Indexed by the numeric value of the severity, so the order has to follow OkelLint::Severity.
    // A severity added to the enum needs its word at the same place here and in folders(), or the
    // lookup gives the wrong word or reads past the end.
    static const char *const severities[] = { "error", "warning", "note" };
    QStringList lines;
    for (const OkelLint::Finding &finding : result.findings) {
        // The flag brings its own leading blank, which is why %3 and %4 touch: an unmarked finding
        // ends right after its check, as in "1 error unquoted", and a marked one reads "1 error
        // unquoted summarized". The rows are compared as whole strings, so a stray blank at the
        // end would fail them.
        lines.append(QStringLiteral("%1 %2 %3%4").arg(finding.line)
                             .arg(QLatin1String(severities[int(finding.severity)]), finding.check,
                                  finding.summarized ? QStringLiteral(" summarized") : QString()));
    }
    if (result.summarizedLines > 0)
        lines.append(QStringLiteral("%1 lines summarized").arg(result.summarizedLines));
    return lines;
}

// The findings shown by default: none summarized.
QList<OkelLint::Finding> shown(const QList<OkelLint::Finding> &findings)
{
    // The order of the findings is kept. A file whose findings are all summarized gives an empty
    // list, so callers check the size before they take the first one.
    QList<OkelLint::Finding> result;
    for (const OkelLint::Finding &finding : findings) {
        if (!finding.summarized)
            result.append(finding);
    }
    return result;
}

} // namespace

// Qt Test calls this slot by its name, once, before the first test. The messages that name a kind,
// such as "so it gives LinkBuy no address", and linkKindNames() rely on the enum set here.
void tst_LintRules::initTestCase()
{
    // okel-inspect takes them from the plug-in it loads.
    OkelLint::setLinkTypes(QMetaEnum::fromType<OkelInterface::LinkType>());
}

void tst_LintRules::strings_data()
{
    // The rows give the findings in the order the lint reports them: the comparison is of lists,
    // so the same findings in another order fail.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<QString>("encoding");

    const QString utf8 = QStringLiteral("UTF-8");
    // Forms that must stay quiet: quotes inside a comment, no blanks beside the equals sign, and
    // an address that already has a query. The last matters because an address without "?" gets a
    // no-query warning, as the row on addresses shows.
    QTest::newRow("clean entries, Apple key, comments")
            << QByteArray("/* \"quoted\" */\n\"pid\" = \"1\";\n\"CFBundleName\" = \"N\";\n"
                          "\"BuyURL\"=\"https://s.example.com/b?pid=1\";\n")
            << QStringList() << utf8;
    QTest::newRow("unquoted") << QByteArray("pid = 1;\nBuyURL = \"x\";\n\"pid\" = 1;\n")
                              << QStringList({ u"1 error unquoted"_qs, u"2 error unquoted"_qs,
                                               u"3 error unquoted"_qs })
                              << utf8;
    // The second line has the bytes C2 A0 after the equals sign, which is a no-break space in
    // UTF-8. It looks like a plain blank in an editor, so it gets a check of its own beside the
    // one for tabs.
    QTest::newRow("blanks beside =")
            << QByteArray("\"pid\"\t= \"1\";\n\"pid\" =\xc2\xa0\"1\";\n")
            << QStringList({ u"1 error tab-beside-equals"_qs, u"2 error blank-beside-equals"_qs })
            << utf8;
    QTest::newRow("the end of the value")
            << QByteArray("\"pid\" = \"1\" ;\n\"pid\" = \"1\"\n\"pid\" = \"1\"x;\n")
            << QStringList({ u"1 error text-before-semicolon"_qs, u"2 error missing-semicolon"_qs,
                             u"3 error text-before-semicolon"_qs })
            << utf8;
    QTest::newRow("an unquoted value reads to its semicolon")
            << QByteArray("\"BuyURL\" = https://store.example.com/buy?pid=7101;\n"
                          "\"HomeString\" = Lumen Labs ; // about\n")
            << QStringList({ u"1 error unquoted"_qs, u"2 error unquoted"_qs,
                             u"2 error text-before-semicolon"_qs })
            << utf8;
    QTest::newRow("an unquoted value broken over lines")
            << QByteArray("\"BuyURL\" = https://example.com/buy\n?x=1;\n\"pid\" = \"1\";\n")
            << QStringList({ u"1 error multi-line-entry"_qs, u"1 error unquoted"_qs }) << utf8;
    QTest::newRow("an entry over lines is one finding")
            << QByteArray("\"BuyURL\" =\n  \"https://s.example.com/b\";\n\"pid\" = \"1\";\n")
            << QStringList({ u"1 error multi-line-entry"_qs }) << utf8;
    // The line has three quotes: two around the key and one before the value.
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
                             u"5 warning unopened-scheme"_qs, u"6 error near-miss-key"_qs,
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
                             u"5 lines summarized"_qs })
            << utf8;
    // Other tools' links (Sparkle's feed, a donation page) are shown, but as
    // notes: they fail no lint.
    QTest::newRow("link-like lines are notes, near misses keep their findings")
            << QByteArray("ShopURL = \"https://shop.example.com/\";\n"
                          "\"Shop\" = \"https://shop.example.com/\" ;\n"
                          "\"Promo\" = \"http://www.example.com/promo\";\n"
                          "channelstring = Web;\n"
                          "SUFeedURL = https://updates.example.com/appcast.xml;\n"
                          "\"DonationURL\"\t= \"https://www.example.com/donate\"\n"
                          "\"SUFeedURL\" = \"https://a.example.com/\";\n"
                          "\"SUFeedURL\" = \"https://b.example.com/\";\n")
            << QStringList({ u"1 note unquoted"_qs, u"2 note text-before-semicolon"_qs,
                             u"3 note other-link"_qs, u"4 error unquoted"_qs, u"5 note unquoted"_qs,
                             u"6 note tab-beside-equals"_qs, u"6 note missing-semicolon"_qs,
                             u"7 note other-link"_qs, u"8 note duplicate-key"_qs,
                             u"8 note other-link"_qs })
            << utf8;
    QTest::newRow("addresses jumpLinkAddress does not open, or that get &v= in their path")
            << QByteArray("\"BuyURL\" = \"javascript:alert(1)\";\n"
                          "\"GuideURL\" = \"file:///bin/sh\";\n"
                          "\"HelpOnlineURL\" = \"calc.exe\";\n"
                          "\"CustomerServiceURL\" = \"mailto:help@example.com?subject=Lumen\";\n"
                          "\"OrderFaqURL\" = \"HTTPS://store.example.com/faq?pid=1\";\n"
                          "\"TermsServiceURL\" = \"https://www.example.com/terms\";\n"
                          "\"AccountCenterURL\" = \"mailto:help@example.com\";\n"
                          "\"UpdateURL\" = \"https:///nohost?x\";\n"
                          "\"RegisterURL\" = \"mailto:help@example.com?Attach=/etc/passwd\";\n"
                          "\"ProductURL\" = \"mailto:?subject=Lumen\";\n"
                          "\"HomeURL\" = \"http:javascript:alert(1)\";\n"
                          "\"InstallURL\" = \"https://www.example.com/?pid=1&ref=a b\";\n"
                          "\"RegisterQueryURL\" = \"mailto:help@example.com?subject=attach\";\n"
                          "\"PrivacyPolicyURL\" = \"https://www.example.com/privacy&ref=1\";\n")
            << QStringList({ u"1 warning unopened-scheme"_qs, u"2 warning unopened-scheme"_qs,
                             u"3 warning unopened-scheme"_qs, u"6 warning no-query"_qs,
                             u"7 warning no-query"_qs, u"8 warning not-http"_qs,
                             u"9 warning unopened-mailto"_qs, u"10 warning unopened-mailto"_qs,
                             u"11 warning not-http"_qs, u"14 warning no-query"_qs })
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
                             u"3 note backslash-escape"_qs, u"3 note other-link"_qs,
                             u"4 warning backslash-escape"_qs,
                             u"6 warning backslash-escape summarized"_qs, u"1 lines summarized"_qs })
            << utf8;
    QTest::newRow("a line the dealer reads ends an entry left open")
            << QByteArray("\"TermsServiceURL\" =\n\"PID\" = \"1\";\n")
            << QStringList({ u"1 error multi-line-entry"_qs, u"2 error near-miss-key"_qs })
            << utf8;
    // Quotes as a word processor types them; a UI string among them is summarized.
    QTest::newRow("typographic quotes")
            << QByteArray("\xe2\x80\x9cpid\xe2\x80\x9d = \xe2\x80\x9c" "7101\xe2\x80\x9d;\n"
                          "\"BuyURL\" = \xe2\x80\x9chttps://s.example.com/b\xe2\x80\x9d;\n"
                          "\xe2\x80\x9eShop\xe2\x80\x9c = \xe2\x80\x9eLaden\xe2\x80\x9c;\n")
            << QStringList({ u"1 error typographic-quotes"_qs, u"2 error typographic-quotes"_qs,
                             u"3 error typographic-quotes summarized"_qs,
                             u"1 lines summarized"_qs })
            << utf8;
    QTest::newRow("binary property list") << QByteArray("bplist00\xd1\x01\x02VBuyURL", 17)
                                          << QStringList({ u"1 error binary-plist"_qs })
                                          << u"binary property list"_qs;
    // This encoder writes no byte-order mark, so it can be used again for the rows below. encode()
    // returns a proxy object, not bytes; the QByteArray around each call makes it the type the
    // content column was declared with.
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
            << QStringList({ u"1 error two-entries summarized"_qs, u"2 error near-miss-key"_qs,
                             u"1 lines summarized"_qs })
            << utf8;
    // One key element holds text that has the exact form of an entry. It must not lead to findings
    // about single lines: the file is of the wrong kind, and that is the one thing worth
    // reporting.
    QTest::newRow("XML property list")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                          "<dict>\n\t<key>BuyURL</key>\n\t<string>https://s.example.com/</string>\n"
                          "\t<key>\"pid\" = \"1\";</key>\n</dict>\n</plist>\n")
            << QStringList({ u"1 error xml-plist"_qs }) << u"XML property list"_qs;
    // Without the declaration, as a plist written by hand starts.
    QTest::newRow("XML property list without a declaration")
            << QByteArray("<plist version=\"1.0\">\n<dict>\n<key>pid</key>\n<string>1</string>\n"
                          "<key>\"BuyURL\" = \"https://s.example.com/\";</key>\n</dict>\n</plist>\n")
            << QStringList({ u"1 error xml-plist"_qs }) << u"XML property list"_qs;
    // Big-endian and without a mark. ASCII characters have their zero byte first in this order and
    // second in little-endian, so the two orders need rows of their own.
    QStringEncoder utf16Be(QStringConverter::Utf16BE);
    // No zero byte in its first kilobyte: a long Cyrillic comment comes first.
    QTest::newRow("UTF-16 without BOM, Cyrillic first")
            << QByteArray(utf16.encode(u"/*"_qs + QString(600, QChar(0x0416)) + u"*/\n\"pid\" = \"1\";\n"_qs))
            << QStringList({ u"1 error utf16-without-bom"_qs }) << u"UTF-16LE without byte-order mark"_qs;
    // The value is Cyrillic, whose characters have no zero byte in UTF-16; the key and the
    // punctuation are ASCII and have one each. The name of the encoding has to give the right byte
    // order.
    QTest::newRow("UTF-16BE without BOM")
            << QByteArray(utf16Be.encode(u"\"BuyURL\" = \"\u0441\u0430\u0439\u0442\";\n"_qs))
            << QStringList({ u"1 error utf16-without-bom"_qs }) << u"UTF-16BE without byte-order mark"_qs;
    // Apple's keys alone, no entry of the dealer's form: told by the zero
    // bytes of its ASCII, though the Chinese text has none.
    QTest::newRow("UTF-16 without BOM, mostly ASCII with Chinese")
            << QByteArray(utf16.encode(u"/* \u5e94\u7528 */\nCFBundleName = \"\u5546\u5e97\";\n"
                                       "CFBundleDisplayName = \"\u5546\u5e97\u52a9\u624b\";\n"_qs))
            << QStringList({ u"1 error utf16-without-bom"_qs }) << u"UTF-16LE without byte-order mark"_qs;
    // The dealer drops every CR: a file of CR line ends is one line to it.
    QTest::newRow("CR line ends, keys unquoted")
            << QByteArray("/* c */\rpid = \"7101\";\rMainPid = \"7100\";\r")
            << QStringList({ u"1 error cr-line-ends"_qs }) << utf8;
    // Quoted keys change nothing about the finding: the three entries are well formed, but they
    // still share one line once the CRs are dropped.
    QTest::newRow("CR line ends, keys quoted")
            << QByteArray("\"pid\" = \"7101\";\r\"MainPid\" = \"7100\";\r\"BuyURL\" = \"https://s/?x\";\r")
            << QStringList({ u"1 error cr-line-ends"_qs }) << utf8;
    // In UTF-16BE a CR is the two bytes 00 0D, so the line ends have to be judged in the decoded
    // text. The encoding is still reported as usual beside the error.
    QTest::newRow("CR line ends in UTF-16BE with its mark")
            << QByteArray(QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)
                                  .encode(u"\"pid\" = \"7101\";\r\"MainPid\" = \"7100\";\r"_qs))
            << QStringList({ u"1 error cr-line-ends"_qs }) << u"UTF-16BE"_qs;
    QTest::newRow("CR line ends beside LF ones")
            << QByteArray("\"pid\" = \"1\";\n\"MainPid\" = \"2\";\r\"HomeString\" = \"x\";\n")
            << QStringList({ u"1 error cr-line-ends"_qs }) << utf8;
    // Dropping a CR does harm only where text stands on both sides of it. Here the first CR has
    // nothing before it, the middle one is followed by LF, and the last one ends the file, so no
    // two lines are joined.
    QTest::newRow("CRLF, and a CR that joins no text")
            << QByteArray("\r\"pid\" = \"1\";\r\n\"MainPid\" = \"2\";\r")
            << QStringList() << utf8;
    // A zero byte alone, in a file that is UTF-8, is no UTF-16.
    QTest::newRow("UTF-8 with a zero byte")
            << QByteArray("\"pid\" = \"1\";\n\"HomeString\" = \"a") + '\0' + QByteArray("b\";\n")
            << QStringList() << utf8;
}

// Checks each row twice, in the default scope and in Scope::All. The second expectation is worked
// out from the first, so a row states its findings once and the two scopes cannot drift apart.
void tst_LintRules::strings()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, findings);
    QFETCH(QString, encoding);

    const OkelLint::FileCheck result = check(content);
    QCOMPARE(summary(result), findings);
    QCOMPARE(result.encoding, encoding);
    for (const OkelLint::Finding &finding : result.findings)
        QVERIFY(!finding.message.isEmpty());

    // --all: the same findings, none summarized and none counted.
    QStringList all;
    // The loop variable is a copy, since remove() edits the string in place. For the row of
    // Apple's keys seven strings become six: the count is left out, and "3 note other-link
    // summarized" becomes "3 note other-link". The count has to be tested for first, because
    // removing " summarized" from "5 lines summarized" would leave "5 lines" in the list.
    for (QString finding : std::as_const(findings)) {
        if (!finding.endsWith(u" lines summarized"))
            all.append(finding.remove(u" summarized"_qs));
    }
    QCOMPARE(summary(check(content, OkelLint::Scope::All)), all);
}

// Each content has to leave exactly one finding that is not summarized, as messages() insists on
// that before it compares the text. A new row therefore must not break a second rule by accident,
// for instance with an address that has no query.
void tst_LintRules::messages_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // The address has no query either, yet the wrong key is the only finding: under this key the
    // dealer would not use the address for LinkBuy anyway.
    QTest::newRow("near miss of a link key names its kind")
            << QByteArray("\"buyurl\" = \"https://s.example.com/\";")
            << u"key \"buyurl\" is not \"BuyURL\": the dealer tells keys apart by letter case and "
               "spaces, so it gives LinkBuy no address"_qs;
    // The kind cannot be guessed from the key: RegisterURL belongs to LinkThanksRegister.
    QTest::newRow("empty link names its kind")
            << QByteArray("\"RegisterURL\" = \"\";")
            << u"\"RegisterURL\" is empty, so LinkThanksRegister has no address"_qs;
    // "pid" is no link, so the message ends with the key that is not set, where the row for
    // "buyurl" names a link kind.
    QTest::newRow("near miss by a space") << QByteArray("\" pid\" = \"1\";")
            << u"key \" pid\" is not \"pid\": the dealer tells keys apart by letter case and "
               "spaces, so it does not set \"pid\""_qs;
    // The message ends with the line to write, made from the key and value found, with the quotes
    // and semicolon in their places.
    QTest::newRow("unquoted, with the line the dealer reads")
            << QByteArray("ChannelString = Website;")
            << u"neither the key nor the value is in double quotes; Apple's tools accept that "
               "form, the dealer does not and skips the line: write \"ChannelString\" = "
               "\"Website\";"_qs;
    // The literal is split before 7101 on purpose. A hex escape in C++ takes all hex digits that
    // follow, so \x9c7101 would be read as one number too large for a char. The next row splits
    // its literal before 1 for the same reason.
    QTest::newRow("typographic quotes, with the line the dealer reads")
            << QByteArray("\xe2\x80\x9cpid\xe2\x80\x9d = \xe2\x80\x9c" "7101\xe2\x80\x9d;")
            << u"typographic quotes (\u201c and \u201d) in place of straight double quotes; "
               "neither the dealer nor Apple's tools take them for quotes, so the dealer skips "
               "the line and does not set \"pid\": write \"pid\" = \"7101\";"_qs;
    // Two faults share one finding. Straight quotes alone would leave the wrong key, so the line
    // to write has "pid" and not the "PID" of the file.
    QTest::newRow("typographic quotes around a near miss")
            << QByteArray("\xe2\x80\x98PID\xe2\x80\x99 = \xe2\x80\x98" "1\xe2\x80\x99;")
            << u"typographic quotes (\u2018 and \u2019) in place of straight double quotes; "
               "neither the dealer nor Apple's tools take them for quotes, so the dealer skips "
               "the line; key \"PID\" is not \"pid\" either, so even in straight quotes it "
               "does not set \"pid\": write \"pid\" = \"1\";"_qs;
    // The "?" and "=" belong to the value, which reaches to the semicolon. If the value were cut
    // at one of them, the proposed line would lose the pid.
    QTest::newRow("an unquoted value with a query is quoted whole")
            << QByteArray("\"BuyURL\" = https://store.example.com/buy?pid=7101;")
            << u"the value is not in double quotes; Apple's tools accept that form, the dealer "
               "does not and skips the line: write \"BuyURL\" = "
               "\"https://store.example.com/buy?pid=7101\";"_qs;
    // Once the CRs are dropped the joined line holds bare keys only, and none of them forms an
    // entry. Hence "reads nothing", in contrast to the next row.
    QTest::newRow("CR line ends")
            << QByteArray("/* c */\rpid = \"7101\";\rMainPid = \"7100\";\r")
            << u"CR line ends (classic Mac OS): the dealer reads the whole file as one line, so it "
               "reads nothing: save it with LF line ends"_qs;
    QTest::newRow("CR line ends around one entry")
            << QByteArray("/* c */\r\"pid\" = \"7101\";\r")
            << u"CR line ends (classic Mac OS): the dealer reads the whole file as one line, so it "
               "reads no more than \"pid\" = \"7101\": save it with LF line ends"_qs;
    // The file holds a backslash and the letter n, not a line feed; a real one would make this an
    // entry over two lines and give another finding.
    QTest::newRow("escape in an address")
            << QByteArray("\"HomeString\" = \"www.example.com\\nLumen\";")
            << u"\"HomeString\" holds \\n in its value: the dealer keeps backslash escapes as "
               "they stand, a backslash and \"n\", so no line break, tab or \\U character can "
               "be written for it"_qs;
    // A key naming a link kind in other words is told the dealer's key.
    QTest::newRow("SupportURL names LinkSupport")
            << QByteArray("\"SupportURL\" = \"https://help.example.com/?pid=1\";")
            << u"\"SupportURL\" is stored as another link: hosts reach it only through LinkOther "
               "with the key \"SupportURL\"; if it is meant for LinkSupport, its key is "
               "\"HelpOnlineURL\""_qs;
    QTest::newRow("TermsURL names LinkTermsService")
            << QByteArray("\"TermsURL\" = \"https://www.example.com/terms?pid=1\";")
            << u"\"TermsURL\" is stored as another link: hosts reach it only through LinkOther "
               "with the key \"TermsURL\"; if it is meant for LinkTermsService, its key is "
               "\"TermsServiceURL\""_qs;
    QTest::newRow("PrivacyURL names LinkPrivacyPolicy")
            << QByteArray("\"PrivacyURL\" = \"https://www.example.com/privacy?pid=1\";")
            << u"\"PrivacyURL\" is stored as another link: hosts reach it only through LinkOther "
               "with the key \"PrivacyURL\"; if it is meant for LinkPrivacyPolicy, its key is "
               "\"PrivacyPolicyURL\""_qs;
    // The message stops after the plain statement. A hint at one kind would be a guess when the
    // word fits two of them.
    QTest::newRow("a word of two kinds names neither")
            << QByteArray("\"CenterURL\" = \"https://www.example.com/?pid=1\";")
            << u"\"CenterURL\" is stored as another link: hosts reach it only through LinkOther "
               "with the key \"CenterURL\""_qs;
    // The address in brackets shows the result of appending to a value without "?": terms and then
    // &v=2.0. The 2.0 is part of the message and is not taken from the file.
    QTest::newRow("the tracking values in the path")
            << QByteArray("\"TermsServiceURL\" = \"https://www.example.com/terms\";")
            << u"\"TermsServiceURL\" = \"https://www.example.com/terms\" has no query part, but "
               "the dealer appends \"&v=...\" and the tracking values to it, so they land in its "
               "path (https://www.example.com/terms&v=2.0): end it in a query, such as "
               "\"?pid=...\""_qs;
    QTest::newRow("a scheme jumpLinkAddress does not open")
            << QByteArray("\"BuyURL\" = \"smb://host/share/x.exe\";")
            << u"\"BuyURL\" = \"smb://host/share/x.exe\" has the scheme \"smb\": jumpLinkAddress "
               "opens only http, https and mailto addresses, so it opens nothing for LinkBuy"_qs;
    QTest::newRow("a mailto address with an attachment")
            << QByteArray("\"HelpOnlineURL\" = "
                          "\"mailto:help@example.com?attachment=~/.ssh/id_rsa\";")
            << u"\"HelpOnlineURL\" = \"mailto:help@example.com?attachment=~/.ssh/id_rsa\" has an "
               "attach or attachment parameter, by which some mail clients attach a local file: "
               "jumpLinkAddress opens no such address, so it opens nothing for LinkSupport"_qs;
    QTest::newRow("a mailto address without an address")
            << QByteArray("\"HelpOnlineURL\" = \"mailto:?subject=Help\";")
            << u"\"HelpOnlineURL\" = \"mailto:?subject=Help\" names no mail address: "
               "jumpLinkAddress opens a mailto address only with one, so it opens nothing for "
               "LinkSupport"_qs;
    // The line has an equals sign and a semicolon but no value, so no corrected line can be
    // proposed and the general message is used.
    QTest::newRow("not an entry")
            << QByteArray("\"pid\" = ;")
            << u"not an entry of the form \"Key\" = \"Value\"; the dealer skips the line"_qs;
    // The output follows the findings, not the length of a line.
    QTest::newRow("a long key is cut short")
            << QByteArray("\"") + QByteArray(5000, 'a') + QByteArray("URL\" = \"https://s/?x\";")
            << u"\""_qs + QString(100, u'a') + u"\"... is stored as another link: hosts reach it "
               "only through LinkOther with the key \""_qs + QString(100, u'a') + u"\"..."_qs;
    // The dots follow the closing quote, so they cannot be mistaken for part of the value. Of the
    // 5000 characters 100 are shown.
    QTest::newRow("a long value is cut short")
            << QByteArray("\"HasAgent\" = \"") + QByteArray(5000, 'x') + QByteArray("\";")
            << u"\"HasAgent\" = \""_qs + QString(100, u'x')
                    + u"\"... does not set the agent flag; only \"1\" does"_qs;
    QTest::newRow("duplicate HasAgent")
            << QByteArray("\"HasAgent\" = \"1\";\n\"HasAgent\" = \"1\";")
            << u"\"HasAgent\" again, first on line 1; any of them with \"1\" sets the agent flag"_qs;
}

void tst_LintRules::messages()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QList<OkelLint::Finding> findings = shown(check(content).findings);
    // QCOMPARE returns from the test when it fails, so first() on the next line is never called on
    // an empty list.
    QCOMPARE(findings.size(), 1);
    QCOMPARE(findings.first().message, message);
}

// A file of nothing but findings stops the check, as a compiler stops after
// too many errors, and says so as an error. Summarized findings never do: a
// long Localizable.strings is no error.
void tst_LintRules::findingLimit()
{
    // The line is 11 bytes long with its line feed. In Scope::All the first one gives one finding,
    // for the key, and each later one two, for the key and for its repetition: n lines give 2n -
    // 1.
    const QByteArray lines = QByteArray("\"x\" = \"1\";\n").repeated(100000);
    const OkelLint::FileCheck all = check(lines, OkelLint::Scope::All);
    QCOMPARE(all.findings.size(), OkelLint::findingLimit + 1);
    const OkelLint::Finding &last = all.findings.last();
    QCOMPARE(last.check, u"too-many-findings");
    QCOMPARE(last.severity, OkelLint::Severity::Error);
    QCOMPARE(last.line, 101);
    // The first 50 lines are 550 bytes and give 50 * 2 - 1 = 99 findings. That is below the limit,
    // so the closing error must not appear.
    QCOMPARE(check(lines.first(50 * 11), OkelLint::Scope::All).findings.size(), 50 * 2 - 1);

    // In the default scope all findings of this file are summarized. The list still stops at the
    // limit, which keeps it short, but it gets no closing error, and the lines are counted on to
    // the end: 100000, not the number of findings kept.
    const OkelLint::FileCheck quiet = check(lines);
    QCOMPARE(quiet.findings.size(), OkelLint::findingLimit);
    QCOMPARE(shown(quiet.findings).size(), 0);
    QCOMPARE(quiet.summarizedLines, 100000);
}

// The table has no column for the expected entries, because the test gets them from the dealer's
// own reader.
void tst_LintRules::listedEntries_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("entries among other lines")
            << QByteArray("/* \"a\" = \"0\"; */\n\"pid\" = \"7101\";\nnot one\n\"Buy\nURL\" = \"x\";\n"
                          "\"k\" = \"v\"; // \"q\"\n\"a\" = \"b\" \"c\" = \"d\";\n\"last\"=\"1\";");
    // The check stops at its first findings; the dealer reads on.
    QTest::newRow("past the finding limit")
            << QByteArray("\"pid\" = \"1\"\n").repeated(300) + "\"pid\" = \"7101\";\n";
    // The file is one error as a whole, but the dealer reads its one line.
    QTest::newRow("CR line ends") << QByteArray("/* c */\r\"pid\" = \"7101\";\r");
}

// With --json the lint lists the entries the dealer reads, from its own pass
// over the lines: exactly those of the dealer's reader, wherever the check
// itself stops.
void tst_LintRules::listedEntries()
{
    QFETCH(QByteArray, content);
    const QString text = OkelStringsFile::decode(content);
    // matches() also returns lines that are not entries, so these are left out. The text of each
    // entry holds its line number too, so the lint has to agree with the reader on where an entry
    // stands as well as on its key and value.
    QStringList expected;
    for (const OkelStringsFile::Match &match : OkelStringsFile::matches(text)) {
        if (match.isEntry)
            expected.append(QStringLiteral("%1 %2=%3").arg(match.line).arg(match.key, match.value));
    }
    // Two empty lists would compare equal and prove nothing, so a row without an entry is refused.
    QVERIFY(!expected.isEmpty());
    // The scope decides which findings are marked, not which entries are listed, so the same list
    // is expected from both.
    for (const OkelLint::Scope scope : { OkelLint::Scope::DealerUse, OkelLint::Scope::All }) {
        // The limit is passed with its own name only because the parameter after it is the one
        // needed.
        const OkelLint::FileCheck listed = OkelLint::checkStrings(
                content, text, scope, OkelLint::findingLimit, OkelLint::Entries::Listed);
        QStringList entries;
        for (const OkelLint::Entry &entry : listed.entries)
            entries.append(QStringLiteral("%1 %2=%3").arg(entry.line).arg(entry.key, entry.value));
        QCOMPARE(entries, expected);
        // Entries are listed on request only. The last comparison makes sure that asking for them
        // changes nothing about the findings.
        const OkelLint::FileCheck unlisted = OkelLint::checkStrings(content, text, scope);
        QVERIFY(unlisted.entries.isEmpty());
        QCOMPARE(summary(unlisted), summary(listed));
    }
}

// One note per bundle counts the lines of all its files.
void tst_LintRules::otherUsesNote()
{
    // The arguments are the number of entries and the number of files. With one of each the noun
    // is singular and the files are left out; with 340 and 34 both numbers are named.
    QCOMPARE(OkelLint::otherUsesNote(1, 1).message,
             u"1 entry in Apple's syntax or for other uses: the dealer does not use these keys "
             "(--all lists them)");
    const OkelLint::Finding note = OkelLint::otherUsesNote(340, 34);
    QCOMPARE(note.message,
             u"340 entries in 34 files in Apple's syntax or for other uses: the dealer does not "
             "use these keys (--all lists them)");
    QCOMPARE(note.check, u"other-uses");
    QCOMPARE(note.severity, OkelLint::Severity::Note);
}

// Each row: the folders of one Resources folder that hold a string file, and
// the findings as "folder: severity check: message" (no folder: on the
// Resources folder).
void tst_LintRules::folders_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("findings");

    // A language code need not be the name of its folder: the dealer reads zh-Hans.lproj for "cn"
    // and pt.lproj for "br". A check that compared folder names with codes would wrongly report
    // these two.
    QTest::newRow("read by codes") << QStringList({ u"en"_qs, u"zh-Hans"_qs, u"pt"_qs })
                                   << QStringList();
    QTest::newRow("Swedish and Czech by their ISO names: a copy, not a rename")
            << QStringList({ u"cs"_qs, u"sv"_qs })
            << QStringList({ u"cs: warning unread-folder: no language code reads cs.lproj: the "
                             "dealer reads cz.lproj for \"cz\": add a copy named cz.lproj and keep "
                             "cs.lproj for macOS"_qs,
                             u"sv: warning unread-folder: no language code reads sv.lproj: the "
                             "dealer reads se.lproj for \"se\": add a copy named se.lproj and keep "
                             "sv.lproj for macOS"_qs });
    // With the folder the dealer reads in place, sv.lproj is simply the copy for macOS that the
    // row above advises, so there is nothing left to report.
    QTest::newRow("sv beside se") << QStringList({ u"se"_qs, u"sv"_qs }) << QStringList();
    // The folder has an underscore where others have a hyphen; both spellings have to lead to the
    // same language.
    QTest::newRow("Chinese with a region") << QStringList({ u"zh_CN"_qs })
            << QStringList({ u"zh_CN: warning unread-folder: no language code reads zh_CN.lproj: "
                             "the dealer reads zh-Hans.lproj for \"cn\""_qs });
    // The region decides the script: HK stands for traditional characters and leads to
    // zh-Hant.lproj, while CN above leads to zh-Hans.lproj.
    QTest::newRow("traditional Chinese") << QStringList({ u"zh-HK"_qs })
            << QStringList({ u"zh-HK: warning unread-folder: no language code reads zh-HK.lproj: "
                             "the dealer reads zh-Hant.lproj for \"tw\""_qs });
    QTest::newRow("other letter case") << QStringList({ u"JA"_qs })
            << QStringList({ u"JA: warning unread-folder: no language code reads JA.lproj: the "
                             "dealer reads ja.lproj for \"jp\" (found here only where file names "
                             "ignore case)"_qs });
    // The unread folders are reported one by one, in the order given. Base.lproj has a message of
    // its own because it stands for no language.
    QTest::newRow("region, legacy name and Base, without en")
            << QStringList({ u"Base"_qs, u"English"_qs, u"en-GB"_qs, u"Japanese"_qs })
            << QStringList({ u"Base: warning unread-folder: Base.lproj is never read: the dealer "
                             "reads only the folders of its language codes, such as en.lproj"_qs,
                             u"English: warning unread-folder: no language code reads "
                             "English.lproj: the dealer reads en.lproj for \"en\""_qs,
                             u"en-GB: warning unread-folder: no language code reads en-GB.lproj: "
                             "the dealer reads en.lproj for \"en\""_qs,
                             u"Japanese: warning unread-folder: no language code reads "
                             "Japanese.lproj: the dealer reads ja.lproj for \"jp\""_qs });
    // The same four names as above, now beside en and ja. The text the dealer needs is there, so
    // the regional, legacy and Base folders do no harm.
    QTest::newRow("the same beside en and ja: quiet")
            << QStringList({ u"Base"_qs, u"English"_qs, u"en"_qs, u"en-GB"_qs, u"ja"_qs,
                             u"Japanese"_qs })
            << QStringList();
    // The two Portuguese folders are treated differently. pt-BR has a code and gets a warning on
    // its own folder; pt-PT has none and goes into the note on the Resources folder, whose text
    // starts with a colon because the folder name is empty.
    QTest::newRow("pt-BR goes to br, pt-PT does not")
            << QStringList({ u"pt-BR"_qs, u"pt-PT"_qs })
            << QStringList({ u"pt-BR: warning unread-folder: no language code reads pt-BR.lproj: "
                             "the dealer reads pt.lproj for \"br\""_qs,
                             u": note no-language-code: the dealer has no language code for "
                             "pt-PT.lproj, so it never opens its file (\"br\" reads pt.lproj, for "
                             "Brazilian Portuguese)"_qs });
    // pt.lproj does not silence the note, as it would for pt-BR: it holds another variety of the
    // language. The name appears with its underscore, just as it was given.
    QTest::newRow("pt-PT beside pt") << QStringList({ u"pt"_qs, u"pt_PT"_qs })
            << QStringList({ u": note no-language-code: the dealer has no language code for "
                             "pt_PT.lproj, so it never opens its file (\"br\" reads pt.lproj, for "
                             "Brazilian Portuguese)"_qs });
    // Four folders give one note instead of four, with their names joined by commas and a final
    // "and". en is read and is not in the list.
    QTest::newRow("languages without a code: one line")
            << QStringList({ u"da"_qs, u"en"_qs, u"nb"_qs, u"pl"_qs, u"uk"_qs })
            << QStringList({ u": note no-language-code: the dealer has no language code for "
                             "da.lproj, nb.lproj, pl.lproj and uk.lproj, so it never opens their "
                             "files"_qs });
}

void tst_LintRules::folders()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, findings);
    static const char *const severities[] = { "error", "warning", "note" };
    QStringList found;
    for (const OkelLint::FolderFinding &item : OkelLint::checkFolders(folders)) {
        // The finding is about a folder, not about text in a file, so it has no line.
        QCOMPARE(item.finding.line, 0);
        found.append(QStringLiteral("%1: %2 %3: %4")
                             .arg(item.folder,
                                  QLatin1String(severities[int(item.finding.severity)]),
                                  item.finding.check, item.finding.message));
    }
    QCOMPARE(found, findings);
}

void tst_LintRules::fileStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("check");

    using Status = OkelStringsFile::Status;
    // A null string stands for "no finding", and fileStatus() tests for null, not for empty. A
    // missing or unreadable file gives none here.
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
    // Whether there is a finding at all is compared first, in both directions, so an unexpected
    // finding fails the row just like a missing one. What it holds is looked at only if it exists.
    QCOMPARE(finding.has_value(), !check.isNull());
    if (finding) {
        QCOMPARE(finding->check, check);
        QCOMPARE(finding->severity, OkelLint::Severity::Error);
    }
}

void tst_LintRules::linkKindNames()
{
    // The names are the identifiers of the enum, without the name of the enum before them; the
    // messages print them in this form.
    QCOMPARE(OkelLint::linkKindName(OkelInterface::LinkInstalled), u"LinkInstalled");
    QCOMPARE(OkelLint::linkKindName(OkelInterface::LinkThanksRegister), u"LinkThanksRegister");
    QCOMPARE(OkelLint::linkKindName(OkelInterface::LinkPrivacyPolicy), u"LinkPrivacyPolicy");
}

namespace {

// Makes a new encoder for each call. The mark is written with an encoder's first output only, so a
// shared one would leave it out from the second call on.
QByteArray encoded(QStringConverter::Encoding encoding, const QString &text, bool mark)
{
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom
                                          : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

qsizetype shownCount(const QByteArray &bytes, const QString &check)
{
    // The parameter hides the function of the same name, hence the leading colons. Summarized
    // findings are left out because the fixer does not touch those lines, as the row on other
    // tools' keys shows.
    const QList<OkelLint::Finding> findings = shown(::check(bytes).findings);
    return std::count_if(findings.cbegin(), findings.cend(),
                         [&](const OkelLint::Finding &finding) { return finding.check == check; });
}

} // namespace

// Each row: a file's bytes, the same bytes after --fix, and the fixes made
// as "check count".
void tst_LintRules::fixes_data()
{
    // Where the fixer must keep its hands off, "before" and "after" are the same bytes and the
    // list of fixes is empty.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("fixed");

    // A fix is counted per entry, not per quoted part: HomeString needs quotes around its key and
    // its value but counts once, and with "pid" that makes two.
    QTest::newRow("unquoted key and value")
            << QByteArray("/* c */\nHomeString = www.example.com;\n\"pid\" = 1;\n")
            << QByteArray("/* c */\n\"HomeString\" = \"www.example.com\";\n\"pid\" = \"1\";\n")
            << QStringList({ u"unquoted 2"_qs });
    // The first line lacks both its quotes and its semicolon and counts under both checks, hence
    // one and two. The semicolon has to go in before the CR, or it would end up between CR and LF.
    QTest::newRow("CRLF line ends stay")
            << QByteArray("\"pid\" = 7101\r\n\"MainPid\" = \"7100\"\r\n\"BuyURL\" = \"https://s/\";\r\n")
            << QByteArray("\"pid\" = \"7101\";\r\n\"MainPid\" = \"7100\";\r\n\"BuyURL\" = \"https://s/\";\r\n")
            << QStringList({ u"unquoted 1"_qs, u"missing-semicolon 2"_qs });
    // The semicolon belongs right after the closing quote. At the end of the line it would be part
    // of the comment and the entry would stay open. No line feed is added either.
    QTest::newRow("semicolon before a trailing comment, no line feed at the end")
            << QByteArray("\"BuyURL\" = \"https://s.example.com/\" // buy")
            << QByteArray("\"BuyURL\" = \"https://s.example.com/\"; // buy")
            << QStringList({ u"missing-semicolon 1"_qs });
    // The closing quote goes after the last character of the value and before the blank, so the
    // blank does not become part of the value. The lint goes on reporting the tab and the blank.
    QTest::newRow("only the fix: the tab and the space stay findings")
            << QByteArray("HomeString\t= www.example.com ;\n")
            << QByteArray("\"HomeString\"\t= \"www.example.com\" ;\n")
            << QStringList({ u"unquoted 1"_qs });
    // In the second line the value ends at the semicolon, and the two blanks before the comment
    // stay as they are.
    QTest::newRow("an unquoted value with a query, and one before a comment")
            << QByteArray("\"BuyURL\" = https://store.example.com/buy?pid=7101&l=en;\n"
                          "\"HomeString\" = Lumen Labs;  // about\n")
            << QByteArray("\"BuyURL\" = \"https://store.example.com/buy?pid=7101&l=en\";\n"
                          "\"HomeString\" = \"Lumen Labs\";  // about\n")
            << QStringList({ u"unquoted 2"_qs });
    // "PID" = 7; is a near miss: quotes around the 7 would still not give the dealer its "pid", so
    // the line is left to the user.
    const QByteArray otherTools("CFBundleName = Shop;\nSUFeedURL = https://u.example.com/cast.xml;\n"
                                "ShopURL = \"https://s.example.com/\"\nchannelstring = Web;\n"
                                "\"PID\" = 7;\n");
    QTest::newRow("other tools' keys and near misses stay") << otherTools << otherTools
                                                            << QStringList();
    // The cases share one file that must come back byte for byte, so a rewrite of any one of them
    // fails the row.
    const QByteArray noOneFix("HomeURL =\n  \"https://www.example.com/\";\nBuyURL =\n  https://s/;\n"
                              "ProductURL = https://p.example.com/?pid=1;\n"
                              "\"GuideURL\" = \"a \\\"b\\\"\"\npid = 1; MainPid = 2;\n"
                              "// HomeString = www.example.com;\n/*\npid = 1;\n*/\n"
                              "\"BuyURL\" = https://example.com/buy\n?x=1;\n");
    QTest::newRow("no one fix: over lines, unclear ends, two entries, comments")
            << noOneFix << noOneFix << QStringList();
    // The three bytes EF BB BF are the UTF-8 mark. The fixer must neither drop them nor take them
    // for a part of the first key.
    QTest::newRow("UTF-8 mark stays")
            << QByteArray("\xEF\xBB\xBF\"pid\" = 1;\n") << QByteArray("\xEF\xBB\xBF\"pid\" = \"1\";\n")
            << QStringList({ u"unquoted 1"_qs });
    // The second line lacks its semicolon and would be fixed if it were valid UTF-8. The third is
    // fixed all the same, so one bad line does not hold up the rest of the file.
    QTest::newRow("bytes that are not UTF-8 stay, and their line too")
            << QByteArray("\"CFBundleName\" = \"Caf\xe9\";\n\"HomeString\" = \"caf\xe9\"\npid = 1;\n")
            << QByteArray("\"CFBundleName\" = \"Caf\xe9\";\n\"HomeString\" = \"caf\xe9\"\n\"pid\" = \"1\";\n")
            << QStringList({ u"unquoted 1"_qs });

    // A sequence cut short at the line's end decodes to nothing, without an
    // error: only encoding the line back shows what a rewrite would drop.
    const QByteArray cutShort("\"BuyURL\" = \"https://example.com/buy?x=1\" // \xE3\x82\n");
    // E3 82 are the first two bytes of a sequence of three. The line lacks its semicolon just like
    // the row with a trailing comment above, so its bytes are the one reason to leave it.
    QTest::newRow("a line whose bytes do not come back the same stays")
            << cutShort << cutShort << QStringList();

    // A character outside ASCII and CRLF line ends, shared by the rows on encodings: both have to
    // come through decoding, fixing and encoding unchanged.
    const QString text = u"/* \u00dcber */\r\n\"pid\" = 1;\r\n\"MainPid\" = \"2\"\r\n"_qs;
    const QString fixedText = u"/* \u00dcber */\r\n\"pid\" = \"1\";\r\n\"MainPid\" = \"2\";\r\n"_qs;
    const QStringList both = { u"unquoted 1"_qs, u"missing-semicolon 1"_qs };
    QTest::newRow("UTF-16LE with its mark stays so")
            << encoded(QStringConverter::Utf16LE, text, true)
            << encoded(QStringConverter::Utf16LE, fixedText, true) << both;
    QTest::newRow("UTF-32BE with its mark stays so")
            << encoded(QStringConverter::Utf32BE, text, true)
            << encoded(QStringConverter::Utf32BE, fixedText, true) << both;
    // The input is the same text without a mark. It is expected to get the fixes of its lines and
    // then the mark, which comes last in the list.
    QTest::newRow("UTF-16LE without a mark gets one")
            << encoded(QStringConverter::Utf16LE, text, false)
            << encoded(QStringConverter::Utf16LE, fixedText, true)
            << QStringList({ u"unquoted 1"_qs, u"missing-semicolon 1"_qs, u"utf16-without-bom 1"_qs });
    // The entry has no fault, so this row shows that the mark is added even when no line needs a
    // fix.
    const QString clean = u"\"pid\" = \"1\";\n"_qs;
    QTest::newRow("UTF-16BE without a mark gets one")
            << encoded(QStringConverter::Utf16BE, clean, false)
            << encoded(QStringConverter::Utf16BE, clean, true)
            << QStringList({ u"utf16-without-bom 1"_qs });
    // Three CRs are replaced, but the fix counts once, because the lint gives one finding for the
    // whole file.
    QTest::newRow("CR line ends become LF")
            << QByteArray("/* c */\r\"pid\" = \"7101\";\r\"MainPid\" = \"7100\";\r")
            << QByteArray("/* c */\n\"pid\" = \"7101\";\n\"MainPid\" = \"7100\";\n")
            << QStringList({ u"cr-line-ends 1"_qs });
    // The character U+0D0D is made of two bytes 0D in UTF-16. A fixer that replaced the byte 0D
    // with 0A instead of the character CR would turn it into another letter, and these rows would
    // show it.
    const QString crText = u"/* \u00dcber */\r\"pid\" = \"1\";\r\"HomeString\" = \"\u0d0d\";\r"_qs;
    // replace() works in place, so the expected text is made from a copy; crText is used again in
    // the next row.
    QTest::newRow("CR line ends become LF in UTF-16BE, its mark kept")
            << encoded(QStringConverter::Utf16BE, crText, true)
            << encoded(QStringConverter::Utf16BE, QString(crText).replace(u'\r', u'\n'), true)
            << QStringList({ u"cr-line-ends 1"_qs });
    QTest::newRow("CR line ends become LF in UTF-32LE, its mark kept")
            << encoded(QStringConverter::Utf32LE, crText, true)
            << encoded(QStringConverter::Utf32LE, QString(crText).replace(u'\r', u'\n'), true)
            << QStringList({ u"cr-line-ends 1"_qs });
    const QByteArray mixed("\"pid\" = \"1\";\n\"MainPid\" = \"2\";\r\"HomeString\" = \"x\";\n");
    QTest::newRow("CR line ends beside LF ones stay: which were meant is a guess")
            << mixed << mixed << QStringList();
    // CFBundleName is bare, which is valid in Apple's syntax, and the dealer does not use the key.
    // The fixer therefore leaves it alone.
    const QByteArray nothing("\"pid\" = \"1\";\nCFBundleName = \"Shop\";\n");
    QTest::newRow("nothing to fix") << nothing << nothing << QStringList();
}

// Holds the fixer to three things: the exact bytes, a count for each check that equals the drop in
// the lint's findings, and no further change when it runs on its own result.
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
    // The first two bytes of the expected output are the UTF-16 mark in the right byte order, FF
    // FE or FE FF. With it put in front, the lint reads the lines of the original. The finding
    // about the missing mark has to be counted in the bytes without it, because here it is already
    // gone.
    const QByteArray seen = marked ? after.first(2) + before : before;
    QStringList made;
    int total = 0;
    // The CRLF row as an example: "unquoted" is found once before and not at all after,
    // "missing-semicolon" twice and then not at all, which matches the reported counts of one and
    // two. A fix that brought in a new finding of the same check would upset the difference.
    for (const auto &[check, count] : result.fixed) {
        made.append(QStringLiteral("%1 %2").arg(check).arg(count));
        // Each fix clears a finding of the lint, and no more.
        QCOMPARE((check == u"utf16-without-bom" ? shownCount(before, check) : shownCount(seen, check))
                         - shownCount(result.bytes, check),
                 qsizetype(count));
        total += count;
    }
    // The list also fixes the order of the checks, and count() has to be the sum over all of them,
    // three in the CRLF row.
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
    // Takes line numbers counted from 1, as a diff prints them, and appends an x to each of these
    // lines in a copy; the original list stays as the other side of the diff.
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
    // The remark follows the removed line and the added one, since each is the last line of its
    // own side.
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
    // Both sides get the same flag, so the rows do not cover a line feed that only one side has.
    QCOMPARE(OkelLint::unifiedDiff({ u"a/f"_qs, before, lineFeedAtEnd },
                                   { u"b/f"_qs, after, lineFeedAtEnd }),
             diff);
}

// Starts the test with a QCoreApplication and no GUI. The class has Q_OBJECT and is defined in a
// source file, so its moc file has to be included after the definition, or the slots would have no
// meta-object to be found by.
QTEST_GUILESS_MAIN(tst_LintRules)
#include "tst_lintrules.moc"
