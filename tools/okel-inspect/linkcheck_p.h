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
    NetworkError,
};

struct Result
{
    Outcome outcome = Outcome::NetworkError;
    int status = 0; // of the last answer, 0 when none came
    QString reason; // the server's reason phrase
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

struct Options
{
    int jobsPerHost = 4;
    int timeoutMs = 10000;
    QByteArray userAgent;
};

using Progress = std::function<void(qsizetype index, const Result &result)>;

// Requests every address (http or https) and returns the results in the same
// order. At most jobsPerHost requests run at once per host; progress is
// called as each address is done.
QList<Result> run(const QList<QUrl> &urls, const Options &options, const Progress &progress);

// The short text of an outcome for scripts: "answered", "redirect-loop", ...
QString outcomeName(Outcome outcome);

} // namespace LinkCheck

#endif // LINKCHECK_P_H
