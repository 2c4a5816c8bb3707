// Arbitrary bytes as a bundle's InfoPlist.strings, read through the bundle
// dealer, which then has to answer everything from what it read.
//
// Beyond crashes and sanitizer reports, the target checks what a host would
// notice: the text is the one QTextStream gives, the scan finds the same
// matches as the entry expression wherever the engine completes, and every
// answer is the value of the last entry of its key, decorated or not as the
// agent flag says.

#include "fuzzcheck.h"
#include "stringsexpression.h"

#include "bundlevocabulary_p.h"
#include "stringsfile_p.h"

#include <okel/okelinterface.h>
#include <okel/okelmacdealer.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

QString stringsPath;

QString textStreamReading(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    return stream.readAll();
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
    FUZZ_CHECK(match.text.startsWith(QString(u'"') + match.key.toString() + u'"'));
    FUZZ_CHECK(match.text.endsWith(QString(u'"') + match.value.toString() + QStringLiteral("\";")));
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

    // The text exactly as the dealer decodes it, which is what QTextStream
    // makes of the file.
    QString text;
    FUZZ_CHECK(OkelStringsFile::read(stringsPath, &text) == OkelStringsFile::Status::Read);
    FUZZ_CHECK(text == textStreamReading(stringsPath));
    const QList<OkelStringsFile::Match> matches = OkelStringsFile::matches(text);

    const int lineCount = int(text.count(u'\n')) + 1;
    int previousLine = 1;
    QList<std::pair<qsizetype, qsizetype>> scanned;
    QHash<QString, QString> last;
    bool expectAgent = false;
    for (const OkelStringsFile::Match &match : matches) {
        checkMatch(match, previousLine, lineCount);
        previousLine = match.line;
        const qsizetype start = match.text.constData() - text.constData();
        scanned.append({ start, start + match.text.size() });
        if (!match.isEntry)
            continue;
        if (match.key == u"HasAgent")
            expectAgent = expectAgent || match.value == u"1";
        else
            last.insert(match.key.toString(), match.value.toString());
    }
    QList<std::pair<qsizetype, qsizetype>> expected;
    if (StringsExpression::spans(StringsExpression::withoutLoneSurrogates(text), &expected))
        FUZZ_CHECK(scanned == expected);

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
            const QStringView linkKey = OkelBundle::linkKey(kind);
            const QString link = linkKey.isEmpty() ? QString()
                                                   : decorated(last.value(linkKey.toString()));
            if (kind != OkelInterface::LinkOther)
                FUZZ_CHECK(dealer.getLinkAddress(kind, QString()) == link);
        }
        for (auto it = last.cbegin(); it != last.cend(); ++it) {
            const bool recognised = OkelBundle::recognisedKeys().contains(QStringView(it.key()));
            const QString other = recognised ? QString() : decorated(it.value());
            FUZZ_CHECK(dealer.getLinkAddress(OkelInterface::LinkOther, it.key()) == other);
        }
    }

    // A second reading replaces everything but the channel.
    const QString channel = dealer.getChannel();
    FUZZ_CHECK(dealer.setLanguageChange(QStringLiteral("xx")));
    FUZZ_CHECK(dealer.getChannel() == channel);
    FUZZ_CHECK(dealer.getPID() == last.value(QStringLiteral("pid")));
    return 0;
}
