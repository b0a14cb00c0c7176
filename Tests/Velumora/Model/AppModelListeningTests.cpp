// What a change of the playback state does to the listening time and the history, the history's
// deferred save and edits, and what a quit writes.

#include "PlaybackModelHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Every test builds its own model on the harness's hand-driven clock, engine and scrobbler, so
// playback starts only when a test reports it, and each second credited can be counted exactly.
// Statistics are looked up by station id, which is why the two stations differ in id and not just
// in name.
class AppModelListeningTest : public PlaybackModelTest {
protected:
    const Station a = makeStation(QStringLiteral("own:a"), QStringLiteral("Альфа"));
    const Station b = makeStation(QStringLiteral("own:b"), QStringLiteral("Бета"));
    const TrackInfo song{QStringLiteral("Гурт"), QStringLiteral("Пісня")};

    // The model plays station a, its title's entry running.
    std::unique_ptr<AppModel> playingWithEntry()
    {
        auto model = makeModel();
        // The play call comes before the reports because a stopped player ignores buffering and
        // playing.
        model->player()->play(a);
        engine->onStatus(PlaybackEngine::Status::buffering);
        // The title arrives while the first audio is queued, so the opening's own history write
        // passes before any listening is timed.
        openEntry(*model, song);
        engine->onStatus(PlaybackEngine::Status::playing);
        return model;
    }
    // A file without a tracks array also gives an empty array here, so an empty result proves a
    // written, empty history only together with a check of the write count.
    [[nodiscard]] QJsonArray historyOnDisk() const { return fileJson(QStringLiteral("History.json")).value(QStringLiteral("tracks")).toArray(); }
};

// Leaving the playing state credits the stretch so far and writes it at once, but buffering does
// not end the title's entry. The same play goes on when the audio returns, and the scrobbler hears
// nothing of the gap.
TEST_F(AppModelListeningTest, ADropoutKeepsTheEntryAndCountsNoRefilling)
{
    auto model = playingWithEntry();
    // The identifier is copied before the dropout so that the end of the test can tell the same
    // entry from a new one with the same title.
    const QUuid entry = *model->listening()->currentPlayID();
    advance(4s);
    engine->onStatus(PlaybackEngine::Status::buffering);
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 4);
    EXPECT_EQ(writesOf(QStringLiteral("Listening.json")), 1) << "each dropout writes the statistics";
    advance(3s);
    engine->onStatus(PlaybackEngine::Status::playing);
    advance(2s);
    // Credits the stretch still running. The total is 4 s before the dropout plus 2 s after it; a
    // timer left running through the refilling would give 9.
    model->listening()->flushListening(false);
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 6) << "the 3 s of refilling are not counted";
    // Asserted rather than expected, because first() on an empty list is not allowed.
    ASSERT_EQ(model->listening()->history().tracks.size(), 1);
    EXPECT_FALSE(model->listening()->history().tracks.first().ended);
    EXPECT_EQ(model->listening()->currentPlayID(), entry);
    EXPECT_TRUE(scrobbler->ended.isEmpty());
}

// A pause ends the entry at the moment of the pause and tells the scrobbler so, with false for a
// title that was cut short. The statistics go to disk immediately, while the history waits for its
// deferred save.
TEST_F(AppModelListeningTest, PausingClosesTheEntryAsNotFinished)
{
    auto model = playingWithEntry();
    advance(5s);
    model->player()->togglePlayPause();
    ASSERT_EQ(model->listening()->history().tracks.size(), 1);
    // The time can be compared exactly since the clock moves only when the test moves it.
    EXPECT_EQ(model->listening()->history().tracks.first().ended, clock.now());
    EXPECT_FALSE(model->listening()->currentPlayID());
    ASSERT_EQ(scrobbler->ended.size(), 1);
    EXPECT_EQ(scrobbler->ended.first().first.title, song.title);
    EXPECT_FALSE(scrobbler->ended.first().second);
    EXPECT_EQ(writesOf(QStringLiteral("Listening.json")), 1);
    // Lets the history's one-second save delay run out; before this the ended time exists in
    // memory alone.
    advance(1s);
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 1);
    EXPECT_TRUE(historyOnDisk().first().toObject().contains(QStringLiteral("ended")));
}

// The entry must end with the station it was heard on. The new station has no title yet, so no
// entry is current after the switch, and the single one left is that of the first station.
TEST_F(AppModelListeningTest, ASwitchOfStationClosesTheEntry)
{
    auto model = playingWithEntry();
    advance(5s);
    model->player()->play(b);
    ASSERT_EQ(model->listening()->history().tracks.size(), 1);
    EXPECT_TRUE(model->listening()->history().tracks.first().ended);
    EXPECT_FALSE(model->listening()->history().current());
    EXPECT_FALSE(model->listening()->currentPlayID());
    EXPECT_EQ(scrobbler->ended.size(), 1);
}

// The title is known before any audio plays. Five seconds of connecting are not listening, so the
// failure credits 0 s, yet it still has to close the open entry and report it as not finished.
TEST_F(AppModelListeningTest, AConnectionThatFailsClosesTheEntryAndCreditsNothing)
{
    auto model = makeModel();
    model->player()->setCurrentStation(a);
    openEntry(*model, song);
    model->player()->play(a);
    advance(5s);
    engine->onStatus(PlaybackEngine::Status::failure(QStringLiteral("Немає відповіді")));
    EXPECT_TRUE(model->listening()->history().tracks.first().ended);
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 0);
    ASSERT_EQ(scrobbler->ended.size(), 1);
    EXPECT_FALSE(scrobbler->ended.first().second);
}

// Listening time depends on the playing state alone, not on titles: 8 s between playing and
// stopped are credited although no entry was ever opened.
TEST_F(AppModelListeningTest, AStationWithoutTitlesIsCountedWithoutEntries)
{
    auto model = makeModel();
    model->player()->play(a);
    engine->onStatus(PlaybackEngine::Status::playing);
    advance(8s);
    engine->onStatus(PlaybackEngine::Status::stopped);
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 8);
    EXPECT_TRUE(model->listening()->history().tracks.isEmpty());
    EXPECT_TRUE(scrobbler->ended.isEmpty());
    // Goes past the one-second save delay, so that a count of 0 means no save was scheduled, not
    // that one is still waiting.
    advance(2s);
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 0);
}

// A failure ends the entry, but a direct step from failed to playing takes it up again: same
// identifier, ended time removed, no second entry. A start that passes through connecting leaves
// the closed entry alone.
TEST_F(AppModelListeningTest, PlayingAgainStraightAfterAFailureReopensTheTitlesEntry)
{
    auto model = playingWithEntry();
    const QUuid entry = *model->listening()->currentPlayID();
    engine->onStatus(PlaybackEngine::Status::failure(QStringLiteral("Обрив")));
    EXPECT_FALSE(model->listening()->currentPlayID());
    advance(10s);
    // The engine recovered by itself, the title still shown.
    engine->onStatus(PlaybackEngine::Status::playing);
    ASSERT_EQ(model->listening()->history().tracks.size(), 1) << "the same title a moment later is the same play";
    EXPECT_EQ(model->listening()->currentPlayID(), entry);
    EXPECT_EQ(model->listening()->history().current()->id, entry);
    EXPECT_FALSE(model->listening()->history().current()->ended);

    // Through connecting and buffering no entry is opened here: the title change does that.
    model->player()->togglePlayPause();
    model->player()->play(a);
    engine->onStatus(PlaybackEngine::Status::buffering);
    engine->onStatus(PlaybackEngine::Status::playing);
    EXPECT_FALSE(model->listening()->currentPlayID());
    EXPECT_FALSE(model->listening()->history().current());
}

// Each save restarts the one-second wait, so a burst of changes costs one write. The last save
// falls at 800 ms and the loop ends at 1000 ms, when a wait counted from the first save would
// already have written.
TEST_F(AppModelListeningTest, FiveChangesWithinASecondGiveOneWriteOfTheLast)
{
    auto model = makeModel();
    model->player()->setCurrentStation(a);
    for (int i = 1; i <= 5; ++i) {
        // This is a copy: the model sees the new entry only once it is set back, and setting it
        // comes before asking for the save.
        TrackHistory history = model->listening()->history();
        history.begin(TrackInfo{std::nullopt, QStringLiteral("Пісня %1").arg(i)}, a.id, a.name, clock.now(), PlayedTrack::Source::stream,
                      std::nullopt);
        model->listening()->setHistory(history);
        model->listening()->saveHistory();
        advance(200ms, 200ms);
    }
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 0);
    // 200 ms have passed since the last save, so 799 ms more make 999, one short of the delay.
    advance(799ms, 1ms);
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 0) << "a second after the last change, not before";
    advance(1ms);
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 1);
    const QJsonArray tracks = historyOnDisk();
    ASSERT_EQ(tracks.size(), 5);
    // The newest entry stands first in the file.
    EXPECT_EQ(tracks.first().toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Пісня 5"));
    // The waits of the four earlier saves must not write again later.
    advance(5s);
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 1);
}

// A failed write keeps the history in memory and the next save tries again. Repeated failures log
// one line, so a lasting fault does not fill the log.
TEST_F(AppModelListeningTest, AHistoryThatCannotBeWrittenIsLoggedOnceAndALaterSaveWritesIt)
{
    auto model = makeModel();
    model->player()->setCurrentStation(a);
    // A folder where the file should be: no write replaces it, not even one of the superuser.
    const QString file = dataPath(QStringLiteral("History.json"));
    ASSERT_TRUE(QDir().mkpath(file));
    // Emptied so that the lines counted below come from the failed writes and not from the setup.
    model->eventLog()->clearLog();
    for (int i = 1; i <= 3; ++i) {
        TrackHistory history = model->listening()->history();
        history.begin(TrackInfo{std::nullopt, QStringLiteral("Пісня %1").arg(i)}, a.id, a.name, clock.now(), PlayedTrack::Source::stream,
                      std::nullopt);
        model->listening()->setHistory(history);
        model->listening()->saveHistory();
        // Waiting out the whole delay in each round makes three separate write attempts; without
        // it the three saves would merge into one and the single log line would prove nothing.
        advance(model->listening()->timings().historySaveDelay);
    }
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 0);
    ASSERT_EQ(model->eventLog()->logLines().size(), 1) << model->eventLog()->logLines().join(u'\n').toStdString();
    EXPECT_TRUE(model->eventLog()->logLines().first().contains(QStringLiteral("History.json")));

    ASSERT_TRUE(QDir(file).removeRecursively());
    model->listening()->saveHistory();
    advance(model->listening()->timings().historySaveDelay);
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 1);
    // All three entries reach the disk, although each of their own saves had failed.
    EXPECT_EQ(historyOnDisk().size(), 3);
    EXPECT_EQ(model->eventLog()->logLines().size(), 1) << "a good write logs nothing";
}

// Elapsed listening is taken from the monotonic clock, so shifts of the wall clock in either
// direction leave the totals alone. One credit is also capped, which limits what a single long gap
// can add.
TEST_F(AppModelListeningTest, ASuspendOrAChangedClockCreditsNoListening)
{
    auto model = makeModel();
    model->player()->play(a);
    engine->onStatus(PlaybackEngine::Status::playing);
    advance(5s);
    // Asleep for eight hours: the wall clock moved, the monotonic one did not.
    clock.shiftWall(std::chrono::hours(8));
    model->listening()->flushListening(false);
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 5);

    // The clock set back by an hour takes nothing away and adds nothing.
    advance(3s);
    clock.shiftWall(-std::chrono::hours(1));
    model->listening()->flushListening(false);
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 8);

    // A main thread stalled for an hour credits no more than one credit's cap.
    clock.advance(std::chrono::hours(1));
    model->listening()->flushListening(false);
    // 8 s from before plus a cap of 20 s, not the 3600 s that passed.
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 28);
}

// Needs no model: the clock type is a static property of Qt on the platform. The test above
// assumes a monotonic clock that stands still during sleep, and this one ties that assumption to
// the real clock.
TEST(SystemServiceClock, ListeningIsTimedOnTheClockThatStopsDuringASuspend)
{
    // The system's service clock runs on QElapsedTimer, which is CLOCK_MONOTONIC here: unlike
    // CLOCK_BOOTTIME it does not count the time the machine slept.
    EXPECT_EQ(QElapsedTimer::clockType(), QElapsedTimer::MonotonicClock);
}

// Two clocks are at work: the model's tick fires in real time from the event loop, while the
// listening it credits is measured on the test's clock. The test therefore moves the clock by hand
// and then waits for a tick to notice.
TEST_F(AppModelListeningTest, TheStatisticsAreWrittenOnLeavingPlayingAndAboutOnceAMinute)
{
    // Set before the model is made, so that its tick is short enough for the real waits below.
    tickInterval = 20ms;
    // The tick writes when the second of the minute is below 10; this starts at 12:00:30.
    clock.shiftWall(30s);
    auto model = makeModel();
    model->player()->play(a);
    engine->onStatus(PlaybackEngine::Status::playing);
    // Created after the playing report, so the wait ends on a change made by the tick.
    QSignalSpy stats(model->listening(), &Listening::statsChanged);
    advance(15s, 15s); // second 45
    ASSERT_TRUE(stats.wait(1000));
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 15);
    // Gives the 20 ms tick time for several more rounds at second 45, none of which may write.
    runEventsFor(60);
    EXPECT_EQ(writesOf(QStringLiteral("Listening.json")), 0) << "credited, not written";

    advance(20s, 20s); // second 5 of the next minute
    ASSERT_TRUE(QTest::qWaitFor([&] { return writesOf(QStringLiteral("Listening.json")) > 0; }, 1000));
    // 15 s and 20 s. The step of 20 s just fits under the cap of one credit, so nothing is cut
    // off.
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 35);

    // How many ticks have run is not fixed, so the pause is measured against the count at this
    // point.
    const int before = writesOf(QStringLiteral("Listening.json"));
    // Moves from second 5 to second 25, where a tick does not write; the one extra write is then
    // the pause's own. A wall shift adds no listening.
    clock.shiftWall(20s); // away from the first seconds of the minute
    model->player()->togglePlayPause();
    EXPECT_EQ(writesOf(QStringLiteral("Listening.json")), before + 1);
}

// The identifier of the running play has to go with its entry, or it would point to an entry the
// history no longer holds. The removal is saved after the usual delay.
TEST_F(AppModelListeningTest, RemovingTheEntryOnAirForgetsThePlay)
{
    auto model = playingWithEntry();
    model->listening()->removeFromHistory({*model->listening()->currentPlayID()});
    EXPECT_FALSE(model->listening()->currentPlayID());
    EXPECT_TRUE(model->listening()->history().tracks.isEmpty());
    advance(1s);
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 1);
}

// The two clears differ in timing: statistics are written inside the call, the history by its
// deferred save. Clearing the history also forgets the running play.
TEST_F(AppModelListeningTest, ClearingWritesStatisticsAtOnceAndTheHistoryASecondLater)
{
    auto model = playingWithEntry();
    advance(4s);
    // Puts 4 s into the statistics first, so the clear has something to remove. The count of 1
    // below covers both calls, so this credit causes no write of its own.
    model->listening()->flushListening(false);
    model->listening()->clearStatistics();
    EXPECT_TRUE(model->listening()->stats().days.isEmpty());
    EXPECT_EQ(writesOf(QStringLiteral("Listening.json")), 1);
    EXPECT_TRUE(fileJson(QStringLiteral("Listening.json")).value(QStringLiteral("days")).toObject().isEmpty());

    model->listening()->clearHistory();
    EXPECT_FALSE(model->listening()->currentPlayID());
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 0);
    advance(1s);
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 1);
    EXPECT_TRUE(historyOnDisk().isEmpty());
}

// Without a store the save request must end early and leave no wait on the clock, since there is
// nothing for it to write to later.
TEST_F(AppModelListeningTest, WithoutAStoreNothingIsWrittenOrScheduled)
{
    auto model = makeModel(true, false);
    model->player()->setCurrentStation(a);
    openEntry(*model, song);
    model->listening()->saveHistory();
    model->listening()->clearStatistics();
    EXPECT_EQ(clock.pendingWaits(), 0);
}

// The order inside the flush matters: the running 6 s are credited and the entry is ended first,
// then both files are written without the history's delay. Written earlier, the files would miss
// the last stretch and the ended time.
TEST_F(AppModelListeningTest, AQuitCreditsTheListeningAndEndsTheEntryBeforeWriting)
{
    auto model = playingWithEntry();
    advance(6s);
    model->flush();
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 6);
    // Read back from the file, not from the model, to prove the credit came before the write. The
    // interval reaches a day to each side of now, so the day's bucket lies within it, and value(0)
    // gives a default instead of reading past the end of an empty result.
    const double written = ListeningStats::fromJson(fileJson(QStringLiteral("Listening.json")))->stations(
        DateInterval{clock.now().addDays(-1), clock.now().addDays(1)}, QTimeZone::utc()).value(0).seconds;
    EXPECT_DOUBLE_EQ(written, 6);
    const QJsonArray tracks = historyOnDisk();
    ASSERT_EQ(tracks.size(), 1) << "the history is written at once, not a second later";
    EXPECT_TRUE(tracks.first().toObject().contains(QStringLiteral("ended")));
    EXPECT_FALSE(model->listening()->currentPlayID());
    ASSERT_EQ(scrobbler->ended.size(), 1);
    EXPECT_FALSE(scrobbler->ended.first().second);
    // The wait of the save that flush wrote finds nothing left.
    advance(2s);
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 1);
}

} // namespace
