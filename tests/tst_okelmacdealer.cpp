/*
 * Writes small string files into a test bundle and checks what OkelMacDealer makes of them: its
 * getters, its link addresses, its language list and the URLs it opens. The usual path is to write
 * InfoPlist.strings into a language folder, call setLanguageChange() with a product code, then
 * compare the getters. The bundle on disk is shared by all tests, so init() clears it before a
 * test function or data row starts. Files must be written before the language change that is meant
 * to read them, because the getters report what that change loaded. getLanguageList() is
 * different: it looks at the folders again on each call.
 */
#include "bundlefixture.h"
#include "sorted.h"
#include "urlcatcher.h"

#include <okel/okelinterface.h>
#include <okel/okelmacdealer.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringEncoder>
#include <QtTest/QTest>

#include <algorithm>

#ifdef Q_OS_UNIX
#  include <sys/stat.h>
#endif

namespace {

// The encoder writes the byte order mark only because WriteBom is set. The mark comes first in the
// result, ahead of the text, which is where the "with BOM" rows need it.
QByteArray utf16(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// The largest string file the dealer reads, 4 MiB.
constexpr qsizetype stringFileLimit = 4 * 1024 * 1024;



} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row.
class tst_OkelMacDealer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row as well as before each plain test, so a file written
    // for one row cannot be found by the next.
    void init() { BundleFixture::clear(); }
    // init() clears only ahead of a test, so the files of the last one need this extra call.
    void cleanupTestCase() { BundleFixture::clear(); }

    void newDealer();
    void entryForms_data();
    void entryForms();
    void hasAgent_data();
    void hasAgent();
    void languageFolders_data();
    void languageFolders();
    void languageChangeResets();
    void decoration_data();
    void decoration();
    void languageList();
    void badFiles_data();
    void badFiles();
    void fileKinds_data();
    void fileKinds();
    void jumpLinkAddress();
    void jumpOpensWebAndMailOnly_data();
    void jumpOpensWebAndMailOnly();
};

void tst_OkelMacDealer::newDealer()
{
    OkelMacDealer dealer;
    // QList compares by position, so this fixes the order of the 21 codes as well as their
    // presence.
    QCOMPARE(dealer.languages,
             (QList<QString> { QStringLiteral("cn"), QStringLiteral("tw"), QStringLiteral("en"),
                               QStringLiteral("ar"), QStringLiteral("fr"), QStringLiteral("es"),
                               QStringLiteral("br"), QStringLiteral("kr"), QStringLiteral("it"),
                               QStringLiteral("ru"), QStringLiteral("jp"), QStringLiteral("de"),
                               QStringLiteral("tr"), QStringLiteral("nl"), QStringLiteral("id"),
                               QStringLiteral("hi"), QStringLiteral("th"), QStringLiteral("my"),
                               QStringLiteral("se"), QStringLiteral("cz"), QStringLiteral("vi") }));
    QVERIFY(dealer.version.isEmpty() && dealer.language.isEmpty());
    QVERIFY(dealer.trackId.isEmpty() && dealer.stid.isEmpty());
    QVERIFY(!dealer.languageReady);

    // Nothing is read before the first language change, even with a bundle.
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("en"), "\"BuyURL\" = \"x\";\n\"pid\" = \"1\";"));
    // With a version and a track id set, an address would show them if the dealer decorated an
    // empty link. The loop below expects nothing at all.
    dealer.setVersion(QStringLiteral("2.0"));
    dealer.trackId = QStringLiteral("T");
    // LinkNone and LinkCount are included on purpose: both ends of the range must give an empty
    // address, just like the real kinds between them.
    for (int kind = OkelInterface::LinkNone; kind <= OkelInterface::LinkCount; ++kind)
        QVERIFY(dealer.getLinkAddress(kind, QStringLiteral("BuyURL")).isEmpty());
    // "SEO" is the channel until a file names another one, so this getter is not empty even though
    // nothing has been read.
    QCOMPARE(dealer.getChannel(), u"SEO");
    QVERIFY(dealer.getPID().isEmpty() && dealer.getMainPID().isEmpty());
    QVERIFY(dealer.getHomeAddressForAboutShow().isEmpty());
    QVERIFY(!dealer.hasAgentInfo());

    dealer.setVersion(QString());
    QVERIFY(dealer.version.isEmpty());
}

void tst_OkelMacDealer::entryForms_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("buy");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("mainPid");
    QTest::addColumn<QString>("otherKey");
    QTest::addColumn<QString>("other");

    // A null string does two jobs in this table. As an expected value it equals an empty result,
    // and as otherKey it makes entryForms() leave out the lookup of another link.
    const QString none;
    QTest::newRow("plain entry") << QByteArray("\"BuyURL\" = \"x\";") << u"x"_qs << none << none << none << none;
    QTest::newRow("no spaces") << QByteArray("\"BuyURL\"=\"x\";") << u"x"_qs << none << none << none << none;
    QTest::newRow("many spaces") << QByteArray("  \"BuyURL\"   =   \"x\";  ") << u"x"_qs << none << none << none << none;
    // Comment marks have no meaning to the dealer. Text in front of an entry on its line is passed
    // over, so an entry that is commented out still counts.
    QTest::newRow("after a line comment") << QByteArray("// \"BuyURL\" = \"x\";") << u"x"_qs << none << none << none << none;
    QTest::newRow("inside a block comment") << QByteArray("/*\n \"BuyURL\" = \"x\"; */") << u"x"_qs << none << none << none << none;
    // The rows from here to the two-line one give the limits of the form: spaces may stand around
    // the equals sign, but tabs and line breaks may not, nothing may come between the closing
    // quote and the semicolon, and the key must be quoted.
    QTest::newRow("tab before =") << QByteArray("\"BuyURL\"\t= \"x\";") << none << none << none << none << none;
    QTest::newRow("tab after =") << QByteArray("\"BuyURL\" =\t\"x\";") << none << none << none << none << none;
    QTest::newRow("space before ;") << QByteArray("\"BuyURL\" = \"x\" ;") << none << none << none << none << none;
    QTest::newRow("unquoted key") << QByteArray("BuyURL = \"x\";") << none << none << none << none << none;
    QTest::newRow("spread over two lines") << QByteArray("\"BuyURL\" =\n\"x\";") << none << none << none << none << none;
    // Neither entry is taken, not even the first: a line holds one entry or none.
    QTest::newRow("two entries on a line") << QByteArray("\"pid\" = \"1\"; \"MainPid\" = \"2\";")
                                           << none << none << none << none << none;
    QTest::newRow("escaped quote in value") << QByteArray("\"BuyURL\" = \"a\\\"b\";") << none << none << none << none << none;
    // In the file the value contains a backslash followed by the letter n. Both characters must
    // come back as they are, and the semicolon inside the quotes must not end the value.
    QTest::newRow("value read verbatim") << QByteArray("\"BuyURL\" = \"a=b;c\\n%1\";")
                                         << u"a=b;c\\n%1"_qs << none << none << none << none;
    // Keys are not trimmed. " pid" is a different key from "pid", so getPID() stays empty and the
    // value is found as an other link under its exact name.
    QTest::newRow("key with a leading space") << QByteArray("\" pid\" = \"7\";") << none << none << none
                                              << u" pid"_qs << u"7"_qs;
    // getPID() must stay empty here because keys are case-sensitive. "PID" and "Pid" are two
    // unrelated other links, so the 8 does not replace the 7.
    QTest::newRow("key in other case") << QByteArray("\"PID\" = \"7\";\n\"Pid\" = \"8\";") << none << none << none
                                       << u"PID"_qs << u"7"_qs;
    QTest::newRow("empty key") << QByteArray("\"\" = \"v\";") << none << none << none << QString(u""_qs) << u"v"_qs;
    QTest::newRow("last of a duplicate wins") << QByteArray("\"pid\" = \"1\";\n\"pid\" = \"2\";\n\"MainPid\" = \"3\";")
                                              << none << u"2"_qs << u"3"_qs << none << none;
    QTest::newRow("last of a duplicate other link wins")
            << QByteArray("\"ShopURL\" = \"1\";\n\"ShopURL\" = \"2\";") << none << none << none
            << u"ShopURL"_qs << u"2"_qs;
    QTest::newRow("unknown key kept as other link") << QByteArray("\"ShopURL\" = \"s\";") << none << none << none
                                                    << u"ShopURL"_qs << u"s"_qs;
    QTest::newRow("CRLF line ends") << QByteArray("\"BuyURL\" = \"x\";\r\n\"pid\" = \"7\";\r\n")
                                    << u"x"_qs << u"7"_qs << none << none << none;
    // Characters outside ASCII stand both in the line before the entries and inside a value, so a
    // wrong decoding shows up in the BuyURL result even if the quotes are still found.
    const QString text = QStringLiteral("/* \u4e2d\u6587 */\n\"BuyURL\" = \"\u00e9\u4e2d\";\n\"pid\" = \"7\";\n");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf") + text.toUtf8()
                                    << u"\u00e9\u4e2d"_qs << u"7"_qs << none << none << none;
    QTest::newRow("UTF-16LE with BOM") << utf16(text, QStringConverter::Utf16LE)
                                       << u"\u00e9\u4e2d"_qs << u"7"_qs << none << none << none;
    // Covers two things at once: the byte order has to be taken from the mark, and the carriage
    // returns must be dealt with after decoding, when they are characters and no longer byte
    // pairs.
    QTest::newRow("UTF-16BE with BOM, CRLF") << utf16(QString(text).replace(u"\n"_qs, u"\r\n"_qs), QStringConverter::Utf16BE)
                                             << u"\u00e9\u4e2d"_qs << u"7"_qs << none << none << none;
}

void tst_OkelMacDealer::entryForms()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, buy);
    QFETCH(QString, pid);
    QFETCH(QString, mainPid);
    QFETCH(QString, otherKey);
    QFETCH(QString, other);

    QVERIFY(BundleFixture::writeStrings(QStringLiteral("en"), content));
    OkelMacDealer dealer;
    // The change succeeds for each row, including those where no entry matches: the result says
    // that the file was read, not that it contained anything useful.
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkBuy, {}), buy);
    QCOMPARE(dealer.getPID(), pid);
    QCOMPARE(dealer.getMainPID(), mainPid);
    // The test is for null and not for empty, so that the row with an empty key is still looked
    // up.
    if (!otherKey.isNull())
        QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkOther, otherKey), other);
}

void tst_OkelMacDealer::hasAgent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("agent");

    QTest::newRow("1") << QByteArray("\"HasAgent\" = \"1\";") << true;
    // Here the last entry does not win, unlike "pid" or "ShopURL": once a line has set the flag, a
    // later "0" does not take it back.
    QTest::newRow("1 then 0") << QByteArray("\"HasAgent\" = \"1\";\n\"HasAgent\" = \"0\";") << true;
    // The value must be exactly "1". Other spellings of true, or a space before the digit, leave
    // the flag off.
    QTest::newRow("true") << QByteArray("\"HasAgent\" = \"true\";") << false;
    QTest::newRow("space before 1") << QByteArray("\"HasAgent\" = \" 1\";") << false;
    QTest::newRow("key in other case") << QByteArray("\"hasAgent\" = \"1\";") << false;
}

void tst_OkelMacDealer::hasAgent()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, agent);

    // The added BuyURL entry makes the effect of the flag visible in an address, and not just in
    // hasAgentInfo().
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("en"), content + "\n\"BuyURL\" = \"A\";"));
    OkelMacDealer dealer;
    dealer.setVersion(QStringLiteral("2.0"));
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    QCOMPARE(dealer.hasAgentInfo(), agent);
    // Agent information turns decoration off. With the flag the address stays "A"; without it the
    // version is appended and gives "A&v=2.0".
    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkBuy, {}), agent ? u"A"_qs : u"A&v=2.0"_qs);
    // "HasAgent" is never an other link, whatever its value.
    QVERIFY(dealer.getLinkAddress(OkelInterface::LinkOther, QStringLiteral("HasAgent")).isEmpty());
}

namespace {

// The bundle folder of every product code.
constexpr struct { const char *code; const char *folder; } folderTable[] = {
    { "cn", "zh-Hans" }, { "tw", "zh-Hant" }, { "en", "en" }, { "ar", "ar" }, { "fr", "fr" },
    { "es", "es" }, { "br", "pt" }, { "kr", "ko" }, { "it", "it" }, { "ru", "ru" },
    { "jp", "ja" }, { "de", "de" }, { "tr", "tr" }, { "nl", "nl" }, { "id", "id" },
    { "hi", "hi" }, { "th", "th" }, { "my", "my" }, { "se", "se" }, { "cz", "cz" },
    { "vi", "vi" },
};

} // namespace

void tst_OkelMacDealer::languageFolders_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("folder");

    // Every product code; the fixture also has sv, cs and ms folders, which
    // no code may find.
    for (const auto &row : folderTable)
        QTest::newRow(row.code) << QString::fromLatin1(row.code) << QString::fromLatin1(row.folder);
    // From here on the codes are not in the table, and they must fall back to the "en" folder
    // instead of failing.
    QTest::newRow("unknown code") << u"xx"_qs << u"en"_qs;
    QTest::newRow("empty code") << QString() << u"en"_qs;
    // "pt" is the folder for the code "br". If folder names were accepted as codes, this row would
    // read "pt" and not "en".
    QTest::newRow("folder name is no code") << u"pt"_qs << u"en"_qs;
    QTest::newRow("case-sensitive") << u"DE"_qs << u"en"_qs;
    // The code must not be pasted into a path. Otherwise this one could lead out of the folder it
    // is meant to name.
    QTest::newRow("path text is no code") << u"../de"_qs << u"en"_qs;
}

void tst_OkelMacDealer::languageFolders()
{
    QFETCH(QString, code);
    QFETCH(QString, folder);

    // These three folders exist beside "se", "cz" and "my", which the table uses under those very
    // names. A dealer that picked the other folder would return a different pid.
    QByteArrayList folders { "sv", "cs", "ms" };
    for (const auto &row : folderTable)
        folders.append(row.folder);
    // Each file carries its own folder name as pid, so getPID() tells which folder was read.
    for (const QByteArray &name : folders)
        QVERIFY(BundleFixture::writeStrings(QString::fromLatin1(name), "\"pid\" = \"" + name + "\";"));

    OkelMacDealer dealer;
    QVERIFY(dealer.setLanguageChange(code));
    QCOMPARE(dealer.getPID(), folder);
    // The dealer keeps no record of the current language.
    QVERIFY(dealer.language.isEmpty());
    QVERIFY(!dealer.languageReady);
}

void tst_OkelMacDealer::languageChangeResets()
{
    // This file fills every value the test looks at, so anything that wrongly survives the change
    // to "de" is noticed.
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("en"),
            "\"ChannelString\" = \"Store\";\n\"pid\" = \"1\";\n\"MainPid\" = \"2\";\n"
            "\"HomeString\" = \"h\";\n\"HasAgent\" = \"1\";\n\"BuyURL\" = \"b\";\n\"ShopURL\" = \"s\";"));
    // Only the pid is named here. The other values have to become empty through the change itself,
    // not through entries that overwrite them.
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("de"), "\"pid\" = \"3\";"));

    OkelMacDealer dealer;
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    QCOMPARE(dealer.getChannel(), u"Store");
    QVERIFY(dealer.hasAgentInfo());

    // The channel outlives files that do not name one; all else is replaced.
    QVERIFY(dealer.setLanguageChange(QStringLiteral("de")));
    QCOMPARE(dealer.getChannel(), u"Store");
    QCOMPARE(dealer.getPID(), u"3");
    QVERIFY(dealer.getMainPID().isEmpty());
    QVERIFY(dealer.getHomeAddressForAboutShow().isEmpty());
    QVERIFY(!dealer.hasAgentInfo());
    QVERIFY(dealer.getLinkAddress(OkelInterface::LinkBuy, {}).isEmpty());
    QVERIFY(dealer.getLinkAddress(OkelInterface::LinkOther, QStringLiteral("ShopURL")).isEmpty());

    // A file that cannot be opened (here a folder in its place) is no file.
    QVERIFY(QDir().mkpath(BundleFixture::resourcesDir() + u"/ja.lproj/InfoPlist.strings"_qs));
    // Going back to "en" loads a full set of values again. Without this step the failing change
    // below would start from the nearly empty "de" state and prove little.
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    // "jp" is a known code, so there is no fallback: the call fails although "en" could be read,
    // and the pid below is empty instead of "1".
    QVERIFY(!dealer.setLanguageChange(QStringLiteral("jp")));
    QCOMPARE(dealer.getChannel(), u"Store");
    QVERIFY(dealer.getPID().isEmpty());
    QVERIFY(dealer.getMainPID().isEmpty());
    QVERIFY(dealer.getHomeAddressForAboutShow().isEmpty());
    QVERIFY(!dealer.hasAgentInfo());
    QVERIFY(dealer.getLinkAddress(OkelInterface::LinkBuy, {}).isEmpty());
}

void tst_OkelMacDealer::decoration_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("trackId");
    QTest::addColumn<QString>("stid");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("expected");

    const int buy = OkelInterface::LinkBuy;
    const int other = OkelInterface::LinkOther;
    // The order of the parts is fixed: v, rnclid, cross_end_id, stid. The track id is written
    // twice, under two names, and a value that is empty leaves out its part altogether.
    QTest::newRow("all three") << buy << QString() << u"2.0"_qs << u"T"_qs << u"S"_qs << false
                               << u"A?x=1&v=2.0&rnclid=T&cross_end_id=T&stid=S"_qs;
    QTest::newRow("no version") << buy << QString() << QString() << u"T"_qs << u"S"_qs << false
                                << u"A?x=1&rnclid=T&cross_end_id=T&stid=S"_qs;
    QTest::newRow("stid only") << buy << QString() << QString() << QString() << u"S"_qs << false
                               << u"A?x=1&stid=S"_qs;
    QTest::newRow("agent information") << buy << QString() << u"2.0"_qs << u"T"_qs << u"S"_qs << true
                                       << u"A?x=1"_qs;
    // The parts are joined with "&" even where the address has no "?", so "A" with version 2.0
    // becomes "A&v=2.0".
    QTest::newRow("no query part") << int(OkelInterface::LinkSupport) << QString() << u"2.0"_qs
                                   << QString() << QString() << false << u"A&v=2.0"_qs;
    // Values are neither percent-encoded nor treated as patterns. Building the address with
    // chained QString::arg() calls would break this row, since a "%1" inside one value would be
    // filled in by the next.
    QTest::newRow("values verbatim") << buy << QString() << u"%2"_qs << u"a&b c%1"_qs << u"%1"_qs << false
                                     << u"A?x=1&v=%2&rnclid=a&b c%1&cross_end_id=a&b c%1&stid=%1"_qs;
    QTest::newRow("other link") << other << u"ShopURL"_qs << u"2.0"_qs << QString() << u"S"_qs << false
                                << u"https://s/&v=2.0&stid=S"_qs;
    // LinkOther finds only keys that have no kind of their own. Asking for "BuyURL" this way gives
    // nothing, although the file has that entry.
    QTest::newRow("recognised key is no other link") << other << u"BuyURL"_qs << u"2.0"_qs << u"T"_qs
                                                     << u"S"_qs << false << QString();
    QTest::newRow("key ignored for other kinds") << buy << u"ShopURL"_qs << QString() << QString()
                                                 << QString() << false << u"A?x=1"_qs;
    // An address that is empty in the file stays empty. Decorating it would give "&v=2.0" and so
    // on, which a caller could not tell from a real link.
    QTest::newRow("empty value") << int(OkelInterface::LinkUpdated) << QString() << u"2.0"_qs << u"T"_qs
                                 << u"S"_qs << false << QString();
    QTest::newRow("no entry") << int(OkelInterface::LinkInstalled) << QString() << u"2.0"_qs << u"T"_qs
                              << u"S"_qs << false << QString();
    // The last three rows are kinds without a link. They may come in as plain integers, so they
    // must give an empty string and not reach past a table.
    QTest::newRow("LinkNone") << int(OkelInterface::LinkNone) << QString() << u"2.0"_qs << u"T"_qs
                              << u"S"_qs << false << QString();
    QTest::newRow("LinkCount") << int(OkelInterface::LinkCount) << QString() << u"2.0"_qs << u"T"_qs
                               << u"S"_qs << false << QString();
    QTest::newRow("99") << 99 << QString() << u"2.0"_qs << u"T"_qs << u"S"_qs << false << QString();
}

void tst_OkelMacDealer::decoration()
{
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(QString, version);
    QFETCH(QString, trackId);
    QFETCH(QString, stid);
    QFETCH(bool, agent);
    QFETCH(QString, expected);

    // One file serves all the rows. BuyURL has a query part and HelpOnlineURL has none, UpdateURL
    // is present but empty, and ShopURL is a key the dealer has no kind for.
    QByteArray content = "\"BuyURL\" = \"A?x=1\";\n\"HelpOnlineURL\" = \"A\";\n"
                         "\"UpdateURL\" = \"\";\n\"ShopURL\" = \"https://s/\";\n";
    if (agent)
        content += "\"HasAgent\" = \"1\";\n";
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("en"), content));

    OkelMacDealer dealer;
    // These three are set before the language change, so the rows also require that the change
    // leaves them alone. It replaces what came from the file, not what the host has set.
    dealer.setVersion(version);
    dealer.trackId = trackId;
    dealer.stid = stid;
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    QCOMPARE(dealer.getLinkAddress(kind, key), expected);
}

void tst_OkelMacDealer::languageList()
{
    OkelMacDealer dealer;
    QVERIFY(dealer.getLanguageList().isEmpty());

    // Three of these folders belong to a code: "en", "zh-Hans" for "cn" and "pt" for "br". "sv"
    // and "cs" belong to none and must not be listed, even with a readable file.
    for (const char *folder : { "en", "zh-Hans", "pt", "sv", "cs" })
        QVERIFY(BundleFixture::writeStrings(QString::fromLatin1(folder), "\"pid\" = \"1\";"));
    // A folder without the file, and a "file" that cannot be opened.
    QVERIFY(QDir().mkpath(BundleFixture::resourcesDir() + u"/de.lproj"_qs));
    QVERIFY(QDir().mkpath(BundleFixture::resourcesDir() + u"/ja.lproj/InfoPlist.strings"_qs));

    const QList<QString> expected { QStringLiteral("br"), QStringLiteral("cn"), QStringLiteral("en") };
    // Sorting before comparing keeps the test free of the order in which the dealer finds the
    // languages.
    QCOMPARE(sorted(dealer.getLanguageList()), expected);
    // Computed afresh, whatever the current language.
    QVERIFY(!dealer.setLanguageChange(QStringLiteral("jp")));
    QCOMPARE(sorted(dealer.getLanguageList()), expected);
    // An empty file is enough for a language to be listed, as it can be read.
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("se"), ""));
    QCOMPARE(sorted(dealer.getLanguageList()), (QList<QString> { QStringLiteral("br"), QStringLiteral("cn"),
                                                                 QStringLiteral("en"), QStringLiteral("se") }));

    // The sample bundle.
    QVERIFY(BundleFixture::install(QStringLiteral(OKEL_EXAMPLES "/bundle/Contents/Resources")));
    // "se", written just above, is not expected any more, while "de" and "jp" now are. This holds
    // only if install() replaces the bundle and does not add to it.
    QCOMPARE(sorted(dealer.getLanguageList()),
             (QList<QString> { QStringLiteral("br"), QStringLiteral("cn"), QStringLiteral("de"),
                               QStringLiteral("en"), QStringLiteral("jp") }));
}

void tst_OkelMacDealer::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("buy");

    // A file without entries is read successfully. Only a file that cannot be read makes the
    // change fail.
    QTest::newRow("empty") << QByteArray() << true << QString();
    QTest::newRow("no entries") << QByteArray("/* nothing here */\n") << true << QString();
    QByteArray binary(64 * 1024, '\0');
    // The fixed seed gives the same bytes on every run, so a failure in this row can be repeated.
    QRandomGenerator generator(197);
    for (char &byte : binary)
        byte = char(generator.bounded(256));
    QTest::newRow("binary") << binary << true << QString();
    QTest::newRow("binary property list") << QByteArray("bplist00\xd1\x01\x02VBuyURL", 17) << true << QString();
    // The stray \xc3 before the closing quote must turn into one replacement character without
    // swallowing the quote, or the entry would no longer match. The bad bytes on the first line
    // must not spoil the line after them.
    QTest::newRow("invalid UTF-8 around an entry")
            << QByteArray("\x80\xfd\xff\n\"BuyURL\" = \"a\xc3\";\n") << true << u"a\ufffd"_qs;
    QByteArray large;
    large.reserve(stringFileLimit);
    // The loop ends less than one 62-byte filler line past the limit minus 128. With the 16 bytes
    // of the entry added, the file stays below the limit, and the entry at its very end shows that
    // all of it was read.
    while (large.size() < stringFileLimit - 128)
        large += "/* filler filler filler filler filler filler filler filler */\n";
    large += "\"BuyURL\" = \"x\";\n";
    QTest::newRow("4 MB of lines") << large << true << u"x"_qs;
}

void tst_OkelMacDealer::badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, read);
    QFETCH(QString, buy);

    QVERIFY(BundleFixture::writeStrings(QStringLiteral("en"), content));
    OkelMacDealer dealer;
    QCOMPARE(dealer.setLanguageChange(QStringLiteral("en")), read);
    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkBuy, {}), buy);
    QVERIFY(dealer.getPID().isEmpty());
    // However odd the content, nothing in it may be taken for a channel, so the default remains.
    QCOMPARE(dealer.getChannel(), u"SEO");
    // The language is listed for every row, since being listed depends on the file being readable
    // and not on its entries.
    QCOMPARE(dealer.getLanguageList(), QList<QString> { QStringLiteral("en") });
}

// Only a regular file within the size limit is a string file: anything else
// in its place is read as a missing file, at once and without a message.
void tst_OkelMacDealer::fileKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");

    // The limit itself is still allowed: 4194304 bytes are read, and one byte more makes the file
    // count as missing.
    QTest::newRow("regular file at the size limit") << u"at-limit"_qs << true;
    QTest::newRow("regular file over the size limit") << u"over-limit"_qs << false;
    QTest::newRow("directory") << u"directory"_qs << false;
#ifdef Q_OS_UNIX
    QTest::newRow("symbolic link to a regular file") << u"link"_qs << true;
    // Opening a FIFO for reading normally waits until something opens it for writing. Here nothing
    // does, so the dealer must find out the kind of file first or this row would hang.
    QTest::newRow("FIFO") << u"fifo"_qs << false;
    QTest::newRow("device") << u"device"_qs << false;
    // Reading /dev/zero never comes to an end, so the check must look at what the link leads to
    // and must come before any read.
    QTest::newRow("symbolic link to /dev/zero") << u"zero"_qs << false;
#endif
}

void tst_OkelMacDealer::fileKinds()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);

    // Both languages name the channel "Store", so the channel check at the end holds whether or
    // not the "de" file is read. BuyURL is added for "en" alone, to show up values left over from
    // it.
    const QByteArray entries = "\"pid\" = \"7\";\n\"ChannelString\" = \"Store\";\n";
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("en"), entries + "\"BuyURL\" = \"b\";\n"));
    const QString dir = BundleFixture::resourcesDir() + u"/de.lproj"_qs;
    const QString path = dir + u"/InfoPlist.strings"_qs;
    QVERIFY(QDir().mkpath(dir));
    if (kind == u"at-limit" || kind == u"over-limit") {
        // The entries come first and spaces fill the rest, so the size is exact to the byte while
        // the entries stay on lines of their own.
        const qsizetype size = stringFileLimit + (kind == u"over-limit" ? 1 : 0);
        QVERIFY(BundleFixture::writeStrings(QStringLiteral("de"),
                                            entries + QByteArray(size - entries.size(), ' ')));
    } else if (kind == u"directory") {
        QVERIFY(QDir().mkpath(path));
    }
#ifdef Q_OS_UNIX
    else if (kind == u"link") {
        // The real file goes into a folder that belongs to no code, so it cannot appear in the
        // language list by itself.
        QVERIFY(BundleFixture::writeStrings(QStringLiteral("target"), entries));
        QVERIFY(QFile::link(BundleFixture::resourcesDir() + u"/target.lproj/InfoPlist.strings"_qs, path));
    } else if (kind == u"fifo") {
        // Mode 0600 lets the owner read and write, so a refusal is due to the kind of file and not
        // to missing permission.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"device") {
        QVERIFY(QFile::link(u"/dev/null"_qs, path));
    } else if (kind == u"zero") {
        QVERIFY(QFile::link(u"/dev/zero"_qs, path));
    }
#endif

    OkelMacDealer dealer;
    // Loading "en" first gives the dealer a BuyURL and a channel, which the next change must drop
    // and keep respectively, even when it fails.
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    QCOMPARE(dealer.setLanguageChange(QStringLiteral("de")), read);
    QCOMPARE(dealer.getPID(), read ? u"7"_qs : QString());
    QVERIFY(dealer.getLinkAddress(OkelInterface::LinkBuy, {}).isEmpty());
    QCOMPARE(dealer.getChannel(), u"Store");
    // The list must apply the same test as loading does: a file that setLanguageChange() refuses
    // must not make its language appear.
    QCOMPARE(sorted(dealer.getLanguageList()),
             read ? QList<QString>({ u"de"_qs, u"en"_qs }) : QList<QString>({ u"en"_qs }));
}

void tst_OkelMacDealer::jumpLinkAddress()
{
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("en"), "\"BuyURL\" = \"https://example.com/buy?x=1\";"));
    // The catcher has to exist before the first jump, because the test sees the opened addresses
    // through its list.
    UrlCatcher catcher;

    OkelMacDealer dealer;
    dealer.setVersion(QStringLiteral("2.0"));
    dealer.trackId = QStringLiteral("T");
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    dealer.jumpLinkAddress(OkelInterface::LinkBuy, {});
    // The count is checked first, since first() must not be called on an empty list. QCOMPARE
    // leaves the function when it fails.
    QCOMPARE(catcher.opened.size(), 1);
    QCOMPARE(catcher.opened.first().toString(),
             u"https://example.com/buy?x=1&v=2.0&rnclid=T&cross_end_id=T"_qs);

    // An empty address becomes an empty URL, which opens nothing.
    dealer.jumpLinkAddress(OkelInterface::LinkSupport, {});
    // The file has no entry for LinkSupport, so the count must still be 1 from the jump before.
    QCOMPARE(catcher.opened.size(), 1);
}

void tst_OkelMacDealer::jumpOpensWebAndMailOnly_data()
{
    // The helper has to supply the columns "address" and "opens", which the test fetches by these
    // names.
    OpenableAddresses::addRows();
}

// A bundle is outside input: its file decides what the host asks the desktop
// to open.
void tst_OkelMacDealer::jumpOpensWebAndMailOnly()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    // The address is placed between quotes as it is, so a row must not contain a double quote: the
    // dealer would not match the line, as the escaped-quote row of entryForms shows.
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("en"),
                                        "\"BuyURL\" = \"" + address.toUtf8() + "\";"));
    UrlCatcher catcher(OpenableAddresses::schemes());

    OkelMacDealer dealer;
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    // getLinkAddress() returns the address whether or not it may be opened; the choice is made in
    // jumpLinkAddress(). With no version, track id or stid set, nothing is appended, so the text
    // can be compared directly.
    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkBuy, {}), address);
    dealer.jumpLinkAddress(OkelInterface::LinkBuy, {});
    QCOMPARE(OpenableAddresses::handed(catcher.opened), OpenableAddresses::expected(address, opens));
}

// Unlike QTEST_GUILESS_MAIN, this creates a GUI application when Qt Gui is linked in, which
// opening URLs through the desktop needs.
QTEST_MAIN(tst_OkelMacDealer)
#include "tst_okelmacdealer.moc"
