// Starting, pausing and picking stations, and how the engine's reports move the player's state.

#include "PlaybackModelHarness.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Both stations stand outside the catalogs the tests build, so they act as library stations. Tests
// drive the player from two sides, by the user's commands on it and by the engine's reports
// through onStatus, and then check state, log and engine calls.
class AppModelPlaybackTest : public PlaybackModelTest {
protected:
    const Station a = makeStation(QStringLiteral("own:a"), QStringLiteral("Альфа"));
    const Station b = makeStation(QStringLiteral("own:b"), QStringLiteral("Бета"));
};

// Gives a state as text for the comparisons and failure messages. The message is appended when
// there is one, so two failures with different messages count as different.
QString stateName(const PlaybackState &state)
{
    // Indexed by the state's kind, so the names must stay in the order of its values, and a new
    // kind needs a name here.
    static const char *const names[] = {"stopped", "connecting", "buffering", "playing", "paused", "failed"};
    return QString::fromLatin1(names[state.kind()]) + (state.message().isEmpty() ? QString() : u' ' + state.message());
}

// Runs five reports against six starting states, 30 pairs in all. Paused ignores every report and
// stopped stays stopped, so a late report cannot restart playback; connecting, buffering, playing
// and failed follow the engine.
TEST_F(AppModelPlaybackTest, TheEngineStatusMovesTheStateOnlyOutOfPlaybackThatIsUnderWay)
{
    using Status = PlaybackEngine::Status;
    const QString message = QStringLiteral("Станція не відповідає");
    // Its message differs from that of the reported failure, so a failure on top of a failure
    // still counts as a change.
    const PlaybackState failed = PlaybackState::failure(QStringLiteral("Раніше"));
    // What each report makes of a paused, a stopped and any other state (none: ignored).
    struct Row {
        Status status;
        std::optional<PlaybackState> whenPaused, whenStopped, otherwise;
    };
    const Row rows[] = {
        {Status::stopped, std::nullopt, PlaybackState::stopped, PlaybackState::stopped},
        {Status::connecting, std::nullopt, std::nullopt, PlaybackState::connecting},
        {Status::buffering, std::nullopt, std::nullopt, PlaybackState::buffering},
        {Status::playing, std::nullopt, std::nullopt, PlaybackState::playing},
        {Status::failure(message), std::nullopt, std::nullopt, PlaybackState::failure(message)},
    };
    const PlaybackState starts[] = {PlaybackState::paused, PlaybackState::stopped, PlaybackState::connecting,
                                    PlaybackState::buffering, PlaybackState::playing, failed};
    for (const Row &row : rows) {
        for (const PlaybackState &start : starts) {
            // A new engine for each pair, so that plays and stops are counted from zero.
            engine.reset();
            auto model = makeModel();
            model->player()->setCurrentStation(a);
            // Set directly, because going through play would log lines and call the engine, and
            // both are counted below.
            model->player()->setState(start);
            const qsizetype lines = model->eventLog()->logLines().size();
            // Attached after the starting state is set, so it sees what the report changes and
            // nothing else.
            QSignalSpy changes(model->player(), &Player::stateChanged);
            engine->onStatus(row.status);
            const std::optional<PlaybackState> expected = start == PlaybackState::paused    ? row.whenPaused
                                                          : start == PlaybackState::stopped ? row.whenStopped
                                                                                             : row.otherwise;
            // An ignored report leaves the start state as the expected one.
            const PlaybackState now = expected.value_or(start);
            const std::string where = (stateName(start) + QStringLiteral(" + ") + row.status.name()).toStdString();
            EXPECT_EQ(stateName(model->player()->state()), stateName(now)) << where;
            // Playing reported while playing gives 0 signals, playing reported while buffering
            // gives 1.
            EXPECT_EQ(changes.count(), now == start ? 0 : 1) << where << ": an equal state announces nothing";
            EXPECT_EQ(model->eventLog()->logLines().size(), lines) << where << ": reports log nothing here";
            // Reports flow one way: taking one in must not make the player start or stop the
            // engine.
            EXPECT_EQ(engine->played.size() + engine->stops, 0) << where;
        }
    }
}

// Reports can still arrive after the engine was told to stop. If one were taken, the interface
// would leave paused and listening would be timed with nobody listening.
TEST_F(AppModelPlaybackTest, ALatePlayingReportAfterAPauseIsIgnored)
{
    auto model = makeModel();
    model->player()->play(a);
    engine->onStatus(PlaybackEngine::Status::connecting);
    model->player()->togglePlayPause();
    EXPECT_EQ(model->player()->state(), PlaybackState::paused);
    EXPECT_TRUE(model->eventLog()->logLines().last().endsWith(QStringLiteral("] Paused"))) << model->eventLog()->logLines().last().toStdString();
    EXPECT_EQ(engine->stops, 1);
    engine->onStatus(PlaybackEngine::Status::buffering);
    engine->onStatus(PlaybackEngine::Status::playing);
    engine->onStatus(PlaybackEngine::Status::stopped);
    EXPECT_EQ(model->player()->state(), PlaybackState::paused);
    // The ignored playing report must not start the timing of listening either.
    EXPECT_FALSE(model->listening()->listeningSince());
}

// A second play of the station already playing returns without a log line, an engine call or a
// change of state, so the stream is not interrupted.
TEST_F(AppModelPlaybackTest, PlayingTheStationThatPlaysChangesNothing)
{
    auto model = makeModel();
    model->player()->play(a);
    engine->onStatus(PlaybackEngine::Status::playing);
    const QStringList log = model->eventLog()->logLines();
    model->player()->play(a);
    EXPECT_EQ(model->eventLog()->logLines(), log);
    EXPECT_EQ(engine->played.size(), 1);
    EXPECT_EQ(model->player()->state(), PlaybackState::playing);
}

// A play of the current station from paused is a reconnect, not a switch: title and stream details
// stay, since the station is matched by id. The engine nevertheless gets the record passed in,
// which may hold newer streams than the one the player keeps.
TEST_F(AppModelPlaybackTest, PlayingThePausedStationReconnectsAndKeepsItsTitleAndRecord)
{
    auto model = makeModel();
    model->player()->play(a);
    engine->onStatus(PlaybackEngine::Status::playing);
    const TrackInfo song{QStringLiteral("Гурт"), QStringLiteral("Пісня")};
    model->player()->setTrack(song);
    const PlaybackEngine::StreamInfo info{QUrl(QStringLiteral("http://127.0.0.1/a")), QStringLiteral("MP3"), 128, std::nullopt};
    model->player()->setStreamInfo(info);
    model->player()->togglePlayPause();

    // The same id with another stream address, to tell the two records apart below.
    Station newer = a;
    newer.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/newer"))};
    model->player()->play(newer);
    EXPECT_EQ(model->player()->state(), PlaybackState::connecting);
    EXPECT_TRUE(model->eventLog()->logLines().last().endsWith(QStringLiteral("] Station: Альфа")));
    EXPECT_EQ(model->player()->currentStation(), a) << "the stored record stays";
    // The first start and the reconnect.
    ASSERT_EQ(engine->played.size(), 2);
    EXPECT_EQ(engine->played.last(), newer) << "the engine plays the given record";
    EXPECT_EQ(model->player()->track(), song);
    EXPECT_EQ(model->player()->streamInfo(), info);
}

// On a switch the time must be credited before the current station is replaced, or the 7 s would
// go to the new one. Everything that described the old stream is then reset, and the title source
// returns to its default.
TEST_F(AppModelPlaybackTest, PlayingAnotherStationCreditsTheOneLeftAndClearsTheTitle)
{
    auto model = makeModel();
    model->player()->play(a);
    engine->onStatus(PlaybackEngine::Status::playing);
    model->player()->setTrack(TrackInfo{std::nullopt, QStringLiteral("Новини")});
    model->player()->setStreamInfo(PlaybackEngine::StreamInfo{QUrl(QStringLiteral("http://127.0.0.1/a")), std::nullopt, std::nullopt, std::nullopt});
    // Any source but the default will do; it lets the reset to stream be seen.
    model->player()->setTrackSource(PlayedTrack::Source::shazam);
    advance(7s);

    model->player()->play(b);
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 7);
    EXPECT_DOUBLE_EQ(credited(*model, b.id), 0);
    EXPECT_EQ(writesOf(QStringLiteral("Listening.json")), 1);
    EXPECT_EQ(model->player()->currentStation(), b);
    EXPECT_EQ(model->player()->track(), std::nullopt);
    EXPECT_EQ(model->player()->streamInfo(), std::nullopt);
    EXPECT_EQ(model->player()->trackSource(), PlayedTrack::Source::stream);
    EXPECT_EQ(model->player()->state(), PlaybackState::connecting);
    // Connecting is not listening, so no start time is set until the engine reports playing.
    EXPECT_FALSE(model->listening()->listeningSince());

    // The new station counts only from the moment it plays.
    advance(3s);
    engine->onStatus(PlaybackEngine::Status::playing);
    advance(2s);
    model->listening()->flushListening(false);
    // 5 s have passed since the switch, but the first 3 s were spent connecting, which leaves 2.
    EXPECT_DOUBLE_EQ(credited(*model, b.id), 2);
    EXPECT_DOUBLE_EQ(credited(*model, a.id), 7);
}

// With no current station the toggle looks for a featured one. It stands second in the catalog, so
// taking simply the first station would be noticed.
TEST_F(AppModelPlaybackTest, TheToggleResumesTheCurrentStationOrTheFirstFeaturedOne)
{
    const Station featured = makeStation(QStringLiteral("ua.featured"), QStringLiteral("Головна"), true);
    auto model = makeModel(true, true, StationCatalog(1, {makeStation(QStringLiteral("ua.plain"), QStringLiteral("Звичайна")), featured}));
    model->player()->togglePlayPause();
    EXPECT_EQ(model->player()->currentStation(), featured);
    EXPECT_EQ(model->player()->state(), PlaybackState::connecting);

    engine->onStatus(PlaybackEngine::Status::failure(QStringLiteral("Немає зв'язку")));
    // From failed the toggle plays rather than pauses, and the engine gets its second play.
    model->player()->togglePlayPause();
    EXPECT_EQ(model->player()->state(), PlaybackState::connecting) << "a failed station is tried again";
    EXPECT_EQ(engine->played.size(), 2);
}

// Neither a current nor a featured station exists, so the toggle has no candidate. It must not
// fall back to a plain catalog station, nor announce a state it never entered.
TEST_F(AppModelPlaybackTest, TheToggleWithNothingToPlayDoesNothing)
{
    auto model = makeModel(true, true, StationCatalog(1, {makeStation(QStringLiteral("ua.plain"), QStringLiteral("Звичайна"))}));
    QSignalSpy changes(model->player(), &Player::stateChanged);
    model->player()->togglePlayPause();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(model->player()->currentStation());
    EXPECT_TRUE(engine->played.isEmpty());
}

// The current station is left out of the draw, so a random play always brings a change. With three
// stations each pick after the first has two candidates, and 200 picks leave practically no chance
// that a reachable one never comes up.
TEST_F(AppModelPlaybackTest, RandomPlayNeverPicksTheCurrentStation)
{
    const QList<Station> stations = {makeStation(QStringLiteral("ua.1"), QStringLiteral("Один")),
                                     makeStation(QStringLiteral("ua.2"), QStringLiteral("Два")),
                                     makeStation(QStringLiteral("ua.3"), QStringLiteral("Три"))};
    auto model = makeModel(true, true, StationCatalog(1, stations));
    QSet<QString> picked;
    for (int i = 0; i < 200; ++i) {
        // Copied before the pick, because the call replaces the current station. It is empty in
        // the first round, which therefore has nothing to compare.
        const std::optional<Station> before = model->player()->currentStation();
        model->player()->playRandomStation();
        ASSERT_TRUE(model->player()->currentStation());
        if (before) {
            ASSERT_NE(model->player()->currentStation()->id, before->id) << "pick " << i;
        }
        picked.insert(model->player()->currentStation()->id);
    }
    EXPECT_EQ(picked.size(), 3) << "every other station can come up";

    // The only catalog station, already current: nothing happens.
    engine.reset();
    auto single = makeModel(true, true, StationCatalog(1, {stations.first()}));
    single->player()->play(stations.first());
    // Paused first so that a mistaken restart would show: it would turn paused into connecting,
    // while a station still connecting would look the same.
    single->player()->togglePlayPause();
    single->player()->playRandomStation();
    EXPECT_EQ(single->player()->state(), PlaybackState::paused);
    EXPECT_EQ(engine->played.size(), 1);
}

// The first pick leaves the library station for the one in the catalog. In the other 19 rounds
// that station is current and has no rival, so it stays.
TEST_F(AppModelPlaybackTest, RandomPlayTakesOnlyCatalogStations)
{
    const Station catalogStation = makeStation(QStringLiteral("ua.only"), QStringLiteral("Єдина"));
    auto model = makeModel(true, true, StationCatalog(1, {catalogStation}));
    model->player()->play(a); // a library station, not in the catalog
    for (int i = 0; i < 20; ++i) {
        model->player()->playRandomStation();
        EXPECT_EQ(model->player()->currentStation(), catalogStation);
    }
}

// Plays are reported for ids that start with rb:, and without that prefix. An id of another kind
// is not reported, nor is a bare prefix, which leaves no identifier to send.
TEST_F(AppModelPlaybackTest, DirectoryStationsReportTheirPlay)
{
    auto model = makeModel();
    model->player()->play(makeStation(QStringLiteral("rb:9617a958-0601-11e8-ae97-52543be04c81"), QStringLiteral("Каталог")));
    model->player()->play(a);
    model->player()->play(makeStation(QStringLiteral("rb:"), QStringLiteral("Порожня")));
    EXPECT_EQ(directory->clicked, QStringList{QStringLiteral("9617a958-0601-11e8-ae97-52543be04c81")});
}

// Without an engine a play still sets the station and moves to connecting, where it stays because
// nobody sends reports. No line is logged.
TEST_F(AppModelPlaybackTest, AModelWithoutAnEngineOnlyConnects)
{
    auto model = makeModel(false);
    model->player()->play(a);
    EXPECT_EQ(model->player()->currentStation(), a);
    EXPECT_EQ(model->player()->state(), PlaybackState::connecting);
    EXPECT_TRUE(model->eventLog()->logLines().isEmpty());
    // Another name under the same id is still the current station; only the id is compared.
    EXPECT_TRUE(model->player()->isCurrent(makeStation(a.id, QStringLiteral("Інша назва"))));
    EXPECT_FALSE(model->player()->isCurrent(b));
    EXPECT_TRUE(model->player()->canRecord());
}

// The timer is set before the play, so playback has to start at the level the fade has already
// reached instead of at full volume.
TEST_F(AppModelPlaybackTest, PlaybackStartsAtTheSleepTimersFade)
{
    auto model = makeModel();
    model->sleep()->setSleepTimer(SleepTimer::untilTime(model->now().addSecs(15), 30));
    model->player()->play(a);
    ASSERT_FALSE(engine->fades.isEmpty());
    // 15 s remain of a 30 s fade, which is a half, and the expected level is its square, 0.25.
    EXPECT_FLOAT_EQ(engine->fades.last(), 0.25F);

    // A silent engine has no output to fade.
    engine.reset();
    auto silent = std::make_shared<FadingEngine>();
    silent->silent = true;
    // Put in place before the model is made, so that the model takes this engine instead of a
    // default one.
    engine = silent;
    auto quiet = makeModel();
    quiet->sleep()->setSleepTimer(SleepTimer::untilTime(quiet->now().addSecs(15), 30));
    quiet->player()->play(a);
    // The missing fade is no missing start: the play itself still reaches the engine.
    EXPECT_TRUE(silent->fades.isEmpty());
    EXPECT_EQ(silent->played.size(), 1);
}

} // namespace
