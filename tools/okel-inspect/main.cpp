#include "cli_p.h"
#include "commands_p.h"
#include <okel/okel_version.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
    { "check", runCheck, false },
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


// While the GUI application starts, Qt's messages are held back: if it cannot
// use the display it ends the process through qFatal, and the tool then says
// so in one line and exits 2 instead of aborting.
const char *startingCommand = nullptr;

// Qt's last warning before it gives up says why ("could not connect to
// display :1"); it is kept to be named.
QString lastStartupWarning;

void startupMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtFatalMsg) {
        lastStartupWarning = message.section(u'\n', 0, 0).trimmed();
        return;
    }
    const QString reason = lastStartupWarning.isEmpty() ? message.section(u'\n', 0, 0).trimmed()
                                                        : lastStartupWarning;
    fprintf(stderr, "okel-inspect: %s needs a usable display, and Qt cannot start one: %s\n",
            startingCommand, qPrintable(reason));
    std::_Exit(2);
}

int usage(const char *unknown)
{
    if (unknown)
        fprintf(stderr, "okel-inspect: unknown command %s; okel-inspect help lists them\n", unknown);
    return 2;
}

// help's own usage, naming every command of the table.
int helpUsage()
{
    QByteArray names;
    for (const Command &command : commands)
        names += QByteArray(names.isEmpty() ? "" : ", ") + command.name;
    printf("Usage: okel-inspect help [COMMAND]\n"
           "Prints the options of COMMAND, or of inspect when none is named.\n\n"
           "Commands: %s\n",
           names.constData());
    return 0;
}

// A report lost on a full disk or a closed pipe is a failure, whatever the
// command found.
int finished(int status)
{
    QString reason;
    if (!Cli::outputWritten(&reason)) {
        fprintf(stderr, "okel-inspect: cannot write the output: %s\n", qPrintable(reason));
        return 2;
    }
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
#if defined(Q_OS_UNIX)
    // A closed pipe on standard output is then a failed write, which the tool
    // reports, rather than a silent end.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("okel-inspect"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OKEL_VERSION_STRING));

    QStringList arguments = commandLine(argc, argv);
    arguments.removeFirst();

    // "help [COMMAND]" is the command's --help.
    if (!arguments.isEmpty() && arguments.first() == u"help") {
        arguments.removeFirst();
        const QString topic = arguments.value(0, QStringLiteral("inspect"));
        if (arguments.size() > 1) {
            fprintf(stderr, "okel-inspect: help takes one command; usage: okel-inspect help "
                            "[COMMAND]\n");
            return 2;
        }
        if (topic == u"help" || topic == u"--help" || topic == u"-h")
            return finished(helpUsage());
        const auto isTopic = [&topic](const Command &candidate) {
            return topic == QLatin1String(candidate.name);
        };
        if (std::none_of(std::begin(commands), std::end(commands), isTopic))
            return usage(qPrintable(Cli::escaped(topic)));
        arguments = { topic, QStringLiteral("--help") };
    }

    // Without a command name the tool inspects.
    const Command *command = &commands[0];
    bool named = false;
    if (!arguments.isEmpty()) {
        for (const Command &candidate : commands) {
            if (arguments.first() == QLatin1String(candidate.name)) {
                command = &candidate;
                named = true;
            }
        }
        if (!named && !arguments.first().startsWith(u'-'))
            return usage(argc > 1 ? argv[1] : nullptr);
    }

    bool gui = command->needsGui;
    for (const QString &argument : std::as_const(arguments)) {
        if (argument == u"--help" || argument == u"-h")
            gui = false;
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        fprintf(stderr, "okel-inspect: %s needs a desktop session, and there is no display\n",
                command->name);
        return 2;
    }
#endif

    // The application sees the program's name only.
    int appArgc = 1;
    std::unique_ptr<QCoreApplication> app;
    if (gui) {
        startingCommand = command->name;
        const QtMessageHandler previous = qInstallMessageHandler(startupMessage);
        app = std::make_unique<QGuiApplication>(appArgc, argv);
        qInstallMessageHandler(previous);
    } else {
        app = std::make_unique<QCoreApplication>(appArgc, argv);
    }

    if (!named)
        arguments.prepend(QString::fromLatin1(command->name));
    return finished(command->run(arguments));
}
