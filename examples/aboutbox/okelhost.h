#ifndef OKELHOST_H
#define OKELHOST_H

#include <QtCore/QPluginLoader>
#include <QtCore/QString>

class OkelInterface;
class QWidget;

// Loads the okel plug-in the way an application does and keeps the reason
// when that fails, so the user is told why instead of seeing an empty window.
class OkelHost
{
public:
    // The plug-in installed with the program, by the path relative to it
    // that was fixed when it was built; the build tree is laid out alike.
    static QString defaultPluginPath();

    // QGuiApplication reads --plugin as its own -plugin option (a generic
    // input plug-in to load) and removes it, so ours is taken out of the
    // arguments before the application object sees them. False if absent.
    static bool takePluginArgument(int &argc, char *argv[], QString *path);

    // Null when the file cannot be loaded or is not an okel plug-in.
    OkelInterface *load(const QString &path);

    QString pluginPath() const { return path; }
    QString errorString() const { return error; }

    // A modal message box naming the file and the loader's reason.
    void showLoadFailure(QWidget *parent = nullptr) const;

private:
    QPluginLoader loader;
    QString path;
    QString error;
};

#endif // OKELHOST_H
