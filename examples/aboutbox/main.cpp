#include "aboutwindow.h"
#include "display.h"
#include "okelhost.h"

#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

struct Options
{
    QCommandLineOption plugin { QStringLiteral("plugin"),
            QApplication::tr("The plug-in file to load (default: the one installed with it)."),
            QStringLiteral("path") };
    // Not addVersionOption(): --version is the application version that the
    // plug-in appends to links, as in okel-inspect.
    QCommandLineOption version { QStringLiteral("version"),
            QApplication::tr("The application version, shown and handed to the plug-in (default: 1.0)."),
            QStringLiteral("version"), QStringLiteral("1.0") };
    QCommandLineOption language { QStringLiteral("language"),
            QApplication::tr("The language selected first, a product code such as en or jp."),
            QStringLiteral("code"), QStringLiteral("en") };
    QCommandLineOption trackId { QStringLiteral("track-id"),
            QApplication::tr("The track id appended to links."), QStringLiteral("id") };
    QCommandLineOption stid { QStringLiteral("stid"),
            QApplication::tr("The stid appended to links."), QStringLiteral("stid") };
    // Not for end users: the product's ids, channel and every address.
    QCommandLineOption developer { QStringLiteral("developer"),
            QApplication::tr("Adds the page for developers: the product's ids, its channel and "
                             "every link kind's address.") };
    QCommandLineOption other { QStringLiteral("other"),
            QApplication::tr("The key of the page that the developers' LinkOther row asks for."),
            QStringLiteral("key") };
};

void setUp(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(QApplication::tr(
            "An application's About box filled from the okel plug-in.\n"
            "Run it from the Contents/MacOS folder of an application bundle."));
    parser.addHelpOption();
    parser.addOptions({ options.plugin, options.version, options.language, options.trackId,
                        options.stid, options.developer, options.other });
}

bool wantsHelp(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (!qstrcmp(argv[i], "-h") || !qstrcmp(argv[i], "--help") || !qstrcmp(argv[i], "-?")
            || !qstrcmp(argv[i], "--help-all"))
            return true;
    }
    return false;
}

// A display is named but Qt cannot use it (no server answers, or a platform
// that does not exist): Qt ends through qFatal, which is said in one line.
// okel-inspect does the same; this copy is kept on purpose, so that the
// example stands alone as a host a product can start from.
// Qt's last warning before it gives up says why ("could not connect to
// display :1"); it is kept to be named.
QString lastStartupWarning;

void startupMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtFatalMsg) {
        lastStartupWarning = message.section(u'\n', 0, 0).trimmed();
        return;
    }
    const QString reason = lastStartupWarning.isEmpty() ? message.section(u'\n', 0, 0).trimmed()
                                                        : lastStartupWarning;
    std::fprintf(stderr, "aboutbox: Qt cannot use the display: %s\n", qPrintable(reason));
    std::_Exit(2);
}

} // namespace

int main(int argc, char *argv[])
{
    const Options options;
    QCommandLineParser parser;
    setUp(parser, options);

    // Help needs no display.
    if (wantsHelp(argc, argv)) {
        QCoreApplication app(argc, argv);
        parser.process(app);
        return 0;
    }

    QString pluginPath;
    const bool pluginNamed = OkelHost::takePluginArgument(argc, argv, &pluginPath);

    // QApplication would abort here, after a page of its own output.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString noDisplay = missingDisplay(QProcessEnvironment::systemEnvironment(), arguments);
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "aboutbox: %s\n", qPrintable(noDisplay));
        return 2;
    }

    const QtMessageHandler previous = qInstallMessageHandler(startupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(QStringLiteral("aboutbox"));
    // The sample bundle's product and maker; a real application sets its own.
    QApplication::setApplicationDisplayName(QStringLiteral("Lumen Notes"));
    QApplication::setOrganizationName(QStringLiteral("Lumen Labs"));
    parser.process(app);
    QApplication::setApplicationVersion(parser.value(options.version));

    OkelHost host;
    OkelInterface *okel = host.load(pluginNamed ? pluginPath : OkelHost::defaultPluginPath());
    if (!okel) {
        host.showLoadFailure();
        return 1;
    }

    // What an application tells the plug-in before it asks anything.
    okel->setVersion(QApplication::applicationVersion());
    okel->setTrackId(parser.value(options.trackId));
    okel->setStid(parser.value(options.stid));

    AboutWindow window(okel, parser.isSet(options.developer) ? AboutWindow::Developers
                                                             : AboutWindow::EndUsers,
                       parser.value(options.other));
    window.setCopyright(
            AboutWindow::tr("Copyright © 2024 %1").arg(QApplication::organizationName()));
    // A language the product lacks falls back to the first one offered.
    if (!window.selectLanguage(parser.value(options.language)))
        window.selectFirstLanguage();
    window.show();
    return app.exec();
}
