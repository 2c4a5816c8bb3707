// check/: okel-inspect check, which asks the web for every link the plug-in
// gives; the network part (linkcheck) is a library of its own for the benchmarks.

#include "cli_p.h"
#include "commands_p.h"

#if defined(OKEL_INSPECT_CHECK)

#include "linkcheck_p.h"
#include "pluginhost_p.h"
#include "report_p.h"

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
#include <variant>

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

// One link as the plug-in gives it for a language and a kind, or for a key when the kind is
// LinkOther. Links refer to their address by index, and each address refers back to its links the
// same way, so both lists can grow during gathering without leaving a stale pointer.
struct Link
{
    QString language;
    int kind;
    QString otherKey; // for LinkOther
    QString address;
    // Index into Gathered::addresses. It stays -1 when the plug-in gives an empty address; such a
    // link is still kept, so that the table and the JSON can show that it has none.
    qsizetype addressIndex = -1;
};

// Decides the fate of an address: Web is requested, Mail is listed but not requested and is no
// error, Other becomes a not-openable error.
enum class Scheme { Web, Mail, Other };

// A distinct decorated address, however many links give it.
struct Address
{
    QString text;
    QUrl url;
    Scheme scheme;
    // Indexes into Gathered::links, in the order the links were gathered. The length weighs the
    // address in the progress counts, as one answer settles all of these links.
    QList<qsizetype> links;
    // Set by requestAddresses, and for Web addresses only. The later steps test it for being
    // negative before they read a result.
    qsizetype request = -1; // its index among the requests, when requested
};

// Why a request failed: a check id and its message.
struct Failure
{
    QString check;
    QString message;
};

// Asks about stderr and not stdout, because the progress line goes to stderr; a report piped to a
// file can still show progress on the terminal.
bool stderrIsTerminal()
{
#if defined(Q_OS_WIN)
    return _isatty(_fileno(stderr));
#else
    return isatty(STDERR_FILENO);
#endif
}

// Every verdict besides Web and Mail falls to Other, so a verdict added later would be reported as
// not openable until it gets a case here.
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
    // Web and Mail verdicts do not arrive here, as writeTable calls this for Scheme::Other alone.
    default:
        return QStringLiteral("not opened (not http or https)");
    }
}

// Gives "404 Not Found", or just "404" when the server sent no reason, without a trailing space.
// The reason is the server's own text and is not escaped here; that is left to whoever prints it.
QString statusText(const Result &result)
{
    QString text = QString::number(result.status);
    if (!result.reason.isEmpty())
        text += u' ' + result.reason;
    return text;
}

// The Outcome column of the table. The result can hold a server's reason phrase, so writeTable
// escapes it before printing.
QString outcomeText(const Result &result)
{
    QString text;
    // There is no default, so that a compiler which warns about unhandled enumerators can point
    // here when Outcome grows.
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
    // Only an answer gets the redirect count: a 200 OK reached over two redirects reads "200 OK
    // after" and the count. The two redirect outcomes already say it in their own words, and for
    // the others the finding's message names the place.
    if (result.redirects > 0 && result.outcome == Outcome::Answered)
        text += QStringLiteral(" after ") + Report::counted(result.redirects, "redirect");
    return text;
}

// Where a request ended, as the output shows it: an address a server sent is
// cut short like every other text of its.
QString finalAddressOf(const Result &result)
{
    const QString address = result.finalUrl.toString();
    // Without a redirect the address is still the plug-in's own and is shown whole. After one, its
    // text was chosen by a server and may be of any length.
    return result.redirects > 0 ? Cli::shortened(address) : address;
}

// Why a link is not good, or nothing when it is.
std::optional<Failure> failure(const QString &address, const Result &result, double timeout)
{
    // ok() alone decides whether there is a failure; the switch below merely finds the check id
    // and the wording. So the Answered case is reached only with an answer that does not count as
    // good.
    if (result.ok())
        return std::nullopt;
    const QString finalAddress = finalAddressOf(result);
    // What the detail holds depends on the outcome: the target of a redirect that was not
    // followed, the address a loop came back to, or the text of a TLS or network error. It is cut
    // short here once for all the cases.
    const QString detail = Cli::shortened(result.detail);
    switch (result.outcome) {
    case Outcome::Answered: {
        // Both values go into one arg() call, which fills the two places in a single pass.
        // Percent-encoded text in the address, such as "%2F", is therefore not taken for a place
        // to fill.
        QString message = QStringLiteral("%1 answers %2").arg(address, statusText(result));
        if (result.redirects > 0)
            message += QStringLiteral(" after %1, at %2")
                               .arg(Report::counted(result.redirects, "redirect"), finalAddress);
        // An answer with a detail is a redirect that could not be followed because its target is
        // neither http nor https. The status shown is then that of the redirect itself.
        if (!result.detail.isEmpty())
            message += QStringLiteral(", a redirect to %1, which is not an http or https "
                                      "address").arg(detail);
        return Failure { QStringLiteral("dead-link"), message };
    }
    case Outcome::RedirectLoop:
        return Failure { QStringLiteral("redirect-loop"),
                         QStringLiteral("%1 redirects in a loop: %2 leads back to %3")
                                 .arg(address, finalAddress, detail) };
    case Outcome::TooManyRedirects:
        return Failure { QStringLiteral("redirect-loop"),
                         QStringLiteral("%1 redirects more than %2 times; the last led to %3")
                                 .arg(address).arg(LinkCheck::maxRedirects).arg(finalAddress) };
    case Outcome::TlsError:
        return Failure { QStringLiteral("tls-error"),
                         QStringLiteral("%1: TLS error at %2: %3")
                                 .arg(address, Cli::shortened(result.finalUrl.host()), detail) };
    case Outcome::NameLookupFailed:
        return Failure { QStringLiteral("dead-link"),
                         QStringLiteral("%1: the name %2 is not found")
                                 .arg(address, Cli::shortened(result.finalUrl.host())) };
    case Outcome::Refused:
        return Failure { QStringLiteral("dead-link"),
                         QStringLiteral("%1: %2 refused the connection")
                                 .arg(address, Cli::shortened(result.finalUrl.authority())) };
    // The limit covers the whole chain of redirects, so the server that was being waited for may
    // not be the link's own. It is named only after a redirect; without one it would repeat the
    // address.
    case Outcome::Timeout:
        return Failure { QStringLiteral("dead-link"),
                         QStringLiteral("%1: no answer within %2 s%3")
                                 .arg(address).arg(timeout)
                                 .arg(result.redirects > 0
                                              ? QStringLiteral(" from ") + finalAddress
                                              : QString()) };
    case Outcome::Closed:
        return Failure { QStringLiteral("dead-link"),
                         QStringLiteral("%1: %2 closed the connection without an answer")
                                 .arg(address, Cli::shortened(result.finalUrl.authority())) };
    case Outcome::HeadersTooLarge:
        return Failure { QStringLiteral("dead-link"),
                         QStringLiteral("%1: the answer's headers exceed %2 KiB%3")
                                 .arg(address).arg(LinkCheck::maxHeaderBytes / 1024)
                                 .arg(result.redirects > 0
                                              ? QStringLiteral(" at ") + finalAddress
                                              : QString()) };
    // Leaves the switch for the general message below, which carries the network error's own text.
    case Outcome::NetworkError:
        break;
    }
    return Failure { QStringLiteral("dead-link"),
                     QStringLiteral("%1: %2").arg(address, detail) };
}

// A single status line on stderr, rewritten in place. It counts links and not addresses, so its
// total agrees with the number of links in the closing summary. On a stderr that is no terminal it
// writes nothing, which keeps carriage returns out of logs.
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
        // The line is padded to the widest one so far, so that no characters of a longer line stay
        // visible behind a shorter one. The width also tells clear() how much to blank.
        width = std::max(width, line.size());
        standardError() << '\r' << line.leftJustified(width) << Qt::flush;
    }

    void clear()
    {
        // Overwrites the line with blanks and returns to the first column, so that the next output
        // starts on an empty line. A width of 0 means that nothing was drawn.
        if (enabled && width > 0)
            standardError() << '\r' << QString(width, u' ') << '\r' << Qt::flush;
    }

private:
    const bool enabled;
    const qsizetype links;
    qsizetype width = 0;
};

} // namespace

namespace {

// What the command line asks for.
struct CheckOptions
{
    QStringList languages; // empty: every language the plug-in lists
    QStringList otherKeys;
    // The same defaults as the "4" and "10" given to the command-line options. parseOptions
    // overwrites both, since the parser returns an option's default when it is not set, so the two
    // places have to be changed together.
    int jobs = 4;
    double timeout = 10;
    bool list = false;
    Report::Format format = Report::Format::Text;
};

// Every link of the languages checked, and each distinct address once.
struct Gathered
{
    QStringList listed; // the plug-in's languages, sorted
    // The languages actually walked: those asked for, in the order given, or else a copy of the
    // listed ones. A code asked for may be absent from the listed ones; judge reports that.
    QStringList languages;
    // Language by language, in each the fixed kinds in enum order and then the LinkOther keys. The
    // table and the findings of links follow this order.
    QList<Link> links;
    QList<Address> addresses;
};

// What the web answered: one result per address requested.
struct Requested
{
    // Indexed by Address::request, not by the position in Gathered::addresses; the two differ as
    // soon as an address that is not requested comes before one that is.
    QList<Result> results;
    qsizetype links = 0; // the links whose addresses were requested
};

// The rules handed to the SARIF output. The ids are the same strings that failure() and judge()
// put into findings, so a new check needs an entry here too.
const QList<Report::Rule> &rules()
{
    static const QList<Report::Rule> list {
        { "dead-link", "A link's server does not answer 2xx, or cannot be reached" },
        { "redirect-loop", "A link redirects in a loop, or more times than browsers follow" },
        { "tls-error", "A link's server fails the TLS handshake or its certificate check" },
        { "not-openable", "A link's address is one jumpLinkAddress does not open" },
        { "other-host", "A link redirects to another host" },
        { "missing-language", "A language asked for is not among the plug-in's" },
        { "no-links", "No link of the languages checked has an address" },
    };
    return list;
}

// The options, or the exit code of a run that ends with them (help, errors).
std::variant<CheckOptions, int> parseOptions(QCommandLineParser &parser,
                                             const QStringList &arguments,
                                             const HostOptions &hostOptions)
{
    QTextStream &err = standardError();
    parser.setApplicationDescription(QStringLiteral(
            "Requests every link of every language the plug-in lists, as a browser would "
            "open it, and reports what the web answers.\n"
            "HEAD first, GET where a server refuses HEAD; redirects are followed up to %1.\n"
            "Only http and https addresses are requested; mailto ones are listed as not "
            "checked, any other is an error.\n"
            "Exit code 0: every link answers 2xx; 1: a link does not; 2: usage errors.")
            .arg(LinkCheck::maxRedirects));
    parser.addHelpOption();
    // The host's options are registered as well, because the parser rejects options it does not
    // know. runCheck passes this same parser on to the HostOptions object, which reads their
    // values from it.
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
            QStringLiteral("Print every request and finding as JSON (--format json)."));
    const QCommandLineOption formatOption = Report::formatOption();
    parser.addOptions({ languageOption, otherOption, jobsOption, timeoutOption, listOption,
                        jsonOption, formatOption });
    // parse() only records what it finds, whereas process() would print and end the program
    // itself. That leaves the wording and the exit code to this function. As errors are looked at
    // first, an unknown option next to --help gives the error and 2.
    if (!parser.parse(arguments)) {
        err << "okel-inspect check: " << Cli::escaped(parser.errorText()) << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        standardOutput() << Cli::helpText(parser, QStringLiteral("check"));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "okel-inspect check: unexpected argument "
            << Cli::escaped(parser.positionalArguments().first()) << Qt::endl;
        return 2;
    }
    CheckOptions options;
    QString formatError;
    const std::optional<Report::Format> format =
            Report::formatFrom(parser, formatOption, jsonOption, &formatError);
    if (!format) {
        err << "okel-inspect check: " << formatError << Qt::endl;
        return 2;
    }
    options.format = *format;
    options.list = parser.isSet(listOption);
    // Refused before the plug-in is loaded. listAddresses tells only JSON from everything else, so
    // these two formats would otherwise come out as plain text.
    if (options.list && (options.format == Report::Format::Github
                         || options.format == Report::Format::Sarif)) {
        err << "okel-inspect check: --list prints addresses, not findings: as text or json"
            << Qt::endl;
        return 2;
    }
    bool isNumber = false;
    options.jobs = parser.value(jobsOption).toInt(&isNumber);
    if (!isNumber || options.jobs < 1 || options.jobs > LinkCheck::maxJobsPerHost) {
        err << "okel-inspect check: --jobs takes a number from 1 to " << LinkCheck::maxJobsPerHost
            << Qt::endl;
        return 2;
    }
    options.timeout = parser.value(timeoutOption).toDouble(&isNumber);
    if (!isNumber || !std::isfinite(options.timeout) || options.timeout <= 0
        || options.timeout > 3600) {
        err << "okel-inspect check: --timeout takes a number of seconds above 0, at most 3600"
            << Qt::endl;
        return 2;
    }
    // Repeated options and comma lists are merged: "--language en,de --language en" gives en and
    // de. The first mention sets the order, and a bad code ends the run before anything is loaded.
    for (const QString &value : parser.values(languageOption)) {
        for (const QString &part : value.split(u',', Qt::SkipEmptyParts)) {
            const QString code = part.trimmed();
            // Any other text reads the English file: a typing error, not a language.
            if (!OkelBundle::isLanguageCode(code)) {
                err << "okel-inspect check: " << Cli::escaped(code) << " is not a language code"
                    << Qt::endl;
                return 2;
            }
            // A code kept twice would gather its links twice, and so show them twice in the table
            // and count them twice.
            if (!options.languages.contains(code))
                options.languages.append(code);
        }
    }
    for (const QString &key : parser.values(otherOption)) {
        // Keys are taken as typed: unlike language codes they are neither split at commas nor
        // trimmed, because a key may be any text. Empty and repeated ones are dropped without a
        // message.
        if (!key.isEmpty() && !options.otherKeys.contains(key))
            options.otherKeys.append(key);
    }
    return options;
}

// Walks the languages and asks the plug-in for each link's address, while collecting equal
// addresses into one entry so that each is requested once. If en gives A and B and de gives A
// again, the links are 0, 1 and 2, the addresses are A and B, and A holds links 0 and 2.
Gathered gatherLinks(OkelInterface *okel, const CheckOptions &options)
{
    Gathered gathered;
    gathered.listed = okel->getLanguageList();
    // Sorted so that the output does not depend on the order in which the plug-in happens to list
    // its languages.
    std::sort(gathered.listed.begin(), gathered.listed.end());
    gathered.languages = options.languages.isEmpty() ? gathered.listed : options.languages;
    // From the address text to its index in gathered.addresses. The text has to match exactly: two
    // spellings of one page are two addresses and two requests.
    QHash<QString, qsizetype> addressIndex;
    for (const QString &code : std::as_const(gathered.languages)) {
        // The language is a state of the plug-in and getLinkAddress takes none, so it has to be
        // set before the addresses are asked for. The plug-in is left in the last language walked.
        okel->setLanguageChange(code);
        auto add = [&](int kind, const QString &key) {
            Link link { code, kind, key,
                        okel->getLinkAddress(OkelInterface::LinkType(kind), key) };
            if (!link.address.isEmpty()) {
                auto found = addressIndex.constFind(link.address);
                if (found == addressIndex.constEnd()) {
                    const OkelLink::Opening opening = OkelLink::openingOf(link.address);
                    // The size is read before the append, so it is the index that the new address
                    // is about to get. Swapping the two statements would make every entry point
                    // one too far.
                    found = addressIndex.insert(link.address, gathered.addresses.size());
                    gathered.addresses.append(
                            { link.address, opening.url, schemeOf(opening.verdict), {} });
                }
                link.addressIndex = *found;
                // Here too the size is the index of the link appended just below. The link must be
                // appended exactly once after this, whether it has an address or not, or the
                // stored indexes would shift.
                gathered.addresses[*found].links.append(gathered.links.size());
            }
            gathered.links.append(link);
        };
        // Relies on the fixed kinds being consecutive values from LinkInstalled up to LinkOther,
        // which ends the loop. A kind placed after LinkOther in the enum would not be checked.
        for (int kind = OkelInterface::LinkInstalled; kind < OkelInterface::LinkOther; ++kind)
            add(kind, QString());
        // LinkOther has no meaning without a key, so links of this kind are checked only for the
        // keys given with --other.
        for (const QString &key : options.otherKeys)
            add(OkelInterface::LinkOther, key);
    }
    return gathered;
}

// The label of a link's kind in the table: "LinkOther(KEY)" for LinkOther.
QString kindLabel(const QMetaEnum &linkType, const Link &link)
{
    QString label = Cli::linkKindName(linkType, link.kind);
    if (link.kind == OkelInterface::LinkOther)
        label += u'(' + link.otherKey + u')';
    return label;
}

// Names a link in JSON. otherKey is present only for LinkOther, so a reader can tell a fixed kind
// from a page asked for by key.
QJsonObject linkJson(const QMetaEnum &linkType, const Link &link)
{
    QJsonObject object { { QStringLiteral("language"), link.language },
                         { QStringLiteral("kind"), Cli::linkKindName(linkType, link.kind) } };
    if (link.kind == OkelInterface::LinkOther)
        object.insert(QStringLiteral("otherKey"), link.otherKey);
    return object;
}

QJsonArray linksJson(const QMetaEnum &linkType, const Gathered &gathered, const Address &address)
{
    QJsonArray array;
    for (const qsizetype index : address.links)
        array.append(linkJson(linkType, gathered.links.at(index)));
    return array;
}

// --list: the distinct addresses, without requesting them.
void listAddresses(QTextStream &out, const QMetaEnum &linkType, const Gathered &gathered,
                   Report::Format format)
{
    // Both forms include the addresses that would not be requested, such as mailto ones, as
    // nothing is filtered by scheme here.
    if (format == Report::Format::Json) {
        QJsonArray array;
        for (const Address &address : gathered.addresses) {
            array.append(QJsonObject { { QStringLiteral("address"), address.text },
                                       { QStringLiteral("links"),
                                         linksJson(linkType, gathered, address) } });
        }
        out << Cli::jsonSafe(QJsonDocument(QJsonObject { { QStringLiteral("addresses"), array } })
                                     .toJson(QJsonDocument::Indented));
        return;
    }
    // One address a line, a tab, then where it is used: cut -f1 gives the addresses.
    for (const Address &address : gathered.addresses) {
        QStringList uses;
        for (const qsizetype index : address.links) {
            const Link &link = gathered.links.at(index);
            uses.append(Cli::escaped(link.language + u'/' + kindLabel(linkType, link)));
        }
        out << Cli::escaped(address.text) << '\t' << uses.join(QStringLiteral(", ")) << Qt::endl;
    }
}

// Requests the Web addresses and waits for all of them. It takes Gathered by non-const reference
// because it writes each address's request index, so it has to run before judge, writeJson and
// writeTable, which read those indexes.
Requested requestAddresses(Gathered &gathered, const CheckOptions &options)
{
    QList<QUrl> urls;
    // The way back from a request to its address. With a web, a mailto and a web address in this
    // order, the requests are 0 and 1 and this list holds 0 and 2.
    QList<qsizetype> requestAddress;
    Requested requested;
    for (qsizetype i = 0; i < gathered.addresses.size(); ++i) {
        Address &address = gathered.addresses[i];
        if (address.scheme != Scheme::Web)
            continue;
        address.request = urls.size();
        urls.append(address.url);
        requestAddress.append(i);
        requested.links += address.links.size();
    }
    LinkCheck::Options checkOptions;
    checkOptions.jobsPerHost = options.jobs;
    // Rounded up so that a tiny but valid limit does not become zero: 0.0001 s gives 1 ms.
    checkOptions.timeoutMs = int(std::ceil(options.timeout * 1000));
    checkOptions.userAgent = QStringLiteral("okel-inspect/%1 (link check)")
                                     .arg(QCoreApplication::applicationVersion()).toUtf8();
    Progress progress(requested.links);
    qsizetype checked = 0;
    qsizetype failing = 0;
    // Shows the line at once, before the first answer, which may take as long as the timeout.
    progress.update(0, 0);
    requested.results = LinkCheck::run(
            urls, checkOptions, [&](qsizetype index, const Result &result) {
                // An address used by five links moves the counter by five, and a failing one adds
                // five to the failing count as well. The index is that of the request, hence the
                // detour over requestAddress.
                const qsizetype count = gathered.addresses.at(requestAddress.at(index)).links.size();
                checked += count;
                if (!result.ok())
                    failing += count;
                progress.update(checked, failing);
            });
    progress.clear();
    return requested;
}

// The findings, in the order of the table.
void judge(const PluginHost &host, const Gathered &gathered, const Requested &requested,
           const CheckOptions &options, Report::Writer *report)
{
    const QMetaEnum linkType = host.linkType();
    for (const QString &code : gathered.languages) {
        // Possible only with --language, as the default is the plug-in's own list. The links such
        // a code yields are still checked below like any others.
        if (!gathered.listed.contains(code)) {
            Report::Finding finding;
            finding.language = code;
            finding.check = QStringLiteral("missing-language");
            finding.message = QStringLiteral("the plug-in does not list \"%1\" among its "
                                             "languages, so it has no links of its own").arg(code);
            report->add(finding);
        }
    }
    for (const Link &link : gathered.links) {
        // A single link without an address is no finding; it shows up in the table and the JSON.
        // Only when no link at all has one does the check at the end report it.
        if (link.addressIndex < 0)
            continue;
        const Address &address = gathered.addresses.at(link.addressIndex);
        // The place shared by all findings of this link. The lambda below copies it each time, as
        // one link can yield more than one finding.
        Report::Finding at;
        at.language = link.language;
        at.kind = Cli::linkKindName(linkType, link.kind);
        if (link.kind == OkelInterface::LinkOther)
            at.otherKey = link.otherKey;
        if (host.readsBundle() && gathered.listed.contains(link.language)) {
            at.artifact = OkelBundle::stringsFilePath(PluginHost::bundleResources(),
                                                      OkelBundle::folderOfCode(link.language));
        }
        auto add = [&](bool error, const QString &check, const QString &message) {
            Report::Finding finding = at;
            finding.severity = error ? Report::Severity::Error : Report::Severity::Note;
            finding.check = check;
            finding.message = message;
            report->add(finding);
        };
        // The verdict is worked out again from the text, since Address keeps only the scheme,
        // which no longer says why the address is not opened.
        if (address.scheme == Scheme::Other) {
            add(true, QStringLiteral("not-openable"),
                QStringLiteral("%1 %2; jumpLinkAddress would not open it")
                        .arg(address.text,
                             Cli::unopenedReason(OkelLink::openingOf(address.text).verdict)));
        }
        // Addresses of the Mail and Other schemes have no result, so an index of -1 must not reach
        // the list of results.
        if (address.request < 0)
            continue;
        const Result &result = requested.results.at(address.request);
        if (std::optional<Failure> fault = failure(address.text, result, options.timeout))
            add(true, fault->check, fault->message);
        const QString finalHost = result.finalUrl.host();
        // A note and not an error, so it does not change the exit code, and it can stand beside a
        // failure of the same link. Only the hosts are compared: a move from http to https on one
        // host is not reported, while one from a bare domain to its www name is.
        if (result.redirects > 0 && finalHost.compare(address.url.host(), Qt::CaseInsensitive) != 0) {
            add(false, QStringLiteral("other-host"),
                QStringLiteral("%1 redirects to another host: %2")
                        .arg(address.text, finalAddressOf(result)));
        }
    }
    // Reached when every link gathered came without an address, or when there was no language to
    // ask for. The finding belongs to no single link, so it is placed on a file or folder.
    if (gathered.addresses.isEmpty()) {
        // A bundle's own fault, named on its folder with the folder the dealer reads.
        Report::Finding finding;
        finding.check = QStringLiteral("no-links");
        finding.message = gathered.languages.isEmpty()
                ? QStringLiteral("the plug-in lists no language, so there is no link to check")
                : QStringLiteral("no link of %1 has an address")
                          .arg(gathered.languages.join(QStringLiteral(", ")));
        if (host.readsBundle()) {
            // Only codes the plug-in does not list can get a hint; for a listed one the missing
            // addresses have some other cause.
            for (const QString &code : gathered.languages) {
                const QString hint = gathered.listed.contains(code)
                        ? QString() : PluginHost::missingLanguageHint(code);
                if (!hint.isEmpty())
                    finding.message += QStringLiteral("; ") + hint;
            }
        }
        finding.file = host.readsBundle() ? PluginHost::bundleResources() : host.fileName();
        report->add(finding);
    }
}

// Sorts what was gathered into three lists: addresses requested, addresses left alone, and links
// that have no address to group them by. The first two carry their links, so each link can be
// found from one of the three.
void writeJson(QTextStream &out, const QMetaEnum &linkType, const Gathered &gathered,
               const Requested &requested, const Report::Writer &report)
{
    QJsonArray requests;
    QJsonArray unchecked;
    for (const Address &address : gathered.addresses) {
        if (address.request < 0) {
            unchecked.append(QJsonObject {
                    { QStringLiteral("address"), address.text },
                    { QStringLiteral("outcome"), address.scheme == Scheme::Mail
                              ? QStringLiteral("not-checked") : QStringLiteral("not-openable") },
                    { QStringLiteral("links"), linksJson(linkType, gathered, address) } });
            continue;
        }
        const Result &result = requested.results.at(address.request);
        // A status of 0 or less means there was no answer, and becomes null so that it cannot be
        // mistaken for a code. The address is the plug-in's full text, whereas finalAddress and
        // detail are cut short where they come from a server.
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
                { QStringLiteral("links"), linksJson(linkType, gathered, address) } });
    }
    QJsonArray withoutAddress;
    for (const Link &link : gathered.links) {
        if (link.addressIndex < 0)
            withoutAddress.append(linkJson(linkType, link));
    }
    const QJsonObject root {
        { QStringLiteral("languages"), QJsonArray::fromStringList(gathered.languages) },
        { QStringLiteral("requests"), requests },
        { QStringLiteral("unchecked"), unchecked },
        { QStringLiteral("withoutAddress"), withoutAddress },
        { QStringLiteral("findings"), report.jsonArray() },
        { QStringLiteral("errors"), report.count(Report::Severity::Error) },
        { QStringLiteral("notes"), report.count(Report::Severity::Note) },
    };
    // What servers sent is escaped as in every JSON of the tool's.
    out << Cli::jsonSafe(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

// The table: texts from the plug-in and from servers are escaped.
void writeTable(QTextStream &out, const QMetaEnum &linkType, const Gathered &gathered,
                const Requested &requested)
{
    struct Row
    {
        QString language, kind, outcome, address;
    };
    // All rows are built before the first is printed, because the column widths depend on the
    // longest text in each.
    QList<Row> rows;
    for (const Link &link : gathered.links) {
        Row row { link.language, Cli::escaped(kindLabel(linkType, link)), {}, QStringLiteral("-") };
        if (link.addressIndex < 0) {
            row.outcome = QStringLiteral("no address");
        } else {
            const Address &address = gathered.addresses.at(link.addressIndex);
            row.address = Cli::escaped(address.text);
            if (address.scheme == Scheme::Mail) {
                row.outcome = QStringLiteral("not checked (mailto)");
            } else if (address.scheme == Scheme::Other) {
                row.outcome = notOpenedText(OkelLink::openingOf(address.text).verdict);
            } else {
                // Web addresses are exactly those that requestAddresses gave an index, so the
                // lookup needs no test for -1 here.
                const Result &result = requested.results.at(address.request);
                row.outcome = Cli::escaped(outcomeText(result));
                // Replaces the plug-in's address by the one where the request ended, which is why
                // the column is headed as the final address.
                row.address = Cli::escaped(finalAddressOf(result));
            }
        }
        rows.append(row);
    }
    if (rows.isEmpty())
        return;
    // The starting widths are the lengths of the headings "Kind" and "Outcome", so a column is at
    // least as wide as its heading. The widths are measured on escaped text, as that is what gets
    // printed.
    qsizetype kindWidth = 4;
    qsizetype outcomeWidth = 7;
    for (const Row &row : std::as_const(rows)) {
        kindWidth = std::max(kindWidth, row.kind.size());
        outcomeWidth = std::max(outcomeWidth, row.outcome.size());
    }
    // leftJustified pads but does not cut, so a language code over 10 characters pushes its row to
    // the right and stays whole. The last column gets no padding, which avoids trailing blanks.
    auto printRow = [&](const Row &row) {
        out << row.language.leftJustified(10) << row.kind.leftJustified(kindWidth + 2)
            << row.outcome.leftJustified(outcomeWidth + 2) << row.address << Qt::endl;
    };
    printRow({ QStringLiteral("Language"), QStringLiteral("Kind"), QStringLiteral("Outcome"),
               QStringLiteral("Final address") });
    QString previous;
    for (const Row &row : std::as_const(rows)) {
        // Puts an empty line between languages. It relies on the links being grouped by language;
        // the empty start value keeps the line away from the first row.
        if (!previous.isEmpty() && row.language != previous)
            out << Qt::endl;
        previous = row.language;
        printRow(row);
    }
    out << Qt::endl;
}

} // namespace

// Runs the steps in the order their data needs: options, plug-in, links, requests, findings,
// output. It returns the exit code, with 2 also standing for a plug-in that could not be loaded.
int runCheck(const QStringList &arguments)
{
    QCommandLineParser parser;
    const HostOptions hostOptions;
    const std::variant<CheckOptions, int> parsed = parseOptions(parser, arguments, hostOptions);
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    const CheckOptions &options = std::get<CheckOptions>(parsed);

    int status = 0;
    // When this returns true, the run is already settled and the status it filled in is the
    // answer; loading the plug-in here as well would do the work twice.
    if (hostOptions.runInBundle(parser, arguments.first(), parser.positionalArguments(), &status))
        return status;
    PluginHost host;
    OkelInterface *okel = hostOptions.load(parser, host, standardError());
    if (!okel)
        return 2;

    QTextStream &out = standardOutput();
    const QMetaEnum linkType = host.linkType();
    Gathered gathered = gatherLinks(okel, options);
    // Ends before anything is requested and without judging, so the exit code is 0 even when an
    // address could not be opened or none was found.
    if (options.list) {
        listAddresses(out, linkType, gathered, options.format);
        return 0;
    }
    const Requested requested = requestAddresses(gathered, options);
    Report::Writer report;
    judge(host, gathered, requested, options, &report);
    // Notes do not count, so a run whose links merely lead to other hosts still ends with 0.
    const int exitCode = report.count(Report::Severity::Error) > 0 ? 1 : 0;

    // JSON and SARIF are complete documents and return at once, since the summary after the switch
    // would make them unreadable to a parser. Text and Github go on to the finding lines and the
    // summary; only Text has the table before them.
    switch (options.format) {
    case Report::Format::Json:
        writeJson(out, linkType, gathered, requested, report);
        return exitCode;
    case Report::Format::Sarif:
        out << report.sarif(QCoreApplication::applicationVersion(), rules());
        return exitCode;
    case Report::Format::Text:
        writeTable(out, linkType, gathered, requested);
        break;
    case Report::Format::Github:
        break;
    }
    report.writeLines(out, options.format);
    // Links and addresses are counted apart because links share addresses: 12 links may have
    // needed only 9 requests. Links whose address was not requested are left out of both numbers.
    out << report.countsText({ Report::Severity::Error, Report::Severity::Note }) << "; "
        << Report::counted(requested.links, "link") << " checked at "
        << requested.results.size()
        << (requested.results.size() == 1 ? " address" : " addresses") << Qt::endl;
    return exitCode;
}

#else

// The same signature as the full command, so the caller needs no condition of its own. It returns
// 2, as for a usage error, so that a script cannot take the missing check for good links or for
// dead ones.
int runCheck(const QStringList &)
{
    standardError() << "okel-inspect check: not built in this okel-inspect, whose Qt has no "
                       "network module"
                    << Qt::endl;
    return 2;
}

#endif
