/*
 * Checks many addresses at once from a single event loop: Runner makes a job for each, schedule()
 * starts those whose host has a free slot, start() sends one request, and handle() judges its end.
 * A refused HEAD or a redirect puts the job back in the queue; anything else completes its result.
 * Every finished reply gives its slot back and leads to schedule() again, until the count of
 * finished results stops the loop. The callbacks run on the thread that called run(), which blocks
 * meanwhile, so the shared counts and lists need no lock.
 */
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

#include <deque>
#include <memory>

namespace LinkCheck {

namespace {

// Slots are counted per host and port, as the network layer keeps its
// connections.
QString hostKey(const QUrl &url)
{
    // An https address without a port and one that names 443 get the same key, and so share their
    // slots.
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
    // Once set, it outweighs a later timeout or error, since handle() looks at it first.
    bool answered = false;
    int status = 0;
    QString reason;
    QByteArray location;
    // Tells the timer's abort() from other failures; by the reply's error alone it would be a
    // plain network error.
    bool timedOut = false;
    QString tlsError;
};

class Runner
{
public:
    Runner(const QList<QUrl> &urls, const Options &given, const Progress &report)
        : options(given), progress(report), results(urls.size())
    {
        for (qsizetype i = 0; i < urls.size(); ++i) {
            // The address counts as visited from the start, so a redirect straight back to it is a
            // loop. push_back() on a deque leaves the earlier jobs in place, which keeps the
            // pointers in waiting valid.
            jobs.push_back({ i, urls.at(i), false, { visitKey(urls.at(i)) }, {} });
            waiting.append(&jobs.back());
        }
    }

    QList<Result> exec()
    {
        schedule();
        // With no addresses nothing would ever call quit(), so the loop must not be entered.
        if (finished < results.size())
            loop.exec();
        return results;
    }

private:
    struct Job
    {
        qsizetype index;
        QUrl url; // of the next request
        bool get; // the server refused HEAD: GET from then on
        QSet<QString> visited;
        QElapsedTimer clock;
    };

    void schedule()
    {
        // i moves on only past a job that stays, as removeAt() shifts the next one to i. With four
        // slots, six addresses on one host and a seventh on another, four start, two are stepped
        // over and the seventh starts in the same pass.
        for (qsizetype i = 0; i < waiting.size();) {
            Job *job = waiting.at(i);
            int &count = running[hostKey(job->url)];
            if (count < options.jobsPerHost) {
                ++count;
                waiting.removeAt(i);
                start(job);
            } else {
                ++i;
            }
        }
    }

    void start(Job *job)
    {
        // An address's time runs from its first request, not while it waits.
        if (!job->clock.isValid())
            job->clock.start();
        QNetworkRequest request(job->url);
        // Redirects are followed here, to see loops and report each hop.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
        request.setRawHeader("Accept", "*/*");
        QNetworkReply *reply = job->get ? manager.get(request) : manager.head(request);
        const auto hop = std::make_shared<Hop>();
        const QString host = hostKey(job->url);

        // Each request gets a full timeoutMs of its own: at 10000, an address with one redirect
        // may take 20 seconds. As the reply's child, the timer goes when the reply does.
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [reply, hop] {
            // Set before abort(), which can emit finished() before it returns and so reach
            // handle() at once.
            hop->timedOut = true;
            reply->abort();
        });
        timer->start(options.timeoutMs);

        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, hop, job] {
            // The signal may come more than once; the first that brings a status counts. The abort
            // is queued so that it runs after the reply is done emitting, and the error it causes
            // is ignored because the hop is already answered.
            if (hop->answered || !readAnswer(reply, hop.get()))
                return;
            // The status line is all the check needs; the page is not read.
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
        // The slot is freed and the job judged before schedule() runs, so a job that again() put
        // in front can take that slot. The reply is still emitting here, hence deleteLater().
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, hop, job, host] {
            --running[host];
            reply->deleteLater();
            if (!hop->answered)
                readAnswer(reply, hop.get());
            handle(job, *hop, reply);
            schedule();
        });
    }

    static bool readAnswer(QNetworkReply *reply, Hop *hop)
    {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return false;
        hop->answered = true;
        hop->status = status.toInt();
        hop->reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        hop->location = reply->rawHeader("Location");
        return true;
    }

    void handle(Job *job, const Hop &hop, QNetworkReply *reply)
    {
        Result &result = results[job->index];
        result.finalUrl = job->url;
        result.usedGet = job->get;
        if (hop.answered) {
            result.outcome = Outcome::Answered;
            result.status = hop.status;
            result.reason = hop.reason;
            // The same address is asked again with GET, which does not count as a redirect. A 405
            // to the GET itself is final.
            if (!job->get && (hop.status == 405 || hop.status == 501)) {
                job->get = true;
                again(job);
                return;
            }
            if (isRedirect(hop.status) && !hop.location.isEmpty()) {
                // Location may be relative: "/new" keeps the scheme and host of the address that
                // sent it.
                const QUrl next = job->url.resolved(
                        QUrl(QString::fromUtf8(hop.location), QUrl::TolerantMode));
                if (!isWeb(next)) {
                    // Left as the 3xx answer it is: not a page that answers.
                    result.detail = next.toString();
                } else if (job->visited.contains(visitKey(next))) {
                    result.outcome = Outcome::RedirectLoop;
                    result.detail = next.toString();
                } else if (result.redirects >= maxRedirects) {
                    // Ten redirects are followed; the eleventh ends here.
                    result.outcome = Outcome::TooManyRedirects;
                } else {
                    ++result.redirects;
                    job->visited.insert(visitKey(next));
                    job->url = next;
                    again(job);
                    return;
                }
            }
        } else if (hop.timedOut) {
            result.outcome = Outcome::Timeout;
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
                // A failure under another error code still counts as TLS when sslErrors had left a
                // text.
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
        // quit() takes effect once control is back in the loop, so the schedule() after this call
        // still runs, on an empty queue.
        if (finished == results.size())
            loop.quit();
    }

    // The next hop goes first, so that an address's chain is not kept
    // waiting behind every other address.
    void again(Job *job) { waiting.prepend(job); }

    const Options options;
    const Progress progress;
    QNetworkAccessManager manager;
    QEventLoop loop;
    std::deque<Job> jobs; // stable addresses for the lambdas
    QList<Job *> waiting;
    QHash<QString, int> running;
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
    // There is no default label, so a compiler can warn when an Outcome is added without a name.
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
    case Outcome::NetworkError:
        break;
    }
    return QStringLiteral("network-error");
}

} // namespace LinkCheck
