#include "bundlefixture.h"
#include "urlcatcher.h"

#include <okel/okelinterface.h>
#include <okel/okelmacdealer.h>
#include <okel/okelplugin.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QLibrary>
#include <QtCore/QMetaEnum>
#include <QtCore/QPluginLoader>
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using InstanceFunction = QObject *(*)();
using MetaDataFunction = QPluginMetaData (*)();

class tst_OkelPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loaderMetaData();
    void metaDataBlock();
    void instanceLifetime();
    void interfaceCast();
    void metaCast_data();
    void metaCast();
    void linkTypeEnum();
    void version();
    void forwardsToDealer_data();
    void forwardsToDealer();
    void jumpLinkAddress();

private:
    QLibrary library { QStringLiteral(OKEL_PLUGIN_FILE) };
};

void tst_OkelPlugin::initTestCase()
{
    QVERIFY(BundleFixture::install(QStringLiteral(OKEL_TEST_DATA "/bundle")));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
}

void tst_OkelPlugin::cleanupTestCase()
{
    BundleFixture::clear();
}

void tst_OkelPlugin::loaderMetaData()
{
    QPluginLoader loader(QStringLiteral(OKEL_PLUGIN_FILE));
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(u"IID").toString(), u"Plugin.PublicLibrary.Module.OkelPlugin");
    QCOMPARE(metaData.value(u"className").toString(), u"OkelPlugin");
    const QJsonObject expected { { QStringLiteral("Keys"), QJsonArray() } };
    QCOMPARE(metaData.value(u"MetaData").toObject(), expected);
}

void tst_OkelPlugin::metaDataBlock()
{
    const auto query = reinterpret_cast<MetaDataFunction>(
            library.resolve("qt_plugin_query_metadata_v2"));
    QVERIFY(query);
    const QPluginMetaData block = query();
    const QByteArray bytes(static_cast<const char *>(block.data), qsizetype(block.size));

    // Format version 1, built against Qt 6.4, the build's architecture byte,
    // then the CBOR map of IID, class name and {"Keys": []}.
    QByteArray expected = QByteArray::fromHex("010604");
    expected += char(QPluginMetaData::archRequirements());
    expected += QByteArray::fromHex("bf027826");
    expected += "Plugin.PublicLibrary.Module.OkelPlugin";
    expected += QByteArray::fromHex("036a");
    expected += "OkelPlugin";
    expected += QByteArray::fromHex("04a1644b65797380ff");
    QCOMPARE(expected.size(), 67);

#if defined(Q_CC_MSVC)
    // The .qtmetad section of a PE build: the 67 bytes alone.
    QCOMPARE(bytes, expected);
#else
    // An ELF note: the same block, padded to pointer alignment.
    QCOMPARE(bytes.left(67), expected);
    const qsizetype padded = (67 + sizeof(void *) - 1) / sizeof(void *) * sizeof(void *);
    QCOMPARE(bytes.size(), padded);
    QCOMPARE(bytes.mid(67), QByteArray(padded - 67, '\0'));
#endif
#if !defined(QT_DEBUG) && defined(Q_PROCESSOR_X86_64) && !defined(Q_CC_MSVC)
    QCOMPARE(int(quint8(bytes.at(3))), 0x01);
#endif
}

void tst_OkelPlugin::instanceLifetime()
{
    const auto instance = reinterpret_cast<InstanceFunction>(library.resolve("qt_plugin_instance"));
    QVERIFY(instance);

    QObject *first = instance();
    QVERIFY(first);
    QCOMPARE(instance(), first);

    first->setObjectName(QStringLiteral("first"));
    QSignalSpy destroyed(first, &QObject::destroyed);
    QPointer<QObject> watch(first);
    delete first;
    QCOMPARE(destroyed.count(), 1);
    QVERIFY(watch.isNull());

    QObject *second = instance();
    QVERIFY(second);
    QVERIFY(second->objectName().isEmpty());
    QCOMPARE(instance(), second);
    delete second;
}

void tst_OkelPlugin::interfaceCast()
{
    QPluginLoader loader(QStringLiteral(OKEL_PLUGIN_FILE));
    QObject *root = loader.instance();
    QVERIFY2(root, qPrintable(loader.errorString()));
    auto *okel = qobject_cast<OkelInterface *>(root);
    QVERIFY(okel);
    QCOMPARE(static_cast<QObject *>(okel), root);
    QCOMPARE(root->metaObject()->className(), "OkelPlugin");
    QCOMPARE(root->metaObject()->superClass(), &OkelInterface::staticMetaObject);
}

void tst_OkelPlugin::metaCast_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("plugin");
    QTest::addColumn<bool>("dealer");

    QTest::newRow("null") << QByteArray() << false << false;
    QTest::newRow("own class") << QByteArray("OkelPlugin") << true << false;
    QTest::newRow("interface iid") << QByteArray(OkelInterface_iid) << true << false;
    QTest::newRow("interface class") << QByteArray("OkelInterface") << true << false;
    QTest::newRow("metadata iid is no cast") << QByteArray("Plugin.PublicLibrary.Module.OkelPlugin")
                                             << false << false;
    QTest::newRow("dealer class") << QByteArray("OkelDealer") << false << true;
    QTest::newRow("QObject") << QByteArray("QObject") << true << true;
    QTest::newRow("unknown") << QByteArray("OkelMacDealer") << false << false;
}

void tst_OkelPlugin::metaCast()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, plugin);
    QFETCH(bool, dealer);
    const char *className = name.isNull() ? nullptr : name.constData();

    OkelPlugin object;
    void *cast = object.qt_metacast(className);
    if (name == OkelInterface_iid)
        QCOMPARE(cast, static_cast<void *>(static_cast<OkelInterface *>(&object)));
    else
        QCOMPARE(cast, plugin ? static_cast<void *>(&object) : nullptr);

    OkelMacDealer macDealer;
    QCOMPARE(macDealer.metaObject()->className(), "OkelDealer");
    QCOMPARE(macDealer.qt_metacast(className), dealer ? static_cast<void *>(&macDealer) : nullptr);
}

void tst_OkelPlugin::linkTypeEnum()
{
    const QMetaEnum linkType = QMetaEnum::fromType<OkelInterface::LinkType>();
    QVERIFY(!linkType.isFlag());
    QCOMPARE(OkelInterface::staticMetaObject.enumeratorCount(), 1);
    const char *names[] = { "LinkNone", "LinkInstalled", "LinkUpdated", "LinkSiteHome",
                            "LinkProductHome", "LinkBuy", "LinkThanksRegister",
                            "LinkProductGuide", "LinkSupport", "LinkCustomerCenter",
                            "LinkRegisterQuery", "LinkOrderFaq", "LinkAccountCenter",
                            "LinkTermsService", "LinkPrivacyPolicy", "LinkOther", "LinkCount" };
    QCOMPARE(linkType.keyCount(), 17);
    for (int i = 0; i < linkType.keyCount(); ++i) {
        QCOMPARE(linkType.key(i), names[i]);
        QCOMPARE(linkType.value(i), i - 1);
    }
}

void tst_OkelPlugin::version()
{
    OkelPlugin plugin;
    QCOMPARE(plugin.getVersion(), u"1.2.1.0");
    plugin.setVersion(QStringLiteral("9.9"));
    QCOMPARE(plugin.getVersion(), u"1.2.1.0");
    // The version reached the dealer: bundle links carry it.
    plugin.setLanguageChange(QStringLiteral("en"));
    QVERIFY(plugin.getLinkAddress(OkelInterface::LinkBuy, {}).endsWith(u"&v=9.9"));
}

void tst_OkelPlugin::forwardsToDealer_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("trackId");
    QTest::addColumn<QString>("stid");

    QTest::newRow("en with tracking") << QStringLiteral("en") << QStringLiteral("T1") << QStringLiteral("S1");
    QTest::newRow("en, stid only") << QStringLiteral("en") << QString() << QStringLiteral("S&1");
    QTest::newRow("cn, UTF-16 file") << QStringLiteral("cn") << QStringLiteral("T") << QString();
    QTest::newRow("br, agent information") << QStringLiteral("br") << QStringLiteral("T") << QStringLiteral("S");
    QTest::newRow("missing file") << QStringLiteral("de") << QStringLiteral("T") << QStringLiteral("S");
}

// The plug-in answers exactly what a dealer of its own kind answers for the
// same host input, so every operation is forwarded and the tracking values
// written by the plug-in reach the dealer's links.
void tst_OkelPlugin::forwardsToDealer()
{
    QFETCH(QString, language);
    QFETCH(QString, trackId);
    QFETCH(QString, stid);

    OkelPlugin plugin;
    plugin.setVersion(QStringLiteral("2.0"));
    plugin.setTrackId(trackId);
    plugin.setStid(stid);
    plugin.setLanguageChange(language);

    OkelMacDealer dealer;
    dealer.setVersion(QStringLiteral("2.0"));
    dealer.trackId = trackId;
    dealer.stid = stid;
    dealer.setLanguageChange(language);

    for (int kind = OkelInterface::LinkNone; kind <= OkelInterface::LinkCount; ++kind) {
        const auto type = OkelInterface::LinkType(kind);
        QCOMPARE(plugin.getLinkAddress(type, QStringLiteral("ShopURL")),
                 dealer.getLinkAddress(kind, QStringLiteral("ShopURL")));
    }
    QCOMPARE(plugin.hasAgentInfo(), dealer.hasAgentInfo());
    QCOMPARE(plugin.getMainPID(), dealer.getMainPID());
    QCOMPARE(plugin.getPid(), dealer.getPID());
    QCOMPARE(plugin.getHomeAddressForAboutShow(), dealer.getHomeAddressForAboutShow());
    QCOMPARE(plugin.getChannel(), dealer.getChannel());
    QList<QString> pluginLanguages = plugin.getLanguageList();
    QList<QString> dealerLanguages = dealer.getLanguageList();
    std::sort(pluginLanguages.begin(), pluginLanguages.end());
    std::sort(dealerLanguages.begin(), dealerLanguages.end());
    QCOMPARE(pluginLanguages, dealerLanguages);
    QCOMPARE(pluginLanguages, (QList<QString> { QStringLiteral("br"), QStringLiteral("cn"), QStringLiteral("en") }));

    if (language == u"en" && !trackId.isEmpty()) {
        QCOMPARE(plugin.getLinkAddress(OkelInterface::LinkBuy, {}),
                 u"https://www.example.com/buy?x=1&v=2.0&rnclid=T1&cross_end_id=T1&stid=S1");
    }
}

void tst_OkelPlugin::jumpLinkAddress()
{
    UrlCatcher catcher;

    OkelPlugin plugin;
    plugin.setVersion(QStringLiteral("2.0"));
    plugin.setLanguageChange(QStringLiteral("en"));
    plugin.setStid(QStringLiteral("S"));
    plugin.jumpLinkAddress(OkelInterface::LinkBuy, {});
    plugin.jumpLinkAddress(OkelInterface::LinkOther, QStringLiteral("ShopURL"));
    plugin.jumpLinkAddress(OkelInterface::LinkInstalled, {});
    QCOMPARE(catcher.opened, (QList<QUrl> { QUrl(u"https://www.example.com/buy?x=1&v=2.0&stid=S"_qs),
                                    QUrl(u"https://shop.example.com/&v=2.0&stid=S"_qs) }));
}

QTEST_MAIN(tst_OkelPlugin)
#include "tst_okelplugin.moc"
