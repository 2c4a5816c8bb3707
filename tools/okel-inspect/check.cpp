#include "cli_p.h"
#include "commands_p.h"

#if defined(OKEL_INSPECT_CHECK)

#include "linkcheck_p.h"
#include "pluginhost_p.h"

#include "bundlevocabulary_p.h"

#include <okel/okelinterface.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(Q_OS_WIN)
#  include <io.h>
#else
#  include <unistd.h>
#endif

// Every link of every language, asked of the web: lint can tell that an
// address is well formed, only its server can tell that it still answers.

namespace {

using LinkCheck::Outcome;
using LinkCheck::Result;

// One link is a language with a kind, and for LinkOther also a key. A link without an address
// stays in the list with addressIndex -1, so that the table and the JSON can show the gap.
struct Link
{
    QString language;
    int kind;
    QString otherKey; // for LinkOther
    QString address;
    qsizetype addressIndex = -1;
};

// Decides what happens to an address: Web is requested, Mail is listed as not checked without a
// finding, and Other is an error.
enum class Scheme { Web, Mail, Other };

// A distinct decorated address, however many links give it.
struct Address
{
    QString text;
    QUrl url;
    Scheme scheme;
    // Indexes into the list of links, in the order in which they were collected. Not empty once
    // collecting is done, as an address is added together with its first link.
    QList<qsizetype> links;
    qsizetype request = -1; // its index among the requests, when requested
};

struct Finding
{
    // The link as language/kind, a language alone, or the plug-in's file. failure() leaves it
    // empty for the caller to fill in.
    QString where;
    bool error;
    QString check;
    QString message;
};

// Progress redraws its line with carriage returns, which would litter a log file, so it is shown
// on a terminal alone.
bool stderrIsTerminal()
{
#if defined(Q_OS_WIN)
    return _isatty(_fileno(stderr));
#else
    return isatty(STDERR_FILENO);
#endif
}

Scheme schemeOf(OkelLink::Verdict verdict)
{
    // What jumpLinkAddress hands to the desktop.
    if (verdict == OkelLink::Verdict::Web)
        return Scheme::Web;
    if (verdict == OkelLink::Verdict::Mail)
        return Scheme::Mail;
    return Scheme::Other;
}

// The table's short form of Cli::unopenedReason.
QString notOpenedText(OkelLink::Verdict verdict)
{
    switch (verdict) {
    case OkelLink::Verdict::NoHost:
        return QStringLiteral("not opened (no host)");
    case OkelLink::Verdict::NoMailAddress:
        return QStringLiteral("not opened (no mail address)");
    case OkelLink::Verdict::MailAttachment:
        return QStringLiteral("not opened (attachment)");
    default:
        return QStringLiteral("not opened (not http or https)");
    }
}

// Gives "1 link", "0 links" or "2 links". It merely adds an s, so a word such as address needs its
// plural spelled out by the caller.
QString counted(qsizetype count, const char *singular)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(singular))
            .arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString statusText(const Result &result)
{
    QString text = QString::number(result.status);
    if (!result.reason.isEmpty())
        text += u' ' + result.reason;
    return text;
}

QString outcomeText(const Result &result)
{
    QString text;
    switch (result.outcome) {
    case Outcome::Answered:
        text = statusText(result);
        break;
    case Outcome::RedirectLoop:
        text = QStringLiteral("redirect loop");
        break;
    case Outcome::TooManyRedirects:
        text = QStringLiteral("more than %1 redirects").arg(LinkCheck::maxRedirects);
        break;
    case Outcome::TlsError:
        text = QStringLiteral("TLS error");
        break;
    case Outcome::NameLookupFailed:
        text = QStringLiteral("name lookup failed");
        break;
    case Outcome::Refused:
        text = QStringLiteral("connection refused");
        break;
    case Outcome::Timeout:
        text = QStringLiteral("timeout");
        break;
    case Outcome::Closed:
        text = QStringLiteral("connection closed");
        break;
    case Outcome::HeadersTooLarge:
        text = QStringLiteral("headers over %1 KiB").arg(LinkCheck::maxHeaderBytes / 1024);
        break;
    case Outcome::NetworkError:
        text = QStringLiteral("network error");
        break;
    }
    if (result.redirects > 0 && result.outcome == Outcome::Answered)
        text += QStringLiteral(" after ") + counted(result.redirects, "redirect");
    return text;
}

// Where a request ended, as the output shows it: an address a server sent is
// cut short like every other text of its.
QString finalAddressOf(const Result &result)
{
    const QString address = result.finalUrl.toString();
    return result.redirects > 0 ? Cli::shortened(address) : address;
}

// Why a link is not good, or nothing when it is.
std::optional<Finding> failure(const QString &address, const Result &result, double timeout)
{
    if (result.ok())
        return std::nullopt;
    const QString finalAddress = finalAddressOf(result);
    const QString detail = Cli::shortened(result.detail);
    switch (result.outcome) {
    case Outcome::Answered: {
        QString message = QStringLiteral("%1 answers %2").arg(address, statusText(result));
        if (result.redirects > 0)
            message += QStringLiteral(" after %1, at %2")
                               .arg(counted(result.redirects, "redirect"), finalAddress);
        if (!result.detail.isEmpty())
            message += QStringLiteral(", a redirect to %1, which is not an http or https "
                                      "address").arg(detail);
        return Finding { {}, true, QStringLiteral("dead-link"), message };
    }
    case Outcome::RedirectLoop:
        return Finding { {}, true, QStringLiteral("redirect-loop"),
                         QStringLiteral("%1 redirects in a loop: %2 leads back to %3")
                                 .arg(address, finalAddress, detail) };
    case Outcome::TooManyRedirects:
        return Finding { {}, true, QStringLiteral("redirect-loop"),
                         QStringLiteral("%1 redirects more than %2 times; the last led to %3")
                                 .arg(address).arg(LinkCheck::maxRedirects).arg(finalAddress) };
    case Outcome::TlsError:
        return Finding { {}, true, QStringLiteral("tls-error"),
                         QStringLiteral("%1: TLS error at %2: %3")
                                 .arg(address, Cli::shortened(result.finalUrl.host()), detail) };
    case Outcome::NameLookupFailed:
        return Finding { {}, true, QStringLiteral("dead-link"),
                         QStringLiteral("%1: the name %2 is not found")
                                 .arg(address, Cli::shortened(result.finalUrl.host())) };
    case Outcome::Refused:
        return Finding { {}, true, QStringLiteral("dead-link"),
                         QStringLiteral("%1: %2 refused the connection")
                                 .arg(address, Cli::shortened(result.finalUrl.authority())) };
    case Outcome::Timeout:
        return Finding { {}, true, QStringLiteral("dead-link"),
                         QStringLiteral("%1: no answer within %2 s%3")
                                 .arg(address).arg(timeout)
                                 .arg(result.redirects > 0
                                              ? QStringLiteral(" from ") + finalAddress
                                              : QString()) };
    case Outcome::Closed:
        return Finding { {}, true, QStringLiteral("dead-link"),
                         QStringLiteral("%1: %2 closed the connection without an answer")
                                 .arg(address, Cli::shortened(result.finalUrl.authority())) };
    case Outcome::HeadersTooLarge:
        return Finding { {}, true, QStringLiteral("dead-link"),
                         QStringLiteral("%1: the answer's headers exceed %2 KiB%3")
                                 .arg(address).arg(LinkCheck::maxHeaderBytes / 1024)
                                 .arg(result.redirects > 0
                                              ? QStringLiteral(" at ") + finalAddress
                                              : QString()) };
    case Outcome::NetworkError:
        break;
    }
    return Finding { {}, true, QStringLiteral("dead-link"),
                     QStringLiteral("%1: %2").arg(address, detail) };
}

// One line on standard error, redrawn in place. It counts links, not requests, so an address that
// ten links share moves it by ten.
class Progress
{
public:
    explicit Progress(qsizetype total) : enabled(stderrIsTerminal()), links(total) { }

    void update(qsizetype checked, qsizetype failing)
    {
        if (!enabled)
            return;
        const QString line = QStringLiteral("checked %1 of %2, %3 failing")
                                     .arg(checked).arg(links).arg(failing);
        // width keeps the longest line so far, and shorter ones are padded to it, so that no
        // characters of an earlier line stay visible. It also tells clear() how much to blank out.
        width = std::max(width, line.size());
        standardError() << '\r' << line.leftJustified(width) << Qt::flush;
    }

    // Blanks the line and returns to its start, so that what is printed next does not mix with it.
    // Does nothing when update() has drawn nothing.
    void clear()
    {
        if (enabled && width > 0)
            standardError() << '\r' << QString(width, u' ') << '\r' << Qt::flush;
    }

private:
    const bool enabled;
    const qsizetype links;
    qsizetype width = 0;
};

} // namespace

int runCheck(const QStringList &arguments)
{
    QTextStream &out = standardOutput();
    QTextStream &err = standardError();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Requests every link of every language the plug-in lists, as a browser would "
            "open it, and reports what the web answers.\n"
            "HEAD first, GET where a server refuses HEAD; redirects are followed up to %1.\n"
            "Only http and https addresses are requested; mailto ones are listed as not "
            "checked, any other is an error.\n"
            "Exit code 0: every link answers 2xx; 1: a link does not; 2: usage errors.")
            .arg(LinkCheck::maxRedirects));
    parser.addHelpOption();
    const HostOptions hostOptions;
    parser.addOptions({ hostOptions.plugin, hostOptions.bundle, hostOptions.appVersion,
                        hostOptions.trackId, hostOptions.stid });
    // Of the same names as the host's, so that HostOptions reads them.
    const QCommandLineOption languageOption(QStringLiteral("language"),
            QStringLiteral("A language to check, such as en; repeated or comma-separated "
                           "(default: every language the plug-in lists)."),
            QStringLiteral("codes"));
    const QCommandLineOption otherOption(QStringLiteral("other"),
            QStringLiteral("A key of a page that LinkOther asks for, checked as well; "
                           "repeated for several."),
            QStringLiteral("key"));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"),
            QStringLiteral("Requests at once to one host, 1 to %1 (default: 4).")
                    .arg(LinkCheck::maxJobsPerHost),
            QStringLiteral("count"), QStringLiteral("4"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
            QStringLiteral("Seconds an address may take, all its redirects included (default: "
                           "10)."),
            QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption listOption(QStringLiteral("list"),
            QStringLiteral("Print the distinct addresses with their languages and kinds, "
                           "without requesting them."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
            QStringLiteral("Print every request and finding as JSON."));
    parser.addOptions({ languageOption, otherOption, jobsOption, timeoutOption, listOption,
                        jsonOption });
    if (!parser.parse(arguments)) {
        err << "okel-inspect check: " << Cli::escaped(parser.errorText()) << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << Cli::helpText(parser, QStringLiteral("check"));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "okel-inspect check: unexpected argument "
            << Cli::escaped(parser.positionalArguments().first()) << Qt::endl;
        return 2;
    }
    bool isNumber = false;
    const int jobs = parser.value(jobsOption).toInt(&isNumber);
    if (!isNumber || jobs < 1 || jobs > LinkCheck::maxJobsPerHost) {
        err << "okel-inspect check: --jobs takes a number from 1 to " << LinkCheck::maxJobsPerHost
            << Qt::endl;
        return 2;
    }
    const double timeout = parser.value(timeoutOption).toDouble(&isNumber);
    if (!isNumber || !std::isfinite(timeout) || timeout <= 0 || timeout > 3600) {
        err << "okel-inspect check: --timeout takes a number of seconds above 0, at most 3600"
            << Qt::endl;
        return 2;
    }
    QStringList wanted;
    for (const QString &value : parser.values(languageOption)) {
        for (const QString &part : value.split(u',', Qt::SkipEmptyParts)) {
            const QString code = part.trimmed();
            // Any other text reads the English file: a typing error, not a language.
            if (!OkelBundle::isLanguageCode(code)) {
                err << "okel-inspect check: " << Cli::escaped(code) << " is not a language code"
                    << Qt::endl;
                return 2;
            }
            if (!wanted.contains(code))
                wanted.append(code);
        }
    }
    QStringList otherKeys;
    for (const QString &key : parser.values(otherOption)) {
        if (!key.isEmpty() && !otherKeys.contains(key))
            otherKeys.append(key);
    }

    int status = 0;
    if (hostOptions.runInBundle(parser, arguments.first(), parser.positionalArguments(), &status))
        return status;

    PluginHost host;
    OkelInterface *okel = hostOptions.load(parser, host, err);
    if (!okel)
        return 2;
    const QMetaEnum linkType = host.linkType();

    QList<Finding> findings;
    QStringList listed = okel->getLanguageList();
    std::sort(listed.begin(), listed.end());
    const QStringList languages = wanted.isEmpty() ? listed : wanted;
    for (const QString &code : languages) {
        if (!listed.contains(code)) {
            findings.append({ code, true, QStringLiteral("missing-language"),
                              QStringLiteral("the plug-in does not list \"%1\" among its "
                                             "languages, so it has no links of its own")
                                      .arg(code) });
        }
    }

    // Every link, and each distinct address once.
    QList<Link> links;
    QList<Address> addresses;
    QHash<QString, qsizetype> addressIndex;
    for (const QString &code : languages) {
        okel->setLanguageChange(code);
        auto add = [&](int kind, const QString &key) {
            Link link { code, kind, key,
                        okel->getLinkAddress(OkelInterface::LinkType(kind), key) };
            if (!link.address.isEmpty()) {
                auto found = addressIndex.constFind(link.address);
                if (found == addressIndex.constEnd()) {
                    const OkelLink::Opening opening = OkelLink::openingOf(link.address);
                    found = addressIndex.insert(link.address, addresses.size());
                    addresses.append({ link.address, opening.url, schemeOf(opening.verdict), {} });
                }
                link.addressIndex = *found;
                addresses[*found].links.append(links.size());
            }
            links.append(link);
        };
        for (int kind = OkelInterface::LinkInstalled; kind < OkelInterface::LinkOther; ++kind)
            add(kind, QString());
        for (const QString &key : std::as_const(otherKeys))
            add(OkelInterface::LinkOther, key);
    }

    auto kindLabel = [&linkType](const Link &link) {
        QString label = Cli::linkKindName(linkType, link.kind);
        if (link.kind == OkelInterface::LinkOther)
            label += u'(' + link.otherKey + u')';
        return label;
    };
    auto where = [&kindLabel](const Link &link) { return link.language + u'/' + kindLabel(link); };
    auto linksJson = [&](const Address &address) {
        QJsonArray array;
        for (const qsizetype index : address.links) {
            const Link &link = links.at(index);
            QJsonObject object { { QStringLiteral("language"), link.language },
                                 { QStringLiteral("kind"), Cli::linkKindName(linkType, link.kind) } };
            if (link.kind == OkelInterface::LinkOther)
                object.insert(QStringLiteral("otherKey"), link.otherKey);
            array.append(object);
        }
        return array;
    };

    if (parser.isSet(listOption)) {
        if (parser.isSet(jsonOption)) {
            QJsonArray array;
            for (const Address &address : std::as_const(addresses)) {
                array.append(QJsonObject { { QStringLiteral("address"), address.text },
                                           { QStringLiteral("links"), linksJson(address) } });
            }
            out << Cli::jsonSafe(QJsonDocument(QJsonObject { { QStringLiteral("addresses"), array } })
                                         .toJson(QJsonDocument::Indented));
            return 0;
        }
        // One address a line, a tab, then where it is used: cut -f1 gives the addresses.
        for (const Address &address : std::as_const(addresses)) {
            QStringList uses;
            for (const qsizetype index : address.links)
                uses.append(Cli::escaped(where(links.at(index))));
            out << Cli::escaped(address.text) << '\t' << uses.join(QStringLiteral(", "))
                << Qt::endl;
        }
        return 0;
    }

    // The requests.
    QList<QUrl> urls;
    qsizetype webLinks = 0;
    for (Address &address : addresses) {
        if (address.scheme != Scheme::Web)
            continue;
        address.request = urls.size();
        urls.append(address.url);
        webLinks += address.links.size();
    }
    const QList<qsizetype> requestAddress = [&addresses] {
        QList<qsizetype> list;
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            if (addresses.at(i).request >= 0)
                list.append(i);
        }
        return list;
    }();
    LinkCheck::Options options;
    options.jobsPerHost = jobs;
    options.timeoutMs = int(std::ceil(timeout * 1000));
    options.userAgent = QStringLiteral("okel-inspect/%1 (link check)")
                                .arg(QCoreApplication::applicationVersion()).toUtf8();
    Progress progress(webLinks);
    qsizetype checked = 0;
    qsizetype failing = 0;
    progress.update(0, 0);
    const QList<Result> results = LinkCheck::run(
            urls, options, [&](qsizetype index, const Result &result) {
                const qsizetype count = addresses.at(requestAddress.at(index)).links.size();
                checked += count;
                if (!result.ok())
                    failing += count;
                progress.update(checked, failing);
            });
    progress.clear();

    // Findings in the order of the table.
    for (const Link &link : std::as_const(links)) {
        if (link.addressIndex < 0)
            continue;
        const Address &address = addresses.at(link.addressIndex);
        if (address.scheme == Scheme::Other) {
            findings.append({ where(link), true, QStringLiteral("not-openable"),
                              QStringLiteral("%1 %2; jumpLinkAddress would not open it")
                                      .arg(address.text,
                                           Cli::unopenedReason(
                                                   OkelLink::openingOf(address.text).verdict)) });
        }
        if (address.request < 0)
            continue;
        const Result &result = results.at(address.request);
        if (std::optional<Finding> finding = failure(address.text, result, timeout)) {
            finding->where = where(link);
            findings.append(*finding);
        }
        const QString finalHost = result.finalUrl.host();
        if (result.redirects > 0 && finalHost.compare(address.url.host(), Qt::CaseInsensitive) != 0) {
            findings.append({ where(link), false, QStringLiteral("other-host"),
                              QStringLiteral("%1 redirects to another host: %2")
                                      .arg(address.text, finalAddressOf(result)) });
        }
    }
    if (addresses.isEmpty()) {
        // A bundle's own fault, named on its folder with the folder the dealer reads.
        QString message = languages.isEmpty()
                ? QStringLiteral("the plug-in lists no language, so there is no link to check")
                : QStringLiteral("no link of %1 has an address").arg(languages.join(QStringLiteral(", ")));
        if (host.readsBundle()) {
            for (const QString &code : languages) {
                const QString hint = listed.contains(code) ? QString()
                                                           : PluginHost::missingLanguageHint(code);
                if (!hint.isEmpty())
                    message += QStringLiteral("; ") + hint;
            }
        }
        findings.append({ host.readsBundle() ? PluginHost::bundleResources() : host.fileName(), true,
                          QStringLiteral("no-links"), message });
    }
    const qsizetype errors = std::count_if(findings.cbegin(), findings.cend(),
                                           [](const Finding &finding) { return finding.error; });
    const qsizetype notes = findings.size() - errors;

    if (parser.isSet(jsonOption)) {
        QJsonArray requests;
        QJsonArray unchecked;
        for (const Address &address : std::as_const(addresses)) {
            if (address.request < 0) {
                unchecked.append(QJsonObject {
                        { QStringLiteral("address"), address.text },
                        { QStringLiteral("outcome"), address.scheme == Scheme::Mail
                                  ? QStringLiteral("not-checked") : QStringLiteral("not-openable") },
                        { QStringLiteral("links"), linksJson(address) } });
                continue;
            }
            const Result &result = results.at(address.request);
            requests.append(QJsonObject {
                    { QStringLiteral("address"), address.text },
                    { QStringLiteral("finalAddress"), finalAddressOf(result) },
                    { QStringLiteral("status"),
                      result.status > 0 ? QJsonValue(result.status) : QJsonValue() },
                    { QStringLiteral("reason"), result.reason },
                    { QStringLiteral("outcome"), LinkCheck::outcomeName(result.outcome) },
                    { QStringLiteral("detail"), Cli::shortened(result.detail) },
                    { QStringLiteral("ok"), result.ok() },
                    { QStringLiteral("redirects"), result.redirects },
                    { QStringLiteral("method"),
                      result.usedGet ? QStringLiteral("GET") : QStringLiteral("HEAD") },
                    { QStringLiteral("timeMs"), result.milliseconds },
                    { QStringLiteral("links"), linksJson(address) } });
        }
        QJsonArray withoutAddress;
        for (const Link &link : std::as_const(links)) {
            if (link.addressIndex >= 0)
                continue;
            QJsonObject object { { QStringLiteral("language"), link.language },
                                 { QStringLiteral("kind"), Cli::linkKindName(linkType, link.kind) } };
            if (link.kind == OkelInterface::LinkOther)
                object.insert(QStringLiteral("otherKey"), link.otherKey);
            withoutAddress.append(object);
        }
        QJsonArray findingArray;
        for (const Finding &finding : std::as_const(findings)) {
            findingArray.append(QJsonObject {
                    { QStringLiteral("where"), finding.where },
                    { QStringLiteral("severity"),
                      finding.error ? QStringLiteral("error") : QStringLiteral("note") },
                    { QStringLiteral("check"), finding.check },
                    { QStringLiteral("message"), finding.message } });
        }
        const QJsonObject root {
            { QStringLiteral("languages"), QJsonArray::fromStringList(languages) },
            { QStringLiteral("requests"), requests },
            { QStringLiteral("unchecked"), unchecked },
            { QStringLiteral("withoutAddress"), withoutAddress },
            { QStringLiteral("findings"), findingArray },
            { QStringLiteral("errors"), errors },
            { QStringLiteral("notes"), notes },
        };
        // What servers sent is escaped as in every JSON of the tool's.
        out << Cli::jsonSafe(QJsonDocument(root).toJson(QJsonDocument::Indented));
        return errors > 0 ? 1 : 0;
    }

    // The table: texts from the plug-in and from servers are escaped.
    struct Row
    {
        QString language, kind, outcome, address;
    };
    QList<Row> rows;
    for (const Link &link : std::as_const(links)) {
        Row row { link.language, Cli::escaped(kindLabel(link)), {}, QStringLiteral("-") };
        if (link.addressIndex < 0) {
            row.outcome = QStringLiteral("no address");
        } else {
            const Address &address = addresses.at(link.addressIndex);
            row.address = Cli::escaped(address.text);
            if (address.scheme == Scheme::Mail) {
                row.outcome = QStringLiteral("not checked (mailto)");
            } else if (address.scheme == Scheme::Other) {
                row.outcome = notOpenedText(OkelLink::openingOf(address.text).verdict);
            } else {
                const Result &result = results.at(address.request);
                row.outcome = Cli::escaped(outcomeText(result));
                row.address = Cli::escaped(finalAddressOf(result));
            }
        }
        rows.append(row);
    }
    qsizetype kindWidth = 4;
    qsizetype outcomeWidth = 7;
    for (const Row &row : std::as_const(rows)) {
        kindWidth = std::max(kindWidth, row.kind.size());
        outcomeWidth = std::max(outcomeWidth, row.outcome.size());
    }
    auto printRow = [&](const Row &row) {
        out << row.language.leftJustified(10) << row.kind.leftJustified(kindWidth + 2)
            << row.outcome.leftJustified(outcomeWidth + 2) << row.address << Qt::endl;
    };
    if (!rows.isEmpty()) {
        printRow({ QStringLiteral("Language"), QStringLiteral("Kind"), QStringLiteral("Outcome"),
                   QStringLiteral("Final address") });
        QString previous;
        for (const Row &row : std::as_const(rows)) {
            if (!previous.isEmpty() && row.language != previous)
                out << Qt::endl;
            previous = row.language;
            printRow(row);
        }
        out << Qt::endl;
    }
    for (const Finding &finding : std::as_const(findings)) {
        out << Cli::escaped(finding.where) << ": " << (finding.error ? "error" : "note") << ": "
            << Cli::escaped(finding.message) << " [" << finding.check << ']' << Qt::endl;
    }
    out << counted(errors, "error") << ", " << counted(notes, "note") << "; "
        << counted(webLinks, "link") << " checked at " << urls.size()
        << (urls.size() == 1 ? " address" : " addresses") << Qt::endl;
    return errors > 0 ? 1 : 0;
}

#else

// Takes the place of the real command when the check is not built, so that a caller needs no
// condition of its own. It returns 2, since 1 would read as a link that does not answer.
int runCheck(const QStringList &)
{
    standardError() << "okel-inspect check: not built in this okel-inspect, whose Qt has no "
                       "network module"
                    << Qt::endl;
    return 2;
}

#endif
