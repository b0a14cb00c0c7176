// What each menu command does to the model and the files when triggered, and when trigger()
// reports that nothing was done.

#include "Velumora/Model/LibraryModelHarness.h"
#include "Velumora/Model/MainWindowFixture.h"

#include "Support/QtPrinters.h"
#include "Velumora/App/Shell/MenuCommands.h"
#include "VelumoraCore/LibraryExchange/LibraryBackup.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The lookup result is dereferenced unchecked, so the id has to be one that the fixture catalog
// holds. The caller gets a Station by value.
Station catalogStation(const QString &id)
{
    return *MainWindowFixture::catalog().station(id);
}

// The fixed library of the main window's tests, with a prompter that answers from the case and a
// clipboard of its own.
struct Commands {
    Commands()
        : engine(std::make_shared<FakePlaybackEngine>()), prompter(std::make_shared<FakePrompter>()),
          recorder(std::make_shared<FakeRecorder>())
    {
        AppModel::Services services;
        // The flag is ignored and the same recorder is handed out at each call, so a case can
        // count its starts, stops and songs, or push a status into it, and know the model uses
        // that very object.
        services.makeRecorder = [this](bool) { return recorder; };
        // Copied text lands in a plain string instead of the desktop's clipboard. Both lambdas
        // hold this, so the fixture has to stay at the address where it was built.
        services.copyText = [this](const QString &text) { copied = text; };
        model = std::make_unique<AppModel>(MainWindowFixture::catalog(), settings.suite(), engine, nullptr, services);
        model->library()->setTree(MainWindowFixture::library());
        model->library()->setPrompter(prompter);
        commands.setModel(model.get());
    }
    // The file lives in the case's own temporary folder, so cases can reuse names such as
    // backup.json without meeting, and it is removed with the fixture.
    [[nodiscard]] QString file(const QString &name) const { return QDir(temp.path()).filePath(name); }
    // Gives an empty string when nothing was played, so a comparison fails with a readable message
    // where last() on an empty list would break the run.
    [[nodiscard]] QString lastPlayed() const { return engine->played.isEmpty() ? QString() : engine->played.last().id; }

    QTemporaryDir temp;
    SettingsFile settings;
    std::shared_ptr<FakePlaybackEngine> engine;
    std::shared_ptr<FakePrompter> prompter;
    std::shared_ptr<FakeRecorder> recorder;
    std::unique_ptr<AppModel> model;
    // Declared after the model and therefore destroyed before it: the menu does not outlive the
    // model it was given. The model in turn goes before the settings it was built on.
    MenuCommands commands;
    QString copied;
};

// A file that cannot be opened and an empty file both give an empty array. The callers fail on
// either, since they look for a playlist header or for content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores. An empty prepare means the fixture is used as built, but check is called
// unconditionally and must be set.
struct TriggerCase {
    const char *name;
    MenuCommands::Command command;
    std::function<void(Commands &)> prepare;
    // Checks the effect after trigger() said it was done.
    std::function<void(Commands &)> check;
};

class MenuTrigger : public testing::TestWithParam<TriggerCase> {};

TEST_P(MenuTrigger, ReachesTheModel)
{
    const TriggerCase &c = GetParam();
    Commands t;
    // Calling an empty std::function throws std::bad_function_call, and several cases leave
    // prepare as {}.
    if (c.prepare)
        c.prepare(t);
    // An EXPECT rather than an ASSERT, so the check still runs and shows what the command did even
    // when it reported nothing done.
    EXPECT_TRUE(t.commands.trigger(c.command));
    c.check(t);
}

// Leaves the player on the station in the playing state, setting that state by hand after play().
// The play() call itself is logged by the fake engine, so engine->played already has one entry
// before the command under test runs.
void playing(Commands &t, const QString &id)
{
    t.model->player()->play(catalogStation(id));
    t.model->player()->setState(PlaybackState::playing);
}

// The stepping cases rest on the library's order: from ua.promin, next gives ua.kultura and
// previous wraps round to ua.jazz. The favourite cases rest on its content: pl.trojka is in the
// catalog but not in the library, so the command adds it, while ua.kultura is there already, so
// the same command removes it. The last argument names each test after its case, as in
// Table/MenuTrigger.ReachesTheModel/newFolder.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuTrigger,
    testing::Values(
        TriggerCase {"newFolder", MenuCommands::newFolder, {},
                     [](Commands &t) {
                         // Walks the top level alone and skips what is not a folder, so a folder
                         // nested in another one would not be listed.
                         const QStringList names = [&] {
                             QStringList found;
                             for (const LibraryNode &node : t.model->library()->tree().items)
                                 if (const LibraryFolder *folder = node.asFolder())
                                     found << folder->name;
                             return found;
                         }();
                         // The lists are compared in order: the new folder has to come after the
                         // one that the library already had.
                         EXPECT_EQ(names, (QStringList {QStringLiteral("Вечір"), QStringLiteral("Нова тека")}));
                         EXPECT_TRUE(t.model->navigation()->renamingFolder());
                     }},
        TriggerCase {"openURL", MenuCommands::openURL, {},
                     [](Commands &t) {
                         // Stops before the sheet is dereferenced when none is open. An ASSERT in
                         // a lambda returns from that lambda, not from the whole test.
                         ASSERT_TRUE(t.model->navigation()->sheet());
                         EXPECT_EQ(t.model->navigation()->sheet()->kind(), AppSheet::openURL);
                     }},
        TriggerCase {"newStation", MenuCommands::newStation, {},
                     [](Commands &t) {
                         ASSERT_TRUE(t.model->navigation()->sheet());
                         EXPECT_EQ(t.model->navigation()->sheet()->kind(), AppSheet::stationEditor);
                     }},
        TriggerCase {"listenPlaysTheFirstFeatured", MenuCommands::playPause, {},
                     [](Commands &t) { EXPECT_EQ(t.lastPlayed(), QStringLiteral("ua.promin")); }},
        TriggerCase {"pausePauses", MenuCommands::playPause, [](Commands &t) { playing(t, QStringLiteral("ua.kultura")); },
                     [](Commands &t) { EXPECT_FALSE(t.model->player()->state().isActive()); }},
        TriggerCase {"nextStation", MenuCommands::nextStation, [](Commands &t) { playing(t, QStringLiteral("ua.promin")); },
                     [](Commands &t) { EXPECT_EQ(t.lastPlayed(), QStringLiteral("ua.kultura")); }},
        TriggerCase {"previousStationWraps", MenuCommands::previousStation, [](Commands &t) { playing(t, QStringLiteral("ua.promin")); },
                     [](Commands &t) { EXPECT_EQ(t.lastPlayed(), QStringLiteral("ua.jazz")); }},
        TriggerCase {"randomStation", MenuCommands::randomStation, [](Commands &t) { playing(t, QStringLiteral("ua.promin")); },
                     [](Commands &t) {
                         // One entry comes from prepare and one from the command. Without this
                         // count, a command that played nothing would leave ua.promin last and
                         // fail below with a less telling message.
                         ASSERT_EQ(t.engine->played.size(), 2);
                         // The pick is random, so the case can only demand that it differs from
                         // the station already playing.
                         EXPECT_NE(t.lastPlayed(), QStringLiteral("ua.promin"));
                     }},
        TriggerCase {"favoriteAdds", MenuCommands::favorite, [](Commands &t) { playing(t, QStringLiteral("pl.trojka")); },
                     [](Commands &t) { EXPECT_TRUE(t.model->library()->tree().contains(QStringLiteral("pl.trojka"))); }},
        TriggerCase {"favoriteRemoves", MenuCommands::favorite, [](Commands &t) { playing(t, QStringLiteral("ua.kultura")); },
                     [](Commands &t) { EXPECT_FALSE(t.model->library()->tree().contains(QStringLiteral("ua.kultura"))); }},
        TriggerCase {"copyTrack", MenuCommands::copyTrack,
                     [](Commands &t) {
                         playing(t, QStringLiteral("ua.kultura"));
                         t.model->player()->setTrack(TrackInfo {QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
                     },
                     [](Commands &t) {
                         // Artist and title are joined by a spaced em dash.
                         EXPECT_EQ(t.copied, QStringLiteral("Океан Ельзи — Обійми"));
                         EXPECT_TRUE(t.model->trackJustCopied());
                     }},
        TriggerCase {"recordStartsTheRecorderOnTheStation", MenuCommands::record, [](Commands &t) { playing(t, QStringLiteral("ua.kultura")); },
                     [](Commands &t) {
                         ASSERT_EQ(t.recorder->starts.size(), 1);
                         EXPECT_EQ(t.recorder->starts.first().second.id, QStringLiteral("ua.kultura"));
                         // A start is logged as a pair, the request first and the station second.
                         // The folder in the request is a local path while the model offers a URL,
                         // hence the conversion.
                         EXPECT_EQ(t.recorder->starts.first().first.folder, t.model->recording()->recordingFolder().toLocalFile());
                     }},
        TriggerCase {"recordAgainStops", MenuCommands::record,
                     [](Commands &t) {
                         playing(t, QStringLiteral("ua.kultura"));
                         // Reports a recording under way without one having been started through
                         // the model. That is why starts is still empty afterwards, and why any
                         // entry there would mean the command had begun a recording instead of
                         // stopping this one.
                         t.recorder->onStatus(Recorder::Status {true, QDateTime::currentDateTimeUtc(), QStringLiteral("a.mp3"), false});
                     },
                     [](Commands &t) {
                         EXPECT_EQ(t.recorder->stops, 1);
                         EXPECT_TRUE(t.recorder->starts.isEmpty());
                     }},
        TriggerCase {"saveSongSavesFromTheRecorder", MenuCommands::saveSong,
                     [](Commands &t) {
                         playing(t, QStringLiteral("ua.kultura"));
                         // The title is what makes saving possible: with a station playing and no
                         // track, the same command is refused, as the refusal table shows.
                         t.model->player()->setTrack(TrackInfo {QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
                     },
                     [](Commands &t) { EXPECT_EQ(t.recorder->songs.size(), 1); }},
        TriggerCase {"recognize", MenuCommands::recognize, [](Commands &t) { playing(t, QStringLiteral("ua.kultura")); },
                     [](Commands &t) { EXPECT_TRUE(t.model->recognition()->isRecognizing()); }},
        TriggerCase {"importPlaylists", MenuCommands::importPlaylists,
                     [](Commands &t) {
                         QFile playlist(t.file(QStringLiteral("Ніч.m3u")));
                         ASSERT_TRUE(playlist.open(QIODevice::WriteOnly));
                         // The entry carries the address that the fixture gives to pl.trojka, so
                         // the import is expected to find that catalog station and add it under
                         // its own id.
                         playlist.write("#EXTM3U\n#EXTINF:-1,Трійка\nhttp://127.0.0.1:9/pl.trojka\n");
                         // Closing flushes the text to disk before the import reads the file by
                         // its path.
                         playlist.close();
                         t.prompter->files = {playlist.fileName()};
                     },
                     [](Commands &t) {
                         ASSERT_EQ(t.prompter->asked.first().kind, Prompt::files);
                         EXPECT_TRUE(t.model->library()->tree().contains(QStringLiteral("pl.trojka")));
                     }},
        TriggerCase {"importOtherPlayerAsksForItsFiles", MenuCommands::importOtherPlayer, {},
                     [](Commands &t) {
                         // No files are prepared for the prompter here. The command still counts
                         // as done once it has asked, and it asks once.
                         ASSERT_EQ(t.prompter->asked.size(), 1);
                         EXPECT_EQ(t.prompter->asked.first().kind, Prompt::files);
                         EXPECT_TRUE(t.prompter->asked.first().message.contains(QStringLiteral("BlarevonMac")));
                     }},
        TriggerCase {"exportFavorites", MenuCommands::exportFavorites,
                     [](Commands &t) { t.prompter->saveFile = t.file(QStringLiteral("out.m3u")); },
                     [](Commands &t) {
                         ASSERT_FALSE(t.prompter->asked.isEmpty());
                         // For a save prompt, the message holds the suggested file name.
                         EXPECT_EQ(t.prompter->asked.first().message, QStringLiteral("Улюблені Velumora.m3u"));
                         const QString written = QString::fromUtf8(readAll(t.file(QStringLiteral("out.m3u"))));
                         EXPECT_TRUE(written.startsWith(QStringLiteral("#EXTM3U"))) << written.toStdString();
                         for (const QString &id : {QStringLiteral("ua.promin"), QStringLiteral("ua.kultura"), QStringLiteral("ua.jazz")})
                             EXPECT_TRUE(written.contains(QStringLiteral("http://127.0.0.1:9/") + id)) << id.toStdString();
                         // pl.trojka is in the catalog but not in the library, so its absence
                         // shows that the export covers the library and not the whole catalog.
                         EXPECT_FALSE(written.contains(QStringLiteral("pl.trojka")));
                     }},
        TriggerCase {"saveBackup", MenuCommands::saveBackup,
                     [](Commands &t) { t.prompter->saveFile = t.file(QStringLiteral("backup.json")); },
                     [](Commands &t) {
                         const QByteArray written = readAll(t.file(QStringLiteral("backup.json")));
                         // Tells a backup that was not written from one that was written but
                         // cannot be decoded, which the next ASSERT catches.
                         ASSERT_FALSE(written.isEmpty());
                         const auto backup = LibraryBackup::decode(written);
                         ASSERT_TRUE(backup);
                         EXPECT_EQ(backup->library.stationIDs(), t.model->library()->tree().stationIDs());
                     }},
        TriggerCase {"restoreBackup", MenuCommands::restoreBackup,
                     [](Commands &t) {
                         // A backup of the library without its folder, restored over the full one.
                         Library smaller;
                         // The fixture library lacks this station, so finding it alone afterwards
                         // proves that the restore replaces the library and does not merge into
                         // it.
                         smaller.add(QStringLiteral("pl.trojka"));
                         // A fixed moment in UTC keeps the backup's content independent of the
                         // clock and the time zone.
                         const LibraryBackup backup(smaller, {}, QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
                         QFile file(t.file(QStringLiteral("backup.json")));
                         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                         file.write(backup.encoded());
                         file.close();
                         t.prompter->files = {file.fileName()};
                         t.prompter->answer = true;
                     },
                     [](Commands &t) { EXPECT_EQ(t.model->library()->tree().stationIDs(), QStringList {QStringLiteral("pl.trojka")}); }}),
    [](const testing::TestParamInfo<TriggerCase> &info) { return std::string(info.param.name); });

// Commands that do nothing say so.
struct RefusedCase {
    // Like TriggerCase but without a check, because each refusal is held to the same one: nothing
    // played, nothing changed, nothing asked.
    const char *name;
    MenuCommands::Command command;
    std::function<void(Commands &)> prepare;
};

class MenuRefusal : public testing::TestWithParam<RefusedCase> {};

TEST_P(MenuRefusal, SaysNothingWasDone)
{
    const RefusedCase &c = GetParam();
    Commands t;
    if (c.prepare)
        c.prepare(t);
    // Taken after prepare, which may itself play a station or swap the tree. In
    // recognizeWhilePaused, for example, one station has been played by now, and the count must
    // still be 1 after the command.
    const Library before = t.model->library()->tree();
    const int played = int(t.engine->played.size());
    EXPECT_FALSE(t.commands.trigger(c.command));
    EXPECT_EQ(t.model->library()->tree(), before);
    EXPECT_EQ(t.engine->played.size(), played);
    // A refused command must not put a question to the listener first and then give up.
    EXPECT_TRUE(t.prompter->asked.isEmpty());
}

// The first four entries are a separator and the titles of submenus, which do nothing when
// triggered. The others are real commands that lack something: a track, a station, a running
// playback or a library to step through.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuRefusal,
    testing::Values(RefusedCase {"separator", MenuCommands::separator, {}},
                    RefusedCase {"sleepTimerSubmenu", MenuCommands::sleepTimer, {}},
                    RefusedCase {"equalizerSubmenu", MenuCommands::equalizer, {}},
                    RefusedCase {"outputSubmenu", MenuCommands::output, {}},
                    RefusedCase {"copyWithoutTrack", MenuCommands::copyTrack, {}},
                    RefusedCase {"favoriteWithoutStation", MenuCommands::favorite, {}},
                    RefusedCase {"recognizeWhilePaused", MenuCommands::recognize,
                                 [](Commands &t) {
                                     t.model->player()->play(catalogStation(QStringLiteral("ua.promin")));
                                     // A chosen station is not enough for recognition; it has to
                                     // be playing.
                                     t.model->player()->setState(PlaybackState::paused);
                                 }},
                    RefusedCase {"recordWithoutStation", MenuCommands::record, {}},
                    RefusedCase {"saveSongWithoutTitle", MenuCommands::saveSong,
                                 [](Commands &t) { playing(t, QStringLiteral("ua.promin")); }},
                    RefusedCase {"saveSongWhileRecording", MenuCommands::saveSong,
                                 [](Commands &t) {
                                     playing(t, QStringLiteral("ua.promin"));
                                     t.model->player()->setTrack(TrackInfo {QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
                                     // Station and title are in place as in the accepted case, so
                                     // the first flag, a recording under way, is what turns the
                                     // command down.
                                     t.recorder->onStatus(Recorder::Status {true, std::nullopt, std::nullopt, false});
                                 }},
                    RefusedCase {"saveSongWhilePaused", MenuCommands::saveSong,
                                 [](Commands &t) {
                                     t.model->player()->play(catalogStation(QStringLiteral("ua.promin")));
                                     t.model->player()->setTrack(TrackInfo {QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
                                     t.model->player()->setState(PlaybackState::paused);
                                 }},
                    RefusedCase {"nextWithoutStations", MenuCommands::nextStation,
                                 [](Commands &t) {
                                     // The catalog still has its stations, so this shows that
                                     // stepping to the next one does not fall back on it when the
                                     // library is empty.
                                     t.model->library()->setTree(Library());
                                 }}),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

TEST(MenuCommandsTriggerTest, WithoutAModelOnlyTheWindowCommandsRun)
{
    MenuCommands commands;
    // A spy counts from the moment it is made, so both exist before the first trigger().
    QSignalSpy log(&commands, &MenuCommands::eventLogRequested);
    QSignalSpy window(&commands, &MenuCommands::mainWindowRequested);
    for (const MenuCommands::Command command :
         {MenuCommands::openURL, MenuCommands::newStation, MenuCommands::newFolder, MenuCommands::importPlaylists,
          MenuCommands::exportFavorites, MenuCommands::saveBackup, MenuCommands::restoreBackup, MenuCommands::randomStation})
        EXPECT_FALSE(commands.trigger(command)) << int(command);
    // The refused commands did not ask for the main window either.
    EXPECT_EQ(window.count(), 0);
    // The event log is requested by a signal, so it works with no model set.
    EXPECT_TRUE(commands.trigger(MenuCommands::eventLog));
    EXPECT_EQ(log.count(), 1);
}

TEST(MenuCommandsTriggerTest, RecordAndSaveSongAreOfferedWithNoReasonAgainst)
{
    Commands t;
    playing(t, QStringLiteral("ua.promin"));
    t.model->player()->setTrack(TrackInfo {QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
    for (const MenuCommands::Command command : {MenuCommands::record, MenuCommands::saveSong}) {
        // The state is computed from the command and the model passed in, without going through
        // the menu object.
        const MenuCommands::State state = MenuCommands::stateOf(command, t.model.get());
        EXPECT_TRUE(state.enabled) << int(command);
        // An empty tool tip stands for no reason against the command.
        EXPECT_TRUE(state.toolTip.isEmpty()) << int(command);
    }
    // Saving a song is refused while it saves one.
    t.recorder->onStatus(Recorder::Status {false, std::nullopt, std::nullopt, true});
    // The two commands are judged separately: a song being saved blocks saving another one but
    // leaves recording available.
    EXPECT_FALSE(MenuCommands::stateOf(MenuCommands::saveSong, t.model.get()).enabled);
    EXPECT_TRUE(MenuCommands::stateOf(MenuCommands::record, t.model.get()).enabled);
}

// The system's package manager updates the program: no menu offers to look for a new version.
TEST(MenuCommandsTriggerTest, NoMenuOffersToCheckForUpdates)
{
    Commands t;
    // With no rows the loop below would pass without having looked at anything.
    ASSERT_GT(t.commands.rowCount(), 0);
    for (int row = 0; row < t.commands.rowCount(); ++row) {
        const QString title = t.commands.data(t.commands.index(row), MenuCommands::TitleRole).toString();
        // A word stem without its ending, matched in any case, so that different forms of the word
        // are caught.
        EXPECT_FALSE(title.contains(QStringLiteral("оновлен"), Qt::CaseInsensitive)) << title.toStdString();
    }
}

} // namespace
