#ifndef PLUGINHOST_P_H
#define PLUGINHOST_P_H

#include <QtCore/QJsonObject>
#include <QtCore/QPluginLoader>
#include <QtCore/QString>
#include <QtCore/QTextStream>

class OkelInterface;

// Loads an okel plug-in the way a host does and reports failures in one line.
class PluginHost
{
public:
    // The okel library this tool is linked against: in the build tree the one
    // just built, once installed the one beside it in <prefix>/lib.
    static QString defaultPluginPath();

    // Loads the file; on failure writes one line to err and returns null.
    OkelInterface *load(const QString &path, QTextStream &err);

    QJsonObject metaData() const { return loader.metaData(); }
    QString fileName() const { return loader.fileName(); }

private:
    QPluginLoader loader;
};

QTextStream &standardOutput();
QTextStream &standardError();

#endif // PLUGINHOST_P_H
