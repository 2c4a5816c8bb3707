/*
 * Drives the plug-in's OkelInterface and checks both the answers and the calls that the companion
 * DLL recorded while giving them. initTestCase() loads both libraries, init() puts the companion
 * and the stored channel back to a known state, and freshInstance() makes a new root object with
 * an empty record. A test sets up the companion first, then takes an instance, chooses a language
 * and asks. The record is shared by the whole process, so tests clear it just before the step
 * whose calls they compare.
 */
#include "companioncontrol.h"

#include <okel/okelinterface.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPluginLoader>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtTest/QTest>

#include <algorithm>

// A host that links Qt alone loads the installed okel.dll, which was built
// against the companion library's import library, and gets its answers from
// the companion DLL beside it.
class tst_CompanionPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void metadataAndCast();
    void nothingBeforeALanguage();
    void languageIdentifiersAndIds_data();
    void languageIdentifiersAndIds();
    void links_data();
    void links();
    void homeText_data();
    void homeText();
    void channelFromTheRegistry();
    void languageList_data();
    void languageList();
    void nullFactory();
    void callsBySlot();

private:
    OkelInterface *freshInstance();

    QPluginLoader loader { QStringLiteral(OKEL_PLUGIN_FILE) };
    // Turns null when the object is destroyed, so freshInstance() can delete it without asking
    // whether it still exists.
    QPointer<QObject> root;
    CompanionControl companion;
};

namespace {

// The companion's answer that fills its 780-byte buffer without a NUL.
QString unterminated(const QString &start)
{
    QString text = start;
    // Each added digit is its position modulo 10, so a lost or shifted character shows up in the
    // comparison. A start of 33 characters is followed by "3", and the last character, at position
    // 779, is "9". The starts are plain ASCII, so 780 characters are also 780 bytes.
    while (text.size() < 780)
        text += QChar(char16_t(u'0' + text.size() % 10));
    return text;
}

// Keeps order and duplicates, so comparing the result with a list of one line also proves that the
// call happened once.
QByteArrayList withPrefix(const QByteArrayList &lines, const QByteArray &prefix)
{
    QByteArrayList selected;
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            selected.append(line);
    }
    return selected;
}

QList<QString> sorted(QList<QString> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// What a link gains when there is no agent information. It holds the values links() sets: the
// track id "T1" twice and the stid "S1" once.
const QString decoration = QStringLiteral("&rnclid=T1&cross_end_id=T1&stid=S1");

} // namespace

void tst_CompanionPlugin::initTestCase()
{
    // QSettings objects made without arguments find their place through these names, so they are
    // set before the first one is used.
    QCoreApplication::setOrganizationName(QStringLiteral("okel-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_companionplugin"));
    // Loading does not yet create the root object; loader.instance() does that later, once a test
    // has prepared the companion.
    QVERIFY2(loader.load(), qPrintable(loader.errorString()));
    QVERIFY2(companion.load(), qPrintable(companion.errorString()));
}

void tst_CompanionPlugin::init()
{
    // The companion's switches outlive a test, and a failed check leaves a test early, so they are
    // reset before each test rather than after it.
    companion.setAgentInfo(false);
    companion.setFactoryReturnsNull(false);
    QSettings().remove(QStringLiteral("Channel"));
}

void tst_CompanionPlugin::cleanupTestCase()
{
    QSettings().clear();
}

// The root object asks the factory for the link manager when it is created,
// so every test that changes the companion's behaviour gets a new one.
OkelInterface *tst_CompanionPlugin::freshInstance()
{
    // QPluginLoader hands out the same root object until that object is deleted, and only then
    // makes another. Clearing the record between the two steps leaves out whatever the old object
    // did while it went, so the list starts with the new object's "factory". A failed load or cast
    // gives null, which is why callers verify the result.
    delete root;
    companion.clearCalls();
    root = loader.instance();
    return qobject_cast<OkelInterface *>(root);
}

void tst_CompanionPlugin::metadataAndCast()
{
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(u"IID").toString(), u"Plugin.PublicLibrary.Module.OkelPlugin");
    QCOMPARE(metaData.value(u"className").toString(), u"OkelPlugin");
    QCOMPARE(metaData.value(u"MetaData").toObject(),
             (QJsonObject { { QStringLiteral("Keys"), QJsonArray() } }));
    // A release build, as it ships: a release host loads it.
    QCOMPARE(metaData.value(u"debug").toBool(), false);

    OkelInterface *okel = freshInstance();
    QVERIFY(okel);
    QCOMPARE(okel->metaObject()->className(), "OkelPlugin");
    QCOMPARE(okel->metaObject()->superClass()->className(), "OkelInterface");
    // The plug-in's IID and the interface's identifier are different strings: a cast by the first
    // gives null, a cast by the second gives the interface pointer.
    QVERIFY(!root->qt_metacast("Plugin.PublicLibrary.Module.OkelPlugin"));
    QCOMPARE(root->qt_metacast(OkelInterface_iid), static_cast<void *>(okel));
    QCOMPARE(okel->getVersion(), u"1.2.1.0");
    // The dealer took the link manager and asked nothing else.
    QCOMPARE(companion.calls(), QByteArrayList { "factory" });
}

void tst_CompanionPlugin::nothingBeforeALanguage()
{
    OkelInterface *okel = freshInstance();
    QVERIFY(okel);
    // Drops the "factory" line, so the empty list at the end proves that no setter or question
    // below reached the companion.
    companion.clearCalls();
    okel->setTrackId(QStringLiteral("T1"));
    okel->setStid(QStringLiteral("S1"));
    // Goes one past LinkCount, so a kind outside the enumeration is asked for as well.
    for (int kind = OkelInterface::LinkNone; kind <= OkelInterface::LinkCount + 1; ++kind)
        QCOMPARE(okel->getLinkAddress(OkelInterface::LinkType(kind), QStringLiteral("x")), QString());
    // Without a usable language the ids read "0", while links and the home text are empty.
    QCOMPARE(okel->getPid(), u"0");
    QCOMPARE(okel->getMainPID(), u"0");
    QCOMPARE(okel->getHomeAddressForAboutShow(), QString());
    QCOMPARE(companion.calls(), QByteArrayList());
}

void tst_CompanionPlugin::languageIdentifiersAndIds_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("identifier");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("mainPid");

    // The ids of en and cn include the largest and smallest 32-bit int, so the sign and the full
    // range have to survive the conversion to text.
    QTest::newRow("en") << u"en"_qs << 9 << u"-42"_qs << u"2147483647"_qs;
    QTest::newRow("cn") << u"cn"_qs << 4 << u"-2147483648"_qs << u"400"_qs;
    QTest::newRow("tw: Traditional Chinese") << u"tw"_qs << 31748 << u"31748"_qs << u"0"_qs;
    QTest::newRow("jp") << u"jp"_qs << 17 << u"17017"_qs << u"17000"_qs;
    // German is accepted although its id is 0, so a pid of "0" alone does not mean that the
    // language was refused.
    QTest::newRow("de") << u"de"_qs << 7 << u"0"_qs << u"-1"_qs;
    QTest::newRow("fr, refused") << u"fr"_qs << 12 << u"0"_qs << u"0"_qs;
    QTest::newRow("vi, refused") << u"vi"_qs << 42 << u"0"_qs << u"0"_qs;
    QTest::newRow("EN: no code, so English") << u"EN"_qs << 9 << u"-42"_qs << u"2147483647"_qs;
    QTest::newRow("empty: English") << QString() << 9 << u"-42"_qs << u"2147483647"_qs;
}

void tst_CompanionPlugin::languageIdentifiersAndIds()
{
    QFETCH(QString, code);
    QFETCH(int, identifier);
    QFETCH(QString, pid);
    QFETCH(QString, mainPid);

    OkelInterface *okel = freshInstance();
    QVERIFY(okel);
    companion.clearCalls();
    okel->setLanguageChange(code);
    // Compared before the ids are asked for, because those questions add lines of their own.
    QCOMPARE(companion.calls(), QByteArrayList { "1 SetLanguage " + QByteArray::number(identifier) });
    QCOMPARE(okel->getPid(), pid);
    QCOMPARE(okel->getMainPID(), mainPid);

    // A refused language turns the answers off again.
    okel->setLanguageChange(QStringLiteral("fr"));
    QCOMPARE(okel->getPid(), u"0");
    // This check matters for de, whose pid is "0" whether the language is accepted or refused.
    QCOMPARE(okel->getLinkAddress(OkelInterface::LinkBuy, QString()), QString());
}

void tst_CompanionPlugin::links_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("address");
    // The line expected in the companion's record: the kind as it arrived, the extra text in
    // quotes, then the buffer's size and state.
    QTest::addColumn<QByteArray>("call");

    const QString en = QStringLiteral("https://companion.example/en/");
    QTest::newRow("decorated") << u"en"_qs << false << int(OkelInterface::LinkBuy) << QString()
                               << en + u"4"_qs + decoration
                               << QByteArray("7 GetLinkAddress 4 \"\" 780 zeroed");
    // The same question as in the row above, but with agent information the address is returned
    // without the decoration.
    QTest::newRow("agent information: as written")
            << u"en"_qs << true << int(OkelInterface::LinkBuy) << QString() << en + u"4"_qs
            << QByteArray("7 GetLinkAddress 4 \"\" 780 zeroed");
    // The expected literal is split before the final "e" because a hex escape takes in every hex
    // digit that follows, and "e" is one.
    QTest::newRow("the extra text, in UTF-8")
            << u"en"_qs << false << int(OkelInterface::LinkOther) << u"Größe"_qs
            << en + u"other/Größe"_qs + decoration
            << QByteArray("7 GetLinkAddress 14 \"Gr\xc3\xb6\xc3\x9f" "e\" 780 zeroed");
    QTest::newRow("LinkNone as -1") << u"en"_qs << false << int(OkelInterface::LinkNone) << QString()
                                    << QString() << QByteArray("7 GetLinkAddress -1 \"\" 780 zeroed");
    QTest::newRow("LinkCount as 15") << u"en"_qs << false << int(OkelInterface::LinkCount)
                                     << QString() << en + u"15"_qs + decoration
                                     << QByteArray("7 GetLinkAddress 15 \"\" 780 zeroed");
    // A kind above 15 is passed on as -1, and the companion is still asked.
    QTest::newRow("16 as -1") << u"en"_qs << false << 16 << QString() << QString()
                              << QByteArray("7 GetLinkAddress -1 \"\" 780 zeroed");
    // Text left in the buffer by a call that then refuses must not be returned.
    QTest::newRow("written, then refused") << u"en"_qs << false << int(OkelInterface::LinkSupport)
                                           << QString() << QString()
                                           << QByteArray("7 GetLinkAddress 7 \"\" 780 zeroed");
    // Were it decorated, the address would consist of the query text alone.
    QTest::newRow("empty answer, never decorated")
            << u"en"_qs << false << int(OkelInterface::LinkPrivacyPolicy) << QString() << QString()
            << QByteArray("7 GetLinkAddress 13 \"\" 780 zeroed");
    // Reading has to stop at the end of the buffer, and the decoration then comes on top of the
    // full 780 characters, so the result is longer than the buffer.
    QTest::newRow("780 bytes without a NUL, decorated")
            << u"jp"_qs << false << int(OkelInterface::LinkBuy) << QString()
            << unterminated(u"https://companion.example/jp/buy/"_qs) + decoration
            << QByteArray("7 GetLinkAddress 4 \"\" 780 zeroed");
}

void tst_CompanionPlugin::links()
{
    QFETCH(QString, language);
    QFETCH(bool, agent);
    QFETCH(int, kind);
    QFETCH(QString, extra);
    QFETCH(QString, address);
    QFETCH(QByteArray, call);

    companion.setAgentInfo(agent);
    OkelInterface *okel = freshInstance();
    QVERIFY(okel);
    okel->setTrackId(QStringLiteral("T1"));
    okel->setStid(QStringLiteral("S1"));
    okel->setLanguageChange(language);
    companion.clearCalls();
    QCOMPARE(okel->getLinkAddress(OkelInterface::LinkType(kind), extra), address);
    // Other operations, such as "8 HasAgentInfo", may be recorded during the same question, so
    // only the link calls are compared. There must be exactly one.
    QCOMPARE(withPrefix(companion.calls(), "7 "), QByteArrayList { call });
}

void tst_CompanionPlugin::homeText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");

    QTest::newRow("en") << u"en"_qs << u"www.companion.example"_qs;
    // The bytes that are not valid UTF-8 become U+FFFD, and the text after them is kept.
    QTest::newRow("not UTF-8: replacement characters")
            << u"cn"_qs << u"中文 \uFFFD\uFFFD www.companion.cn"_qs;
    QTest::newRow("780 bytes without a NUL") << u"jp"_qs << unterminated(u"www.companion.jp/"_qs);
    QTest::newRow("written, then refused") << u"tw"_qs << QString();
    // German is an accepted language, so the refusal here concerns the home text alone.
    QTest::newRow("refused") << u"de"_qs << QString();
}

void tst_CompanionPlugin::homeText()
{
    QFETCH(QString, language);
    QFETCH(QString, text);

    OkelInterface *okel = freshInstance();
    QVERIFY(okel);
    okel->setLanguageChange(language);
    companion.clearCalls();
    QCOMPARE(okel->getHomeAddressForAboutShow(), text);
    // One question causes one call, also in the rows where the companion refuses.
    QCOMPARE(companion.calls(), QByteArrayList { "6 GetHomeAddress 780 zeroed" });
}

// The channel is the host's setting, in the current user's registry.
void tst_CompanionPlugin::channelFromTheRegistry()
{
    OkelInterface *okel = freshInstance();
    QVERIFY(okel);
    // init() removed the key, so the first answer is empty.
    QCOMPARE(okel->getChannel(), QString());
    QSettings().setValue(QStringLiteral("Channel"), QStringLiteral("SEO"));
    // The same instance sees the new value, so the setting is read when asked for and not kept
    // from construction.
    QCOMPARE(okel->getChannel(), u"SEO");
    // Only construction reached the companion; the channel did not come from it.
    QCOMPARE(companion.calls(), QByteArrayList { "factory" });
}

void tst_CompanionPlugin::languageList_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<int>("restored");
    QTest::addColumn<QString>("pid");

    // English is set at the end of the listing, but that does not count as choosing a language:
    // the pid stays "0".
    QTest::newRow("before a language: English") << QStringList() << 9 << u"0"_qs;
    QTest::newRow("jp") << QStringList { u"jp"_qs } << 17 << u"17017"_qs;
    // The language set again is the last accepted one, 17, not the refused 12, and the refusal
    // still keeps the answers off.
    QTest::newRow("jp, then refused fr: jp, and still off")
            << QStringList { u"jp"_qs, u"fr"_qs } << 17 << u"0"_qs;
}

void tst_CompanionPlugin::languageList()
{
    QFETCH(QStringList, given);
    QFETCH(int, restored);
    QFETCH(QString, pid);

    OkelInterface *okel = freshInstance();
    QVERIFY(okel);
    for (const QString &code : std::as_const(given))
        okel->setLanguageChange(code);
    companion.clearCalls();
    QCOMPARE(sorted(okel->getLanguageList()),
             (QList<QString> { u"cn"_qs, u"de"_qs, u"en"_qs, u"jp"_qs, u"tw"_qs }));

    // Every identifier once, then the current language's again.
    QByteArrayList calls = companion.calls();
    // 21 identifiers are tried, and one more call sets the language again.
    QCOMPARE(calls.size(), 22);
    QCOMPARE(calls.takeLast(), "1 SetLanguage " + QByteArray::number(restored));
    QSet<QByteArray> probed;
    for (const int identifier : { 9, 4, 31748, 1, 12, 10, 22, 18, 16, 25, 17, 7, 31, 19, 33, 57,
                                  30, 62, 29, 5, 42 })
        probed.insert("1 SetLanguage " + QByteArray::number(identifier));
    // Compared as sets, so the order of the tries is free. With 21 lines left and 21 different
    // ones expected, equality also means that none was repeated.
    QCOMPARE(QSet<QByteArray>(calls.cbegin(), calls.cend()), probed);
    QCOMPARE(okel->getPid(), pid);
}

// A companion library without a link manager.
void tst_CompanionPlugin::nullFactory()
{
    // Has to come before freshInstance(), since the root object asks the factory while it is being
    // created.
    companion.setFactoryReturnsNull(true);
    OkelInterface *okel = freshInstance();
    QVERIFY(okel);
    QSettings().setValue(QStringLiteral("Channel"), QStringLiteral("SEO"));
    okel->setVersion(QStringLiteral("2.0"));
    okel->setLanguageChange(QStringLiteral("en"));
    QCOMPARE(okel->hasAgentInfo(), false);
    QCOMPARE(okel->getLinkAddress(OkelInterface::LinkBuy, QString()), QString());
    QCOMPARE(okel->getPid(), u"0");
    QCOMPARE(okel->getMainPID(), u"0");
    QCOMPARE(okel->getHomeAddressForAboutShow(), QString());
    QCOMPARE(okel->getLanguageList(), QList<QString>());
    // The channel does not depend on the link manager, so it still has its stored value.
    QCOMPARE(okel->getChannel(), u"SEO");
    // setVersion() does not change this answer: getVersion() reports the plug-in's own version,
    // not the "2.0" given above.
    QCOMPARE(okel->getVersion(), u"1.2.1.0");
    // The factory is not asked again after it returned null.
    QCOMPARE(companion.calls(), QByteArrayList { "factory" });
}

// Each operation reaches the companion's own operation of that place in the
// table, with the arguments it expects; the third is never called.
void tst_CompanionPlugin::callsBySlot()
{
    OkelInterface *okel = freshInstance();
    QVERIFY(okel);
    // The non-ASCII letter shows the encoding: the companion has to receive it as the UTF-8 bytes
    // ce b2.
    okel->setVersion(u"2.0 β"_qs);
    okel->setLanguageChange(QStringLiteral("en"));
    QCOMPARE(okel->getPid(), u"-42");
    QCOMPARE(okel->getMainPID(), u"2147483647");
    QCOMPARE(okel->getHomeAddressForAboutShow(), u"www.companion.example");
    // This instance was given no track id and no stid, and the link is expected without
    // decoration.
    QCOMPARE(okel->getLinkAddress(OkelInterface::LinkProductHome, QStringLiteral("x")),
             u"https://companion.example/en/3");
    QByteArrayList calls = companion.calls();
    // How often the flag is asked for, and when, is left open, so these lines are removed before
    // the order of the others is compared.
    calls.removeAll("8 HasAgentInfo");
    QCOMPARE(calls, (QByteArrayList { "factory",
                                      "2 SetVersion \"2.0 \xce\xb2\"",
                                      "1 SetLanguage 9",
                                      "4 GetPid",
                                      "5 GetMainPid",
                                      "6 GetHomeAddress 780 zeroed",
                                      "7 GetLinkAddress 3 \"x\" 780 zeroed" }));

    companion.clearCalls();
    companion.setAgentInfo(true);
    // The flag changed after this instance was made, so the plug-in has to ask the companion now
    // instead of repeating an earlier answer.
    QCOMPARE(okel->hasAgentInfo(), true);
    QCOMPARE(companion.calls(), QByteArrayList { "8 HasAgentInfo" });
}

QTEST_GUILESS_MAIN(tst_CompanionPlugin)
#include "tst_companionplugin.moc"
