/*
 * Runs the okel-inspect command's check subcommand as a child process against string-file bundles
 * written to a temporary directory, while a small HTTP server in this same process plays the web
 * sites behind the links. The setup step writes the main bundles and makes the three slow runs
 * once; the outcome tests then only read those stored results, and the other tests start runs of
 * their own. Each run through the helper first resets the server, so what the server has recorded
 * belongs to the latest run alone and must be read before the next one starts. The child's exit
 * code, standard output and standard error are compared with what the bundle and the server's
 * answers call for. Server and tests share one thread, so the server answers only while an event
 * loop is running.
 */
#include "sariflog.h"
#include "toolrun.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <vector>

#if defined(Q_OS_UNIX)
#  include <QtCore/QScopeGuard>
#  include <QtCore/QSocketNotifier>
#  include <fcntl.h>
#  include <stdlib.h>
#  include <sys/resource.h>
#  include <unistd.h>
#endif

namespace {

// A web server of the test's own on loopback: each path gives one kind of
// answer, and it records what it saw, since the tool's output alone cannot
// show that requests ran in parallel or were made once.
class LoopbackServer : public QObject
{
public:
    LoopbackServer()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] { accept(&server); });
    }

    bool listen() { return server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return server.serverPort(); }
    // The target goes in last, so a percent sign in it is not taken for a place marker.
    QString url(const QString &target) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(target);
    }

    // Another port answering the same way: to the tool, another host.
    QString urlOnOtherPort(size_t n, const QString &target)
    {
        // Servers are made on demand and only ever appended, so index n means the same port for
        // the whole test run.
        while (others.size() <= n) {
            auto other = std::make_unique<QTcpServer>();
            // The plain pointer stays good after the move below: moving the unique_ptr into the
            // vector does not move the server object itself.
            QTcpServer *listening = other.get();
            connect(listening, &QTcpServer::newConnection, this, [this, listening] { accept(listening); });
            // A server that cannot listen is dropped before it is stored, and the empty string
            // tells the caller.
            if (!listening->listen(QHostAddress::LocalHost))
                return QString();
            others.push_back(std::move(other));
        }
        return QStringLiteral("http://127.0.0.1:%1%2").arg(others.at(n)->serverPort()).arg(target);
    }

    // Bytes of the endless page that the client took.
    qint64 endlessSent = 0;

    // Requests that get an answer raise and lower the count within one call of serve, so between
    // events only silent requests still hold it above zero.
    bool idle() const { return open == 0; }

    // Forgets what the last run saw; its connections still closing count no more.
    void reset()
    {
        // Handlers of older connections compare the number they stored with this one. Once it has
        // moved on they neither serve a request nor touch the counters, which would otherwise drop
        // below zero after being set to 0 here.
        ++generation;
        open = 0;
        maxOpen = 0;
        requests.clear();
        userAgents.clear();
        // -1 means that no such moment has come yet; 0 would be a valid time.
        firstSilent = -1;
        lastSilentGone = -1;
        endlessSent = 0;
        held.clear();
        // Both silent times are measured from here, so their difference is free of the tool's
        // start-up time only because both ends are taken on the server's side.
        clock.start();
    }

    int maxOpen = 0; // requests the server was handling at once
    QStringList requests; // "HEAD /ok?pid=1", in the order they came
    QStringList userAgents;
    qint64 firstSilent = -1; // ms since reset: the first unanswered request came
    qint64 lastSilentGone = -1; // the client gave the last one up

private:
    // State of one accepted socket, shared by its two handlers through a shared_ptr and freed when
    // the socket and its connections go. While silent is set and handled is not, the connection
    // still counts in open.
    struct Connection
    {
        int generation = 0;
        QByteArray head;
        bool handled = false;
        bool silent = false;
    };

    void accept(QTcpServer *listening)
    {
        // One newConnection signal may stand for several waiting clients, so the queue is emptied
        // each time.
        while (QTcpSocket *socket = listening->nextPendingConnection()) {
            auto connection = std::make_shared<Connection>();
            connection->generation = generation;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] {
                // The bytes are taken out even when they are then ignored, so that nothing piles
                // up in the socket's buffer.
                const QByteArray bytes = socket->readAll();
                if (connection->handled || connection->generation != generation)
                    return;
                connection->head += bytes;
                // A request may arrive in pieces; it is served once the blank line that ends its
                // headers is there. HEAD and GET carry no body here, so nothing further is waited
                // for.
                if (connection->head.contains("\r\n\r\n"))
                    serve(socket, connection.get());
                else if (connection->head.size() > 64 * 1024)
                    socket->abort();
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, connection] {
                // Only a silent request of the current run is still counted when its client
                // leaves. Answered ones were already taken off in serve, and taking them off again
                // would let idle and maxOpen go wrong.
                if (connection->generation == generation && connection->silent
                    && !connection->handled) {
                    connection->handled = true;
                    --open;
                    // Overwritten at each departure, so that after the run it holds the time of
                    // the last one.
                    lastSilentGone = clock.elapsed();
                }
                socket->deleteLater();
            });
        }
    }

    // Records the request, counts it as open for at least a moment, then picks the answer by path.
    // An unknown path falls through to the 404 at the end, which is how addresses such as /gone
    // work without a branch of their own.
    void serve(QTcpSocket *socket, Connection *connection)
    {
        const QList<QByteArray> lines = connection->head.split('\n');
        // value() gives an empty string for a part that is not there, so a malformed request line
        // ends in the 404 instead of an index out of range.
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        const QByteArray method = requestLine.value(0);
        const QString target = QString::fromLatin1(requestLine.value(1));
        requests.append(QString::fromLatin1(method) + u' ' + target);
        for (const QByteArray &line : lines) {
            // Header names are case-insensitive, hence toLower; 11 is the length of "user-agent:".
            if (line.toLower().startsWith("user-agent:"))
                userAgents.append(QString::fromLatin1(line.mid(11).trimmed()));
        }
        const QString path = target.section(u'?', 0, 0);

        // A request the client gave up may have closed its connection just
        // before this one came: learn of that first, so that only requests
        // still in progress count. (Spare connections the client opens and
        // sends nothing on are not requests.)
        for (const QPointer<QTcpSocket> &other : std::as_const(held)) {
            // With a wait of 0 this does not block. It lets the socket notice a close that has
            // already arrived, and the disconnected handler then lowers open before the new
            // request is counted. That handler leaves held alone, so the loop may go on.
            if (other && other->state() == QAbstractSocket::ConnectedState)
                other->waitForReadyRead(0);
        }
        // Raised before the peak is taken, so that even a request answered at once shows in
        // maxOpen together with the silent ones still held.
        ++open;
        maxOpen = std::max(maxOpen, open);
        if (path == u"/silent") {
            // Held open until the client gives up.
            connection->silent = true;
            held.append(socket);
            if (firstSilent < 0)
                firstSilent = clock.elapsed();
            return;
        }
        // Everything from here on is counted as finished, including /slowchain, whose answer is
        // written only when its timer fires.
        connection->handled = true;
        --open;
        if (path == u"/closed") {
            // Closed without a single byte of an answer, which the tool has to tell apart from a
            // refused connection and from a timeout.
            socket->abort();
            return;
        }
        // The main server's own port, even when the request came in on another one: an absolute
        // redirect leads back to the main server, while a relative one stays on the port that was
        // asked.
        const QByteArray here = QStringLiteral("http://127.0.0.1:%1").arg(port()).toLatin1();
        // 0 when the query has no n. What the tool appends to the query does no harm:
        // /hop?n=10&v=2.0 still gives 10.
        const int n = QUrlQuery(QUrl(target)).queryItemValue(u"n"_qs).toInt();
        if (path == u"/hop") {
            // n redirects before the page.
            if (n > 0)
                respond(socket, method, 302, "Found", "/hop?n=" + QByteArray::number(n - 1));
            else
                respond(socket, method, 200, "OK");
        } else if (path == u"/slowchain") {
            // Each hop answers within the timeout, the whole chain not.
            QTimer::singleShot(600, socket, [socket, method, n] {
                // The socket is the timer's context, so if the client leaves and the socket is
                // deleted within the 600 ms, this never runs on a dangling pointer.
                if (n > 0)
                    respond(socket, method, 302, "Found", "/slowchain?n=" + QByteArray::number(n - 1));
                else
                    respond(socket, method, 200, "OK");
            });
        } else if (path == u"/nohead501") {
            if (method == "HEAD")
                respond(socket, method, 501, "Not Implemented");
            else
                respond(socket, method, 200, "OK");
        } else if (path == u"/moved308") {
            respond(socket, method, 308, "Permanent Redirect", "/ok?from=308");
        } else if (path == u"/bigheader") {
            // Written by hand, since respond has no extra headers. n counts KiB: 70 makes a value
            // of 71680 bytes, just past 64 KiB (65536), and 128 makes one of 131072.
            socket->write("HTTP/1.1 200 OK\r\nX-Filler: " + QByteArray(n * 1024, 'x')
                          + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            // Unlike abort, this closes only after the queued bytes have been sent.
            socket->disconnectFromHost();
        } else if (path == u"/longreason") {
            respond(socket, method, 404, QByteArray(200 * 1000, 'r'));
        } else if (path == u"/endless" && method == "HEAD") {
            // The refusal of HEAD is what brings the tool to ask with GET and so to meet the
            // endless body below.
            respond(socket, method, 501, "Not Implemented");
        } else if (path == u"/endless") {
            // One valid chunk of 65536 bytes, its size written in hexadecimal as 10000, repeated
            // for ever. The zero-length chunk that would end the body never comes.
            serveEndless(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                 "Transfer-Encoding: chunked\r\n\r\n",
                         QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n");
        } else if (path == u"/endlessheaders") {
            // Each piece is one complete header line of 1010 bytes. The empty line that would end
            // the headers is never sent, so the client never has a whole answer.
            serveEndless(socket, "HTTP/1.1 200 OK\r\n", "X-More: " + QByteArray(1000, 'm') + "\r\n");
        } else if (path == u"/bidi") {
            // A right-to-left override, raw: the address reads backwards.
            respond(socket, method, 302, "Found", "/ok?name=\xe2\x80\xaegnp.exe");
        } else if (path == u"/longlocation") {
            respond(socket, method, 302, "Found", "/ok?" + QByteArray(60 * 1000, 'a'));
        } else if (path == u"/keepalive") {
            // Without a Connection: close header, HTTP/1.1 keeps the connection open by default.
            respond(socket, method, 200, "OK", QByteArray(), false);
            // Ready for the next request on the same connection.
            connection->head.clear();
            // Both resets are needed: with handled still set, the readyRead handler would discard
            // the next request, and with the old head kept, it would find the old blank line and
            // serve the first request again.
            connection->handled = false;
        } else if (path == u"/ok")
            respond(socket, method, 200, "OK");
        else if (path == u"/chain")
            respond(socket, method, 301, "Moved Permanently", here + "/chain2");
        else if (path == u"/chain2")
            respond(socket, method, 302, "Found", "/ok?from=chain"); // relative
        else if (path == u"/loop")
            respond(socket, method, 302, "Found", "/loop2");
        else if (path == u"/loop2")
            respond(socket, method, 302, "Found", here + "/loop");
        else if (path == u"/removed")
            respond(socket, method, 410, "Gone");
        else if (path == u"/nohead" && method == "HEAD")
            respond(socket, method, 405, "Method Not Allowed");
        else if (path == u"/nohead")
            respond(socket, method, 200, "OK");
        else if (path == u"/error")
            respond(socket, method, 500, "Internal Server Error");
        else if (path == u"/elsewhere")
            respond(socket, method, 302, "Found",
                    QStringLiteral("http://localhost:%1/ok?from=elsewhere").arg(port()).toLatin1());
        else
            respond(socket, method, 404, "Not Found");
    }

    // An answer; without `close`, the connection stays open for the next
    // request, as most servers keep it.
    static void respond(QTcpSocket *socket, const QByteArray &method, int status,
                        const QByteArray &reason, const QByteArray &location = QByteArray(),
                        bool close = true)
    {
        // The length is announced to HEAD as well, as HTTP allows, but the body itself is sent
        // only to other methods. On a kept-open connection a body after HEAD would be read as the
        // start of the next answer.
        const QByteArray body = "<html>page</html>\n";
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                + "\r\nContent-Type: text/html\r\nContent-Length: "
                + QByteArray::number(body.size()) + (close ? "\r\nConnection: close\r\n" : "\r\n");
        if (!location.isEmpty())
            head += "Location: " + location + "\r\n";
        socket->write(head + "\r\n");
        if (method != "HEAD")
            socket->write(body);
        // Queued bytes still go out before the connection closes, so the answer is not cut short.
        if (close)
            socket->disconnectFromHost();
    }

    // An answer without end, `head` and then `piece` again and again, written
    // as fast as the client takes it, never faster, so that the server's
    // memory stays small.
    void serveEndless(QTcpSocket *socket, const QByteArray &head, const QByteArray &piece)
    {
        socket->write(head);
        // Remembered so that a page left over from an earlier run stops being fed and counted once
        // reset has been called.
        const int current = generation;
        auto more = [this, socket, current, piece] {
            if (current != generation)
                return;
            // Fills the queue up to about 256 KiB and returns; bytesWritten calls it again as the
            // client takes data. The piece must not be empty, or bytesToWrite would not grow and
            // the loop would not end.
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024)
                socket->write(piece);
        };
        // The socket is the context of both connections, so they end with it. The count includes
        // the head, since it goes through the same signal.
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, current](qint64 bytes) {
            if (current == generation)
                endlessSent += bytes;
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    QTcpServer server;
    std::vector<std::unique_ptr<QTcpServer>> others;
    // Guarded pointers, because each socket deletes itself after its client leaves while its entry
    // stays here until the next reset.
    QList<QPointer<QTcpSocket>> held; // the silent requests' connections
    QElapsedTimer clock;
    // The number of the current run as the server sees it, raised by each reset.
    int generation = 0;
    int open = 0;
};

// The short name by which the tests know a link: "en/LinkBuy", or "en/LinkOther(Hop10URL)" when
// the link was asked for by its key.
QString linkName(const QJsonObject &link)
{
    QString name = link.value(u"language").toString() + u'/' + link.value(u"kind").toString();
    if (link.contains(u"otherKey"))
        name += u'(' + link.value(u"otherKey").toString() + u')';
    return name;
}

// Pages of the outcomes bundle beyond the link kinds', asked for as LinkOther.
const QList<std::pair<const char *, const char *>> otherPages = {
    { "Hop10URL", "/hop?n=10" },
    { "Hop11URL", "/hop?n=11" },
    { "Head501URL", "/nohead501?pid=1" },
    { "Moved308URL", "/moved308?pid=1" },
    { "SlowChainURL", "/slowchain?n=1" },
    { "BidiURL", "/bidi?pid=1" },
};

// Answers that cost the tool's network thread some work to take apart, in
// a run of their own without a timeout to keep: on a loaded machine they
// would hold up the timed rows.
const QList<std::pair<const char *, const char *>> hostilePages = {
    { "BigHeaderURL", "/bigheader?n=70" },
    { "HugeHeaderURL", "/bigheader?n=128" },
    { "LongReasonURL", "/longreason?pid=1" },
    { "EndlessURL", "/endless?pid=1" },
};

// Headers that never end, which only the link's time bounds, in a run of
// their own: Qt's network thread is kept reading them.
const QList<std::pair<const char *, const char *>> endlessHeaderPages = {
    { "EndlessHeadersURL", "/endlessheaders?pid=1" },
};

// Keeps the order of the array, so comparing the result also checks the order in which the tool
// lists the links.
QStringList linkNames(const QJsonArray &links)
{
    QStringList names;
    for (const QJsonValue &link : links)
        names.append(linkName(link.toObject()));
    return names;
}

// "where severity check" of each finding.
QStringList findingNames(const QJsonObject &root)
{
    QStringList names;
    for (const QJsonValue &value : root.value(u"findings").toArray()) {
        const QJsonObject finding = value.toObject();
        names.append(finding.value(u"where").toString() + u' '
                     + finding.value(u"severity").toString() + u' '
                     + finding.value(u"check").toString());
    }
    return names;
}

} // namespace

// Qt Test calls initTestCase first and then the private slots in the order they are declared; a
// slot ending in _data supplies the rows of the slot it is named after. If the setup fails, the
// test functions are not run.
class tst_OkelInspectCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void outcomes_data();
    void outcomes();
    void outcomeFindings();
    void sharedAddressesAndDeadBuyPage();
    void textForm();
    void reportForms();
    void progressOnTerminal();
    void exitCodeWithoutDeadLinks_data();
    void exitCodeWithoutDeadLinks();
    void parallelWithinHostLimit_data();
    void parallelWithinHostLimit();
    void list();
    void noLinks();
    void manyAddresses_data();
    void manyAddresses();
    void boundedOutput();
    void outputLost_data();
    void outputLost();
    void usageErrors_data();
    void usageErrors();
    void help();

private:
    // okel-inspect check ARGUMENTS for the bundle, while the server answers.
    ToolRun check(const QString &bundle, const QStringList &arguments,
                  const std::function<void()> &inChild = {});
    QString writeBundle(const QString &name, const QMap<QString, QStringList> &entries);

    // Holds every bundle the tests write and is removed together with this object.
    QTemporaryDir work;
    LoopbackServer server;
    // Bound and never listening, for the whole run, so that a connection to
    // its port is refused: a port only freed could go to another test's
    // server meanwhile (the one of this test's other variant runs beside it).
    QTcpSocket refusing;
    quint16 refusedPort = 0;
    // Paths of the two bundles used by more than one test. Tests must not change their files,
    // since later ones rely on the contents.
    QString outcomesBundle;
    QString sharedBundle;
    ToolRun outcomesRun; // one run, shared by the outcome rows: it waits out a timeout
    ToolRun hostileRun; // the rows of hostilePages
    ToolRun endlessHeadersRun; // the rows of endlessHeaderPages
};

// Starts the tool, lets this thread's event loop serve its requests until it ends, then collects
// its output. A run that hangs, crashes or does not start gives a ToolRun that was never filled
// in. The modifier is used on Unix only.
ToolRun tst_OkelInspectCheck::check(const QString &bundle, const QStringList &arguments,
                                    const std::function<void()> &inChild)
{
    // Must come before the start, so that the records hold this run's requests and nothing else.
    server.reset();
    QStringList all { QStringLiteral("check"), QStringLiteral("--bundle"), bundle };
#if defined(OKEL_PLUGIN_DEALER_WIN)
    all << QStringLiteral("--plugin") << QStringLiteral(OKEL_BUNDLE_PLUGIN_FILE);
#endif
    all += arguments;

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Loopback only, whatever proxy the machine has.
    for (const char *name : { "http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY",
                              "HTTPS_PROXY", "ALL_PROXY" })
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
#if defined(Q_OS_UNIX)
    // Runs in the child after the fork, once QProcess has set up the standard streams and before
    // the tool is executed. It can therefore replace a stream, and it should keep to plain system
    // calls.
    if (inChild)
        process.setChildProcessModifier(inChild);
#else
    Q_UNUSED(inChild);
#endif
    // A blocking waitForFinished would not do here: the server lives in this thread, and the tool
    // would wait for answers that nobody is sending.
    QEventLoop loop;
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started raises errorOccurred and never finished, so both signals
    // must end the loop.
    connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // The hang guard: a run of this suite takes a few seconds at most.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(OKEL_INSPECT), all);
    // A start that fails at once has already raised its signal. Calling quit before exec has no
    // effect, so entering the loop then would mean sitting out the whole hang guard.
    if (process.state() != QProcess::NotRunning)
        loop.exec();

    ToolRun result;
    // Still running here means that the guard ended the loop. The process is killed and waited
    // for, so that it does not outlive the test.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    // The server learns of the last connections the tool gave up a moment later.
    if (!QTest::qWaitFor([this] { return server.idle(); }, 5000))
        qWarning("the server still holds connections of the run");
    // After a crash the exit code has no meaning, so it is not passed on as if the tool had chosen
    // it.
    if (process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    // Line ends are made the same on every platform, so that the tests can compare whole lines.
    result.out = QString::fromUtf8(process.readAllStandardOutput()).replace(u"\r\n"_qs, u"\n"_qs);
    result.err = QString::fromUtf8(process.readAllStandardError()).replace(u"\r\n"_qs, u"\n"_qs);
    return result;
}

// A bundle of one string file per folder, holding the given entries.
QString tst_OkelInspectCheck::writeBundle(const QString &name,
                                          const QMap<QString, QStringList> &entries)
{
    // The result is the bundle's path, or an empty string as soon as one folder or file cannot be
    // made. Map keys are folder names without .lproj, values are complete lines of the string
    // file.
    const QString resources = work.filePath(name + QStringLiteral("/Contents/Resources"));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString folder = resources + u'/' + it.key() + QStringLiteral(".lproj");
        QFile file(folder + QStringLiteral("/InfoPlist.strings"));
        // mkpath also succeeds when the folder is already there, so a name may be written again;
        // the file is then replaced.
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly))
            return QString();
        // The last line gets its newline too, which lets initTestCase append further entries to
        // the file.
        file.write(it.value().join(u'\n').toUtf8() + '\n');
    }
    return work.filePath(name);
}

// Writes the shared bundles and makes the runs that wait out timeouts, so that about twenty
// outcome rows cost three runs and not one each.
void tst_OkelInspectCheck::initTestCase()
{
    QVERIFY(work.isValid());
    QVERIFY(server.listen());
    // Bound without sharing, so that no other process can take the port and start to answer on it.
    QVERIFY(refusing.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    refusedPort = refusing.localPort();

    auto entry = [this](const char *key, const QString &target) {
        return QStringLiteral("\"%1\" = \"%2\";").arg(QLatin1String(key), server.url(target));
    };
    // One link kind for each answer; the privacy policy has no address.
    outcomesBundle = writeBundle(QStringLiteral("Outcomes.app"), {
        { QStringLiteral("en"), {
            QStringLiteral("\"pid\" = \"1\";"),
            entry("InstallURL", QStringLiteral("/ok?pid=1")),
            entry("UpdateURL", QStringLiteral("/chain?pid=1")),
            entry("HomeURL", QStringLiteral("/loop?pid=1")),
            entry("ProductURL", QStringLiteral("/gone?pid=1")),
            entry("BuyURL", QStringLiteral("/removed?pid=1")),
            entry("RegisterURL", QStringLiteral("/nohead?pid=1")),
            entry("GuideURL", QStringLiteral("/error?pid=1")),
            entry("HelpOnlineURL", QStringLiteral("/silent?pid=1")),
            entry("CustomerServiceURL", QStringLiteral("/closed?pid=1")),
            QStringLiteral("\"RegisterQueryURL\" = \"http://127.0.0.1:%1/ok?pid=1\";").arg(refusedPort),
            entry("OrderFaqURL", QStringLiteral("/elsewhere?pid=1")),
            QStringLiteral("\"AccountCenterURL\" = \"mailto:help@example.com?pid=1\";"),
            QStringLiteral("\"TermsServiceURL\" = \"ftp://127.0.0.1/terms?pid=1\";"),
            QStringLiteral("\"AttachURL\" = \"mailto:help@example.com?pid=1&attach=/etc/passwd\";"),
        } },
    });
    QVERIFY(!outcomesBundle.isEmpty());
    // The timeout of 1 second is what /silent and /slowchain are measured against. The version 2.0
    // shows up as v=2.0 in the addresses, which the rows expect.
    QStringList outcomeArguments = { QStringLiteral("--json"), QStringLiteral("--timeout"),
                                     QStringLiteral("1"), QStringLiteral("--app-version"),
                                     QStringLiteral("2.0"), QStringLiteral("--other"),
                                     QStringLiteral("AttachURL") };
    {
        // The block matters: the file is closed, and its contents flushed, at the end of it,
        // before the tool reads the bundle.
        QFile file(outcomesBundle + QStringLiteral("/Contents/Resources/en.lproj/InfoPlist.strings"));
        QVERIFY(file.open(QIODevice::Append));
        // Each on a host of its own, so that none waits for another's slot.
        size_t port = 0;
        // The index grows with each page, so the first goes to extra port 0, the next to 1, and so
        // on.
        for (const auto &[key, target] : otherPages) {
            file.write(QStringLiteral("\"%1\" = \"%2\";\n")
                               .arg(QLatin1String(key),
                                    server.urlOnOtherPort(port++, QString::fromLatin1(target)))
                               .toUtf8());
            outcomeArguments << QStringLiteral("--other") << QString::fromLatin1(key);
        }
    }
    // Stored for all rows. The server's own records of this run are gone after the next check, so
    // the tests work from the tool's JSON alone.
    outcomesRun = check(outcomesBundle, outcomeArguments);

    // A bundle of the given pages alone, asked for as LinkOther, and its run.
    auto pagesRun = [&](const QString &name,
                        const QList<std::pair<const char *, const char *>> &pages,
                        const QStringList &options) {
        QStringList lines = { QStringLiteral("\"pid\" = \"1\";") };
        QStringList arguments = QStringList({ QStringLiteral("--json"), QStringLiteral("--app-version"),
                                              QStringLiteral("2.0") }) + options;
        for (const auto &[key, target] : pages) {
            lines.append(entry(key, QString::fromLatin1(target)));
            arguments << QStringLiteral("--other") << QString::fromLatin1(key);
        }
        const QString bundle = writeBundle(name, { { QStringLiteral("en"), lines } });
        // If the bundle could not be written, the tool is not started at all and an unfilled
        // ToolRun comes back.
        return bundle.isEmpty() ? ToolRun() : check(bundle, arguments);
    };
    hostileRun = pagesRun(QStringLiteral("Hostile.app"), hostilePages, {});
    endlessHeadersRun = pagesRun(QStringLiteral("EndlessHeaders.app"), endlessHeaderPages,
                                 { QStringLiteral("--timeout"), QStringLiteral("1") });

    // en and de give the same addresses; jp's buy page is gone. The support
    // page is written to, not requested.
    QStringList english {
        QStringLiteral("\"pid\" = \"1\";"),
        entry("InstallURL", QStringLiteral("/ok?page=installed")),
        entry("BuyURL", QStringLiteral("/ok?page=buy")),
        entry("UpdateURL", QStringLiteral("/chain?page=updated")),
        QStringLiteral("\"HelpOnlineURL\" = \"mailto:help@example.com\";"),
    };
    QStringList japanese = english;
    // Index 2 is the BuyURL line of the list above, after pid and InstallURL; a line put in before
    // it has to move this number as well.
    japanese[2] = entry("BuyURL", QStringLiteral("/gone?page=buy"));
    // The folder is ja, but the tool calls the language jp, and that is the name the expectations
    // use.
    sharedBundle = writeBundle(QStringLiteral("Shared.app"), {
        { QStringLiteral("en"), english },
        { QStringLiteral("de"), english },
        { QStringLiteral("ja"), japanese },
    });
    QVERIFY(!sharedBundle.isEmpty());
}

void tst_OkelInspectCheck::outcomes_data()
{
    // A row is found by its link kind, not by its key: BuyURL comes back as LinkBuy, HomeURL as
    // LinkSiteHome, HelpOnlineURL as LinkSupport.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("status"); // 0: no answer
    QTest::addColumn<QString>("finalTarget"); // of the last request
    QTest::addColumn<int>("redirects");
    QTest::addColumn<QString>("method");

    // The query of an address as the tool first asks for it: pid from the bundle, v from the
    // command line. Targets reached by a redirect are expected exactly as the server gave them,
    // without v.
    const QString decoration = QStringLiteral("?pid=1&v=2.0");
    QTest::newRow("200") << u"LinkInstalled"_qs << u"answered"_qs << 200
                         << u"/ok"_qs + decoration << 0 << u"HEAD"_qs;
    QTest::newRow("301 and 302 to 200") << u"LinkUpdated"_qs << u"answered"_qs << 200
                                        << u"/ok?from=chain"_qs << 2 << u"HEAD"_qs;
    // The tool asks for /loop?pid=1&v=2.0, then /loop2, then /loop. The last has no query and so
    // is a new address, but it sends the tool to /loop2 again, which it has already seen. That
    // leaves 2 redirects, and 302 as the last status.
    QTest::newRow("redirect loop") << u"LinkSiteHome"_qs << u"redirect-loop"_qs << 302
                                   << u"/loop"_qs << 2 << u"HEAD"_qs;
    QTest::newRow("404") << u"LinkProductHome"_qs << u"answered"_qs << 404
                         << u"/gone"_qs + decoration << 0 << u"HEAD"_qs;
    QTest::newRow("410") << u"LinkBuy"_qs << u"answered"_qs << 410
                         << u"/removed"_qs + decoration << 0 << u"HEAD"_qs;
    // The method column is that of the last request made, so GET here shows that the tool asked
    // again after the refusal.
    QTest::newRow("405 to HEAD, 200 to GET") << u"LinkThanksRegister"_qs << u"answered"_qs << 200
                                             << u"/nohead"_qs + decoration << 0 << u"GET"_qs;
    QTest::newRow("500") << u"LinkProductGuide"_qs << u"answered"_qs << 500
                         << u"/error"_qs + decoration << 0 << u"HEAD"_qs;
    QTest::newRow("no answer") << u"LinkSupport"_qs << u"timeout"_qs << 0
                               << u"/silent"_qs + decoration << 0 << u"HEAD"_qs;
    QTest::newRow("closed at once") << u"LinkCustomerCenter"_qs << u"closed"_qs << 0
                                    << u"/closed"_qs + decoration << 0 << u"HEAD"_qs;
    // The comparison leaves host and port out, so the refused port need not appear in the row.
    QTest::newRow("refused") << u"LinkRegisterQuery"_qs << u"refused"_qs << 0
                             << u"/ok"_qs + decoration << 0 << u"HEAD"_qs;
    QTest::newRow("redirect to another host") << u"LinkOrderFaq"_qs << u"answered"_qs << 200
                                              << u"/ok?from=elsewhere"_qs << 1 << u"HEAD"_qs;
    QTest::newRow("10 redirects, the most followed")
            << u"LinkOther(Hop10URL)"_qs << u"answered"_qs << 200 << u"/hop?n=0"_qs << 10 << u"HEAD"_qs;
    // Starting at n=11, ten redirects lead to n=1. Its answer is a redirect too, so 302 is the
    // last status and n=0 is never requested.
    QTest::newRow("an 11th redirect is not followed")
            << u"LinkOther(Hop11URL)"_qs << u"too-many-redirects"_qs << 302 << u"/hop?n=1"_qs << 10
            << u"HEAD"_qs;
    QTest::newRow("501 to HEAD, 200 to GET")
            << u"LinkOther(Head501URL)"_qs << u"answered"_qs << 200
            << u"/nohead501?pid=1&v=2.0"_qs << 0 << u"GET"_qs;
    QTest::newRow("308 to 200") << u"LinkOther(Moved308URL)"_qs << u"answered"_qs << 200
                                << u"/ok?from=308"_qs << 1 << u"HEAD"_qs;
    // 0.6 s a hop, and the timeout of 1 s holds for the whole chain.
    QTest::newRow("a chain slower than the timeout, each hop within it")
            << u"LinkOther(SlowChainURL)"_qs << u"timeout"_qs << 302 << u"/slowchain?n=0"_qs << 1
            << u"HEAD"_qs;
    QTest::newRow("headers over 64 KiB")
            << u"LinkOther(BigHeaderURL)"_qs << u"headers-too-large"_qs << 0
            << u"/bigheader?n=70&v=2.0"_qs << 0 << u"HEAD"_qs;
    QTest::newRow("headers past Qt's own limit, which it drops")
            << u"LinkOther(HugeHeaderURL)"_qs << u"headers-too-large"_qs << 0
            << u"/bigheader?n=128&v=2.0"_qs << 0 << u"HEAD"_qs;
    QTest::newRow("a redirect with a bidirectional control")
            << u"LinkOther(BidiURL)"_qs << u"answered"_qs << 200 << u"/ok?name=\u202egnp.exe"_qs << 1
            << u"HEAD"_qs;
    QTest::newRow("headers without end: the link's time bounds them")
            << u"LinkOther(EndlessHeadersURL)"_qs << u"timeout"_qs << 0
            << u"/endlessheaders?pid=1&v=2.0"_qs << 0 << u"HEAD"_qs;
    QTest::newRow("an endless page to GET: the status line is enough")
            << u"LinkOther(EndlessURL)"_qs << u"answered"_qs << 200 << u"/endless?pid=1&v=2.0"_qs
            << 0 << u"GET"_qs;
}

// Each row picks the stored run that holds its page, finds the request for its link there, and
// compares the reported fields one by one.
void tst_OkelInspectCheck::outcomes()
{
    QFETCH(QString, kind);
    QFETCH(QString, outcome);
    QFETCH(int, status);
    QFETCH(QString, finalTarget);
    QFETCH(int, redirects);
    QFETCH(QString, method);

    auto among = [&kind](const QList<std::pair<const char *, const char *>> &pages) {
        return std::any_of(pages.cbegin(), pages.cend(), [&](const auto &page) {
            return kind == u"LinkOther(%1)"_qs.arg(QLatin1String(page.first));
        });
    };
    // Pages are told apart by the lists they are declared in, so moving a page to another list
    // also moves its row to the matching run.
    const ToolRun &run = among(hostilePages) ? hostileRun
                       : among(endlessHeaderPages) ? endlessHeadersRun : outcomesRun;
    // Each of the three runs holds at least one dead link, so 1 is right for the rows that succeed
    // as well.
    QCOMPARE(run.exitCode, 1);
    const QJsonObject root = parseJson(run.out);
    QJsonObject request;
    for (const QJsonValue &value : root.value(u"requests").toArray()) {
        // The request must belong to this one link alone. If the tool had merged two addresses,
        // nothing would match and the check below would print the whole output.
        if (linkNames(value.toObject().value(u"links").toArray()) == QStringList { u"en/"_qs + kind })
            request = value.toObject();
    }
    QVERIFY2(!request.isEmpty(), qPrintable(run.out));
    QCOMPARE(request.value(u"outcome").toString(), outcome);
    // No answer must be null in the JSON. toInt alone would not do, as it gives 0 for null and for
    // a missing number alike.
    if (status == 0)
        QVERIFY(request.value(u"status").isNull());
    else
        QCOMPARE(request.value(u"status").toInt(), status);
    // Both conditions count: 404 is answered but not ok, and a chain that timed out after a 302 is
    // neither.
    QCOMPARE(request.value(u"ok").toBool(), status >= 200 && status < 300 && outcome == u"answered");
    const QUrl finalUrl(request.value(u"finalAddress").toString());
    // Without scheme and authority only path and query remain, so the ports, which differ from run
    // to run, do not matter.
    QCOMPARE(finalUrl.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority), finalTarget);
    QCOMPARE(request.value(u"redirects").toInt(), redirects);
    QCOMPARE(request.value(u"method").toString(), method);
    QVERIFY(request.value(u"timeMs").isDouble());
    QVERIFY(request.value(u"address").toString().endsWith(u"&v=2.0"));
}

void tst_OkelInspectCheck::outcomeFindings()
{
    const QJsonObject root = parseJson(outcomesRun.out);
    // The whole list is compared, order included, so an additional finding or a changed order
    // fails as well. The links that answered 200 on their own host are absent.
    QCOMPARE(findingNames(root), QStringList({
        u"en/LinkSiteHome error redirect-loop"_qs,
        u"en/LinkProductHome error dead-link"_qs,
        u"en/LinkBuy error dead-link"_qs,
        u"en/LinkProductGuide error dead-link"_qs,
        u"en/LinkSupport error dead-link"_qs,
        u"en/LinkCustomerCenter error dead-link"_qs,
        u"en/LinkRegisterQuery error dead-link"_qs,
        u"en/LinkOrderFaq note other-host"_qs,
        u"en/LinkTermsService error not-openable"_qs,
        u"en/LinkOther(AttachURL) error not-openable"_qs,
        u"en/LinkOther(Hop11URL) error redirect-loop"_qs,
        u"en/LinkOther(SlowChainURL) error dead-link"_qs,
    }));
    // Index 9, counted from 0, is the AttachURL finding in the list above.
    QCOMPARE(root.value(u"findings").toArray().at(9).toObject().value(u"message").toString(),
             u"mailto:help@example.com?pid=1&attach=/etc/passwd&v=2.0 is a mailto address with "
             "an attach or attachment parameter, by which some mail clients attach a local "
             "file; jumpLinkAddress would not open it"_qs);
    // Twelve findings in all: eleven errors and the one note about the other host.
    QCOMPARE(root.value(u"errors").toInt(), 11);
    // What a server sent reaches a terminal that shows the JSON escaped.
    QVERIFY(!outcomesRun.out.contains(QChar(0x202e)));
    QVERIFY(outcomesRun.out.contains(u"\\u202e"_qs));
    QCOMPARE(root.value(u"notes").toInt(), 1);
    // EndlessURL is not in the list, since its status of 200 was enough. LongReasonURL has no row
    // in the outcomes table and is covered here and in boundedOutput.
    QCOMPARE(findingNames(parseJson(hostileRun.out)), QStringList({
        u"en/LinkOther(BigHeaderURL) error dead-link"_qs,
        u"en/LinkOther(HugeHeaderURL) error dead-link"_qs,
        u"en/LinkOther(LongReasonURL) error dead-link"_qs,
    }));

    // Neither mailto nor ftp is requested; an empty link is no address, and a
    // mail address with an attachment is one jumpLinkAddress does not open.
    QStringList unchecked;
    for (const QJsonValue &value : root.value(u"unchecked").toArray()) {
        const QJsonObject object = value.toObject();
        unchecked.append(linkNames(object.value(u"links").toArray()).join(u',') + u' '
                         + object.value(u"outcome").toString());
    }
    QCOMPARE(unchecked, QStringList({ u"en/LinkAccountCenter not-checked"_qs,
                                      u"en/LinkTermsService not-openable"_qs,
                                      u"en/LinkOther(AttachURL) not-openable"_qs }));
    // The bundle has no PrivacyPolicyURL line, and that gives an entry here instead of a finding.
    QCOMPARE(linkNames(root.value(u"withoutAddress").toArray()),
             QStringList { u"en/LinkPrivacyPolicy"_qs });
    QCOMPARE(root.value(u"languages").toArray(), QJsonArray { u"en"_qs });
}

void tst_OkelInspectCheck::sharedAddressesAndDeadBuyPage()
{
    const ToolRun result = check(sharedBundle, { QStringLiteral("--json"),
                                                 QStringLiteral("--track-id"), QStringLiteral("T"),
                                                 QStringLiteral("--stid"), QStringLiteral("S") });
    QCOMPARE(result.exitCode, 1);
    const QJsonObject root = parseJson(result.out);
    QCOMPARE(findingNames(root), QStringList { u"jp/LinkBuy error dead-link"_qs });

    // Each distinct address once, for every language that gives it.
    QHash<QString, QStringList> linksOf;
    for (const QJsonValue &value : root.value(u"requests").toArray()) {
        const QJsonObject request = value.toObject();
        const QString target = QUrl(request.value(u"address").toString())
                                       .toString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        // A second request for the same target would replace the first here unnoticed; the
        // comparison with the server's own list further down is what rules out repeats.
        linksOf.insert(target, linkNames(request.value(u"links").toArray()));
    }
    // The one track id appears under two names, and without --app-version there is no v. This
    // bundle's addresses have no pid either.
    const QString decoration = QStringLiteral("&rnclid=T&cross_end_id=T&stid=S");
    // Three languages with three web links each give nine links but only four addresses: the
    // installed, updated and buy pages, and the Japanese buy page. The mailto address is not a
    // request.
    QCOMPARE(linksOf.size(), 4);
    QCOMPARE(linksOf.value(u"/ok?page=installed"_qs + decoration),
             QStringList({ u"de/LinkInstalled"_qs, u"en/LinkInstalled"_qs, u"jp/LinkInstalled"_qs }));
    QCOMPARE(linksOf.value(u"/ok?page=buy"_qs + decoration),
             QStringList({ u"de/LinkBuy"_qs, u"en/LinkBuy"_qs }));
    QCOMPARE(linksOf.value(u"/gone?page=buy"_qs + decoration), QStringList { u"jp/LinkBuy"_qs });

    QStringList expected {
        u"HEAD /ok?page=installed"_qs + decoration,
        u"HEAD /ok?page=buy"_qs + decoration,
        u"HEAD /chain?page=updated"_qs + decoration,
        u"HEAD /chain2"_qs,
        u"HEAD /ok?from=chain"_qs,
        u"HEAD /gone?page=buy"_qs + decoration,
    };
    QStringList requests = server.requests;
    // Requests run in parallel and arrive in no fixed order, so both lists are sorted. There are
    // six: the four addresses and the two further steps of the redirect chain.
    std::sort(expected.begin(), expected.end());
    std::sort(requests.begin(), requests.end());
    QCOMPARE(requests, expected);
    for (const QString &agent : std::as_const(server.userAgents))
        QVERIFY2(QRegularExpression(u"^okel-inspect/\\d+\\.\\d+\\S* "_qs).match(agent).hasMatch(),
                 qPrintable(agent));
    // Together with the loop above, this shows that no request went out without the header, since
    // a missing one would leave the list shorter.
    QCOMPARE(server.userAgents.size(), requests.size());
}

void tst_OkelInspectCheck::textForm()
{
    const ToolRun result = check(sharedBundle, {});
    QCOMPARE(result.exitCode, 1);
    const QString dead = server.url(QStringLiteral("/gone?page=buy"));
    const QStringList lines = result.out.split(u'\n');
    // Finds a table row by language and kind. The outcome may contain single spaces, as in "200
    // OK", so at least two blanks must separate it from the address, which is the last run of
    // non-blank characters.
    auto row = [&lines](const QString &language, const QString &kind) {
        const QRegularExpression pattern(
                QStringLiteral("^%1\\s+%2\\s+(.*\\S)\\s\\s+(\\S+)$").arg(language, kind));
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = pattern.match(line);
            if (match.hasMatch())
                return match.captured(1) + u" | "_qs + match.captured(2);
        }
        return QStringLiteral("(no row)");
    };
    QCOMPARE(row(u"en"_qs, u"LinkBuy"_qs), u"200 OK | "_qs + server.url(u"/ok?page=buy"_qs));
    QCOMPARE(row(u"jp"_qs, u"LinkBuy"_qs), u"404 Not Found | "_qs + dead);
    QCOMPARE(row(u"de"_qs, u"LinkUpdated"_qs),
             u"200 OK after 2 redirects | "_qs + server.url(u"/ok?from=chain"_qs));
    QCOMPARE(row(u"en"_qs, u"LinkSupport"_qs), u"not checked (mailto) | mailto:help@example.com"_qs);
    QCOMPARE(row(u"en"_qs, u"LinkPrivacyPolicy"_qs), u"no address | -"_qs);

    QVERIFY2(lines.contains(u"jp/LinkBuy: error: "_qs + dead + u" answers 404 Not Found [dead-link]"_qs),
             qPrintable(result.out));
    // Nine is three languages times three web links. The mailto links and those without an address
    // are not counted as checked.
    QVERIFY2(lines.contains(u"1 error, 0 notes; 9 links checked at 4 addresses"_qs),
             qPrintable(result.out));
    // Standard error is no terminal here: no progress line.
    QCOMPARE(result.err, QString());
}

// The same findings as workflow annotations and as a SARIF log, located in
// the string file that holds the link; the bundle's path holds what the
// annotations' properties must encode.
void tst_OkelInspectCheck::reportForms()
{
#if defined(Q_OS_WIN)
    // A file name on Windows cannot contain a colon, so that character is tried elsewhere only.
    const QString name = u"Forms,100%.app"_qs;
#else
    const QString name = u"Forms:a,100%.app"_qs;
#endif
    const QString dead = server.url(u"/gone?page=buy"_qs);
    const QString bundle = writeBundle(name, { { u"en"_qs, { u"\"BuyURL\" = \"%1\";"_qs.arg(dead) } } });
    QVERIFY(!bundle.isEmpty());
    const QString stringsFile = bundle + u"/Contents/Resources/en.lproj/InfoPlist.strings"_qs;
    // The percent sign has to be replaced first; otherwise the %3A made from a colon would become
    // %253A. Forms:a,100%.app turns into Forms%3Aa%2C100%25.app. The copy keeps stringsFile itself
    // unchanged for the SARIF check.
    const QString encodedFile = QString(stringsFile).replace(u'%', u"%25"_qs)
                                        .replace(u':', u"%3A"_qs).replace(u',', u"%2C"_qs);

    ToolRun result = check(bundle, { u"--format"_qs, u"github"_qs, u"--language"_qs, u"en"_qs });
    QCOMPARE(result.exitCode, 1);
    // The file property has colons and commas encoded, while the message after the second pair of
    // colons needs only the percent sign done. Both values go in through a single arg call: with
    // two calls, the %2C in the file name would be taken for the marker %2.
    QCOMPARE(result.out.split(u'\n', Qt::SkipEmptyParts),
             QStringList({ u"::error file=%1,title=dead-link::en/LinkBuy: %2 answers 404 Not Found"_qs
                                   .arg(encodedFile, QString(dead).replace(u'%', u"%25"_qs)),
                           u"1 error, 0 notes; 1 link checked at 1 address"_qs }));

    result = check(bundle, { u"--format"_qs, u"sarif"_qs, u"--language"_qs, u"en"_qs });
    QCOMPARE(result.exitCode, 1);
    QJsonObject run;
    QStringList ruleIds;
    QString fault;
    QVERIFY2(readSarifRun(result.out, &run, &ruleIds, &fault), qPrintable(fault));
    // The log describes rules that had no finding in this run too; no-links is the example.
    QVERIFY2(ruleIds.contains(u"dead-link"_qs) && ruleIds.contains(u"no-links"_qs),
             qPrintable(ruleIds.join(u' ')));
    const QJsonArray results = run.value(u"results").toArray();
    QCOMPARE(results.size(), 1);
    const QJsonObject finding = results.at(0).toObject();
    QCOMPARE(finding.value(u"ruleId").toString(), u"dead-link"_qs);
    // ruleIndex has to point at the same rule that ruleId names, by its place in the list of
    // rules.
    QCOMPARE(ruleIds.at(finding.value(u"ruleIndex").toInt()), u"dead-link"_qs);
    QCOMPARE(finding.value(u"level").toString(), u"error"_qs);
    QCOMPARE(finding[u"message"][u"text"].toString(), u"en/LinkBuy: "_qs + dead + u" answers 404 Not Found"_qs);
    const QString uri = finding[u"locations"][0][u"physicalLocation"][u"artifactLocation"][u"uri"].toString();
    // Strict mode rejects a stray percent sign, so the name with 100% in it passes only if it was
    // encoded properly. Turning the URL back into a path then has to give the very same file.
    const QUrl url(uri, QUrl::StrictMode);
    QVERIFY2(url.isValid() && url.isLocalFile(), qPrintable(uri));
    QCOMPARE(url.toLocalFile(), stringsFile);
}

// On a terminal, one line on standard error, rewritten in place as links are
// checked and blanked at the end; standard output is left to the report.
void tst_OkelInspectCheck::progressOnTerminal()
{
#if !defined(Q_OS_UNIX)
    QSKIP("the test's terminal is a POSIX pseudo-terminal");
#else
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // The guards close the descriptors on every way out, including the early return of a failing
    // QVERIFY.
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    // Both calls have to succeed before the other end of the pair can be opened.
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    const int terminal = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    // This end stays open until the test returns, so the last drain can still read what the tool
    // wrote after the tool itself has gone.
    const auto closeTerminal = qScopeGuard([terminal] { ::close(terminal); });
    // Without this, drain would block in read as soon as the terminal was empty, and with it the
    // event loop that serves the requests.
    QVERIFY(::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK) == 0);

    // Read as it comes: a full terminal buffer would stop the tool.
    QByteArray shown;
    auto drain = [master, &shown] {
        char buffer[4096];
        // The bound keeps one call from holding the event loop for ever; what is left raises the
        // notifier again.
        for (int i = 0; i < 1000; ++i) {
            const ssize_t size = ::read(master, buffer, sizeof buffer);
            if (size <= 0)
                break;
            shown.append(buffer, size);
        }
    };
    QSocketNotifier notifier(master, QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, this, drain);

    // The child's standard error is replaced by the terminal after QProcess has set up its pipe,
    // so the tool sees a terminal there while its report still goes to the pipe.
    const ToolRun result = check(sharedBundle, {}, [terminal] { ::dup2(terminal, STDERR_FILENO); });
    // Picks up bytes that arrived after check had left its event loop.
    drain();
    QCOMPARE(result.exitCode, 1);
    QVERIFY(!result.out.contains(u"failing"_qs));

    const QByteArray last = "checked 9 of 9, 1 failing";
    QVERIFY2(shown.startsWith("\rchecked 0 of 9, 0 failing"), shown.constData());
    QVERIFY2(shown.contains("\r" + last), shown.constData());
    // The line is wiped with as many spaces as it had characters, 25 here, between two carriage
    // returns, which leaves the cursor at the start of an empty line.
    QVERIFY2(shown.endsWith('\r' + QByteArray(last.size(), ' ') + '\r'), shown.constData());
    QVERIFY(!shown.contains('\n'));
#endif
}

void tst_OkelInspectCheck::exitCodeWithoutDeadLinks_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Both forms leave out jp, the only language with a dead page.
    QTest::newRow("comma-separated") << QStringList { u"--language"_qs, u"en,de"_qs };
    QTest::newRow("repeated") << QStringList { u"--language"_qs, u"de"_qs, u"--language"_qs, u"en"_qs };
    // Not cut to whole seconds: half a second is plenty on loopback.
    QTest::newRow("a timeout of half a second")
            << QStringList { u"--language"_qs, u"en,de"_qs, u"--timeout"_qs, u"0.5"_qs };
}

// The mailto address is never requested, and changes nothing.
void tst_OkelInspectCheck::exitCodeWithoutDeadLinks()
{
    QFETCH(QStringList, arguments);
    const ToolRun result = check(sharedBundle, arguments + QStringList { u"--json"_qs });
    QCOMPARE(result.exitCode, 0);
    const QJsonObject root = parseJson(result.out);
    QCOMPARE(root.value(u"errors").toInt(), 0);
    // The installed, buy and updated pages. The server counts five requests below, because the
    // updated page takes two more steps through its redirects.
    QCOMPARE(root.value(u"requests").toArray().size(), 3);
    QCOMPARE(root.value(u"unchecked").toArray().size(), 1);
    QCOMPARE(server.requests.size(), 5);
}

void tst_OkelInspectCheck::parallelWithinHostLimit_data()
{
    QTest::addColumn<int>("silent");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("boundMs"); // one after the other, they would take silent * 1000

    // Six waits of 1 second, three at a time, take about 2 seconds; six at a time take about 1.
    // The bounds leave room for a slow machine and stay below the 6 seconds of a run without
    // parallel requests.
    QTest::newRow("3 at once") << 6 << 3 << 4500;
    QTest::newRow("6 at once") << 6 << 6 << 3500;
}

void tst_OkelInspectCheck::parallelWithinHostLimit()
{
    QFETCH(int, silent);
    QFETCH(int, jobs);
    QFETCH(int, boundMs);

    static const char *const keys[] = { "InstallURL", "UpdateURL", "HomeURL", "ProductURL",
                                        "BuyURL", "RegisterURL", "GuideURL", "HelpOnlineURL" };
    QStringList entries;
    for (int i = 0; i < 8; ++i) {
        // The first links, as many as silent says, get no answer, and the rest answer at once. The
        // differing n keeps all eight addresses distinct, so that none are merged into one
        // request.
        entries.append(QStringLiteral("\"%1\" = \"%2\";")
                               .arg(QLatin1String(keys[i]),
                                    server.url((i < silent ? QStringLiteral("/silent?n=%1")
                                                           : QStringLiteral("/ok?n=%1")).arg(i))));
    }
    // The job count is part of the name, so the two rows write separate bundles.
    const QString bundle = writeBundle(u"Parallel%1.app"_qs.arg(jobs), { { u"en"_qs, entries } });
    QVERIFY(!bundle.isEmpty());
    const ToolRun result = check(bundle, { u"--json"_qs, u"--timeout"_qs, u"1"_qs, u"--jobs"_qs,
                                           QString::number(jobs) });
    QCOMPARE(result.exitCode, 1);
    const QJsonObject root = parseJson(result.out);
    int timeouts = 0;
    for (const QJsonValue &value : root.value(u"requests").toArray())
        timeouts += value.toObject().value(u"outcome").toString() == u"timeout";
    QCOMPARE(timeouts, silent);

    // The silent requests are held for a whole second each, so the server
    // sees as many at once as the limit lets through. When the client gives
    // one up, Qt closes its connection on its own network thread, and the
    // request started in its place may reach this server before that close
    // does; so one more may show at such a moment, never two (without the
    // limit all eight would).
    QVERIFY2(server.maxOpen >= jobs && server.maxOpen <= jobs + 1,
             qPrintable(u"%1 at once"_qs.arg(server.maxOpen)));
    QVERIFY(server.firstSilent >= 0 && server.lastSilentGone >= server.firstSilent);
    // Measured from the arrival of the first silent request to the end of the last, so that
    // process start and report writing stay out of it.
    const qint64 span = server.lastSilentGone - server.firstSilent;
    QVERIFY2(span < boundMs, qPrintable(u"%1 ms"_qs.arg(span)));
}

// A language whose file lies in a folder no code reads: the bundle's fault,
// named on its Resources folder with the folder the dealer reads.
void tst_OkelInspectCheck::noLinks()
{
    // zh_CN does hold a valid link, so the finding can only come from the folder's name and not
    // from an empty file.
    const QString bundle = writeBundle(u"Misnamed.app"_qs, {
        { u"en"_qs, { u"\"pid\" = \"1\";"_qs } },
        { u"zh_CN"_qs, { u"\"pid\" = \"1\";"_qs, u"\"BuyURL\" = \"%1\";"_qs.arg(server.url(u"/ok?pid=1"_qs)) } },
    });
    QVERIFY(!bundle.isEmpty());
    const ToolRun result = check(bundle, { u"--json"_qs, u"--language"_qs, u"cn"_qs });
    QCOMPARE(result.exitCode, 1);
    const QJsonArray findings = parseJson(result.out).value(u"findings").toArray();
    QCOMPARE(findingNames(parseJson(result.out)),
             QStringList({ u"cn error missing-language"_qs,
                           bundle + u"/Contents/Resources error no-links"_qs }));
    QCOMPARE(findings.at(1).toObject().value(u"message").toString(),
             u"no link of cn has an address; the bundle dealer reads zh-Hans.lproj/InfoPlist.strings "
             "for \"cn\", which "_qs + bundle + u"/Contents/Resources does not hold; zh_CN.lproj is "
             "there, which no language code reads"_qs);
}

void tst_OkelInspectCheck::list()
{
    // Only addresses are listed and nothing is requested, so the exit code is 0 although jp's buy
    // page is dead.
    ToolRun result = check(sharedBundle, { u"--list"_qs, u"--language"_qs, u"en,jp"_qs });
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(server.requests, QStringList());
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    // Addresses stand in the order in which they first occur, en before jp. That is why jp's own
    // buy page comes last, after the mailto address.
    QCOMPARE(lines, QStringList({
        server.url(u"/ok?page=installed"_qs) + u"\ten/LinkInstalled, jp/LinkInstalled"_qs,
        server.url(u"/chain?page=updated"_qs) + u"\ten/LinkUpdated, jp/LinkUpdated"_qs,
        server.url(u"/ok?page=buy"_qs) + u"\ten/LinkBuy"_qs,
        u"mailto:help@example.com\ten/LinkSupport, jp/LinkSupport"_qs,
        server.url(u"/gone?page=buy"_qs) + u"\tjp/LinkBuy"_qs,
    }));

    result = check(sharedBundle, { u"--list"_qs, u"--json"_qs, u"--other"_qs, u"UpgradeURL"_qs });
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(server.requests, QStringList());
    const QJsonArray addresses = parseJson(result.out).value(u"addresses").toArray();
    // The bundle has no UpgradeURL, so asking for it adds no address: four web pages and the
    // mailto address remain.
    QCOMPARE(addresses.size(), 5);
    QCOMPARE(linkNames(addresses.at(0).toObject().value(u"links").toArray()),
             QStringList({ u"de/LinkInstalled"_qs, u"en/LinkInstalled"_qs, u"jp/LinkInstalled"_qs }));
}

namespace {

// Every folder the dealer reads, and every link key: 21 x 14 links.
const char *const allFolders[] = { "zh-Hans", "zh-Hant", "en", "ar", "fr", "es", "pt",
                                   "ko", "it", "ru", "ja", "de", "tr", "nl",
                                   "id", "hi", "th", "my", "se", "cz", "vi" };
// With one line for each of these in every folder, no two of the 294 links share an address.
const char *const allLinkKeys[] = { "InstallURL", "UpdateURL", "HomeURL", "ProductURL",
                                    "BuyURL", "RegisterURL", "GuideURL", "HelpOnlineURL",
                                    "CustomerServiceURL", "RegisterQueryURL", "OrderFaqURL",
                                    "AccountCenterURL", "TermsServiceURL", "PrivacyPolicyURL" };

} // namespace

void tst_OkelInspectCheck::manyAddresses_data()
{
    QTest::addColumn<int>("hosts");
    QTest::addColumn<int>("descriptors"); // the tool's limit; 0 leaves it as it is

    QTest::newRow("294 addresses on one host") << 1 << 0;
    // Without a cap over all hosts, four requests to each would want more
    // descriptors than there are; kept-alive connections, too.
    QTest::newRow("294 hosts under a limit of 64 descriptors") << 294 << 64;
}

// Every distinct address is requested once and answers, however many there
// are on one host and however many hosts.
void tst_OkelInspectCheck::manyAddresses()
{
    QFETCH(int, hosts);
    QFETCH(int, descriptors);
#if !defined(Q_OS_UNIX)
    // Skipped and not run without the limit, since the row would then show nothing about
    // descriptors.
    if (descriptors > 0)
        QSKIP("the descriptor limit is a Unix one");
#endif
    QMap<QString, QStringList> entries;
    int n = 0;
    for (const char *folder : allFolders) {
        // operator[] creates the folder's entry on first use, and the reference is used only while
        // no other entry is added.
        QStringList &lines = entries[QString::fromLatin1(folder)];
        lines.append(QStringLiteral("\"pid\" = \"1\";"));
        for (const char *key : allLinkKeys) {
            const QString target = QStringLiteral("/keepalive?n=%1").arg(n);
            // n runs from 0 to 293, so with 294 hosts each address gets a port of its own. These
            // listening sockets belong to the test process, which the child's limit does not
            // touch.
            const QString url = hosts == 1 ? server.url(target)
                                           : server.urlOnOtherPort(size_t(n % hosts), target);
            QVERIFY(!url.isEmpty());
            lines.append(QStringLiteral("\"%1\" = \"%2\";").arg(QLatin1String(key), url));
            ++n;
        }
    }
    const QString bundle = writeBundle(u"Many%1.app"_qs.arg(hosts), entries);
    QVERIFY(!bundle.isEmpty());
    const ToolRun result = check(bundle, { u"--json"_qs }, [descriptors] {
#if defined(Q_OS_UNIX)
        if (descriptors > 0) {
            // Soft and hard limit are both lowered, so that the tool cannot raise its own limit
            // again.
            const struct rlimit limit { rlim_t(descriptors), rlim_t(descriptors) };
            // _exit leaves the forked child without running the test's own exit handlers. The test
            // then sees 111, where it expects 0, and fails instead of passing without the limit.
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(111);
        }
#else
        Q_UNUSED(descriptors);
#endif
    });
    QVERIFY2(result.exitCode == 0, qPrintable(result.out.left(3000) + result.err));
    const QJsonArray requests = parseJson(result.out).value(u"requests").toArray();
    QCOMPARE(requests.size(), n);
    for (const QJsonValue &request : requests)
        QVERIFY2(request.toObject().value(u"ok").toBool(), qPrintable(request.toObject().value(u"detail").toString()));
    // Qt sends a request again when a kept-alive connection closes under it,
    // as browsers do; on a loaded machine one such race shows as a repeat.
    QCOMPARE(QSet<QString>(server.requests.cbegin(), server.requests.cend()).size(), n);
    QVERIFY2(server.requests.size() <= n + 2, qPrintable(QString::number(server.requests.size())));
}

// What a server sends is quoted short, however long it is: a reason phrase
// of 200,000 characters for 21 languages, a redirect to an address of 60,000.
void tst_OkelInspectCheck::boundedOutput()
{
    QMap<QString, QStringList> entries;
    for (const char *folder : allFolders) {
        // All 21 folders give the same two addresses, so one server text belongs to 21 links and
        // would be multiplied in the output if it were quoted in full for each.
        entries[QString::fromLatin1(folder)] = {
            QStringLiteral("\"pid\" = \"1\";"),
            QStringLiteral("\"BuyURL\" = \"%1\";").arg(server.url(u"/longreason?pid=1"_qs)),
            QStringLiteral("\"HomeURL\" = \"%1\";").arg(server.url(u"/longlocation?pid=1"_qs)),
        };
    }
    const QString bundle = writeBundle(u"Long.app"_qs, entries);
    QVERIFY(!bundle.isEmpty());
    for (const QStringList &arguments : { QStringList(), QStringList { u"--json"_qs } }) {
        const ToolRun result = check(bundle, arguments);
        QVERIFY2(result.exitCode == 1, qPrintable(result.out.left(3000) + result.err));
        // 21 x 14 rows or links, a few findings, and a line or two of the
        // server's text each: tens of kilobytes, not megabytes.
        QVERIFY2(result.out.size() < 64 * 1024, qPrintable(QString::number(result.out.size())));
        // Exactly 100 characters of the reason and then three dots: the line after next makes sure
        // that a 101st never gets through.
        const QString cut = QString(100, u'r') + u"..."_qs;
        QVERIFY(result.out.contains(cut));
        QVERIFY(!result.out.contains(QString(101, u'r')));
        // The redirect's address must still be recognisable by its beginning, yet must not run to
        // more than 100 of its letters.
        QVERIFY2(result.out.contains(u"/ok?"_qs + QString(60, u'a')), qPrintable(result.out.left(2000)));
        QVERIFY(!result.out.contains(QString(101, u'a')));
    }
}

// A report lost on a full disk fails the run, whatever the links gave.
void tst_OkelInspectCheck::outputLost_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("check") << QStringList();
    QTest::newRow("check --json") << QStringList({ u"--json"_qs });
    QTest::newRow("check --list") << QStringList({ u"--list"_qs });
}

void tst_OkelInspectCheck::outputLost()
{
    QFETCH(QStringList, arguments);
#if defined(Q_OS_LINUX)
    const ToolRun result = check(sharedBundle, arguments + QStringList({ u"--language"_qs, u"en"_qs }), [] {
        // Every write to /dev/full fails as if the disk had no space left. O_CLOEXEC closes the
        // extra descriptor when the tool is executed, while the copy made by dup2 stays open as
        // its standard output.
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0)
            ::_exit(111);
    });
    // The English links alone would give 0, as exitCodeWithoutDeadLinks shows for en and de, so
    // the 2 comes from the failed write.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(u"okel-inspect: cannot write the output: No space left on device"_qs),
             qPrintable(result.err));
#else
    Q_UNUSED(arguments);
    QSKIP("/dev/full is Linux's");
#endif
}

void tst_OkelInspectCheck::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("no jobs") << QStringList { u"--jobs"_qs, u"0"_qs } << u"--jobs"_qs;
    // Six is the largest number accepted; parallelWithinHostLimit runs with it.
    QTest::newRow("more jobs than connections")
            << QStringList { u"--jobs"_qs, u"7"_qs } << u"--jobs"_qs;
    QTest::newRow("zero timeout") << QStringList { u"--timeout"_qs, u"0"_qs } << u"--timeout"_qs;
    QTest::newRow("timeout in words") << QStringList { u"--timeout"_qs, u"ten"_qs } << u"--timeout"_qs;
    // The list is split at the comma, and the message names only the part that is not a code.
    QTest::newRow("not a language") << QStringList { u"--language"_qs, u"en,english"_qs }
                                    << u"english is not a language code"_qs;
    QTest::newRow("unknown option") << QStringList { u"--fast"_qs } << u"fast"_qs;
    QTest::newRow("an argument") << QStringList { u"LinkBuy"_qs } << u"unexpected argument LinkBuy"_qs;
    QTest::newRow("unknown form") << QStringList { u"--format"_qs, u"xml"_qs }
                                  << u"--format takes text, json, github or sarif, not xml"_qs;
    QTest::newRow("--json against another form")
            << QStringList { u"--json"_qs, u"--format"_qs, u"github"_qs } << u"--json is --format json"_qs;
}

void tst_OkelInspectCheck::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const ToolRun result = check(sharedBundle, arguments);
    // 2 keeps a wrong command line apart from 1, which stands for dead links found.
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    const QStringList lines = result.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(u"okel-inspect check: ") && lines.first().contains(message),
             qPrintable(lines.first()));
    // A wrong option is refused before any link is requested. The list is that of this very run,
    // since check resets the server first.
    QCOMPARE(server.requests, QStringList());
}

void tst_OkelInspectCheck::help()
{
    // Started directly and not through check, as the help needs neither a bundle nor the server.
    const ToolRun result = runTool(QStringLiteral(OKEL_INSPECT), { u"help"_qs, u"check"_qs });
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.startsWith(u"Usage: okel-inspect check [options]"), qPrintable(result.out));
    for (const char *option : { "--jobs", "--timeout", "--list", "--json", "--language", "--other" })
        QVERIFY2(result.out.contains(QLatin1String(option)), option);
}

// Gives the test a QCoreApplication, enough for the event loop, sockets and processes, so that it
// runs without a display. The include after it brings in the meta-object code that Q_OBJECT needs
// for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_OkelInspectCheck)
#include "tst_okelinspectcheck.moc"
