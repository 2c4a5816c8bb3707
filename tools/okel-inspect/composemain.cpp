#include "commands_p.h"
#include "okel_version_p.h"

#include <QtCore/QCoreApplication>

// The compose command of okel-inspect, which starts this program with its
// arguments: "compose" first.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("okel-inspect"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OKEL_VERSION));
    QStringList arguments = QCoreApplication::arguments();
    arguments.first() = QStringLiteral("compose");
    return runCompose(arguments);
}
