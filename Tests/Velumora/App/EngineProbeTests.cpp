// The engine self test over an engine of scripted parts: what it plays, what it prints and when
// it gives up. Scripted parts have no output graph, hence no spectrum: these runs never pass.

#include "Support/FakeEngineParts.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/SelfTests/Diagnostics.h"
#include "Velumora/App/SelfTests/EngineProbe.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

// Gives every station the same name, "Catalog FM", so a test can tell a catalog hit from a bare
// address, which comes back named "Probe".
Station catalogStation(const QString &id, const QList<QUrl> &streams)
{
    Station station;
    station.id = id;
    station.name = QStringLiteral("Catalog FM");
    station.streams = streams;
    return station;
}

class EngineProbeTest : public testing::Test {
protected:
    // What one run left behind. The status starts at -1, a value no test expects, so it cannot be
    // mistaken for a result.
    struct ProbeRun {
        int status = -1;
        QStringList lines;
        int enginesMade = 0;
    };

    // Runs the self test to its end before returning, which is why the stream and the factory may
    // hold references to locals. Members such as parts and settings are read at the call, so a
    // test changes them first.
    ProbeRun probe(const QString &id, double seconds)
    {
        QString printed;
        QTextStream out(&printed);
        ProbeRun run;
        run.status = EngineProbe::run(
            id, seconds, catalog, out,
            [&] {
                // Counted inside the factory, so a run that gives up before it needs an engine
                // leaves the count at 0.
                ++run.enginesMade;
                // The engine gets the fixture's own parts, so what a test scripted before probe()
                // is what this engine plays.
                return std::make_unique<RadioEngine>(false, engineSettings, parts);
            },
            settings);
        // The text ends with a newline; skipping empty pieces makes lines.last() the last printed
        // line instead of an empty string.
        run.lines = printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run;
    }

    // The lines of one kind ("state:", "track:"), without their times.
    static QStringList items(const QStringList &lines, const QString &kind)
    {
        // A timed line is optional padding, a time with two decimals, one space and the item. From
        // " 0.12 state: playing" and the kind "state:", the item loses 6 + 1 characters and leaves
        // "playing". Untimed lines, such as the verdict, do not match and are passed over.
        static const QRegularExpression timed(QStringLiteral("^ *[0-9]+\\.[0-9]{2} (.*)$"));
        QStringList found;
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = timed.match(line);
            if (match.hasMatch() && match.captured(1).startsWith(kind))
                found << match.captured(1).mid(kind.size() + 1);
        }
        return found;
    }

    // Accepts "connecting, playing" or just "playing", which is what mid(1) leaves. A repeated
    // state, or one after "playing", fails.
    static void expectPlayingLast(const QStringList &states, const QString &all)
    {
        const QStringList both{QStringLiteral("connecting"), QStringLiteral("playing")};
        EXPECT_TRUE(states == both || states == both.mid(1)) << all.toStdString();
    }

    const QUrl live{QStringLiteral("http://127.0.0.1:8000/live.mp3")};
    const QUrl mirror{QStringLiteral("http://127.0.0.1:8000/mirror.mp3")};
    // Built from live, so live has to stay declared above it: members are initialised in the order
    // of their declaration.
    StationCatalog catalog{1, {catalogStation(QStringLiteral("catalog-fm"), {live})}};
    std::shared_ptr<fake::Parts> parts = std::make_shared<fake::Parts>();
    // Waits of a few milliseconds let a refusing station reach its failed state within the half
    // second that its test samples.
    RadioEngine::Settings engineSettings = [] {
        RadioEngine::Settings s;
        s.retryBeforeAudio = 1ms;
        s.roundWaitUnit = 1ms;
        s.monitorInterval = 5ms;
        return s;
    }();
    // The fixture is made anew for each test, so a test may change these settings without
    // affecting the next one.
    EngineProbe::Settings settings = [] {
        EngineProbe::Settings s;
        s.settle = 20ms;
        return s;
    }();
};

TEST_F(EngineProbeTest, IdentifiersNameACatalogStationOrAnAddressWithAScheme)
{
    // This station's id is itself an address, while its stream is another one. Getting the mirror
    // back therefore proves that the catalog answered, not the address.
    const StationCatalog withAddressID{1, {catalogStation(QStringLiteral("http://127.0.0.1:1/id"), {mirror})}};
    struct Case {
        const char *id;
        // A reference, not a copy: both catalogs outlive the table, one as a fixture member and
        // one as a local declared before it.
        const StationCatalog &catalog;
        std::optional<QList<QUrl>> streams; // none: no station
        const char *name;
    };
    // The rows without streams set the limits: an id must match in case, a plain word or a path
    // without a scheme is no address, and neither is a URL with a space in its host or an empty
    // text.
    const Case cases[] = {
        {"catalog-fm", catalog, QList<QUrl>{live}, "Catalog FM"},
        {"http://127.0.0.1:9/other.mp3", catalog, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/other.mp3"))}, "Probe"},
        {"https://radio.example/a?b=1", catalog, QList<QUrl>{QUrl(QStringLiteral("https://radio.example/a?b=1"))}, "Probe"},
        // The catalog is asked first, even when the identifier reads as an address.
        {"http://127.0.0.1:1/id", withAddressID, QList<QUrl>{mirror}, "Catalog FM"},
        {"Catalog-FM", catalog, std::nullopt, ""},
        {"jazz", catalog, std::nullopt, ""},
        {"radio/live.mp3", catalog, std::nullopt, ""},
        {"http://bad host/", catalog, std::nullopt, ""},
        {"", catalog, std::nullopt, ""},
    };
    for (const Case &c : cases) {
        const std::optional<Station> station = EngineProbe::station(QString::fromUtf8(c.id), c.catalog);
        // Stops the test on a mismatch, so that past the check below both the station and the
        // expected streams are present.
        ASSERT_EQ(station.has_value(), c.streams.has_value()) << c.id;
        if (!station)
            continue;
        EXPECT_EQ(station->streams, *c.streams) << c.id;
        EXPECT_EQ(station->name, QString::fromUtf8(c.name)) << c.id;
        // Only a station made from an address has this name. Comparing it whole shows that its
        // other fields keep their defaults.
        if (station->name == QStringLiteral("Probe")) {
            Station expected;
            expected.id = QStringLiteral("probe");
            expected.name = QStringLiteral("Probe");
            expected.streams = *c.streams;
            EXPECT_EQ(*station, expected) << "nothing but the address: " << c.id;
        }
    }
}

TEST_F(EngineProbeTest, AnUnknownStationIsReportedWithoutAnEngine)
{
    const ProbeRun run = probe(QStringLiteral("no-such-station"), 1);
    EXPECT_EQ(run.status, 1);
    // The list is compared whole, so it also shows that an unknown station gets no "Engine FAILED"
    // line after the message.
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("No station no-such-station")});
    EXPECT_EQ(run.enginesMade, 0);
}

TEST_F(EngineProbeTest, NoSecondsToSampleGiveAZeroPeakAndAFailure)
{
    // The station could play, so the failure below comes from the missing sampling time and not
    // from a silent stream.
    parts->script(live, {fake::head(live), fake::audio(70000)});
    // NaN compares false with every number, so a plain "seconds <= 0" would let it through;
    // negative infinity is a length no clock can count. Both have to end like zero.
    const double nothing[] = {0, -3, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()};
    for (const double seconds : nothing) {
        const ProbeRun run = probe(QStringLiteral("catalog-fm"), seconds);
        EXPECT_EQ(run.status, 1) << seconds;
        EXPECT_EQ(items(run.lines, QStringLiteral("spectrum peak:")), QStringList{QStringLiteral("0.00")});
        EXPECT_TRUE(items(run.lines, QStringLiteral("state:")).isEmpty()) << "no frame, no state line";
        EXPECT_TRUE(items(run.lines, QStringLiteral("spectrum moved in")).isEmpty());
        EXPECT_EQ(run.lines.last(), QStringLiteral("Engine FAILED"));
    }
}

TEST_F(EngineProbeTest, AStationThatPlaysPrintsItsStatesTrackAndLogAsTheyHappen)
{
    parts->script(live, {fake::head(live), fake::title(QStringLiteral("Artist - Song")), fake::audio(70000)});
    const ProbeRun run = probe(QStringLiteral("catalog-fm"), 0.5);
    const QString all = run.lines.join(QLatin1Char('\n'));
    // A state lasting less than a frame may go unseen; the last one seen is printed once.
    expectPlayingLast(items(run.lines, QStringLiteral("state:")), all);
    // The title is scripted with a hyphen and printed with a long dash, so the line carries the
    // formatted track and not the raw stream text.
    EXPECT_EQ(items(run.lines, QStringLiteral("track:")), QStringList{QStringLiteral("Artist \u2014 Song")}) << all.toStdString();
    EXPECT_FALSE(items(run.lines, QStringLiteral("log:")).isEmpty()) << all.toStdString();
    EXPECT_EQ(items(run.lines, QStringLiteral("spectrum peak:")), QStringList{QStringLiteral("0.00")});

    // Every frame sampled while playing counts; without a meter the levels never move.
    const QStringList moved = items(run.lines, QStringLiteral("spectrum moved in"));
    // moved[0] is read below, so a missing line has to stop the test here.
    ASSERT_EQ(moved.size(), 1) << all.toStdString();
    static const QRegularExpression share(QStringLiteral("^0 of ([0-9]+) frames at 60 per second \\(0%\\)$"));
    const QRegularExpressionMatch match = share.match(moved[0]);
    ASSERT_TRUE(match.hasMatch()) << moved[0].toStdString();
    EXPECT_GT(match.captured(1).toInt(), 0);
    // For half a second the bound is 0.5 * 60 + 1 = 31 frames; the extra one allows for a frame at
    // both ends of the span.
    EXPECT_LE(match.captured(1).toInt(), 0.5 * 60 + 1) << "a frame lasts at least 1/60 s";

    // Times only grow, and the verdict comes last.
    double previous = 0;
    // The verdict is left out because it carries no time: "Engin" would convert to 0 and break the
    // growing order.
    for (const QString &line : run.lines.mid(0, run.lines.size() - 1)) {
        const double time = line.left(5).toDouble();
        EXPECT_GE(time, previous) << line.toStdString();
        previous = time;
    }
    // After the loop this is the time of the last timed line. Half a second was asked for; the
    // rest is slack for a slow machine.
    EXPECT_LT(previous, 2.0);
    EXPECT_EQ(run.lines.last(), QStringLiteral("Engine FAILED")) << "no spectrum, no pass";
    EXPECT_EQ(run.status, 1);
}

TEST_F(EngineProbeTest, AnAddressPlaysAsTheStationProbe)
{
    const QUrl address(QStringLiteral("http://127.0.0.1:8000/other.mp3"));
    parts->script(address, {fake::head(address), fake::audio(70000)});
    // The address goes in as text and has to parse back to the same URL that was scripted above.
    const ProbeRun run = probe(address.toString(), 0.3);
    expectPlayingLast(items(run.lines, QStringLiteral("state:")), run.lines.join(QLatin1Char('\n')));
    EXPECT_EQ(run.enginesMade, 1);
}

TEST_F(EngineProbeTest, AStationThatFailsShowsTheFailureInItsStateLine)
{
    parts->refuse(live);
    const ProbeRun run = probe(QStringLiteral("catalog-fm"), 0.5);
    const QStringList states = items(run.lines, QStringLiteral("state:"));
    ASSERT_FALSE(states.isEmpty()) << run.lines.join(QLatin1Char('\n')).toStdString();
    // Only the wrapping failed("...") is fixed; the reason between the quotes is left open.
    EXPECT_TRUE(states.last().startsWith(QStringLiteral("failed(\""))) << states.last().toStdString();
    EXPECT_TRUE(states.last().endsWith(QStringLiteral("\")"))) << states.last().toStdString();
    EXPECT_TRUE(items(run.lines, QStringLiteral("spectrum moved in")).isEmpty()) << "no frame while playing";
    EXPECT_EQ(run.lines.last(), QStringLiteral("Engine FAILED"));
    EXPECT_EQ(run.status, 1);
}

TEST_F(EngineProbeTest, EndlessSecondsEndAtTheLongestSampling)
{
    parts->script(live, {fake::head(live), fake::audio(70000)});
    // Cuts the infinite request down to 0.2 seconds. It must be set before probe(), which hands
    // the settings over.
    settings.longestSeconds = 0.2;
    const ProbeRun run = probe(QStringLiteral("catalog-fm"), std::numeric_limits<double>::infinity());
    ASSERT_FALSE(run.lines.isEmpty());
    EXPECT_EQ(run.lines.last(), QStringLiteral("Engine FAILED"));
    // The line before the verdict is the last one with a time. It has to stay under 1 second,
    // which leaves 0.8 beyond the cap.
    EXPECT_LT(run.lines.at(run.lines.size() - 2).left(5).toDouble(), 1.0) << run.lines.join(QLatin1Char('\n')).toStdString();
}

// Runs through the command line entry without the fixture. Every identifier used here is unknown,
// so each run that starts ends at the lookup with status 1.
TEST(EngineProbeOption, TheFirstOccurrenceWithAnIdentifierRunsAndNoneWithoutOne)
{
    struct Case {
        QStringList arguments;
        std::optional<int> status; // none: passed over
        QStringList lines;
    };
    const QString program = QStringLiteral("velumora");
    const QString option = QStringLiteral("--probe-engine");
    // The first two rows are passed over: one has no word after the option, the other only begins
    // like the option, which must match in full.
    const Case cases[] = {
        {{program, option}, std::nullopt, {}},
        {{program, QStringLiteral("--probe-engines"), QStringLiteral("x")}, std::nullopt, {}},
        // Any word serves as the identifier, even an option.
        {{program, option, QStringLiteral("--probe-switching")}, 1, {QStringLiteral("No station --probe-switching")}},
        // Later occurrences are never looked at.
        {{program, option, QStringLiteral("x"), option, QStringLiteral("y"), QStringLiteral("30")}, 1, {QStringLiteral("No station x")}},
        // The stream test is tried first.
        {{program, option, QStringLiteral("x"), QStringLiteral("--probe-stream")}, 1, {QStringLiteral("No station x")}},
    };
    for (const Case &c : cases) {
        QString printed;
        QTextStream out(&printed);
        EXPECT_EQ(Diagnostics::run(c.arguments, out), c.status) << c.arguments.join(QLatin1Char(' ')).toStdString();
        out.flush();
        EXPECT_EQ(printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts), c.lines) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
