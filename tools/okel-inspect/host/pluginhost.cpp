// host/: the commands that load the plug-in as a host does (inspect, open,
// compose) and the host programs they run inside a bundle.

#include "pluginhost_p.h"

#include "cli_p.h"

#include "commands_p.h"

#include "lintrules_p.h"

#include "bundlevocabulary_p.h"
#include "stringsfile_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

QString PluginHost::defaultPluginPath()
{
    return QDir::cleanPath(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(OKEL_DEFAULT_PLUGIN)));
}

OkelInterface *PluginHost::load(const QString &path, QTextStream &err)
{
    // QPluginLoader looks a relative name up in the library paths; a file the
    // user names on the command line is meant relative to the working folder.
    const QFileInfo file(path);
    loader.setFileName(file.exists() ? file.absoluteFilePath() : path);
    root = loader.instance();
    if (!root) {
        err << "okel-inspect: cannot load " << Cli::escaped(path) << ": "
            << Cli::escaped(loader.errorString()) << Qt::endl;
        return nullptr;
    }
    auto *okel = qobject_cast<OkelInterface *>(root);
    if (!okel) {
        err << "okel-inspect: " << Cli::escaped(path) << " is not an okel plug-in: its root object "
            << Cli::escaped(QString::fromUtf8(root->metaObject()->className()))
            << " does not implement " << OkelInterface_iid
            << Qt::endl;
    }
    return okel;
}

HostOptions::HostOptions()
    : plugin(QStringLiteral("plugin"),
             QStringLiteral("The plug-in file to load (default: the okel library installed with this tool)."),
             QStringLiteral("path")),
      bundle(QStringLiteral("bundle"),
             QStringLiteral("The application bundle (a .app folder) whose string files a bundle "
                            "dealer reads."),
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
    parser.addOptions({ plugin, bundle, appVersion, language, trackId, stid, other });
}

bool HostOptions::runInBundle(const QCommandLineParser &parser, const QString &command,
                              const QStringList &positional, int *status) const
{
    if (!parser.isSet(bundle))
        return false;
    // The child gets what the parser read, not the raw text with --bundle and
    // --plugin cut out: a value such as "--other --bundle" is no option, and
    // dropping it would take the next argument along. Each value goes with
    // its option in one argument, so that none can be read as an option.
    QStringList forwarded { command };
    QHash<QString, qsizetype> taken;
    const QStringList names = parser.optionNames();
    for (const QString &name : names) {
        if (bundle.names().contains(name) || plugin.names().contains(name))
            continue;
        const QString option = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        const QStringList values = parser.values(name);
        if (values.isEmpty()) {
            forwarded.append(option);
        } else if (name.size() == 1) {
            forwarded << option << values.value(taken[name]++);
        } else {
            forwarded.append(option + u'=' + values.value(taken[name]++));
        }
    }
    if (!positional.isEmpty())
        forwarded << QStringLiteral("--") << positional;
    const QString file = parser.isSet(plugin) ? QFileInfo(parser.value(plugin)).absoluteFilePath()
                                              : PluginHost::defaultPluginPath();
    *status = ::runInBundle(parser.value(bundle), forwarded, file);
    return true;
}

OkelInterface *HostOptions::load(const QCommandLineParser &parser, PluginHost &host,
                                 QTextStream &err) const
{
    const QString path = parser.isSet(plugin) ? parser.value(plugin)
                                              : PluginHost::defaultPluginPath();
    OkelInterface *okel = host.load(path, err);
    if (!okel)
        return nullptr;
    // A bundle dealer reads beside the host's executable; a host laid out for
    // --bundle is told which of the bundle's folders it found missing. The
    // line matters only where the plug-in's dealer reads a bundle: until a
    // language is given, the Windows dealer answers "0" for the main product
    // id, and a bundle dealer, which has read no string file yet, nothing.
    host.setReadsBundle(okel->getMainPID().isEmpty());
    if (host.readsBundle()) {
        const QString missing = qEnvironmentVariable(missingResourcesVariable);
        const QString resources = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                  + QStringLiteral("/../Resources"));
        if (!missing.isEmpty()) {
            err << "okel-inspect: " << Cli::escaped(missing) << " does not exist, so a bundle dealer reads no "
                << "string file" << Qt::endl;
        } else if (!QFileInfo(resources).isDir()) {
            err << "okel-inspect: " << Cli::escaped(resources) << " does not exist, so a bundle dealer reads no "
                << "string file; --bundle PATH names a bundle" << Qt::endl;
        }
    }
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

QString PluginHost::bundleResources()
{
    const QString named = qEnvironmentVariable(bundleResourcesVariable);
    if (!named.isEmpty())
        return QDir::cleanPath(named);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
}

QString PluginHost::missingLanguageHint(const QString &code)
{
    const QString resources = bundleResources();
    const QString folder = OkelBundle::folderOfCode(code);
    // Without the folder at all, load() has said so already.
    if (!QFileInfo(resources).isDir()
        || OkelStringsFile::probe(OkelBundle::stringsFilePath(resources, folder))
        == OkelStringsFile::Status::Read)
        return QString();
    QString hint = QStringLiteral("the bundle dealer reads %1.lproj/InfoPlist.strings for \"%2\", "
                                  "which %3 does not hold")
                           .arg(folder, code, resources);
    QStringList near;
    const QStringList folders = QDir(resources).entryList({ QStringLiteral("*.lproj") },
                                                          QDir::Dirs | QDir::NoDotAndDotDot,
                                                          QDir::Name);
    for (const QString &name : folders) {
        const QString stem = name.chopped(6);
        if (stem != folder && OkelLint::intendedFolder(stem) == folder
            && OkelStringsFile::probe(OkelBundle::stringsFilePath(resources, stem))
                    != OkelStringsFile::Status::Missing)
            near.append(name);
    }
    if (!near.isEmpty()) {
        hint += QStringLiteral("; %1 is there, which no language code reads")
                        .arg(near.join(QStringLiteral(", ")));
    }
    return hint;
}

QMetaEnum PluginHost::linkType() const
{
    if (!root)
        return QMetaEnum();
    const QMetaObject *metaObject = root->metaObject();
    return metaObject->enumerator(metaObject->indexOfEnumerator("LinkType"));
}

