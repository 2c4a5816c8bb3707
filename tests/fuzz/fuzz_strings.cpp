// Arbitrary bytes as a bundle's InfoPlist.strings, read through the bundle
// dealer, which then has to answer everything from what it read.
//
// Beyond crashes and sanitizer reports, the target checks what a host would
// notice: the line-by-line reader finds the same matches as the expression run
// over the whole text, and every answer is the value of the last entry of its
// key, decorated or not as the agent flag says.

#include "stringsfile_p.h"

#include <okel/okelinterface.h>
#include <okel/okelmacdealer.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) { \
            std::fprintf(stderr, "fuzz_strings: check failed at line %d: %s\n", __LINE__, #condition); \
            std::abort(); \
        } \
    } while (false)

namespace {

constexpr const char16_t *linkKeys[] = {
    u"InstallURL", u"UpdateURL", u"HomeURL", u"ProductURL", u"BuyURL",
    u"RegisterURL", u"GuideURL", u"HelpOnlineURL", u"CustomerServiceURL",
    u"RegisterQueryURL", u"OrderFaqURL", u"AccountCenterURL", u"TermsServiceURL",
    u"PrivacyPolicyURL",
};

// Beyond this the whole-text reading is left out: the engine's match limit may
// stop it early, which is exactly what the line-by-line reader avoids.
constexpr qsizetype wholeTextLimit = 1 << 16;

QString stringsPath;

QStringList wholeTextMatches(const QString &text)
{
    static const QRegularExpression expression(QStringLiteral("\".*\" *= *\".*\";"),
                                               QRegularExpression::MultilineOption);
    QStringList result;
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext())
        result.append(it.next().captured(0));
    return result;
}

void checkMatch(const OkelStringsFile::Match &match, int previousLine, int lineCount)
{
    FUZZ_CHECK(match.line >= previousLine && match.line <= lineCount);
    FUZZ_CHECK(!match.text.contains(u'\n'));
    FUZZ_CHECK(match.text.startsWith(u'"') && match.text.endsWith(u"\";"));
    FUZZ_CHECK(match.isEntry == (match.text.count(u'"') == 4));
    if (!match.isEntry)
        return;
    FUZZ_CHECK(!match.key.contains(u'"') && !match.value.contains(u'"'));
    FUZZ_CHECK(match.text.startsWith(u'"' + match.key + u'"'));
    FUZZ_CHECK(match.text.endsWith(u'"' + match.value + QStringLiteral("\";")));
}

// The library never logs; a Qt warning raised on its behalf is a finding.
void failOnMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::fprintf(stderr, "fuzz_strings: Qt message: %s\n", qPrintable(message));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    qInstallMessageHandler(failOnMessage);
    // applicationDirPath() needs an application object; it gets no arguments
    // of libFuzzer's, which it might otherwise take for its own.
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    static QCoreApplication application(appArgc, appArgv);

    const QString dir = QCoreApplication::applicationDirPath()
            + QStringLiteral("/../Resources/en.lproj");
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "fuzz_strings: cannot create %s\n", qPrintable(dir));
        std::abort();
    }
    stringsPath = dir + QStringLiteral("/InfoPlist.strings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(stringsPath);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }

    // The text exactly as the dealer decodes it.
    QString text;
    FUZZ_CHECK(OkelStringsFile::read(stringsPath, &text));
    const QList<OkelStringsFile::Match> matches = OkelStringsFile::matches(text);

    const int lineCount = int(text.count(u'\n')) + 1;
    int previousLine = 1;
    QStringList matchTexts;
    QHash<QString, QString> last;
    bool expectAgent = false;
    for (const OkelStringsFile::Match &match : matches) {
        checkMatch(match, previousLine, lineCount);
        previousLine = match.line;
        matchTexts.append(match.text);
        if (!match.isEntry)
            continue;
        if (match.key == u"HasAgent")
            expectAgent = expectAgent || match.value == u"1";
        else
            last.insert(match.key, match.value);
    }
    if (text.size() <= wholeTextLimit)
        FUZZ_CHECK(matchTexts == wholeTextMatches(text));

    OkelMacDealer dealer;
    // Every code outside the folder table reads en.lproj as well.
    FUZZ_CHECK(dealer.setLanguageChange(QStringLiteral("en")));
    FUZZ_CHECK(dealer.hasAgentInfo() == expectAgent);
    FUZZ_CHECK(dealer.getPID() == last.value(QStringLiteral("pid")));
    FUZZ_CHECK(dealer.getMainPID() == last.value(QStringLiteral("MainPid")));
    FUZZ_CHECK(dealer.getHomeAddressForAboutShow() == last.value(QStringLiteral("HomeString")));
    FUZZ_CHECK(dealer.getChannel() == last.value(QStringLiteral("ChannelString"), QStringLiteral("SEO")));
    FUZZ_CHECK(dealer.getLanguageList().contains(QStringLiteral("en")));

    // Undecorated first, then with every decoration the host can set.
    for (int pass = 0; pass < 2; ++pass) {
        QString suffix;
        if (pass == 1) {
            dealer.setVersion(QStringLiteral("2.%1"));
            dealer.trackId = QStringLiteral("T%1&");
            dealer.stid = QStringLiteral("S%2");
            suffix = QStringLiteral("&v=2.%1&rnclid=T%1&&cross_end_id=T%1&&stid=S%2");
        }
        const auto decorated = [&](const QString &stored) {
            return stored.isEmpty() || expectAgent ? stored : stored + suffix;
        };
        for (int kind = OkelInterface::LinkNone - 1; kind <= OkelInterface::LinkCount + 1; ++kind) {
            const QString expected = kind >= 0 && kind < int(std::size(linkKeys))
                    ? decorated(last.value(QString::fromUtf16(linkKeys[kind])))
                    : QString();
            if (kind != OkelInterface::LinkOther)
                FUZZ_CHECK(dealer.getLinkAddress(kind, QString()) == expected);
        }
        for (auto it = last.cbegin(); it != last.cend(); ++it) {
            bool recognised = it.key() == u"pid" || it.key() == u"MainPid"
                    || it.key() == u"HomeString" || it.key() == u"ChannelString";
            for (const char16_t *linkKey : linkKeys)
                recognised = recognised || it.key() == QStringView(linkKey);
            const QString expected = recognised ? QString() : decorated(it.value());
            FUZZ_CHECK(dealer.getLinkAddress(OkelInterface::LinkOther, it.key()) == expected);
        }
    }

    // A second reading replaces everything but the channel.
    const QString channel = dealer.getChannel();
    FUZZ_CHECK(dealer.setLanguageChange(QStringLiteral("xx")));
    FUZZ_CHECK(dealer.getChannel() == channel);
    FUZZ_CHECK(dealer.getPID() == last.value(QStringLiteral("pid")));
    return 0;
}
