// The desktop widget's link over the real model: what plays reaches the snapshot, and the
// widget's command files reach the model.

#include "Support/QtPrinters.h"
#include "Velumora/App/Adapters/AppModelWidgetSource.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/ModelFakes.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/System/WidgetFolderBridge.h"
#include "VelumoraCore/WidgetShared.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using State = WidgetSnapshot::State;

// Six playback states fold into five for the widget, because buffering is shown as connecting: to
// someone looking at the widget, both mean the sound is not there yet.
TEST(AppModelWidgetSource, PlaybackStatesMapOntoTheWidgetsFive)
{
    // The failure is the one case built with a text. The mapping takes only `kind()`, so "gone"
    // plays no part in the result and any failure of that kind becomes `State::failed`.
    const std::pair<PlaybackState, State> cases[] = {
        {PlaybackState::stopped, State::stopped},     {PlaybackState::connecting, State::connecting},
        {PlaybackState::buffering, State::connecting}, {PlaybackState::playing, State::playing},
        {PlaybackState::paused, State::paused},       {PlaybackState::failure(QStringLiteral("gone")), State::failed},
    };
    // The number printed with a mismatch is the playback kind, which tells which pair of the table
    // failed.
    for (const auto &[playback, shown] : cases)
        EXPECT_EQ(AppModelWidgetSource::snapshotState(playback.kind()), shown) << int(playback.kind());
}

// Runs a real model on a fake engine, with a real bridge over a temporary folder. The tests take
// the widget's side and touch only that folder: they read the snapshot file and leave command
// files, then compare with what the model did.
class WidgetLinkModel : public testing::Test {
protected:
    // The order matters: the favourite is in the library before the bridge starts, so the first
    // snapshot already lists it and a test can read it without waiting.
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        auto defaults = std::make_shared<UserDefaults>(config.filePath(QStringLiteral("settings.json")));
        model = std::make_unique<AppModel>(StationCatalog(), defaults, engine, nullptr);
        station.id = QStringLiteral("own:widget");
        station.name = QStringLiteral("Widget FM");
        station.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/live"))};
        model->library()->addFavorite(station);
        // The source gets a bare pointer to the model, so the bridge that owns the source must not
        // outlive the model.
        bridge = WidgetFolderBridge::make(std::make_unique<AppModelWidgetSource>(model.get()),
                                          WidgetFolderBridge::Options{container.path(), QDBusConnection(QString()),
                                                                      [] { return QDateTime::currentDateTimeUtc(); }, 20});
        ASSERT_NE(bridge, nullptr);
        bridge->start();
    }

    // Reads the file anew on each call, so two calls in a row may see different snapshots. The
    // result is empty when the file can't be opened or decoded; tests that use `->` on it directly
    // rely on a snapshot being there already.
    std::optional<WidgetSnapshot> snapshot() const
    {
        QFile file(QDir(WidgetShared::folder(container.path())).filePath(QStringLiteral("Snapshot.json")));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return WidgetSnapshot::decode(file.readAll());
    }

    // Leaves a command as a file named after its id and returns the path, so that a test can see
    // whether the bridge took it away.
    QString leave(const WidgetCommand &command) const
    {
        const QString path = QDir(QDir(WidgetShared::folder(container.path())).filePath(QStringLiteral("Commands")))
                                 .filePath(WidgetShared::commandFileName(command.id));
        // QSaveFile writes under a temporary name and renames at `commit()`, so the bridge finds
        // either the whole command or none.
        QSaveFile file(path);
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(command.encoded());
        EXPECT_TRUE(file.commit());
        return path;
    }

    // A fresh id for each command gives each its own file name, so a later one doesn't overwrite
    // an earlier one.
    static WidgetCommand command(WidgetCommand::Action action, std::optional<QString> stationID = std::nullopt)
    {
        return WidgetCommand{QUuid::createUuid(), action, std::move(stationID), QDateTime::currentDateTimeUtc()};
    }

    QTemporaryDir config;
    QTemporaryDir container;
    // Shared with the model, so that a test can report a track through `onTrack` as the engine
    // would.
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>();
    std::unique_ptr<AppModel> model;
    // Declared after the model and the folders, and so destroyed before them.
    std::unique_ptr<WidgetFolderBridge> bridge;
    Station station;
};

TEST_F(WidgetLinkModel, WhatPlaysReachesTheSnapshot)
{
    // No wait here: starting the bridge must have written a snapshot by the time `start()`
    // returns.
    ASSERT_TRUE(snapshot());
    EXPECT_TRUE(snapshot()->stationsAreFavorites);
    ASSERT_EQ(snapshot()->stations.size(), 1);
    EXPECT_EQ(snapshot()->stations.first().id, station.id);
    EXPECT_TRUE(snapshot()->stations.first().artwork);

    model->player()->play(station);
    // Polls the file for up to three seconds while events keep running, since the snapshot follows
    // the model with a delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot()->station.has_value(); }, 3000));
    EXPECT_EQ(snapshot()->station->name, station.name);
    EXPECT_TRUE(WidgetSnapshot::isActive(snapshot()->state));
    engine->onTrack(TrackInfo{QStringLiteral("Band"), QStringLiteral("Song")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot()->title == QStringLiteral("Song"); }, 3000));
    EXPECT_EQ(snapshot()->artist, QStringLiteral("Band"));

    // Stopping writes a last snapshot before it returns: the program is marked as not running, but
    // the station stays, so the widget still has something to show.
    bridge->stop();
    EXPECT_FALSE(snapshot()->appRunning);
    EXPECT_EQ(snapshot()->station->id, station.id);
}

// Names and titles from outside reach the widget without the direction controls that would
// make them read backwards, also a favourite's name kept from before.
TEST_F(WidgetLinkModel, TheWidgetShowsNamesAndTitlesInTheOrderWritten)
{
    Station forged;
    forged.id = QStringLiteral("own:forged");
    // U+202E turns the display order around, so this name would be read as "Forged backname". Once
    // the control is dropped, the letters stay in their stored order: "Forged emankcab".
    forged.name = QStringLiteral("Forged \u202Eemankcab");
    forged.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/forged"))};
    model->library()->addFavorite(forged);
    model->player()->play(forged);
    engine->onTrack(TrackInfo{QStringLiteral("\u202DBand"), QStringLiteral("Song\u2066 one")});
    std::optional<WidgetSnapshot> shown;
    // The snapshot that ends the wait is kept in `shown`, so the checks below all look at the same
    // one.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shown = snapshot();
        return shown && shown->title == QStringLiteral("Song one") && shown->station;
    }, 3000));
    EXPECT_EQ(shown->artist, QStringLiteral("Band"));
    EXPECT_EQ(shown->station->name, QStringLiteral("Forged emankcab"));
    QStringList names;
    for (const WidgetSnapshot::Item &item : shown->stations)
        names << item.name;
    EXPECT_TRUE(names.contains(QStringLiteral("Forged emankcab"))) << names.join(u',').toStdString();
    // The names are joined without a separator, so one search covers the whole list.
    EXPECT_FALSE(names.join(QString()).contains(QChar(0x202E))) << names.join(u',').toStdString();
}

TEST_F(WidgetLinkModel, TheWidgetsCommandsReachTheModel)
{
    const QString play = leave(command(WidgetCommand::Action::play, station.id));
    // Called directly, so the test doesn't depend on when the bridge would notice the file by
    // itself.
    bridge->readCommands();
    // A command is used up when read; a file left behind could be carried out again.
    EXPECT_FALSE(QFile::exists(play));
    ASSERT_TRUE(model->player()->currentStation());
    EXPECT_EQ(model->player()->currentStation()->id, station.id);
    EXPECT_TRUE(model->eventLog()->logLines().filter(QStringLiteral("Widget: play own:widget")).size() == 1)
        << model->eventLog()->logLines().join(u'\n').toStdString();

    leave(command(WidgetCommand::Action::toggle));
    bridge->readCommands();
    // The play command above made the player active, so this toggle pauses it.
    EXPECT_FALSE(model->player()->state().isActive());
    EXPECT_EQ(model->eventLog()->logLines().filter(QStringLiteral("Widget: toggle")).size(), 1);
    // The real state follows the command, replacing what the widget expected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot()->state == State::paused; }, 3000));

    // A station the model does not know is only logged.
    leave(command(WidgetCommand::Action::play, QStringLiteral("own:unknown")));
    bridge->readCommands();
    // The earlier station stays current, although the command was read and logged.
    EXPECT_EQ(model->player()->currentStation()->id, station.id);
    EXPECT_EQ(model->eventLog()->logLines().filter(QStringLiteral("Widget: play own:unknown")).size(), 1);
}

} // namespace
