// A data center configured from arbitrary bytes: configuration maps with any
// keys, nested maps, lists, numbers and texts full of "%" markers, given in
// any order with language changes and questions. The stand-in link manager is
// set up from the same bytes, so the agent path reads link-manager texts of
// any length, NULs and invalid UTF-8 included, through the 780-byte buffers.
//
// Besides sanitizer reports, the target checks every answer against what the
// configuration or the link manager holds.

#include "fuzzcheck.h"

#include <okel/okeldatacenter.h>
#include <okel/okelinterface.h>
#include <okel/okelstandinlinkmanager.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <QtCore/QHash>
#include <QtCore/QtGlobal>
#include <QtCore/QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>


namespace {

// The last key differs from the first only in case and must not be taken for it.
const char *const configurationKeys[] = {
    "KEL_Link_Address", "ShortVersion", "AboutUrlDisplayString",
    "Language2Pid_ConversionTable", "Custom_Link_Parameters", "kel_link_address",
};

// The first 21 entries are the codes that getLanguageList() may return, and
// LLVMFuzzerTestOneInput() relies on that count. The last three are there only as input, so a new
// code belongs before the empty string, and the count has to change with it.
const char *const languageCodes[] = {
    "cn", "tw", "en", "ar", "fr", "es", "br", "kr", "it", "ru", "jp", "de", "tr", "nl",
    "id", "hi", "th", "my", "se", "cz", "vi", "", "xx", "EN",
};

// Ids the link manager may accept: English, Japanese, Chinese, Traditional
// Chinese, and one no code maps to.
const int languageIds[] = { 9, 17, 4, 31748, 12345 };

// Texts that QString::arg takes for place markers, and some that only look like them. Inside an
// address or a pid they could disturb the parts filled in after them.
const char *const markers[] = { "%1", "%2", "%3", "%99", "%100", "%L1", "%0", "%", "%%1", "%1%2" };

constexpr int textBufferSize = 780;

// Mixes free text with markers and language codes, because random bytes alone would seldom hit
// either.
QString text(FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0:
        return QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(48)));
    case 1: {
        // Any UTF-16, unpaired surrogates included.
        const std::string bytes = input.ConsumeRandomLengthString(48);
        // Two bytes make one character and an odd last byte is dropped: 5 bytes give 2 characters.
        return QString(reinterpret_cast<const QChar *>(bytes.data()), qsizetype(bytes.size() / 2));
    }
    case 2:
        return QString::fromLatin1(input.PickValueInArray(markers));
    case 3:
        return QString::fromLatin1(input.PickValueInArray(languageCodes));
    default:
        return QString::fromLatin1(input.PickValueInArray(markers))
                + QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(8)));
    }
}

// Declared ahead because value() and map() call each other.
QVariantMap map(FuzzedDataProvider &input, int depth, bool topLevel);

QVariant value(FuzzedDataProvider &input, int depth)
{
    // At depth 0 the two nesting cases are out of range, which ends the recursion. A top-level map
    // of depth 2 can hold a map of depth 1, and that one a map of depth 0 with plain values only.
    switch (input.ConsumeIntegralInRange(0, depth > 0 ? 10 : 8)) {
    case 0:
        return QVariant();
    case 1:
        return text(input);
    case 2:
        return input.ConsumeIntegral<int>();
    case 3:
        return input.ConsumeIntegral<qlonglong>();
    case 4: {
        // Any bit pattern: infinities and NaNs too.
        double number = 0;
        const std::string bytes = input.ConsumeBytesAsString(sizeof number);
        // Near the end of the input fewer than 8 bytes may come back, so only those are copied and
        // the rest of the number stays zero.
        std::memcpy(&number, bytes.data(), bytes.size());
        return number;
    }
    case 5:
        return input.ConsumeBool();
    case 6:
        return QByteArray::fromStdString(input.ConsumeRandomLengthString(32));
    case 7:
        return QStringList { text(input), text(input) };
    case 8:
        // Has a type but only that type's default value, unlike the invalid variant of case 0.
        return QVariant(QMetaType::fromType<QChar>());
    case 9:
        return map(input, depth - 1, false);
    default:
        return QVariantList { value(input, depth - 1), value(input, depth - 1) };
    }
}

QVariantMap map(FuzzedDataProvider &input, int depth, bool topLevel)
{
    QVariantMap result;
    const int count = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i) {
        // Known configuration keys are offered at the top level only. Nested maps take their keys
        // from text(), which yields language codes now and then, so the pid and home tables can
        // match a language.
        const QString key = topLevel && input.ConsumeBool()
                ? QString::fromLatin1(input.PickValueInArray(configurationKeys))
                : text(input);
        // A key drawn twice replaces the earlier value, so the map may hold fewer entries than
        // count.
        result.insert(key, value(input, depth));
    }
    return result;
}

// What the stand-in link manager was given, to predict the agent path.
struct LinkManagerData
{
    bool agentInfo = false;
    QList<int> accepted;
    QHash<QPair<int, int>, QByteArray> links;                  // (language id, kind)
    // Keyed by language id, then kind and extra text in UTF-8.
    QHash<QPair<int, QPair<int, QByteArray>>, QByteArray> linksByExtra;
    QHash<int, QByteArray> homes;
    QHash<int, int> pids;
};

// Predicts what is read back from the buffer: at most 780 bytes, cut at the first NUL, then
// decoded. 800 bytes without a NUL give the first 780, and "ab", NUL, "cd" gives "ab". Decoding
// comes last because the cut may fall inside a multi-byte character.
QString bufferText(const QByteArray &written)
{
    QByteArray buffer = written.left(textBufferSize);
    const qsizetype nul = buffer.indexOf('\0');
    if (nul >= 0)
        buffer.truncate(nul);
    return QString::fromUtf8(buffer);
}

LinkManagerData setUpLinkManager(FuzzedDataProvider &input)
{
    OkelStandInLinkManager::reset();
    LinkManagerData data;
    data.agentInfo = input.ConsumeBool();
    OkelStandInLinkManager::setAgentInfo(data.agentInfo);
    for (int id : languageIds) {
        if (input.ConsumeBool())
            data.accepted.append(id);
    }
    OkelStandInLinkManager::setAcceptedLanguages(data.accepted);
    const int count = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) {
        const int id = input.PickValueInArray(languageIds);
        // The same range that checkAnswers() uses for lookups, where -1 stands for every kind
        // outside 0 to 15.
        const int kind = input.ConsumeIntegralInRange(-1, 15);
        // Up to a little over the buffer: texts that fill it exactly or are cut.
        const QByteArray bytes = QByteArray::fromStdString(
                input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, textBufferSize + 20)));
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            OkelStandInLinkManager::setLinkAddress(id, kind, bytes);
            data.links.insert({ id, kind }, bytes);
            break;
        case 1: {
            // The text may contain a NUL and is stored whole here. checkAnswers() looks it up cut
            // at the NUL, so such an entry is not found there.
            const QByteArray extra = text(input).toUtf8();
            OkelStandInLinkManager::setLinkAddress(id, kind, extra, bytes);
            data.linksByExtra.insert({ id, { kind, extra } }, bytes);
            break;
        }
        case 2:
            OkelStandInLinkManager::setHomeAddress(id, bytes);
            data.homes.insert(id, bytes);
            break;
        default: {
            const int pid = input.ConsumeIntegral<int>();
            OkelStandInLinkManager::setPid(id, pid);
            data.pids.insert(id, pid);
            break;
        }
        }
    }
    return data;
}

// What the data center has been told so far, from which checkAnswers() predicts its answers.
struct Model
{
    // Kept apart from the map because an empty configuration still gives links, while none at all
    // gives empty ones.
    bool configured = false;
    QVariantMap configuration;
    QString language;
    // The id the data center last requested for the language, not one worked out here.
    int languageId = 0;
    bool ready = false;
};

void checkAnswers(OkelDataCenter &center, const LinkManagerData &manager, const Model &model,
                  const QStringList &extras)
{
    // The link manager answers only if it has agent information and has accepted the current
    // language; otherwise the configuration does.
    const bool fromDealer = manager.agentInfo && model.ready;
    const QVariantMap pids = model.configuration.value(QStringLiteral("Language2Pid_ConversionTable")).toMap();
    const QVariantMap custom = model.configuration.value(QStringLiteral("Custom_Link_Parameters")).toMap();
    // A missing entry, or a value that does not convert to text, gives an empty pid, and the same
    // is expected of the data center.
    const QString configuredPid = pids.value(model.language).toString();
    const QString base = model.configuration.value(QStringLiteral("KEL_Link_Address")).toString();
    const QString version = model.configuration.value(QStringLiteral("ShortVersion")).toString();

    // Starts below LinkNone and ends above LinkCount, so kinds outside the enumeration are asked
    // for on both sides.
    for (int kind = OkelInterface::LinkNone - 1; kind <= OkelInterface::LinkCount + 1; ++kind) {
        for (const QString &extra : extras) {
            const QString link = center.getLinkAddress(kind, extra);
            if (fromDealer) {
                const int managerKind = kind >= 0 && kind <= 15 ? kind : -1;
                // The extra text reaches the link manager as a C string.
                const QByteArray managerExtra(extra.toUtf8().constData());
                // An address stored for this very extra text comes before the one stored for the
                // kind alone; with neither, the link is empty.
                const auto byExtra = manager.linksByExtra.constFind({ model.languageId, { managerKind, managerExtra } });
                const auto byKind = manager.links.constFind({ model.languageId, managerKind });
                const QString expected = byExtra != manager.linksByExtra.constEnd() ? bufferText(byExtra.value())
                        : byKind != manager.links.constEnd() ? bufferText(byKind.value())
                                                             : QString();
                FUZZ_CHECK(link == expected);
                continue;
            }
            const bool known = kind >= 0 && kind < OkelInterface::LinkOther;
            // LinkOther has a link only when the extra text is a key of Custom_Link_Parameters,
            // whatever value is stored there.
            const bool other = kind == OkelInterface::LinkOther && custom.contains(extra);
            if (!model.configured || (!known && !other)) {
                FUZZ_CHECK(link.isEmpty());
                continue;
            }
            // The version closes the link, so this end is checked even when earlier parts contain
            // markers.
            FUZZ_CHECK(!link.isEmpty() && link.endsWith(version));
            const QString action = other ? custom.value(extra).toString() : QString();
            // A "%" in the address or the pid may act as a marker for a later part, so the text
            // before the version is compared only without one. For LinkOther the action is known
            // and the whole link is compared; for the other kinds only the part up to "&a=" is.
            if (!base.contains(u'%') && !configuredPid.contains(u'%') && other)
                FUZZ_CHECK(link == base + QStringLiteral("/go?pid=") + configuredPid + QStringLiteral("&a=")
                           + action + QStringLiteral("&v=") + version);
            else if (!base.contains(u'%') && !configuredPid.contains(u'%'))
                FUZZ_CHECK(link.startsWith(base + QStringLiteral("/go?pid=") + configuredPid + QStringLiteral("&a=")));
        }
    }

    QString dealerPid;
    QString dealerHome;
    if (fromDealer) {
        // An id without a stored pid gives 0, which counts as no answer below.
        dealerPid = QString::number(manager.pids.value(model.languageId));
        dealerHome = manager.homes.contains(model.languageId) ? bufferText(manager.homes.value(model.languageId))
                                                              : QString();
    }
    const QString pid = center.getPid();
    // A dealer's pid of "0" falls back to the configured one, while any other number, negative
    // ones included, is used as it is.
    FUZZ_CHECK(pid == (!dealerPid.isEmpty() && dealerPid != u"0" ? dealerPid : configuredPid));
    const QString home = center.getHomeAddressForAboutShow();
    const QVariantMap about = model.configuration.value(QStringLiteral("AboutUrlDisplayString")).toMap();
    // An empty dealer text falls back too, such as one whose first byte is a NUL.
    FUZZ_CHECK(home == (!dealerHome.isEmpty() ? dealerHome : about.value(model.language).toString()));
}

// The library never logs; a Qt warning raised on its behalf (a QString::arg
// without a marker, say) is a finding too.
void failOnMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::fprintf(stderr, "fuzz_datacenter: Qt message: %s\n", qPrintable(message));
    // Aborting makes the fuzzer report the input that raised the message.
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Installed once for the process, before the first input runs.
    qInstallMessageHandler(failOnMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Comes before the data center is made, which must report this agent flag right after
    // construction.
    const LinkManagerData manager = setUpLinkManager(input);

    OkelDataCenter center;
    FUZZ_CHECK(center.hasAgentInfo() == manager.agentInfo);

    Model model;
    const int steps = input.ConsumeIntegralInRange(1, 8);
    // Stops once the input is used up, since the provider then returns only the lowest values and
    // each further step would be the same.
    for (int step = 0; step < steps && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            // A new configuration replaces the earlier one as a whole; keys missing from it must
            // not keep their old values.
            model.configuration = map(input, 2, true);
            model.configured = true;
            center.initData(model.configuration);
            break;
        case 1: {
            model.language = text(input);
            center.setLanguageChange(model.language);
            const QList<int> requests = OkelStandInLinkManager::languageRequests();
            FUZZ_CHECK(!requests.isEmpty());
            model.languageId = requests.last();
            model.ready = manager.accepted.contains(model.languageId);
            break;
        }
        // The model stays as it is here, so a listing that left another language set would show in
        // a later checkAnswers().
        case 2: {
            const QList<QString> languages = center.getLanguageList();
            for (const QString &code : languages)
                FUZZ_CHECK(std::find(std::begin(languageCodes), std::begin(languageCodes) + 21, code.toStdString())
                           != std::begin(languageCodes) + 21);
            break;
        }
        default: {
            QStringList extras = { QString(), text(input) };
            const QVariantMap custom = model.configuration.value(QStringLiteral("Custom_Link_Parameters")).toMap();
            // Adding every custom key makes sure that LinkOther is also asked for with extras that
            // have an entry.
            extras += custom.keys();
            checkAnswers(center, manager, model, extras);
            break;
        }
        }
        // The stand-in keeps a record of every call; nothing here reads it
        // beyond the last language request.
        OkelStandInLinkManager::clearCalls();
    }
    return 0;
}
