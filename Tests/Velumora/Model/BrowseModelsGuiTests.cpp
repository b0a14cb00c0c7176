// The browse screens' rules as tables: the filter bar over a station list, the greeting at its
// hour boundaries, the world shelf, the now-playing card's face for each state, the card's click
// gate and the flags and names of country codes; and the grid's criteria as a list changes
// under them.
#include "Velumora/Model/MainWindowFixture.h"

#include "Velumora/Model/ViewModels/ClickGate.h"
#include "Velumora/Model/ViewModels/CountryLabels.h"
#include "Velumora/Model/ViewModels/FilterBarChoices.h"
#include "Velumora/Model/ViewModels/GenreTilesModel.h"
#include "Velumora/Model/ViewModels/HeroState.h"
#include "Velumora/Model/ViewModels/HomeScreenModel.h"
#include "Velumora/Model/ViewModels/StationCardState.h"
#include "Velumora/Model/ViewModels/StationGridModel.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The name repeats the id. An empty country or bit rate stays unset, which the filters must tell
// apart from a real value.
Station station(const QString &id, const std::optional<QString> &country, const QStringList &tags, std::optional<qint64> bitrate)
{
    Station s;
    s.id = id;
    s.name = id;
    s.countryCode = country;
    s.tags = tags;
    s.bitrate = bitrate;
    return s;
}

// Reduces menu choices to their values, in menu order, so that order can be compared without the
// labels.
QStringList values(const QList<FilterBarChoices::Choice> &choices)
{
    QStringList list;
    for (const auto &choice : choices)
        list << choice.value;
    return list;
}

// n stations, every third Polish, the others Ukrainian; rock, else jazz; 64, 128 or 320 kbit/s.
QList<Station> mixed(int n)
{
    // Country and bit rate both hang on i % 3, so they are tied together: remainder 0 is Polish at
    // 64, 1 is Ukrainian at 128 and 2 is Ukrainian at 320. Genre alternates on its own. The tests
    // below count on this tie.
    QList<Station> list;
    for (int i = 0; i < n; ++i)
        list << station(QStringLiteral("s%1").arg(i), i % 3 == 0 ? QStringLiteral("PL") : QStringLiteral("UA"),
                        {i % 2 == 0 ? QStringLiteral("rock") : QStringLiteral("jazz")}, QList<qint64>{64, 128, 320}[i % 3]);
    return list;
}

TEST(FilterBar, ShowsFromTwentyStationsAndWhileACriterionIsSet)
{
    StationFilter none;
    StationFilter country;
    country.countryCode = QStringLiteral("UA");
    StationFilter quality;
    quality.minimumBitrate = 128;
    // The first two rows pin the limit at 20. The others stay below it, down to an empty list, and
    // show that any criterion is enough to keep the bar.
    const struct {
        const char *name;
        qsizetype stations;
        StationFilter filter;
        bool shown;
    } cases[] = {
        {"19 stations, no criterion", 19, none, false},
        {"20 stations, no criterion", 20, none, true},
        {"19 stations with a country kept from a longer list", 19, country, true},
        {"2 stations with a minimum kept", 2, quality, true},
        {"no stations at all, criterion kept", 0, country, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilterBarChoices::showsBar(c.stations, c.filter), c.shown) << c.name;
}

TEST(FilterBar, MenusComeFromTheFullListAndStayWhileTheirCriterionIsSet)
{
    // Both stations share one country and one genre, so a menu for either would offer nothing to
    // choose between. Only their bit rates differ.
    const QList<Station> oneCountry = {station("a", QStringLiteral("UA"), {QStringLiteral("rock")}, 128),
                                       station("b", QStringLiteral("UA"), {QStringLiteral("rock")}, 256)};
    // Neither PL nor jazz occurs in the list above, and no station there reaches 320. The menus
    // must therefore stay because of the criterion alone.
    StationFilter chosen;
    chosen.countryCode = QStringLiteral("PL");
    chosen.genre = QStringLiteral("jazz");
    chosen.minimumBitrate = 320;
    // A quality step is offered only if it divides the list, with some station below it and some
    // at or above it. For rates 128 and 256, the step 128 would keep both stations and is left
    // out, while 256 keeps one. Stations without a bit rate give no step.
    const struct {
        const char *name;
        QList<Station> stations;
        StationFilter filter;
        bool countries, genres, qualities;
        QStringList steps;
    } cases[] = {
        {"one country, one genre: no menus but quality", oneCountry, {}, false, false, true, {QStringLiteral("256")}},
        {"criteria no longer among the choices keep their menus", oneCountry, chosen, true, true, true, {QStringLiteral("256")}},
        {"below 128, at 128 and at 320: both steps", mixed(6), {}, true, true, true, {QStringLiteral("128"), QStringLiteral("256")}},
        {"all at 128 or more: 128 never offered",
         {station("a", {}, {}, 128), station("b", {}, {}, 320)}, {}, false, false, true, {QStringLiteral("256")}},
        {"all at 256 or more: no step", {station("a", {}, {}, 256), station("b", {}, {}, 320)}, {}, false, false, false, {}},
        {"no bit rates: no step", {station("a", {}, {}, {}), station("b", {}, {}, {})}, {}, false, false, false, {}},
        {"a minimum set keeps the menu without steps", {station("a", {}, {}, 256), station("b", {}, {}, 320)}, chosen, true, true, true, {}},
    };
    for (const auto &c : cases) {
        // The filter is passed beside the full list and is not applied to it first, so the choices
        // do not shrink as criteria are set.
        const FilterBarChoices bar = FilterBarChoices::make(c.stations, c.stations.size(), c.filter);
        EXPECT_EQ(bar.showsCountries, c.countries) << c.name;
        EXPECT_EQ(bar.showsGenres, c.genres) << c.name;
        EXPECT_EQ(bar.showsQualities, c.qualities) << c.name;
        EXPECT_EQ(values(bar.qualities), c.steps) << c.name;
    }
}

TEST(FilterBar, CountriesByNameGenresByUseAndTheCount)
{
    // Germany, Ukraine, Poland and a code no one names; most stations are Ukrainian.
    QList<Station> stations = {station("1", QStringLiteral("UA"), {QStringLiteral("jazz")}, {}), station("2", QStringLiteral("UA"), {QStringLiteral("rock")}, {}),
                               station("3", QStringLiteral("UA"), {QStringLiteral("rock")}, {}), station("4", QStringLiteral("DE"), {QStringLiteral("rock")}, {}),
                               station("5", QStringLiteral("PL"), {QStringLiteral("jazz")}, {}), station("6", QStringLiteral("QQ"), {QStringLiteral("pop")}, {})};
    // The same stations are sorted under two locales, because the order follows the translated
    // names and not the codes. QQ has no name and sorts by its code, which moves it from last
    // place in Ukrainian to third in English.
    const struct {
        const char *locale;
        QStringList countries;
        QString ukraine;
    } cases[] = {
        // Німеччина, Польща, QQ (by its code, Latin after Cyrillic), Україна.
        {"uk_UA", {QStringLiteral("DE"), QStringLiteral("PL"), QStringLiteral("UA"), QStringLiteral("QQ")}, QStringLiteral("🇺🇦 Україна")},
        // Germany, Poland, QQ, Ukraine.
        {"en_US", {QStringLiteral("DE"), QStringLiteral("PL"), QStringLiteral("QQ"), QStringLiteral("UA")}, QStringLiteral("🇺🇦 Ukraine")},
    };
    for (const auto &c : cases) {
        const FilterBarChoices bar = FilterBarChoices::make(stations, 12, StationFilter{}, QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(values(bar.countries), c.countries) << c.locale;
        // The order check above has already shown that UA is among the choices, so the label
        // comparison does run.
        for (const auto &choice : bar.countries) {
            if (choice.value == QStringLiteral("UA")) {
                EXPECT_EQ(choice.label, c.ukraine) << c.locale;
            }
        }
        // Rock has three stations, jazz two and pop one, and this order is the same in either
        // language.
        EXPECT_EQ(values(bar.genres), (QStringList{QStringLiteral("rock"), QStringLiteral("jazz"), QStringLiteral("pop")})) << c.locale;
        EXPECT_TRUE(bar.shownText.isEmpty()) << "no count without a criterion";
    }
    StationFilter genre;
    genre.genre = QStringLiteral("rock");
    // The list is padded from 6 to 240 with copies of one station. The shown count of 12 is handed
    // in and not worked out: only three stations here are rock, yet the text says 12.
    stations.resize(240, station("x", QStringLiteral("UA"), {}, {}));
    EXPECT_EQ(FilterBarChoices::make(stations, 12, genre).shownText, QStringLiteral("Показано 12 з 240"));
}

TEST(CountryLabels, FlagsAndNames)
{
    // A flag needs exactly two capital Latin letters. Lower case, a wrong length, a digit or an
    // empty code all give the white flag.
    const struct {
        const char *code;
        QString flag;
    } flags[] = {
        {"UA", QStringLiteral("🇺🇦")}, {"ua", QStringLiteral("🏳️")}, {"U", QStringLiteral("🏳️")}, {"UKR", QStringLiteral("🏳️")},
        {"", QStringLiteral("🏳️")},    {"1A", QStringLiteral("🏳️")},
    };
    for (const auto &c : flags)
        EXPECT_EQ(CountryLabels::flag(QString::fromLatin1(c.code)), c.flag) << c.code;
    EXPECT_EQ(CountryLabels::name(QStringLiteral("PL"), QLocale(QStringLiteral("uk_UA"))), QStringLiteral("Польща"));
    EXPECT_EQ(CountryLabels::name(QStringLiteral("QQ"), QLocale(QStringLiteral("uk_UA"))), QStringLiteral("QQ")) << "no name: the code";
}

TEST(StationGrid, CriteriaStayInForceWhenTheListShrinksAndResetClearsThemAllAtOnce)
{
    StationGridModel grid;
    // Thirty stations hold ten Polish ones, at i = 0, 3, up to 27, all at 64 kbit/s.
    grid.setStations(mixed(30));
    EXPECT_TRUE(grid.showsFilterBar());
    grid.setCountryCode(QStringLiteral("PL"));
    grid.setMinimumBitrate(128);
    EXPECT_EQ(grid.shownCount(), 0) << "Polish stations are all at 64 kbit/s";
    // A minimum of 0 removes the bit rate criterion, so only the country is left and all ten
    // Polish stations return.
    grid.setMinimumBitrate(0);
    EXPECT_EQ(grid.shownCount(), 10);
    EXPECT_EQ(grid.shownText(), QStringLiteral("Показано 10 з 30"));

    // The list shrinks below 20 (a narrower search): the country stays in force, and so does the
    // bar that shows and clears it.
    grid.setStations(mixed(19));
    EXPECT_EQ(grid.countryCode(), QStringLiteral("PL"));
    // Of 19 stations, the Polish ones are at i = 0, 3, 6, 9, 12, 15 and 18, which makes seven.
    EXPECT_EQ(grid.shownCount(), 7);
    EXPECT_TRUE(grid.showsFilterBar()) << "a criterion in force is never hidden";
    EXPECT_TRUE(grid.showsCountryMenu());

    int changes = 0;
    QObject::connect(&grid, &StationGridModel::changed, [&] { ++changes; });
    grid.setGenre(QStringLiteral("rock"));
    grid.setMinimumBitrate(256);
    // The setters above may have signalled changes of their own. Starting again from zero leaves
    // only those made by the reset.
    changes = 0;
    // Country, genre and minimum are all set at this point. Clearing them one by one would signal
    // several times and let a listener see a half-cleared filter.
    grid.resetFilters();
    EXPECT_EQ(changes, 1) << "one write for every criterion";
    EXPECT_EQ(grid.filter(), StationFilter{});
    EXPECT_EQ(grid.shownCount(), 19);
    // With the criteria gone only the length counts, and 19 is one short of the limit.
    EXPECT_FALSE(grid.showsFilterBar()) << "19 stations and nothing set";
}

TEST(StationGrid, SearchResultsFollowTheQueryAndKeepTheCriteria)
{
    MainWindowFixture::Harness h;
    StationGridModel grid;
    // From here the grid takes its stations from the model's search, so the test never calls
    // setStations and only changes the search text.
    grid.setModel(h.model.get());
    grid.setSource(StationGridModel::Search);
    h.model->navigation()->setSearchText(QStringLiteral("радіо"));
    EXPECT_EQ(grid.totalCount(), 2);
    // The genre is set between two searches, to show that a new query replaces the stations but
    // not the criteria.
    grid.setGenre(QStringLiteral("pop"));
    EXPECT_EQ(grid.shownCount(), 1);
    h.model->navigation()->setSearchText(QStringLiteral("Промінь"));
    EXPECT_EQ(grid.totalCount(), 1);
    EXPECT_EQ(grid.genre(), QStringLiteral("pop"));
    EXPECT_EQ(grid.shownCount(), 1);
    // A single result is far below 20, so the bar is here only because the genre is still set.
    EXPECT_TRUE(grid.showsFilterBar());
    EXPECT_EQ(grid.query(), QStringLiteral("Промінь"));
}

TEST(HomeScreen, GreetingAtItsHourBoundaries)
{
    // Each boundary is tested on both sides, one minute apart: 5:00, 12:00, 18:00 and 23:00 belong
    // to the new greeting. Night runs across midnight, so 23:00, 0:00 and 4:59 share one text.
    const struct {
        int hour, minute;
        const char *greeting;
    } cases[] = {
        {4, 59, "Доброї ночі"}, {5, 0, "Доброго ранку"}, {11, 59, "Доброго ранку"}, {12, 0, "Добрий день"},  {17, 59, "Добрий день"},
        {18, 0, "Добрий вечір"}, {22, 59, "Добрий вечір"}, {23, 0, "Доброї ночі"},  {0, 0, "Доброї ночі"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HomeScreenModel::greeting(QDateTime(QDate(2026, 3, 29), QTime(c.hour, c.minute))), QString::fromUtf8(c.greeting))
            << c.hour << ":" << c.minute;
}

TEST(HomeScreen, TheWorldShelfAndTheOthers)
{
    // One featured station is abroad and one is at home, so a shelf that leaves out featured
    // stations can be told from one that goes by country.
    Station featuredAbroad = station("featured.pl", QStringLiteral("PL"), {}, {});
    featuredAbroad.featured = true;
    Station featuredHome = station("featured.ua", QStringLiteral("UA"), {}, {});
    featuredHome.featured = true;
    const StationCatalog catalog(1, {featuredAbroad, featuredHome, station("ua", QStringLiteral("UA"), {}, {}), station("lower", QStringLiteral("ua"), {}, {}),
                                     station("nowhere", std::nullopt, {}, {}), station("de", QStringLiteral("DE"), {}, {})});
    // The world shelf takes stations that are neither featured nor exactly "UA", in catalog order.
    // A lower-case "ua" and a missing country both count as abroad.
    QStringList world;
    for (const Station &s : HomeScreenModel::worldStations(catalog))
        world << s.id;
    EXPECT_EQ(world, (QStringList{QStringLiteral("lower"), QStringLiteral("nowhere"), QStringLiteral("de")}));

    // Declared before the model that uses its suite, so it is destroyed after it.
    SettingsFile settings;
    AppModel model(catalog, settings.suite(), nullptr, nullptr);
    HomeScreenModel home;
    home.setModel(&model);
    // Nothing is added to the library in this test, and the first shelf then holds the featured
    // stations of either country. The Ukrainian shelf keeps its featured station, unlike the world
    // shelf, which drops featured ones.
    QStringList mine, ukrainian;
    for (const Station &s : home.myStations()->stations())
        mine << s.id;
    for (const Station &s : home.ukrainian()->stations())
        ukrainian << s.id;
    EXPECT_EQ(mine, (QStringList{QStringLiteral("featured.pl"), QStringLiteral("featured.ua")}));
    EXPECT_EQ(ukrainian, (QStringList{QStringLiteral("featured.ua"), QStringLiteral("ua")})) << "not the lower-case code";

    // Each open call is observed through the model's navigation. The first check must stop the
    // test on an empty selection, since the following lines dereference it.
    home.openUkrainian();
    ASSERT_TRUE(model.navigation()->selection());
    EXPECT_EQ(*model.navigation()->selection(), SidebarItem::countryItem(QStringLiteral("UA")));
    home.openWorld();
    EXPECT_EQ(*model.navigation()->selection(), SidebarItem(SidebarItem::countries));
    home.openMyStations();
    EXPECT_EQ(*model.navigation()->selection(), SidebarItem(SidebarItem::favorites));
}

TEST(GenreTiles, TagsOfTwoStationsOrMoreUpToTheLimit)
{
    // Each id is made from the list's length before the station is added, so the twelve stations
    // get the distinct ids s0 to s11.
    QList<Station> stations;
    // rock 4, jazz 3, pop 2, news 2, ambient 1.
    for (const char *tag : {"rock", "rock", "rock", "rock", "jazz", "jazz", "jazz", "pop", "pop", "news", "news", "ambient"})
        stations << station(QStringLiteral("s%1").arg(stations.size()), {}, {QString::fromLatin1(tag)}, {});
    const StationCatalog catalog(1, stations);
    // A limit of -1 means no limit, and 8 is more than there is to show. Ambient has one station
    // and is dropped in both. News and pop tie at two stations and sort by name, although pop
    // comes first in the catalog.
    const struct {
        int limit;
        QStringList tags;
    } cases[] = {
        {-1, {QStringLiteral("rock"), QStringLiteral("jazz"), QStringLiteral("news"), QStringLiteral("pop")}},
        {8, {QStringLiteral("rock"), QStringLiteral("jazz"), QStringLiteral("news"), QStringLiteral("pop")}},
        {2, {QStringLiteral("rock"), QStringLiteral("jazz")}},
    };
    for (const auto &c : cases) {
        QStringList tags;
        for (const auto &tile : GenreTilesModel::tiles(catalog, c.limit))
            tags << tile.tag;
        EXPECT_EQ(tags, c.tags) << c.limit;
    }
}

TEST(ClickGate, OnlyAClickAfterAQuietIntervalActs)
{
    // The gate reads this variable through the lambda, so time passes only when the test moves it
    // and no real waiting is needed.
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    ClickGate gate([&] { return now; });
    const struct {
        std::chrono::milliseconds after;
        bool acts;
    } clicks[] = {
        {0ms, true},   // the first click
        {200ms, false}, // the second of a double click
        {200ms, false}, // a quick run: each click restarts the interval
        {500ms, false}, // exactly the interval is not more than it
        {501ms, true},
    };
    for (const auto &c : clicks) {
        // The clicks fall at 0, 200, 400, 900 and 1401 ms. The one at 900 is exactly 500 after the
        // click before it and is refused. Measured from the last click that acted, at 0, it would
        // have passed, so refused clicks must restart the interval too.
        now += c.after;
        EXPECT_EQ(gate.click(500ms), c.acts) << c.after.count();
    }
}

TEST(StationCard, ADoubleClickPlaysOnceAndAClickOnTheCurrentOnePauses)
{
    MainWindowFixture::Harness h;
    // The card gets this clock and a fixed interval of 400 ms, so the result does not depend on
    // the desktop's double click setting.
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    StationCardState card;
    card.setClock([&] { return now; });
    card.setDoubleClickInterval(400ms);
    card.setModel(h.model.get());
    card.setStationID(QStringLiteral("pl.trojka"));
    // The subtitle joins the country's flag and the translated name of the tag.
    EXPECT_EQ(card.subtitle(), QStringLiteral("🇵🇱 Рок"));
    EXPECT_EQ(card.playHelp(), QStringLiteral("Слухати"));
    card.click();
    // 150 ms is within the 400 ms interval, so the next click is the second half of a double click
    // and must do nothing.
    now += 150ms;
    card.click();
    ASSERT_EQ(h.engine->played.size(), 1);
    EXPECT_EQ(h.model->player()->state(), PlaybackState(PlaybackState::connecting)) << "the second click did not pause it";
    // A station still connecting is already current and active but not yet playing. The button
    // offers a pause at this stage, as the next click shows.
    EXPECT_TRUE(card.current());
    EXPECT_TRUE(card.active());
    EXPECT_FALSE(card.playing());
    EXPECT_EQ(card.playHelp(), QStringLiteral("Пауза"));
    // A full second exceeds the interval, so the next click counts as a new one.
    now += 1s;
    card.click();
    EXPECT_EQ(h.model->player()->state(), PlaybackState(PlaybackState::paused));
    now += 1s;
    card.click();
    EXPECT_EQ(h.engine->played.size(), 2) << "a paused current station plays again";

    // The favourite button works on the library tree, and its help text turns into the offer to
    // remove the station.
    EXPECT_FALSE(card.inLibrary());
    card.toggleFavorite();
    EXPECT_TRUE(h.model->library()->tree().contains(QStringLiteral("pl.trojka")));
    EXPECT_EQ(card.favoriteHelp(), QStringLiteral("Прибрати з улюблених"));
}

TEST(Hero, FaceForEachState)
{
    // The two stations differ in country and genre, so the subtitle alone shows which of them the
    // face was made from.
    const Station featured = MainWindowFixture::station(QStringLiteral("ua.promin"), QStringLiteral("Радіо Промінь"), QStringLiteral("UA"), {QStringLiteral("pop")}, true);
    const Station current = MainWindowFixture::station(QStringLiteral("pl.trojka"), QStringLiteral("Трійка"), QStringLiteral("PL"), {QStringLiteral("rock")});
    const TrackInfo track{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")};
    const QString play = QStringLiteral("play"), favorite = QStringLiteral("favorite"), record = QStringLiteral("record"), save = QStringLiteral("save"),
                  copy = QStringLiteral("copy");
    // The featured station is present in every input, so a face built from the current station
    // also shows that the current one takes precedence.
    auto inputs = [&](std::optional<Station> playing, PlaybackState state) {
        HeroState::Inputs in;
        in.current = std::move(playing);
        in.featured = featured;
        in.state = state;
        in.recorderUnavailable = QStringLiteral("Запис поки що недоступний");
        return in;
    };
    struct Case {
        const char *name;
        HeroState::Inputs in;
        QString status, subtitle, playTitle;
        QStringList buttons;
        double spectrum;
    };
    // The copied and recording inputs both start from this one and change a single flag, so a
    // difference in their faces comes from that flag.
    HeroState::Inputs withTrack = inputs(current, PlaybackState::playing);
    withTrack.track = track;
    withTrack.canSaveSong = true;
    HeroState::Inputs copied = withTrack;
    copied.copied = true;
    HeroState::Inputs recording = withTrack;
    recording.recording = true;
    // Record appears once there is a current station, save and copy once there is a track, and
    // recording takes save away but leaves copy. The play button reads as pause while connecting,
    // buffering or playing. The spectrum is at 0.45 only while playing and at 0.15 in every other
    // state.
    const Case cases[] = {
        {"nothing played: the recommendation", inputs(std::nullopt, PlaybackState::stopped), QStringLiteral("Рекомендуємо"), QStringLiteral("🇺🇦 Поп"),
         QStringLiteral("Слухати"), {play, favorite}, 0.15},
        {"stopped", inputs(current, PlaybackState::stopped), QStringLiteral("Зараз в ефірі"), QStringLiteral("🇵🇱 Рок"), QStringLiteral("Слухати"),
         {play, favorite, record}, 0.15},
        {"connecting", inputs(current, PlaybackState::connecting), QStringLiteral("Підключення…"), QStringLiteral("🇵🇱 Рок"), QStringLiteral("Пауза"),
         {play, favorite, record}, 0.15},
        {"buffering", inputs(current, PlaybackState::buffering), QStringLiteral("Буферизація…"), QStringLiteral("🇵🇱 Рок"), QStringLiteral("Пауза"),
         {play, favorite, record}, 0.15},
        {"playing", inputs(current, PlaybackState::playing), QStringLiteral("Зараз в ефірі"), QStringLiteral("🇵🇱 Рок"), QStringLiteral("Пауза"),
         {play, favorite, record}, 0.45},
        {"paused", inputs(current, PlaybackState::paused), QStringLiteral("Пауза"), QStringLiteral("🇵🇱 Рок"), QStringLiteral("Слухати"),
         {play, favorite, record}, 0.15},
        {"failed: the message as it is", inputs(current, PlaybackState::failure(QStringLiteral("Потік недоступний"))), QStringLiteral("Потік недоступний"),
         QStringLiteral("🇵🇱 Рок"), QStringLiteral("Слухати"), {play, favorite, record}, 0.15},
        {"with a track", withTrack, QStringLiteral("Зараз в ефірі"), QStringLiteral("Океан Ельзи — Обійми"), QStringLiteral("Пауза"),
         {play, favorite, record, save, copy}, 0.45},
        {"just copied", copied, QStringLiteral("Зараз в ефірі"), QStringLiteral("Скопійовано"), QStringLiteral("Пауза"), {play, favorite, record, save, copy}, 0.45},
        {"recording: no save", recording, QStringLiteral("Зараз в ефірі"), QStringLiteral("Океан Ельзи — Обійми"), QStringLiteral("Пауза"),
         {play, favorite, record, copy}, 0.45},
    };
    for (const Case &c : cases) {
        const HeroState::Face face = HeroState::face(c.in);
        EXPECT_TRUE(face.shown) << c.name;
        EXPECT_EQ(face.status, c.status) << c.name;
        EXPECT_EQ(face.subtitle, c.subtitle) << c.name;
        EXPECT_EQ(face.playTitle, c.playTitle) << c.name;
        EXPECT_EQ(face.buttons, c.buttons) << c.name;
        EXPECT_DOUBLE_EQ(face.spectrumOpacity, c.spectrum) << c.name;
        // The copy menu must be offered exactly when the copy button is.
        EXPECT_EQ(face.offersCopyMenu, c.buttons.contains(copy)) << c.name;
    }

    EXPECT_FALSE(HeroState::face(HeroState::Inputs{}).shown) << "no station and nothing featured";

    // Symbols, tints and helps of the icon buttons.
    HeroState::Inputs ready = withTrack;
    ready.recorderAvailable = true;
    const HeroState::Face plain = HeroState::face(ready);
    EXPECT_EQ(plain.recordSymbol, QStringLiteral("record.circle"));
    // Only the start of the text and the final key are compared, which leaves the spelling of the
    // modifier keys open.
    EXPECT_TRUE(plain.recordHelp.startsWith(QStringLiteral("Записувати ефір (")));
    EXPECT_TRUE(plain.recordHelp.contains(QStringLiteral("R)")));
    EXPECT_FALSE(plain.recordRed);
    EXPECT_EQ(plain.saveSymbol, QStringLiteral("square.and.arrow.down"));
    EXPECT_TRUE(plain.saveEnabled);
    EXPECT_EQ(plain.copySymbol, QStringLiteral("doc.on.doc"));
    ready.recording = true;
    const HeroState::Face busy = HeroState::face(ready);
    EXPECT_EQ(busy.recordSymbol, QStringLiteral("stop.circle.fill"));
    EXPECT_TRUE(busy.recordRed);
    EXPECT_TRUE(busy.recordHelp.startsWith(QStringLiteral("Зупинити запис (")));
    // The same input is reused, so recording has to be switched off before the saving state is
    // looked at alone.
    ready.recording = false;
    ready.savingSong = true;
    // With no song left to save, the button can be enabled only because a save is under way.
    ready.canSaveSong = false;
    const HeroState::Face saving = HeroState::face(ready);
    EXPECT_EQ(saving.saveSymbol, QStringLiteral("checkmark"));
    EXPECT_TRUE(saving.saveRed);
    EXPECT_TRUE(saving.saveEnabled) << "stays enabled while the song is saved";
    EXPECT_EQ(saving.saveHelp, QStringLiteral("Пісня зберігається до кінця"));
    ready.copied = true;
    EXPECT_EQ(HeroState::face(ready).copySymbol, QStringLiteral("checkmark"));

    // A recorder that cannot record: record and save are disabled and say why.
    HeroState::Inputs unavailable = withTrack;
    // canSaveSong is still true from the copied input, so the disabled save button must come from
    // the recorder.
    unavailable.recorderAvailable = false;
    const HeroState::Face off = HeroState::face(unavailable);
    EXPECT_FALSE(off.recordEnabled);
    EXPECT_EQ(off.recordHelp, QStringLiteral("Запис поки що недоступний"));
    EXPECT_FALSE(off.saveEnabled);
    EXPECT_EQ(off.saveHelp, QStringLiteral("Запис поки що недоступний"));
}

} // namespace
