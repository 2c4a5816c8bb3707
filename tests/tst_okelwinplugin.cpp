#include "urlcatcher.h"

#include <okel/okelinterface.h>
#include <okel/okelstandinlinkmanager.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPluginLoader>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

#include <algorithm>

// The plug-in built with the Windows dealer, loaded as a host loads it.
using StandIn = OkelStandInLinkManager;

// Qt Test calls initTestCase once, and init and cleanup around every test function, for a
// data-driven one around every row.
class tst_OkelWinPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loads();
    void answersThroughLinkManager_data();
    void answersThroughLinkManager();

private:
    OkelInterface *freshInstance();

    QPluginLoader loader { QStringLiteral(OKEL_WIN_PLUGIN_FILE) };
    // Turns null when the object is destroyed, so deleting it again in freshInstance() is
    // harmless.
    QPointer<QObject> root;
};

void tst_OkelWinPlugin::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // A default-constructed QSettings finds its storage by these two names, so they must be set
    // before any test writes or clears settings.
    QCoreApplication::setOrganizationName(QStringLiteral("okel-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_okelwinplugin"));
    QVERIFY2(loader.load(), qPrintable(loader.errorString()));
}

void tst_OkelWinPlugin::init()
{
    StandIn::reset();
}

void tst_OkelWinPlugin::cleanup()
{
    QSettings().clear();
}

// The root object creates its dealer when it is created, so the stand-in is
// prepared first and each test gets an object of its own.
OkelInterface *tst_OkelWinPlugin::freshInstance()
{
    // The loader hands out the same root object while it lives; only after its deletion does
    // instance() build a new one.
    delete root;
    root = loader.instance();
    // Null if loading failed or the object lacks the interface, so callers check it before use.
    return qobject_cast<OkelInterface *>(root);
}

void tst_OkelWinPlugin::loads()
{
    OkelInterface *okel = freshInstance();
    QVERIFY(okel);
    QCOMPARE(okel->metaObject()->className(), "OkelPlugin");
    QCOMPARE(okel->getVersion(), u"1.2.1.0");
    // One dealer, which fetched the link manager and asked nothing else.
    QCOMPARE(StandIn::calls().size(), 1);
    QCOMPARE(StandIn::calls().first().operation, QByteArray("GetLinkManagerObj"));
}

void tst_OkelWinPlugin::answersThroughLinkManager_data()
{
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("buy");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("mainPid");
    QTest::addColumn<QString>("home");
    QTest::addColumn<int>("languageId");

    // Without agent information the track id T1 is appended twice and the stid S1 once; the next
    // row expects the bare address.
    QTest::newRow("tracked") << false << QStringLiteral("cn")
                             << QStringLiteral("https://example.com/cn/buy&rnclid=T1&cross_end_id=T1&stid=S1")
                             << QStringLiteral("400") << QStringLiteral("401")
                             << QStringLiteral("www.example.cn") << 4;
    QTest::newRow("agent information") << true << QStringLiteral("cn")
                                       << QStringLiteral("https://example.com/cn/buy")
                                       << QStringLiteral("400") << QStringLiteral("401")
                                       << QStringLiteral("www.example.cn") << 4;
    // 7 is not among the accepted 4 and 9, so texts stay empty and both identifiers read "0".
    QTest::newRow("refused language") << false << QStringLiteral("de") << QString()
                                      << QStringLiteral("0") << QStringLiteral("0") << QString() << 7;
}

void tst_OkelWinPlugin::answersThroughLinkManager()
{
    QFETCH(bool, agent);
    QFETCH(QString, language);
    QFETCH(QString, buy);
    QFETCH(QString, pid);
    QFETCH(QString, mainPid);
    QFETCH(QString, home);
    QFETCH(int, languageId);

    StandIn::setAgentInfo(agent);
    StandIn::setAcceptedLanguages({ 4, 9 });
    StandIn::setLinkAddress(4, OkelInterface::LinkBuy, "https://example.com/cn/buy");
    StandIn::setPid(4, 400);
    StandIn::setMainPid(4, 401);
    StandIn::setHomeAddress(4, "www.example.cn");
    QSettings().setValue(QStringLiteral("Channel"), QStringLiteral("SEO"));

    OkelInterface *okel = freshInstance();
    QVERIFY(okel);
    okel->setVersion(QStringLiteral("2.0"));
    okel->setTrackId(QStringLiteral("T1"));
    okel->setStid(QStringLiteral("S1"));
    okel->setLanguageChange(language);

    QCOMPARE(okel->hasAgentInfo(), agent);
    QCOMPARE(okel->getLinkAddress(OkelInterface::LinkBuy, {}), buy);
    // No address was set for this link, so it is empty even when the language is accepted.
    QVERIFY(okel->getLinkAddress(OkelInterface::LinkSupport, {}).isEmpty());
    QCOMPARE(okel->getPid(), pid);
    QCOMPARE(okel->getMainPID(), mainPid);
    QCOMPARE(okel->getHomeAddressForAboutShow(), home);
    QCOMPARE(okel->getChannel(), u"SEO");
    QList<QString> languages = okel->getLanguageList();
    // Sorted so that the test does not depend on the order of the list.
    std::sort(languages.begin(), languages.end());
    QCOMPARE(languages, (QList<QString> { QStringLiteral("cn"), QStringLiteral("en") }));
    // The "2.0" passed to setVersion() goes to the link manager and leaves the plug-in's own
    // version unchanged.
    QCOMPARE(okel->getVersion(), u"1.2.1.0");

    UrlCatcher catcher;
    okel->jumpLinkAddress(OkelInterface::LinkBuy, {});
    // An empty address must open nothing, as in the refused row.
    QCOMPARE(catcher.opened, buy.isEmpty() ? QList<QUrl>() : QList<QUrl> { QUrl(buy) });

    const QList<StandIn::Call> calls = StandIn::calls();
    const auto version = std::find_if(calls.cbegin(), calls.cend(), [](const StandIn::Call &call) {
        return call.operation == "SetVersion";
    });
    // Leaves the test on failure, before the end iterator could be dereferenced below.
    QVERIFY(version != calls.cend());
    QCOMPARE(version->arguments, QVariantList { QByteArray("2.0") });
    // Even a refused language reaches the link manager: "de" is requested as 7.
    QCOMPARE(StandIn::languageRequests().first(), languageId);
}

QTEST_MAIN(tst_OkelWinPlugin)
#include "tst_okelwinplugin.moc"
