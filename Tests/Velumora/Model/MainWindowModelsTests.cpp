// The main window's C++ view models over the real model: the sidebar's fixed rows, the detail
// pane's routing, the menu commands' titles and enabled states, and the window facts.
#include "MainWindowFixture.h"

#include "Support/QtPrinters.h"
#include "Velumora/App/Shell/MenuCommands.h"
#include "Velumora/Model/ViewModels/DetailRoute.h"
#include "Velumora/Model/ViewModels/MainViewModel.h"
#include "Velumora/Model/ViewModels/SidebarModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using MainWindowFixture::Harness;

// Finds the first row of a kind, passing over headers, and gives -1 when there is none. Only the
// kind is compared, so it can't tell two countries or two genres apart.
int rowOf(SidebarItem::Kind kind)
{
    const auto &rows = SidebarModel::rows();
    for (int i = 0; i < rows.size(); ++i)
        if (!rows.at(i).isHeader && rows.at(i).item.kind() == kind)
            return i;
    return -1;
}

// Collects every highlighted row instead of stopping at the first, so comparing with a one-element
// list also catches a second highlight left behind.
QList<int> selectedRows(const SidebarModel &sidebar)
{
    QList<int> rows;
    for (int i = 0; i < sidebar.rowCount(); ++i)
        if (sidebar.data(sidebar.index(i), SidebarModel::SelectedRole).toBool())
            rows.append(i);
    return rows;
}

TEST(SidebarModelTest, ListsThePlacesTheCatalogHeaderAndTheCatalogRows)
{
    // No model is set here: the rows and their texts are fixed and can be read without one.
    SidebarModel sidebar;
    // Fatal, because the loop below pairs each row with the title at the same position and row 5
    // and row 6 are read by number.
    ASSERT_EQ(sidebar.rowCount(), 10);
    const QStringList titles = {"Головна", "Улюблені", "Історія", "Статистика", "Записи", "Каталог", "Україна", "Жанри", "Країни", "Увесь світ"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(sidebar.data(sidebar.index(i), SidebarModel::TitleRole).toString(), titles.at(i));
    EXPECT_TRUE(sidebar.data(sidebar.index(5), SidebarModel::IsHeaderRole).toBool());
    EXPECT_EQ(sidebar.data(sidebar.index(6), SidebarModel::FlagRole).toString(), QStringLiteral("🇺🇦"));
    EXPECT_TRUE(sidebar.data(sidebar.index(6), SidebarModel::SymbolRole).toString().isEmpty()) << "the flag stands instead of a symbol";
    EXPECT_EQ(SidebarModel::rows().at(6).item, SidebarItem::countryItem(QStringLiteral("UA")));
}

TEST(SidebarModelTest, HighlightsTheSelectionOnlyWithoutASearch)
{
    Harness h;
    SidebarModel sidebar;
    // The sidebar follows the navigation from here on; each later change to the selection or the
    // search text reaches it through the model.
    sidebar.setModel(h.model.get());
    EXPECT_EQ(selectedRows(sidebar), QList<int> {rowOf(SidebarItem::home)});

    h.model->navigation()->setSelection(std::nullopt);
    EXPECT_EQ(selectedRows(sidebar), QList<int> {rowOf(SidebarItem::home)}) << "no selection counts as home";

    // Made only now, so the count covers the search alone and not the changes before it.
    QSignalSpy changed(&sidebar, &QAbstractItemModel::dataChanged);
    // Home loses its highlight and is the one row whose data changes. The detail pane judges the
    // same text differently: blanks there leave the selected screen in place, as the
    // blanksAreNoSearch case shows.
    h.model->navigation()->setSearchText(QStringLiteral("  "));
    EXPECT_TRUE(selectedRows(sidebar).isEmpty()) << "blanks are a search for the highlight";
    EXPECT_EQ(changed.count(), 1) << "only the row that changed is announced";

    // The search text is still set, so the new selection is stored but no row lights up.
    h.model->navigation()->setSelection(SidebarItem::history);
    EXPECT_TRUE(selectedRows(sidebar).isEmpty());
    // One click does two things: it selects the row's place and empties the search text, and only
    // together do they bring the highlight back.
    sidebar.activate(rowOf(SidebarItem::history));
    EXPECT_EQ(h.model->navigation()->searchText(), QString()) << "a click clears the search";
    EXPECT_EQ(selectedRows(sidebar), QList<int> {rowOf(SidebarItem::history)});

    // Row 6 carries a country item, so the selection holds the code UA as well as the kind.
    sidebar.activate(6);
    EXPECT_EQ(h.model->navigation()->selection(), std::optional<SidebarItem>(SidebarItem::countryItem(QStringLiteral("UA"))));
    sidebar.activate(5); // the header selects nothing
    EXPECT_EQ(h.model->navigation()->selection(), std::optional<SidebarItem>(SidebarItem::countryItem(QStringLiteral("UA"))));
}

// One input and the expected route. A null title means the title isn't checked, and the count is 0
// for the screens that list no catalog stations.
struct RouteCase {
    const char *name;
    QString search;
    std::optional<SidebarItem> selection;
    DetailRoute::Screen screen;
    QString title;
    qsizetype count;
};

class DetailRouting : public testing::TestWithParam<RouteCase> {};

TEST_P(DetailRouting, ChoosesTheScreen)
{
    const RouteCase &c = GetParam();
    // The static function works from the search text, the selection and a catalog alone, so these
    // cases need no model, library or signals.
    const auto route = DetailRoute::route(c.search, c.selection, MainWindowFixture::catalog());
    EXPECT_EQ(route.screen, c.screen);
    // Tests for null and not for empty, so a case could still demand an empty title.
    if (!c.title.isNull()) {
        EXPECT_EQ(route.title, c.title);
    }
    EXPECT_EQ(route.count, c.count);
}

// No folder has this id. Routing is given no library to look it up in, so it can only pass the
// folder on to its screen.
const QUuid goneFolder = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));

// A real search wins over the selection, but spaces and tabs alone don't count as one, while a
// line break does. Counts come from the four-station catalog: three stations are in UA, one is
// tagged jazz, none polka. The code "pl" finds the station stored under "PL", so case doesn't
// matter. XZ has no region name, so the code itself becomes the title. The last argument names
// each test after its case, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetailRouting,
    testing::Values(RouteCase {"noSelectionIsHome", {}, std::nullopt, DetailRoute::Home, {}, 0},
                    RouteCase {"blanksAreNoSearch", QStringLiteral(" \t "), SidebarItem::history, DetailRoute::History, {}, 0},
                    RouteCase {"aLineBreakIsASearch", QStringLiteral("\n"), SidebarItem::history, DetailRoute::Search, QStringLiteral("Пошук"), 0},
                    RouteCase {"wordInBlanksSearches", QStringLiteral(" джаз "), SidebarItem::history, DetailRoute::Search, QStringLiteral("Пошук"), 0},
                    RouteCase {"favorites", {}, SidebarItem::favorites, DetailRoute::Favorites, {}, 0},
                    RouteCase {"statistics", {}, SidebarItem::statistics, DetailRoute::Statistics, {}, 0},
                    RouteCase {"recordings", {}, SidebarItem::recordings, DetailRoute::Recordings, {}, 0},
                    RouteCase {"genres", {}, SidebarItem::genres, DetailRoute::Genres, {}, 0},
                    RouteCase {"countries", {}, SidebarItem::countries, DetailRoute::Countries, {}, 0},
                    RouteCase {"world", {}, SidebarItem::worldSearch, DetailRoute::WorldSearch, {}, 0},
                    RouteCase {"deletedFolderStillRoutes", {}, SidebarItem::folderItem(goneFolder), DetailRoute::Folder, {}, 0},
                    RouteCase {"genreCountsItsStations", {}, SidebarItem::genreItem(QStringLiteral("jazz")), DetailRoute::StationGrid, {}, 1},
                    RouteCase {"unknownGenreCountsNone", {}, SidebarItem::genreItem(QStringLiteral("polka")), DetailRoute::StationGrid, {}, 0},
                    RouteCase {"countryUA", {}, SidebarItem::countryItem(QStringLiteral("UA")), DetailRoute::StationGrid, {}, 3},
                    RouteCase {"lowerCaseCountry", {}, SidebarItem::countryItem(QStringLiteral("pl")), DetailRoute::StationGrid, {}, 1},
                    RouteCase {"noRegionNameKeepsTheCode", {}, SidebarItem::countryItem(QStringLiteral("XZ")), DetailRoute::StationGrid,
                               QStringLiteral("XZ"), 0}),
    [](const testing::TestParamInfo<RouteCase> &info) { return std::string(info.param.name); });

// Two signals are told apart here: routeChanged says that the screen or its data differ,
// identityChanged that the pane must be built anew. A search fires only the first.
TEST(DetailRouteTest, RebuildsOnANewSelectionNotOnASearch)
{
    Harness h;
    DetailRoute route;
    // The model is set before the spies are made, so the first route isn't counted.
    route.setModel(h.model.get());
    QSignalSpy identity(&route, &DetailRoute::identityChanged);
    QSignalSpy routed(&route, &DetailRoute::routeChanged);

    h.model->navigation()->setSearchText(QStringLiteral("джаз"));
    EXPECT_EQ(route.screen(), DetailRoute::Search);
    EXPECT_EQ(identity.count(), 0) << "a search keeps the identity";
    EXPECT_EQ(routed.count(), 1);

    QList<QString> order;
    QObject::connect(&route, &DetailRoute::routeChanged, [&] { order.append(QStringLiteral("route")); });
    std::optional<DetailRoute::Screen> screenAtIdentity;
    // Reads the screen inside the handler, because a listener rebuilding at that moment would use
    // it; a check after the call would miss a route that was updated too late.
    QObject::connect(&route, &DetailRoute::identityChanged, [&] {
        order.append(QStringLiteral("identity"));
        screenAtIdentity = route.screen();
    });
    // Leaving the search changes the route too and would add an entry to the list, so the list is
    // emptied before the step under test.
    h.model->navigation()->setSearchText(QString());
    order.clear();
    h.model->navigation()->setSelection(SidebarItem::favorites);
    // Selecting favourites gives exactly one signal of each sort, the route first.
    EXPECT_EQ(order, (QList<QString> {QStringLiteral("route"), QStringLiteral("identity")}));
    EXPECT_EQ(screenAtIdentity, DetailRoute::Favorites) << "the new route is there when the identity changes";
    h.model->navigation()->setSelection(std::nullopt);
    // The spy has counted since before the search: one for home to favourites, one for favourites
    // to no selection.
    EXPECT_EQ(identity.count(), 2) << "absent and home are different identities";
    h.model->navigation()->setSelection(SidebarItem::genreItem(QStringLiteral("jazz")));
    h.model->navigation()->setSelection(SidebarItem::genreItem(QStringLiteral("rock")));
    // Both genres use the station grid, so the identity has to depend on the selected item and not
    // just on the screen. Selecting jazz makes three, rock four.
    EXPECT_EQ(identity.count(), 4) << "one genre to another builds a new screen";
}

// Each command's shown and enabled state in one model state.
struct MenuCase {
    const char *name;
    // Brings a fresh model into the state under test; it runs after the menu has been attached to
    // that model.
    std::function<void(AppModel &)> prepare;
    MenuCommands::Command command;
    bool shown;
    bool enabled;
    // Empty means that the title isn't checked.
    QString title;
};

class MenuStates : public testing::TestWithParam<MenuCase> {};

// A station that is also in the harness's library, so the favourite command offers to remove it.
// The id must exist in the fixed catalog, as the lookup result is dereferenced; the copy outlives
// the temporary catalog.
Station current()
{
    return *MainWindowFixture::catalog().station(QStringLiteral("ua.promin"));
}
// In the catalog but not in the library, so the favourite command offers to add it.
Station stranger()
{
    return *MainWindowFixture::catalog().station(QStringLiteral("pl.trojka"));
}

// Each state is checked by two ways: computed afresh by stateOf, and read from the list model's
// roles. The two must agree.
TEST_P(MenuStates, FollowTheModel)
{
    const MenuCase &c = GetParam();
    Harness h;
    MenuCommands commands;
    // Attached before the state is prepared, so the list can't simply read the finished state
    // once; it has to follow the model's changes.
    commands.setModel(h.model.get());
    c.prepare(*h.model);
    const auto state = MenuCommands::stateOf(c.command, h.model.get());
    EXPECT_EQ(state.shown, c.shown);
    EXPECT_EQ(state.enabled, c.enabled);
    // A command counts as enabled only if it is also shown, so a hidden one can't be run.
    EXPECT_EQ(commands.isEnabled(c.command), c.shown && c.enabled);
    if (!c.title.isEmpty()) {
        EXPECT_EQ(state.title, c.title);
    }

    // The list model announces the same state.
    for (int row = 0; row < commands.rowCount(); ++row) {
        const QModelIndex at = commands.index(row);
        // Rows are found by their command, so the test doesn't depend on the order of the menu.
        if (commands.data(at, MenuCommands::CommandRole).toInt() != int(c.command))
            continue;
        EXPECT_EQ(commands.data(at, MenuCommands::EnabledRole).toBool(), c.enabled);
        EXPECT_EQ(commands.data(at, MenuCommands::ShownRole).toBool(), c.shown);
        if (!c.title.isEmpty()) {
            EXPECT_EQ(commands.data(at, MenuCommands::TitleRole).toString(), c.title);
        }
    }
}

// For cases that use the harness as it starts: no current station, a filled library and two
// featured stations.
auto nothing = [](AppModel &) {};

// Play shows the pause title while connecting as well as playing, and the listen title when
// paused. With no current station it is still enabled, as the catalog has featured stations. An
// empty library disables next and previous but not random. Favourite is hidden without a station,
// whereas copy, record and save song stay visible and are only disabled. Recognition is enabled
// while connecting or buffering, and disabled when paused or failed.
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
                      // The status is set directly, so no real recording runs; the flag alone
                      // turns the record command's title into the stop one.
                      Recorder::Status s;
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
                      // Station, playing state and track title are all set, and no recording is
                      // on; this is the case in which saving a song is enabled.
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
    // The catalog is built with no featured stations, so play has nothing to start until a station
    // is current.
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
    // Made after the model is attached, so filling the list for the first time isn't counted.
    QSignalSpy changed(&commands, &QAbstractItemModel::dataChanged);
    h.model->player()->setCurrentStation(current());
    // The shown favourite item and record, which a station enables; save song waits for a title.
    EXPECT_EQ(changed.count(), 2);
    // Starts the count again, so that the next check covers the log lines alone. No command's
    // state depends on them, so no row may be announced.
    changed.clear();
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
    // Walks the commands by number from about up to, but not including, separator, so a new
    // command is covered only if it is placed between the two. Ctrl+Alt+L locks the screen on many
    // Linux desktops and has to stay free.
    for (int c = MenuCommands::about; c < MenuCommands::separator; ++c)
        EXPECT_FALSE(MenuCommands::shortcutOf(MenuCommands::Command(c)).startsWith(QStringLiteral("Ctrl+Alt+L")));
}

TEST(MenuCommandsTest, SheetsAndWindowsFromTheMenus)
{
    Harness h;
    MenuCommands commands;
    commands.setModel(h.model.get());
    // The menu opens no window itself: it emits a signal for the log and for the main window,
    // while sheets are set on the navigation.
    QSignalSpy log(&commands, &MenuCommands::eventLogRequested);
    QSignalSpy window(&commands, &MenuCommands::mainWindowRequested);

    EXPECT_TRUE(commands.trigger(MenuCommands::openURL));
    // Fatal, because the next line dereferences the sheet.
    ASSERT_TRUE(h.model->navigation()->sheet());
    EXPECT_EQ(h.model->navigation()->sheet()->kind(), AppSheet::openURL);
    // The first sheet is still set; the new command replaces it without closing it first.
    EXPECT_TRUE(commands.trigger(MenuCommands::newStation));
    EXPECT_EQ(h.model->navigation()->sheet()->kind(), AppSheet::stationEditor);
    // One request from each of the two commands, since a sheet needs the main window to appear in.
    EXPECT_EQ(window.count(), 2);
    EXPECT_TRUE(commands.trigger(MenuCommands::eventLog));
    EXPECT_EQ(log.count(), 1);
    // The harness has no track, so copying is disabled; trigger then returns false to say that
    // nothing ran.
    EXPECT_FALSE(commands.trigger(MenuCommands::copyTrack)) << "a disabled command does nothing";
    EXPECT_FALSE(commands.trigger(MenuCommands::separator));
}

// A removal has two steps: the navigation holds the pending station, and the view model either
// drops it or carries it out. Both ways must leave nothing pending, or the question would stay
// open.
TEST(MainViewModelTest, ConfirmsRemovalOfExactlyThePendingStation)
{
    Harness h;
    MainViewModel view;
    view.setModel(h.model.get());
    // The own station exists only in the library, not in the catalog, so its data is taken from
    // the library's tree.
    const Station own = h.model->library()->tree().stations.value(MainWindowFixture::ownID);
    h.model->navigation()->setPendingRemoval(own);
    EXPECT_TRUE(view.hasPendingRemoval());
    EXPECT_EQ(view.pendingRemovalTitle(), QStringLiteral("Видалити «Моя хвиля»?"));
    // Cancelling clears the pending station and must leave the library as it was.
    view.cancelRemoval();
    EXPECT_FALSE(h.model->navigation()->pendingRemoval());
    EXPECT_TRUE(h.model->library()->tree().contains(MainWindowFixture::ownID));

    // Set again because cancelling cleared it; confirming acts on whatever is pending at that
    // moment.
    h.model->navigation()->setPendingRemoval(own);
    view.confirmRemoval();
    EXPECT_FALSE(h.model->navigation()->pendingRemoval());
    EXPECT_FALSE(h.model->library()->tree().contains(MainWindowFixture::ownID));
    EXPECT_TRUE(h.model->library()->tree().contains(QStringLiteral("ua.promin")));
    view.confirmRemoval(); // nothing pending: nothing happens
    // The library starts with four stations, counting the one inside the folder. Removing the own
    // one leaves three, and the second confirmation takes away no more.
    EXPECT_EQ(h.model->library()->tree().stationIDs().size(), 3);
}

} // namespace
