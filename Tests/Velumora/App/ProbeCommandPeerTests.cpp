// The program's stream self test, run as a script would run it, against a real Icecast server and
// a loopback web server with playlists.

#include "Support/HttpFixture.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct CommandRun {
    int status = -1;
    QStringList lines; // standard output
    QString errors; // standard error
};

CommandRun velumora(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(VELUMORA_BINARY_DIR "/velumora"));
    process.setArguments(arguments);
    process.start();
    CommandRun run;
    // The probe ends by itself within 15 s plus its seconds; the events keep the peers going.
    if (!process.waitForStarted(10000) || !PeerTools::waitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString describe(const CommandRun &run)
{
    return QStringLiteral("status %1\n%2\n%3").arg(run.status).arg(run.lines.join(QLatin1Char('\n')), run.errors);
}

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
    const CommandRun run = velumora({QStringLiteral("--probe-stream"), mount, QStringLiteral("3")});
    ASSERT_EQ(run.status, 0) << describe(run).toStdString();
    ASSERT_EQ(run.lines.size(), 3) << describe(run).toStdString();
    EXPECT_EQ(run.lines[0], QStringLiteral("OK   ") + mount);
    // Icecast passes the bit rate on only when the source announces it.
    EXPECT_TRUE(run.lines[1].startsWith(QStringLiteral("     answer: HTTP/1.0 200, type: audio/mpeg, bitrate: ")));
    EXPECT_TRUE(run.lines[1].endsWith(QStringLiteral(", name: Command FM"))) << run.lines[1].toStdString();
    EXPECT_TRUE(run.lines[2].startsWith(QStringLiteral("     format: MP3, 44100 Hz, 2 ch, decoded: 3."))) << run.lines[2].toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

TEST_F(ProbeCommandTest, ARefusedPortFails)
{
    const QString refused = QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(PeerTools::freeTcpPort());
    const CommandRun run = velumora({QStringLiteral("--probe-stream"), refused, QStringLiteral("3")});
    ASSERT_EQ(run.status, 1) << describe(run).toStdString();
    ASSERT_GE(run.lines.size(), 4) << describe(run).toStdString();
    EXPECT_EQ(run.lines[0], QStringLiteral("FAIL ") + refused);
    EXPECT_EQ(run.lines[1], QStringLiteral("     answer: none, type: none, bitrate: ?, name: none"));
    EXPECT_EQ(run.lines[2], QStringLiteral("     format: unknown, decoded: 0.0 s"));
    EXPECT_TRUE(run.lines[3].startsWith(QStringLiteral("     error: "))) << run.lines[3].toStdString();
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

    const CommandRun run = velumora({QStringLiteral("--probe-stream"), pls, QStringLiteral("1")});
    ASSERT_EQ(run.status, 0) << describe(run).toStdString();
    ASSERT_GE(run.lines.size(), 5) << describe(run).toStdString();
    EXPECT_EQ(run.lines[0], QStringLiteral("OK   ") + pls);
    EXPECT_EQ(run.lines[1], QStringLiteral("     playlist \u2192 ") + m3u.toString() + QStringLiteral(", ") + spare.toString());
    EXPECT_EQ(run.lines[2], QStringLiteral("     stream: ") + mount.toString());
}

} // namespace
