#include "cli_p.h"
#include "commands_p.h"
#include "pluginhost_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <okel/aescodec.h>

#if !defined(Q_OS_WIN)
#  include <dlfcn.h>
#endif

namespace {

// A string file the dealer would read: regular, and within its size bound.
constexpr qint64 maxStringsFileSize = 4 * 1024 * 1024;

// The bundle's string files, for a system without symbolic links to folders.
bool copyStringsFiles(const QString &from, const QString &to)
{
    QDirIterator folders(from, { QStringLiteral("*.lproj") }, QDir::Dirs | QDir::NoDotAndDotDot);
    while (folders.hasNext()) {
        const QString folder = folders.next();
        const QFileInfo file(folder + QStringLiteral("/InfoPlist.strings"));
        if (!file.isFile() || file.size() > maxStringsFileSize)
            continue;
        const QString target = to + u'/' + folders.fileName();
        if (!QDir().mkpath(target) || !QFile::copy(file.filePath(), target + QStringLiteral("/InfoPlist.strings")))
            return false;
    }
    return true;
}

#if !defined(Q_OS_WIN)
// The folder of the okel library this process runs on. The copy of the tool
// lies outside its install, where its relative run path finds no library, so
// it is told this folder; on Windows the DLLs beside the tool go on PATH.
QString linkedLibraryFolder()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<const void *>(&AESCodec::RemovePadding), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}
#endif

} // namespace

// The bundle dealer reads the Resources folder beside the executable that
// hosts it, and the library has no other way to be pointed at a bundle. So
// the tool copies itself into a bundle of its own in a temporary folder,
// whose Resources is the given bundle's, and runs there with the plug-in it
// would have loaded.
int runInBundle(const QString &bundle, const QStringList &arguments, const QString &plugin)
{
    QTextStream &err = standardError();
    const QString resources = QDir::cleanPath(QFileInfo(bundle).absoluteFilePath()
                                              + QStringLiteral("/Contents/Resources"));
    const bool hasResources = QFileInfo(resources).isDir();

    QTemporaryDir work;
    const QString contents = work.filePath(QStringLiteral("okel-inspect.app/Contents"));
    const QString program = contents + QStringLiteral("/MacOS/")
            + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    bool ready = work.isValid() && QDir().mkpath(contents + QStringLiteral("/MacOS"))
            && QFile::copy(QCoreApplication::applicationFilePath(), program);
    // Without the bundle's folder, an empty one: said once, here.
#if defined(Q_OS_WIN)
    ready = ready && QDir().mkpath(contents + QStringLiteral("/Resources"))
            && (!hasResources || copyStringsFiles(resources, contents + QStringLiteral("/Resources")));
#else
    Q_UNUSED(copyStringsFiles);
    ready = ready && (hasResources ? QFile::link(resources, contents + QStringLiteral("/Resources"))
                                   : QDir().mkpath(contents + QStringLiteral("/Resources")));
#endif
    if (!ready) {
        err << "okel-inspect: cannot lay out a host bundle in " << work.path() << Qt::endl;
        return 2;
    }

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#if defined(Q_OS_WIN)
    // The DLLs beside the tool.
    environment.insert(QStringLiteral("PATH"),
                       QDir::toNativeSeparators(QCoreApplication::applicationDirPath())
                               + u';' + environment.value(QStringLiteral("PATH")));
#else
#  if defined(Q_OS_MACOS)
    const QString searchPath = QStringLiteral("DYLD_LIBRARY_PATH");
#  else
    const QString searchPath = QStringLiteral("LD_LIBRARY_PATH");
#  endif
    const QString libraries = linkedLibraryFolder();
    if (!libraries.isEmpty()) {
        const QString previous = environment.value(searchPath);
        environment.insert(searchPath, previous.isEmpty() ? libraries : libraries + u':' + previous);
    }
#endif
    // The host says so once it knows that its plug-in reads a bundle at all.
    if (hasResources)
        environment.remove(QLatin1String(missingResourcesVariable));
    else
        environment.insert(QLatin1String(missingResourcesVariable), Cli::escaped(resources));
    process.setProcessEnvironment(environment);
    process.start(program, arguments + QStringList { QStringLiteral("--plugin"), plugin });
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        err << "okel-inspect: the host in " << work.path() << " failed: " << process.errorString()
            << Qt::endl;
        return 2;
    }
    return process.exitCode();
}
