#ifndef LINKCHECK_P_H
#define LINKCHECK_P_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

// Asks web servers whether addresses still answer, for okel-inspect check.
namespace LinkCheck {

enum class Outcome {
    Answered, // an HTTP status came; Result::status says which
    RedirectLoop,
    TooManyRedirects,
    TlsError,
    NameLookupFailed,
    Refused,
    Timeout,
    Closed, // the server closed the connection without an answer
    HeadersTooLarge, // the answer's headers total more than maxHeaderBytes
    NetworkError,
};

struct Result
{
    Outcome outcome = Outcome::NetworkError;
    int status = 0; // of the last answer, 0 when none came
    QString reason; // the server's reason phrase, cut to maxReasonLength
    QUrl finalUrl; // the address of the last request
    int redirects = 0;
    bool usedGet = false; // the server refused HEAD
    QString detail; // Qt's text for a network or TLS error; where a redirect led
    qint64 milliseconds = 0;

    // A 2xx answer, after the redirects.
    bool ok() const { return outcome == Outcome::Answered && status >= 200 && status < 300; }
};

// QNetworkAccessManager opens at most six connections to one host and queues
// the rest, where a request's timeout would run while it waits.
constexpr int maxJobsPerHost = 6;
constexpr int maxRedirects = 10;
// Requests at once over every host: each holds a descriptor, and Qt reports
// running out of them only as an unknown error, or aborts.
constexpr int maxRunning = 64;
// Bounds on what a server may make the check keep or print.
constexpr qsizetype maxHeaderBytes = 64 * 1024;
constexpr qsizetype maxReasonLength = 100;
// The page is never read: this much of it at most comes in before the
// request is ended.
constexpr qint64 readBufferBytes = 16 * 1024;

struct Options
{
    int jobsPerHost = 4;
    int timeoutMs = 10000; // for an address, all its redirects included
    QByteArray userAgent;
    int maxRunning = 0; // 0: the lesser of LinkCheck::maxRunning and a quarter of the descriptors
};

using Progress = std::function<void(qsizetype index, const Result &result)>;

// Requests every address (http or https) and returns the results in the same
// order. At most jobsPerHost requests run at once per host, and maxRunning in
// all; progress is called as each address is done. Each step is O(1) in the
// number of addresses.
QList<Result> run(const QList<QUrl> &urls, const Options &options, const Progress &progress);

// The short text of an outcome for scripts: "answered", "redirect-loop", ...
QString outcomeName(Outcome outcome);

} // namespace LinkCheck

#endif // LINKCHECK_P_H
