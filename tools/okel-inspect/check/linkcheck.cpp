#include "linkcheck_p.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <deque>
#include <memory>

#if defined(Q_OS_UNIX)
#  include <sys/resource.h>
#endif

namespace LinkCheck {

namespace {

// Slots are counted per host and port, as the network layer keeps its
// connections.
QString hostKey(const QUrl &url)
{
    const int defaultPort = url.scheme() == u"https" ? 443 : 80;
    return url.host().toLower() + u':' + QString::number(url.port(defaultPort));
}

// A fragment never reaches the server, so it cannot tell two hops apart.
QString visitKey(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWeb(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
            && (url.scheme() == u"http" || url.scheme() == u"https");
}

// What one request (one hop of an address) saw before it finished.
struct Hop
{
    bool answered = false;
    int status = 0;
    QString reason;
    QByteArray location;
    bool timedOut = false;
    bool headersTooLarge = false;
    QString tlsError;
};

// The reason phrase is the server's free text: kept short, whatever it sent.
QString shortReason(const QString &reason)
{
    if (reason.size() <= maxReasonLength)
        return reason;
    qsizetype cut = maxReasonLength;
    if (reason.at(cut - 1).isHighSurrogate())
        --cut;
    return reason.first(cut) + QStringLiteral("...");
}

// How long a connection may stay open after its host's last request: Qt
// closes an idle one 10 ms after it is released, on its own network thread.
constexpr int lingerMs = 100;

int runningLimit(const Options &options)
{
    if (options.maxRunning > 0)
        return options.maxRunning;
    int limit = maxRunning;
#if defined(Q_OS_UNIX)
    // A quarter of the descriptors: the rest stay for the plug-in, Qt and
    // the connections being closed.
    struct rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        limit = int(std::clamp<rlim_t>(files.rlim_cur / 4, 1, rlim_t(maxRunning)));
#endif
    return limit;
}

class Runner
{
public:
    Runner(const QList<QUrl> &urls, const Options &given, const Progress &report)
        : options(given), progress(report), limit(runningLimit(given)), results(urls.size())
    {
        for (qsizetype i = 0; i < urls.size(); ++i) {
            const QUrl &url = urls.at(i);
            jobs.push_back({ i, url, hostKey(url), false, { visitKey(url) }, {} });
            enqueue(&jobs.back(), false);
        }
    }

    ~Runner()
    {
        // Headers that never end keep Qt's network thread reading, a byte at
        // a time, after their request was aborted, and the manager's
        // destructor would wait seconds for it: after a timeout the manager
        // is kept to the end of the process instead.
        if (timedOut) {
            static QList<QNetworkAccessManager *> kept;
            kept.append(manager.release());
        }
    }

    QList<Result> exec()
    {
        schedule();
        if (finished < results.size())
            loop.exec();
        return results;
    }

private:
    struct Job
    {
        qsizetype index;
        QUrl url; // of the next request
        QString host; // hostKey(url)
        bool get; // the server refused HEAD: GET from then on
        QSet<QString> visited;
        QElapsedTimer clock;
    };

    // The jobs waiting for one host. A host is on the ready list while it
    // has a job waiting and a slot free, so each step takes the next job of
    // the next such host, however many wait.
    struct Host
    {
        std::deque<Job *> waiting;
        int running = 0;
        bool ready = false;
    };

    void enqueue(Job *job, bool first)
    {
        Host &host = hosts[job->host];
        if (first)
            host.waiting.push_front(job);
        else
            host.waiting.push_back(job);
        markReady(job->host, host, first);
    }

    void markReady(const QString &key, Host &host, bool first)
    {
        if (host.ready || host.waiting.empty() || host.running >= options.jobsPerHost)
            return;
        host.ready = true;
        if (first)
            ready.push_front(key);
        else
            ready.push_back(key);
    }

    void schedule()
    {
        while (active < limit && !ready.empty()) {
            const QString key = ready.front();
            ready.pop_front();
            Host &host = hosts[key];
            host.ready = false;
            if (host.waiting.empty() || host.running >= options.jobsPerHost)
                continue;
            Job *job = host.waiting.front();
            host.waiting.pop_front();
            ++host.running;
            ++active;
            // Round the hosts, so that one with many addresses does not hold up the rest.
            markReady(key, host, false);
            start(job);
        }
    }

    void start(Job *job)
    {
        // An address's time runs from its first request, not while it waits,
        // and holds for all its redirects together.
        if (!job->clock.isValid())
            job->clock.start();
        QNetworkRequest request(job->url);
        // Redirects are followed here, to see loops and report each hop.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        // An idle connection is closed at once: kept alive, each would hold a
        // descriptor past the cap on running requests.
        request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
        request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
        request.setRawHeader("Accept", "*/*");
        QNetworkReply *reply = job->get ? manager->get(request) : manager->head(request);
        // Before the event loop runs again: what arrives of the page past this
        // stays in the socket until the request is ended.
        reply->setReadBufferSize(readBufferBytes);
        const auto hop = std::make_shared<Hop>();
        const QString host = job->host;

        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [reply, hop] {
            hop->timedOut = true;
            reply->abort();
        });
        timer->start(int(std::max<qint64>(0, options.timeoutMs - job->clock.elapsed())));

        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, hop, job] {
            if (hop->answered || !readAnswer(reply, hop.get()))
                return;
            // The status line is all the check needs; the page is not read.
            // An answer to HEAD has none, and ends by itself: aborted, Qt
            // would warn of the server's close that follows.
            if (job->get)
                QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        });
#if QT_CONFIG(ssl)
        QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                         [hop](const QList<QSslError> &errors) {
                             if (!errors.isEmpty() && hop->tlsError.isEmpty())
                                 hop->tlsError = errors.first().errorString();
                         });
#endif
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, hop, job, host] {
            --hosts[host].running;
            reply->deleteLater();
            if (!hop->answered)
                readAnswer(reply, hop.get());
            handle(job, *hop, reply);
            Host &from = hosts[host];
            markReady(host, from, false);
            if (from.running == 0 && from.waiting.empty()) {
                // The host's connection stays open until Qt's cache lets it
                // go, a few milliseconds on: its descriptor counts until then.
                QTimer::singleShot(lingerMs, &lingering, [this] {
                    --active;
                    schedule();
                });
            } else {
                // Its next request takes the same connection.
                --active;
            }
            schedule();
        });
    }

    static bool readAnswer(QNetworkReply *reply, Hop *hop)
    {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return false;
        hop->answered = true;
        // Qt drops every header of an answer whose headers pass its own
        // limits (100 fields, 100 KiB in one, 256 KiB in all), so an answer
        // without any counts as one whose headers are too large: every real
        // server sends some.
        const QList<QNetworkReply::RawHeaderPair> &headers = reply->rawHeaderPairs();
        qsizetype headerBytes = 0;
        for (const QNetworkReply::RawHeaderPair &header : headers)
            headerBytes += header.first.size() + header.second.size() + 4; // ": ", CRLF
        if (headers.isEmpty() || headerBytes > maxHeaderBytes) {
            hop->headersTooLarge = true;
            return true;
        }
        hop->status = status.toInt();
        hop->reason = shortReason(
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        hop->location = reply->rawHeader("Location");
        return true;
    }

    void handle(Job *job, const Hop &hop, QNetworkReply *reply)
    {
        Result &result = results[job->index];
        result.finalUrl = job->url;
        result.usedGet = job->get;
        if (hop.headersTooLarge) {
            result.outcome = Outcome::HeadersTooLarge;
            result.status = 0;
            result.reason.clear();
        } else if (hop.answered) {
            result.outcome = Outcome::Answered;
            result.status = hop.status;
            result.reason = hop.reason;
            if (!job->get && (hop.status == 405 || hop.status == 501)) {
                job->get = true;
                again(job);
                return;
            }
            if (isRedirect(hop.status) && !hop.location.isEmpty()) {
                const QUrl next = job->url.resolved(
                        QUrl(QString::fromUtf8(hop.location), QUrl::TolerantMode));
                if (!isWeb(next)) {
                    // Left as the 3xx answer it is: not a page that answers.
                    result.detail = next.toString();
                } else if (job->visited.contains(visitKey(next))) {
                    result.outcome = Outcome::RedirectLoop;
                    result.detail = next.toString();
                } else if (result.redirects >= maxRedirects) {
                    result.outcome = Outcome::TooManyRedirects;
                } else {
                    ++result.redirects;
                    job->visited.insert(visitKey(next));
                    job->url = next;
                    job->host = hostKey(next);
                    again(job);
                    return;
                }
            }
        } else if (hop.timedOut) {
            result.outcome = Outcome::Timeout;
            timedOut = true;
        } else {
            result.detail = reply->errorString();
            switch (reply->error()) {
            case QNetworkReply::ConnectionRefusedError:
                result.outcome = Outcome::Refused;
                break;
            case QNetworkReply::HostNotFoundError:
                result.outcome = Outcome::NameLookupFailed;
                break;
            case QNetworkReply::RemoteHostClosedError:
                result.outcome = Outcome::Closed;
                break;
            case QNetworkReply::TimeoutError:
                result.outcome = Outcome::Timeout;
                break;
            case QNetworkReply::SslHandshakeFailedError:
                result.outcome = Outcome::TlsError;
                break;
            default:
                result.outcome = hop.tlsError.isEmpty() ? Outcome::NetworkError : Outcome::TlsError;
                break;
            }
            if (result.outcome == Outcome::TlsError && !hop.tlsError.isEmpty())
                result.detail = hop.tlsError;
        }
        result.milliseconds = job->clock.elapsed();
        ++finished;
        if (progress)
            progress(job->index, result);
        if (finished == results.size())
            loop.quit();
    }

    // The next hop goes first, so that an address's chain is not kept
    // waiting behind every other address.
    void again(Job *job) { enqueue(job, true); }

    const Options options;
    const Progress progress;
    const int limit;
    std::unique_ptr<QNetworkAccessManager> manager = std::make_unique<QNetworkAccessManager>();
    QObject lingering; // the timers of lingering connections end with the run
    bool timedOut = false;
    QEventLoop loop;
    std::deque<Job> jobs; // stable addresses for the lambdas
    QHash<QString, Host> hosts;
    std::deque<QString> ready; // hosts with a job waiting and a slot free
    int active = 0;
    QList<Result> results;
    qsizetype finished = 0;
};

} // namespace

QList<Result> run(const QList<QUrl> &urls, const Options &options, const Progress &progress)
{
    // A release pipeline behind a proxy reaches the web as its other tools do,
    // through http_proxy and the like.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    Runner runner(urls, options, progress);
    return runner.exec();
}

QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Answered:
        return QStringLiteral("answered");
    case Outcome::RedirectLoop:
        return QStringLiteral("redirect-loop");
    case Outcome::TooManyRedirects:
        return QStringLiteral("too-many-redirects");
    case Outcome::TlsError:
        return QStringLiteral("tls-error");
    case Outcome::NameLookupFailed:
        return QStringLiteral("name-lookup-failed");
    case Outcome::Refused:
        return QStringLiteral("refused");
    case Outcome::Timeout:
        return QStringLiteral("timeout");
    case Outcome::Closed:
        return QStringLiteral("closed");
    case Outcome::HeadersTooLarge:
        return QStringLiteral("headers-too-large");
    case Outcome::NetworkError:
        break;
    }
    return QStringLiteral("network-error");
}

} // namespace LinkCheck
