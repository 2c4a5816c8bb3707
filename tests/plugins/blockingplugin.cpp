#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QSaveFile>
#include <QtCore/QtPlugin>

#if defined(Q_OS_WIN)
#  include <qt_windows.h>
#else
#  include <unistd.h>
#endif

// A Qt plug-in whose root object is never done being made: it writes the
// process id of its host into the file that OKEL_TEST_BLOCKED_FILE names, in
// one step, and then waits for ever. A host of it is a process that runs
// until something ends it, at a moment the test knows.
class BlockingPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.example.BlockingPlugin")

public:
    BlockingPlugin()
    {
        const QString path = qEnvironmentVariable("OKEL_TEST_BLOCKED_FILE");
        if (!path.isEmpty()) {
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(QByteArray::number(QCoreApplication::applicationPid()));
                file.commit();
            }
        }
        for (;;) {
#if defined(Q_OS_WIN)
            Sleep(INFINITE);
#else
            pause();
#endif
        }
    }
};

#include "blockingplugin.moc"
