#ifndef PLUGINHOST_P_H
#define PLUGINHOST_P_H

#include "cli_p.h"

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
    // The plug-in installed with the tool, by the path relative to it that
    // was fixed when the tool was built; the build tree is laid out alike.
    static QString defaultPluginPath();

    // Loads the file; on failure writes one line to err and returns null.
    OkelInterface *load(const QString &path, QTextStream &err);

    QJsonObject metaData() const { return loader.metaData(); }
    QString fileName() const { return loader.fileName(); }
    // LinkType as the loaded object's own meta-object has it.
    QMetaEnum linkType() const;

    // Whether the plug-in's dealer reads a bundle: until a language is set,
    // the Windows dealer answers "0" for the main product id, a bundle
    // dealer nothing. Set by HostOptions::load.
    bool readsBundle() const { return bundleDealer; }
    void setReadsBundle(bool reads) { bundleDealer = reads; }

    // The Resources folder that a bundle dealer here reads, by the path the
    // user knows it by (the host bundle's own is a link to it, or a copy).
    static QString bundleResources();

    // Why a bundle dealer has no data for the language code, in words that
    // go after a colon: the folder it reads for it, which the bundle does
    // not hold, and any folder there that looks meant for it. Empty when
    // the bundle holds that folder's string file, or has no Resources.
    static QString missingLanguageHint(const QString &code);

private:
    QPluginLoader loader;
    QObject *root = nullptr;
    bool bundleDealer = false;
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

    // Runs the command for the bundle that the options name, if any, with
    // the options the parser read and the given positional arguments: then
    // *status is its exit code and the result is true.
    bool runInBundle(const QCommandLineParser &parser, const QString &command,
                     const QStringList &positional, int *status) const;

    const QCommandLineOption plugin;
    const QCommandLineOption bundle;
    const QCommandLineOption appVersion;
    const QCommandLineOption language;
    const QCommandLineOption trackId;
    const QCommandLineOption stid;
    const QCommandLineOption other;
};



#endif // PLUGINHOST_P_H
