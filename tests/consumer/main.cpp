// A host outside okel's tree: it links the installed library and loads the
// installed plug-in.
#include <okel/okelinterface.h>
#include <okel/okelmacdealer.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPluginLoader>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 10;

    QPluginLoader loader(QString::fromLocal8Bit(argv[1]));
    auto *okel = qobject_cast<OkelInterface *>(loader.instance());
    if (!okel || okel->getVersion() != QLatin1String("1.2.1.0"))
        return 11;

    OkelMacDealer dealer;
    if (dealer.getChannel() != QLatin1String("SEO"))
        return 12;
    return 0;
}
