#include "commands_p.h"
#include "pluginhost_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

// compose runs in okel-inspect-compose, which links the library; it is found
// by the path fixed when the tool was built, relative to the tool.
int runCompose(const QStringList &arguments)
{
    const QString program = QDir::cleanPath(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(OKEL_COMPOSE_PROGRAM)));
    if (!QFileInfo(program).isExecutable()) {
        standardError() << "okel-inspect compose: " << program << " is missing" << Qt::endl;
        return 2;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, arguments.mid(1));
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        standardError() << "okel-inspect compose: " << program << " failed: "
                        << process.errorString() << Qt::endl;
        return 2;
    }
    return process.exitCode();
}
