// The delegate's launch, end and address handling over a model with a fake engine: the relaunch
// flag, the recordings closed at the end and widget addresses.

#include "Support/LogLines.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/Shell/AppDelegate.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/ModelFakes.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh model with a one-station catalog and a fake engine, handed to the
// delegate through the static setModel. Tests act on the delegate and read the effect from the
// model or the engine.
class Delegate : public testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_unique<AppModel>(StationCatalog(1, {tuned()}), settings.suite(), engine, nullptr);
        AppDelegate::setModel(model.get());
    }
    // The pointer set through the static call outlives the fixture, so it is cleared while the
    // model still exists; otherwise it would be left pointing to a destroyed model.
    void TearDown() override { AppDelegate::setModel(nullptr); }

    static Station tuned()
    {
        Station station;
        station.id = QStringLiteral("tuned");
        station.name = QStringLiteral("Tuned");
        station.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/tuned"))};
        return station;
    }

    // Declared before the model so that it is destroyed after it: the model works on the settings
    // suite taken from here.
    SettingsFile settings;
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>();
    std::unique_ptr<AppModel> model;
    AppDelegate delegate;
};

TEST_F(Delegate, TheUpdateRelaunchFlagIsReadOnceAndRemoved)
{
    // Both values must go: with false stored the key is still present, so its removal cannot
    // depend on the flag being true.
    for (const bool stored : {true, false}) {
        model->defaults().set(QLatin1String(AppDelegate::relaunchedForUpdateKey), stored);
        delegate.didFinishLaunching({}, nullptr);
        EXPECT_FALSE(model->defaults().contains(QLatin1String(AppDelegate::relaunchedForUpdateKey))) << stored;
    }
    // A start after a language change leaves the update flag for the next start.
    model->defaults().set(QLatin1String(AppDelegate::relaunchedForUpdateKey), true);
    int settingsShown = 0;
    delegate.showSettings = [&] { ++settingsShown; };
    // The language argument takes another path: showSettings is called once and the stored flag
    // stays.
    delegate.didFinishLaunching({QLatin1String(AppDelegate::languageRelaunchArgument)}, nullptr);
    EXPECT_EQ(settingsShown, 1);
    EXPECT_TRUE(model->defaults().contains(QLatin1String(AppDelegate::relaunchedForUpdateKey)));
}

// Quitting while a scheduled recording runs closes it.
TEST_F(Delegate, TheEndClosesTheRecordingsThatRun)
{
    delegate.didFinishLaunching({}, nullptr);
    // One scheduled run is enough to make isBusyRecording true, without a recording started by
    // hand.
    model->recording()->setScheduledRuns({{QUuid::createUuid(), idleScheduledRun()}});
    ASSERT_TRUE(model->recording()->isBusyRecording());
    delegate.willTerminate();
    EXPECT_FALSE(model->recording()->isBusyRecording());
}

TEST_F(Delegate, OnlyAddressesThatAreWidgetCommandsReachTheModel)
{
    // Of the six arguments just the fifth gets through: the first two lack the velumora scheme,
    // dance is no command, play lacks its station, and the last is a path that merely contains the
    // scheme. The fifth also shows that upper case is accepted in the scheme and the command.
    delegate.openArguments({QStringLiteral("--language-relaunch"), QStringLiteral("https://example.invalid/play?station=tuned"),
                            QStringLiteral("velumora://dance"), QStringLiteral("velumora://play"),
                            QStringLiteral("VELUMORA://PLAY?station=tuned"), QStringLiteral("/home/user/velumora://next")});
    // Playing logs lines of its own after the widget's; the widget's comes first and is the only one.
    ASSERT_FALSE(model->eventLog()->logLines().isEmpty());
    EXPECT_EQ(unstamped(model->eventLog()->logLines().first()), QStringLiteral("Widget: play tuned"));
    EXPECT_EQ(unstampedStartingWith(model->eventLog()->logLines(), QStringLiteral("Widget:")), QStringList{QStringLiteral("Widget: play tuned")});
    ASSERT_EQ(engine->played.size(), 1);
    EXPECT_EQ(engine->played[0].id, QStringLiteral("tuned"));

    // The fixture still owns the model, so its log and player can be compared after the delegate
    // has lost it.
    AppDelegate::setModel(nullptr);
    const QStringList log = model->eventLog()->logLines();
    delegate.open({QUrl(QStringLiteral("velumora://toggle"))});
    EXPECT_EQ(model->eventLog()->logLines(), log);
    EXPECT_EQ(model->player()->state(), PlaybackState::connecting) << "not toggled";
}

TEST_F(Delegate, WithoutAModelTheLaunchAndTheEndLeaveItAlone)
{
    AppDelegate::setModel(nullptr);
    model->defaults().set(QLatin1String(AppDelegate::relaunchedForUpdateKey), true);
    delegate.didFinishLaunching({}, nullptr);
    EXPECT_TRUE(model->defaults().contains(QLatin1String(AppDelegate::relaunchedForUpdateKey)));
    model->recording()->setScheduledRuns({{QUuid::createUuid(), idleScheduledRun()}});
    delegate.willTerminate();
    EXPECT_TRUE(model->recording()->isBusyRecording());
    // willTerminate had no model to act on, so the run is still there and is removed by hand
    // before the fixture ends.
    model->recording()->setScheduledRuns({});
}

} // namespace
