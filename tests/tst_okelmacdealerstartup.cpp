#include "bundlefixture.h"

#include <okel/okelmacdealer.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

#include <memory>

// A host may make a bundle dealer before its application object, and then
// more after it. QTEST_MAIN would make the application first, so this test
// has a main of its own.
class tst_OkelMacDealerStartup : public QObject
{
    Q_OBJECT

public:
    explicit tst_OkelMacDealerStartup(OkelMacDealer *early) : earlyDealer(early) { }

private slots:
    void initTestCase();
    void cleanupTestCase() { BundleFixture::clear(); }

    void beforeTheApplication();
    void afterTheApplication();

private:
    OkelMacDealer *const earlyDealer;
};

void tst_OkelMacDealerStartup::initTestCase()
{
    BundleFixture::clear();
    QVERIFY(BundleFixture::writeStrings(QStringLiteral("en"), "\"pid\" = \"7\";"));
}

// With no application there is no folder of it to ask: the dealer reads
// "/../Resources", where this machine has no bundle.
void tst_OkelMacDealerStartup::beforeTheApplication()
{
    if (QFileInfo::exists(QStringLiteral("/../Resources")))
        QSKIP("this machine has a folder /Resources");
    QVERIFY(!earlyDealer->setLanguageChange(QStringLiteral("en")));
    QVERIFY(earlyDealer->getLanguageList().isEmpty());
}

// The first dealer must not fix the folder for those made after it.
void tst_OkelMacDealerStartup::afterTheApplication()
{
    OkelMacDealer dealer;
    QVERIFY(dealer.setLanguageChange(QStringLiteral("en")));
    QCOMPARE(dealer.getPID(), u"7");
    QCOMPARE(dealer.getLanguageList(), QList<QString> { QStringLiteral("en") });
}

int main(int argc, char *argv[])
{
    const auto early = std::make_unique<OkelMacDealer>();
    QCoreApplication app(argc, argv);
    tst_OkelMacDealerStartup test(early.get());
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_okelmacdealerstartup.moc"
