#ifndef PLUGINHOST_P_H
#define PLUGINHOST_P_H

#include <QtCore/QCommandLineOption>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaEnum>
#include <QtCore/QPluginLoader>
#include <QtCore/QString>
#include <QtCore/QTextStream>

class OkelInterface;
class QCommandLineParser;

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
    // LinkType as the loaded object's own meta-object has it.
    QMetaEnum linkType() const;

private:
    QPluginLoader loader;
    QObject *root = nullptr;
};

// The options by which a command plays the host: which plug-in to load and
// what a host tells it.
struct HostOptions
{
    HostOptions();
    void addTo(QCommandLineParser &parser) const;
    // Loads the plug-in that the options name (by default the okel library
    // beside the tool) and tells it the host's values in the order a host
    // does; on failure writes one line to err and returns null.
    OkelInterface *load(const QCommandLineParser &parser, PluginHost &host, QTextStream &err) const;

    const QCommandLineOption plugin;
    const QCommandLineOption appVersion;
    const QCommandLineOption language;
    const QCommandLineOption trackId;
    const QCommandLineOption stid;
    const QCommandLineOption other;
};

QTextStream &standardOutput();
QTextStream &standardError();

// The tool's own version, for --version.
int printVersion(QTextStream &out);

#endif // PLUGINHOST_P_H
