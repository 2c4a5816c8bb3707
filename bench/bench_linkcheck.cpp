// okel-inspect check's network part against a server of this program's own on
// loopback, in a thread of its own:
// - the time per address as the number of addresses on one host grows: each
//   step of the scheduling is O(1), so the time per address stays flat from
//   1,000 to 40,000;
// - the peak memory while servers send pages without end: no page is read
//   past its status line, so the peak stays within a few tens of MiB (read,
//   they take gigabytes in seconds);
// - the time a link takes whose headers never end, with a timeout of 1 s:
//   Qt's network thread keeps reading them after the request is aborted,
//   and the check does not wait for it.
#include "linkcheck_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include "peakmemory.h"

#include <benchmark/benchmark.h>


#include <memory>

namespace {

// Answers HEAD and GET at once and keeps the connection, as most servers do;
// /endless refuses HEAD and sends a chunked page without end to GET, as fast
// as the client takes it.
class LoopbackServer : public QObject
{
public:
    quint16 port = 0;

    void listen()
    {
        server = new QTcpServer(this);
        connect(server, &QTcpServer::newConnection, this, &LoopbackServer::accept);
        if (server->listen(QHostAddress::LocalHost))
            port = server->serverPort();
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            auto pending = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, pending] {
                *pending += socket->readAll();
                qsizetype end;
                while ((end = pending->indexOf("\r\n\r\n")) >= 0) {
                    const QByteArray head = pending->left(end);
                    pending->remove(0, end + 4);
                    serve(socket, head);
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    static void serve(QTcpSocket *socket, const QByteArray &head)
    {
        if (head.contains(" /endlessheaders")) {
            socket->write("HTTP/1.1 200 OK\r\n");
            endless(socket, "X-More: " + QByteArray(1000, 'm') + "\r\n");
            return;
        }
        if (!head.contains(" /endless")) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        if (!head.startsWith("GET ")) {
            socket->write("HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        endless(socket, QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n");
    }

    // `piece` again and again, as fast as the client takes it.
    static void endless(QTcpSocket *socket, const QByteArray &piece)
    {
        auto more = [socket, piece] {
            while (socket->state() == QAbstractSocket::ConnectedState
                   && socket->bytesToWrite() < 256 * 1024)
                socket->write(piece);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    QTcpServer *server = nullptr;
};

LoopbackServer *server = nullptr;

LinkCheck::Options options()
{
    LinkCheck::Options options;
    options.jobsPerHost = 4;
    options.timeoutMs = 60000;
    options.userAgent = "bench_linkcheck";
    return options;
}

QList<QUrl> urls(const char *path, qsizetype count)
{
    QList<QUrl> list;
    list.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        list.append(QUrl(QStringLiteral("http://127.0.0.1:%1%2?n=%3")
                                 .arg(server->port).arg(QLatin1String(path)).arg(i)));
    return list;
}

bool allAnswered(const QList<LinkCheck::Result> &results)
{
    return std::all_of(results.cbegin(), results.cend(),
                       [](const LinkCheck::Result &result) { return result.ok(); });
}

void oneHost(benchmark::State &state)
{
    const QList<QUrl> list = urls("/page", state.range(0));
    for (auto _ : state) {
        const QList<LinkCheck::Result> results = LinkCheck::run(list, options(), {});
        if (!allAnswered(results)) {
            state.SkipWithError("an address did not answer");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}


// 20 endless pages at once.
void endlessPages(benchmark::State &state)
{
    const QList<QUrl> list = urls("/endless", 20);
    long growth = 0;
    for (auto _ : state) {
        const long before = resetPeak();
        const QList<LinkCheck::Result> results = LinkCheck::run(list, options(), {});
        growth = std::max(growth, peakKiB() - before);
        if (!allAnswered(results)) {
            state.SkipWithError("an endless page did not answer 200");
            return;
        }
    }
    state.counters["peak_growth_MiB"] = double(growth) / 1024.0;
}

// One link whose headers never end, with a timeout of 1 s.
void endlessHeaders(benchmark::State &state)
{
    LinkCheck::Options timed = options();
    timed.timeoutMs = 1000;
    const QList<QUrl> list = urls("/endlessheaders", 1);
    for (auto _ : state) {
        const QList<LinkCheck::Result> results = LinkCheck::run(list, timed, {});
        if (results.value(0).outcome != LinkCheck::Outcome::Timeout) {
            state.SkipWithError("headers without end did not time out");
            return;
        }
    }
}

} // namespace

BENCHMARK(oneHost)
        ->Name("check/addresses-on-one-host")
        ->Arg(1000)->Arg(10000)->Arg(40000)
        ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(endlessPages)
        ->Name("check/endless-pages/20")
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
// Last: the network thread it leaves reading runs to the end of the process.
BENCHMARK(endlessHeaders)
        ->Name("check/endless-headers/timeout-1s")
        ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    int appArgc = 1;
    QCoreApplication application(appArgc, argv);
    QThread thread;
    auto *loopback = new LoopbackServer;
    loopback->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, loopback, &QObject::deleteLater);
    thread.start();
    QMetaObject::invokeMethod(loopback, &LoopbackServer::listen, Qt::BlockingQueuedConnection);
    server = loopback;

    int status = 1;
    if (server->port != 0) {
        benchmark::Initialize(&argc, argv);
        if (!benchmark::ReportUnrecognizedArguments(argc, argv)) {
            benchmark::RunSpecifiedBenchmarks();
            status = 0;
        }
        benchmark::Shutdown();
    }
    thread.quit();
    thread.wait();
    return status;
}
