/*
 * Runs the engine against scripted sources and an output whose queue the tests set, and checks
 * what its periodic monitor and its wake and network watchers make of them. A test scripts the
 * events of an address, builds the engine with make() and calls play(); later events go straight
 * to an opened source. The listener records statuses, logs and raw events, while the parts count
 * opened sources and calls to the output. Everything arrives asynchronously, so a test waits for a
 * condition, and before it claims that nothing happened it lets the monitor tick or some time
 * pass.
 */
#include "Support/FakeEngineParts.h"
#include "Support/QtPrinters.h"
#include "Velumora/Audio/RadioEngine.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Status = RadioEngine::Status;

namespace {

QUrl url(const char *text) { return QUrl(QString::fromLatin1(text)); }

Station station(const QList<QUrl> &streams)
{
    Station s;
    s.id = QStringLiteral("test:monitor");
    s.name = QStringLiteral("Monitor FM");
    s.streams = streams;
    return s;
}

const qsizetype prebuffer = 66150; // 1.5 s at 44100 Hz

class RadioEngineMonitorTest : public testing::Test, protected fake::Harness {
protected:
    // Waits of a few tens of milliseconds keep the retry rounds short. They are set here, before
    // make() builds the engine, so a test can still change one of them first, as the one on waking
    // after the final failure does.
    RadioEngineMonitorTest()
    {
        settings.retryBeforeAudio = 20ms;
        settings.retryAfterAudio = 40ms;
        settings.roundWaitUnit = 30ms;
        settings.monitorInterval = 10ms;
    }
    // The engine, once it watches the system.
    void make(bool silent = false)
    {
        fake::Harness::make(silent);
        // Wake and network events are sent through the parts, so a test may send them once the
        // engine is watching. An ASSERT in a helper leaves just the helper, not the test that
        // called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return parts->watching(); }, 5000));
    }
    // The engine goes first, while the listener and the parts it works with still exist.
    void TearDown() override { engine.reset(); }

    // Waits until the monitor has looked at the output a few more times.
    void letTheMonitorTick(int ticks = 3)
    {
        // Counting the monitor's reads instead of sleeping gives a following check that nothing
        // changed its meaning: the monitor had at least three chances to act, however slow the
        // machine is.
        const int from = parts->output->reads.load();
        ASSERT_TRUE(QTest::qWaitFor([&] { return parts->output->reads.load() >= from + ticks; }, 5000));
    }
    fake::Source &source(size_t index)
    {
        // Sources are numbered in the order they were opened. EXPECT records a null pointer but
        // does not return, so a test has to wait until the engine has opened that source before it
        // asks for it.
        fake::Source *found = parts->source(index);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    void playOnce(const QUrl &at)
    {
        // Exactly the prebuffer is queued when this returns, 1.5 s, and the tests below count on
        // from there. It also builds the engine, so parts and settings must be in place before the
        // call.
        parts->script(at, {fake::head(at), fake::audio(prebuffer)});
        make();
        engine->play(station({at}));
        ASSERT_TRUE(listener.waitFor(Status::playing));
    }
};

TEST_F(RadioEngineMonitorTest, PlaysOnceThePrebufferIsQueuedAndNotOneFrameEarlier)
{
    const QUrl a = url("http://a/");
    // 66149 frames are one short of the limit. The Decoding log shows that the stream has got as
    // far as the decoder, and the ticks that follow give the monitor time to start too early if it
    // were going to.
    parts->script(a, {fake::head(a), fake::audio(prebuffer - 1)});
    make();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitForLog(QStringLiteral("Decoding ")));
    letTheMonitorTick();
    EXPECT_FALSE(listener.has(Status::playing));
    EXPECT_EQ(parts->output->count(QStringLiteral("play")), 0);
    source(0).say({fake::audio(1)});
    ASSERT_TRUE(listener.waitFor(Status::playing));
    EXPECT_EQ(parts->output->count(QStringLiteral("play")), 1);
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Decoding ")).size(), 1) << "once per connection";
}

TEST_F(RadioEngineMonitorTest, ADryBufferReportsBufferingThenPlayingAgain)
{
    struct Case {
        qint64 queuedFrames;
        bool dry;
    };
    // 0.049 s runs dry, 0.05 s does not.
    const Case cases[] = {{2205, false}, {2160, true}, {0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.queuedFrames);
        // New parts for each case let the play and pause counts start at zero. They must be
        // replaced before playOnce() builds an engine on them, and the engine of the previous case
        // is already gone by then.
        parts = std::make_shared<fake::Parts>();
        playOnce(url("http://a/"));
        parts->output->queued = c.queuedFrames;
        if (!c.dry) {
            letTheMonitorTick();
            EXPECT_FALSE(listener.has(Status::buffering));
            engine.reset();
            continue;
        }
        ASSERT_TRUE(listener.waitFor(Status::buffering));
        EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Buffer ran dry, refilling")).size(), 1);
        EXPECT_EQ(parts->output->count(QStringLiteral("pause")), 1);
        // The queue is still below the limit during these ticks, so a monitor that reported the
        // state instead of the change would log a second line here.
        letTheMonitorTick();
        EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Buffer ran dry")).size(), 1) << "one line per dry spell";
        // The queue refills (the stream catches up); the monitor resumes playback.
        parts->output->queued = prebuffer;
        // The number is a total since the start: the first playing came from playOnce(), the
        // second is the resumption.
        ASSERT_TRUE(listener.waitFor(Status::playing, 2));
        EXPECT_EQ(parts->output->count(QStringLiteral("play")), 2);
        EXPECT_EQ(listener.statusNames(),
                  (QStringList{QStringLiteral("connecting"), QStringLiteral("playing"), QStringLiteral("buffering"),
                               QStringLiteral("playing")}));
        engine.reset();
    }
}

TEST_F(RadioEngineMonitorTest, NewAudioAfterADrySpellResumesToo)
{
    playOnce(url("http://a/"));
    parts->output->queued = 0;
    ASSERT_TRUE(listener.waitFor(Status::buffering));
    // The queue was emptied, so this batch alone has to make up the whole prebuffer. Here the
    // refill comes through the decoder, not by setting the queue.
    source(0).say({fake::audio(prebuffer)});
    ASSERT_TRUE(listener.waitFor(Status::playing, 2));
}

TEST_F(RadioEngineMonitorTest, AFormatChangeMidStreamBuffersAgainAndPlays)
{
    // The next link of a chained Ogg stream has another rate: the graph is set up anew, which
    // drops the queue and stops the player. Until it is full again the engine is not playing.
    // More than runs dry, so only the change itself can tell the engine to refill.
    playOnce(url("http://a/"));
    source(0).say({fake::otherFormatAudio(4000)});
    ASSERT_TRUE(listener.waitFor(Status::buffering));
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("The stream's format changed")).size(), 1);
    letTheMonitorTick();
    // The 4000 frames are too few to start on, so the one play counted so far is from before the
    // change.
    EXPECT_EQ(parts->output->count(QStringLiteral("play")), 1) << "not played while refilling";
    source(0).say({fake::otherFormatAudio(prebuffer)});
    ASSERT_TRUE(listener.waitFor(Status::playing, 2));
    EXPECT_EQ(parts->output->count(QStringLiteral("play")), 2);
    // One renew for the first setup of the graph and one for the new format.
    EXPECT_EQ(parts->output->count(QStringLiteral("renew")), 2);
    EXPECT_EQ(listener.statusNames(), (QStringList{QStringLiteral("connecting"), QStringLiteral("playing"),
                                                   QStringLiteral("buffering"), QStringLiteral("playing")}));
}

TEST_F(RadioEngineMonitorTest, ASourceFasterThanRealTimeWaitsWhileTenSecondsAreQueued)
{
    // An ended HLS playlist or a file served at full speed would otherwise be decoded whole.
    playOnce(url("http://a/"));
    source(0).say({fake::audio(qsizetype(8.5 * fake::rate))}); // 10 s queued: not more
    letTheMonitorTick();
    EXPECT_FALSE(source(0).readingPaused);
    // 66150 and 374850 frames made 441000, exactly 10 s, and reading went on. Frame 441001 is over
    // the limit and pauses the source.
    source(0).say({fake::audio(1)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return source(0).readingPaused.load(); }, 5000));
    letTheMonitorTick();
    EXPECT_TRUE(source(0).readingPaused) << "held while the queue stays above ten seconds";
    // Counts changes, not ticks: the monitor must not repeat the pause while the queue stays high.
    EXPECT_EQ(source(0).pauseChanges, 1);

    // The listener has heard some of it: reading goes on.
    parts->output->queued = qint64(9.9 * fake::rate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !source(0).readingPaused.load(); }, 5000));
    EXPECT_EQ(source(0).pauseChanges, 2);
    EXPECT_FALSE(listener.has(Status::buffering));
}

TEST_F(RadioEngineMonitorTest, APrebufferLongerThanTheReadAheadStillFills)
{
    const QUrl a = url("http://a/");
    make();
    engine->setPrebufferSeconds(12);
    // Eleven seconds lie above the ten of the read-ahead and below the twelve of the prebuffer. If
    // the source were paused at ten before playback began, the queue could not fill and the
    // station would stay silent.
    parts->script(a, {fake::head(a), fake::audio(qsizetype(11 * fake::rate))});
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitForLog(QStringLiteral("Decoding ")));
    letTheMonitorTick();
    EXPECT_FALSE(source(0).readingPaused) << "not held before it is heard";
    // 11 s and 1.5 s make 12.5 s, past the prebuffer, so playback starts; as that is also more
    // than ten seconds queued, the source is paused from then on.
    source(0).say({fake::audio(qsizetype(1.5 * fake::rate))});
    ASSERT_TRUE(listener.waitFor(Status::playing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source(0).readingPaused.load(); }, 5000));
}

TEST_F(RadioEngineMonitorTest, AnOutputThatCannotStartMovesOnToTheNextAddress)
{
    const QUrl a = url("http://a/"), b = url("http://b/");
    parts->script(a, {fake::head(a), fake::audio(100)});
    // The output goes on failing, so b gets a head and no audio: with nothing to play it cannot
    // fail the same way, and the count stays at two sources.
    parts->script(b, {fake::head(b)});
    make();
    parts->output->failPrepare = true;
    engine->play(station({a, b}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts->sourceCount() == 2; }, 5000));
    EXPECT_EQ(parts->source(1)->url, b);
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Failed http://a/: no sound server")).size(), 1);
}

TEST_F(RadioEngineMonitorTest, ASilentEngineCountsBytesAndNeverBuffers)
{
    const QUrl a = url("http://a/");
    // Three units of audio are far below the prebuffer, yet enough here, as a silent engine has no
    // queue to fill.
    parts->script(a, {fake::head(a), fake::audio(3)});
    make(true);
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitFor(Status::playing));
    EXPECT_EQ(parts->decodersMade.load(), 0);
    EXPECT_EQ(parts->outputsMade.load(), 0);
    // Every connection reports playing on its first bytes.
    source(0).say({fake::end()});
    ASSERT_TRUE(listener.waitFor(Status::playing, 2));
    engine->stop();
    ASSERT_TRUE(listener.waitFor(Status::stopped));
    EXPECT_FALSE(listener.has(Status::buffering));
    EXPECT_EQ(parts->outputsMade.load(), 0);
    // One piece of audio from each of the two connections, the second opened after the first one
    // ended.
    EXPECT_EQ(listener.raws<RadioEngine::RawAudio>().size(), 2u);
}

TEST_F(RadioEngineMonitorTest, WakingReconnectsOnlyWhileAStationIsSet)
{
    make();
    parts->wake();
    // An event that must not come cannot be waited for, so the test gives it a fixed time to show
    // up.
    QTest::qWait(50);
    EXPECT_TRUE(listener.logs.isEmpty());
    EXPECT_EQ(parts->sourceCount(), 0u);

    engine.reset();
    parts = std::make_shared<fake::Parts>();
    const QUrl a = url("http://a/"), b = url("http://b/");
    // With a refused, the current candidate is b. That tells a reconnect to the current address
    // apart from a new start at the top of the list.
    parts->refuse(a);
    parts->script(b, {fake::head(b), fake::audio(prebuffer)});
    make();
    engine->play(station({a, b}));
    ASSERT_TRUE(listener.waitFor(Status::playing));
    parts->wake();
    // The first connecting was for a, the second for b, the third comes from the wake.
    ASSERT_TRUE(listener.waitFor(Status::connecting, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts->sourceCount() == 3; }, 5000));
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Woke from sleep: reconnecting")).size(), 1);
    EXPECT_EQ(parts->source(2)->url, b) << "the current candidate again";
    EXPECT_TRUE(parts->source(1)->cancelled.load());

    engine->stop();
    ASSERT_TRUE(listener.waitFor(Status::stopped));
    parts->wake();
    QTest::qWait(50);
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Woke")).size(), 1);
}

TEST_F(RadioEngineMonitorTest, TheNetworksReturnReconnectsOnce)
{
    playOnce(url("http://a/"));
    // A first report that the network is there is no return, since no loss came before it.
    parts->network(true);
    parts->network(false);
    QTest::qWait(30);
    EXPECT_EQ(parts->sourceCount(), 1u) << "a lost network by itself changes nothing";
    parts->network(true);
    ASSERT_TRUE(listener.waitForLog(QStringLiteral("Network is back: reconnecting")));
    // A repeated report without a loss in between must not reconnect again, so the counts below
    // stay at one log line and two sources.
    parts->network(true);
    ASSERT_TRUE(listener.waitFor(Status::playing, 2));
    QTest::qWait(50);
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Network is back")).size(), 1);
    EXPECT_EQ(parts->sourceCount(), 2u);
}

TEST_F(RadioEngineMonitorTest, AnEngineMadeOfflineReconnectsWhenTheNetworkComes)
{
    // Sent before the engine exists, so the engine learns of it at its start. It still connects
    // and plays: being offline does not hold back a play, it just makes the next usable report a
    // return.
    parts->network(false); // the watcher's first update
    const QUrl a = url("http://a/");
    parts->script(a, {fake::head(a), fake::audio(prebuffer)});
    make();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitFor(Status::playing));
    parts->network(true);
    ASSERT_TRUE(listener.waitFor(Status::playing, 2));
    EXPECT_EQ(listener.logsStartingWith(QStringLiteral("Network is back")).size(), 1);
}

TEST_F(RadioEngineMonitorTest, AWakeAfterTheFinalFailureStartsNewRounds)
{
    settings.roundWaitUnit = 60ms;
    const QUrl a = url("http://a/");
    parts->refuse(a);
    make();
    engine->play(station({a}));
    ASSERT_TRUE(listener.waitFor(Status::failed));
    // One address tried in three rounds gives three sources; the failure is final after that.
    ASSERT_EQ(parts->sourceCount(), 3u);
    // Taken before the wake, so the measured wait cannot come out shorter than the real one.
    const auto wokeAt = std::chrono::steady_clock::now();
    parts->wake();
    ASSERT_TRUE(listener.waitFor(Status::failed, 2));
    // The wake counts as a first pass over the used-up list: two passes follow it.
    ASSERT_EQ(parts->sourceCount(), 5u);
    EXPECT_EQ(parts->source(3)->url, a);
    // The used-up list first gives a wait of two units, then the station's first address.
    EXPECT_GE(parts->source(3)->openedAt - wokeAt, fake::waited(120ms));
}

TEST_F(RadioEngineMonitorTest, StoppingStopsTheOutput)
{
    playOnce(url("http://a/"));
    engine->stop();
    ASSERT_TRUE(listener.waitFor(Status::stopped));
    EXPECT_EQ(parts->output->calls().last(), QStringLiteral("stop"));
    const int reads = parts->output->reads.load();
    // Five monitor intervals of 10 ms, enough for a monitor that still ran to read the output
    // again.
    QTest::qWait(50);
    EXPECT_EQ(parts->output->reads.load(), reads) << "a stopped engine runs no monitor";
}

} // namespace
