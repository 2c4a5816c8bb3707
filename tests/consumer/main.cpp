// A host outside okel's tree: it links the installed library and loads the
// installed plug-in.
#include <okel/aescodec.h>
#include <okel/okeldatacenter.h>
#include <okel/okelinterface.h>
#include <okel/okelmacdealer.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPluginLoader>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || QString::fromLocal8Bit(argv[1]) != QStringLiteral(OKEL_PLUGIN_FILE))
        return 10;

    QPluginLoader loader(QStringLiteral(OKEL_PLUGIN_FILE));
    auto *okel = qobject_cast<OkelInterface *>(loader.instance());
    if (!okel || okel->getVersion() != QLatin1String("1.2.1.0"))
        return 11;

    OkelMacDealer dealer;
    if (dealer.getChannel() != QLatin1String("SEO"))
        return 12;

    OkelDataCenter center;
    center.initData({ { QStringLiteral("KEL_Link_Address"), QStringLiteral("https://example.com") },
                      { QStringLiteral("ShortVersion"), QStringLiteral("5.0") } });
    if (center.getLinkAddress(OkelInterface::LinkBuy, QString())
        != QLatin1String("https://example.com/go?pid=&a=db&v=5.0"))
        return 13;

    const QByteArray key(16, 'k');
    const QByteArray cipher = AESCodec::Crypt(AESCodec::Aes128, AESCodec::Ecb, "text", key,
                                              QByteArray(), AESCodec::Pkcs7);
    const QByteArray plain = AESCodec::Decrypt(AESCodec::Aes128, AESCodec::Ecb, cipher, key,
                                               QByteArray(), AESCodec::Pkcs7);
    if (cipher.size() != 16 || AESCodec::RemovePadding(plain, AESCodec::Pkcs7) != "text")
        return 14;
    return 0;
}
