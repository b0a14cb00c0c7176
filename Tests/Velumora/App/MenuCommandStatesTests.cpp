// The menu commands over the real model: each command's title and its shown and enabled state as
// the model changes, the rows their list announces, their shortcuts and the sheets and windows
// they open; and the menus' texts, in the interface's language.
#include "Velumora/Model/MainWindowFixture.h"

#include "Support/QtPrinters.h"
#include "Velumora/App/Shell/MenuCommands.h"
#include "Velumora/Model/ViewModels/EqualizerChoices.h"
#include "Velumora/Model/ViewModels/NowPlayingText.h"
#include "Velumora/Model/ViewModels/OutputChoices.h"
#include "Velumora/Model/ViewModels/SleepTimerChoices.h"
#include "Velumora/Model/ViewModels/StationMenuItems.h"
#include "VelumoraCore/Localization.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

using MainWindowFixture::Harness;

// Each command's shown and enabled state in one model state.
struct MenuCase {
    // Becomes the suffix of the test's name through the generator at the end of the table, so it
    // must be unique and hold only letters, digits and underscores.
    const char *name;
    // Brings a freshly built model to the state under test. It runs after the commands have
    // received the model.
    std::function<void(AppModel &)> prepare;
    MenuCommands::Command command;
    bool shown;
    // The command's own flag, kept apart from shown; the two are combined only when isEnabled is
    // checked.
    bool enabled;
    // Empty, written {} in the table, means that the title is not compared for this case.
    QString title;
};

// Holds no state: each case builds its own harness in the test body, so a case cannot see what
// another did to its model.
class MenuStates : public testing::TestWithParam<MenuCase> {};

// The lookup's result is dereferenced unchecked, so the fixture's catalogue must keep this id. The
// harness's library must hold the station too, since the favourite command is expected to offer
// its removal.
Station current()
{
    return *MainWindowFixture::catalog().station(QStringLiteral("ua.promin"));
}
// In the fixture's catalogue but not among the library's stations, which is what makes the
// favourite command offer to add it.
Station stranger()
{
    return *MainWindowFixture::catalog().station(QStringLiteral("pl.trojka"));
}

// Checks one state along three paths: computed by stateOf straight from the model, asked of the
// commands object through isEnabled, and read from its list rows by role.
TEST_P(MenuStates, FollowTheModel)
{
    const MenuCase &c = GetParam();
    Harness h;
    MenuCommands commands;
    // Set before prepare on purpose: the rows then have to follow a change of the model. With the
    // opposite order a list that read the model only once would pass as well.
    commands.setModel(h.model.get());
    c.prepare(*h.model);
    const auto state = MenuCommands::stateOf(c.command, h.model.get());
    EXPECT_EQ(state.shown, c.shown);
    EXPECT_EQ(state.enabled, c.enabled);
    // isEnabled folds both flags into one, so a hidden command counts as disabled whatever its own
    // flag says.
    EXPECT_EQ(commands.isEnabled(c.command), c.shown && c.enabled);
    if (!c.title.isEmpty()) {
        EXPECT_EQ(state.title, c.title);
    }

    // The list model announces the same state.
    for (int row = 0; row < commands.rowCount(); ++row) {
        const QModelIndex at = commands.index(row);
        // Rows are found by the command they carry, not by position, so reordering the menu does
        // not break the table. The loop goes on after a match and checks each row with that
        // command.
        if (commands.data(at, MenuCommands::CommandRole).toInt() != int(c.command))
            continue;
        EXPECT_EQ(commands.data(at, MenuCommands::EnabledRole).toBool(), c.enabled);
        EXPECT_EQ(commands.data(at, MenuCommands::ShownRole).toBool(), c.shown);
        if (!c.title.isEmpty()) {
            EXPECT_EQ(commands.data(at, MenuCommands::TitleRole).toString(), c.title);
        }
    }
}

// Leaves the harness as built: a featured station to listen to and stations in the library, but no
// current station, no track and no recording.
auto nothing = [](AppModel &) {};

// Names come out as Table/MenuStates.FollowTheModel/listenWithFeatured. The calls to current() and
// stranger() sit inside the lambdas, so the catalogue is read when a case runs and not when the
// table is built.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuStates,
    testing::Values(
        MenuCase {"listenWithFeatured", nothing, MenuCommands::playPause, true, true, QStringLiteral("Слухати")},
        MenuCase {"pauseWhilePlaying", [](AppModel &m) { m.player()->setCurrentStation(current()); m.player()->setState(PlaybackState::playing); },
                  MenuCommands::playPause, true, true, QStringLiteral("Пауза")},
        MenuCase {"pauseWhileConnecting", [](AppModel &m) { m.player()->setCurrentStation(current()); m.player()->setState(PlaybackState::connecting); },
                  MenuCommands::playPause, true, true, QStringLiteral("Пауза")},
        MenuCase {"listenWhenPaused", [](AppModel &m) { m.player()->setCurrentStation(current()); m.player()->setState(PlaybackState::paused); },
                  MenuCommands::playPause, true, true, QStringLiteral("Слухати")},
        MenuCase {"nextWithStations", nothing, MenuCommands::nextStation, true, true, {}},
        MenuCase {"nextWithoutStations", [](AppModel &m) { m.library()->setTree(Library()); }, MenuCommands::nextStation, true, false, {}},
        MenuCase {"previousWithoutStations", [](AppModel &m) { m.library()->setTree(Library()); }, MenuCommands::previousStation, true, false, {}},
        MenuCase {"randomAlways", [](AppModel &m) { m.library()->setTree(Library()); }, MenuCommands::randomStation, true, true, {}},
        MenuCase {"favoriteHiddenWithoutStation", nothing, MenuCommands::favorite, false, false, {}},
        MenuCase {"favoriteRemovesALibraryStation", [](AppModel &m) { m.player()->setCurrentStation(current()); }, MenuCommands::favorite, true, true,
                  QStringLiteral("Прибрати з улюблених")},
        MenuCase {"favoriteAddsAnotherStation", [](AppModel &m) { m.player()->setCurrentStation(stranger()); }, MenuCommands::favorite, true, true,
                  QStringLiteral("Додати в улюблені")},
        MenuCase {"copyWithoutTrack", nothing, MenuCommands::copyTrack, true, false, {}},
        MenuCase {"copyWithTrack", [](AppModel &m) { m.player()->setTrack(TrackInfo {QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")}); },
                  MenuCommands::copyTrack, true, true, {}},
        MenuCase {"recordWithoutStation", nothing, MenuCommands::record, true, false, QStringLiteral("Записувати ефір")},
        MenuCase {"recordWithStation", [](AppModel &m) { m.player()->setCurrentStation(current()); }, MenuCommands::record, true, true, {}},
        MenuCase {"stopRecording",
                  [](AppModel &m) {
                      m.player()->setCurrentStation(current());
                      Recorder::Status s;
                      // The status goes to the recording model directly, so no real recording has
                      // to run. This flag alone turns the title from the one in
                      // recordWithoutStation into the stop title.
                      s.isRecording = true;
                      m.recording()->setRecordingStatus(s);
                  },
                  MenuCommands::record, true, true, QStringLiteral("Зупинити запис")},
        MenuCase {"saveSongNotWhileRecording",
                  [](AppModel &m) {
                      m.player()->setCurrentStation(current());
                      Recorder::Status s;
                      s.isRecording = true;
                      m.recording()->setRecordingStatus(s);
                  },
                  MenuCommands::saveSong, true, false, {}},
        MenuCase {"saveSongWithoutStation", nothing, MenuCommands::saveSong, true, false, {}},
        MenuCase {"saveSongWhileATitlePlays",
                  [](AppModel &m) {
                      // Station, playing state and title are set together, because a station alone
                      // does not enable saving a song.
                      m.player()->setCurrentStation(current());
                      m.player()->setState(PlaybackState::playing);
                      m.player()->setTrack(TrackInfo {QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
                  },
                  MenuCommands::saveSong, true, true, {}},
        MenuCase {"recognizeWhileConnecting", [](AppModel &m) { m.player()->setCurrentStation(current()); m.player()->setState(PlaybackState::connecting); },
                  MenuCommands::recognize, true, true, {}},
        MenuCase {"recognizeWhileBuffering", [](AppModel &m) { m.player()->setCurrentStation(current()); m.player()->setState(PlaybackState::buffering); },
                  MenuCommands::recognize, true, true, {}},
        MenuCase {"noRecognitionWhilePaused", [](AppModel &m) { m.player()->setCurrentStation(current()); m.player()->setState(PlaybackState::paused); },
                  MenuCommands::recognize, true, false, {}},
        MenuCase {"noRecognitionWhenFailed", [](AppModel &m) { m.player()->setState(PlaybackState::failure(QStringLiteral("немає"))); },
                  MenuCommands::recognize, true, false, {}},
        MenuCase {"eventLogAlways", nothing, MenuCommands::eventLog, true, true, {}},
        MenuCase {"openURLAlways", nothing, MenuCommands::openURL, true, true, {}},
        MenuCase {"otherPlayerImportShown", nothing, MenuCommands::importOtherPlayer, true, true, QStringLiteral("Імпортувати з BlarevonMac")}),
    [](const testing::TestParamInfo<MenuCase> &info) { return std::string(info.param.name); });

TEST(MenuCommandsTest, ListenIsDisabledWithoutAStationOrAFeaturedOne)
{
    // False builds the model without a featured station. With the default harness the same command
    // is enabled before any station is chosen, as listenWithFeatured shows.
    Harness h(false);
    EXPECT_FALSE(MenuCommands::stateOf(MenuCommands::playPause, h.model.get()).enabled);
    h.model->player()->setCurrentStation(current());
    EXPECT_TRUE(MenuCommands::stateOf(MenuCommands::playPause, h.model.get()).enabled);
}

TEST(MenuCommandsTest, AnnouncesOnlyTheRowsThatChange)
{
    Harness h;
    MenuCommands commands;
    commands.setModel(h.model.get());
    // Attached after setModel, so signals sent while the model is being connected stay out of the
    // count.
    QSignalSpy changed(&commands, &QAbstractItemModel::dataChanged);
    // Listening was already enabled through the featured station, so its row has nothing new to
    // announce. The count below also relies on one signal per changed row.
    h.model->player()->setCurrentStation(current());
    // The shown favourite item and record, which a station enables; save song waits for a title.
    EXPECT_EQ(changed.count(), 2);
    // Without this the next count would still hold the two signals above.
    changed.clear();
    // The log's lines feed no command's state, so the model changes here while the menu must stay
    // silent.
    h.model->eventLog()->setLogLines({QStringLiteral("x")});
    EXPECT_EQ(changed.count(), 0);
}

TEST(MenuCommandsTest, ShortcutsUseCtrlAndKeepTheDesktopsOwn)
{
    EXPECT_EQ(MenuCommands::shortcutOf(MenuCommands::quit), QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(MenuCommands::shortcutOf(MenuCommands::nextStation), QStringLiteral("Ctrl+]"));
    EXPECT_EQ(MenuCommands::shortcutOf(MenuCommands::previousStation), QStringLiteral("Ctrl+["));
    EXPECT_EQ(MenuCommands::shortcutOf(MenuCommands::eventLog), QStringLiteral("Ctrl+Shift+L"));
    EXPECT_EQ(MenuCommands::shortcutOf(MenuCommands::openURL), QStringLiteral("Ctrl+L"));
    EXPECT_EQ(MenuCommands::shortcutOf(MenuCommands::newStation), QStringLiteral("Ctrl+N"));
    // Relies on the enum's order: it covers the values from about up to, but not including,
    // separator, so a new command must stand between them to be checked. Many Linux desktops lock
    // the screen with this combination.
    for (int c = MenuCommands::about; c < MenuCommands::separator; ++c)
        EXPECT_FALSE(MenuCommands::shortcutOf(MenuCommands::Command(c)).startsWith(QStringLiteral("Ctrl+Alt+L")));
}

TEST(MenuCommandsTest, SheetsAndWindowsFromTheMenus)
{
    Harness h;
    MenuCommands commands;
    commands.setModel(h.model.get());
    QSignalSpy log(&commands, &MenuCommands::eventLogRequested);
    QSignalSpy window(&commands, &MenuCommands::mainWindowRequested);

    EXPECT_TRUE(commands.trigger(MenuCommands::openURL));
    // An assertion that stops the test, because the next line dereferences the sheet.
    ASSERT_TRUE(h.model->navigation()->sheet());
    EXPECT_EQ(h.model->navigation()->sheet()->kind(), AppSheet::openURL);
    // Triggered while the first sheet is still open: the new sheet takes its place.
    EXPECT_TRUE(commands.trigger(MenuCommands::newStation));
    EXPECT_EQ(h.model->navigation()->sheet()->kind(), AppSheet::stationEditor);
    // Counts both sheet commands, each of which asks for the main window once.
    EXPECT_EQ(window.count(), 2);
    // The log is requested by a signal of its own and not through the navigation's sheet.
    EXPECT_TRUE(commands.trigger(MenuCommands::eventLog));
    EXPECT_EQ(log.count(), 1);
    // The harness has no track, so this command is shown but disabled, as in copyWithoutTrack.
    EXPECT_FALSE(commands.trigger(MenuCommands::copyTrack)) << "a disabled command does nothing";
    // A value of the same enum that stands for no action, so triggering it reports false.
    EXPECT_FALSE(commands.trigger(MenuCommands::separator));
}

// The menus' texts come from the program's one translation context, so the English interface
// shows them in English.
TEST(MenuTexts, FollowTheInterfaceLanguage)
{
    // Every English file, as the program loads them: the menu bar's titles are title-cased, the
    // same words elsewhere are not, whichever file loads first.
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    // 90 minutes split into 1 hour and 30 minutes. The locale is passed in, so the result does not
    // hang on the machine's own.
    EXPECT_EQ(SleepTimerChoices::title(90, QLocale(QLocale::English)), QStringLiteral("1 h 30 min"));
    EXPECT_EQ(OutputChoices::systemTitle(std::nullopt), QStringLiteral("As in the system"));
    EXPECT_EQ(EqualizerChoices::entries(false, QStringLiteral("flat")).first().title, QStringLiteral("Off"));
    // Titles must be available without a model, hence the null pointer.
    EXPECT_EQ(MenuCommands::stateOf(MenuCommands::sleepTimer, nullptr).title, QStringLiteral("Sleep Timer"));
    EXPECT_EQ(NowPlayingText::sleepSummary(SleepTimer()), QStringLiteral("Sleep timer"));
    EXPECT_EQ(MenuCommands::stateOf(MenuCommands::copyTrack, nullptr).title, QStringLiteral("Copy Track Title"));
    // The Ukrainian source text is the lookup key. Qt returns the key itself when it finds no
    // translation, so rewording it in the code without updating the translations would show
    // Ukrainian here.
    EXPECT_EQ(QCoreApplication::translate("PlayerBar", "Скопіювати назву треку"), QStringLiteral("Copy track title"));
    Library library;
    (void)library.addFolder(QStringLiteral("Вечір"));
    Station station;
    station.id = QStringLiteral("ua.promin");
    // The position is fixed: an entry added before this one shifts the index.
    EXPECT_EQ(StationMenuItems::entries(station, library).at(2), QStringLiteral("Add to Folder"));
    // The language is set for the whole process, and the table above expects Ukrainian titles, so
    // leaving English installed would break tests that run later.
    EXPECT_TRUE(Localization::install(QStringLiteral("uk")));
    // The same call gave the English title above, so the text is looked up on each call and not
    // kept from the first.
    EXPECT_EQ(MenuCommands::stateOf(MenuCommands::sleepTimer, nullptr).title, QStringLiteral("Таймер сну"));
}

} // namespace
