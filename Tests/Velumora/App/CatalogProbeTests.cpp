// The catalog self test with a scripted stream tester: how many tests run at once and where, the
// order of the report, the count line and the catalog it reads.

#include "Support/QtPrinters.h"
#include "Velumora/App/SelfTests/CatalogProbe.h"
#include "Velumora/App/SelfTests/Diagnostics.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// The name repeats the identifier, so a verdict reads the same whichever of the two is printed.
Station station(const QString &id, const QList<QUrl> &streams)
{
    Station s;
    s.id = id;
    s.name = id;
    s.streams = streams;
    return s;
}

// The number is the whole file name, so a scripted tester can read it back from the path. Nothing
// connects to the address.
QUrl address(int n)
{
    return QUrl(QStringLiteral("http://127.0.0.1:8000/%1.mp3").arg(n));
}

// A result that passes: some audio and no error. Tests that need a failure set the error or the
// decoded seconds on it afterwards.
StreamProbe::Result playing(const QUrl &url)
{
    StreamProbe::Result result;
    result.url = url;
    result.format = QStringLiteral("MP3, 44100 Hz, 2 ch");
    result.decodedSeconds = 3;
    return result;
}

// The status starts at -1, which is neither the pass (0) nor the failure (1) that the tests
// expect.
struct ProbeRun {
    int status = -1;
    QStringList lines;
};

// Runs the self test with default settings and collects its output in a string. The empty piece
// after the final line break is skipped, so the last entry is the count line.
ProbeRun probe(const StationCatalog &catalog, double seconds, const CatalogProbe::Tester &test)
{
    QString printed;
    QTextStream out(&printed);
    ProbeRun run;
    run.status = CatalogProbe::run(catalog, seconds, out, test, CatalogProbe::Settings());
    run.lines = printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// "OK" is padded with two spaces to the width of "FAIL". The count line and the indented details
// match neither prefix and drop out.
QStringList verdicts(const QStringList &lines)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("OK  ")) || line.startsWith(QStringLiteral("FAIL")))
            found << line;
    return found;
}

TEST(CatalogProbe, SixTestsRunAtOnceOnWorkersAndTheReportKeepsCatalogOrder)
{
    // 14 addresses over three stations; later ones end sooner, so they finish out of order.
    QList<Station> stations;
    // Runs on across the stations, so the addresses are numbered 0 to 13 in catalog order.
    int n = 0;
    for (const int count : {5, 6, 3}) {
        QList<QUrl> streams;
        for (int i = 0; i < count; ++i)
            streams << address(n++);
        // The size is read before the station is added, which names them s0, s1 and s2.
        stations << station(QStringLiteral("s%1").arg(stations.size()), streams);
    }
    const StationCatalog catalog(1, stations);

    // Guards the two counters and the list of seconds, since the tester below is called from
    // several threads. They are read without it once the run has returned.
    std::mutex lock;
    int running = 0;
    int most = 0;
    std::atomic<int> onMain{0};
    QList<double> secondsSeen;
    const ProbeRun run = probe(catalog, 2.5, [&](const QUrl &url, double seconds) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++onMain;
        {
            std::lock_guard guard(lock);
            // The counter is raised before it is compared, so the peak includes the test that is
            // just starting.
            most = std::max(most, ++running);
            secondsSeen << seconds;
        }
        // Undoes address(): "/7.mp3" loses its slash and its last four characters, leaving 7.
        const int index = url.path().mid(1).chopped(4).toInt();
        // Address 0 sleeps 62 ms and address 13 only 23 ms. The sleep is outside the lock,
        // otherwise the tests would wait for one another and the peak would not show how many
        // overlap.
        QThread::msleep(static_cast<unsigned long>(20 + (14 - index) * 3));
        {
            std::lock_guard guard(lock);
            --running;
        }
        // Every third address fails.
        StreamProbe::Result result = playing(url);
        // Hits 0, 3, 6, 9 and 12: five failures, so 9 of 14 play. The result keeps its three
        // decoded seconds; the error alone fails it.
        if (index % 3 == 0)
            result.error = QStringLiteral("refused");
        return result;
    });

    // Exact on purpose: a lower peak means too little overlap, a higher one a broken limit.
    EXPECT_EQ(most, 6);
    EXPECT_EQ(onMain.load(), 0) << "no test on the main thread";
    // Fourteen equal entries show that each address was tested once and that the seconds reach the
    // tester unchanged.
    EXPECT_EQ(secondsSeen, QList<double>(14, 2.5));
    QStringList expected;
    // Counts again from 0 in the same nested order as the addresses were made, so the same numbers
    // come out as failures.
    n = 0;
    for (const Station &s : stations)
        for (const QUrl &url : s.streams)
            expected << QStringLiteral("%1 %2: %3").arg(n++ % 3 == 0 ? QStringLiteral("FAIL") : QStringLiteral("OK  "), s.id, url.toString());
    EXPECT_EQ(verdicts(run.lines), expected);
    EXPECT_EQ(run.lines.last(), QStringLiteral("9 of 14 streams play"));
    EXPECT_EQ(run.status, 1);
}

// The count goes by address: one station with three of them gives 3 of 3.
TEST(CatalogProbe, EachAddressOfAStationIsReportedAndCounted)
{
    const StationCatalog catalog(1, {station(QStringLiteral("three"), {address(1), address(2), address(3)})});
    const ProbeRun run = probe(catalog, 3, [](const QUrl &url, double) { return playing(url); });
    EXPECT_EQ(verdicts(run.lines), (QStringList{QStringLiteral("OK   three: ") + address(1).toString(),
                                                QStringLiteral("OK   three: ") + address(2).toString(),
                                                QStringLiteral("OK   three: ") + address(3).toString()}));
    EXPECT_EQ(run.lines.last(), QStringLiteral("3 of 3 streams play"));
    EXPECT_EQ(run.status, 0);
}

// A stream passes only with some audio and no error. The 0.1 case shows that any audio will do,
// even when three seconds were asked for.
TEST(CatalogProbe, TheFailRuleIsTheStreamTestsRule)
{
    struct Case {
        const char *name;
        double decoded;
        std::optional<QString> error;
        int status;
    };
    const Case cases[] = {
        {"audio and no error", 0.1, std::nullopt, 0},
        {"audio and an error", 3, QStringLiteral("closed by server"), 1},
        {"no audio and no error", 0, std::nullopt, 1},
    };
    for (const Case &c : cases) {
        const ProbeRun run = probe(StationCatalog(1, {station(QStringLiteral("one"), {address(1)})}), 3, [&](const QUrl &url, double) {
            StreamProbe::Result result = playing(url);
            result.decodedSeconds = c.decoded;
            result.error = c.error;
            return result;
        });
        EXPECT_EQ(run.status, c.status) << c.name;
        // With a single address the count line follows from the status: 1 of 1 for a pass, 0 of 1
        // for a failure.
        EXPECT_EQ(run.lines.last(), c.status == 0 ? QStringLiteral("1 of 1 streams play") : QStringLiteral("0 of 1 streams play"))
            << c.name;
    }
}

TEST(CatalogProbe, AnEmptyCatalogPlaysNoneOfNoneAndFails)
{
    // Set by the tester, to prove that it is not called when there is no address.
    bool tested = false;
    const ProbeRun run = probe(StationCatalog(), 3, [&](const QUrl &url, double) {
        tested = true;
        return playing(url);
    });
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("0 of 0 streams play")});
    EXPECT_EQ(run.status, 1) << "nothing tested is no pass";
    EXPECT_FALSE(tested);
}

// The variable belongs to the whole process, so it is removed after each test. Left set, it would
// replace the built-in catalog in whichever test runs next.
class CatalogProbeFileTest : public testing::Test {
protected:
    void TearDown() override { qunsetenv(CatalogProbe::catalogVariable); }

    // Returns the path, ready to be put in the variable. A test that needs several files at once
    // must give each its own name, as an existing file is overwritten.
    QString write(const QByteArray &text, const QString &name = QStringLiteral("stations.json"))
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(CatalogProbeFileTest, TheBuiltInCatalogUnlessTheVariableNamesAnother)
{
    // Loaded directly from its resource, to compare with what the self test picks while the
    // variable is not set.
    const auto builtIn = StationCatalog::load(QString::fromLatin1(StationCatalog::resourcePath));
    ASSERT_TRUE(builtIn) << builtIn.error().message().toStdString();
    EXPECT_EQ(CatalogProbe::catalog(), *builtIn);

    // Set after the first call to catalog(), so the second call must read the variable afresh.
    qputenv(CatalogProbe::catalogVariable,
            write(R"({"version": 4, "stations": [{"id": "test", "name": "Test", "streams": ["http://127.0.0.1:1/a"]}]})").toUtf8());
    const StationCatalog other = CatalogProbe::catalog();
    EXPECT_EQ(other.version(), 4);
    ASSERT_EQ(other.stations().size(), 1);
    EXPECT_EQ(other.stations()[0].id, QStringLiteral("test"));
}

TEST_F(CatalogProbeFileTest, ACatalogThatCannotBeReadIsEmpty)
{
    // No file, JSON cut off in the middle, and sound JSON whose only station has no streams. All
    // three must come out as the same empty catalog.
    const QByteArray cases[] = {
        folder.filePath(QStringLiteral("missing.json")).toUtf8(),
        write("{\"version\": 1, \"stations\": [", QStringLiteral("cut.json")).toUtf8(),
        write(R"({"version": 1, "stations": [{"id": "no-streams"}]})", QStringLiteral("bad.json")).toUtf8(),
    };
    for (const QByteArray &path : cases) {
        qputenv(CatalogProbe::catalogVariable, path);
        EXPECT_EQ(CatalogProbe::catalog(), StationCatalog(1, {})) << path.toStdString();
    }
}

TEST_F(CatalogProbeFileTest, TheOptionRunsWhenPresentAfterTheEngineTest)
{
    // A missing catalog has no streams, so the runs below touch no network and print a single
    // known line.
    qputenv(CatalogProbe::catalogVariable, folder.filePath(QStringLiteral("missing.json")).toUtf8());
    const QString program = QStringLiteral("velumora");
    const QString option = QStringLiteral("--probe-catalog");
    // The option is found first, last and between others. In the fourth case nothing follows
    // "--probe-engine", so the catalog test runs; in the last, the stream option's unusable
    // address does not stop it.
    const QStringList cases[] = {
        {program, option},
        {program, option, QStringLiteral("--probe-outputs")},
        {program, QStringLiteral("--probe-engine"), option},
        {program, option, QStringLiteral("--probe-engine")},
        {program, QStringLiteral("--probe-stream"), QStringLiteral("not an address"), option},
    };
    for (const QStringList &arguments : cases) {
        QString printed;
        QTextStream out(&printed);
        // Compared as an optional below, so a run that gives no status at all fails the check too.
        const std::optional<int> status = Diagnostics::run(arguments, out);
        out.flush();
        const QString call = arguments.join(QLatin1Char(' '));
        if (arguments.size() > 2 && arguments[1] == QStringLiteral("--probe-engine")) {
            // "--probe-catalog" is the engine test's identifier: that test runs, first.
            EXPECT_EQ(status, 1) << call.toStdString();
            EXPECT_EQ(printed, QStringLiteral("No station --probe-catalog\n")) << call.toStdString();
            continue;
        }
        EXPECT_EQ(status, 1) << call.toStdString();
        EXPECT_EQ(printed, QStringLiteral("0 of 0 streams play\n")) << call.toStdString();
    }
}

} // namespace
