// The main window's C++ view models over the real model: the sidebar's fixed rows, the detail
// pane's routing, and the window facts.
#include "MainWindowFixture.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/ViewModels/DetailRoute.h"
#include "Velumora/Model/ViewModels/MainViewModel.h"
#include "Velumora/Model/ViewModels/SidebarModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using MainWindowFixture::Harness;

int rowOf(SidebarItem::Kind kind)
{
    const auto &rows = SidebarModel::rows();
    for (int i = 0; i < rows.size(); ++i)
        if (!rows.at(i).isHeader && rows.at(i).item.kind() == kind)
            return i;
    return -1;
}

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
    SidebarModel sidebar;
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
    sidebar.setModel(h.model.get());
    EXPECT_EQ(selectedRows(sidebar), QList<int> {rowOf(SidebarItem::home)});

    h.model->navigation()->setSelection(std::nullopt);
    EXPECT_EQ(selectedRows(sidebar), QList<int> {rowOf(SidebarItem::home)}) << "no selection counts as home";

    QSignalSpy changed(&sidebar, &QAbstractItemModel::dataChanged);
    h.model->navigation()->setSearchText(QStringLiteral("  "));
    EXPECT_TRUE(selectedRows(sidebar).isEmpty()) << "blanks are a search for the highlight";
    EXPECT_EQ(changed.count(), 1) << "only the row that changed is announced";

    h.model->navigation()->setSelection(SidebarItem::history);
    EXPECT_TRUE(selectedRows(sidebar).isEmpty());
    sidebar.activate(rowOf(SidebarItem::history));
    EXPECT_EQ(h.model->navigation()->searchText(), QString()) << "a click clears the search";
    EXPECT_EQ(selectedRows(sidebar), QList<int> {rowOf(SidebarItem::history)});

    sidebar.activate(6);
    EXPECT_EQ(h.model->navigation()->selection(), std::optional<SidebarItem>(SidebarItem::countryItem(QStringLiteral("UA"))));
    sidebar.activate(5); // the header selects nothing
    EXPECT_EQ(h.model->navigation()->selection(), std::optional<SidebarItem>(SidebarItem::countryItem(QStringLiteral("UA"))));
}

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
    const auto route = DetailRoute::route(c.search, c.selection, MainWindowFixture::catalog());
    EXPECT_EQ(route.screen, c.screen);
    if (!c.title.isNull()) {
        EXPECT_EQ(route.title, c.title);
    }
    EXPECT_EQ(route.count, c.count);
}

const QUuid goneFolder = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));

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

TEST(DetailRouteTest, RebuildsOnANewSelectionNotOnASearch)
{
    Harness h;
    DetailRoute route;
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
    QObject::connect(&route, &DetailRoute::identityChanged, [&] {
        order.append(QStringLiteral("identity"));
        screenAtIdentity = route.screen();
    });
    h.model->navigation()->setSearchText(QString());
    order.clear();
    h.model->navigation()->setSelection(SidebarItem::favorites);
    EXPECT_EQ(order, (QList<QString> {QStringLiteral("route"), QStringLiteral("identity")}));
    EXPECT_EQ(screenAtIdentity, DetailRoute::Favorites) << "the new route is there when the identity changes";
    h.model->navigation()->setSelection(std::nullopt);
    EXPECT_EQ(identity.count(), 2) << "absent and home are different identities";
    h.model->navigation()->setSelection(SidebarItem::genreItem(QStringLiteral("jazz")));
    h.model->navigation()->setSelection(SidebarItem::genreItem(QStringLiteral("rock")));
    EXPECT_EQ(identity.count(), 4) << "one genre to another builds a new screen";
}

TEST(MainViewModelTest, ConfirmsRemovalOfExactlyThePendingStation)
{
    Harness h;
    MainViewModel view;
    view.setModel(h.model.get());
    const Station own = h.model->library()->tree().stations.value(MainWindowFixture::ownID);
    h.model->navigation()->setPendingRemoval(own);
    EXPECT_TRUE(view.hasPendingRemoval());
    EXPECT_EQ(view.pendingRemovalTitle(), QStringLiteral("Видалити «Моя хвиля»?"));
    view.cancelRemoval();
    EXPECT_FALSE(h.model->navigation()->pendingRemoval());
    EXPECT_TRUE(h.model->library()->tree().contains(MainWindowFixture::ownID));

    h.model->navigation()->setPendingRemoval(own);
    view.confirmRemoval();
    EXPECT_FALSE(h.model->navigation()->pendingRemoval());
    EXPECT_FALSE(h.model->library()->tree().contains(MainWindowFixture::ownID));
    EXPECT_TRUE(h.model->library()->tree().contains(QStringLiteral("ua.promin")));
    view.confirmRemoval(); // nothing pending: nothing happens
    EXPECT_EQ(h.model->library()->tree().stationIDs().size(), 3);
}

} // namespace
