#include "linkmanager.h"
#include "sorted.h"
#include "urlcatcher.h"

#include <okel/okelinterface.h>
#include <okel/okelstandinlinkmanager.h>
#include <okel/okelwindealer.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

#include <algorithm>

using StandIn = OkelStandInLinkManager;

namespace {

constexpr int english = 9;
constexpr int chinese = 4;
constexpr int traditionalChinese = 31748;
constexpr int german = 7;

QList<QByteArray> operations()
{
    QList<QByteArray> names;
    // A const local lets the range loop read the implicitly shared list without detaching it.
    const QList<StandIn::Call> calls = StandIn::calls();
    for (const StandIn::Call &call : calls)
        names.append(call.operation);
    return names;
}

// Keeps the call order and the arguments. An operation that was not called gives an empty list, so
// tests compare the size before they use first() or at().
QList<StandIn::Call> callsOf(const QByteArray &operation)
{
    QList<StandIn::Call> found;
    const QList<StandIn::Call> calls = StandIn::calls();
    for (const StandIn::Call &call : calls) {
        if (call.operation == operation)
            found.append(call);
    }
    return found;
}


// The Windows primary language identifier of every product code.
constexpr struct { const char *code; int id; } languageTable[] = {
    { "cn", 4 }, { "tw", 31748 }, { "en", 9 }, { "ar", 1 }, { "fr", 12 }, { "es", 10 },
    { "br", 22 }, { "kr", 18 }, { "it", 16 }, { "ru", 25 }, { "jp", 17 }, { "de", 7 },
    { "tr", 31 }, { "nl", 19 }, { "id", 33 }, { "hi", 57 }, { "th", 30 }, { "my", 62 },
    { "se", 29 }, { "cz", 5 }, { "vi", 42 },
};

// A link manager made only of a table of eight operations in the companion
// library's order, apart from our declaration of the interface: each
// operation tells who it is by what it answers, and logs its place.
namespace ByPosition {

// Shared by the functions below, which ignore the object pointer and so have no state of their
// own. It lives as long as the process and is emptied by linkManagerByPosition().
QList<QByteArray> log;

// The leading digit is the place in the table, counted from 1, so a call through the wrong place
// shows in the log. The unnamed pointer takes the position of the object in a virtual call.
// Accepting any identifier makes the dealer ready for the questions that follow.
bool setLanguage(void *, qint32 id)
{
    log.append("1 SetLanguage " + QByteArray::number(id));
    return true;
}
void setVersion(void *, const char *version)
{
    log.append("2 SetVersion " + QByteArray(version));
}
// Holds the place that the interface calls Reserved. The expected log has no "3", so an entry here
// would mean that the dealer's places are shifted.
void third(void *)
{
    log.append("3");
}
// Answers 401 where its neighbour answers 402: the two have the same signature, so only different
// results and log texts can reveal a swap.
qint32 getPid(void *)
{
    log.append("4 GetPid");
    return 401;
}
qint32 getMainPid(void *)
{
    log.append("5 GetMainPid");
    return 402;
}
// A helper for the two text operations, not an entry of the table. qstrncpy copies at most size -
// 1 bytes and adds a NUL, so a text that is too long is cut but still terminated.
bool write(const QByteArray &text, char *buffer, qint32 size)
{
    qstrncpy(buffer, text.constData(), size_t(size));
    return true;
}
bool getHomeAddress(void *, char *buffer, qint32 size)
{
    log.append("6 GetHomeAddress");
    return write("home", buffer, size);
}
// Builds the answer from the arguments, which shows that both arrived in their right positions:
// type 14 with extra "x" gives "link 14 x".
bool getLinkAddress(void *, qint32 type, const char *extra, char *buffer, qint32 size)
{
    log.append("7 GetLinkAddress");
    return write("link " + QByteArray::number(type) + ' ' + extra, buffer, size);
}
bool hasAgentInfo(void *)
{
    log.append("8 HasAgentInfo");
    return false;
}

// The order is the contract: an entry's index is the place through which the dealer reaches it.
// The casts give functions of different signatures one element type, so the compiler does not
// notice two entries that change places.
const void *const table[] = {
    reinterpret_cast<const void *>(&setLanguage), reinterpret_cast<const void *>(&setVersion),
    reinterpret_cast<const void *>(&third), reinterpret_cast<const void *>(&getPid),
    reinterpret_cast<const void *>(&getMainPid), reinterpret_cast<const void *>(&getHomeAddress),
    reinterpret_cast<const void *>(&getLinkAddress), reinterpret_cast<const void *>(&hasAgentInfo),
};

// Imitates the memory of an object with virtual functions: the pointer to the table comes first,
// where the common ABIs expect it. A member placed before it would make the dealer read that
// member as the table.
struct Object
{
    const void *const *vtable = table;
};

} // namespace ByPosition

// A link manager that writes its texts into every buffer it is handed and
// then reports failure: what it wrote is no answer.
class WritesAndRefuses final : public ZuCommon::ILinkManager
{
public:
    // Accepts every language so that the dealer becomes ready and really makes the text calls that
    // then fail.
    bool SetLanguage(qint32) override { return true; }
    void SetVersion(const char *) override { }
    void Reserved() override { }
    qint32 GetPid() override { return 1; }
    qint32 GetMainPid() override { return 2; }
    bool GetHomeAddress(char *buffer, qint32 size) override
    {
        // A plausible, terminated text: a dealer that ignored the return value would hand it out,
        // and the comparison with an empty string would fail.
        qstrncpy(buffer, "www.example.com", size_t(size));
        return false;
    }
    bool GetLinkAddress(ZuCommon::tagZuProductLinkType, const char *, char *buffer,
                        qint32 size) override
    {
        qstrncpy(buffer, "https://example.com/buy", size_t(size));
        return false;
    }
    bool HasAgentInfo() override { return false; }
};

} // namespace

// Qt Test runs the private slots as tests, except for the names it treats specially: initTestCase
// runs once at the start, init before each test function and each of its data rows, and a slot
// ending in _data supplies the rows for its namesake. The class has no data members, so tests pass
// nothing to each other through it.
class tst_OkelWinDealer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newDealer();
    void languageIdentifiers_data();
    void languageIdentifiers();
    void refusedLanguageKeepsLastCode();
    void linkKinds_data();
    void linkKinds();
    void decoration_data();
    void decoration();
    void buffers_data();
    void buffers();
    void identifiersAndHome();
    void agentInfoIsAskedEachTime();
    void versionReachesLinkManager();
    void languageList();
    void linkManagerByPosition();
    void refusedCallLeavesBufferUnread();
    void withoutLinkManager();
    void channel_data();
    void channel();
    void jumpLinkAddress();
    void jumpOpensWebAndMailOnly_data();
    void jumpOpensWebAndMailOnly();
};

void tst_OkelWinDealer::initTestCase()
{
    // Test mode moves the standard locations away from the user's own, and the two names decide
    // where a QSettings made without arguments keeps its values. All three must be set before a
    // test creates one; channel() checks the resulting place.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("okel-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_okelwindealer"));
}

// Runs before each data row as well, so the log a row compares begins with the fetch by its own
// dealer. It is also the only thing that follows up the null factory set in withoutLinkManager(),
// which has no guard for it.
void tst_OkelWinDealer::init()
{
    StandIn::reset();
}

// Construction fetches the link manager and asks it nothing; until a language
// is accepted the dealer answers without calling it.
void tst_OkelWinDealer::newDealer()
{
    OkelWinDealer dealer;
    QCOMPARE(operations(), QList<QByteArray> { "GetLinkManagerObj" });
    // The meta-object reports OkelDealer although the C++ class is OkelWinDealer, so code that
    // looks at the class name depends on this text.
    QCOMPARE(dealer.metaObject()->className(), "OkelDealer");
    // One entry for each of the 21 rows of languageTable.
    QCOMPARE(dealer.languages.size(), 21);

    // English data is in place, so the empty answers below come from the dealer holding back and
    // not from a lack of data.
    StandIn::setLinkAddress(english, OkelInterface::LinkBuy, "https://example.com/buy");
    StandIn::setHomeAddress(english, "www.example.com");
    QVERIFY(dealer.getLinkAddress(OkelInterface::LinkBuy, {}).isEmpty());
    QVERIFY(dealer.getHomeAddressForAboutShow().isEmpty());
    QCOMPARE(dealer.getPID(), u"0");
    QCOMPARE(dealer.getMainPID(), u"0");
    // Still the single fetch: the four questions above caused no call.
    QCOMPARE(operations(), QList<QByteArray> { "GetLinkManagerObj" });
}

void tst_OkelWinDealer::languageIdentifiers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("accepted");
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("language");

    // With all identifiers accepted, a row can become unready only if it brings a shorter list of
    // its own, as "refused" does.
    QList<int> all;
    for (const auto &row : languageTable)
        all.append(row.id);
    for (const auto &row : languageTable) {
        QTest::newRow(row.code) << QString::fromLatin1(row.code) << all << row.id << true
                                << QString::fromLatin1(row.code);
    }
    // A code that is not in the table is sent as English, 9, while the dealer remembers the code
    // it was given. The same holds for the empty code and for "DE", since the lookup distinguishes
    // case.
    QTest::newRow("unknown code kept as given") << QStringLiteral("xx") << all << english << true
                                                << QStringLiteral("xx");
    QTest::newRow("empty code") << QString() << all << english << true << QString();
    QTest::newRow("case matters") << QStringLiteral("DE") << all << english << true
                                  << QStringLiteral("DE");
    // de is sent as 7 while only 9 is accepted. No code was accepted earlier, so language stays
    // empty.
    QTest::newRow("refused") << QStringLiteral("de") << QList<int> { english } << german << false
                             << QString();
}

void tst_OkelWinDealer::languageIdentifiers()
{
    QFETCH(QString, code);
    QFETCH(QList<int>, accepted);
    QFETCH(int, sent);
    QFETCH(bool, ready);
    QFETCH(QString, language);

    StandIn::setAcceptedLanguages(accepted);
    OkelWinDealer dealer;
    QCOMPARE(dealer.setLanguageChange(code), ready);
    // Exactly one request: after a refusal the dealer does not try again with English.
    QCOMPARE(StandIn::languageRequests(), QList<int> { sent });
    QCOMPARE(dealer.languageReady, ready);
    QCOMPARE(dealer.language, language);
}

void tst_OkelWinDealer::refusedLanguageKeepsLastCode()
{
    StandIn::setAcceptedLanguages({ english });
    StandIn::setLinkAddress(english, OkelInterface::LinkBuy, "https://example.com/buy");
    StandIn::setPid(english, 77);
    OkelWinDealer dealer;
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkBuy, {}), u"https://example.com/buy");

    // The refusal withdraws readiness but keeps the last accepted code, so language alone does not
    // tell whether the dealer will answer; languageReady does.
    QVERIFY(!dealer.setLanguageChange(QStringLiteral("de")));
    QCOMPARE(dealer.language, u"en");
    QVERIFY(!dealer.languageReady);
    // Drops the earlier calls, the fetch included, so that the empty log further down speaks for
    // just the four questions in between.
    StandIn::clearCalls();
    QVERIFY(dealer.getLinkAddress(OkelInterface::LinkBuy, {}).isEmpty());
    QCOMPARE(dealer.getPID(), u"0");
    QCOMPARE(dealer.getMainPID(), u"0");
    QVERIFY(dealer.getHomeAddressForAboutShow().isEmpty());
    QVERIFY(StandIn::calls().isEmpty());

    // Accepting a language again brings the answers back on the same dealer.
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    QCOMPARE(dealer.getPID(), u"77");
}

// Pairs the number given to the dealer with the number the link manager receives. LinkCount still
// passes as 15, while 16, one past it, and -2 are sent as -1, the same value as for LinkNone.
void tst_OkelWinDealer::linkKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QByteArray>("sentExtra");

    QTest::newRow("LinkNone") << int(OkelInterface::LinkNone) << QString() << -1 << QByteArray();
    QTest::newRow("LinkInstalled") << int(OkelInterface::LinkInstalled) << QString() << 0 << QByteArray();
    QTest::newRow("LinkPrivacyPolicy") << int(OkelInterface::LinkPrivacyPolicy) << QString() << 13
                                       << QByteArray();
    // The accented letter is one UTF-16 unit but the two bytes C3 A9 in UTF-8, so a conversion to
    // Latin-1 would fail this row.
    QTest::newRow("LinkOther, extra as UTF-8") << int(OkelInterface::LinkOther)
                                               << QStringLiteral("Shop\u00e9") << 14
                                               << QByteArray("Shop\xc3\xa9");
    QTest::newRow("LinkCount") << int(OkelInterface::LinkCount) << QString() << 15 << QByteArray();
    QTest::newRow("16") << 16 << QString() << -1 << QByteArray();
    QTest::newRow("-2") << -2 << QString() << -1 << QByteArray();
}

void tst_OkelWinDealer::linkKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, extra);
    QFETCH(int, sent);
    QFETCH(QByteArray, sentExtra);

    StandIn::setAcceptedLanguages({ english });
    OkelWinDealer dealer;
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    // The returned text does not matter here, and no link has been set for English; only the
    // recorded call is examined.
    dealer.getLinkAddress(kind, extra);

    const QList<StandIn::Call> calls = callsOf("GetLinkAddress");
    QCOMPARE(calls.size(), 1);
    // 780 is the buffer size in bytes that the dealer announces; the rows of buffers_data() are
    // built around the same number.
    const QVariantList expected { sent, sentExtra, 780, true };
    QCOMPARE(calls.first().arguments, expected);
}

// Fixes the form of the additions: the track id appears twice, as rnclid and cross_end_id,
// followed by stid, and an empty value leaves out its part entirely.
void tst_OkelWinDealer::decoration_data()
{
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("trackId");
    QTest::addColumn<QString>("stid");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("expected");

    const QByteArray buy("https://example.com/buy?x=1");
    QTest::newRow("track id and stid") << false << QStringLiteral("T1") << QStringLiteral("S1") << buy
                                       << QStringLiteral("https://example.com/buy?x=1&rnclid=T1&cross_end_id=T1&stid=S1");
    QTest::newRow("track id only") << false << QStringLiteral("T1") << QString() << buy
                                   << QStringLiteral("https://example.com/buy?x=1&rnclid=T1&cross_end_id=T1");
    QTest::newRow("stid only") << false << QString() << QStringLiteral("S1") << buy
                               << QStringLiteral("https://example.com/buy?x=1&stid=S1");
    QTest::newRow("nothing to add") << false << QString() << QString() << buy << QString::fromLatin1(buy);
    QTest::newRow("no query: still joined with &")
            << false << QStringLiteral("T") << QString() << QByteArray("https://example.com")
            << QStringLiteral("https://example.com&rnclid=T&cross_end_id=T");
    // The values contain %1 and %2 themselves. If the link were put together by chained
    // QString::arg() calls, a later call would replace a marker brought in by an earlier value.
    // The space and the & also show that nothing is percent-encoded.
    QTest::newRow("values verbatim, markers not substituted")
            << false << QStringLiteral("%1 a&b") << QStringLiteral("%2") << buy
            << QStringLiteral("https://example.com/buy?x=1&rnclid=%1 a&b&cross_end_id=%1 a&b&stid=%2");
    QTest::newRow("agent information: as written") << true << QStringLiteral("T1") << QStringLiteral("S1")
                                                   << buy << QString::fromLatin1(buy);
    // An empty address has to stay empty. With the additions it would become "&rnclid=T1" and so
    // on, which a caller testing isEmpty() would take for a link.
    QTest::newRow("written but empty") << false << QStringLiteral("T1") << QStringLiteral("S1")
                                       << QByteArray() << QString();
    QTest::newRow("written but empty, agent") << true << QStringLiteral("T1") << QStringLiteral("S1")
                                              << QByteArray() << QString();
}

void tst_OkelWinDealer::decoration()
{
    QFETCH(bool, agent);
    QFETCH(QString, trackId);
    QFETCH(QString, stid);
    QFETCH(QByteArray, written);
    QFETCH(QString, expected);

    StandIn::setAcceptedLanguages({ english });
    StandIn::setAgentInfo(agent);
    StandIn::setLinkAddress(english, OkelInterface::LinkBuy, written);
    OkelWinDealer dealer;
    // Both ids are set after construction, so the dealer must read them later, when it builds the
    // link.
    dealer.trackId = trackId;
    dealer.stid = stid;
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));

    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkBuy, {}), expected);
}

// The rows lie on both sides of the 780-byte buffer: 780 bytes fill it and leave no room for a
// NUL, 779 leave room for exactly one.
void tst_OkelWinDealer::buffers_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("expected");

    const QByteArray full(780, 'a');
    // With no NUL in the buffer the reader has to stop at its end by count; searching for the
    // terminator alone would run past it.
    QTest::newRow("all 780 bytes, no NUL") << full << QString::fromLatin1(full);
    QTest::newRow("longer than the buffer") << QByteArray(full + "overflow") << QString::fromLatin1(full);
    QTest::newRow("779 bytes and the NUL") << QByteArray(779, 'b') << QString(779, u'b');
    // The explicit length 5 is needed: without it QByteArray would itself stop at the NUL, and the
    // row would test nothing but "ab".
    QTest::newRow("stops at the first NUL") << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
    QTest::newRow("UTF-8") << QByteArray("\xe4\xb8\xad\xe6\x96\x87") << QStringLiteral("\u4e2d\u6587");
    // The literal is in two pieces because b is a hexadecimal digit and would otherwise be read as
    // part of the escape \xfe. Neither FF nor FE can occur in UTF-8, and each becomes one U+FFFD.
    QTest::newRow("invalid UTF-8") << QByteArray("a\xff\xfe" "b") << QStringLiteral("a\ufffd\ufffdb");
    // 779 bytes of c leave one byte free, so only E4 of the three-byte character fits. The
    // incomplete sequence at the end decodes to a single U+FFFD.
    QTest::newRow("sequence cut by the buffer's end")
            << QByteArray(QByteArray(779, 'c') + "\xe4\xb8\xad") << QString(QString(779, u'c') + u'\ufffd');
}

// Links and the home text share one buffer reader: both must give the same.
void tst_OkelWinDealer::buffers()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, expected);

    StandIn::setAcceptedLanguages({ english });
    // With agent information a link is returned as written, which lets it be compared with the
    // same expected text as the home address.
    StandIn::setAgentInfo(true);
    StandIn::setLinkAddress(english, OkelInterface::LinkSupport, written);
    StandIn::setHomeAddress(english, written);
    OkelWinDealer dealer;
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));

    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkSupport, {}), expected);
    QCOMPARE(dealer.getHomeAddressForAboutShow(), expected);
    const QList<StandIn::Call> home = callsOf("GetHomeAddress");
    QCOMPARE(home.size(), 1);
    QCOMPARE(home.first().arguments, (QVariantList { 780, true }));
}

void tst_OkelWinDealer::identifiersAndHome()
{
    // German is accepted but gets no data, which the last part of the test needs: the dealer is
    // ready there and the link manager has nothing to tell.
    StandIn::setAcceptedLanguages({ english, german });
    StandIn::setPid(english, 1234);
    // A negative number shows that the identifier is converted as signed: -5 must not turn into a
    // large positive value.
    StandIn::setMainPid(english, -5);
    StandIn::setHomeAddress(english, "www.example.com");
    // This form ties the address to the extra text as well, so "Shop" finds it and "Other" is
    // refused.
    StandIn::setLinkAddress(english, OkelInterface::LinkOther, "Shop", "https://example.com/shop");
    OkelWinDealer dealer;
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));

    QCOMPARE(dealer.getPID(), u"1234");
    QCOMPARE(dealer.getMainPID(), u"-5");
    QCOMPARE(dealer.getHomeAddressForAboutShow(), u"www.example.com");
    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkOther, QStringLiteral("Shop")),
             u"https://example.com/shop");
    // A refused call leaves the buffer unread.
    QVERIFY(dealer.getLinkAddress(OkelInterface::LinkOther, QStringLiteral("Other")).isEmpty());

    // A language with no data set: the link manager fails the text calls.
    QVERIFY(dealer.setLanguageChange(QStringLiteral("de")));
    // The dealer is ready here, so this 0 is not its own reply for a missing language, though the
    // text is the same.
    QCOMPARE(dealer.getPID(), u"0");
    QVERIFY(dealer.getHomeAddressForAboutShow().isEmpty());
}

void tst_OkelWinDealer::agentInfoIsAskedEachTime()
{
    OkelWinDealer dealer;
    // No language has been selected: unlike links and identifiers, this question does not wait for
    // one.
    QVERIFY(!dealer.hasAgentInfo());
    StandIn::setAgentInfo(true);
    QVERIFY(dealer.hasAgentInfo());
    // Two questions, two calls. A remembered first answer would have hidden the change to true.
    QCOMPARE(callsOf("HasAgentInfo").size(), 2);
}

void tst_OkelWinDealer::versionReachesLinkManager()
{
    OkelWinDealer dealer;
    dealer.setVersion(QStringLiteral("2.0 \u00df"));
    QCOMPARE(dealer.version, u"2.0 \u00df");
    // An empty version is passed on like any other, so it can replace an earlier one; the second
    // recorded call carries empty bytes.
    dealer.setVersion(QString());
    QVERIFY(dealer.version.isEmpty());

    const QList<StandIn::Call> calls = callsOf("SetVersion");
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).arguments, QVariantList { QByteArray("2.0 \xc3\x9f") });
    QCOMPARE(calls.at(1).arguments, QVariantList { QByteArray() });
    QVERIFY(!dealer.languageReady);
}

void tst_OkelWinDealer::languageList()
{
    // 1000 belongs to no code of the dealer. Although the link manager would accept it, the list
    // must not grow by an entry for it.
    StandIn::setAcceptedLanguages({ english, chinese, traditionalChinese, 1000 });
    OkelWinDealer dealer;

    // Before any language: every code is probed, then English is selected.
    QCOMPARE(sorted(dealer.getLanguageList()),
             (QList<QString> { QStringLiteral("cn"), QStringLiteral("en"), QStringLiteral("tw") }));
    QList<int> requests = StandIn::languageRequests();
    // 21 probes, one for each code, and one final selection. Probing changes the link manager's
    // current language, so without that last request it would stay on whichever code was accepted
    // last.
    QCOMPARE(requests.size(), 22);
    QCOMPARE(requests.last(), english);
    // The final English request concerns the link manager only; listing languages does not make a
    // dealer ready.
    QVERIFY(!dealer.languageReady);

    QVERIFY(dealer.setLanguageChange(QStringLiteral("tw")));
    StandIn::clearCalls();
    QCOMPARE(dealer.getLanguageList().size(), 3);
    requests = StandIn::languageRequests();
    QCOMPARE(requests.size(), 22);
    // The last request puts back the selected language, so that later texts match the code the
    // dealer still reports.
    QCOMPARE(requests.last(), traditionalChinese);
    QVERIFY(dealer.languageReady);
    QCOMPARE(dealer.language, u"tw");
    // Sorts the probes without the final request, since the order of probing is not part of what
    // is promised. 31748 is therefore expected among the 21 as well: tw is probed like the others
    // and then selected again.
    std::sort(requests.begin(), requests.end() - 1);
    QCOMPARE(requests.mid(0, 21), (QList<int> { 1, 4, 5, 7, 9, 10, 12, 16, 17, 18, 19, 22, 25,
                                                29, 30, 31, 33, 42, 57, 62, 31748 }));

    // A code outside the table was accepted as English: English is selected
    // again, not a number of the dealer's own table.
    QVERIFY(dealer.setLanguageChange(QStringLiteral("xx")));
    StandIn::clearCalls();
    dealer.getLanguageList();
    QCOMPARE(StandIn::languageRequests().last(), english);
}

// The dealer calls the link manager by place in its table, so an object with
// nothing but the companion library's table answers it exactly.
void tst_OkelWinDealer::linkManagerByPosition()
{
    // The sanitizer build checks the dynamic type of every object a virtual
    // call reaches, and a bare table has none. GCC names an ASan build by a
    // macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("UBSan's vptr check rejects an object that is only a table of operations");
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
    // The feature test has an #if of its own because a preprocessor without __has_feature could
    // not parse it in the same condition as defined().
    QSKIP("UBSan's vptr check rejects an object that is only a table of operations");
#  endif
#endif
    // Declared before the guard and the dealer, and so destroyed after both: the dealer's pointer
    // stays valid, and the factory lets go of the object before it ends.
    ByPosition::Object object;
    StandIn::setFactoryObject(&object);
    const auto restore = qScopeGuard([] { StandIn::setFactoryObject(nullptr); });
    ByPosition::log.clear();

    OkelWinDealer dealer;
    dealer.setVersion(QStringLiteral("2.0"));
    QVERIFY(dealer.setLanguageChange(QStringLiteral("cn")));
    QCOMPARE(dealer.getPID(), u"401");
    QCOMPARE(dealer.getMainPID(), u"402");
    QCOMPARE(dealer.getHomeAddressForAboutShow(), u"home");
    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkOther, QStringLiteral("x")), u"link 14 x");
    QVERIFY(!dealer.hasAgentInfo());
    // HasAgentInfo appears once, for the explicit question above. With trackId and stid empty,
    // getLinkAddress() has nothing to add and does not ask.
    QCOMPARE(ByPosition::log, (QList<QByteArray> { "2 SetVersion 2.0", "1 SetLanguage 4", "4 GetPid",
                                                   "5 GetMainPid", "6 GetHomeAddress",
                                                   "7 GetLinkAddress", "8 HasAgentInfo" }));
}

void tst_OkelWinDealer::refusedCallLeavesBufferUnread()
{
    WritesAndRefuses object;
    // The same function also takes the unrelated ByPosition::Object, so it does not insist on the
    // interface. The cast makes certain that the address passed is that of the ILinkManager part.
    StandIn::setFactoryObject(static_cast<ZuCommon::ILinkManager *>(&object));
    const auto restore = qScopeGuard([] { StandIn::setFactoryObject(nullptr); });

    OkelWinDealer dealer;
    // With both ids set, additions made to a refused link would show up as a text that is not
    // empty.
    dealer.trackId = QStringLiteral("T");
    dealer.stid = QStringLiteral("S");
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    QCOMPARE(dealer.getHomeAddressForAboutShow(), QString());
    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkBuy, {}), QString());
    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkOther, QStringLiteral("ShopURL")), QString());
    // The number gets through, which proves that this object was in use and its language accepted;
    // the empty texts above are due to the refusals.
    QCOMPARE(dealer.getPID(), u"1");
}

void tst_OkelWinDealer::withoutLinkManager()
{
    StandIn::setFactoryReturnsNull(true);
    // Language and agent information are set to succeed, so the failures below can only come from
    // the missing link manager.
    StandIn::setAcceptedLanguages({ english });
    StandIn::setAgentInfo(true);
    QSettings().setValue(QStringLiteral("Channel"), QStringLiteral("SEO"));
    // A failing check returns from the test function at once; the guard removes the stored value
    // in that case too.
    const auto cleanup = qScopeGuard([] { QSettings().clear(); });

    OkelWinDealer dealer;
    dealer.trackId = QStringLiteral("T");
    dealer.setVersion(QStringLiteral("3.1"));
    QCOMPARE(dealer.version, u"3.1");
    QVERIFY(!dealer.hasAgentInfo());
    QVERIFY(!dealer.setLanguageChange(QStringLiteral("en")));
    QVERIFY(!dealer.languageReady);
    QVERIFY(dealer.language.isEmpty());
    for (int kind = OkelInterface::LinkNone; kind <= OkelInterface::LinkCount; ++kind)
        QVERIFY(dealer.getLinkAddress(kind, QStringLiteral("x")).isEmpty());
    QVERIFY(dealer.getHomeAddressForAboutShow().isEmpty());
    QCOMPARE(dealer.getPID(), u"0");
    QCOMPARE(dealer.getMainPID(), u"0");
    QVERIFY(dealer.getLanguageList().isEmpty());
    // The channel is read from the settings, so it has to work without a link manager.
    QCOMPARE(dealer.getChannel(), u"SEO");
    dealer.jumpLinkAddress(OkelInterface::LinkBuy, {});

    // One fetch in total: after getting null the dealer does not ask the factory again, whatever
    // is called later.
    QCOMPARE(operations(), QList<QByteArray> { "GetLinkManagerObj" });
}

// An invalid QVariant means that the key is not written at all. The number row shows that a stored
// value of another type is returned as text.
void tst_OkelWinDealer::channel_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absent") << QVariant() << QString();
    QTest::newRow("text") << QVariant(QStringLiteral("SEO-7")) << QStringLiteral("SEO-7");
    QTest::newRow("number") << QVariant(42) << QStringLiteral("42");
}

void tst_OkelWinDealer::channel()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);

    {
        // The inner block ends this object before the dealer is made; its destructor writes out
        // the pending changes.
        QSettings settings;
        // Never the user's own settings: on Windows the registry key of the
        // test's organisation, elsewhere the test-mode settings folder.
#if defined(Q_OS_WIN)
        QCOMPARE(settings.fileName(), u"\\HKEY_CURRENT_USER\\Software\\okel-tests\\tst_okelwindealer");
#else
        QVERIFY2(settings.fileName().contains(u".qttest"), qPrintable(settings.fileName()));
#endif
        // Comes after the check of the location, which leaves the function when it fails, so
        // settings in an unexpected place are not wiped. Clearing first also gives the "absent"
        // row its missing key.
        settings.clear();
        if (stored.isValid())
            settings.setValue(QStringLiteral("Channel"), stored);
    }
    const auto cleanup = qScopeGuard([] { QSettings().clear(); });

    OkelWinDealer dealer;
    QCOMPARE(dealer.getChannel(), expected);
    QCOMPARE(operations(), QList<QByteArray> { "GetLinkManagerObj" });
}

void tst_OkelWinDealer::jumpLinkAddress()
{
    UrlCatcher catcher;

    StandIn::setAcceptedLanguages({ english });
    StandIn::setLinkAddress(english, OkelInterface::LinkBuy, "https://example.com/buy?x=1");
    // A successful call with an empty text, in contrast to LinkOther with "unknown" below, for
    // which nothing is set and the call is refused.
    StandIn::setLinkAddress(english, OkelInterface::LinkSupport, "");
    OkelWinDealer dealer;
    dealer.stid = QStringLiteral("S1");
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));

    dealer.jumpLinkAddress(OkelInterface::LinkBuy, {});
    dealer.jumpLinkAddress(OkelInterface::LinkSupport, {});
    dealer.jumpLinkAddress(OkelInterface::LinkOther, QStringLiteral("unknown"));
    // Three jumps, one opened address: neither the empty nor the refused link opens anything. The
    // stid at its end shows that a jump uses the same completed link as getLinkAddress().
    QCOMPARE(catcher.opened, QList<QUrl> { QUrl(QStringLiteral("https://example.com/buy?x=1&stid=S1")) });
}

void tst_OkelWinDealer::jumpOpensWebAndMailOnly_data()
{
    // The shared rows have to supply the columns address and opens, which the test fetches by
    // name.
    OpenableAddresses::addRows();
}

// The link manager's texts are not the host's either: they reach the desktop
// only as web or mail addresses.
void tst_OkelWinDealer::jumpOpensWebAndMailOnly()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    StandIn::setAcceptedLanguages({ english });
    StandIn::setLinkAddress(english, OkelInterface::LinkBuy, address.toUtf8());
    UrlCatcher catcher(OpenableAddresses::schemes());

    OkelWinDealer dealer;
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    // The text is handed out whatever its scheme; the limit to web and mail applies when jumping.
    // No ids are set, so the address comes back exactly as written.
    QCOMPARE(dealer.getLinkAddress(OkelInterface::LinkBuy, {}), address);
    dealer.jumpLinkAddress(OkelInterface::LinkBuy, {});
    QCOMPARE(OpenableAddresses::handed(catcher.opened), OpenableAddresses::expected(address, opens));
}

// Supplies main(). The generated .moc file is included after it because a class with Q_OBJECT that
// is defined in a source file needs its meta-object code in the same translation unit.
QTEST_MAIN(tst_OkelWinDealer)
#include "tst_okelwindealer.moc"
