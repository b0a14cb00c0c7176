// The engine against a real Icecast server fed by ffmpeg, with logind's wake signal from a
// private message bus. Most of these engines are silent: they connect, fail over and hand out raw
// events exactly as an audible one. The audible ones play to a private PulseAudio server.

#include "Platform/SleepWatcher.h"
#include "Support/DBusSession.h"
#include "Support/FFmpeg.h"
#include "Support/FakeEngineParts.h"
#include "Support/HttpFixture.h"
#include "Support/IcecastServer.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/QtPrinters.h"
#include "Velumora/Audio/AudioOutput.h"
#include "Velumora/Audio/RadioEngine.h"
#include "Velumora/Audio/StandardEngineParts.h"

#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Status = RadioEngine::Status;

namespace {

// An upper limit, not a delay: each wait ends as soon as its condition holds, so the length costs
// time just when a test fails.
constexpr int patience = 20000; // ms for anything that involves the real server

// The program's own parts, with the wake signal from the test's bus; only the network watcher is
// scripted, since a test machine's network does not come and go on request.
class PeerParts final : public EngineParts {
public:
    // The standard parts listen for the wake signal on this connection. It has to belong to the
    // same private bus as the connection the test sends the signal from, or the engine would not
    // hear it.
    explicit PeerParts(const QDBusConnection &sleepBus) : m_standard(sleepBus) {}

    std::unique_ptr<AudioSource> openStream(const QUrl &url, const QString &userAgent, SerialQueue &queue,
                                            SourceCallback onEvent, LogCallback onLog) override
    {
        return m_standard.openStream(url, userAgent, queue, std::move(onEvent), std::move(onLog));
    }
    std::unique_ptr<AudioSource> openHLS(const QUrl &url, const QString &text, const QString &userAgent,
                                         SerialQueue &queue, SourceCallback onEvent) override
    {
        return m_standard.openHLS(url, text, userAgent, queue, std::move(onEvent));
    }
    Expected<std::unique_ptr<Decoder>, StreamError> makeDecoder(StreamCodec codec, Output *output, DecodedCallback onDecoded) override
    {
        return m_standard.makeDecoder(codec, output, std::move(onDecoded));
    }
    std::unique_ptr<Output> makeOutput() override { return m_standard.makeOutput(); }
    std::unique_ptr<QObject> watchWake(QObject *context, std::function<void()> onWake) override
    {
        return m_standard.watchWake(context, std::move(onWake));
    }
    // The one part that is not the program's own. The engine gets its watcher from the scripted
    // parts, and network() below feeds reports to that same object.
    std::unique_ptr<NetworkWatcher> watchNetwork() override { return m_network.watchNetwork(); }

    void network(bool usable) { m_network.network(usable); }

private:
    StandardEngineParts m_standard;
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
    // On the loopback interface a port without a listener refuses at once, so a failed attempt
    // takes no connection timeout. Another call may return another port, so a test that compares
    // addresses keeps the result.
    return QUrl(QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(PeerTools::freeTcpPort()));
}

class RadioEnginePeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without the needed programs the test is skipped rather than failed. A skip or a failed
        // ASSERT in SetUp() also keeps the test body from running, so the bodies can rely on a
        // running bus, server and source.
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + DBusSession::programs());
        const auto busStarted = bus.start();
        ASSERT_TRUE(busStarted) << busStarted.error();
        logind = bus.connect(QStringLiteral("fake-logind"));
        // Signals sent from this connection then come from the service name that the engine's
        // watcher knows.
        ASSERT_TRUE(logind.registerService(QLatin1String(SleepWatcher::service)));
        const auto started = icecast.start();
        ASSERT_TRUE(started) << started.error();
        const auto source = icecast.startSource(QStringLiteral("/live.mp3"));
        ASSERT_TRUE(source) << source.error();
        // A second connection to the same bus, so the wake signal really travels from one client
        // to another.
        parts = std::make_shared<PeerParts>(bus.connect(QStringLiteral("engine")));
    }
    // The listener is declared after the engine and would be destroyed before it. Resetting the
    // engine here ends it while the listener, the parts and the servers are still alive.
    void TearDown() override { engine.reset(); }

    void make(RadioEngine::Settings settings = {}, bool silent = true)
    {
        engine = std::make_unique<RadioEngine>(silent, settings, parts);
        // Attached before any play(), so the first connecting and the first raw events are
        // recorded too.
        listener.attach(*engine);
    }
    [[nodiscard]] QString describe() const { return listener.logs.join(QLatin1Char('\n')) + QLatin1Char('\n') + icecast.describe(); }

    DBusSession bus;
    // QDBusConnection has no default constructor; SetUp() assigns the real connection once the bus
    // runs.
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
    // value(0) gives an empty string when no such line was logged, so the comparison fails instead
    // of reading past the end of the list.
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Answered ")).value(0),
              QStringLiteral("Answered HTTP/1.0 200, audio/mpeg, metaint 16000"));

    const QStringList titles{QStringLiteral("Перший - Один"), QStringLiteral("Second - Two"), QStringLiteral("Третій - Три")};
    // Each title waits until the one before it has arrived, since the server announces just the
    // current title and a quick change could overwrite one unseen. One entry without a track is
    // there before any title, so title i brings the size to i + 2: two entries after the first
    // title, four after the third.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const auto set = icecast.setTitle(QStringLiteral("/live.mp3"), titles[i]);
        ASSERT_TRUE(set) << set.error();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.tracks.size() >= size_t(i + 2); }, patience)) << titles[i].toStdString();
    }
    QStringList heard;
    for (const auto &track : listener.tracks)
        if (track)
            heard << track->display();
    // The sent titles have a hyphen between artist and title; display() joins the two parts with a
    // dash, so they were taken apart on the way.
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
    // One connecting for each address and no failed between them: a refused mirror is not a
    // failure of the station.
    EXPECT_EQ(listener.statusNames(),
              (QStringList{QStringLiteral("connecting"), QStringLiteral("connecting"), QStringLiteral("playing")}));
    const QStringList failures = listener.logsStartingWith(QStringLiteral("Failed "));
    ASSERT_EQ(failures.size(), 1);
    // The text after the colon is the reason for the refusal and is not compared.
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("Failed ") + refused.toString() + QStringLiteral(": ")));
}

TEST_F(RadioEnginePeerTest, AllRefusedFailsAfterThreeRoundsAndTheirWaits)
{
    make();
    const QUrl refused = refusingAddress();
    const auto start = std::chrono::steady_clock::now();
    engine->play(station({refused}, QStringLiteral("Silent Hill FM")));
    // With the default settings the wait before a round is 2 s times the rounds already done: 2 s
    // after the first, 4 s after the second. The third is the last and is followed by the failure.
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
    // Waiting for the end before the source is started again makes sure that the engine saw the
    // break, so the second playing can come from a new connection alone.
    ASSERT_TRUE(listener.waitForLog(QStringLiteral("Stream ended: ") + mount.toString(), 1, patience)) << describe().toStdString();
    const auto restarted = icecast.startSource(QStringLiteral("/live.mp3"));
    ASSERT_TRUE(restarted) << restarted.error();
    ASSERT_TRUE(listener.waitFor(Status::playing, 2, patience)) << describe().toStdString();
    // How often the engine tries while the mount is gone depends on timing, so the test checks the
    // address of the attempts and not their number.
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
    // logind sends this signal twice, with true before the machine sleeps and with false after it
    // has woken. The engine must act on the second alone, which the single log line below proves.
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
    // A loss and then a usable report make up one return. The engine has had no report from the
    // network before these.
    parts->network(false);
    parts->network(true);
    ASSERT_TRUE(listener.waitForLog(QStringLiteral("Network is back: reconnecting"), 1, patience));
    ASSERT_TRUE(listener.waitFor(Status::playing, 2, patience)) << describe().toStdString();
}

TEST_F(RadioEnginePeerTest, StopAndANewPlayLeaveNothingOfTheOldStream)
{
    // The two streams differ in codec, so each stream event can be matched to its station
    // afterwards.
    IcecastServer::Source other(IcecastServer::Codec::aac);
    const auto started = icecast.startSource(QStringLiteral("/other.aac"), other);
    ASSERT_TRUE(started) << started.error();
    make();
    engine->play(station({icecast.url(QStringLiteral("/live.mp3"))}, QStringLiteral("One")));
    ASSERT_TRUE(listener.waitFor(Status::playing, 1, patience)) << describe().toStdString();
    // The new play follows the stop without a wait, so events of the old stream may still be on
    // their way. They have to be dropped, not handed out under the second station.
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
        // A station event with a station opens a play and one without ends it. These are the
        // events that may come while stopped, hence the continue before the check below.
        if (const auto *change = std::get_if<RadioEngine::RawStation>(&event)) {
            stopped = !change->station.has_value();
            stationsSeen += change->station ? 1 : 0;
            continue;
        }
        EXPECT_FALSE(stopped) << "a stream event after stop";
        if (const auto *stream = std::get_if<RadioEngine::RawStream>(&event)) {
            // With one station seen the stream must be the MP3 mount, with two the AAC one. An MP3
            // event after the second play would be a leftover of the first.
            EXPECT_EQ(stream->codec, stationsSeen == 1 ? StreamCodec::mp3 : StreamCodec::aac);
        }
    }
    EXPECT_EQ(stationsSeen, 2);
}

// ffmpeg writing a live HLS stream into a folder that a loopback server serves.
class LiveHLS {
public:
    bool start()
    {
        if (!m_folder.isValid() || !m_web.isListening())
            return false;
        // The sine has no end, and -re lets ffmpeg encode it in real time, so the playlist grows
        // as a live one does. Segments last about 1 s and the list keeps the newest five. The
        // playlist has a relative name and lands in the folder passed as the working directory.
        if (!m_ffmpeg.start({QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-c:a"),
                             QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k"), QStringLiteral("-f"),
                             QStringLiteral("hls"), QStringLiteral("-hls_time"), QStringLiteral("1"),
                             QStringLiteral("-hls_list_size"), QStringLiteral("5"), QStringLiteral("live.m3u8")},
                            m_folder.path()))
            return false;
        m_web.serveDirectory("/hls/", m_folder.path());
        // Each segment has one EXTINF line, so the stream counts as started once three segments
        // are listed. A player that came earlier could find no playlist at all or too little to
        // begin with.
        return QTest::qWaitFor(
            [&] {
                QFile playlist(m_folder.filePath(QStringLiteral("live.m3u8")));
                return playlist.open(QIODevice::ReadOnly) && playlist.readAll().count("#EXTINF") >= 3;
            },
            patience);
    }
    // The body of a destructor runs before the members are destroyed, so ffmpeg has stopped
    // writing by the time the temporary folder is removed.
    ~LiveHLS() { m_ffmpeg.kill(); }
    [[nodiscard]] QUrl url() const { return m_web.url(QStringLiteral("/hls/live.m3u8")); }
    [[nodiscard]] QString errors() const { return m_ffmpeg.errorOutput(); }

private:
    QTemporaryDir m_folder;
    FFmpeg::Live m_ffmpeg;
    HttpFixture m_web;
};

TEST_F(RadioEnginePeerTest, AnHLSStationPlays)
{
    LiveHLS hls;
    ASSERT_TRUE(hls.start()) << hls.errors().toStdString();
    const QUrl playlist = hls.url();

    make();
    engine->play(station({playlist}, QStringLiteral("HLS FM")));
    ASSERT_TRUE(listener.waitFor(Status::playing, 1, patience)) << describe().toStdString();
    // The station's name begins with HLS as well, so a log line about its failed rounds would also
    // turn up in this list and break the comparison.
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("HLS ")), QStringList{QStringLiteral("HLS ") + playlist.toString()});
    // The HLS client carries on for the connection that found the playlist: one connecting only.
    EXPECT_EQ(listener.statusNames(), (QStringList{QStringLiteral("connecting"), QStringLiteral("playing")}));
    const auto streams = listener.raws<RadioEngine::RawStream>();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams.front().codec, StreamCodec::aac);
    // Taken after playback began, so at least three more pieces of audio have to arrive from here
    // on.
    const qsizetype before = listener.raws<RadioEngine::RawAudio>().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qsizetype(listener.raws<RadioEngine::RawAudio>().size()) > before + 2; }, patience))
        << "the live playlist is reloaded and new segments arrive";
    // hls is local to the test and is destroyed before TearDown() runs. The engine is ended first,
    // so it does not see its server go away.
    engine.reset();
}

// Audible engines: decoded and played to a private sound server's sink.
class RadioEngineAudiblePeerTest : public RadioEnginePeerTest {
protected:
    void SetUp() override
    {
        RadioEnginePeerTest::SetUp();
        // A skip or failed ASSERT in the base class returns from the base's SetUp() alone, so this
        // one has to look for it before it starts another server.
        if (IsSkipped() || HasFatalFailure())
            return;
        VELUMORA_SKIP_WITHOUT(PulseServer::programs());
        const auto started = pulse.start();
        ASSERT_TRUE(started) << started.error();
    }
    // The sound server is a member of this class and is destroyed before the engine in the base
    // class, so the engine must end here.
    void TearDown() override { engine.reset(); }

    void playAudibly(const QUrl &url)
    {
        // Default settings and not silent, so the engine makes a decoder and an output and plays
        // after its full prebuffer.
        make({}, false);
        engine->play(station({url}));
        ASSERT_TRUE(listener.waitFor(Status::playing, 1, patience)) << describe().toStdString();
    }
    // What the sink plays, as its monitor hears it.
    double loudness()
    {
        // Records 500 ms from the sink and takes the root mean square. A failed recording is
        // reported and gives 0, which then fails the callers' comparison with 0.02 as well.
        const auto heard = pulse.record(QStringLiteral("speakers"), 500);
        EXPECT_TRUE(heard) << heard.error();
        return heard ? heard->rms() : 0;
    }

    // The sink must have the name that loudness() records from.
    PulseServer pulse{{{QStringLiteral("speakers")}}};
};

TEST_F(RadioEngineAudiblePeerTest, AStationIsHeardOnceTheBufferHoldsOneAndAHalfSeconds)
{
    playAudibly(icecast.url(QStringLiteral("/live.mp3")));
    EXPECT_EQ(listener.statusNames(), (QStringList{QStringLiteral("connecting"), QStringLiteral("playing")}));
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Decoding ")), QStringList{QStringLiteral("Decoding MP3, 44100 Hz, 2 ch")});
    ASSERT_NE(engine->output(), nullptr);
    EXPECT_TRUE(engine->output()->isActive());
    EXPECT_GT(loudness(), 0.02);
    engine->stop();
    ASSERT_TRUE(listener.waitFor(Status::stopped, 1, patience));
    // The output is still there after a stop, inactive and with its queue dropped, so it can be
    // asked without another null check.
    EXPECT_FALSE(engine->output()->isActive());
    EXPECT_EQ(engine->output()->queuedSeconds(), 0.0);
}

TEST_F(RadioEngineAudiblePeerTest, ADryBufferReportsBufferingThenPlayingAgain)
{
    playAudibly(icecast.url(QStringLiteral("/live.mp3")));
    icecast.pauseSource(QStringLiteral("/live.mp3"));
    ASSERT_TRUE(listener.waitFor(Status::buffering, 1, patience)) << describe().toStdString();
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Buffer ran dry, refilling")).size(), 1);
    icecast.resumeSource(QStringLiteral("/live.mp3"));
    ASSERT_TRUE(listener.waitFor(Status::playing, 2, patience)) << describe().toStdString();
    // No second connecting in the list: the connection stayed open while the source was silent,
    // and playback resumed on it.
    EXPECT_EQ(listener.statusNames(), (QStringList{QStringLiteral("connecting"), QStringLiteral("playing"),
                                                   QStringLiteral("buffering"), QStringLiteral("playing")}));
    EXPECT_GT(loudness(), 0.02);
}

TEST_F(RadioEngineAudiblePeerTest, AnHLSStationIsHeard)
{
    LiveHLS hls;
    ASSERT_TRUE(hls.start()) << hls.errors().toStdString();
    playAudibly(hls.url());
    const QStringList decoding = listener.logsStartingWith(QStringLiteral("Decoding "));
    ASSERT_EQ(decoding.size(), 1);
    EXPECT_TRUE(decoding[0].startsWith(QStringLiteral("Decoding AAC"))) << decoding[0].toStdString();
    EXPECT_GT(loudness(), 0.02);
}

} // namespace

namespace {

// Returns a value, so it cannot use ASSERT. A failure is recorded and an empty array returned, and
// the callers check for that before they serve the bytes.
QByteArray fixtureBytes(const QString &name, const QString &extension, const QStringList &arguments)
{
    const auto path = MediaFixtures::make(name, extension, arguments);
    if (!path) {
        ADD_FAILURE() << path.error();
        return {};
    }
    QFile file(*path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process's resident memory in MiB.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line has the form of a name, spaces, a number and kB. The six characters of the name go,
    // the first word of the rest is the number, and dividing by 1024 gives MiB: 204800 kB become
    // 200. Where the file cannot be read the result is 0.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Audible engines on files a loopback server sends as fast as the engine reads them.
class RadioEngineServedPeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(PulseServer::programs() + DBusSession::programs() + MediaFixtures::programs());
        const auto busStarted = bus.start();
        ASSERT_TRUE(busStarted) << busStarted.error();
        const auto started = pulse.start();
        ASSERT_TRUE(started) << started.error();
        ASSERT_TRUE(web.isListening()) << web.errorString().toStdString();
        parts = std::make_shared<PeerParts>(bus.connect(QStringLiteral("engine")));
    }
    void TearDown() override { engine.reset(); }

    // Serves the bytes once, then keeps the connection open, so the stream never ends.
    QUrl serve(const QByteArray &path, const QByteArray &bytes, const QByteArray &type)
    {
        // The lambda keeps its own copy of the bytes, as requests come after this call has
        // returned. They go out in pieces of up to 65536: 100000 bytes make one of 65536 and one
        // of 34464, and past the end mid() gives an empty array. Then stall() holds the
        // connection, since a stream that ended would make the engine connect again and play from
        // the start.
        web.route(path, HttpFixture::Response("HTTP/1.0 200 OK")
                            .header("Content-Type", type)
                            .generate([bytes](qint64 offset) { return bytes.mid(offset, 65536); })
                            .stall());
        return web.url(QString::fromLatin1(path));
    }
    void play(const QUrl &url)
    {
        // Does not wait for playing, as the callers wait for different statuses.
        engine = std::make_unique<RadioEngine>(false, RadioEngine::Settings{}, parts);
        listener.attach(*engine);
        engine->play(station({url}));
    }
    double loudness()
    {
        const auto heard = pulse.record(QStringLiteral("speakers"), 500);
        EXPECT_TRUE(heard) << heard.error();
        return heard ? heard->rms() : 0;
    }
    [[nodiscard]] QString describe() const { return listener.logs.join(QLatin1Char('\n')); }

    DBusSession bus;
    PulseServer pulse{{{QStringLiteral("speakers")}}};
    HttpFixture web;
    std::shared_ptr<PeerParts> parts;
    std::unique_ptr<RadioEngine> engine;
    fake::Listener listener;
};

TEST_F(RadioEngineServedPeerTest, AChainedOggStreamIsHeardAfterItsNextLinkChangesTheFormat)
{
    // Two links as an Icecast Ogg station sends them at a change of track: 44.1 kHz stereo, then
    // 22.05 kHz mono.
    const QByteArray first = fixtureBytes(QStringLiteral("chain-link1"), QStringLiteral("ogg"),
                                          {"-f", "lavfi", "-i", "sine=f=440:r=44100:d=3", "-af", "pan=stereo|c0=c0|c1=c0",
                                           "-c:a", "libvorbis", "-serial_offset", "10"});
    const QByteArray second = fixtureBytes(QStringLiteral("chain-link2"), QStringLiteral("ogg"),
                                           {"-f", "lavfi", "-i", "sine=f=660:r=22050:d=40", "-ac", "1", "-c:a", "libvorbis",
                                            "-serial_offset", "20"});
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    // Ogg links are chained by plain concatenation, so the two files in a row are one valid
    // stream.
    play(serve("/chain.ogg", first + second, "application/ogg"));
    ASSERT_TRUE(listener.waitFor(Status::buffering, 1, patience)) << describe().toStdString();
    ASSERT_TRUE(listener.waitFor(Status::playing, 2, patience)) << describe().toStdString();
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("The stream's format changed")).size(), 1);
    EXPECT_GT(loudness(), 0.02) << "the second link is heard";
    // The graph has taken the second link's rate and channel count; with the first format left in
    // place it would still be 44100 Hz stereo.
    EXPECT_EQ(engine->output()->graph().connectedFormat(), AudioFormat::pcm(22050, 1));
}

TEST_F(RadioEngineServedPeerTest, AFileServedAtFullSpeedIsReadOnlyAheadOfTheListener)
{
    // 600 s of MP3 decode to over 200 MB of PCM; the engine holds about ten seconds of it
    // (3.5 MB), besides what its decoder, graph and meter take.
    const QByteArray file = fixtureBytes(QStringLiteral("ten-minutes"), QStringLiteral("mp3"),
                                         {"-f", "lavfi", "-i", "sine=f=440:r=44100:d=600", "-af", "pan=stereo|c0=c0|c1=c0",
                                          "-c:a", "libmp3lame", "-b:a", "128k"});
    // 600 s at 128 kbit/s are 16000 bytes a second, about 9.6 million bytes. The check makes sure
    // that the file is really long enough to tell reading ahead from reading it whole.
    ASSERT_GT(file.size(), 9000000);
    // The test's own process holds the file, the server and the test peers' clients already.
    const double before = residentMiB();
    play(serve("/long.mp3", file, "audio/mpeg"));
    ASSERT_TRUE(listener.waitFor(Status::playing, 1, patience)) << describe().toStdString();
    double highest = 0;
    double mostQueued = 0;
    // Twenty looks over 3 s keep the highest values, since a queue that had grown too long for a
    // moment could look normal again at the end.
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(150);
        highest = std::max(highest, residentMiB());
        mostQueued = std::max(mostQueued, engine->output()->queuedSeconds());
    }
    // A served piece of 65536 bytes holds about 4.1 s at 16000 bytes a second. Ten seconds and one
    // such piece are about 14.1 s, still below the limit.
    EXPECT_LT(mostQueued, 15.0) << "one read past ten seconds at most";
#if !defined(VELUMORA_ADDRESS_SANITIZER)
    // The address sanitizer keeps freed blocks resident in its quarantine (up to 256 MiB), so
    // there growth follows how much was decoded and freed, not what is held; the queue above is
    // the rule in both builds.
    EXPECT_LT(highest - before, 30.0) << "from " << before << " MiB";
#else
    (void)highest;
    (void)before;
#endif
    // The lower bound shows that pausing does not starve the queue: after seconds of playing it is
    // still far above the 1.5 s needed to start.
    EXPECT_GT(engine->output()->queuedSeconds(), 5.0) << "read well ahead";
    EXPECT_GT(loudness(), 0.02);
    EXPECT_FALSE(listener.has(Status::buffering)) << describe().toStdString();
}

} // namespace
