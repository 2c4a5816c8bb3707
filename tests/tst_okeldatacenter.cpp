#include <okel/okeldatacenter.h>
#include <okel/okelinterface.h>
#include <okel/okelstandinlinkmanager.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include <algorithm>
#include <type_traits>

using StandIn = OkelStandInLinkManager;

// A second owner of the dealer would destroy it twice.
static_assert(!std::is_copy_constructible_v<OkelDataCenter>);
static_assert(!std::is_copy_assignable_v<OkelDataCenter>);

namespace {

constexpr int english = 9;
constexpr int chinese = 4;

// Filled by recordMessage(). It is a global because qInstallMessageHandler() takes a plain
// function pointer, which can carry no state of its own.
QStringList emittedMessages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    emittedMessages.append(message);
}

// The baseline configuration. It knows one language, "en", so another code finds neither a product
// id nor an About text. Among the custom parameters, "blank" is present with an empty value, which
// differs from a key that is absent: the first still gives a link, the second gives none.
QVariantMap fixture()
{
    return {
        { QStringLiteral("KEL_Link_Address"), QStringLiteral("B") },
        { QStringLiteral("ShortVersion"), QStringLiteral("5.0") },
        { QStringLiteral("AboutUrlDisplayString"),
          QVariantMap { { QStringLiteral("en"), QStringLiteral("www.example.com") } } },
        { QStringLiteral("Language2Pid_ConversionTable"),
          QVariantMap { { QStringLiteral("en"), QStringLiteral("1234") } } },
        { QStringLiteral("Custom_Link_Parameters"),
          QVariantMap { { QStringLiteral("x"), QStringLiteral("abc") },
                        { QStringLiteral("blank"), QString() } } },
    };
}

// Returns the fixture with one key replaced, or removed when the value is an invalid QVariant.
// Passing {} therefore tests a missing key, while an empty string or map would test a present but
// empty one.
QVariantMap fixtureWith(const QString &key, const QVariant &value)
{
    QVariantMap map = fixture();
    if (value.isValid())
        map.insert(key, value);
    else
        map.remove(key);
    return map;
}

} // namespace

class tst_OkelDataCenter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void composed_data();
    void composed();
    void dealerAnswers_data();
    void dealerAnswers();
    void dealerLinksAsAsked_data();
    void dealerLinksAsAsked();
    void agentInfoIsFixedAtConstruction();
    void languageListComesFromDealer();
};

// Qt Test calls init() before each test function and again before each data row, so answers,
// accepted languages and recorded calls from one row can't reach the next.
void tst_OkelDataCenter::init()
{
    StandIn::reset();
}

void tst_OkelDataCenter::composed_data()
{
    QTest::addColumn<QList<QVariantMap>>("configs");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("home");

    const QList<QVariantMap> base { fixture() };
    const QString en = QStringLiteral("en");
    const QString pid = QStringLiteral("1234");
    const QString home = QStringLiteral("www.example.com");

    const char *codes[] = { "i", "u", "dh", "dp", "db", "r", "g", "do", "ds", "ck", "tw", "ac",
                            "tc", "p" };
    // The index in codes is the link kind: kind 4 takes "db" and gives "B/go?pid=1234&a=db&v=5.0".
    // Reordering the array changes which code each kind is held to. Kind 14 is not in the loop,
    // since its code comes from Custom_Link_Parameters.
    for (int kind = 0; kind < 14; ++kind) {
        QTest::addRow("kind %d", kind)
                << base << true << en << kind << QString()
                << QStringLiteral("B/go?pid=1234&a=%1&v=5.0").arg(QLatin1String(codes[kind]))
                << pid << home;
    }
    QTest::newRow("extra ignored below LinkOther") << base << true << en << 4 << QStringLiteral("x")
            << QStringLiteral("B/go?pid=1234&a=db&v=5.0") << pid << home;
    QTest::newRow("LinkOther, known key") << base << true << en << 14 << QStringLiteral("x")
            << QStringLiteral("B/go?pid=1234&a=abc&v=5.0") << pid << home;
    // A key with an empty value still composes a link, with nothing after "a=". The rows below,
    // where the key is unknown, not given or in another letter case, expect no link at all.
    QTest::newRow("LinkOther, empty value") << base << true << en << 14 << QStringLiteral("blank")
            << QStringLiteral("B/go?pid=1234&a=&v=5.0") << pid << home;
    QTest::newRow("LinkOther, unknown key") << base << true << en << 14 << QStringLiteral("y")
            << QString() << pid << home;
    QTest::newRow("LinkOther, no key") << base << true << en << 14 << QString()
            << QString() << pid << home;
    QTest::newRow("LinkOther, key in other case") << base << true << en << 14 << QStringLiteral("X")
            << QString() << pid << home;
    QTest::newRow("LinkNone") << base << true << en << -1 << QString() << QString() << pid << home;
    QTest::newRow("LinkCount") << base << true << en << 15 << QString() << QString() << pid << home;
    QTest::newRow("99") << base << true << en << 99 << QString() << QString() << pid << home;

    QTest::newRow("language without pid, accepted") << base << true << QStringLiteral("de") << 4
            << QString() << QStringLiteral("B/go?pid=&a=db&v=5.0") << QString() << QString();
    // Without agent information the dealer's refusal has no say: this row expects the same as the
    // accepted one above, and the next finds pid 1234 for "en" although the dealer refuses it.
    QTest::newRow("language without pid, refused") << base << false << QStringLiteral("de") << 4
            << QString() << QStringLiteral("B/go?pid=&a=db&v=5.0") << QString() << QString();
    QTest::newRow("refused language still looked up") << base << false << en << 4 << QString()
            << QStringLiteral("B/go?pid=1234&a=db&v=5.0") << pid << home;
    // A null QString makes composed() skip setLanguageChange() altogether, so this is a data
    // center that was configured but never told a language.
    QTest::newRow("no language given") << base << true << QString() << 4 << QString()
            << QStringLiteral("B/go?pid=&a=db&v=5.0") << QString() << QString();

    QTest::newRow("no ShortVersion")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("ShortVersion"), {}) } << true << en
            << 4 << QString() << QStringLiteral("B/go?pid=1234&a=db&v=") << pid << home;
    QTest::newRow("ShortVersion as a number")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("ShortVersion"), 2) } << true << en
            << 4 << QString() << QStringLiteral("B/go?pid=1234&a=db&v=2") << pid << home;
    // An empty list means initData() is never called, and then no link is composed. The "empty
    // configuration" row below calls it once with an empty map, and that is enough for a link with
    // blank fields: "/go?pid=&a=db&v=".
    QTest::newRow("no initData") << QList<QVariantMap>() << true << en << 4 << QString()
            << QString() << QString() << QString();
    QTest::newRow("no initData, LinkOther") << QList<QVariantMap>() << true << en << 14
            << QStringLiteral("x") << QString() << QString() << QString();
    QTest::newRow("empty configuration") << QList<QVariantMap> { QVariantMap() } << true << en << 4
            << QString() << QStringLiteral("/go?pid=&a=db&v=") << QString() << QString();
    QTest::newRow("numeric pid")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("Language2Pid_ConversionTable"),
                                                QVariantMap { { en, 1234 } }) }
            << true << en << 4 << QString() << QStringLiteral("B/go?pid=1234&a=db&v=5.0") << pid << home;
    QTest::newRow("conversion table given as text")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("Language2Pid_ConversionTable"),
                                                QStringLiteral("1234")) }
            << true << en << 4 << QString() << QStringLiteral("B/go?pid=&a=db&v=5.0") << QString() << home;
    QTest::newRow("no About text for the language")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("AboutUrlDisplayString"),
                                                QVariantMap { { QStringLiteral("cn"), QStringLiteral("cn") } }) }
            << true << en << 4 << QString() << QStringLiteral("B/go?pid=1234&a=db&v=5.0") << pid << QString();
    // The base address is part of the pattern by the time the product id and the code are filled
    // in, so a marker in it is filled too. "B%2" makes a pattern with %2 in two places, and "db"
    // lands in both: "Bdb/go?pid=1234&a=db&v=5.0".
    QTest::newRow("%2 inside the base address")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("KEL_Link_Address"), QStringLiteral("B%2")) }
            << true << en << 4 << QString() << QStringLiteral("Bdb/go?pid=1234&a=db&v=5.0") << pid << home;
    // Percent-encoded bytes are no markers: %0 and %00 are not among %1 to %99.
    QTest::newRow("%0A inside the base address")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("KEL_Link_Address"),
                                                QStringLiteral("https://x.example/a%0Ab")) }
            << true << en << 4 << QString()
            << QStringLiteral("https://x.example/a%0Ab/go?pid=1234&a=db&v=5.0") << pid << home;
    QTest::newRow("%00 inside the base address")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("KEL_Link_Address"), QStringLiteral("B%00")) }
            << true << en << 4 << QString() << QStringLiteral("B%00/go?pid=1234&a=db&v=5.0") << pid << home;
    // Markers have two digits: %20 is above the pattern's own %1 and %2, so
    // a percent-encoded space stays as it is.
    QTest::newRow("%20 inside the base address")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("KEL_Link_Address"), QStringLiteral("B%20x")) }
            << true << en << 4 << QString() << QStringLiteral("B%20x/go?pid=1234&a=db&v=5.0") << pid << home;
    // QString::arg() reads %L1 as the localized form of %1, so it is filled with the product id as
    // well. The id is inserted as text, so no digit grouping turns 1234 into "1,234".
    QTest::newRow("%L1 inside the base address")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("KEL_Link_Address"), QStringLiteral("B%L1")) }
            << true << en << 4 << QString() << QStringLiteral("B1234/go?pid=1234&a=db&v=5.0") << pid << home;
    // Two passes: the second fills the marker the first brought in.
    QTest::newRow("marker inside the product id")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("Language2Pid_ConversionTable"),
                                                QVariantMap { { QStringLiteral("en"), QStringLiteral("7%2") } }) }
            << true << en << 4 << QString() << QStringLiteral("B/go?pid=7db&a=db&v=5.0")
            << QStringLiteral("7%2") << home;
    QTest::newRow("base address ending in a slash")
            << QList<QVariantMap> { fixtureWith(QStringLiteral("KEL_Link_Address"), QStringLiteral("B/")) }
            << true << en << 4 << QString() << QStringLiteral("B//go?pid=1234&a=db&v=5.0") << pid << home;

    // This second configuration has no Custom_Link_Parameters and a newer ShortVersion. Sent after
    // fixture(), it must replace it as a whole: the "x" link of the first goes away, and v=5.0
    // becomes v=6.0. Merging the two maps would keep "abc" alive.
    QVariantMap second = fixtureWith(QStringLiteral("Custom_Link_Parameters"), {});
    second.insert(QStringLiteral("ShortVersion"), QStringLiteral("6.0"));
    QTest::newRow("second initData empties a missing key") << QList<QVariantMap> { fixture(), second }
            << true << en << 14 << QStringLiteral("x") << QString() << pid << home;
    QTest::newRow("second initData replaces a key") << QList<QVariantMap> { fixture(), second }
            << true << en << 4 << QString() << QStringLiteral("B/go?pid=1234&a=db&v=6.0") << pid << home;

    // With the key spelled in lower case the base address counts as missing, so the link starts at
    // "/go" and "Z" appears nowhere.
    QVariantMap wrongCase = fixtureWith(QStringLiteral("KEL_Link_Address"), {});
    wrongCase.insert(QStringLiteral("kel_link_address"), QStringLiteral("Z"));
    QTest::newRow("key in other letter case ignored") << QList<QVariantMap> { wrongCase }
            << true << en << 4 << QString() << QStringLiteral("/go?pid=1234&a=db&v=5.0") << pid << home;
}

// Without agent information everything but the language list comes from the
// configuration, whatever the dealer answers.
void tst_OkelDataCenter::composed()
{
    QFETCH(QList<QVariantMap>, configs);
    QFETCH(bool, accepted);
    QFETCH(QString, language);
    QFETCH(int, kind);
    QFETCH(QString, extra);
    QFETCH(QString, link);
    QFETCH(QString, pid);
    QFETCH(QString, home);

    if (accepted)
        StandIn::setAcceptedLanguages({ english, 7 });
    // These answers are decoys. Should the data center consult the dealer here, the dealer's link,
    // 999 or "dealer home" would turn up in the comparisons below.
    StandIn::setLinkAddress(english, kind, "https://dealer.example.com");
    StandIn::setPid(english, 999);
    StandIn::setHomeAddress(english, "dealer home");

    emittedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    // A failing QCOMPARE returns from the function at once, and only the guard then puts the
    // previous handler back. The data center is constructed after this point, so that messages
    // from its constructor are recorded too.
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });

    OkelDataCenter center;
    for (const QVariantMap &config : std::as_const(configs))
        center.initData(config);
    if (!language.isNull())
        center.setLanguageChange(language);

    QCOMPARE(center.getLinkAddress(kind, extra), link);
    if (configs.isEmpty()) {
        // Without a configuration every kind from LinkNone, -1, to LinkCount, 15, has to stay
        // empty, even with an extra key.
        for (int other = -1; other <= 15; ++other)
            QVERIFY(center.getLinkAddress(other, QStringLiteral("x")).isEmpty());
    }
    QCOMPARE(center.getPid(), pid);
    QCOMPARE(center.getHomeAddressForAboutShow(), home);
    QVERIFY(!center.hasAgentInfo());
    // QString::arg() warns when its string has no marker left to fill, so a silent run also shows
    // that the addresses with odd markers left each pass something to replace.
    QVERIFY2(emittedMessages.isEmpty(), qPrintable(emittedMessages.join(u'\n')));
}

void tst_OkelDataCenter::dealerAnswers_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("dealerLink");
    QTest::addColumn<int>("dealerPid");
    QTest::addColumn<QByteArray>("dealerHome");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("home");

    QTest::newRow("dealer wins") << true << QByteArray("https://dealer.example.com/buy") << 777
                                 << QByteArray("dealer home") << QStringLiteral("https://dealer.example.com/buy")
                                 << QStringLiteral("777") << QStringLiteral("dealer home");
    QTest::newRow("empty dealer link wins, 0 and empty fall back")
            << true << QByteArray() << 0 << QByteArray() << QString() << QStringLiteral("1234")
            << QStringLiteral("www.example.com");
    QTest::newRow("negative pid is an answer") << true << QByteArray("L") << -3 << QByteArray("H")
            << QStringLiteral("L") << QStringLiteral("-3") << QStringLiteral("H");
    QTest::newRow("refused language: configuration")
            << false << QByteArray("https://dealer.example.com/buy") << 777 << QByteArray("dealer home")
            << QStringLiteral("B/go?pid=1234&a=db&v=5.0") << QStringLiteral("1234")
            << QStringLiteral("www.example.com");
}

void tst_OkelDataCenter::dealerAnswers()
{
    QFETCH(bool, accepted);
    QFETCH(QByteArray, dealerLink);
    QFETCH(int, dealerPid);
    QFETCH(QByteArray, dealerHome);
    QFETCH(QString, link);
    QFETCH(QString, pid);
    QFETCH(QString, home);

    StandIn::setAgentInfo(true);
    if (accepted)
        StandIn::setAcceptedLanguages({ english });
    StandIn::setLinkAddress(english, OkelInterface::LinkBuy, dealerLink);
    StandIn::setPid(english, dealerPid);
    StandIn::setHomeAddress(english, dealerHome);

    OkelDataCenter center;
    QVERIFY(center.hasAgentInfo());
    center.initData(fixture());
    center.setLanguageChange(QStringLiteral("en"));

    QCOMPARE(center.getLinkAddress(OkelInterface::LinkBuy, {}), link);
    QCOMPARE(center.getPid(), pid);
    QCOMPARE(center.getHomeAddressForAboutShow(), home);
    // The data center gives its dealer no version and no tracking values.
    const QList<StandIn::Call> calls = StandIn::calls();
    QVERIFY(std::none_of(calls.cbegin(), calls.cend(), [](const StandIn::Call &call) {
        return call.operation == "SetVersion";
    }));
}

// With agent information every link is the dealer's, asked with the kind and
// the extra text as given; the dealer maps the kinds outside its table.
void tst_OkelDataCenter::dealerLinksAsAsked_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("link");

    QTest::newRow("LinkOther with a key") << 14 << QStringLiteral("shop") << 14
                                          << QStringLiteral("https://dealer.example.com/shop");
    QTest::newRow("LinkNone") << -1 << QStringLiteral("x") << -1
                              << QStringLiteral("https://dealer.example.com/none-x");
    QTest::newRow("LinkCount") << 15 << QStringLiteral("x") << 15
                               << QStringLiteral("https://dealer.example.com/15-x");
    // 99 reaches the dealer as -1, so the answer set for -1 and "x" comes back. LinkCount, one
    // past the last kind, is still passed on as 15.
    QTest::newRow("99") << 99 << QStringLiteral("x") << -1
                        << QStringLiteral("https://dealer.example.com/none-x");
}

void tst_OkelDataCenter::dealerLinksAsAsked()
{
    QFETCH(int, kind);
    QFETCH(QString, extra);
    QFETCH(int, asked);
    QFETCH(QString, link);

    StandIn::setAgentInfo(true);
    StandIn::setAcceptedLanguages({ english });
    StandIn::setLinkAddress(english, 14, "shop", "https://dealer.example.com/shop");
    StandIn::setLinkAddress(english, -1, "x", "https://dealer.example.com/none-x");
    StandIn::setLinkAddress(english, 15, "x", "https://dealer.example.com/15-x");

    OkelDataCenter center;
    center.initData(fixture());
    center.setLanguageChange(QStringLiteral("en"));
    // Drops what initData() and setLanguageChange() caused, so the first GetLinkAddress found
    // below is the one made by getLinkAddress().
    StandIn::clearCalls();
    QCOMPARE(center.getLinkAddress(kind, extra), link);
    const QList<StandIn::Call> calls = StandIn::calls();
    const auto request = std::find_if(calls.cbegin(), calls.cend(), [](const StandIn::Call &call) {
        return call.operation == "GetLinkAddress";
    });
    QVERIFY(request != calls.cend());
    // The extra text is compared as UTF-8 bytes, the form it is handed over in. Arguments after
    // the first two are left out of the comparison.
    QCOMPARE(request->arguments.mid(0, 2), (QVariantList { asked, extra.toUtf8() }));
}

void tst_OkelDataCenter::agentInfoIsFixedAtConstruction()
{
    StandIn::setAcceptedLanguages({ english });
    StandIn::setLinkAddress(english, OkelInterface::LinkBuy, "https://dealer.example.com/buy");

    {
        // Agent information that appears later is never seen.
        OkelDataCenter center;
        center.initData(fixture());
        StandIn::setAgentInfo(true);
        center.setLanguageChange(QStringLiteral("en"));
        QVERIFY(!center.hasAgentInfo());
        QCOMPARE(center.getLinkAddress(OkelInterface::LinkBuy, {}), u"B/go?pid=1234&a=db&v=5.0");
    }
    {
        // Agent information that goes away later is still trusted.
        OkelDataCenter center;
        center.initData(fixture());
        StandIn::setAgentInfo(false);
        center.setLanguageChange(QStringLiteral("en"));
        QVERIFY(center.hasAgentInfo());
        QCOMPARE(center.getLinkAddress(OkelInterface::LinkBuy, {}), u"https://dealer.example.com/buy");
        center.setLanguageChange(QStringLiteral("de"));
        QVERIFY(center.hasAgentInfo());
        QCOMPARE(center.getLinkAddress(OkelInterface::LinkBuy, {}), u"B/go?pid=&a=db&v=5.0");
    }

    int agentQuestions = 0;
    const QList<StandIn::Call> calls = StandIn::calls();
    for (const StandIn::Call &call : calls)
        agentQuestions += call.operation == "HasAgentInfo" ? 1 : 0;
    // One question for each of the two data centers; the language changes and the calls of
    // hasAgentInfo() in between asked nothing.
    QCOMPARE(agentQuestions, 2);
}

void tst_OkelDataCenter::languageListComesFromDealer()
{
    StandIn::setAcceptedLanguages({ english, chinese });
    OkelDataCenter center;
    center.initData(fixture());
    QVERIFY(!center.hasAgentInfo());
    QList<QString> languages = center.getLanguageList();
    std::sort(languages.begin(), languages.end());
    QCOMPARE(languages, (QList<QString> { QStringLiteral("cn"), QStringLiteral("en") }));

    StandIn::reset();
    // With no link manager to be had, the data center must still work: the language list is empty,
    // since only the dealer could fill it, and links and pid come from the configuration.
    StandIn::setFactoryReturnsNull(true);
    OkelDataCenter withoutLinkManager;
    withoutLinkManager.initData(fixture());
    withoutLinkManager.setLanguageChange(QStringLiteral("en"));
    QVERIFY(!withoutLinkManager.hasAgentInfo());
    QVERIFY(withoutLinkManager.getLanguageList().isEmpty());
    QCOMPARE(withoutLinkManager.getLinkAddress(OkelInterface::LinkBuy, {}), u"B/go?pid=1234&a=db&v=5.0");
    QCOMPARE(withoutLinkManager.getPid(), u"1234");
}

QTEST_GUILESS_MAIN(tst_OkelDataCenter)
#include "tst_okeldatacenter.moc"
