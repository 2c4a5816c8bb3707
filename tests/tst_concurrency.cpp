#include "bundlefixture.h"

#include <okel/aescodec.h>
#include <okel/okeldatacenter.h>
#include <okel/okelinterface.h>
#include <okel/okelmacdealer.h>
#include <okel/okelplugin.h>
#include <okel/okelstandinlinkmanager.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The library takes no locks: objects of its own are independent, so separate
// objects may be used on separate threads at once. These tests run that on
// std::thread and hold every result against the one-thread result.
//
// They drive themselves instead of running under QtTest: QTest::qExec starts
// a watchdog thread and ends it through Qt's own futex-based locks, which
// ThreadSanitizer cannot see in Debian's uninstrumented Qt, so every run
// risked a report about QtTest itself.

namespace {

template <typename T>
QString shown(const T &value)
{
    QString text;
    QDebug(&text) << value;
    return text;
}

#define CHECK(condition) \
    do { \
        if (!(condition)) { \
            std::fprintf(stderr, "FAIL!  : %s, line %d: %s\n", Q_FUNC_INFO, __LINE__, #condition); \
            return false; \
        } \
    } while (false)

#define CHECK_EQUAL(actual, expected) \
    do { \
        const auto &actualValue = (actual); \
        const auto &expectedValue = (expected); \
        if (!(actualValue == expectedValue)) { \
            std::fprintf(stderr, "FAIL!  : %s, line %d: %s\n   Actual   : %s\n   Expected : %s\n", \
                         Q_FUNC_INFO, __LINE__, #actual, qPrintable(shown(actualValue)), \
                         qPrintable(shown(expectedValue))); \
            return false; \
        } \
    } while (false)

constexpr int threadCount = 8;

// Releases all workers at once, so their calls overlap as much as they can.
class StartLine
{
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [this] { return open; });
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        condition.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool open = false;
};

// Runs job(i) for i = 0 .. count-1, each on a thread of its own, all started
// together.
void runTogether(int count, const std::function<void(int)> &job)
{
    StartLine start;
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&start, &job, i] {
            start.wait();
            job(i);
        });
    }
    start.release();
    for (std::thread &thread : threads)
        thread.join();
}

// One thread's AES job: its own key size, mode, padding, key, IV and text.
struct AesJob
{
    AESCodec::Aes level;
    AESCodec::Mode mode;
    AESCodec::Padding padding;
    QByteArray key;
    QByteArray iv;
    QByteArray text;
};

AesJob aesJob(int worker)
{
    AesJob job;
    job.level = AESCodec::Aes(worker % 3);
    job.mode = AESCodec::Mode(worker % 4);
    job.padding = AESCodec::Padding((worker / 2) % 3);
    for (int i = 0; i < 16 + 8 * job.level; ++i)
        job.key.append(char(worker * 31 + i * 7));
    for (int i = 0; i < 16; ++i)
        job.iv.append(char(worker * 17 + i));
    // Lengths around block boundaries, different for every thread.
    for (int i = 0; i < 1000 + 5 * worker; ++i)
        job.text.append(char(i * 13 + worker));
    return job;
}

QList<QByteArray> aesResults(const AesJob &job)
{
    const QByteArray cipherText = AESCodec::Crypt(job.level, job.mode, job.text, job.key, job.iv, job.padding);
    const QByteArray plain = AESCodec::Decrypt(job.level, job.mode, cipherText, job.key, job.iv, job.padding);
    return { cipherText, plain, AESCodec::RemovePadding(plain, job.padding),
             AESCodec::ExpandKey(job.level, job.mode, job.key) };
}

// Everything a host can ask a bundle dealer, as one list of texts.
QStringList macAnswers(OkelMacDealer &dealer, const QString &language)
{
    // The channel outlives a language change when the new file names none;
    // reading en first makes the answers independent of the order of calls.
    dealer.setLanguageChange(QStringLiteral("en"));
    QStringList answers;
    answers << (dealer.setLanguageChange(language) ? QStringLiteral("read") : QStringLiteral("missing"));
    answers << (dealer.hasAgentInfo() ? QStringLiteral("agent") : QStringLiteral("no agent"));
    answers << dealer.getPID() << dealer.getMainPID() << dealer.getHomeAddressForAboutShow()
            << dealer.getChannel();
    for (int kind = OkelInterface::LinkNone; kind <= OkelInterface::LinkCount; ++kind)
        answers << dealer.getLinkAddress(kind, QStringLiteral("UpgradeURL"));
    QList<QString> languages = dealer.getLanguageList();
    std::sort(languages.begin(), languages.end());
    answers << languages.join(u',');
    return answers;
}

// Languages with a file in the sample bundle, and "ru", which has none.
const QStringList macLanguages = { QStringLiteral("en"), QStringLiteral("jp"), QStringLiteral("cn"),
                                   QStringLiteral("br"), QStringLiteral("de"), QStringLiteral("ru") };

void configure(OkelMacDealer &dealer, int worker)
{
    dealer.setVersion(QStringLiteral("%1.0").arg(worker));
    dealer.trackId = worker % 2 ? QStringLiteral("T%1").arg(worker) : QString();
    dealer.stid = QStringLiteral("S%1").arg(worker);
}

// Every Windows dealer, and so every data center, talks to the one link
// manager of the process, and the library takes no locks: a host serialises
// the calls that reach it (construction, language changes, the language
// list). Everything else a data center does is its own.
std::mutex linkManagerMutex;

QVariantMap centerConfiguration(int worker)
{
    QVariantMap pids;
    pids.insert(QStringLiteral("en"), 1000 + worker);
    pids.insert(QStringLiteral("jp"), QStringLiteral("J%1").arg(worker));
    QVariantMap about;
    about.insert(QStringLiteral("en"), QStringLiteral("www.example.com/%1").arg(worker));
    QVariantMap custom;
    custom.insert(QStringLiteral("x"), QStringLiteral("abc%1").arg(worker));
    custom.insert(QString(), QString());

    QVariantMap configuration;
    // A "%2" in the base address receives the action code too.
    configuration.insert(QStringLiteral("KEL_Link_Address"),
                         worker % 3 ? QStringLiteral("https://k%1.example.com").arg(worker)
                                    : QStringLiteral("https://k.example.com/%2"));
    configuration.insert(QStringLiteral("ShortVersion"), worker % 2 ? QVariant(worker) : QVariant());
    configuration.insert(QStringLiteral("Language2Pid_ConversionTable"), pids);
    configuration.insert(QStringLiteral("AboutUrlDisplayString"), about);
    configuration.insert(QStringLiteral("Custom_Link_Parameters"), custom);
    return configuration;
}

const QStringList centerLanguages = { QStringLiteral("en"), QStringLiteral("jp"), QStringLiteral("de"),
                                      QString() };

QStringList centerAnswers(OkelDataCenter &center, const QVariantMap &configuration,
                          const QString &language)
{
    center.initData(configuration);
    {
        const std::lock_guard<std::mutex> lock(linkManagerMutex);
        center.setLanguageChange(language);
    }
    QStringList answers;
    answers << (center.hasAgentInfo() ? QStringLiteral("agent") : QStringLiteral("no agent"));
    answers << center.getPid() << center.getHomeAddressForAboutShow();
    for (int kind = OkelInterface::LinkNone; kind <= OkelInterface::LinkCount; ++kind)
        answers << center.getLinkAddress(kind, QStringLiteral("x"));
    answers << center.getLinkAddress(OkelInterface::LinkOther, QString())
            << center.getLinkAddress(OkelInterface::LinkOther, QStringLiteral("y"));
    QList<QString> languages;
    {
        const std::lock_guard<std::mutex> lock(linkManagerMutex);
        languages = center.getLanguageList();
    }
    std::sort(languages.begin(), languages.end());
    answers << languages.join(u',');
    return answers;
}

} // namespace

bool aesEntryPoints()
{
    std::vector<AesJob> jobs;
    std::vector<QList<QByteArray>> expected;
    for (int worker = 0; worker < threadCount; ++worker) {
        jobs.push_back(aesJob(worker));
        expected.push_back(aesResults(jobs.back()));
        CHECK_EQUAL(expected.back().at(0).size() % 16, 0);
        if (jobs.back().padding == AESCodec::Pkcs7)
            CHECK_EQUAL(expected.back().at(2), jobs.back().text);
    }

    constexpr int rounds = 30;
    std::vector<std::vector<QList<QByteArray>>> seen(threadCount);
    runTogether(threadCount, [&](int worker) {
        for (int round = 0; round < rounds; ++round)
            seen[worker].push_back(aesResults(jobs[worker]));
    });

    for (int worker = 0; worker < threadCount; ++worker) {
        CHECK_EQUAL(int(seen[worker].size()), rounds);
        for (const QList<QByteArray> &results : seen[worker])
            CHECK_EQUAL(results, expected[worker]);
    }
    return true;
}

bool macDealers()
{
    // One thread's answers: worker -> language -> answers.
    std::vector<std::vector<QStringList>> expected(threadCount);
    for (int worker = 0; worker < threadCount; ++worker) {
        OkelMacDealer dealer;
        configure(dealer, worker);
        for (const QString &language : macLanguages)
            expected[worker].push_back(macAnswers(dealer, language));
    }
    CHECK(expected[1][0].contains(QStringLiteral("read")));
    CHECK(expected[1][5].contains(QStringLiteral("missing")));

    constexpr int rounds = 20;
    std::vector<std::vector<QStringList>> seen(threadCount);
    runTogether(threadCount, [&](int worker) {
        // Each thread makes its own dealer, as a host with one per thread would.
        OkelMacDealer dealer;
        configure(dealer, worker);
        for (int round = 0; round < rounds; ++round) {
            // Threads walk the languages from different starting points, so
            // different files are read at the same moment.
            for (int i = 0; i < int(macLanguages.size()); ++i) {
                const int language = (i + worker + round) % int(macLanguages.size());
                QStringList answers = macAnswers(dealer, macLanguages.at(language));
                answers.prepend(QString::number(language));
                seen[worker].push_back(std::move(answers));
            }
        }
    });

    for (int worker = 0; worker < threadCount; ++worker) {
        CHECK_EQUAL(int(seen[worker].size()), rounds * int(macLanguages.size()));
        for (QStringList answers : seen[worker]) {
            const int language = answers.takeFirst().toInt();
            CHECK_EQUAL(answers, expected[worker][language]);
        }
    }
    return true;
}

// The first dealers and plug-in objects of the process, made on several
// threads at once, before anything else has asked the application object
// for its folder: nothing of what they ask of it may race.
bool firstDealers()
{
#if defined(OKEL_PLUGIN_DEALER_WIN)
    constexpr bool pluginMakesWindowsDealer = true;
#else
    constexpr bool pluginMakesWindowsDealer = false;
#endif
    std::vector<QString> pids(threadCount);
    runTogether(threadCount, [&](int worker) {
        // Plug-in objects too, where they make a bundle dealer: Windows
        // dealers reach the one link manager, whose construction a host
        // serialises.
        if (worker % 2 && !pluginMakesWindowsDealer) {
            OkelPlugin plugin;
            plugin.setLanguageChange(QStringLiteral("en"));
            pids[worker] = plugin.getPid();
        } else {
            OkelMacDealer dealer;
            dealer.setLanguageChange(QStringLiteral("en"));
            pids[worker] = dealer.getPID();
        }
    });
    // Whatever a bundle left from an earlier run holds, every thread reads
    // the same.
    for (const QString &pid : pids)
        CHECK_EQUAL(pid, pids.front());
    return true;
}

bool dataCenters()
{
    // Built here and copied into the threads: the copies share their data
    // until a thread changes one, as a host's configuration would.
    std::vector<QVariantMap> configurations;
    std::vector<std::vector<QStringList>> expected(threadCount);
    for (int worker = 0; worker < threadCount; ++worker) {
        configurations.push_back(centerConfiguration(worker));
        OkelDataCenter center;
        for (const QString &language : centerLanguages)
            expected[worker].push_back(centerAnswers(center, configurations[worker], language));
    }
    CHECK_EQUAL(expected[1][0].at(4), QStringLiteral("https://k1.example.com/go?pid=1001&a=i&v=1"));

    constexpr int rounds = 50;
    std::vector<std::vector<QStringList>> seen(threadCount);
    // One more thread reads the stand-in's call record meanwhile, as a test
    // host does; the stand-in guards what it keeps. So that the reads overlap
    // the work whatever the machine's load, every worker, after its first
    // round, waits until the reader has seen calls in the record; the reader
    // reads on until the last worker is done.
    std::atomic<int> working { threadCount };
    std::mutex sampledMutex;
    std::condition_variable sampledCondition;
    bool sampled = false;
    std::atomic<int> workersUnseen { 0 };
    runTogether(threadCount + 1, [&](int worker) {
        if (worker == threadCount) {
            while (working.load() > 0) {
                const qsizetype recorded = OkelStandInLinkManager::calls().size()
                        + OkelStandInLinkManager::languageRequests().size();
                if (recorded > 0) {
                    {
                        const std::lock_guard<std::mutex> lock(sampledMutex);
                        sampled = true;
                    }
                    sampledCondition.notify_all();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return;
        }
        const auto finished = qScopeGuard([&working] { --working; });
        const QVariantMap configuration = configurations[worker];
        std::unique_ptr<OkelDataCenter> center;
        {
            const std::lock_guard<std::mutex> lock(linkManagerMutex);
            center = std::make_unique<OkelDataCenter>();
        }
        for (int round = 0; round < rounds; ++round) {
            if (round == 1) {
                // Bounded only so that a broken reader fails instead of hanging.
                std::unique_lock<std::mutex> lock(sampledMutex);
                if (!sampledCondition.wait_for(lock, std::chrono::minutes(2), [&sampled] { return sampled; }))
                    ++workersUnseen;
            }
            const int language = (worker + round) % int(centerLanguages.size());
            QStringList answers = centerAnswers(*center, configuration, centerLanguages.at(language));
            answers.prepend(QString::number(language));
            seen[worker].push_back(std::move(answers));
        }
    });

    CHECK_EQUAL(workersUnseen.load(), 0);
    for (int worker = 0; worker < threadCount; ++worker) {
        CHECK_EQUAL(int(seen[worker].size()), rounds);
        for (QStringList answers : seen[worker]) {
            const int language = answers.takeFirst().toInt();
            CHECK_EQUAL(answers, expected[worker][language]);
        }
    }
    return true;
}

int main(int argc, char **argv)
{
    // The bundle dealer finds its bundle through the application object.
    QCoreApplication application(argc, argv);
    if (!firstDealers()) {
        std::fprintf(stderr, "FAIL!  : firstDealers\n");
        return 1;
    }
    std::printf("PASS   : firstDealers\n");
    if (!BundleFixture::install(QStringLiteral(OKEL_EXAMPLES "/bundle/Contents/Resources"))) {
        std::fprintf(stderr, "FAIL!  : cannot lay out the sample bundle\n");
        return 1;
    }
    const struct { const char *name; bool (*run)(); } tests[] = {
        { "aesEntryPoints", aesEntryPoints },
        { "macDealers", macDealers },
        { "dataCenters", dataCenters },
    };
    int failed = 0;
    for (const auto &test : tests) {
        const bool passed = test.run();
        std::printf("%s: %s\n", passed ? "PASS   " : "FAIL!  ", test.name);
        failed += passed ? 0 : 1;
    }
    BundleFixture::clear();
    std::printf("Totals: %d passed, %d failed\n", int(std::size(tests)) - failed, failed);
    return failed ? 1 : 0;
}
