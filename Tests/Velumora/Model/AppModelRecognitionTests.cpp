// Song recognition: when it runs by itself and how it backs off, the request of the user with its
// wait for heard audio, what each result does in each situation, and the time-out of a recognizer
// that never answers.

#include "TrackModelHarness.h"

using namespace std::chrono_literals;

namespace {

// Drives an AppModel with a fake engine, recognizer, lookup, cover loader, notifier and scrobbler,
// and checks how song recognition starts, waits and ends. A test puts the model into a playing
// state, triggers recognition by tick or by recognizeSong, then answers the recorded request by
// hand and looks at the title, history, log and trouble. Intervals between automatic attempts are
// measured on the harness clock, which moves only through advance. The wait for sound and the
// time-out run on real timers with short limits, so those tests run the event loop instead.
SpectrumMeter::RecentAudio heardAudio(double seconds = 8, double rate = 1000)
{
    // The sample count is seconds times rate, so the defaults give 8 × 1000 = 8000 equal samples.
    return {QList<float>(qsizetype(seconds * rate), 0.25F), rate};
}

RecognizedSong song(const QString &artist, const QString &title)
{
    RecognizedSong s;
    s.track = TrackInfo{artist, title};
    // Both addresses are built from the title, so songs with different titles also differ in their
    // details.
    s.details = TrackDetails{QUrl(QStringLiteral("https://covers.example/") + title), QUrl(QStringLiteral("https://music.example/") + title),
                             std::nullopt, std::nullopt};
    s.web = QUrl(QStringLiteral("https://recognition.example/song"));
    return s;
}

// Starts each test with a model whose engine already has 8 seconds of audio. Tests about missing
// audio reset it themselves before they ask for recognition.
class AppModelRecognitionTest : public TrackModelTest {
protected:
    void SetUp() override
    {
        TrackModelTest::SetUp();
        engine->audio = heardAudio();
        makeModel();
    }

    // One tick's worth of automatic recognition; whether it asked the recognizer.
    bool tick()
    {
        // Comparing the number of requests before and after works because an automatic attempt
        // reaches the recognizer within the call, without the event loop having to run.
        const qsizetype before = recognizer->requests.size();
        model->recognizeIfNeeded();
        return recognizer->requests.size() > before;
    }
    // Needs at least one recorded request, since with none the index would be -1. Tests therefore
    // assert a successful tick or the request count first where that is in doubt.
    void answerLast(const RecognitionResult &result) { recognizer->answer(recognizer->requests.size() - 1, result); }
};

TEST_F(AppModelRecognitionTest, AutomaticAttemptsOnAStationWithoutTitlesComeEvery30Seconds)
{
    play();
    ASSERT_TRUE(tick());
    EXPECT_TRUE(model->isRecognizing());
    // The attempt is stamped when the request goes out, not when the answer arrives, and the later
    // intervals count from this moment.
    EXPECT_EQ(model->lastRecognitionAttempt(), now);
    EXPECT_FALSE(tick()) << "one at a time";
    answerLast(RecognitionResult::notFound);
    EXPECT_FALSE(model->isRecognizing());
    EXPECT_FALSE(model->recognition()) << "automatic attempts leave the user's result alone";

    // 20 seconds is too early; the further 10 make exactly 30, which is already enough, so the
    // limit is inclusive.
    advance(20s);
    EXPECT_FALSE(tick());
    advance(10s);
    EXPECT_TRUE(tick());
    // The audio asked for: at most 12 seconds, at least 6.
    EXPECT_EQ(engine->audioRequests.last(), std::make_pair(12.0, 6.0));
    // The engine had 8 seconds, between the two limits, and all of it is passed on with its own
    // sample rate: 8 × 1000 = 8000 samples.
    EXPECT_EQ(recognizer->requests.last().samples.size(), 8000);
    EXPECT_EQ(recognizer->requests.last().sampleRate, 1000.0);
}

TEST_F(AppModelRecognitionTest, ARecognizedTitleIsCheckedAgainEvery90Seconds)
{
    play();
    ASSERT_TRUE(tick());
    answerLast(RecognitionResult::foundSong(song(QStringLiteral("Гурт"), QStringLiteral("Пісня"))));
    ASSERT_TRUE(model->player()->track());
    EXPECT_EQ(model->player()->trackSource(), PlayedTrack::Source::shazam);
    // With a recognized title showing, the interval is 90 seconds instead of 30: at 89 nothing is
    // asked, and at 90 the next attempt goes out.
    advance(89s);
    EXPECT_FALSE(tick());
    advance(1s);
    EXPECT_TRUE(tick());
}

// Each case starts from a model that would recognize, then applies one change that must hold the
// attempt back. Setting everything up anew keeps a case from passing because of what an earlier
// one left behind.
TEST_F(AppModelRecognitionTest, WhenAutomaticRecognitionStaysAway)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"switched off", [this] { model->setRecognizeAutomatically(false); }},
        {"connecting", [this] { model->player()->setState(PlaybackState::connecting); }},
        {"paused", [this] { model->player()->setState(PlaybackState::paused); }},
        {"the station sends titles", [this] { title(QStringLiteral("А"), QStringLiteral("Б")); }},
        // Audio goes to a third party only once the listener set a service up.
        {"no service set up", [this] { recognizer->configured = false; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recognizer is shared by the models of all cases, so its flag has to be put back
        // before each one.
        recognizer->configured = true;
        makeModel();
        // The settings outlive each model: "switched off" would otherwise hold for every case after it.
        model->setRecognizeAutomatically(true);
        play();
        ASSERT_TRUE(model->recognizeAutomatically());
        c.arrange();
        EXPECT_FALSE(tick());
    }
    recognizer->configured = true;
    // A model without an engine never recognizes.
    makeModel(false);
    play();
    EXPECT_FALSE(tick());
    // Without an engine there is no audio to wait for, so even the user's request must not leave
    // the model in the recognizing state.
    model->recognizeSong(true);
    EXPECT_FALSE(model->isRecognizing());
}

TEST_F(AppModelRecognitionTest, AnAutomaticAttemptWithoutAudioTriesAgainOnTheNextTick)
{
    engine->audio.reset();
    play();
    // An attempt that finds no audio must not count as one. If it moved this time, the next tick
    // would have to sit out the 30 seconds even though audio had arrived.
    const QDateTime before = model->lastRecognitionAttempt();
    EXPECT_FALSE(tick());
    EXPECT_FALSE(model->isRecognizing()) << "no wait for sound";
    EXPECT_EQ(model->lastRecognitionAttempt(), before);
    engine->audio = heardAudio();
    EXPECT_TRUE(tick());

    // A silent engine has nothing to listen to.
    answerLast(RecognitionResult::notFound);
    // 60 seconds is well past the 30-second interval, so only the silent engine can be what stops
    // this attempt. It is stopped before any audio is asked for.
    advance(60s);
    engine->silent = true;
    const qsizetype asked = engine->audioRequests.size();
    EXPECT_FALSE(tick());
    EXPECT_EQ(engine->audioRequests.size(), asked);
}

TEST_F(AppModelRecognitionTest, AFailureHoldsAutomaticAttemptsBack600SecondsMore)
{
    play();
    ASSERT_TRUE(tick());
    answerLast(RecognitionResult::failure(QStringLiteral("Сервіс недоступний"), QStringLiteral("HTTP 503")));
    EXPECT_EQ(model->recognitionTrouble(), RecognitionTrouble::failing);
    EXPECT_EQ(lastLogLine(), QStringLiteral("Recognition failed: HTTP 503"));
    // The failure moves the attempt time 600 seconds ahead and the usual 30 are counted from
    // there. The next attempt is therefore due at 630 seconds: 629 is too early, one more is
    // enough.
    advance(629s);
    EXPECT_FALSE(tick());
    advance(1s);
    ASSERT_TRUE(tick());
    // The message stands in for missing details; a match clears the trouble.
    answerLast(RecognitionResult::failure(QStringLiteral("Сервіс недоступний")));
    EXPECT_EQ(lastLogLine(), QStringLiteral("Recognition failed: Сервіс недоступний"));
    // The second failure has just started a new hold-back, but the user's request is not bound by
    // it and goes out without any time passing.
    model->recognizeSong(true);
    answerLast(RecognitionResult::foundSong(song(QStringLiteral("Гурт"), QStringLiteral("Пісня"))));
    EXPECT_FALSE(model->recognitionTrouble());
}

TEST_F(AppModelRecognitionTest, ARefusalStopsAutomaticAttemptsButNotTheUsersRequests)
{
    play();
    ASSERT_TRUE(tick());
    answerLast(RecognitionResult::refused(QStringLiteral("developer token rejected")));
    EXPECT_EQ(model->recognitionTrouble(), RecognitionTrouble::notAllowed);
    EXPECT_EQ(lastLogLine(), QStringLiteral("The recognition service refuses: developer token rejected"));
    // A refusal does not wear off with time: even after a year the model makes no attempt by
    // itself.
    advance(std::chrono::hours(24 * 365));
    EXPECT_FALSE(tick());

    model->recognizeSong(true);
    ASSERT_EQ(recognizer->requests.size(), 2) << "the user's request still reaches the recognizer";
    answerLast(RecognitionResult::foundSong(song(QStringLiteral("Гурт"), QStringLiteral("Пісня"))));
    EXPECT_FALSE(model->recognitionTrouble());
}

// A token given after a refusal (of the stand-in, or of an earlier token) lets automatic attempts
// run again, at once.
TEST_F(AppModelRecognitionTest, ATokenGivenAfterARefusalLetsAutomaticAttemptsRunAgain)
{
    QSignalSpy configuredChanged(model.get(), &AppModel::recognitionConfiguredChanged);
    play();
    ASSERT_TRUE(tick());
    answerLast(RecognitionResult::refused(QStringLiteral("AudD 900")));
    ASSERT_EQ(model->recognitionTrouble(), RecognitionTrouble::notAllowed);
    // 60 seconds would be enough for the ordinary interval, so the refusal alone is what holds
    // this tick back.
    advance(60s);
    EXPECT_FALSE(tick());

    EXPECT_TRUE(model->setRecognitionToken(QStringLiteral("new-token")));
    EXPECT_EQ(recognizer->tokens, QStringList{QStringLiteral("new-token")});
    EXPECT_EQ(configuredChanged.count(), 1);
    EXPECT_TRUE(model->recognitionConfigured());
    EXPECT_FALSE(model->recognitionTrouble());
    // No time has passed since the token was set. The tick succeeds only because the token cleared
    // the trouble and also took back the attempt time that the refusal had pushed far ahead.
    EXPECT_TRUE(tick());

    // A failure is no refusal: a token given then keeps its back-off.
    answerLast(RecognitionResult::failure(QStringLiteral("Помилка"), QStringLiteral("HTTP 500")));
    EXPECT_TRUE(model->setRecognitionToken(QStringLiteral("other-token")));
    EXPECT_EQ(model->recognitionTrouble(), RecognitionTrouble::failing);
    EXPECT_FALSE(tick());

    // Forgetting the token: nothing is set up, nothing runs by itself.
    EXPECT_TRUE(model->setRecognitionToken(QString()));
    EXPECT_FALSE(model->recognitionConfigured());
    // An hour is longer than the 630 seconds a failure costs, so the hold-back is over and only
    // the lack of a configured service keeps the tick from asking.
    advance(3600s);
    EXPECT_FALSE(tick());
}

// Without a recognition service the program has the stand-in: it says recognition is not
// available, so the automatic attempts stop instead of logging "no match" every 30 seconds.
TEST_F(AppModelRecognitionTest, TheStandInRecognizerSaysNotAvailableAndAutomaticAttemptsStop)
{
    Recognizer standIn;
    std::optional<RecognitionResult> said;
    standIn.recognize(heardAudio().samples, 1000, [&](const RecognitionResult &result) { said = result; });
    ASSERT_TRUE(said);
    EXPECT_EQ(said->kind(), RecognitionResult::notAllowed);

    play();
    ASSERT_TRUE(tick());
    answerLast(*said);
    EXPECT_EQ(model->recognitionTrouble(), RecognitionTrouble::notAllowed);
    // The log is copied after the refusal was written, so the ten rounds, 300 seconds in all, must
    // add nothing to it.
    const QStringList lines = model->eventLog()->logLines();
    for (int round = 0; round < 10; ++round) {
        advance(30s);
        EXPECT_FALSE(tick());
    }
    EXPECT_EQ(model->eventLog()->logLines(), lines);
}

// Each result applied to the station it was made for, to a station switched to meanwhile and after
// playback stopped; for a request of the user and for an automatic attempt.
TEST_F(AppModelRecognitionTest, WhatEachResultDoes)
{
    // What happens between sending the request and its answer. Only in samePlaying may the result
    // touch the title, log, trouble and attempt time.
    enum class Situation { samePlaying, stationSwitched, stopped };
    struct Case {
        const char *name;
        RecognitionResult result;
        std::optional<QString> logLine;
        std::optional<RecognitionTrouble> trouble;
        bool setsTitle;
        qint64 holdsBackSeconds; // how far lastRecognitionAttempt moves past now; -1: the distant future
    };
    // One row for each kind of result, with the effects expected while the same station still
    // plays. For example, "failed" logs the details, sets the trouble, leaves the title empty and
    // moves the attempt time 600 seconds past now.
    const Case cases[] = {
        {"found", RecognitionResult::foundSong(song(QStringLiteral("Гурт"), QStringLiteral("Пісня"))), QStringLiteral("Recognition: Гурт — Пісня"),
         std::nullopt, true, 0},
        {"not allowed", RecognitionResult::refused(QStringLiteral("no")), QStringLiteral("The recognition service refuses: no"),
         RecognitionTrouble::notAllowed, false, -1},
        {"failed", RecognitionResult::failure(QStringLiteral("Помилка"), QStringLiteral("timeout")), QStringLiteral("Recognition failed: timeout"),
         RecognitionTrouble::failing, false, 600},
        {"not found", RecognitionResult::notFound, QStringLiteral("Recognition: no match"), std::nullopt, false, 0},
        {"no sound", RecognitionResult::noSound, std::nullopt, std::nullopt, false, 0},
    };
    for (const Situation situation : {Situation::samePlaying, Situation::stationSwitched, Situation::stopped}) {
        for (const bool manual : {true, false}) {
            for (const Case &c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << (manual ? ", asked by the user" : ", automatic") << ", situation "
                                                << int(situation));
                // The recognizer outlives the models made in this loop. Clearing its requests lets
                // the count of 1 and answerLast refer to the current combination only.
                recognizer->requests.clear();
                makeModel();
                play();
                model->recognizeSong(manual);
                ASSERT_EQ(recognizer->requests.size(), 1);
                if (situation == Situation::stationSwitched)
                    play(station(QStringLiteral("st.two"), QStringLiteral("Друга")));
                else if (situation == Situation::stopped)
                    model->player()->setState(PlaybackState::stopped);
                // Taken after the switch or stop, so that anything those steps log or change is
                // not mistaken for an effect of the answer.
                const QStringList logBefore = model->eventLog()->logLines();
                const QDateTime attemptBefore = model->lastRecognitionAttempt();
                answerLast(c.result);

                EXPECT_FALSE(model->isRecognizing());
                // The user gets the result of their own request in all three situations, even when
                // the station has changed. An automatic attempt never stores one here.
                EXPECT_EQ(model->recognition(), manual ? std::optional<RecognitionResult>(c.result) : std::nullopt);
                if (situation != Situation::samePlaying) {
                    EXPECT_EQ(model->eventLog()->logLines(), logBefore);
                    EXPECT_FALSE(model->recognitionTrouble());
                    EXPECT_FALSE(model->player()->track());
                    EXPECT_EQ(model->lastRecognitionAttempt(), attemptBefore);
                    continue;
                }
                if (c.logLine)
                    EXPECT_EQ(lastLogLine(), *c.logLine);
                else
                    EXPECT_EQ(model->eventLog()->logLines(), logBefore);
                EXPECT_EQ(model->recognitionTrouble(), c.trouble);
                EXPECT_EQ(model->player()->track().has_value(), c.setsTitle);
                // The clock stands still in this test, so the attempt was stamped with now and the
                // hold-back can be checked exactly. The distant future is checked only as more
                // than 1000 years away.
                if (c.holdsBackSeconds < 0)
                    EXPECT_GT(model->lastRecognitionAttempt(), now.addYears(1000));
                else
                    EXPECT_EQ(model->lastRecognitionAttempt(), now.addSecs(c.holdsBackSeconds));
            }
        }
    }
}

TEST_F(AppModelRecognitionTest, AMatchBecomesTheTitleWithItsOwnHistoryEntryAndDetails)
{
    // Turned on so that the test can count notifications and see that a repeated match does not
    // post a second one.
    model->systemActions()->setNotifyTracks(true);
    play();
    model->recognizeSong(false);
    const RecognizedSong matched = song(QStringLiteral("Гурт"), QStringLiteral("Пісня"));
    answerLast(RecognitionResult::foundSong(matched));
    EXPECT_EQ(model->player()->track(), matched.track);
    EXPECT_EQ(model->player()->trackSource(), PlayedTrack::Source::shazam);
    ASSERT_EQ(model->listening()->history().tracks.size(), 1);
    const PlayedTrack entry = model->listening()->history().tracks.first();
    EXPECT_EQ(entry.source, PlayedTrack::Source::shazam);
    EXPECT_EQ(model->listening()->currentPlayID(), entry.id);
    // The title's own lookup, and one with the recognizer's details.
    ASSERT_EQ(lookup->requests.size(), 2);
    // The second lookup finds nothing, and the recognizer's own details must then remain for the
    // title and for its history entry.
    lookup->answer(1, std::nullopt);
    EXPECT_EQ(model->trackDetails(), matched.details);
    EXPECT_EQ(model->listening()->history().tracks.first().details, matched.details);
    ASSERT_EQ(covers->requests.size(), 1);
    EXPECT_EQ(covers->requests.first().address, matched.details->artwork);

    // The same song again: the title, its entry and the notification decision stay; the details
    // are looked up again.
    covers->answer(0, filledImage(Qt::red));
    ASSERT_EQ(notifier->posts.size(), 1);
    QSignalSpy trackChanged(model->player(), &Player::trackChanged);
    model->recognizeSong(true);
    answerLast(RecognitionResult::foundSong(matched));
    EXPECT_EQ(trackChanged.count(), 0);
    EXPECT_EQ(model->listening()->history().tracks.size(), 1);
    EXPECT_EQ(model->listening()->currentPlayID(), entry.id);
    EXPECT_EQ(lookup->requests.size(), 3);
    EXPECT_EQ(scrobbler->playing.size(), 1);
    lookup->answer(2, std::nullopt);
    // The repeated match asks for the cover again. Its arrival is the moment a second notification
    // could be posted, so it is delivered before the count is checked.
    covers->answer(1, filledImage(Qt::red));
    EXPECT_EQ(notifier->posts.size(), 1);
}

TEST_F(AppModelRecognitionTest, AStationsOwnTitleIsNeverReplaced)
{
    play();
    title(QStringLiteral("Свій"), QStringLiteral("Заголовок"));
    const TrackHistory history = model->listening()->history();
    EXPECT_FALSE(tick());
    // Automatic attempts stay away from a station with titles, but the user may still ask. The
    // answer is kept as the result of that request and changes neither title, source nor history.
    model->recognizeSong(true);
    const RecognitionResult found = RecognitionResult::foundSong(song(QStringLiteral("Гурт"), QStringLiteral("Пісня")));
    answerLast(found);
    EXPECT_EQ(model->recognition(), found);
    EXPECT_EQ(model->player()->track(), (TrackInfo{QStringLiteral("Свій"), QStringLiteral("Заголовок")}));
    EXPECT_EQ(model->player()->trackSource(), PlayedTrack::Source::stream);
    EXPECT_EQ(model->listening()->history(), history);
    EXPECT_EQ(lookup->requests.size(), 1) << "only the station title's own lookup";
}

TEST_F(AppModelRecognitionTest, AnUnmatchedRecognizedTitleIsDroppedOnlyAfter180Seconds)
{
    play();
    model->recognizeSong(false);
    answerLast(RecognitionResult::foundSong(song(QStringLiteral("Гурт"), QStringLiteral("Пісня"))));
    ASSERT_TRUE(model->player()->track());

    // The limit is exclusive: a miss at exactly 180 seconds keeps the title, and a miss at 181
    // drops it. A miss is needed in either case, since time alone is not what removes it here.
    advance(180s);
    model->recognizeSong(false);
    answerLast(RecognitionResult::notFound);
    EXPECT_TRUE(model->player()->track()) << "on for 180 seconds, not more";
    EXPECT_EQ(model->player()->trackSource(), PlayedTrack::Source::shazam);

    advance(1s);
    model->recognizeSong(false);
    answerLast(RecognitionResult::notFound);
    EXPECT_FALSE(model->player()->track());
    EXPECT_EQ(model->player()->trackSource(), PlayedTrack::Source::stream);
    // Its entry closes as one that ran out.
    EXPECT_FALSE(model->listening()->currentPlayID());
    ASSERT_EQ(scrobbler->ended.size(), 1);
    EXPECT_TRUE(scrobbler->ended.first().second);
    EXPECT_TRUE(model->listening()->history().tracks.first().ended);
}

TEST_F(AppModelRecognitionTest, TheUsersRequestWaitsForHeardAudio)
{
    engine->audio.reset();
    // The station is set while still connecting, so this also shows that the user's request may
    // begin its wait before playback has started.
    model->player()->setState(PlaybackState::connecting);
    model->player()->setCurrentStation(station(QStringLiteral("st.one"), QStringLiteral("Перша")));
    model->recognizeSong(true);
    EXPECT_TRUE(model->isRecognizing());
    EXPECT_TRUE(recognizer->requests.isEmpty());
    // It looks again step by step until there is enough.
    ASSERT_TRUE(eventually([&] { return engine->audioRequests.size() >= 4; }));
    EXPECT_TRUE(model->isRecognizing());
    // Nothing calls the model again after this. The running wait has to find the audio by itself
    // and send the request.
    engine->audio = heardAudio();
    ASSERT_TRUE(eventually([&] { return !recognizer->requests.isEmpty(); }));
    EXPECT_TRUE(model->isRecognizing());
    answerLast(RecognitionResult::notFound);
    EXPECT_EQ(model->recognition(), RecognitionResult(RecognitionResult::notFound));
}

TEST_F(AppModelRecognitionTest, TheUsersRequestEndsWithNoSoundWhenNoneComes)
{
    engine->audio.reset();
    play();
    QElapsedTimer clock;
    clock.start();
    model->recognizeSong(true);
    ASSERT_TRUE(eventually([&] { return !model->isRecognizing(); }));
    // Measured in real time, since this wait runs on timers and not on the harness clock. The
    // request must not give up before the full wait is over.
    EXPECT_GE(clock.elapsed(), shortTimings().soundWait.count());
    EXPECT_EQ(model->recognition(), RecognitionResult(RecognitionResult::noSound));
    EXPECT_TRUE(recognizer->requests.isEmpty());
}

TEST_F(AppModelRecognitionTest, TheWaitForSoundEndsWhenTheStationGoes)
{
    engine->audio.reset();
    play();
    model->recognizeSong(true);
    // The switch happens while the wait is still running. It must end without sending the new
    // station's sound as an answer to a request made for the old one.
    play(station(QStringLiteral("st.two"), QStringLiteral("Друга")));
    ASSERT_TRUE(eventually([&] { return !model->isRecognizing(); }));
    EXPECT_FALSE(model->recognition()) << "no result: the wait ended without one";
    EXPECT_TRUE(recognizer->requests.isEmpty());
}

TEST_F(AppModelRecognitionTest, ARequestWhilePausedDoesNothing)
{
    play();
    model->player()->setState(PlaybackState::paused);
    model->recognizeSong(true);
    EXPECT_FALSE(model->isRecognizing());
    EXPECT_TRUE(recognizer->requests.isEmpty());
    // The fixture has audio ready, so the pause is the only thing in the way. The request ends
    // before the engine is asked, and no wait is left running.
    EXPECT_TRUE(engine->audioRequests.isEmpty());
}

TEST_F(AppModelRecognitionTest, ARecognitionThatNeverAnswersEndsAsFailedAtTheTimeOut)
{
    play();
    QElapsedTimer clock;
    clock.start();
    model->recognizeSong(true);
    ASSERT_EQ(recognizer->requests.size(), 1);
    runEventsFor(30);
    EXPECT_TRUE(model->isRecognizing()) << "not before the time-out";
    ASSERT_TRUE(eventually([&] { return !model->isRecognizing(); }));
    EXPECT_GE(clock.elapsed(), shortTimings().recognitionTimeout.count());
    ASSERT_TRUE(model->recognition());
    EXPECT_EQ(model->recognition()->kind(), RecognitionResult::failed);
    // The time-out is treated like a failure reported by the recognizer: same trouble, same kind
    // of log line, and a result for the user who asked.
    EXPECT_EQ(model->recognitionTrouble(), RecognitionTrouble::failing);
    EXPECT_TRUE(lastLogLine().startsWith(QStringLiteral("Recognition failed: no answer within")));

    // The next request runs; the hung one's late answer changes nothing.
    model->recognizeSong(true);
    ASSERT_EQ(recognizer->requests.size(), 2);
    EXPECT_TRUE(model->isRecognizing());
    // Request 0 was given up at the time-out and request 1 is now open. The late answer must
    // neither set a title nor end the recognition that belongs to request 1.
    recognizer->answer(0, RecognitionResult::foundSong(song(QStringLiteral("Пізно"), QStringLiteral("Запізно"))));
    EXPECT_TRUE(model->isRecognizing());
    EXPECT_FALSE(model->player()->track());
    answerLast(RecognitionResult::foundSong(song(QStringLiteral("Гурт"), QStringLiteral("Пісня"))));
    EXPECT_EQ(model->player()->track(), (TrackInfo{QStringLiteral("Гурт"), QStringLiteral("Пісня")}));
    // An answer in time is not followed by the time-out's failure.
    runEventsFor(int(shortTimings().recognitionTimeout.count()) + 50);
    EXPECT_FALSE(model->recognitionTrouble());
    EXPECT_EQ(model->recognition()->kind(), RecognitionResult::found);
}

TEST_F(AppModelRecognitionTest, AResultAfterTheModelIsGoneIsDropped)
{
    play();
    model->recognizeSong(true);
    ASSERT_EQ(recognizer->requests.size(), 1);
    // The recognizer still holds the callback of the destroyed model. Answering it, and running
    // events for anything queued by it, must not reach that model; the test passes by getting
    // through these steps.
    model.reset();
    recognizer->answer(0, RecognitionResult::notFound);
    runEventsFor(20);
}

} // namespace
