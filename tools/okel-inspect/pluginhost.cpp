#include "pluginhost_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#if defined(Q_OS_WIN)
#  include <qt_windows.h>
#else
#  include <dlfcn.h>
#endif

QString PluginHost::defaultPluginPath()
{
    const void *symbol = &OkelInterface::staticMetaObject;
#if defined(Q_OS_WIN)
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                                    | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(symbol), &module))
        return QString();
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return QString::fromWCharArray(path, int(length));
#else
    Dl_info info;
    if (!dladdr(symbol, &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
#endif
}

OkelInterface *PluginHost::load(const QString &path, QTextStream &err)
{
    // QPluginLoader looks a relative name up in the library paths; a file the
    // user names on the command line is meant relative to the working folder.
    const QFileInfo file(path);
    loader.setFileName(file.exists() ? file.absoluteFilePath() : path);
    root = loader.instance();
    if (!root) {
        err << "okel-inspect: cannot load " << path << ": " << loader.errorString() << Qt::endl;
        return nullptr;
    }
    auto *okel = qobject_cast<OkelInterface *>(root);
    if (!okel) {
        err << "okel-inspect: " << path << " is not an okel plug-in: its root object "
            << root->metaObject()->className() << " does not implement " << OkelInterface_iid
            << Qt::endl;
    }
    return okel;
}

HostOptions::HostOptions()
    : plugin(QStringLiteral("plugin"),
             QStringLiteral("The plug-in file to load (default: the okel library beside this tool)."),
             QStringLiteral("path")),
      appVersion(QStringLiteral("app-version"),
                 QStringLiteral("The host application's version, handed to setVersion()."),
                 QStringLiteral("version")),
      language(QStringLiteral("language"),
               QStringLiteral("The interface language, a product code such as en, cn or jp."),
               QStringLiteral("code")),
      trackId(QStringLiteral("track-id"), QStringLiteral("The track id appended to links."),
              QStringLiteral("id")),
      stid(QStringLiteral("stid"), QStringLiteral("The stid appended to links."),
           QStringLiteral("stid")),
      other(QStringLiteral("other"), QStringLiteral("The key of the page that LinkOther asks for."),
            QStringLiteral("key"))
{
}

void HostOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({ plugin, appVersion, language, trackId, stid, other });
}

OkelInterface *HostOptions::load(const QCommandLineParser &parser, PluginHost &host,
                                 QTextStream &err) const
{
    const QString path = parser.isSet(plugin) ? parser.value(plugin)
                                              : PluginHost::defaultPluginPath();
    OkelInterface *okel = host.load(path, err);
    if (!okel)
        return nullptr;
    if (parser.isSet(appVersion))
        okel->setVersion(parser.value(appVersion));
    if (parser.isSet(language))
        okel->setLanguageChange(parser.value(language));
    if (parser.isSet(trackId))
        okel->setTrackId(parser.value(trackId));
    if (parser.isSet(stid))
        okel->setStid(parser.value(stid));
    return okel;
}

QMetaEnum PluginHost::linkType() const
{
    if (!root)
        return QMetaEnum();
    const QMetaObject *metaObject = root->metaObject();
    return metaObject->enumerator(metaObject->indexOfEnumerator("LinkType"));
}

int printVersion(QTextStream &out)
{
    out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
        << Qt::endl;
    return 0;
}

QTextStream &standardOutput()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &standardError()
{
    static QTextStream stream(stderr);
    return stream;
}
