// The browse screens driven as a user drives them, on a real X server over the real model with a
// fake engine: a double click on a card, a card's menu filing the station into a folder, a genre
// tile opening its grid, the filter bar's menus and reset, the now-playing card's buttons; and the
// screenshots of home, a genre's grid, the countries and the search results with the filter bar,
// light and dark.
#include "Support/Screenshot.h"
#include "Velumora/Model/ModelFakes.h"

#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/ViewModels/StationGridModel.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

VELUMORA_USES_X_DISPLAY();

namespace {

// 30 stations: 24 named "Радіо …" in Ukraine, Poland, Germany and the United States, two of
// them featured, with six genres and four bit rates; a few more abroad and one without a country.
StationCatalog catalog()
{
    // The three arrays are read with one index, so names and countries must stay 24 long and in
    // step. The position is also the station's id: tests rely on radio.0 to radio.11 being
    // Ukrainian and radio.12 to radio.15 Polish.
    const char *names[] = {"Промінь", "Культура", "Рокс", "Хіт", "Джаз", "Класика", "Ретро", "Мелодія", "Київ", "Львів", "Одеса", "Дніпро",
                           "Трійка", "Złote", "Nowy Świat", "Eska", "Bayern", "Eins", "Fritz", "Jazz", "Paradise", "Swiss", "KEXP", "Nights"};
    const char *countries[] = {"UA", "UA", "UA", "UA", "UA", "UA", "UA", "UA", "UA", "UA", "UA", "UA",
                               "PL", "PL", "PL", "PL", "DE", "DE", "DE", "DE", "US", "US", "US", "US"};
    // Genres go round by index, so rock is radio.2, 8, 14 and 20, and jazz is radio.3, 9, 15 and
    // 21. Reordering this list breaks the tests that look for cards by id.
    const char *tags[] = {"pop", "classical", "rock", "jazz", "news", "ambient"};
    const qint64 rates[] = {64, 128, 192, 320};
    QList<Station> stations;
    for (int i = 0; i < 24; ++i) {
        Station s;
        s.id = QStringLiteral("radio.%1").arg(i);
        s.name = QStringLiteral("Радіо ") + QString::fromUtf8(names[i]);
        // A loopback address, so even a stream that was opened would not leave the machine.
        s.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/") + s.id)};
        s.countryCode = QString::fromLatin1(countries[i]);
        s.tags = {QString::fromLatin1(tags[i % 6])};
        s.bitrate = rates[i % 4];
        // One featured station in Ukraine and one in Poland. The first of them, radio.0, is what
        // the home screen recommends before anything has played.
        s.featured = i == 0 || i == 12;
        stations << s;
    }
    // None of these names contains "Радіо", so a search for that word finds exactly the 24
    // stations above.
    const char *others[][3] = {{"fr.fip", "FIP", "FR"}, {"fr.inter", "France Inter", "FR"}, {"gb.bbc", "BBC World Service", "GB"},
                               {"jp.ambient", "Tokyo Ambient", "JP"}, {"ca.cbc", "CBC Music", "CA"}, {"nowhere", "Pirate Waves", ""}};
    for (int i = 0; i < 6; ++i) {
        Station s;
        s.id = QString::fromLatin1(others[i][0]);
        s.name = QString::fromUtf8(others[i][1]);
        s.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/") + s.id)};
        // An empty third field leaves the country unset, which makes the last station the one
        // without a country.
        if (others[i][2][0])
            s.countryCode = QString::fromLatin1(others[i][2]);
        // Shifted by two, so FIP is rock and France Inter jazz. Those two genres thus reach beyond
        // the "Радіо" stations.
        s.tags = {QString::fromLatin1(tags[(i + 2) % 6])};
        s.bitrate = 128;
        stations << s;
    }
    return StationCatalog(1, stations);
}

// Builds a fresh model for each test but opens no window. A test first puts navigation and player
// where it wants them, then calls showWindow, and after that works through find, waitFor and
// click.
class BrowseViews : public testing::Test {
protected:
    void SetUp() override
    {
        // Once a process, before any view.
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Fusion"));
            return true;
        }();
        (void)styled;
        // The shared instance now points at a member of this fixture, so TearDown must clear it
        // before the member goes.
        Appearance::setInstance(&appearance);
        appearance.setOwnReduceMotion(true);
        // Kept because showWindow replaces the palette of the whole application. It is both the
        // base for the light and dark ones and what TearDown puts back.
        palette = QGuiApplication::palette();
        // The program names countries in its interface language.
        QLocale::setDefault(QLocale(QStringLiteral("uk_UA")));
        AppModel::Services services;
        // The same fake is handed out whatever the argument, so a test can read from the fixture
        // what the model asked of its recorder.
        services.makeRecorder = [this](bool) { return recorder; };
        model = std::make_unique<AppModel>(catalog(), settings.suite(), engine, nullptr, services);
        Library library;
        library.add(QStringLiteral("radio.2"));
        // The library starts with radio.2 at the top, a folder and a second folder inside it. Both
        // ids are kept because the names of the folder menu's items contain them.
        evening = library.addFolder(QStringLiteral("Вечір"));
        late = library.addFolder(QStringLiteral("Пізно"), evening);
        model->library()->setTree(library);
    }
    void TearDown() override
    {
        // The window goes first, while the model and the appearance it shows are still there.
        view.reset();
        QGuiApplication::setPalette(palette);
        QLocale::setDefault(QLocale::system());
        Appearance::setInstance(nullptr);
    }

    // Opens the main window over the model and returns once it has been drawn. Its assertions end
    // this function alone, so tests call it inside ASSERT_NO_FATAL_FAILURE to stop as well.
    void showWindow(bool dark = false, int width = 1180)
    {
        // Worked out from the saved palette, not the current one, so the result does not depend on
        // what was set before.
        QGuiApplication::setPalette(Appearance::palette(dark, palette));
        view = std::make_unique<ScreenshotView>(QSize(width, 780));
        ViewSetup::prepare(view->engine());
        const auto loaded = view->load(QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/MainWindow.qml")),
                                       {{QStringLiteral("model"), QVariant::fromValue(model.get())}});
        ASSERT_TRUE(loaded) << loaded.error();
        window = &view->window();
        // Repeated after loading, so that the tested width holds whatever size the loaded window
        // set for itself.
        window->resize(width, 780);
        const auto drawn = Screenshot::grab(*window, 5000);
        ASSERT_TRUE(drawn) << drawn.error();
    }
    QQuickItem *find(const QString &name) { return Screenshot::findItem(window, name); }
    // Looks again and again for up to three seconds until the item is there, visible and has a
    // height. When the time runs out it returns the last thing found, so the result is null if
    // there is no such item but may also be one that is still hidden.
    QQuickItem *waitFor(const QString &name)
    {
        QQuickItem *item = nullptr;
        (void)QTest::qWaitFor([&] { return (item = find(name)) && item->isVisible() && item->height() > 0; }, 3000);
        return item;
    }
    // Clicks the item's centre. A null item fails the test here and sends no click, but the
    // calling test goes on unless it checks for a fatal failure.
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_TRUE(item);
        QTest::mouseClick(window, button, Qt::NoModifier, Screenshot::centreInWindow(item));
    }
    // Found by its type, not by name. It is null while no station grid exists, so tests assert it
    // before use.
    StationGridModel *grid() { return window->findChild<StationGridModel *>(); }

    // Members are destroyed in reverse order, so the view goes before the model, and the model
    // before the recorder, the engine and the settings it was built with.
    Appearance appearance {nullptr};
    QPalette palette;
    SettingsFile settings;
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>();
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::unique_ptr<AppModel> model;
    QUuid evening, late;
    std::unique_ptr<ScreenshotView> view;
    // Belongs to the view and is not valid once the view has been reset.
    QQuickWindow *window = nullptr;
};

// A double click is two clicks in a row, and a card that reacted to each would start the station
// and then pause it. One play and no stop on the fake engine rule that out.
TEST_F(BrowseViews, ADoubleClickOnACardPlaysItOnce)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    model->navigation()->setSelection(SidebarItem::genreItem(QStringLiteral("rock")));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    QQuickItem *card = waitFor(QStringLiteral("stationCard-radio.8"));
    ASSERT_TRUE(card);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, card->mapToScene(QPointF(60, 60)).toPoint());
    QCoreApplication::processEvents();
    ASSERT_EQ(engine->played.size(), 1);
    EXPECT_EQ(engine->played.first().id, QStringLiteral("radio.8"));
    EXPECT_EQ(model->player()->state(), PlaybackState(PlaybackState::connecting)) << "the second click did not pause it";
    EXPECT_EQ(engine->stops, 0);
}

// Walks the card's menu by mouse: right click, the folder submenu, then the nested folder.
// Poland's grid is chosen because radio.13 is one of its four stations.
TEST_F(BrowseViews, ACardsMenuFilesTheStationIntoAFolder)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    model->navigation()->setSelection(SidebarItem::countryItem(QStringLiteral("PL")));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    QQuickItem *card = waitFor(QStringLiteral("stationCard-radio.13"));
    ASSERT_TRUE(card);
    click(card, Qt::RightButton);
    QQuickItem *favourite = waitFor(QStringLiteral("favoriteItem"));
    ASSERT_TRUE(favourite);
    // The menu is reached from one of its items, and the folder submenu from the menu, through
    // their properties.
    QObject *menu = favourite->property("menu").value<QObject *>();
    ASSERT_TRUE(menu);
    QObject *folders = menu->property("folderMenu").value<QObject *>();
    ASSERT_TRUE(folders);
    ASSERT_NO_FATAL_FAILURE(click(Screenshot::itemOpening(menu, folders)));
    // The submenu's items can be clicked once it has opened fully, so the test waits for that and
    // not merely for the click to be sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders->property("opened").toBool(); }, 3000));
    QQuickItem *lateItem = waitFor(QStringLiteral("folderItem-") + late.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(lateItem);
    // The four spaces show the depth: this folder lies one level down, inside "Вечір".
    EXPECT_EQ(lateItem->property("text").toString(), QStringLiteral("    Пізно"));
    click(lateItem);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->library()->tree().contains(QStringLiteral("radio.13")); }, 3000));
    const std::optional<LibraryFolder> folder = model->library()->tree().folder(late);
    ASSERT_TRUE(folder);
    // Exactly one item: the station was filed once, and into the inner folder.
    ASSERT_EQ(folder->items.size(), 1);
    ASSERT_TRUE(folder->items.first().asStation());
    EXPECT_EQ(*folder->items.first().asStation(), QStringLiteral("radio.13"));
}

TEST_F(BrowseViews, AGenreTileOpensItsGrid)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(showWindow());
    QQuickItem *tile = waitFor(QStringLiteral("genreTile-jazz"));
    ASSERT_TRUE(tile) << "the home screen's genre tiles";
    // The scrolling item inside the routed screen. The tile's place is measured from its visible
    // top, so adding the current contentY gives the place in the content, and taking off 100
    // leaves the tile 100 below the top. A tile seen at 900 while nothing is scrolled needs a
    // contentY of 800.
    auto *flick = qobject_cast<QQuickItem *>(find(QStringLiteral("routedScreen"))->property("item").value<QObject *>());
    ASSERT_TRUE(flick);
    // Into view first, as a listener scrolls to it.
    flick->setProperty("contentY", tile->mapToItem(flick, QPointF(0, 0)).y() - 100 + flick->property("contentY").toReal());
    QCoreApplication::processEvents();
    click(tile);
    ASSERT_TRUE(model->navigation()->selection());
    EXPECT_EQ(*model->navigation()->selection(), SidebarItem::genreItem(QStringLiteral("jazz")));
    // The genre's grid: its catalog stations, and no other.
    ASSERT_TRUE(waitFor(QStringLiteral("stationCard-radio.3")));
    // Index 9 is jazz like 3, while 2 is rock. The wait for the first card comes before these
    // plain lookups, so the grid has been filled by then.
    EXPECT_TRUE(find(QStringLiteral("stationCard-radio.9")));
    EXPECT_FALSE(find(QStringLiteral("stationCard-radio.2")));
}

// The filter is set through the bar's own menu, has to survive a change of the query, and is then
// cleared with the reset button.
TEST_F(BrowseViews, TheFilterBarNarrowsTheSearchResultsAndItsResetClearsThem)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    model->navigation()->setSearchText(QStringLiteral("радіо"));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_TRUE(waitFor(QStringLiteral("filterBar")));
    ASSERT_TRUE(grid());
    EXPECT_EQ(grid()->totalCount(), 24);

    click(find(QStringLiteral("countryPicker")));
    QQuickItem *poland = waitFor(QStringLiteral("countryPicker-PL"));
    ASSERT_TRUE(poland);
    // The flag and the Ukrainian name depend on the default locale chosen in SetUp.
    EXPECT_EQ(poland->property("text").toString(), QStringLiteral("🇵🇱 Польща"));
    click(poland);
    // Poland has radio.12 to radio.15, so four of the 24 stay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->shownCount() == 4; }, 3000));
    QQuickItem *count = waitFor(QStringLiteral("shownCount"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->property("text").toString(), QStringLiteral("Показано 4 з 24"));
    EXPECT_FALSE(find(QStringLiteral("stationCard-radio.0"))) << "a Ukrainian station is filtered out";

    // A narrower query: fewer than 20 results, and the chosen country still in force and shown.
    model->navigation()->setSearchText(QStringLiteral("радіо е"));
    QCoreApplication::processEvents();
    EXPECT_LT(grid()->totalCount(), 20);
    // Changing the search text must not drop the chosen country.
    EXPECT_EQ(grid()->countryCode(), QStringLiteral("PL"));
    ASSERT_TRUE(waitFor(QStringLiteral("filterBar"))) << "a filter in force stays in sight";
    click(waitFor(QStringLiteral("resetFilters")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid()->hasCriteria(); }, 3000));
    // With no criteria left, everything the query finds is shown.
    EXPECT_EQ(grid()->shownCount(), grid()->totalCount());
}

// Follows one station through the card's buttons. The fake engine's lists of calls show what
// reached it, and the player's state what the listener would see.
TEST_F(BrowseViews, TheHeroButtonsPlayPauseAndRecord)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // Nothing played yet: the first featured station, recommended.
    QQuickItem *status = waitFor(QStringLiteral("heroStatus"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Рекомендуємо"));
    // The button exists in the window but stays hidden until something has been played.
    EXPECT_FALSE(find(QStringLiteral("heroRecord"))->isVisible());
    click(waitFor(QStringLiteral("heroPlay")));
    ASSERT_EQ(engine->played.size(), 1);
    EXPECT_EQ(engine->played.first().id, QStringLiteral("radio.0"));
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Підключення…"));

    // Pressed while still connecting, the button pauses, and the engine is told to stop.
    click(find(QStringLiteral("heroPlay")));
    EXPECT_EQ(model->player()->state(), PlaybackState(PlaybackState::paused));
    EXPECT_EQ(engine->stops, 1);
    click(find(QStringLiteral("heroPlay")));
    // Going on after a pause starts the stream anew, so the engine is asked to play a second time.
    EXPECT_EQ(engine->played.size(), 2);

    click(find(QStringLiteral("heroFavorite")));
    EXPECT_TRUE(model->library()->tree().contains(QStringLiteral("radio.0")));

    // Record starts the listener's recorder on the station.
    QQuickItem *record = waitFor(QStringLiteral("heroRecord"));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isEnabled());
    click(record);
    // Each start is recorded as a pair whose second half is the station.
    ASSERT_EQ(recorder->starts.size(), 1);
    EXPECT_EQ(recorder->starts.first().second.id, QStringLiteral("radio.0"));
}

// The grids at three window widths: a station grid (the search results), the genres and the
// countries show every column that fits, the station cards at the page's leading padding like the
// favourites page's, the tiles and country cards centred; no band wider than a column stays blank.
struct GridPage {
    const char *name;
    const char *grid; // the GridView's name
    // Cards are recognised by the start of their object names. The rest is the station's id, the
    // genre or the country code.
    const char *cardPrefix;
    // The least width a card may have and the space between two cards. Together they decide how
    // many columns must fit.
    double minimum;
    double gap;
    bool centred;
};

// GoogleTest finds this by the argument's type and uses it in messages in place of the raw bytes.
// It has to stay in the same namespace as GridPage.
void PrintTo(const GridPage &page, std::ostream *out)
{
    *out << page.name;
}

// Runs on the fixture above with a page and a window width as its parameter, and adds the
// measuring of a grid's first row.
class BrowseGrids : public BrowseViews, public testing::WithParamInterface<std::tuple<GridPage, int>> {
protected:
    // The left edges of the first row's cards, in the grid's coordinates, and their width.
    static QList<double> firstRow(QQuickItem *grid, const QString &prefix, double &width)
    {
        QList<QQuickItem *> cards;
        // A std::function and not auto, because the lambda has to call itself for the children.
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->isVisible() && item->objectName().startsWith(prefix))
                cards << item;
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(grid);
        // Higher than any real position, so the first card replaces it. With no cards the list
        // stays empty and the width untouched, which the caller takes as not ready yet.
        double top = 1e9;
        for (QQuickItem *card : std::as_const(cards))
            top = std::min(top, card->mapToItem(grid, QPointF(0, 0)).y());
        QList<double> lefts;
        for (QQuickItem *card : std::as_const(cards)) {
            const QPointF at = card->mapToItem(grid, QPointF(0, 0));
            // Cards within a pixel of the topmost one form the first row, which allows for
            // fractions in the layout.
            if (std::abs(at.y() - top) < 1) {
                lefts << at.x();
                width = card->width();
            }
        }
        // Child items need not come in the order of the columns, and the caller reads the first,
        // the last and the neighbours.
        std::sort(lefts.begin(), lefts.end());
        return lefts;
    }
};

TEST_P(BrowseGrids, ShowEveryColumnThatFits)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // Named, not bound: Clang 14 refuses a lambda that captures a structured binding.
    const GridPage &page = std::get<0>(GetParam());
    const int windowWidth = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(showWindow(false, windowWidth));
    const QString grid = QString::fromLatin1(page.grid);
    // The station grid is reached by searching, the other two through their entries in the
    // sidebar.
    if (grid == QStringLiteral("stationGrid"))
        model->navigation()->setSearchText(QStringLiteral("радіо"));
    else
        model->navigation()->setSelection(SidebarItem(grid == QStringLiteral("genreGrid") ? SidebarItem::genres : SidebarItem::countries));
    // Hides the fixture's member of the same name, so the screenshot below has to say this->view.
    QQuickItem *view = nullptr;
    QList<double> lefts;
    double cardWidth = 0;
    // Laid out at the new width: the grid as wide as the detail pane, its first row made.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view = find(grid);
        if (!view || !view->isVisible())
            return false;
        lefts = firstRow(view, QLatin1String(page.cardPrefix), cardWidth);
        // The grid's right edge must have reached the window's. Until then the cards may still
        // stand where an earlier width put them.
        return lefts.size() > 0 && std::abs(view->mapToScene(QPointF(view->width(), 0)).x() - windowWidth) < 1;
    }, 5000));
    const auto shot = this->view->take(QStringLiteral("Grid-%1-%2").arg(QLatin1String(page.name)).arg(windowWidth));
    ASSERT_TRUE(shot) << shot.error();
    // The padding is 28 on each side.
    const double content = view->width() - 56;
    // N columns take N cards and N − 1 gaps, so one more gap in the sum makes each column a card
    // and a gap wide. For the station grid 868 gives 890 / 178 = 5 columns, and one less gives 4.
    const int fits = int(std::floor((content + page.gap) / (page.minimum + page.gap)));
    const int cards = view->property("count").toInt();
    // With fewer cards than columns, all of them stand in the first row.
    EXPECT_EQ(lefts.size(), std::min(fits, cards)) << "grid " << view->width() << " wide";
    // A row the cards do not fill has its room on the right.
    if (cards < fits)
        return;
    const double right = lefts.last() + cardWidth;
    if (page.centred) {
        // Centred means that the room on the left equals the room on the right, give or take a
        // pixel and a half.
        EXPECT_NEAR(lefts.first(), view->width() - right, 1.5) << "centred";
    } else {
        // At the leading padding; a card narrower than its column sits in the column's middle.
        EXPECT_GE(lefts.first(), 28 - 0.5);
        // The card may stand up to 10 further in than the padding, plus half a unit for rounding.
        EXPECT_LE(lefts.first(), 28 + 10 + 0.5);
    }
    // No room left for another column: less than a card and a gap between the last card and the padding.
    EXPECT_LT(view->width() - 28 - right, page.minimum + page.gap);
    // Together with the check above this pins the number of columns from both sides: one fewer
    // leaves too much room, one more runs into the padding.
    EXPECT_GE(view->width() - 28 - right, -0.5) << "the cards stay inside the padding";
    // Even columns, at least a gap apart.
    for (qsizetype column = 1; column < lefts.size(); ++column) {
        // Every step from one column to the next is compared with the first step.
        EXPECT_NEAR(lefts.at(column) - lefts.at(column - 1), lefts.at(1) - lefts.at(0), 0.5) << "column " << column;
        // The step less the card's width is the space actually seen between two cards.
        EXPECT_GE(lefts.at(column) - lefts.at(column - 1) - cardWidth, page.gap - 0.5) << "column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, BrowseGrids,
                         testing::Combine(testing::Values(GridPage{"Stations", "stationGrid", "stationCard-", 156, 22, false},
                                                          GridPage{"Genres", "genreGrid", "genreTile-", 170, 14, true},
                                                          GridPage{"Countries", "countryGrid", "countryCard-", 200, 12, true}),
                                          testing::Values(900, 1180, 1600)),
                         [](const auto &info) {
                             // Gives test names such as Stations900. GoogleTest needs them unique
                             // and made of letters, digits and underscores, so a page's name must
                             // have no spaces.
                             return std::string(std::get<0>(info.param).name) + std::to_string(std::get<1>(info.param));
                         });

// At the main window's own width the search results show as many cards a row as the favourites page.
TEST_F(BrowseViews, TheStationGridShowsAsManyColumnsAsTheFavouritesPage)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // Adds radio.3 to radio.11, none of which is in the library yet, since SetUp put in radio.2
    // alone. That is more than enough to fill a first row of five.
    for (int i = 3; i < 12; ++i)
        model->library()->toggleFavorite(model->catalog().station(QStringLiteral("radio.%1").arg(i)).value());
    model->navigation()->setSelection(SidebarItem(SidebarItem::favorites));
    QQuickItem *favouriteCard = waitFor(QStringLiteral("stationCard-radio.4"));
    ASSERT_TRUE(favouriteCard);
    // Climbs from the card to the nearest ancestor with a columns property, which holds the
    // favourites page's own count. It ends at null if there is none.
    QQuickItem *section = favouriteCard;
    while (section && !section->property("columns").isValid())
        section = section->parentItem();
    ASSERT_TRUE(section);
    const int favourites = section->property("columns").toInt();
    EXPECT_EQ(favourites, 5) << "at 1180";

    model->navigation()->setSearchText(QStringLiteral("радіо"));
    QQuickItem *view = waitFor(QStringLiteral("stationGrid"));
    ASSERT_TRUE(view);
    // Columns are counted as different left edges: cards below one another share an edge, and the
    // set keeps it once.
    QSet<int> lefts;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        lefts.clear();
        for (int i = 0; i < 24; ++i)
            if (QQuickItem *card = find(QStringLiteral("stationCard-radio.%1").arg(i)); card && card->isVisible()) {
                const QPointF at = card->mapToItem(view, QPointF(0, 0));
                // Limits the count to cards starting in the upper part of the grid.
                if (at.y() < 400)
                    lefts.insert(int(at.x()));
            }
        return !lefts.isEmpty();
    }, 3000));
    EXPECT_EQ(lefts.size(), favourites);
}

// The parameter says whether the window is dark.
class BrowseScreenshots : public BrowseViews, public testing::WithParamInterface<bool> {};

TEST_P(BrowseScreenshots, Screens)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    const bool dark = GetParam();
    const QString kind = dark ? QStringLiteral("Dark") : QStringLiteral("Light");
    // Set directly on the player, so the now-playing card shows a playing station and its track
    // without the engine taking part.
    model->player()->setCurrentStation(model->catalog().station(QStringLiteral("radio.1")));
    model->player()->setState(PlaybackState::playing);
    model->player()->setTrack(TrackInfo{QStringLiteral("Валентин Сильвестров"), QStringLiteral("Тиха музика")});
    ASSERT_NO_FATAL_FAILURE(showWindow(dark));
    // The page's background in each mode, against which the card's colour is measured below.
    const QColor page = dark ? QColor(0x26, 0x27, 0x2b) : QColor(0xf7, 0xf7, 0xf9);
    // What the window has beyond its content is the menu bar's height. The crops below add it,
    // because a screenshot starts at the top of the window.
    const int menuBar = int(window->height() - window->contentItem()->height());

    ASSERT_TRUE(waitFor(QStringLiteral("hero")));
    auto home = view->take(QStringLiteral("Home-") + kind);
    ASSERT_TRUE(home) << home.error();
    EXPECT_FALSE(Screenshot::isBlank(*home));
    // The hero's card, in the station's deep hues, stands out from the page.
    QQuickItem *hero = find(QStringLiteral("hero"));
    const QRectF heroBox = hero->mapRectToScene(QRectF(0, 0, hero->width(), hero->height()));
    // The mean of a patch 100 × 30 near the card's top right. A card that was missing, or painted
    // like the page, would come out close to the page's colour.
    EXPECT_GT(Screenshot::distance(Screenshot::meanColor(*home, QRect(int(heroBox.right()) - 320, int(heroBox.y()) + 30, 100, 30)), page), 60);

    model->navigation()->setSelection(SidebarItem::genreItem(QStringLiteral("rock")));
    ASSERT_TRUE(waitFor(QStringLiteral("stationCard-radio.2")));
    auto genre = view->take(QStringLiteral("GenreGrid-") + kind);
    ASSERT_TRUE(genre) << genre.error();
    // Cropped to where the cards are, because the sidebar and the title alone would keep the whole
    // picture from being blank.
    EXPECT_FALSE(Screenshot::isBlank(genre->copy(QRect(262, menuBar + 130, 600, 200)))) << "the cards";

    model->navigation()->setSelection(SidebarItem(SidebarItem::countries));
    ASSERT_TRUE(waitFor(QStringLiteral("countryCard-UA")));
    auto countries = view->take(QStringLiteral("Countries-") + kind);
    ASSERT_TRUE(countries) << countries.error();
    EXPECT_FALSE(Screenshot::isBlank(countries->copy(QRect(262, menuBar + 110, 600, 80))));

    model->navigation()->setSearchText(QStringLiteral("радіо"));
    ASSERT_TRUE(waitFor(QStringLiteral("filterBar")));
    ASSERT_TRUE(grid());
    // Sets the filter on the model and not by mouse: the picture needs a filter in force, so that
    // the bar also shows its count.
    grid()->setGenre(QStringLiteral("rock"));
    ASSERT_TRUE(waitFor(QStringLiteral("shownCount")));
    auto search = view->take(QStringLiteral("SearchResults-") + kind);
    ASSERT_TRUE(search) << search.error();
    EXPECT_FALSE(Screenshot::isBlank(search->copy(QRect(262, menuBar + 100, 600, 60)))) << "the filter bar";
}

// testing::Bool gives false and true, so the suite runs once light and once dark.
INSTANTIATE_TEST_SUITE_P(LightAndDark, BrowseScreenshots, testing::Bool(), [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
