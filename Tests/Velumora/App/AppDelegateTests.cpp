// The delegate's launch, end and address handling over a model with a fake engine: the update
// relaunch flag, the update policy's hooks (scheduled recordings count as recording) and widget
// addresses.

#include "Support/LogLines.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/Shell/AppDelegate.h"
#include "Velumora/App/Shell/AppUpdater.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/ModelFakes.h"

#include <gtest/gtest.h>

namespace {

class Delegate : public testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_unique<AppModel>(StationCatalog(1, {tuned()}), settings.suite(), engine, nullptr);
        AppDelegate::setModel(model.get());
    }
    void TearDown() override { AppDelegate::setModel(nullptr); }

    static Station tuned()
    {
        Station station;
        station.id = QStringLiteral("tuned");
        station.name = QStringLiteral("Tuned");
        station.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/tuned"))};
        return station;
    }

    SettingsFile settings;
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>();
    std::unique_ptr<AppModel> model;
    AppUpdater updater;
    AppDelegate delegate{updater};
};

TEST_F(Delegate, TheUpdateRelaunchFlagIsReadOnceAndRemoved)
{
    for (const bool stored : {true, false}) {
        model->defaults().set(QLatin1String(AppDelegate::relaunchedForUpdateKey), stored);
        delegate.didFinishLaunching({}, nullptr);
        EXPECT_FALSE(model->defaults().contains(QLatin1String(AppDelegate::relaunchedForUpdateKey))) << stored;
    }
    // A start after a language change leaves the update flag for the next start.
    model->defaults().set(QLatin1String(AppDelegate::relaunchedForUpdateKey), true);
    int settingsShown = 0;
    delegate.showSettings = [&] { ++settingsShown; };
    delegate.didFinishLaunching({QLatin1String(AppDelegate::languageRelaunchArgument)}, nullptr);
    EXPECT_EQ(settingsShown, 1);
    EXPECT_TRUE(model->defaults().contains(QLatin1String(AppDelegate::relaunchedForUpdateKey)));
}

TEST_F(Delegate, TheUpdatePolicyCountsEveryKindOfRecording)
{
    delegate.didFinishLaunching({}, nullptr);
    EXPECT_FALSE(updater.isBusyRecording());

    Recorder::Status recording;
    recording.isRecording = true;
    model->recording()->setRecordingStatus(recording);
    EXPECT_TRUE(updater.isBusyRecording());
    model->recording()->setRecordingStatus({});
    Recorder::Status saving;
    saving.isSavingSong = true;
    model->recording()->setRecordingStatus(saving);
    EXPECT_TRUE(updater.isBusyRecording());
    model->recording()->setRecordingStatus({});
    EXPECT_FALSE(updater.isBusyRecording());

    // A scheduled recording that runs holds an update back too.
    model->recording()->setScheduledRuns({{QUuid::createUuid(), idleScheduledRun()}});
    EXPECT_TRUE(updater.isBusyRecording());
    model->recording()->setScheduledRuns({});

    updater.willRelaunch();
    EXPECT_EQ(model->defaults().boolean(QLatin1String(AppDelegate::relaunchedForUpdateKey)), true);
    const qsizetype logged = model->eventLog()->logLines().size();
    updater.log(QStringLiteral("updates: test line"));
    EXPECT_EQ(unstampedSince(model->eventLog()->logLines(), logged), QStringList{QStringLiteral("updates: test line")});

    // Gone with the model.
    model.reset();
    EXPECT_FALSE(updater.isBusyRecording());
    updater.willRelaunch();
}

TEST_F(Delegate, OnlyAddressesThatAreWidgetCommandsReachTheModel)
{
    delegate.openArguments({QStringLiteral("--language-relaunch"), QStringLiteral("https://example.invalid/play?station=tuned"),
                            QStringLiteral("velumora://dance"), QStringLiteral("velumora://play"),
                            QStringLiteral("VELUMORA://PLAY?station=tuned"), QStringLiteral("/home/user/velumora://next")});
    // Playing logs lines of its own after the widget's; the widget's comes first and is the only one.
    ASSERT_FALSE(model->eventLog()->logLines().isEmpty());
    EXPECT_EQ(unstamped(model->eventLog()->logLines().first()), QStringLiteral("Widget: play tuned"));
    EXPECT_EQ(unstampedStartingWith(model->eventLog()->logLines(), QStringLiteral("Widget:")), QStringList{QStringLiteral("Widget: play tuned")});
    ASSERT_EQ(engine->played.size(), 1);
    EXPECT_EQ(engine->played[0].id, QStringLiteral("tuned"));

    AppDelegate::setModel(nullptr);
    const QStringList log = model->eventLog()->logLines();
    delegate.open({QUrl(QStringLiteral("velumora://toggle"))});
    EXPECT_EQ(model->eventLog()->logLines(), log);
    EXPECT_EQ(model->player()->state(), PlaybackState::connecting) << "not toggled";
}

TEST_F(Delegate, WithoutAModelTheUpdatePolicyIsLeftAlone)
{
    AppDelegate::setModel(nullptr);
    delegate.didFinishLaunching({}, nullptr);
    Recorder::Status recording;
    recording.isRecording = true;
    model->recording()->setRecordingStatus(recording);
    EXPECT_FALSE(updater.isBusyRecording());
    delegate.willTerminate();
}

} // namespace
