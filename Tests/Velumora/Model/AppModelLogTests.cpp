// The event log, the title copy and the station remembered across a relaunch.

#include "PlaybackModelHarness.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The tests read and write this key directly in the settings, so it has to be the same text the
// model uses.
const QString resumeKey = QStringLiteral("resumeAfterLanguageRelaunch");

class AppModelLogTest : public PlaybackModelTest {};

TEST_F(AppModelLogTest, TheLogKeepsTheNewest500Lines)
{
    auto model = makeModel(false, false);
    for (int i = 1; i <= 501; ++i)
        model->eventLog()->addLog(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(model->eventLog()->logLines().size(), 500);
    EXPECT_TRUE(model->eventLog()->logLines().first().endsWith(QStringLiteral("] line 2"))) << model->eventLog()->logLines().first().toStdString();
    EXPECT_TRUE(model->eventLog()->logLines().last().endsWith(QStringLiteral("] line 501")));
}

// The stamp follows the locale given to the model at construction, not a fixed pattern: 24-hour
// time for the harness's own locale, a 12-hour time with AM or PM for American English.
TEST_F(AppModelLogTest, LinesAreStampedWithTheInterfaceLanguagesTimeWithSeconds)
{
    auto model = makeModel(false, false);
    model->eventLog()->addLog(QStringLiteral("Station: Альфа"));
    const QString expected = u'[' + clock.now().toLocalTime().time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] Station: Альфа");
    EXPECT_EQ(model->eventLog()->logLines().last(), expected);

    // An English interface: its own short format, with the seconds.
    AppModel::Services english = services();
    // The services are a copy, so this locale reaches the second model alone.
    english.locale = [] { return QLocale(QLocale::English, QLocale::UnitedStates); };
    AppModel other(StationCatalog(), settings.suite(), nullptr, nullptr, english);
    other.eventLog()->addLog(QStringLiteral("Paused"));
    // Accepts an hour of one or two digits and an optional space before AM or PM, but insists on
    // the seconds.
    static const QRegularExpression american(QStringLiteral("^\\[\\d{1,2}:\\d{2}:\\d{2}\\s?(AM|PM)\\] Paused$"));
    EXPECT_TRUE(american.match(other.eventLog()->logLines().last()).hasMatch()) << other.eventLog()->logLines().last().toStdString();
}

// A clear announces itself each time, with no check for an empty log: one signal for the first
// clear, one for the added line and one for the second clear make 3.
TEST_F(AppModelLogTest, ClearingTheLogAnnouncesItEvenWhenEmpty)
{
    auto model = makeModel(false, false);
    QSignalSpy changes(model->eventLog(), &EventLog::logLinesChanged);
    model->eventLog()->clearLog();
    EXPECT_EQ(changes.count(), 1);
    model->eventLog()->addLog(QStringLiteral("x"));
    model->eventLog()->clearLog();
    EXPECT_TRUE(model->eventLog()->logLines().isEmpty());
    EXPECT_EQ(changes.count(), 3);
}

// With no title there is no text to copy, so the flag stays down and no reset is scheduled for it.
TEST_F(AppModelLogTest, CopyingWithoutATitleDoesNothing)
{
    auto model = makeModel(false, false);
    model->copyTrack();
    EXPECT_TRUE(copied.isEmpty());
    EXPECT_FALSE(model->trackJustCopied());
    EXPECT_EQ(clock.pendingWaits(), 0);
}

// Each copy keeps the flag up for 1600 ms, and the latest one decides. The first reset is due at
// 1600 ms and the second at 2600 ms, because the second copy comes at 1000 ms.
TEST_F(AppModelLogTest, TwoCopiesASecondApartKeepTheFlagUntilTheWaitAfterTheSecond)
{
    auto model = makeModel(false, false);
    model->player()->setTrack(TrackInfo{QStringLiteral("Гурт"), QStringLiteral("Пісня")});
    QSignalSpy flag(model.get(), &AppModel::trackJustCopiedChanged);
    model->copyTrack();
    advance(1000ms);
    model->copyTrack();
    EXPECT_EQ(copied, (QStringList{QStringLiteral("Гурт — Пісня"), QStringLiteral("Гурт — Пісня")}));
    // Reaches 2599 ms, beyond the first reset and one short of the second.
    advance(1599ms, 1ms);
    EXPECT_TRUE(model->trackJustCopied()) << "the first copy's reset has passed and changed nothing";
    advance(1ms);
    EXPECT_FALSE(model->trackJustCopied());
    // The second copy finds the flag already up and so announces nothing.
    EXPECT_EQ(flag.count(), 2) << "up once, down once";
}

// The first model is destroyed at the end of the inner block, as in a real relaunch, and only the
// settings carry over to the second. A new engine starts with an empty list of plays, so the one
// play counted is the resumed one.
TEST_F(AppModelLogTest, ThePlayingStationIsResumedAfterARelaunch)
{
    const Station station = makeStation(QStringLiteral("own:resume"), QStringLiteral("Знову"));
    {
        auto model = makeModel();
        model->player()->play(station);
        engine->onStatus(PlaybackEngine::Status::playing);
        model->rememberStationForRelaunch();
    }
    // The station is stored as data, a whole record, and not just as an identifier.
    EXPECT_TRUE(settings.suite()->data(resumeKey));
    engine.reset();
    auto model = makeModel();
    model->resumeAfterRelaunch();
    ASSERT_EQ(engine->played.size(), 1);
    EXPECT_EQ(engine->played.first(), station);
    EXPECT_EQ(model->player()->state(), PlaybackState::connecting);
    EXPECT_FALSE(model->defaults().contains(resumeKey)) << "the memory is used once";
}

// Remembering while paused has to remove an earlier memory, not merely skip the write; otherwise
// the next launch would start a station the user had paused.
TEST_F(AppModelLogTest, APausedStationIsForgotten)
{
    auto model = makeModel();
    model->player()->play(makeStation(QStringLiteral("own:a"), QStringLiteral("А")));
    model->rememberStationForRelaunch();
    ASSERT_TRUE(settings.suite()->contains(resumeKey)) << "connecting counts as playing";
    model->player()->togglePlayPause();
    model->rememberStationForRelaunch();
    EXPECT_FALSE(settings.suite()->contains(resumeKey));
}

// The memory may hold a plain identifier or a full record. A record serves to find the station,
// and the library's version under the same id wins over the stored one. Whatever cannot be
// resolved leaves the player stopped.
TEST_F(AppModelLogTest, TheRelaunchMemoryTakesAStationIdentifierOrTheNewestRecord)
{
    const Station catalogStation = makeStation(QStringLiteral("ua.catalog"), QStringLiteral("Каталог"));
    const Station old = makeStation(QStringLiteral("own:mine"), QStringLiteral("Моя"));
    // Same id, different stream, so the comparison of what was played shows which record was
    // taken.
    Station newer = old;
    newer.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/newer"))};
    struct Case {
        const char *what;
        std::function<void(UserDefaults &)> store;
        std::optional<Station> plays;
    };
    const QList<Case> cases = {
        {"a catalog identifier", [&](UserDefaults &d) { d.set(resumeKey, catalogStation.id); }, catalogStation},
        {"an identifier nothing knows", [&](UserDefaults &d) { d.set(resumeKey, QStringLiteral("own:gone")); }, std::nullopt},
        {"a record the library holds newer",
         [&](UserDefaults &d) { d.setData(resumeKey, QJsonDocument(old.toJson()).toJson()); }, newer},
        {"data that is no station", [&](UserDefaults &d) { d.setData(resumeKey, "{\"id\": 5"); }, std::nullopt},
        {"nothing", [](UserDefaults &) {}, std::nullopt},
    };
    for (const Case &c : cases) {
        {
            auto defaults = settings.suite();
            // Clears what an earlier case may have left, which the last case, storing nothing,
            // relies on.
            defaults->remove(resumeKey);
            c.store(*defaults);
        }
        engine.reset();
        auto model = makeModel(true, true, StationCatalog(1, {catalogStation}));
        Library library;
        library.add(newer.id, std::nullopt, std::nullopt, newer);
        // The library is filled before resuming, since that is when the station is looked up.
        model->library()->setTree(library);
        model->resumeAfterRelaunch();
        if (c.plays) {
            ASSERT_EQ(engine->played.size(), 1) << c.what;
            EXPECT_EQ(engine->played.first(), *c.plays) << c.what;
        } else {
            EXPECT_TRUE(engine->played.isEmpty()) << c.what;
            EXPECT_EQ(model->player()->state(), PlaybackState::stopped) << c.what;
        }
        // The memory goes even when it was unusable, so a bad value is not tried again at each
        // launch.
        EXPECT_FALSE(model->defaults().contains(resumeKey)) << c.what;
    }
}

} // namespace
