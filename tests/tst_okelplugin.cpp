#include "bundlefixture.h"
#include "urlcatcher.h"

#include <okel/okelinterface.h>
#include <okel/okelmacdealer.h>
#include <okel/okelplugin.h>
#include <okel/okelstandinlinkmanager.h>
#include <okel/okelwindealer.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QLibrary>
#include <QtCore/QMetaEnum>
#include <QtCore/QPluginLoader>
#include <QtCore/QPointer>
#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>
#include <cstring>

using InstanceFunction = QObject *(*)();
using MetaDataFunction = QPluginMetaData (*)();
using StandIn = OkelStandInLinkManager;

// The plug-in is compared with a dealer of the kind it was built with. The
// Windows dealer answers from the stand-in link manager, which serves what the
// bundle fixture holds for the bundle dealer: en and cn, and br with agent
// information; de is refused as the bundle lacks its folder.
#if defined(OKEL_PLUGIN_DEALER_WIN)
using BuiltDealer = OkelWinDealer;
#else
using BuiltDealer = OkelMacDealer;
#endif

namespace {

void serveFixtureThroughLinkManager()
{
    // The reset comes first because it clears what the following lines set.
    StandIn::reset();
    // These are the identifiers for en, cn and br. German (7) is left out, so choosing "de" is
    // refused here just as it is by the bundle that lacks its folder.
    StandIn::setAcceptedLanguages({ 9, 4, 22 });
    StandIn::setLinkAddress(9, OkelInterface::LinkBuy, "https://www.example.com/buy?x=1");
    StandIn::setLinkAddress(9, OkelInterface::LinkSupport, "https://www.example.com/help");
    // LinkOther addresses are looked up by the extra text as well, so the tests must pass
    // "ShopURL" to get this one.
    StandIn::setLinkAddress(9, OkelInterface::LinkOther, "ShopURL", "https://shop.example.com/");
    StandIn::setPid(9, 1001);
    StandIn::setMainPid(9, 1000);
    StandIn::setHomeAddress(9, "www.example.com");
    StandIn::setLinkAddress(4, OkelInterface::LinkBuy, "https://www.example.cn/buy");
    StandIn::setPid(4, 2001);
    StandIn::setHomeAddress(4, "www.example.cn");
    StandIn::setLinkAddress(22, OkelInterface::LinkBuy, "https://www.example.com/pt/buy");
    StandIn::setPid(22, 3001);
}

// The decoration each dealer adds to a link: the bundle dealer writes the
// host's version first.
QString decorated(const QString &address, const QString &version, const QString &tracking)
{
#if defined(OKEL_PLUGIN_DEALER_WIN)
    Q_UNUSED(version);
    return address + tracking;
#else
    // The version goes before the tracking text. With version 2.0 and "&stid=S", an address ending
    // in "/buy?x=1" becomes "/buy?x=1&v=2.0&stid=S".
    return address + QStringLiteral("&v=") + version + tracking;
#endif
}

// Where the plug-in's metadata lies in the file, by the platform's own form.
enum class MetaDataForm { ElfNote, PeSection };

// The contents of the named section of a PE file, or a null array.
QByteArray peSection(const QString &fileName, const QByteArray &name)
{
    // The whole file is read into memory, and the fields are then found by offset. A file that
    // cannot be opened gives a null array, which the caller tells apart from a section that is
    // present.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray image = file.readAll();
    // Both readers give 0 for a field that would run past the end of the image, so a short file
    // leads to a failed comparison or no sections instead of a read outside the array.
    const auto u16 = [&image](qsizetype at) {
        return at + 2 <= image.size() ? qFromLittleEndian<quint16>(image.constData() + at) : 0;
    };
    const auto u32 = [&image](qsizetype at) {
        return at + 4 <= image.size() ? qFromLittleEndian<quint32>(image.constData() + at) : 0;
    };
    // The four bytes at 0x3c of a PE file hold the offset of its signature; the COFF header
    // follows directly after it.
    const qsizetype pe = u32(0x3c);
    // The length is given because the signature ends in two NUL bytes, which a plain literal
    // conversion would drop.
    if (image.mid(pe, 4) != QByteArray("PE\0\0", 4))
        return {};
    const qsizetype coff = pe + 4;
    const int sections = u16(coff + 2);
    // The string table starts where the symbol table ends, and a symbol record takes 18 bytes. A
    // symbol table at 1000 with 10 records puts it at 1180. The cast makes the product wider than
    // 32 bits on a 64-bit build.
    const qsizetype stringTable = u32(coff + 8) + qsizetype(u32(coff + 12)) * 18;
    // Section headers follow the 20-byte COFF header and the optional header, whose size is read
    // at offset 16. One section header is 40 bytes, hence the loop's step.
    qsizetype header = coff + 20 + u16(coff + 16);
    for (int i = 0; i < sections; ++i, header += 40) {
        QByteArray sectionName = image.mid(header, 8);
        // Shorter names are padded with NUL, but a name of exactly eight characters has none, so a
        // failed search means all eight bytes count. ".qtmetad" is such a name.
        sectionName.truncate(sectionName.indexOf('\0') < 0 ? 8 : sectionName.indexOf('\0'));
        // Names longer than eight bytes stand in the string table, as "/offset".
        if (sectionName.startsWith('/')) {
            // The digits after the slash are an offset into the string table, where the name runs
            // to its NUL. ".qtmetadata" has eleven characters and so takes this path.
            const qsizetype at = stringTable + sectionName.mid(1).toLongLong();
            sectionName = image.mid(at, image.indexOf('\0', at) - at);
        }
        // Offset 20 holds where the section's data starts in the file, and offset 8 its size in
        // memory. That size leaves out the padding added to reach the file's alignment.
        if (sectionName == name)
            return image.mid(u32(header + 20), u32(header + 8));
    }
    return {};
}

} // namespace

class tst_OkelPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loaderMetaData();
    void metaDataBlock_data();
    void metaDataBlock();
    void instanceLifetime();
    void interfaceCast();
    void metaCast_data();
    void metaCast();
    void linkTypeEnum();
    void metaObjectsAddNothing_data();
    void metaObjectsAddNothing();
    void interfaceLayout_data();
    void interfaceLayout();
    void version();
    void forwardsToDealer_data();
    void forwardsToDealer();
    void jumpLinkAddress_data();
    void jumpLinkAddress();

private:
    // Loaded in initTestCase and used for resolving the exported functions. Destroying a QLibrary
    // does not unload the file, so nothing here ends the life of the code behind those functions.
    QLibrary library { QStringLiteral(OKEL_PLUGIN_FILE) };
};

void tst_OkelPlugin::initTestCase()
{
    // If a check in initTestCase fails, Qt Test runs none of the test functions, so they may take
    // the bundle and the loaded library for granted.
    QVERIFY(BundleFixture::install(QStringLiteral(OKEL_TEST_DATA "/bundle")));
    serveFixtureThroughLinkManager();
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
    // This identifier ends in "OkelPlugin" and belongs to the metadata. The one used for casting
    // ends in "Okel", and interfaceCast and metaCast check that the two stay apart.
    QCOMPARE(metaData.value(u"IID").toString(), u"Plugin.PublicLibrary.Module.OkelPlugin");
    QCOMPARE(metaData.value(u"className").toString(), u"OkelPlugin");
    const QJsonObject expected { { QStringLiteral("Keys"), QJsonArray() } };
    QCOMPARE(metaData.value(u"MetaData").toObject(), expected);
}

// One row per form the platform's linker gives the block. Qt returns the
// block itself; the file holds it after the magic "QTMETADATA !".
void tst_OkelPlugin::metaDataBlock_data()
{
    QTest::addColumn<MetaDataForm>("form");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("archByte");

#if defined(Q_OS_WIN) && defined(Q_CC_MSVC)
    // The block proper is 67 bytes in every form. The section name is cut to the eight characters
    // that fit in a section header, and peSection finds it there without the string table.
    QTest::newRow("PE section, MSVC") << MetaDataForm::PeSection << QByteArray(".qtmetad") << 67 << 0x00;
#elif defined(Q_OS_WIN)
    QTest::newRow("PE section, MinGW") << MetaDataForm::PeSection << QByteArray(".qtmetadata")
                                       << 67 << 0x01;
#else
    // An ELF note pads the block to pointer alignment.
    QTest::newRow("ELF note") << MetaDataForm::ElfNote << QByteArray() << 72 << 0x01;
#endif
}

void tst_OkelPlugin::metaDataBlock()
{
    QFETCH(MetaDataForm, form);
    QFETCH(QByteArray, section);
    QFETCH(int, blockSize);
    QFETCH(int, archByte);

    // Format version 1, built against Qt 6.4, the build's architecture byte,
    // then the CBOR map of IID, class name and {"Keys": []}.
    QByteArray expected = QByteArray::fromHex("010604");
    // The byte differs between the rows, so it is put in from the test data while the rest of the
    // expected block is constant.
    expected += char(archByte);
    // In CBOR, bf opens a map of open length and 02 is the key of the IID. 78 26 then announces a
    // text of 0x26 = 38 bytes, the length of the identifier added next.
    expected += QByteArray::fromHex("bf027826");
    expected += "Plugin.PublicLibrary.Module.OkelPlugin";
    // Key 03 is the class name, and 6a announces a text of ten bytes.
    expected += QByteArray::fromHex("036a");
    expected += "OkelPlugin";
    // Key 04 holds the user's metadata: a1 is a map of one pair, 64 and four bytes spell "Keys",
    // 80 is an empty array, and ff closes the outer map.
    expected += QByteArray::fromHex("04a1644b65797380ff");
    // The parts add up as 4 + 4 + 38 + 2 + 10 + 9. A change to either name alters this sum, the
    // CBOR lengths above and the sizes in the data rows.
    QCOMPARE(expected.size(), 67);
#if !defined(QT_DEBUG)
    QCOMPARE(int(QPluginMetaData::archRequirements()), archByte);
#endif

    // The resolved symbol has no type of its own, so the compiler cannot check that
    // MetaDataFunction matches what the plug-in exports.
    const auto query = reinterpret_cast<MetaDataFunction>(
            library.resolve("qt_plugin_query_metadata_v2"));
    QVERIFY(query);
    const QPluginMetaData block = query();
    // The copy is made with the stated size, since the block may end in zero bytes that a
    // NUL-terminated reading would lose.
    const QByteArray bytes(static_cast<const char *>(block.data), qsizetype(block.size));
    QCOMPARE(bytes.size(), blockSize);
    QCOMPARE(bytes.left(67), expected);
    // With an ELF note, 72 - 67 leaves five zero bytes to check. With a PE section the remainder
    // is empty.
    QCOMPARE(bytes.mid(67), QByteArray(blockSize - 67, '\0'));

    if (form == MetaDataForm::PeSection) {
        const QByteArray contents = peSection(QStringLiteral(OKEL_PLUGIN_FILE), section);
        QVERIFY2(!contents.isNull(), section.constData());
        // The magic takes 12 bytes, so the block ends at byte 79 of the section.
        QCOMPARE(contents.left(12 + 67), QByteArray("QTMETADATA !") + expected);
        // The linker may pad the section; it pads with zeros.
        QCOMPARE(contents.mid(12 + 67), QByteArray(contents.size() - 12 - 67, '\0'));
    }
}

void tst_OkelPlugin::instanceLifetime()
{
    const auto instance = reinterpret_cast<InstanceFunction>(library.resolve("qt_plugin_instance"));
    QVERIFY(instance);

    QObject *first = instance();
    QVERIFY(first);
    // A second call while the object lives must return the same object, not make another.
    QCOMPARE(instance(), first);

    // The name marks this object. A later one could be allocated at the same address, so comparing
    // pointers would not show whether it is new.
    first->setObjectName(QStringLiteral("first"));
    QSignalSpy destroyed(first, &QObject::destroyed);
    QPointer<QObject> watch(first);
    // The caller may delete the root object itself. The exported function must notice this, or the
    // next call would return a dangling pointer.
    delete first;
    QCOMPARE(destroyed.count(), 1);
    QVERIFY(watch.isNull());

    QObject *second = instance();
    QVERIFY(second);
    QVERIFY(second->objectName().isEmpty());
    QCOMPARE(instance(), second);
    // Leaves no instance alive, so the loader in interfaceCast gets one made afresh.
    delete second;
}

void tst_OkelPlugin::interfaceCast()
{
    QPluginLoader loader(QStringLiteral(OKEL_PLUGIN_FILE));
    QObject *root = loader.instance();
    QVERIFY2(root, qPrintable(loader.errorString()));
    auto *okel = qobject_cast<OkelInterface *>(root);
    QVERIFY(okel);
    // The cast must land on the very object the loader returned, not on some helper behind it.
    QCOMPARE(static_cast<QObject *>(okel), root);
    QCOMPARE(root->metaObject()->className(), "OkelPlugin");
    // This compares addresses, so it holds when the plug-in and this test program use one and the
    // same OkelInterface meta-object.
    QCOMPARE(root->metaObject()->superClass(), &OkelInterface::staticMetaObject);
    // Hosts compiled against the header cast with this very text.
    QCOMPARE(qobject_interface_iid<OkelInterface *>(), "Plugin.PublicLibrary.Module.Okel");
}

void tst_OkelPlugin::metaCast_data()
{
    // "plugin" and "dealer" tell whether casting an OkelPlugin or an OkelMacDealer to the name
    // must succeed.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("plugin");
    QTest::addColumn<bool>("dealer");

    QTest::newRow("null") << QByteArray() << false << false;
    QTest::newRow("own class") << QByteArray("OkelPlugin") << true << false;
    QTest::newRow("interface iid") << QByteArray("Plugin.PublicLibrary.Module.Okel") << true << false;
    QTest::newRow("interface class") << QByteArray("OkelInterface") << true << false;
    QTest::newRow("metadata iid is no cast") << QByteArray("Plugin.PublicLibrary.Module.OkelPlugin")
                                             << false << false;
    QTest::newRow("dealer class") << QByteArray("OkelDealer") << false << true;
    QTest::newRow("QObject") << QByteArray("QObject") << true << true;
    // OkelMacDealer is a real class, yet its name is unknown to the cast: its meta-object is that
    // of OkelDealer, as metaCast also checks.
    QTest::newRow("unknown") << QByteArray("OkelMacDealer") << false << false;
}

void tst_OkelPlugin::metaCast()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, plugin);
    QFETCH(bool, dealer);
    // A null QByteArray still gives a pointer to an empty text, so the null row has to be turned
    // into a null pointer by hand.
    const char *className = name.isNull() ? nullptr : name.constData();

    OkelPlugin object;
    void *cast = object.qt_metacast(className);
    // Casting by the interface identifier must give the address of the interface part of the
    // object. The other successful casts are compared with the object's own address.
    if (name == "Plugin.PublicLibrary.Module.Okel")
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
    // Checked before the loop because it also keeps the index within the array of names.
    QCOMPARE(linkType.keyCount(), 17);
    for (int i = 0; i < linkType.keyCount(); ++i) {
        QCOMPARE(linkType.key(i), names[i]);
        // Values start at -1, so LinkNone at index 0 is -1, LinkOther at index 15 is 14 and
        // LinkCount at index 16 is 15. Inserting a kind in the middle would renumber those after
        // it for existing hosts.
        QCOMPARE(linkType.value(i), i - 1);
    }
}

// Hosts rely on the meta-objects as they are: nothing to call, read or look
// up beyond QObject's, and LinkType the one enumeration.
void tst_OkelPlugin::metaObjectsAddNothing_data()
{
    QTest::addColumn<const QMetaObject *>("metaObject");
    QTest::addColumn<QByteArrayList>("enumerations");

    QTest::newRow("OkelInterface") << &OkelInterface::staticMetaObject
                                   << QByteArrayList { "LinkType" };
    QTest::newRow("OkelPlugin") << &OkelPlugin::staticMetaObject << QByteArrayList();
    QTest::newRow("OkelDealer") << &OkelDealer::staticMetaObject << QByteArrayList();
}

void tst_OkelPlugin::metaObjectsAddNothing()
{
    QFETCH(const QMetaObject *, metaObject);
    QFETCH(QByteArrayList, enumerations);

    // The offset is the number of inherited entries, so a count equal to it means the class adds
    // none.
    QCOMPARE(metaObject->methodCount(), metaObject->methodOffset());
    QCOMPARE(metaObject->propertyCount(), metaObject->propertyOffset());
    QCOMPARE(metaObject->constructorCount(), 0);
    QCOMPARE(metaObject->classInfoCount(), metaObject->classInfoOffset());
    QByteArrayList own;
    // Starting at the offset skips inherited enumerations; otherwise OkelPlugin would list
    // LinkType too.
    for (int i = metaObject->enumeratorOffset(); i < metaObject->enumeratorCount(); ++i)
        own.append(metaObject->enumerator(i).name());
    QCOMPARE(own, enumerations);
}

namespace {

// The place of a virtual operation in its class's table, from the pointer
// to it: under the Itanium ABI that is 1 plus the byte offset in the table.
template <typename Method>
int tableSlot(Method method)
{
    // Under this ABI a pointer to a member function takes two words. The template is used just
    // where interfaceLayout_data adds rows, so other compilers never evaluate this.
    static_assert(sizeof(Method) == 2 * sizeof(quintptr));
    quintptr words[2];
    std::memcpy(words, &method, sizeof(words));
    // The first word is odd for a virtual operation and holds the function's address otherwise.
    // The -1 matches no expected slot, so an operation that stops being virtual fails its row.
    if ((words[0] & 1) == 0)
        return -1;
    // With eight-byte entries a first word of 97 gives (97 - 1) / 8 = 12, the slot of getVersion.
    return int((words[0] - 1) / sizeof(void *));
}

} // namespace

// Hosts call the operations through the table laid out by the header they
// were built against: QObject's twelve entries (its destructor takes two),
// then the thirteen operations in the interface's order.
void tst_OkelPlugin::interfaceLayout_data()
{
#if defined(Q_CC_MSVC) || !defined(Q_PROCESSOR_X86_64)
    QSKIP("the table is read by the Itanium ABI's rules for x86-64");
#else
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("expected");

    // The two QObject rows check where the inherited part lies: were Qt's own table to change,
    // they would fail along with the operations, which points to the cause.
    QTest::newRow("QObject::event") << tableSlot(&QObject::event) << 5;
    QTest::newRow("QObject::eventFilter") << tableSlot(&OkelInterface::eventFilter) << 6;
    QTest::newRow("getVersion") << tableSlot(&OkelInterface::getVersion) << 12;
    QTest::newRow("hasAgentInfo") << tableSlot(&OkelInterface::hasAgentInfo) << 13;
    QTest::newRow("setVersion") << tableSlot(&OkelInterface::setVersion) << 14;
    QTest::newRow("setLanguageChange") << tableSlot(&OkelInterface::setLanguageChange) << 15;
    QTest::newRow("getLinkAddress") << tableSlot(&OkelInterface::getLinkAddress) << 16;
    QTest::newRow("jumpLinkAddress") << tableSlot(&OkelInterface::jumpLinkAddress) << 17;
    QTest::newRow("getMainPID") << tableSlot(&OkelInterface::getMainPID) << 18;
    QTest::newRow("getPid") << tableSlot(&OkelInterface::getPid) << 19;
    QTest::newRow("getHomeAddressForAboutShow")
            << tableSlot(&OkelInterface::getHomeAddressForAboutShow) << 20;
    QTest::newRow("getChannel") << tableSlot(&OkelInterface::getChannel) << 21;
    QTest::newRow("getLanguageList") << tableSlot(&OkelInterface::getLanguageList) << 22;
    QTest::newRow("setTrackId") << tableSlot(&OkelInterface::setTrackId) << 23;
    QTest::newRow("setStid") << tableSlot(&OkelInterface::setStid) << 24;
#endif
}

void tst_OkelPlugin::interfaceLayout()
{
    QFETCH(int, slot);
    QFETCH(int, expected);
    QCOMPARE(slot, expected);
}

void tst_OkelPlugin::version()
{
    OkelPlugin plugin;
    QCOMPARE(plugin.getVersion(), u"1.2.1.0");
    plugin.setVersion(QStringLiteral("9.9"));
    // setVersion tells the plug-in the host's version; getVersion keeps giving the plug-in's own.
    QCOMPARE(plugin.getVersion(), u"1.2.1.0");
    // The version reached the dealer.
#if defined(OKEL_PLUGIN_DEALER_WIN)
    const QList<StandIn::Call> calls = StandIn::calls();
    // The log also holds calls from construction and other operations, so the entry is searched
    // for instead of expected at a fixed place.
    QVERIFY(std::any_of(calls.cbegin(), calls.cend(), [](const StandIn::Call &call) {
        return call.operation == "SetVersion" && call.arguments == QVariantList { QByteArray("9.9") };
    }));
#else
    // A language has to be chosen before there is a link to read. No tracking is set, so the
    // version is the last thing in it.
    plugin.setLanguageChange(QStringLiteral("en"));
    QVERIFY(plugin.getLinkAddress(OkelInterface::LinkBuy, {}).endsWith(u"&v=9.9"));
#endif
}

void tst_OkelPlugin::forwardsToDealer_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("trackId");
    QTest::addColumn<QString>("stid");
    QTest::addColumn<QString>("buy");

    const QString version = QStringLiteral("2.0");
    QTest::newRow("en with tracking") << QStringLiteral("en") << QStringLiteral("T1") << QStringLiteral("S1")
            << decorated(QStringLiteral("https://www.example.com/buy?x=1"), version,
                         QStringLiteral("&rnclid=T1&cross_end_id=T1&stid=S1"));
    // Without a track id both rnclid and cross_end_id are left out. The "&" inside the stid is
    // expected unescaped.
    QTest::newRow("en, stid only") << QStringLiteral("en") << QString() << QStringLiteral("S&1")
            << decorated(QStringLiteral("https://www.example.com/buy?x=1"), version,
                         QStringLiteral("&stid=S&1"));
    QTest::newRow("cn, UTF-16 file") << QStringLiteral("cn") << QStringLiteral("T") << QString()
            << decorated(QStringLiteral("https://www.example.cn/buy"), version,
                         QStringLiteral("&rnclid=T&cross_end_id=T"));
    // The bundle's file has agent information, the link manager here none.
#if defined(OKEL_PLUGIN_DEALER_WIN)
    const QString agentBuy = QStringLiteral("https://www.example.com/pt/buy&rnclid=T&cross_end_id=T&stid=S");
#else
    const QString agentBuy = QStringLiteral("https://www.example.com/pt/buy");
#endif
    QTest::newRow("br, agent information") << QStringLiteral("br") << QStringLiteral("T") << QStringLiteral("S")
                                           << agentBuy;
    // The language is refused, so the link is empty and carries no tracking text either.
    QTest::newRow("missing file") << QStringLiteral("de") << QStringLiteral("T") << QStringLiteral("S")
                                  << QString();
}

// The plug-in answers exactly what a dealer of its own kind answers for the
// same host input, so every operation is forwarded and the tracking values
// written by the plug-in reach the dealer's links.
void tst_OkelPlugin::forwardsToDealer()
{
    QFETCH(QString, language);
    QFETCH(QString, trackId);
    QFETCH(QString, stid);
    QFETCH(QString, buy);

    OkelPlugin plugin;
    plugin.setVersion(QStringLiteral("2.0"));
    plugin.setTrackId(trackId);
    plugin.setStid(stid);
    plugin.setLanguageChange(language);

    BuiltDealer dealer;
    dealer.setVersion(QStringLiteral("2.0"));
    dealer.trackId = trackId;
    dealer.stid = stid;
    dealer.setLanguageChange(language);

    // The range takes in both LinkNone and LinkCount, which name no address. Every kind gets the
    // extra text, though it selects an address for LinkOther.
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
    // The order of the language list is not promised, so both lists are sorted before they are
    // compared.
    std::sort(pluginLanguages.begin(), pluginLanguages.end());
    std::sort(dealerLanguages.begin(), dealerLanguages.end());
    QCOMPARE(pluginLanguages, dealerLanguages);
    QCOMPARE(pluginLanguages, (QList<QString> { QStringLiteral("br"), QStringLiteral("cn"), QStringLiteral("en") }));

    // The comparisons above would also pass if both sides were wrong in the same way. This one
    // pins the address to a written value, and it comes after getLanguageList, so the chosen
    // language must have survived that call.
    QCOMPARE(plugin.getLinkAddress(OkelInterface::LinkBuy, {}), buy);
}

void tst_OkelPlugin::jumpLinkAddress_data()
{
    QTest::addColumn<QString>("stid");
    QTest::newRow("plain") << QStringLiteral("S");
    // The host's tracking values go in verbatim, so the address is parsed
    // tolerantly: strictly, the desktop would be handed an invalid URL.
    QTest::newRow("a space in the host's tracking value") << QStringLiteral("a b");
    QTest::newRow("a bare % in the host's tracking value") << QStringLiteral("100%");
}

void tst_OkelPlugin::jumpLinkAddress()
{
    QFETCH(QString, stid);
    UrlCatcher catcher;

    OkelPlugin plugin;
    plugin.setVersion(QStringLiteral("2.0"));
    plugin.setLanguageChange(QStringLiteral("en"));
    plugin.setStid(stid);
    plugin.jumpLinkAddress(OkelInterface::LinkBuy, {});
    plugin.jumpLinkAddress(OkelInterface::LinkOther, QStringLiteral("ShopURL"));
    plugin.jumpLinkAddress(OkelInterface::LinkInstalled, {});
    const QString version = QStringLiteral("2.0");
    const QString tracking = QStringLiteral("&stid=") + stid;
    // As text: QUrl's == holds between a valid URL and an invalid one.
    QCOMPARE(OpenableAddresses::handed(catcher.opened),
             OpenableAddresses::expected(decorated(QStringLiteral("https://www.example.com/buy?x=1"),
                                                   version, tracking),
                                         true)
                     + OpenableAddresses::expected(
                             decorated(QStringLiteral("https://shop.example.com/"), version, tracking),
                             true));
}

QTEST_MAIN(tst_OkelPlugin)
#include "tst_okelplugin.moc"
