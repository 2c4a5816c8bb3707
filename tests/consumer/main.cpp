// A host outside okel's tree: it links the library and loads the plug-in,
// installed or built with it; it prints the data center's link.
#include <okel/AESCodec>
#include <okel/OkelDataCenter>
#include <okel/OkelInterface>
#include <okel/OkelPlugin>
#include <okel/okelmacdealer.h>
#include <okel/okel_version.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPluginLoader>

#include <cstdio>

// The combined version number must match the one built from its three parts.
static_assert(OKEL_VERSION == OKEL_VERSION_CHECK(OKEL_VERSION_MAJOR, OKEL_VERSION_MINOR, OKEL_VERSION_PATCH));
static_assert(OKEL_VERSION >= OKEL_VERSION_CHECK(1, 2, 0) && OKEL_VERSION < OKEL_VERSION_CHECK(2, 0, 0));

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || QString::fromLocal8Bit(argv[1]) != QStringLiteral(OKEL_PLUGIN_FILE))
        return 10;

    QPluginLoader loader(QStringLiteral(OKEL_PLUGIN_FILE));
    auto *okel = qobject_cast<OkelInterface *>(loader.instance());
    // The installed version header and the plug-in tell the same version.
    if (!okel || okel->getVersion() != QLatin1String("1.2.1.0")
        || okel->getVersion() != QLatin1String(OKEL_VERSION_STRING ".0"))
        return 11;
    // The file loaded is the very one linked (the configuration's own: okeld.dll
    // in a Windows Debug host): one okel in the process, whose plug-in class is
    // the linked one.
    OkelPlugin linked;
    if (okel->metaObject() != linked.metaObject())
        return 15;

    OkelMacDealer dealer;
    if (dealer.getChannel() != QLatin1String("SEO"))
        return 12;

    OkelDataCenter center;
    center.initData({ { QStringLiteral("KEL_Link_Address"), QStringLiteral("https://example.com") },
                      { QStringLiteral("ShortVersion"), QStringLiteral("5.0") } });
    const QString buy = center.getLinkAddress(OkelInterface::LinkBuy, QString());
    if (buy != QLatin1String("https://example.com/go?pid=&a=db&v=5.0"))
        return 13;
    std::printf("%s\n", qPrintable(buy));

    const QByteArray key(16, 'k');
    const QByteArray cipher = AESCodec::Crypt(AESCodec::Aes128, AESCodec::Ecb, "text", key,
                                              QByteArray(), AESCodec::Pkcs7);
    const QByteArray plain = AESCodec::Decrypt(AESCodec::Aes128, AESCodec::Ecb, cipher, key,
                                               QByteArray(), AESCodec::Pkcs7);
    if (cipher.size() != 16 || AESCodec::RemovePadding(plain, AESCodec::Pkcs7) != "text")
        return 14;
    return 0;
}
