/*
 * Puts the same questions to a new OkelDataCenter in each data row and compares the answers with
 * the host's configuration or with the companion DLL's own texts. Which of the two answers depends
 * on the agent flag at construction and on whether the companion accepts the language. Control
 * runs from the flag to the constructor, then to the configuration, the language and the
 * questions. The companion keeps its flag from row to row, so every row sets it before making its
 * data center.
 */
#include "companioncontrol.h"

#include <okel/OkelDataCenter>

#include <QtCore/QVariantMap>
#include <QtTest/QTest>

#include <algorithm>

// A host that links the installed okel.dll and uses its exported data
// center, whose Windows dealer asks the companion DLL beside it.
class tst_CompanionDataCenter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();

private:
    CompanionControl companion;
};

void tst_CompanionDataCenter::initTestCase()
{
    // A failure here makes Qt Test skip the rows, which would otherwise call function pointers
    // that were not resolved.
    QVERIFY2(companion.load(), qPrintable(companion.errorString()));
}

void tst_CompanionDataCenter::answers_data()
{
    QTest::addColumn<bool>("agentAtConstruction");
    QTest::addColumn<bool>("agentAfterwards");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("buy");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("home");

    // Configured links put the language's pid after this prefix, then the action and the version:
    // en with kind 4 gives "1234", "&a=db" and "&v=5.0".
    const QString configured = QStringLiteral("https://cfg.example/go?pid=");
    const QString companionSite = QStringLiteral("https://companion.example/");
    QTest::newRow("no agent information: the configuration")
            << false << false << u"en"_qs << configured + u"1234&a=db&v=5.0"_qs
            << configured + u"1234&a=abc&v=5.0"_qs << u"1234"_qs << u"www.cfg.example/en"_qs;
    QTest::newRow("agent information only after construction: the configuration")
            << false << true << u"en"_qs << configured + u"1234&a=db&v=5.0"_qs
            << configured + u"1234&a=abc&v=5.0"_qs << u"1234"_qs << u"www.cfg.example/en"_qs;
    QTest::newRow("agent information: the companion, as written")
            << true << true << u"en"_qs << companionSite + u"en/4"_qs
            << companionSite + u"en/other/x"_qs << u"-42"_qs << u"www.companion.example"_qs;
    // Each answer falls back by itself: links still come from the companion, while 777 and the
    // home text come from the configuration's maps.
    QTest::newRow("agent information, id 0 and no home text: those configured")
            << true << true << u"de"_qs << companionSite + u"de/4"_qs
            << companionSite + u"de/other/x"_qs << u"777"_qs << u"www.cfg.example/de"_qs;
    // The configured maps have no "fr" entry, so the pid is empty and the link reads "pid=&a=db".
    QTest::newRow("agent information, language refused: the configuration")
            << true << true << u"fr"_qs << configured + u"&a=db&v=5.0"_qs
            << configured + u"&a=abc&v=5.0"_qs << QString() << QString();
}

void tst_CompanionDataCenter::answers()
{
    QFETCH(bool, agentAtConstruction);
    QFETCH(bool, agentAfterwards);
    QFETCH(QString, language);
    QFETCH(QString, buy);
    QFETCH(QString, other);
    QFETCH(QString, pid);
    QFETCH(QString, home);

    companion.setAgentInfo(agentAtConstruction);
    // Cleared before construction, so the list compared below holds only what the constructor
    // caused.
    companion.clearCalls();
    OkelDataCenter center;
    // The dealer asks for the flag once, when the data center is made.
    QCOMPARE(companion.calls(), (QByteArrayList { "factory", "8 HasAgentInfo" }));
    companion.setAgentInfo(agentAfterwards);

    center.initData({
            { QStringLiteral("KEL_Link_Address"), QStringLiteral("https://cfg.example") },
            { QStringLiteral("ShortVersion"), QStringLiteral("5.0") },
            { QStringLiteral("Language2Pid_ConversionTable"),
              QVariantMap { { QStringLiteral("en"), 1234 }, { QStringLiteral("de"), 777 } } },
            { QStringLiteral("AboutUrlDisplayString"),
              QVariantMap { { QStringLiteral("en"), QStringLiteral("www.cfg.example/en") },
                            { QStringLiteral("de"), QStringLiteral("www.cfg.example/de") } } },
            { QStringLiteral("Custom_Link_Parameters"),
              QVariantMap { { QStringLiteral("x"), QStringLiteral("abc") } } },
    });
    center.setLanguageChange(language);

    // The value read at construction has to last: in the second row the flag is true by now, yet
    // false is expected.
    QCOMPARE(center.hasAgentInfo(), agentAtConstruction);
    QCOMPARE(center.getLinkAddress(4, QString()), buy);
    // The extra text "x" is a key of Custom_Link_Parameters and selects "abc"; the companion
    // instead puts "x" itself into its address.
    QCOMPARE(center.getLinkAddress(14, QStringLiteral("x")), other);
    QCOMPARE(center.getPid(), pid);
    QCOMPARE(center.getHomeAddressForAboutShow(), home);
    // The list is the companion's, whoever answers the rest.
    QList<QString> languages = center.getLanguageList();
    // Sorted because the order of the list is not part of what is checked.
    std::sort(languages.begin(), languages.end());
    QCOMPARE(languages, (QList<QString> { u"cn"_qs, u"de"_qs, u"en"_qs, u"jp"_qs, u"tw"_qs }));
}

QTEST_GUILESS_MAIN(tst_CompanionDataCenter)
#include "tst_companiondatacenter.moc"
