/*
 * Locates the plug-in file, loads it and tells the user when that fails. takePluginArgument() has
 * to run before the application object is built, while defaultPluginPath() needs that object to
 * know the program's folder. load() then leaves the file name and the reason in path and error,
 * which showLoadFailure() puts into a message box.
 */
#include "okelhost.h"

#include <okel/okelinterface.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QMessageBox>

QString OkelHost::defaultPluginPath()
{
    return QDir::cleanPath(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(OKEL_DEFAULT_PLUGIN)));
}

// Compacts argv in place: kept is the next free slot and never passes i, so no unread entry is
// overwritten. For "app --plugin x.so -v", argc drops from 4 to 2. The last --plugin wins.
bool OkelHost::takePluginArgument(int &argc, char *argv[], QString *path)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--") {
            // Everything after it is positional, for us and for Qt.
            while (i < argc)
                argv[kept++] = argv[i++];
            break;
        }
        // A trailing --plugin with no value stays in argv and does not count as found.
        if (argument == "--plugin" && i + 1 < argc) {
            *path = QString::fromLocal8Bit(argv[++i]);
            found = true;
        } else if (argument.startsWith("--plugin=")) {
            *path = QString::fromLocal8Bit(argument.mid(9));
            found = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return found;
}

OkelInterface *OkelHost::load(const QString &file)
{
    path = file;
    error.clear();
    if (file.isEmpty()) {
        error = QObject::tr("No plug-in file was given, and the okel library could not be found.");
        return nullptr;
    }
    // A relative name would be searched in Qt's library paths; the user means
    // a file relative to the working folder.
    const QFileInfo info(file);
    loader.setFileName(info.exists() ? info.absoluteFilePath() : file);
    QObject *root = loader.instance();
    if (!root) {
        error = loader.errorString();
        return nullptr;
    }
    auto *okel = qobject_cast<OkelInterface *>(root);
    if (!okel) {
        // The message reads root's class name, so it is built before unload(), which can delete
        // root.
        error = QObject::tr("Its root object %1 does not implement %2.")
                        .arg(QString::fromLatin1(root->metaObject()->className()),
                             QStringLiteral(OkelInterface_iid));
        loader.unload();
    }
    return okel;
}

void OkelHost::showLoadFailure(QWidget *parent) const
{
    // Plain text: the file name and the loader's reason are not markup.
    QMessageBox box(QMessageBox::Critical, QObject::tr("About box"),
                    QObject::tr("The okel plug-in could not be loaded.\n\nFile: %1\n\n%2")
                            .arg(path.isEmpty() ? QObject::tr("(none)") : path, error),
                    QMessageBox::Close, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
