#ifndef BUNDLEFIXTURE_H
#define BUNDLEFIXTURE_H

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

// The bundle dealer reads applicationDirPath()/../Resources. Tests built with
// BUNDLE run from <name>/Contents/MacOS in the build tree, so that folder is
// the test's own Contents/Resources: it is laid out afresh by each test.
namespace BundleFixture {

inline QString resourcesDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
}

inline void clear()
{
    QDir(resourcesDir()).removeRecursively();
}

inline bool writeStrings(const QString &folder, const QByteArray &content)
{
    const QString dir = resourcesDir() + u'/' + folder + QStringLiteral(".lproj");
    if (!QDir().mkpath(dir))
        return false;
    QFile file(dir + QStringLiteral("/InfoPlist.strings"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Copies every <folder>.lproj/InfoPlist.strings of a fixture folder.
inline bool install(const QString &fixtureDir)
{
    clear();
    const QDir source(fixtureDir);
    const QStringList folders = source.entryList({ QStringLiteral("*.lproj") }, QDir::Dirs);
    for (const QString &folder : folders) {
        QFile file(source.filePath(folder + QStringLiteral("/InfoPlist.strings")));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        if (!writeStrings(folder.chopped(6), file.readAll()))
            return false;
    }
    return !folders.isEmpty();
}

} // namespace BundleFixture

#endif // BUNDLEFIXTURE_H
