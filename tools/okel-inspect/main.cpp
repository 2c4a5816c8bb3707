#include "commands_p.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("okel-inspect"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.1"));

    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    // Opening a link needs the desktop's services, and so a GUI application;
    // everything else runs without a display.
    std::unique_ptr<QCoreApplication> app;
    if (command == u"open")
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (command == u"inspect")
        return runInspect(arguments);
    arguments.prepend(QStringLiteral("inspect"));
    return runInspect(arguments);
}
