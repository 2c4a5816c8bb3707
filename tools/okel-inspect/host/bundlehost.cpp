#include "cli_p.h"
#include "commands_p.h"
#include "pluginhost_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <okel/aescodec.h>

#if !defined(Q_OS_WIN)
#  include <dlfcn.h>
#endif
#if defined(Q_OS_UNIX)
#  include <QtCore/QEventLoop>
#  include <QtCore/QSocketNotifier>
#  include <cerrno>
#  include <csignal>
#  include <fcntl.h>
#  include <pthread.h>
#  include <unistd.h>
#  if defined(Q_OS_LINUX)
#    include <sys/prctl.h>
#  endif
#elif defined(Q_OS_WIN)
#  include <qt_windows.h>
#endif

namespace {

// A string file the dealer would read: regular, and within its size bound.
constexpr qint64 maxStringsFileSize = 4 * 1024 * 1024;

// The bundle's string files, for a system without symbolic links to folders.
bool copyStringsFiles(const QString &from, const QString &to)
{
    QDirIterator folders(from, { QStringLiteral("*.lproj") }, QDir::Dirs | QDir::NoDotAndDotDot);
    while (folders.hasNext()) {
        const QString folder = folders.next();
        const QFileInfo file(folder + QStringLiteral("/InfoPlist.strings"));
        if (!file.isFile() || file.size() > maxStringsFileSize)
            continue;
        const QString target = to + u'/' + folders.fileName();
        if (!QDir().mkpath(target) || !QFile::copy(file.filePath(), target + QStringLiteral("/InfoPlist.strings")))
            return false;
    }
    return true;
}

#if !defined(Q_OS_WIN)
// The folder of the okel library this process runs on. The copy of the tool
// lies outside its install, where its relative run path finds no library, so
// it is told this folder; on Windows the DLLs beside the tool go on PATH.
QString linkedLibraryFolder()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<const void *>(&AESCodec::RemovePadding), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}
#endif

#if defined(Q_OS_UNIX)
// A terminal's Ctrl-C, kill's default and a closed terminal or session: on
// each the tool ends the host and removes the temporary bundle.
constexpr int endingSignals[] = { SIGINT, SIGTERM, SIGHUP };

int signalPipe[2] = { -1, -1 };

// Only what is safe in a signal handler: the signal's number goes into the
// pipe, and the event loop does the rest.
extern "C" void noteSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

// While it lives, the ending signals are written into a pipe instead of
// ending the process. A signal that was ignored when the tool started (as
// under nohup) stays ignored.
class SignalCatcher
{
public:
    SignalCatcher()
    {
        if (::pipe(signalPipe) != 0) {
            signalPipe[0] = signalPipe[1] = -1;
            return;
        }
        for (const int fd : signalPipe)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);

        struct sigaction action = {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
            struct sigaction current = {};
            ::sigaction(endingSignals[i], nullptr, &current);
            caught[i] = current.sa_handler != SIG_IGN;
            if (caught[i])
                ::sigaction(endingSignals[i], &action, &previous[i]);
        }
    }

    ~SignalCatcher()
    {
        for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
            if (caught[i])
                ::sigaction(endingSignals[i], &previous[i], nullptr);
        }
        for (int &fd : signalPipe) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

    SignalCatcher(const SignalCatcher &) = delete;
    SignalCatcher &operator=(const SignalCatcher &) = delete;

    bool isValid() const { return signalPipe[0] >= 0; }
    int readEnd() const { return signalPipe[0]; }

    // The first signal that arrived, or 0.
    int received() const
    {
        unsigned char number = 0;
        return ::read(signalPipe[0], &number, 1) == 1 ? number : 0;
    }

private:
    bool caught[std::size(endingSignals)] = {};
    struct sigaction previous[std::size(endingSignals)] = {};
};

// Blocks the ending signals for the thread while it lives, so that none
// arrives between fork and exec while the child still runs our handler.
class SignalBlock
{
public:
    SignalBlock()
    {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal : endingSignals)
            sigaddset(&ending, signal);
        pthread_sigmask(SIG_BLOCK, &ending, &saved);
    }
    ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }

    SignalBlock(const SignalBlock &) = delete;
    SignalBlock &operator=(const SignalBlock &) = delete;

    sigset_t saved;
};
#elif defined(Q_OS_WIN)
// The host ends when the tool ends, however it ends: the tool holds the only
// handle of the host's job, and the system closes it with the tool.
class HostJob
{
public:
    HostJob() : job(CreateJobObjectW(nullptr, nullptr))
    {
        if (!job)
            return;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
            CloseHandle(job);
            job = nullptr;
        }
    }
    ~HostJob()
    {
        if (job)
            CloseHandle(job);
    }

    HostJob(const HostJob &) = delete;
    HostJob &operator=(const HostJob &) = delete;

    void add(qint64 processId)
    {
        if (!job)
            return;
        if (HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE,
                                         DWORD(processId))) {
            AssignProcessToJobObject(job, process);
            CloseHandle(process);
        }
    }

private:
    HANDLE job;
};
#endif

QString hostContents(const QTemporaryDir &work)
{
    return work.filePath(QStringLiteral("okel-inspect.app/Contents"));
}

// The copy of the tool inside the temporary bundle.
QString hostProgram(const QTemporaryDir &work)
{
    return hostContents(work) + QStringLiteral("/MacOS/")
            + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// The temporary bundle: the tool's copy, and as Resources the given bundle's.
bool layOutHostBundle(const QTemporaryDir &work, const QString &program, const QString &resources,
                      bool hasResources)
{
    const QString contents = hostContents(work);
    bool ready = work.isValid() && QDir().mkpath(contents + QStringLiteral("/MacOS"))
            && QFile::copy(QCoreApplication::applicationFilePath(), program);
    // Without the bundle's folder, an empty one: said once, here.
#if defined(Q_OS_WIN)
    ready = ready && QDir().mkpath(contents + QStringLiteral("/Resources"))
            && (!hasResources || copyStringsFiles(resources, contents + QStringLiteral("/Resources")));
#else
    Q_UNUSED(copyStringsFiles);
    ready = ready && (hasResources ? QFile::link(resources, contents + QStringLiteral("/Resources"))
                                   : QDir().mkpath(contents + QStringLiteral("/Resources")));
#endif
    return ready;
}

// The tool's environment, with the okel library findable from the copy and
// the bundle's Resources named for the host.
QProcessEnvironment hostEnvironment(const QString &resources, bool hasResources)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#if defined(Q_OS_WIN)
    // The DLLs beside the tool.
    environment.insert(QStringLiteral("PATH"),
                       QDir::toNativeSeparators(QCoreApplication::applicationDirPath())
                               + u';' + environment.value(QStringLiteral("PATH")));
#else
#  if defined(Q_OS_MACOS)
    const QString searchPath = QStringLiteral("DYLD_LIBRARY_PATH");
#  else
    const QString searchPath = QStringLiteral("LD_LIBRARY_PATH");
#  endif
    const QString libraries = linkedLibraryFolder();
    if (!libraries.isEmpty()) {
        const QString previous = environment.value(searchPath);
        environment.insert(searchPath, previous.isEmpty() ? libraries : libraries + u':' + previous);
    }
#endif
    // The host says so once it knows that its plug-in reads a bundle at all.
    if (hasResources)
        environment.remove(QLatin1String(missingResourcesVariable));
    else
        environment.insert(QLatin1String(missingResourcesVariable), Cli::escaped(resources));
    environment.insert(QLatin1String(bundleResourcesVariable), resources);
    return environment;
}

// The command as given, with the plug-in it would have loaded named after
// the command's name.
QStringList hostArguments(const QStringList &arguments, const QString &plugin)
{
    QStringList childArguments = arguments;
    childArguments.insert(qMin<qsizetype>(1, childArguments.size()), QStringLiteral("--plugin=") + plugin);
    return childArguments;
}

#if defined(Q_OS_UNIX)
// Whatever ends the tool, the host must not run on: SIGINT, SIGTERM and
// SIGHUP end it once they reach the tool (see waitForHostOrSignal), and on
// Linux the system ends it with the tool when even that is skipped (SIGKILL).
void startHost(QProcess &process, const QString &program, const QStringList &arguments)
{
    SignalBlock block;
    const sigset_t saved = block.saved;
    const pid_t tool = ::getpid();
    // Between fork and exec: async-signal-safe calls only.
    process.setChildProcessModifier([saved, tool] {
        struct sigaction defaults = {};
        defaults.sa_handler = SIG_DFL;
        for (const int signal : endingSignals) {
            struct sigaction current = {};
            ::sigaction(signal, nullptr, &current);
            if (current.sa_handler == noteSignal)
                ::sigaction(signal, &defaults, nullptr);
        }
#  if defined(Q_OS_LINUX)
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The tool may have ended before the line above.
        if (::getppid() != tool)
            ::_exit(127);
#  else
        Q_UNUSED(tool);
#  endif
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    });
    process.start(program, arguments);
    process.waitForStarted(-1);
}

// Waits until the host ends or an ending signal arrives: the signal, or 0.
int waitForHostOrSignal(QProcess &process, const SignalCatcher &catcher)
{
    // A signal that came while they were blocked arrives now, into the pipe.
    if (process.state() == QProcess::Running) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QSocketNotifier notifier(catcher.readEnd(), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return catcher.received();
}
#endif

// The host's exit code once it has ended, or 2 (said on err) when it did
// not start or crashed.
int hostExitCode(QProcess &process, const QTemporaryDir &work)
{
    const bool ended = process.state() == QProcess::NotRunning
            ? process.error() != QProcess::FailedToStart
            : process.waitForFinished(-1);
    if (!ended || process.exitStatus() != QProcess::NormalExit) {
        standardError() << "okel-inspect: the host in " << work.path() << " failed: "
                        << process.errorString() << Qt::endl;
        return 2;
    }
    return process.exitCode();
}

} // namespace

// The bundle dealer reads the Resources folder beside the executable that
// hosts it, and the library has no other way to be pointed at a bundle. So
// the tool copies itself into a bundle of its own in a temporary folder,
// whose Resources is the given bundle's, and runs there with the plug-in it
// would have loaded.
int runInBundle(const QString &bundle, const QStringList &arguments, const QString &plugin)
{
    QTextStream &err = standardError();
    if (!QFileInfo::exists(bundle)) {
        err << "okel-inspect: " << Cli::escaped(bundle) << ": no such bundle" << Qt::endl;
        return 2;
    }
    const QString resources = QDir::cleanPath(QFileInfo(bundle).absoluteFilePath()
                                              + QStringLiteral("/Contents/Resources"));
    const bool hasResources = QFileInfo(resources).isDir();

#if defined(Q_OS_UNIX)
    // From before the temporary bundle exists until after it is removed, so
    // that a signal at any moment between leaves nothing behind.
    SignalCatcher catcher;
    if (!catcher.isValid()) {
        err << "okel-inspect: cannot watch for signals: " << qt_error_string(errno) << Qt::endl;
        return 2;
    }
#endif
    QTemporaryDir work;
    const QString program = hostProgram(work);
    if (!layOutHostBundle(work, program, resources, hasResources)) {
        err << "okel-inspect: cannot lay out a host bundle in " << work.path() << Qt::endl;
        return 2;
    }

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setProcessEnvironment(hostEnvironment(resources, hasResources));
    const QStringList childArguments = hostArguments(arguments, plugin);
#if defined(Q_OS_UNIX)
    startHost(process, program, childArguments);
    if (const int signal = waitForHostOrSignal(process, catcher)) {
        process.kill();
        process.waitForFinished(10000);
        work.remove();
        return 128 + signal;
    }
#else
#  if defined(Q_OS_WIN)
    // Lives until the host has ended: closing it ends the host.
    HostJob job;
#  endif
    process.start(program, childArguments);
#  if defined(Q_OS_WIN)
    if (process.waitForStarted(-1))
        job.add(process.processId());
#  endif
#endif
    return hostExitCode(process, work);
}
