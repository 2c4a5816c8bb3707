/*
 * Loads the plug-in from OKEL_PLUGIN_FILE, builds an OkelDataCenter beside it, and puts both
 * through the same round() of calls again and again. A first batch of 1,000 rounds settles the
 * memory, then residentBytes() is read before and after 100,000 more, and the difference must stay
 * within 4 MiB. The -1 that residentBytes() returns on failure stops the test at its first
 * reading.
 */
#include <okel/okeldatacenter.h>
#include <okel/okelinterface.h>

#include <QtCore/QFile>
#include <QtCore/QPluginLoader>
#include <QtTest/QTest>

#include <unistd.h>

// The product library in a host that runs for days: whatever it links as its
// link manager must keep nothing per call, so the host's memory stays flat.
class tst_LongRunningHost : public QObject
{
    Q_OBJECT

private slots:
    void memoryStaysFlat();
};

namespace {

// Resident memory in bytes, from /proc/self/statm (its second field, in pages).
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The size of a /proc file is reported as 0, so the text is read to its end and not by size.
    // With pages of 4,096 bytes, "5000 1200 300" gives 1200 * 4096 = 4,915,200.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() < 2 ? -1 : fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

void round(OkelDataCenter &center, OkelInterface *okel)
{
    center.setLanguageChange(QStringLiteral("en"));
    for (int kind = OkelInterface::LinkInstalled; kind <= OkelInterface::LinkOther; ++kind)
        center.getLinkAddress(OkelInterface::LinkType(kind), QStringLiteral("shop"));
    center.getPid();
    center.getHomeAddressForAboutShow();
    center.getLanguageList();

    okel->setLanguageChange(QStringLiteral("en"));
    okel->setTrackId(QStringLiteral("T1"));
    for (int kind = OkelInterface::LinkInstalled; kind <= OkelInterface::LinkOther; ++kind)
        okel->getLinkAddress(OkelInterface::LinkType(kind), QStringLiteral("UpgradeURL"));
    okel->getPid();
    okel->getMainPID();
    okel->getHomeAddressForAboutShow();
    okel->hasAgentInfo();
}

} // namespace

void tst_LongRunningHost::memoryStaysFlat()
{
    QPluginLoader loader(QStringLiteral(OKEL_PLUGIN_FILE));
    auto *okel = qobject_cast<OkelInterface *>(loader.instance());
    QVERIFY2(okel, qPrintable(loader.errorString()));
    okel->setVersion(QStringLiteral("2.0"));

    OkelDataCenter center;
    center.initData({ { QStringLiteral("KEL_Link_Address"), QStringLiteral("https://www.example.com") },
                      { QStringLiteral("ShortVersion"), QStringLiteral("5.0") },
                      { QStringLiteral("Custom_Link_Parameters"),
                        QVariantMap { { QStringLiteral("shop"), QStringLiteral("shop") } } } });

    // Caches and allocator pools fill during the first rounds.
    for (int i = 0; i < 1000; ++i)
        round(center, okel);
    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    for (int i = 0; i < 100000; ++i)
        round(center, okel);
    const qint64 growth = residentBytes() - before;
    qInfo("100,000 rounds grew the host by %lld KiB", growth / 1024);
    // Spread over 100,000 rounds, 4 MiB is about 42 bytes a round, so a single block of 48 bytes
    // kept per round, 4,800,000 bytes in all, already fails.
    QVERIFY2(growth <= 4 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(growth)));
}

QTEST_GUILESS_MAIN(tst_LongRunningHost)
#include "tst_longrunninghost.moc"
