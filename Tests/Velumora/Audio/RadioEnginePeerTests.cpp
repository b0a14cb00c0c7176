// The engine against a real Icecast server fed by ffmpeg, with logind's wake signal from a
// private message bus. These engines are silent: they connect, fail over and hand out raw events
// exactly as an audible one, without a sound server.

#include "FakeEngineParts.h"
#include "Platform/SleepWatcher.h"
#include "Support/DBusSession.h"
#include "Support/FFmpeg.h"
#include "Support/HttpFixture.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Velumora/Audio/RadioEngine.h"
#include "Velumora/Audio/StreamSources.h"

#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Status = RadioEngine::Status;

namespace {

constexpr int patience = 20000; // ms for anything that involves the real server

// The program's stream sources and wake watcher; the network watcher is scripted, since a test
// machine's network does not come and go on request.
class PeerParts final : public EngineParts {
public:
    explicit PeerParts(QDBusConnection sleepBus) : m_sleepBus(std::move(sleepBus)) {}

    std::unique_ptr<AudioSource> openStream(const QUrl &url, const QString &userAgent, SerialQueue &queue,
                                            SourceCallback onEvent) override
    {
        return StreamSources::openStream(url, userAgent, queue, std::move(onEvent));
    }
    std::unique_ptr<AudioSource> openHLS(const QUrl &url, const QString &text, const QString &userAgent,
                                         SerialQueue &queue, SourceCallback onEvent) override
    {
        return StreamSources::openHLS(url, text, userAgent, queue, std::move(onEvent));
    }
    void start(AudioSource &source) override { StreamSources::start(source); }
    Expected<std::unique_ptr<Decoder>, StreamError> makeDecoder(StreamCodec, PCMCallback) override
    {
        return Unexpected(StreamError{QStringLiteral("silent engines decode nothing")});
    }
    std::unique_ptr<Output> makeOutput() override { return std::make_unique<fake::Output>(); }
    std::unique_ptr<QObject> watchWake(QObject *context, std::function<void()> onWake) override
    {
        return std::make_unique<SleepWatcher>(m_sleepBus, std::move(onWake), context);
    }
    std::unique_ptr<NetworkWatcher> watchNetwork() override { return m_network.watchNetwork(); }

    void network(bool usable) { m_network.network(usable); }

private:
    QDBusConnection m_sleepBus;
    fake::Parts m_network;
};

Station station(const QList<QUrl> &streams, const QString &name = QStringLiteral("Peer FM"))
{
    Station s;
    s.id = QStringLiteral("test:peer");
    s.name = name;
    s.streams = streams;
    return s;
}

QUrl refusingAddress()
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(PeerTools::freeTcpPort()));
}

class RadioEnginePeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + DBusSession::programs());
        const auto busStarted = bus.start();
        ASSERT_TRUE(busStarted) << busStarted.error();
        logind = bus.connect(QStringLiteral("fake-logind"));
        ASSERT_TRUE(logind.registerService(QLatin1String(SleepWatcher::service)));
        const auto started = icecast.start();
        ASSERT_TRUE(started) << started.error();
        const auto source = icecast.startSource(QStringLiteral("/live.mp3"));
        ASSERT_TRUE(source) << source.error();
        parts = std::make_shared<PeerParts>(bus.connect(QStringLiteral("engine")));
    }
    void TearDown() override { engine.reset(); }

    void make(RadioEngine::Settings settings = {})
    {
        engine = std::make_unique<RadioEngine>(true, settings, parts);
        listener.attach(*engine);
    }
    [[nodiscard]] QString describe() const { return listener.logs.join(QLatin1Char('\n')) + QLatin1Char('\n') + icecast.describe(); }

    DBusSession bus;
    QDBusConnection logind{QString()};
    IcecastServer icecast;
    std::shared_ptr<PeerParts> parts;
    std::unique_ptr<RadioEngine> engine;
    fake::Listener listener;
};

TEST_F(RadioEnginePeerTest, AStationPlaysAndItsTitlesArriveInOrder)
{
    make();
    const QUrl mount = icecast.url(QStringLiteral("/live.mp3"));
    engine->play(station({mount}));
    ASSERT_TRUE(listener.waitFor(Status::playing, 1, patience)) << describe().toStdString();
    EXPECT_EQ(listener.statusNames(), (QStringList{QStringLiteral("connecting"), QStringLiteral("playing")}));
    ASSERT_FALSE(listener.infos.empty());
    EXPECT_EQ(listener.infos.front().url, mount);
    const auto streams = listener.raws<RadioEngine::RawStream>();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams.front().codec, StreamCodec::mp3);
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Answered ")).value(0),
              QStringLiteral("Answered HTTP/1.0 200, audio/mpeg, metaint 16000"));

    const QStringList titles{QStringLiteral("Перший - Один"), QStringLiteral("Second - Two"), QStringLiteral("Третій - Три")};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const auto set = icecast.setTitle(QStringLiteral("/live.mp3"), titles[i]);
        ASSERT_TRUE(set) << set.error();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.tracks.size() >= size_t(i + 2); }, patience)) << titles[i].toStdString();
    }
    QStringList heard;
    for (const auto &track : listener.tracks)
        if (track)
            heard << track->display();
    EXPECT_EQ(heard, (QStringList{QStringLiteral("Перший \u2014 Один"), QStringLiteral("Second \u2014 Two"),
                                  QStringLiteral("Третій \u2014 Три")}));
    EXPECT_FALSE(listener.raws<RadioEngine::RawAudio>().empty());
}

TEST_F(RadioEnginePeerTest, TheFirstMirrorRefusedTheSecondPlays)
{
    make();
    const QUrl refused = refusingAddress();
    engine->play(station({refused, icecast.url(QStringLiteral("/live.mp3"))}));
    ASSERT_TRUE(listener.waitFor(Status::playing, 1, patience)) << describe().toStdString();
    EXPECT_EQ(listener.statusNames(),
              (QStringList{QStringLiteral("connecting"), QStringLiteral("connecting"), QStringLiteral("playing")}));
    const QStringList failures = listener.logsStartingWith(QStringLiteral("Failed "));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("Failed ") + refused.toString() + QStringLiteral(": ")));
}

TEST_F(RadioEnginePeerTest, AllRefusedFailsAfterThreeRoundsAndTheirWaits)
{
    make();
    const QUrl refused = refusingAddress();
    const auto start = std::chrono::steady_clock::now();
    engine->play(station({refused}, QStringLiteral("Silent Hill FM")));
    ASSERT_TRUE(listener.waitFor(Status::failed, 1, patience)) << describe().toStdString();
    // 0.2 s, 2 s, 0.2 s, 4 s, 0.2 s.
    EXPECT_GE(std::chrono::steady_clock::now() - start, fake::waited(6600ms));
    EXPECT_EQ(listener.statuses.back(), Status::failure(QStringLiteral("Станція не відповідає")));
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Connecting to ")).size(), 3);
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Failed ")).size(), 3);
    ASSERT_TRUE(listener.waitForLog(QStringLiteral("Silent Hill FM: no mirror answered after 3 rounds")));
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Silent Hill FM: all mirrors failed")),
              (QStringList{QStringLiteral("Silent Hill FM: all mirrors failed, round 2 in 2 s"),
                           QStringLiteral("Silent Hill FM: all mirrors failed, round 3 in 4 s")}));
}

TEST_F(RadioEnginePeerTest, ASourceKilledMidPlayIsReconnected)
{
    make();
    const QUrl mount = icecast.url(QStringLiteral("/live.mp3"));
    engine->play(station({mount}));
    ASSERT_TRUE(listener.waitFor(Status::playing, 1, patience)) << describe().toStdString();
    const auto killed = icecast.killSource(QStringLiteral("/live.mp3"));
    ASSERT_TRUE(killed) << killed.error();
    ASSERT_TRUE(listener.waitForLog(QStringLiteral("Stream ended: ") + mount.toString(), 1, patience)) << describe().toStdString();
    const auto restarted = icecast.startSource(QStringLiteral("/live.mp3"));
    ASSERT_TRUE(restarted) << restarted.error();
    ASSERT_TRUE(listener.waitFor(Status::playing, 2, patience)) << describe().toStdString();
    for (const QString &line : listener.logsStartingWith(QStringLiteral("Connecting to ")))
        EXPECT_EQ(line, QStringLiteral("Connecting to ") + mount.toString());
    EXPECT_FALSE(listener.has(Status::failed));
}

TEST_F(RadioEnginePeerTest, WakingFromSleepReconnects)
{
    make();
    const QUrl mount = icecast.url(QStringLiteral("/live.mp3"));
    engine->play(station({mount}));
    ASSERT_TRUE(listener.waitFor(Status::playing, 1, patience)) << describe().toStdString();
    for (bool sleeping : {true, false}) {
        QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(SleepWatcher::path),
                                                         QLatin1String(SleepWatcher::interface),
                                                         QLatin1String(SleepWatcher::member));
        signal << sleeping;
        ASSERT_TRUE(logind.send(signal));
    }
    ASSERT_TRUE(listener.waitForLog(QStringLiteral("Woke from sleep: reconnecting"), 1, patience));
    ASSERT_TRUE(listener.waitFor(Status::playing, 2, patience)) << describe().toStdString();
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Woke from sleep")).size(), 1) << "going to sleep is no wake";
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Connecting to ")).size(), 2);
}

TEST_F(RadioEnginePeerTest, TheNetworksReturnReconnects)
{
    make();
    engine->play(station({icecast.url(QStringLiteral("/live.mp3"))}));
    ASSERT_TRUE(listener.waitFor(Status::playing, 1, patience)) << describe().toStdString();
    parts->network(false);
    parts->network(true);
    ASSERT_TRUE(listener.waitForLog(QStringLiteral("Network is back: reconnecting"), 1, patience));
    ASSERT_TRUE(listener.waitFor(Status::playing, 2, patience)) << describe().toStdString();
}

TEST_F(RadioEnginePeerTest, StopAndANewPlayLeaveNothingOfTheOldStream)
{
    IcecastServer::Source other(IcecastServer::Codec::aac);
    const auto started = icecast.startSource(QStringLiteral("/other.aac"), other);
    ASSERT_TRUE(started) << started.error();
    make();
    engine->play(station({icecast.url(QStringLiteral("/live.mp3"))}, QStringLiteral("One")));
    ASSERT_TRUE(listener.waitFor(Status::playing, 1, patience)) << describe().toStdString();
    engine->stop();
    engine->play(station({icecast.url(QStringLiteral("/other.aac"))}, QStringLiteral("Two")));
    ASSERT_TRUE(listener.waitFor(Status::playing, 2, patience)) << describe().toStdString();
    engine->stop();
    ASSERT_TRUE(listener.waitFor(Status::stopped, 2, patience));

    // Between the end of one play and the start of the next nothing of a stream arrives, and the
    // second play hears only its own stream.
    const auto raws = listener.raws();
    bool stopped = false;
    int stationsSeen = 0;
    for (const auto &event : raws) {
        if (const auto *change = std::get_if<RadioEngine::RawStation>(&event)) {
            stopped = !change->station.has_value();
            stationsSeen += change->station ? 1 : 0;
            continue;
        }
        EXPECT_FALSE(stopped) << "a stream event after stop";
        if (const auto *stream = std::get_if<RadioEngine::RawStream>(&event)) {
            EXPECT_EQ(stream->codec, stationsSeen == 1 ? StreamCodec::mp3 : StreamCodec::aac);
        }
    }
    EXPECT_EQ(stationsSeen, 2);
}

// An HLS station: ffmpeg writes a live playlist and its segments, a loopback server serves them.
TEST_F(RadioEnginePeerTest, AnHLSStationPlays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FFmpeg::Live ffmpeg;
    ASSERT_TRUE(ffmpeg.start({QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-c:a"),
                              QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k"), QStringLiteral("-f"),
                              QStringLiteral("hls"), QStringLiteral("-hls_time"), QStringLiteral("1"),
                              QStringLiteral("-hls_list_size"), QStringLiteral("5"), QStringLiteral("live.m3u8")},
                             folder.path()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile playlist(folder.filePath(QStringLiteral("live.m3u8")));
            return playlist.open(QIODevice::ReadOnly) && playlist.readAll().count("#EXTINF") >= 3;
        },
        patience))
        << ffmpeg.errorOutput().toStdString();
    HttpFixture web;
    ASSERT_TRUE(web.isListening()) << web.errorString().toStdString();
    web.serveDirectory("/hls/", folder.path());
    const QUrl playlist = web.url(QStringLiteral("/hls/live.m3u8"));

    make();
    engine->play(station({playlist}, QStringLiteral("HLS FM")));
    ASSERT_TRUE(listener.waitFor(Status::playing, 1, patience)) << describe().toStdString();
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("HLS ")), QStringList{QStringLiteral("HLS ") + playlist.toString()});
    // The HLS client carries on for the connection that found the playlist: one connecting only.
    EXPECT_EQ(listener.statusNames(), (QStringList{QStringLiteral("connecting"), QStringLiteral("playing")}));
    const auto streams = listener.raws<RadioEngine::RawStream>();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams.front().codec, StreamCodec::aac);
    const qsizetype before = listener.raws<RadioEngine::RawAudio>().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qsizetype(listener.raws<RadioEngine::RawAudio>().size()) > before + 2; }, patience))
        << "the live playlist is reloaded and new segments arrive";
    engine.reset();
    ffmpeg.kill();
}

} // namespace
