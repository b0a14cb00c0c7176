#include "Support/FakeEngineParts.h"
#include "Support/QtPrinters.h"
#include "Velumora/Audio/RadioEngine.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/UserAgent.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Status = RadioEngine::Status;

namespace {

QUrl url(const char *text) { return QUrl(QString::fromLatin1(text)); }

Station station(const QList<QUrl> &streams, const QString &name = QStringLiteral("Station"))
{
    Station s;
    s.id = QStringLiteral("test:") + name;
    s.name = name;
    s.streams = streams;
    return s;
}

// 1.5 seconds of audio at the fake decoder's rate: enough to start playing.
const qsizetype prebuffer = 66150;

RadioEngine::Settings fastSettings()
{
    RadioEngine::Settings settings;
    settings.retryBeforeAudio = 20ms;
    settings.retryAfterAudio = 80ms;
    settings.roundWaitUnit = 30ms;
    settings.monitorInterval = 10ms;
    return settings;
}

class RadioEngineTest : public testing::Test, protected fake::Harness {
protected:
    RadioEngineTest() { settings = fastSettings(); }
    void TearDown() override { engine.reset(); }

    // The addresses the engine opened, in order (HLS clients included).
    QStringList opened()
    {
        QStringList urls;
        for (fake::Source *source : parts->sources())
            urls << (source->isHLS ? QStringLiteral("hls:") : QString()) + source->url.toString();
        return urls;
    }
    std::chrono::milliseconds gap(size_t from, size_t to)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(parts->source(to)->openedAt
                                                                     - parts->source(from)->openedAt);
    }
    std::vector<SourceEvent> plays(const QUrl &at) { return {fake::head(at), fake::audio(prebuffer)}; }
};

// ---------------------------------------------------------------------------------------------
// Rounds and failover

struct Failover {
    const char *name;
    QList<QUrl> streams;
    std::vector<std::pair<QUrl, std::vector<SourceEvent>>> scripts;
    Status::Case outcome;
    QStringList opened;
};

QList<QUrl> numbered(const char *prefix, int count)
{
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i)
        urls << QUrl(QStringLiteral("http://%1/%2").arg(QLatin1String(prefix)).arg(i));
    return urls;
}

std::vector<Failover> failovers()
{
    const QUrl a = url("http://a/live"), b = url("http://b/live"), y = url("http://y/live");
    const QUrl p1 = url("http://p/1"), p2 = url("http://p/2"), p3 = url("http://p/3");
    const auto head = [](const QUrl &u) { return fake::head(u); };
    const auto playing = [&](const QUrl &u) { return std::vector<SourceEvent>{head(u), fake::audio(prebuffer)}; };
    const QList<QUrl> thirtyOne = numbered("many", 31);
    const QList<QUrl> thirtyTwo = numbered("many", 32);
    return {
        {"the first mirror refused, the second plays", {a, b}, {{a, {fake::end(fake::refused)}}, {b, playing(b)}},
         Status::playing, {a.toString(), b.toString()}},
        {"every mirror refused in every round", {a, b}, {{a, {fake::end(fake::refused)}}, {b, {fake::end(fake::refused)}}},
         Status::failed, {a.toString(), b.toString(), a.toString(), b.toString(), a.toString(), b.toString()}},
        {"a playlist takes the place of its address", {a, y},
         {{a, {fake::streams({p1, p2, p3})}}, {p1, {fake::end(fake::refused)}}, {p2, playing(p2)}}, Status::playing,
         {a.toString(), p1.toString(), p2.toString()}},
        {"an empty playlist removes its address", {a, y}, {{a, {fake::streams({})}}, {y, playing(y)}}, Status::playing,
         {a.toString(), y.toString()}},
        {"a playlist that names itself ends after five hops", {a, y}, {{a, {fake::streams({a})}}, {y, playing(y)}},
         Status::playing,
         {a.toString(), a.toString(), a.toString(), a.toString(), a.toString(), a.toString(), y.toString()}},
        {"a cycle of two playlists ends after five hops", {a, y},
         {{a, {fake::streams({b})}}, {b, {fake::streams({a})}}, {y, playing(y)}}, Status::playing,
         {a.toString(), b.toString(), a.toString(), b.toString(), a.toString(), b.toString(), y.toString()}},
        {"a playlist may fill the round up to 32 addresses", {a, y},
         {{a, {fake::streams(thirtyOne)}}, {thirtyOne.first(), playing(thirtyOne.first())}}, Status::playing,
         {a.toString(), thirtyOne.first().toString()}},
        {"a playlist that would grow the round past 32 addresses fails", {a, y},
         {{a, {fake::streams(thirtyTwo)}}, {y, playing(y)}}, Status::playing, {a.toString(), y.toString()}},
        {"a stream that ends before any audio moves on", {a, b}, {{a, {head(a), fake::end()}}, {b, playing(b)}},
         Status::playing, {a.toString(), b.toString()}},
        {"a stream nobody can decode moves on", {url("http://a/stream"), b},
         {{url("http://a/stream"), {fake::head(url("http://a/stream"), QStringLiteral("application/octet-stream"))}},
          {b, playing(b)}},
         Status::playing, {QStringLiteral("http://a/stream"), b.toString()}},
        {"damaged bytes before any audio move on", {a, b},
         {{a, {head(a), SourceEvent{SourceEvent::Audio{QByteArray("!bad")}}}}, {b, playing(b)}}, Status::playing,
         {a.toString(), b.toString()}},
        {"a station without addresses fails after its rounds", {}, {}, Status::failed, {}},
        {"an HLS playlist is played by the HLS client", {a},
         {{a, {SourceEvent{SourceEvent::HLSPlaylist{p1, QStringLiteral("#EXTM3U")}}}},
          {url("hls:http://p/1"), playing(p1)}},
         Status::playing, {a.toString(), QStringLiteral("hls:") + p1.toString()}},
    };
}

TEST_F(RadioEngineTest, FailsOverBetweenMirrorsAndPlaylists)
{
    for (const Failover &c : failovers()) {
        SCOPED_TRACE(c.name);
        parts = std::make_shared<fake::Parts>();
        for (const auto &[at, events] : c.scripts)
            parts->script(at, events);
        make();
        engine->play(station(c.streams));
        ASSERT_TRUE(listener.waitFor(c.outcome));
        EXPECT_EQ(opened(), c.opened);
        // Every address tried reports connecting; an HLS client carries on without one.
        QStringList expected;
        for (const QString &u : c.opened)
            if (!u.startsWith(QLatin1String("hls:")))
                expected << QStringLiteral("connecting");
        expected << Status(c.outcome).name();
        if (c.outcome == Status::failed)
            expected.back() = Status::failure(QStringLiteral("Станція не відповідає")).name();
        EXPECT_EQ(listener.statusNames(), expected);
        engine.reset();
    }
}

TEST_F(RadioEngineTest, AllRefusedFailsAfterTheRoundsAndTheirWaits)
{
    settings.roundWaitUnit = 100ms;
    settings.retryBeforeAudio = 50ms;
    const QUrl a = url("http://127.0.0.1:1/live");
    parts->refuse(a);
    make();
    engine->play(station({a}, QStringLiteral("Refusing FM")));
    ASSERT_TRUE(listener.waitFor(Status::failed));
    ASSERT_EQ(parts->sourceCount(), 3u);
    // 0.2 s after the failure, then 2 and 4 units before the second and third passes.
    EXPECT_GE(gap(0, 1), fake::waited(50ms + 200ms));
    EXPECT_GE(gap(1, 2), fake::waited(50ms + 400ms));
    EXPECT_EQ(listener.statuses.back(), Status::failure(QStringLiteral("Станція не відповідає")));
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Connecting to ")).size(), 3);
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Failed http://127.0.0.1:1/live: Сервер не приймає з’єднання (Connection refused)")).size(), 3);
    const QStringList rounds = listener.logsStartingWith(QStringLiteral("Refusing FM: all mirrors failed, round "));
    ASSERT_EQ(rounds.size(), 2);
    EXPECT_TRUE(rounds[0].startsWith(QStringLiteral("Refusing FM: all mirrors failed, round 2 in "))) << rounds[0].toStdString();
    EXPECT_TRUE(rounds[1].startsWith(QStringLiteral("Refusing FM: all mirrors failed, round 3 in "))) << rounds[1].toStdString();
    ASSERT_TRUE(listener.waitForLog(QStringLiteral("Refusing FM: no mirror answered after 3 rounds")));
    // The station is over for recorders, and the output is stopped.
    const auto stations = listener.raws<RadioEngine::RawStation>();
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_FALSE(stations.back().station.has_value());
    EXPECT_EQ(parts->output->count(QStringLiteral("stop")), 1);
}

TEST_F(RadioEngineTest, OneRoundFailsWithoutAWait)
{
    settings.reconnectRounds = 1;
    settings.roundWaitUnit = 10s; // would show if it were waited for
    const QUrl a = url("http://a/");
    parts->refuse(a);
    make();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitFor(Status::failed));
    EXPECT_TRUE(listener.logsStartingWith(QStringLiteral("Station: all mirrors failed")).isEmpty());
}

// The log is shown, copied and printed: a paid stream's key in its query or user info stays out.
TEST_F(RadioEngineTest, TheLogNamesAddressesWithoutTheirKeys)
{
    settings.reconnectRounds = 1;
    const QUrl a = url("http://listener:SECRET1@127.0.0.1:1/live.mp3?listen_key=SECRET2");
    parts->refuse(a);
    make();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitFor(Status::failed));
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Connecting to http://127.0.0.1:1/live.mp3")).size(), 1);
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Failed http://127.0.0.1:1/live.mp3: ")).size(), 1);
    for (const QString &line : listener.logsStartingWith(QString()))
        EXPECT_FALSE(line.contains(QStringLiteral("SECRET"))) << line.toStdString();
}

// A station that answers only by sending the player on to plain http is not "not responding":
// the listener is told that the secure address was redirected to an insecure one.
TEST_F(RadioEngineTest, AStationThatOnlyDowngradesSaysSo)
{
    settings.reconnectRounds = 1;
    const SourceEvent downgrade{SourceEvent::End{SourceError(StreamFailure::insecureRedirect())}};
    struct Case {
        const char *name;
        std::vector<SourceEvent> last; // the last mirror's answer; the first always downgrades
        QString shown;
    };
    const Case cases[] = {
        {"every mirror downgrades", {downgrade}, StreamFailure::insecureRedirect().description()},
        {"the last mirror is down", {fake::end(fake::refused)}, QStringLiteral("Станція не відповідає")},
    };
    for (const Case &c : cases) {
        const QUrl first = url("https://127.0.0.1:1/a");
        const QUrl second = url("https://127.0.0.1:1/b");
        parts->script(first, {downgrade});
        parts->script(second, c.last);
        make();
        engine->play(station({first, second}));
        ASSERT_TRUE(listener.waitFor(Status::failed)) << c.name;
        EXPECT_EQ(listener.statuses.back(), Status::failure(c.shown)) << c.name;
    }
}

TEST_F(RadioEngineTest, ALostStreamIsRetriedAtTheSameAddressAfterTheLongerWait)
{
    struct Case {
        const char *name;
        SourceEvent ending;
        QString logPrefix;
    };
    const Case cases[] = {
        {"broken with an error", fake::end(QStringLiteral("Сервер не відповідає")),
         QStringLiteral("Failed http://a/live: Сервер не приймає з’єднання (Сервер не відповідає)")},
        {"closed by the server", fake::end(), QStringLiteral("Stream ended: http://a/live")},
    };
    const QUrl a = url("http://a/live"), b = url("http://b/live");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        parts = std::make_shared<fake::Parts>();
        parts->script(a, {fake::head(a), fake::audio(prebuffer)});
        make();
        engine->play(station({a, b}));
        ASSERT_TRUE(listener.waitFor(Status::playing));
        const auto endedAt = std::chrono::steady_clock::now();
        parts->source(0)->say({c.ending});
        ASSERT_TRUE(QTest::qWaitFor([&] { return parts->sourceCount() == 2 && parts->source(1)->started; }, 5000));
        EXPECT_EQ(opened(), (QStringList{a.toString(), a.toString()}));
        EXPECT_GE(parts->source(1)->openedAt - endedAt, fake::waited(settings.retryAfterAudio));
        EXPECT_EQ(listener.logsStartingWith(c.logPrefix).size(), 1);
        engine.reset();
    }
}

TEST_F(RadioEngineTest, AStreamThatKeepsPlayingNeverFails)
{
    settings.reconnectRounds = 1;
    const QUrl a = url("http://a/short");
    // A server that closes after every short burst of audio.
    parts->script(a, {fake::head(a), fake::audio(1000), fake::end()});
    make();
    engine->play(station({a}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts->sourceCount() >= 4; }, 5000));
    engine->stop();
    ASSERT_TRUE(listener.waitFor(Status::stopped));
    EXPECT_FALSE(listener.has(Status::failed));
    for (const QString &u : opened())
        EXPECT_EQ(u, a.toString());
}

// ---------------------------------------------------------------------------------------------
// Sessions: late events and retries of an abandoned play are dropped

TEST_F(RadioEngineTest, StopAndANewPlayDropTheOldConnectionsEvents)
{
    const QUrl a = url("http://a/live"), b = url("http://b/live");
    parts->script(b, {fake::head(b), fake::audio(prebuffer)});
    make();
    engine->play(station({a}, QStringLiteral("One")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts->sourceCount() == 1; }, 5000));
    fake::Source *old = parts->source(0);
    engine->stop();
    engine->play(station({b}, QStringLiteral("Two")));
    ASSERT_TRUE(listener.waitFor(Status::playing));
    EXPECT_TRUE(old->cancelled.load());
    // Events the old connection had on their way arrive now.
    old->sayLate(fake::head(a, QStringLiteral("audio/aac")));
    old->sayLate(fake::audio(5));
    old->sayLate(fake::title(QStringLiteral("Old - Title")));
    old->sayLate(fake::end(fake::refused));
    engine->stop();
    ASSERT_TRUE(listener.waitFor(Status::stopped, 2));
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Answered ")).size(), 1);
    EXPECT_TRUE(listener.logsStartingWith(QStringLiteral("Failed ")).isEmpty());
    for (const auto &chunk : listener.raws<RadioEngine::RawAudio>())
        EXPECT_EQ(chunk.bytes.size(), prebuffer);
    EXPECT_TRUE(listener.raws<RadioEngine::RawTrack>().empty());
    EXPECT_EQ(parts->sourceCount(), 2u);
}

TEST_F(RadioEngineTest, AFailedSourcesLateEventsAreDropped)
{
    const QUrl a = url("http://a/live");
    parts->script(a, {fake::head(a), fake::audio(prebuffer)});
    make();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitFor(Status::playing));
    fake::Source *first = parts->source(0);
    first->say({fake::end(fake::refused)});
    first->sayLate(fake::audio(7)); // was already on its way when the source failed
    first->sayLate(fake::end());
    ASSERT_TRUE(listener.waitFor(Status::playing, 2));
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Failed ")).size(), 1);
    EXPECT_TRUE(listener.logsStartingWith(QStringLiteral("Stream ended")).isEmpty());
    for (const auto &chunk : listener.raws<RadioEngine::RawAudio>())
        EXPECT_NE(chunk.bytes.size(), 7);
    EXPECT_EQ(parts->sourceCount(), 2u);
}

TEST_F(RadioEngineTest, StopDuringAWaitLeavesTheStationStopped)
{
    settings.roundWaitUnit = 100ms;
    const QUrl a = url("http://a/");
    parts->refuse(a);
    make();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitForLog(QStringLiteral("Station: all mirrors failed, round 2")));
    engine->stop();
    ASSERT_TRUE(listener.waitFor(Status::stopped));
    QTest::qWait(400); // past the wait, which must do nothing now
    EXPECT_EQ(parts->sourceCount(), 1u);
    EXPECT_EQ(listener.statuses.back(), Status(Status::stopped));
}

TEST_F(RadioEngineTest, ANewPlayGoesStraightOverWithoutStopping)
{
    const QUrl a = url("http://a/"), b = url("http://b/");
    parts->script(a, {fake::head(a), fake::audio(prebuffer)});
    parts->script(b, {fake::head(b), fake::audio(prebuffer)});
    make();
    engine->play(station({a}, QStringLiteral("One")));
    ASSERT_TRUE(listener.waitFor(Status::playing));
    engine->play(station({b}, QStringLiteral("Two")));
    ASSERT_TRUE(listener.waitFor(Status::playing, 2));
    EXPECT_FALSE(listener.has(Status::stopped));
    const auto stations = listener.raws<RadioEngine::RawStation>();
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].station->name, QStringLiteral("One"));
    EXPECT_EQ(stations[1].station->name, QStringLiteral("Two"));
}

// ---------------------------------------------------------------------------------------------
// Reports and their order

TEST_F(RadioEngineTest, ReportsInTheOrderTheyHappened)
{
    const QUrl a = url("http://a/live.mp3");
    parts->script(a, {fake::head(a), fake::title(QStringLiteral("Band - Song")), fake::audio(prebuffer)});
    make();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitFor(Status::playing));
    engine->stop();
    ASSERT_TRUE(listener.waitFor(Status::stopped));
    const QStringList expected{
        QStringLiteral("track none"),
        QStringLiteral("status connecting"),
        QStringLiteral("log Connecting to http://a/live.mp3"),
        QStringLiteral("info 128 kbit/s \u00B7 http://a/live.mp3"),
        QStringLiteral("log Answered ICY 200, audio/mpeg, metaint 16000"),
        QStringLiteral("track Band \u2014 Song"),
        QStringLiteral("log Decoding MP3, 44100 Hz, 2 ch"),
        QStringLiteral("status playing"),
        QStringLiteral("status stopped"),
    };
    EXPECT_EQ(listener.sequence, expected);
    EXPECT_EQ(parts->userAgents, QStringList{UserAgent::standard()});
    EXPECT_EQ(parts->threadNames, QStringList{AppIdentity::qualified(".radio")});
    EXPECT_EQ(listener.offMainThread, 0) << "status, track, stream facts and log lines come on the main thread";
    EXPECT_EQ(listener.rawThreads(), QSet<QString>{AppIdentity::qualified(".radio")}) << "raw events on the engine queue";
    const auto raws = listener.raws();
    ASSERT_GE(raws.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<RadioEngine::RawStation>(raws[0]));
    ASSERT_TRUE(std::holds_alternative<RadioEngine::RawStream>(raws[1]));
    const auto &stream = std::get<RadioEngine::RawStream>(raws[1]);
    EXPECT_EQ(stream.codec, StreamCodec::mp3);
    EXPECT_EQ(stream.info, (RadioEngine::StreamInfo{a, std::nullopt, 128, QStringLiteral("Server Name")}));
    EXPECT_TRUE(std::holds_alternative<RadioEngine::RawTrack>(raws[2]));
    EXPECT_TRUE(std::holds_alternative<RadioEngine::RawAudio>(raws[3]));
    EXPECT_EQ(std::get<RadioEngine::RawStation>(raws.back()), RadioEngine::RawStation{std::nullopt});
}

TEST_F(RadioEngineTest, AnswerLinesNameWhatTheHeadLacks)
{
    struct Case {
        std::optional<QString> type;
        std::optional<qint64> metaInterval;
        QString line;
    };
    const Case cases[] = {
        {QStringLiteral("audio/aacp"), 8192, QStringLiteral("Answered ICY 200, audio/aacp, metaint 8192")},
        {std::nullopt, std::nullopt, QStringLiteral("Answered ICY 200, no type, metaint none")},
    };
    for (const Case &c : cases) {
        parts = std::make_shared<fake::Parts>();
        const QUrl a = url("http://a/live.mp3");
        parts->script(a, {fake::head(a, c.type, std::nullopt, c.metaInterval)});
        make();
        engine->play(station({a}));
        ASSERT_TRUE(listener.waitForLog(QStringLiteral("Answered ")));
        EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Answered ")).front(), c.line);
        engine.reset();
    }
}

TEST_F(RadioEngineTest, TitlesArriveInOrderOnceEach)
{
    const QUrl a = url("http://a/live");
    parts->script(a, {fake::head(a), fake::title(QStringLiteral("A - One")), fake::title(QStringLiteral("A - One")),
                      SourceEvent{SourceEvent::Metadata{{{QStringLiteral("StreamUrl"), QStringLiteral("x")}}}},
                      fake::title(QStringLiteral("B - Two")), fake::title(QString()),
                      fake::title(QStringLiteral("A - One")), fake::audio(prebuffer)});
    make();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitFor(Status::playing));
    auto display = [](const std::vector<std::optional<TrackInfo>> &tracks) {
        QStringList texts;
        for (const auto &track : tracks)
            texts << (track ? track->display() : QStringLiteral("-"));
        return texts;
    };
    const QStringList expected{QStringLiteral("-"), QStringLiteral("A \u2014 One"), QStringLiteral("B \u2014 Two"),
                               QStringLiteral("-"), QStringLiteral("A \u2014 One")};
    EXPECT_EQ(display(listener.tracks), expected);
    std::vector<std::optional<TrackInfo>> rawTracks;
    for (const auto &event : listener.raws<RadioEngine::RawTrack>())
        rawTracks.push_back(event.track);
    EXPECT_EQ(display(rawTracks), expected.mid(1));

    // A new play of the same station announces the title again.
    engine->stop();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitFor(Status::playing, 2));
    EXPECT_EQ(display(listener.tracks).mid(5),
              (QStringList{QStringLiteral("-"), QStringLiteral("A \u2014 One"), QStringLiteral("B \u2014 Two"),
                           QStringLiteral("-"), QStringLiteral("A \u2014 One")}));
}

TEST_F(RadioEngineTest, ATitleIsNotAnnouncedAgainAfterAReconnect)
{
    const QUrl a = url("http://a/live");
    parts->script(a, {fake::head(a), fake::title(QStringLiteral("A - One")), fake::audio(prebuffer)});
    make();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitFor(Status::playing));
    parts->source(0)->say({fake::end()});
    ASSERT_TRUE(listener.waitFor(Status::playing, 2));
    EXPECT_EQ(listener.tracks.size(), 2u); // the cleared track and the first title
}

TEST_F(RadioEngineTest, ANewEngineIsQuietUntilPlay)
{
    make();
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts->watching(); }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(listener.sequence.isEmpty());
    EXPECT_TRUE(listener.raws().empty());
    EXPECT_EQ(parts->outputsMade.load(), 1);
    EXPECT_EQ(engine->userAgent(), UserAgent::standard());
    EXPECT_EQ(parts->sourceCount(), 0u);
}

TEST_F(RadioEngineTest, TheOutputMovesToTheChosenDeviceUnlessSilent)
{
    make();
    OutputDevice speakers;
    speakers.id = QStringLiteral("speakers");
    engine->setOutput(speakers);
    engine->setOutput(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts->output->calls().size() == 2; }, 5000));
    EXPECT_EQ(parts->output->calls(), (QStringList{QStringLiteral("device speakers"), QStringLiteral("device default")}));
    EXPECT_EQ(engine->output(), nullptr) << "stand-ins have no program output behind them";

    parts = std::make_shared<fake::Parts>();
    make(true);
    engine->setOutput(speakers);
    engine->stop();
    ASSERT_TRUE(listener.waitFor(Status::stopped));
    EXPECT_EQ(parts->outputsMade.load(), 0) << "a silent engine makes no output for a device";
}

TEST_F(RadioEngineTest, StopOnAnIdleEngineStillReports)
{
    make();
    engine->stop();
    ASSERT_TRUE(listener.waitFor(Status::stopped));
    const auto stations = listener.raws<RadioEngine::RawStation>();
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_FALSE(stations[0].station.has_value());
}

TEST_F(RadioEngineTest, DestroyedWhilePlayingItLetsGoOfItsSource)
{
    const QUrl a = url("http://a/");
    parts->script(a, {fake::head(a), fake::audio(prebuffer)});
    make();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitFor(Status::playing));
    fake::Source *source = parts->source(0);
    const size_t reports = listener.sequence.size();
    engine.reset();
    EXPECT_TRUE(source->cancelled.load());
    QTest::qWait(50);
    EXPECT_EQ(listener.sequence.size(), reports) << "destruction reports nothing";
}

// ---------------------------------------------------------------------------------------------
// Records

TEST(RadioEngineRecords, SummaryJoinsThePresentParts)
{
    struct Case {
        RadioEngine::StreamInfo info;
        QString summary;
    };
    const QUrl a = url("http://host:8000/live");
    const Case cases[] = {
        {{a, std::nullopt, 128, std::nullopt}, QStringLiteral("128 kbit/s \u00B7 http://host:8000/live")},
        {{a, std::nullopt, std::nullopt, QStringLiteral("Name")}, QStringLiteral("http://host:8000/live")},
        {{a, QStringLiteral("MP3"), 64, std::nullopt}, QStringLiteral("MP3 \u00B7 64 kbit/s \u00B7 http://host:8000/live")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.info.summary(), c.summary);
}

TEST(RadioEngineRecords, EqualityTakesEveryField)
{
    const QUrl a = url("http://a/");
    EXPECT_NE((RadioEngine::StreamInfo{a, std::nullopt, 128, QStringLiteral("One")}),
              (RadioEngine::StreamInfo{a, std::nullopt, 128, QStringLiteral("Two")}));
    EXPECT_NE(Status::failure(QStringLiteral("a")), Status::failure(QStringLiteral("b")));
    EXPECT_EQ(Status::failure(QStringLiteral("a")), Status::failure(QStringLiteral("a")));
    EXPECT_NE(Status(Status::playing), Status(Status::buffering));
}

} // namespace
