// The program's engine self test, run as a script would run it: a real Icecast mount with a
// title, played audibly into a private PulseAudio server.

#include "ProgramRun.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/QtPrinters.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// "12.34 state: playing" → "state: playing"; none for lines without a time.
QStringList untimed(const QStringList &lines)
{
    static const QRegularExpression timed(QStringLiteral("^ *[0-9]+\\.[0-9]{2} (.*)$"));
    QStringList found;
    for (const QString &line : lines)
        if (const QRegularExpressionMatch match = timed.match(line); match.hasMatch() && !match.captured(1).startsWith(QStringLiteral("log: ")))
            found << match.captured(1);
    return found;
}

class EngineProbeCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + PulseServer::programs());
        const auto pulseStarted = pulse.start();
        ASSERT_TRUE(pulseStarted) << pulseStarted.error();
        const auto started = icecast.start();
        ASSERT_TRUE(started) << started.error();
        const auto mount = icecast.startSource(QStringLiteral("/live.mp3"));
        ASSERT_TRUE(mount) << mount.error();
        const auto titled = icecast.setTitle(QStringLiteral("/live.mp3"), QStringLiteral("Артист - Пісня"));
        ASSERT_TRUE(titled) << titled.error();

        environment = pulse.environment();
        ASSERT_TRUE(ProgramRun::useLoopbackCatalog(environment, folder.filePath(QStringLiteral("stations.json")),
                                                   icecast.url(QStringLiteral("/live.mp3"))));
    }

    // State, track and spectrum lines in order, the verdict last.
    static void expectPlayed(const ProgramRun &run)
    {
        ASSERT_EQ(run.status, 0) << run.describe().toStdString();
        const QStringList lines = untimed(run.lines);
        ASSERT_GE(lines.size(), 5) << run.describe().toStdString();
        // Icecast's burst may fill the buffer within one frame of connecting.
        const QStringList states = lines.filter(QRegularExpression(QStringLiteral("^state: ")));
        const QStringList both{QStringLiteral("state: connecting"), QStringLiteral("state: playing")};
        EXPECT_TRUE(states == both || states == both.mid(1)) << run.describe().toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("track: Артист \u2014 Пісня"))) << run.describe().toStdString();
        static const QRegularExpression peak(QStringLiteral("^spectrum peak: (0\\.[0-9][0-9]|[1-9][0-9]*\\.[0-9][0-9])$"));
        const QRegularExpressionMatch peakMatch = peak.match(lines.at(lines.size() - 2));
        ASSERT_TRUE(peakMatch.hasMatch()) << run.describe().toStdString();
        EXPECT_GT(peakMatch.captured(1).toDouble(), 0);
        static const QRegularExpression moved(QStringLiteral("^spectrum moved in ([0-9]+) of ([0-9]+) frames at 60 per second \\(([0-9]+)%\\)$"));
        const QRegularExpressionMatch movedMatch = moved.match(lines.last());
        ASSERT_TRUE(movedMatch.hasMatch()) << run.describe().toStdString();
        EXPECT_GT(movedMatch.captured(1).toInt(), 0) << "the spectrum of a playing tone moves";
        EXPECT_EQ(movedMatch.captured(3).toLongLong(), movedMatch.captured(1).toLongLong() * 100 / movedMatch.captured(2).toLongLong());
        EXPECT_EQ(run.lines.last(), QStringLiteral("Engine OK"));
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    }

    PulseServer pulse{{{QStringLiteral("speakers")}}};
    IcecastServer icecast;
    QTemporaryDir folder;
    QProcessEnvironment environment;
};

TEST_F(EngineProbeCommandTest, AnAddressPlaysAndItsSpectrumMoves)
{
    const ProgramRun run = ProgramRun::velumora(
        {QStringLiteral("--probe-engine"), icecast.url(QStringLiteral("/live.mp3")).toString(), QStringLiteral("5")}, environment);
    expectPlayed(run);
    // The engine's own log is part of the report.
    EXPECT_TRUE(std::any_of(run.lines.cbegin(), run.lines.cend(),
                            [](const QString &line) { return line.contains(QStringLiteral(" log: Decoding MP3")); }))
        << run.describe().toStdString();
}

TEST_F(EngineProbeCommandTest, ACatalogStationPlays)
{
    expectPlayed(ProgramRun::velumora({QStringLiteral("--probe-engine"), QStringLiteral("loopback-fm"), QStringLiteral("4")}, environment));
}

TEST_F(EngineProbeCommandTest, ARefusedPortFails)
{
    const QString refused = QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(PeerTools::freeTcpPort());
    // Long enough for the engine's rounds over the address to end in failure.
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-engine"), refused, QStringLiteral("8")}, environment);
    ASSERT_EQ(run.status, 1) << run.describe().toStdString();
    const QStringList lines = untimed(run.lines);
    ASSERT_GE(lines.size(), 3) << run.describe().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("state: connecting"));
    EXPECT_TRUE(lines.contains(QStringLiteral("spectrum peak: 0.00"))) << run.describe().toStdString();
    const QStringList failed = lines.filter(QRegularExpression(QStringLiteral("^state: failed\\(\".+\"\\)$")));
    EXPECT_EQ(failed.size(), 1) << run.describe().toStdString();
    EXPECT_EQ(run.lines.last(), QStringLiteral("Engine FAILED"));
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

TEST_F(EngineProbeCommandTest, AnUnknownStationIsNamed)
{
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-engine"), QStringLiteral("no-such-station")}, environment);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("No station no-such-station")});
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

} // namespace
