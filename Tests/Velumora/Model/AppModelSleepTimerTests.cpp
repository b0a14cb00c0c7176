// The sleep timer: minutes with a fade, after this track, cancelling, and the ticker's pace.

#include "PlaybackModelHarness.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace std::chrono_literals;

// Time here is the clock of the base class, which advance moves by hand. A second argument to
// advance gives the size of the steps, so that the ticker gets its turns on the way.
class AppModelSleepTimerTest : public PlaybackModelTest {
protected:
    const Station a = makeStation(QStringLiteral("own:a"), QStringLiteral("Альфа"));

    // The playing status is reported by hand through the engine's callback, so the model is really
    // playing when it is returned. A test that needs another engine must replace it before this
    // call.
    std::unique_ptr<AppModel> playing()
    {
        auto model = makeModel();
        model->player()->play(a);
        engine->onStatus(PlaybackEngine::Status::playing);
        return model;
    }
    // Has a meaning while the timer has an end time, not when it is off or waits for a track.
    [[nodiscard]] double remaining(const AppModel &model) const { return double(clock.now().msecsTo(model.sleep()->sleepTimer().end())) / 1000.0; }
};

TEST_F(AppModelSleepTimerTest, ThirtyMinutesFadeOverTheLastThirtySecondsThenPause)
{
    auto model = playing();
    model->sleep()->setSleepTimerMinutes(30);
    // The second number is the length of the fade in seconds.
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::untilTime(clock.now().addSecs(1800), 30));
    EXPECT_TRUE(model->eventLog()->logLines().last().endsWith(QStringLiteral("] Sleep timer: 30 min")));
    EXPECT_EQ(model->sleep()->sleepTickerInterval(), 1000ms);

    // Leaves 32 s, one second before the ticker changes to its fine pace.
    advance(1800s - 32s, 1s);
    EXPECT_EQ(model->sleep()->sleepTickerInterval(), 1000ms) << "32 s left";
    EXPECT_FLOAT_EQ(engine->fadeFactor(), 1.0F);
    advance(1s, 1s);
    EXPECT_EQ(model->sleep()->sleepTickerInterval(), 100ms) << "31 s left: the fade plus a second";
    EXPECT_FLOAT_EQ(engine->fadeFactor(), 1.0F);

    advance(16s); // 15 s left
    EXPECT_DOUBLE_EQ(remaining(*model), 15);
    // Half of the 30 s fade is left, and the factor is the square of that share: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(model->sleep()->sleepFadeFactor(), 0.25F);
    EXPECT_FLOAT_EQ(engine->fadeFactor(), 0.25F);

    // Leaves 0.1 s: almost silent, but still playing, because the pause comes at the end time
    // itself.
    advance(14900ms);
    EXPECT_EQ(model->player()->state(), PlaybackState::playing);
    EXPECT_LT(engine->fadeFactor(), 0.001F);
    advance(100ms);
    EXPECT_EQ(model->player()->state(), PlaybackState::paused);
    EXPECT_TRUE(model->eventLog()->logLines().last().endsWith(QStringLiteral("] Sleep timer: paused")));
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::off);
    EXPECT_EQ(model->sleep()->sleepTickerInterval(), std::nullopt);
    EXPECT_EQ(engine->stops, 1);
    EXPECT_EQ(clock.pendingWaits(), 0) << "the ticker is gone";

    // Playing again starts at full volume.
    model->player()->play(a);
    EXPECT_FLOAT_EQ(engine->fadeFactor(), 1.0F);
}

// The clock stands still here, so clock.now() is the moment the timer was set. The log line shows
// the minutes after clamping, not the ones asked for.
TEST_F(AppModelSleepTimerTest, MinutesAreClampedToADay)
{
    auto model = makeModel();
    const struct {
        int minutes;
        int taken;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {1440, 1440}, {1441, 1440}, {INT_MAX, 1440}, {INT_MIN, 1}};
    for (const auto &c : cases) {
        model->sleep()->setSleepTimerMinutes(c.minutes);
        EXPECT_EQ(model->sleep()->sleepTimer().end(), clock.now().addSecs(qint64(c.taken) * 60)) << c.minutes;
        EXPECT_TRUE(model->eventLog()->logLines().last().endsWith(QStringLiteral("] Sleep timer: %1 min").arg(c.taken))) << c.minutes;
    }
}

TEST_F(AppModelSleepTimerTest, AfterThisTrackWaitsForTheQueuedAudioOfTheTitleChange)
{
    auto model = playing();
    model->sleep()->sleepAfterThisTrack();
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::afterTrack);
    EXPECT_TRUE(model->eventLog()->logLines().last().endsWith(QStringLiteral("] Sleep timer: after this track")));
    EXPECT_EQ(model->sleep()->sleepTickerInterval(), std::nullopt) << "nothing to drive while waiting";

    // The first title of a station that had none does not end the wait.
    model->player()->setTrack(TrackInfo{QStringLiteral("Гурт"), QStringLiteral("Перша")});
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::afterTrack);

    // Set before the title changes, since the wait is worked out from the queue at that moment.
    engine->queued = 12;
    model->player()->setTrack(TrackInfo{QStringLiteral("Гурт"), QStringLiteral("Друга")});
    // The 12 s of queued audio still belong to the old track, so the timer ends when they have
    // been heard, with the last 5 s as the fade.
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::untilTime(clock.now().addSecs(12), 5));
    // The fine pace starts at once, although 12 s is more than the fade plus a second.
    EXPECT_EQ(model->sleep()->sleepTickerInterval(), 100ms);
    advance(7s);
    EXPECT_FLOAT_EQ(engine->fadeFactor(), 1.0F) << "full volume for 7 s";
    advance(2500ms);
    // Of the 5 s fade 2.5 s are left, so the factor is again 0.5 squared.
    EXPECT_NEAR(engine->fadeFactor(), 0.25F, 1e-5);
    advance(2400ms);
    EXPECT_EQ(model->player()->state(), PlaybackState::playing);
    advance(100ms);
    EXPECT_EQ(model->player()->state(), PlaybackState::paused);
}

TEST_F(AppModelSleepTimerTest, AfterThisTrackWaitsAtLeastTwoSecondsAllOfThemFading)
{
    struct Case {
        const char *what;
        double queued;
        bool silent;
    };
    // All three rows come to 2 s: one second is raised to the minimum, NaN is replaced by it, and
    // a silent engine has its 12 s ignored.
    const Case cases[] = {{"one second queued", 1, false},
                          {"a queue that reads as no number", std::nan(""), false},
                          {"a silent engine", 12, true}};
    for (const Case &c : cases) {
        // A new engine for each row, so fades recorded in an earlier row cannot affect the check
        // for an empty list.
        engine = std::make_shared<FadingEngine>();
        engine->silent = c.silent;
        engine->queued = c.queued;
        auto model = playing();
        // A title must be there first, because going from no title to one does not end the wait.
        model->player()->setTrack(TrackInfo{std::nullopt, QStringLiteral("Перша")});
        model->sleep()->sleepAfterThisTrack();
        // The title going counts as a change.
        model->player()->setTrack(std::nullopt);
        EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::untilTime(clock.now().addSecs(2), 2)) << c.what;
        advance(1s);
        if (c.silent) {
            EXPECT_TRUE(engine->fades.isEmpty()) << c.what;
        } else {
            EXPECT_NEAR(engine->fadeFactor(), 0.25F, 1e-5) << c.what;
        }
        advance(1s);
        EXPECT_EQ(model->player()->state(), PlaybackState::paused) << c.what;
    }
}

TEST_F(AppModelSleepTimerTest, ATimerThatEndsWhenNothingPlaysOnlySwitchesOff)
{
    auto model = playing();
    model->sleep()->setSleepTimerMinutes(1);
    // Leaves 15 s, well inside the fade, so there is a lowered volume to restore.
    advance(45s, 1s);
    EXPECT_LT(engine->fadeFactor(), 1.0F);
    model->player()->togglePlayPause();
    // Counted after the pause, so lines logged by the pause itself are left out and the timer's
    // end must add none.
    const qsizetype lines = model->eventLog()->logLines().size();
    advance(15s);
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::off);
    EXPECT_FLOAT_EQ(engine->fadeFactor(), 1.0F);
    EXPECT_EQ(model->eventLog()->logLines().size(), lines);
    EXPECT_EQ(engine->stops, 1) << "only the pause stopped the engine";
}

TEST_F(AppModelSleepTimerTest, CancellingOrANewTimerRestoresFullVolumeAtOnce)
{
    auto model = playing();
    model->sleep()->setSleepTimerMinutes(1);
    advance(50s, 1s);
    ASSERT_LT(engine->fadeFactor(), 1.0F);
    model->sleep()->cancelSleepTimer();
    EXPECT_FLOAT_EQ(engine->fadeFactor(), 1.0F);
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::off);
    EXPECT_EQ(model->sleep()->sleepTickerInterval(), std::nullopt);
    // The cancelled timer had 10 s left, so 20 s go well past its end.
    advance(20s);
    EXPECT_EQ(model->player()->state(), PlaybackState::playing);

    model->sleep()->setSleepTimerMinutes(1);
    advance(50s, 1s);
    ASSERT_LT(engine->fadeFactor(), 1.0F);
    model->sleep()->setSleepTimerMinutes(5);
    EXPECT_FLOAT_EQ(engine->fadeFactor(), 1.0F);
    // Five minutes are far from the fade, so the ticker returns to its slow pace.
    EXPECT_EQ(model->sleep()->sleepTickerInterval(), 1000ms);
    model->sleep()->sleepAfterThisTrack();
    EXPECT_EQ(model->sleep()->sleepTickerInterval(), std::nullopt);
    // Longer than the replaced five minutes, and with no title change there is nothing to end the
    // wait.
    advance(10min, 10s);
    EXPECT_EQ(model->player()->state(), PlaybackState::playing);
}

TEST_F(AppModelSleepTimerTest, WithoutAnEngineTheTimerStillPauses)
{
    auto model = makeModel(false);
    model->player()->setCurrentStation(a);
    // Set by hand, as there is no engine to report that it plays.
    model->player()->setState(PlaybackState::playing);
    model->sleep()->setSleepTimerMinutes(1);
    advance(60s, 1s);
    EXPECT_EQ(model->player()->state(), PlaybackState::paused);
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::off);
}

TEST_F(AppModelSleepTimerTest, TheFadeFactorFollowsASquareCurve)
{
    auto model = makeModel(false);
    // With a fade of 30 s, 3 s left give 0.1 squared, or 0.01. The share is limited to 0 to 1
    // before squaring: 40 s stay at full volume, and -2 s give 0, where a bare square would give a
    // small positive factor.
    const struct {
        double left;
        float factor;
    } cases[] = {{40, 1}, {30, 1}, {15, 0.25F}, {3, 0.01F}, {0, 0}, {-2, 0}};
    for (const auto &c : cases) {
        model->sleep()->setSleepTimer(SleepTimer::untilTime(clock.now().addMSecs(qint64(c.left * 1000)), 30));
        EXPECT_NEAR(model->sleep()->sleepFadeFactor(), c.factor, 1e-6) << c.left;
    }
    // A timer without an end time has no share to work out and leaves the volume full.
    model->sleep()->setSleepTimer(SleepTimer::afterTrack);
    EXPECT_FLOAT_EQ(model->sleep()->sleepFadeFactor(), 1.0F);
}

} // namespace
