#include "commands_p.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

#include <cstdio>
#include <memory>

#if defined(Q_OS_WIN)
#  include <qt_windows.h>
#  include <shellapi.h>
#endif

namespace {

struct Command
{
    const char *name;
    int (*run)(const QStringList &arguments);
    // Opening a link needs the desktop's services, and so a GUI application;
    // everything else runs without a display.
    bool needsGui;
};

const Command commands[] = {
    { "inspect", runInspect, false },
    { "lint", runLint, false },
    { "open", runOpen, true },
    { "compose", runCompose, false },
};

// The arguments as given. QGuiApplication takes its own options out of argv,
// "--plugin" among them, so the tool reads them before any application
// exists, as Qt itself does: UTF-16 on Windows, the local encoding elsewhere.
QStringList commandLine(int argc, char *argv[])
{
    QStringList arguments;
#if defined(Q_OS_WIN)
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    if (wchar_t **list = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments.append(QString::fromWCharArray(list[i]));
        LocalFree(list);
    }
#else
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
#endif
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("okel-inspect"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.1"));

    // Without a command name the tool inspects.
    const Command *command = &commands[0];
    bool named = false;
    if (argc > 1) {
        for (const Command &candidate : commands) {
            if (qstrcmp(argv[1], candidate.name) == 0) {
                command = &candidate;
                named = true;
            }
        }
    }

    bool gui = command->needsGui;
    for (int i = 2; gui && i < argc; ++i) {
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0)
            gui = false;
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a display QGuiApplication would abort the process.
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        fprintf(stderr, "okel-inspect: %s needs a desktop session, and there is no display\n",
                command->name);
        return 2;
    }
#endif

    QStringList arguments = commandLine(argc, argv);
    arguments.removeFirst();
    // The application sees the program's name only.
    int appArgc = 1;
    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = std::make_unique<QGuiApplication>(appArgc, argv);
    else
        app = std::make_unique<QCoreApplication>(appArgc, argv);

    if (!named)
        arguments.prepend(QString::fromLatin1(command->name));
    return command->run(arguments);
}
