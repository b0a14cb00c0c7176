// The program's stream self test, run as a script would run it, against a real Icecast server and
// a loopback web server with playlists.

#include "ProgramRun.h"
#include "Support/HttpFixture.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class ProbeCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs());
        const auto started = icecast.start();
        ASSERT_TRUE(started) << started.error();
        IcecastServer::Source source;
        source.name = QStringLiteral("Command FM");
        const auto mount = icecast.startSource(QStringLiteral("/live.mp3"), source);
        ASSERT_TRUE(mount) << mount.error();
        ASSERT_TRUE(web.isListening()) << web.errorString().toStdString();
    }

    IcecastServer icecast;
    HttpFixture web;
};

TEST_F(ProbeCommandTest, AMountThatPlaysPasses)
{
    const QString mount = icecast.url(QStringLiteral("/live.mp3")).toString();
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-stream"), mount, QStringLiteral("3")});
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    ASSERT_EQ(run.lines.size(), 3) << run.describe().toStdString();
    EXPECT_EQ(run.lines[0], QStringLiteral("OK   ") + mount);
    // Icecast passes the bit rate on only when the source announces it.
    EXPECT_TRUE(run.lines[1].startsWith(QStringLiteral("     answer: HTTP/1.0 200, type: audio/mpeg, bitrate: ")));
    EXPECT_TRUE(run.lines[1].endsWith(QStringLiteral(", name: Command FM"))) << run.lines[1].toStdString();
    EXPECT_TRUE(run.lines[2].startsWith(QStringLiteral("     format: MP3, 44100 Hz, 2 ch, decoded: 3."))) << run.lines[2].toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

TEST_F(ProbeCommandTest, AStreamThatDoesNotPlayFailsAndSaysWhetherTheServerAnswered)
{
    web.route("/gone.mp3", HttpFixture::Response::notFound());
    web.route("/busy.mp3", HttpFixture::Response::raw("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
    struct Case {
        QString address;
        QString answer;
        // In English, with the network library's own words after where it has some.
        QString error;
    };
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(PeerTools::freeTcpPort()), QStringLiteral("none"),
         QStringLiteral("The server refuses the connection (Connection refused)")},
        {web.url(QStringLiteral("/gone.mp3")).toString(), QStringLiteral("HTTP 404"), QStringLiteral("The server answered with code 404")},
        {web.url(QStringLiteral("/busy.mp3")).toString(), QStringLiteral("HTTP 503"), QString()},
    };
    for (const Case &c : cases) {
        const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-stream"), c.address, QStringLiteral("3")});
        ASSERT_EQ(run.status, 1) << run.describe().toStdString();
        ASSERT_GE(run.lines.size(), 4) << run.describe().toStdString();
        EXPECT_EQ(run.lines[0], QStringLiteral("FAIL ") + c.address);
        EXPECT_EQ(run.lines[1], QStringLiteral("     answer: %1, type: none, bitrate: ?, name: none").arg(c.answer));
        EXPECT_EQ(run.lines[2], QStringLiteral("     format: unknown, decoded: 0.0 s"));
        EXPECT_TRUE(run.lines[3].startsWith(QStringLiteral("     error: "))) << run.lines[3].toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(run.lines[3], QStringLiteral("     error: ") + c.error);
        }
    }
}

// The report is English whatever the listener's language, failures included.
TEST_F(ProbeCommandTest, TheReportIsEnglishInAUkrainianSession)
{
    web.route("/gone.mp3", HttpFixture::Response::notFound());
    QProcessEnvironment ukrainian = QProcessEnvironment::systemEnvironment();
    ukrainian.insert(QStringLiteral("LANG"), QStringLiteral("uk_UA.UTF-8"));
    ukrainian.insert(QStringLiteral("LANGUAGE"), QStringLiteral("uk"));
    const QString gone = web.url(QStringLiteral("/gone.mp3")).toString();
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-stream"), gone, QStringLiteral("1")}, ukrainian);
    ASSERT_EQ(run.status, 1) << run.describe().toStdString();
    ASSERT_FALSE(run.lines.isEmpty()) << run.describe().toStdString();
    EXPECT_EQ(run.lines.last(), QStringLiteral("     error: The server answered with code 404")) << run.describe().toStdString();
    for (const QString &line : run.lines)
        EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; })) << line.toStdString();
}

TEST_F(ProbeCommandTest, TheReportCarriesNoUserNameOrPassword)
{
    const QString port = QString::number(PeerTools::freeTcpPort());
    const ProgramRun run = ProgramRun::velumora(
        {QStringLiteral("--probe-stream"), QStringLiteral("http://listener:secret@127.0.0.1:%1/live.mp3").arg(port), QStringLiteral("1")});
    ASSERT_EQ(run.status, 1) << run.describe().toStdString();
    ASSERT_FALSE(run.lines.isEmpty()) << run.describe().toStdString();
    EXPECT_EQ(run.lines[0], QStringLiteral("FAIL http://127.0.0.1:%1/live.mp3").arg(port));
    for (const QString &line : run.lines)
        EXPECT_FALSE(line.contains(QLatin1String("secret")) || line.contains(QLatin1String("listener"))) << line.toStdString();
    EXPECT_FALSE(run.errors.contains("secret")) << run.errors.toStdString();
}

TEST_F(ProbeCommandTest, APlaylistOfAPlaylistReportsTheOuterEntriesAndTheStream)
{
    const QUrl mount = icecast.url(QStringLiteral("/live.mp3"));
    const QUrl m3u = web.url(QStringLiteral("/inner.m3u"));
    const QUrl spare(QStringLiteral("http://127.0.0.1:1/spare.mp3"));
    web.route("/outer.pls", HttpFixture::Response::ok("[playlist]\nNumberOfEntries=2\nFile1=" + m3u.toEncoded() + "\nFile2="
                                                          + spare.toEncoded() + "\nVersion=2\n",
                                                      "audio/x-scpls"));
    web.route("/inner.m3u", HttpFixture::Response::ok("#EXTM3U\n" + mount.toEncoded() + "\n", "audio/x-mpegurl"));
    const QString pls = web.url(QStringLiteral("/outer.pls")).toString();

    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-stream"), pls, QStringLiteral("1")});
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    ASSERT_GE(run.lines.size(), 5) << run.describe().toStdString();
    EXPECT_EQ(run.lines[0], QStringLiteral("OK   ") + pls);
    EXPECT_EQ(run.lines[1], QStringLiteral("     playlist \u2192 ") + m3u.toString() + QStringLiteral(", ") + spare.toString());
    EXPECT_EQ(run.lines[2], QStringLiteral("     stream: ") + mount.toString());
}

class OutputProbeCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(PulseServer::programs());
        const auto started = pulse.start();
        ASSERT_TRUE(started) << started.error();
    }

    PulseServer pulse{{PulseServer::Sink(QStringLiteral("speakers"), QStringLiteral("Speakers")),
                       PulseServer::Sink(QStringLiteral("desk"), QStringLiteral("Desk Headphones"))}};
};

TEST_F(OutputProbeCommandTest, EveryOutputTakesOverAndTheSystemsOutputComesBack)
{
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-outputs")}, pulse.environment());
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 7) << run.describe().toStdString();
    EXPECT_EQ(run.lines[0], QStringLiteral("System output: Speakers"));
    EXPECT_EQ(run.lines[1], QStringLiteral("Speakers — speakers [hifispeaker]"));
    EXPECT_EQ(run.lines[2], QStringLiteral("Desk Headphones — desk [headphones]"));
    EXPECT_TRUE(run.lines[3].startsWith(QStringLiteral("OK   Speakers: device "))) << run.lines[3].toStdString();
    EXPECT_TRUE(run.lines[3].endsWith(QStringLiteral(", running true")));
    EXPECT_TRUE(run.lines[4].startsWith(QStringLiteral("OK   Desk Headphones: device "))) << run.lines[4].toStdString();
    EXPECT_TRUE(run.lines[5].startsWith(QStringLiteral("OK   back to the system's output: device "))) << run.lines[5].toStdString();
    EXPECT_EQ(run.lines[6], QStringLiteral("Outputs OK"));
}

TEST(OutputProbeCommand, WithoutASoundServerTheGraphCannotStart)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/velumora/native"));
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-outputs")}, environment);
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    ASSERT_EQ(run.lines.size(), 2) << run.describe().toStdString();
    EXPECT_EQ(run.lines[0], QStringLiteral("System output: none"));
    EXPECT_EQ(run.lines[1], QStringLiteral("FAIL engine does not start: The sound server cannot be reached"));
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

TEST_F(OutputProbeCommandTest, FourHundredSwitchesDoNotHang)
{
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-switching"), QStringLiteral("400")}, pulse.environment());
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    ASSERT_EQ(run.lines.size(), 2) << run.describe().toStdString();
    EXPECT_TRUE(run.lines[0].startsWith(QStringLiteral("400 switches in "))) << run.lines[0].toStdString();
    EXPECT_TRUE(run.lines[0].endsWith(QStringLiteral(" s with the bars drawn: no hang")));
    EXPECT_EQ(run.lines[1], QStringLiteral("Switching OK"));
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

} // namespace
