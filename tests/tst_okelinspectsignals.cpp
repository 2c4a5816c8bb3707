#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#if defined(Q_OS_UNIX)
#  include <csignal>
#  include <sys/types.h>
#elif defined(Q_OS_WIN)
#  include <qt_windows.h>
#endif

// okel-inspect --bundle runs a copy of itself in a temporary bundle. Ended
// from outside while that host runs, it must leave neither behind. The host
// loads a plug-in that never finishes loading, so it is still running, at a
// known moment, when the signal comes.
class tst_OkelInspectSignals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void endingSignal_data();
    void endingSignal();
    void killedTool();

private:
    bool startHeldHost();

    QTemporaryDir *temp = nullptr; // the tool's TMPDIR, where its bundle goes
    QTemporaryDir *work = nullptr; // the user's bundle, and the host's id
    QProcess *tool = nullptr;
    qint64 hostId = 0;
};

namespace {

#if defined(Q_OS_UNIX)
// A process that has ended but was not yet reaped counts as gone: in a
// container nothing may reap an orphan.
bool isRunning(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return false;
#  if defined(Q_OS_LINUX)
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) != "Z";
#  else
    return true;
#  endif
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}
#elif defined(Q_OS_WIN)
bool isRunning(qint64 pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return false;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}
#endif

} // namespace

void tst_OkelInspectSignals::init()
{
    temp = new QTemporaryDir;
    work = new QTemporaryDir;
    tool = new QProcess;
    hostId = 0;
}

void tst_OkelInspectSignals::cleanup()
{
    if (tool->state() != QProcess::NotRunning) {
        tool->kill();
        tool->waitForFinished(10000);
    }
#if defined(Q_OS_UNIX)
    if (hostId > 0 && isRunning(hostId))
        ::kill(pid_t(hostId), SIGKILL);
#elif defined(Q_OS_WIN)
    if (hostId > 0) {
        if (HANDLE host = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(hostId))) {
            TerminateProcess(host, 1);
            CloseHandle(host);
        }
    }
#endif
    delete tool;
    delete work;
    delete temp;
}

// Starts okel-inspect --bundle with the blocking plug-in and waits, bounded,
// until its host has loaded it.
bool tst_OkelInspectSignals::startHeldHost()
{
    if (!temp->isValid() || !work->isValid())
        return false;
    const QString bundle = work->filePath(QStringLiteral("Held.app"));
    const QString idFile = work->filePath(QStringLiteral("host-id"));
    if (!QDir().mkpath(bundle + QStringLiteral("/Contents/Resources/en.lproj")))
        return false;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp->path());
    environment.insert(QStringLiteral("OKEL_TEST_BLOCKED_FILE"), idFile);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool->setProcessEnvironment(environment);
    tool->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool->start(QStringLiteral(OKEL_INSPECT),
                { QStringLiteral("--bundle"), bundle, QStringLiteral("--plugin"),
                  QStringLiteral(BLOCKING_PLUGIN_FILE) });
    if (!tool->waitForStarted(30000))
        return false;
    QFile id(idFile);
    QDeadlineTimer deadline(30000);
    while (!id.exists() && !deadline.hasExpired() && tool->state() == QProcess::Running)
        QTest::qWait(20);
    if (!id.open(QIODevice::ReadOnly))
        return false;
    hostId = id.readAll().toLongLong();
    return hostId > 0 && hostId != tool->processId();
}

void tst_OkelInspectSignals::endingSignal_data()
{
    QTest::addColumn<int>("signal");
#if defined(Q_OS_UNIX)
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
#endif
}

void tst_OkelInspectSignals::endingSignal()
{
#if defined(Q_OS_UNIX)
    QFETCH(int, signal);
    QVERIFY(startHeldHost());
    QVERIFY2(isRunning(hostId), "the host runs");
    QVERIFY2(!entries(temp->path()).isEmpty(), "the temporary bundle is there");

    QCOMPARE(::kill(pid_t(tool->processId()), signal), 0);
    QVERIFY(tool->waitForFinished(30000));
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool->exitCode(), 128 + signal);
    QCOMPARE(entries(temp->path()), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(hostId), 10000);
#else
    QSKIP("Windows has no signals; a job object ends the host there");
#endif
}

// Nothing can catch SIGKILL (or TerminateProcess on Windows), and the
// temporary bundle stays; the host must end all the same.
void tst_OkelInspectSignals::killedTool()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_WIN)
    QVERIFY(startHeldHost());
    QVERIFY(isRunning(hostId));
    tool->kill();
    QVERIFY(tool->waitForFinished(30000));
    QCOMPARE(tool->exitStatus(), QProcess::CrashExit);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(hostId), 10000);
#else
    QSKIP("this system does not end a child with its parent");
#endif
}

QTEST_GUILESS_MAIN(tst_OkelInspectSignals)
#include "tst_okelinspectsignals.moc"
