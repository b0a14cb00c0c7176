// The history and statistics screens driven as a user drives them, over the real model with a
// fake engine, in Kyiv's time zone: a row's link menu, its double click and its context menu
// (the browser is a stand-in that records the address), the search typed into the field, the
// clear and reset confirmations, the period picker and a top station's double click; and the
// screenshots of both screens over a year of generated listening.
#include "Support/ListeningYear.h"
#include "Support/Screenshot.h"
#include "Support/ShownPage.h"
#include "Velumora/Model/MainWindowFixture.h"

#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/ViewModels/HistoryModel.h"
#include "Velumora/Model/ViewModels/StatisticsModel.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"
#include "VelumoraCore/Metadata/TrackLinks.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>

// Each test seeds the model with a history, statistics or neither, shows one QML screen bound to
// that model, acts on it with mouse and key events, and then checks both the model and the texts
// on screen. The order matters: the fixture makes the model first, and the window, the item
// lookups and the screen's own view models can be used only after show() has succeeded. The clock
// the model is given stands still, so day headings and chart periods come out the same on every
// run. Model state is read straight after an event, while rows, menus and dialogs follow some
// frames later and are polled for or given a short pause.
VELUMORA_USES_X_DISPLAY();

namespace {

// The addresses the desktop was asked to open, whatever their scheme.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    // The handlers are global to the process and call the slot by its name, so "open" has to stay
    // an invokable slot taking a QUrl. While this object lives, no address with one of these
    // schemes reaches a real browser.
    OpenedAddresses()
    {
        for (const char *scheme : schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Each handler points at this object, so each is taken down before the object goes; a later
    // openUrl would otherwise call into a dead receiver.
    ~OpenedAddresses() override
    {
        for (const char *scheme : schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    static constexpr const char *schemes[] = {"https", "http", "file", "itms"};
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

// Sends each character as the text of a key event with an unknown key code, since Cyrillic letters
// need no key mapping that way. The events go to the window, which passes them to the item with
// active focus, so a field has to be clicked first. sendEvent returns after delivery, and the
// filter can be checked at once. One QChar makes one key press, which is right for the letters
// used here but would split a surrogate pair.
void typeText(QWindow *window, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(window, &release);
    }
}

class HistoryStatisticsView : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The days are Kyiv's, as the program's are where it runs.
        qputenv("TZ", "Europe/Kyiv");
        // The C library caches the zone, so it has to read TZ again before systemTimeZone() is
        // asked in SetUp. The variable belongs to the whole process, not to one test.
        tzset();
    }

    void SetUp() override
    {
        Appearance::setInstance(&appearance);
        appearance.setOwnReduceMotion(true);
        zone = QTimeZone::systemTimeZone();
        // Kyiv is at UTC+3 in June, so 14:00 there is stored as 11:00 UTC. Entries that
        // smallHistory() puts at 13:10 and 9:05 of the same day therefore lie in the past.
        now = QDateTime(QDate(2025, 6, 15), QTime(14, 0), zone).toUTC();
        AppModelServices services;
        // The lambda reads the fixture's member at each call, so the fixture has to outlive the
        // model; it does, as the model is one of its members.
        services.now = [this] { return now; };
        services.locale = [] { return QLocale(QLocale::Ukrainian, QLocale::Ukraine); };
        // The engine is shared with the model so that a test can look into its played list to see
        // which station was started.
        engine = std::make_shared<FakePlaybackEngine>();
        model = std::make_unique<AppModel>(MainWindowFixture::catalog(), settings.suite(), engine, nullptr, services);
        model->library()->setTree(MainWindowFixture::library());
    }
    void TearDown() override
    {
        // The view goes first, while the model and the appearance its QML uses still exist. Only
        // then is the global appearance pointer cleared, because it points at a member of this
        // fixture.
        view.reset();
        Appearance::setInstance(nullptr);
    }

    // Shown and active for a test that clicks and types; a screenshot's shows it as it grabs it
    // (a static screen draws its first frame only once).
    void show(const char *screen, QSize size = QSize(930, 720), bool forScreenshot = false)
    {
        // A failed ASSERT here leaves only show(), not the test that called it, and window then
        // stays as it was. The size is the window's, so it also decides how much of a screen can
        // be reached by a click.
        view = std::make_unique<ScreenshotView>(size);
        ViewSetup::prepare(view->engine());
        // Makes the page's only item from the type name, for example HistoryScreen { objectName:
        // "screen"; ... }. The object name is what rows() and statistics() look up, and root.model
        // is the property filled in by the next call.
        const QByteArray items = QByteArray(screen) + R"( { objectName: "screen"; anchors.fill: parent; model: root.model })";
        const auto shown = showPage(*view, modelPage(items), {{QStringLiteral("model"), QVariant::fromValue(model.get())}}, forScreenshot);
        ASSERT_TRUE(shown) << shown.error();
        window = &view->window();
    }
    QQuickItem *find(const QString &name) { return Screenshot::findItem(view->root(), name); }
    // Shown: a delegate the list keeps for reuse is there but hidden.
    bool shown(const QString &name)
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    // Polls for up to three seconds until the item exists, is visible and has a size, because a
    // click on an item not yet laid out would land in the wrong place. Menus and dialogs live in
    // the window's overlay and not under the page's root, so for those the window is passed as the
    // place to search. After a timeout the last lookup is returned: null means no such item, while
    // an item that is still hidden is returned as it is.
    QQuickItem *waitFor(const QString &name, QObject *in = nullptr)
    {
        QQuickItem *item = nullptr;
        (void)QTest::qWaitFor([&] {
            item = Screenshot::findItem(in ? in : view->root(), name);
            return item && item->isVisible() && item->height() > 0 && item->width() > 0;
        }, 3000);
        return item;
    }
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_TRUE(item);
        QTest::mouseClick(window, button, Qt::NoModifier, Screenshot::centreInWindow(item));
    }
    // The point is in the item's own coordinates and is mapped to the window's here, so callers
    // can aim at a part of a row wherever the list has placed it.
    void doubleClick(QQuickItem *item, QPointF at)
    {
        ASSERT_TRUE(item);
        const QPoint point = item->mapToScene(at).toPoint();
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, point);
    }
    // A menu item that has opened, clicked once the menu's opening has settled.
    void clickMenuItem(const QString &name)
    {
        QQuickItem *item = waitFor(name, window);
        ASSERT_TRUE(item) << name.toStdString();
        // The item counts as visible while the menu is still animating. Its centre is worked out
        // inside click(), after this pause, so it is the final position that is hit.
        QTest::qWait(300);
        click(item);
    }
    // Takes a wall-clock time in Kyiv on a day counted back from 15 June 2025 and gives it in UTC:
    // at(3, 20, 0) is 12 June 20:00 there, which is 17:00 UTC.
    QDateTime at(int daysBack, int hour, int minute = 0) const
    {
        return QDateTime(QDate(2025, 6, 15).addDays(-daysBack), QTime(hour, minute), zone).toUTC();
    }
    // A null artist leaves the track's artist unset. Each entry gets a fresh random id, so row
    // names can't be written into a test and have to come from rowName().
    PlayedTrack entry(const char *title, const char *artist, const char *stationID, const QDateTime &started,
                      std::optional<TrackDetails> details = std::nullopt)
    {
        PlayedTrack track;
        track.id = QUuid::createUuid();
        track.title = QString::fromUtf8(title);
        if (artist)
            track.artist = QString::fromUtf8(artist);
        track.stationID = QString::fromLatin1(stationID);
        // The name is taken from the library when the station is there. An id such as "own:gone"
        // isn't found and gets the fixed name, as an entry whose station was deleted since.
        track.stationName = model->library()->station(track.stationID) ? model->library()->station(track.stationID)->name : QStringLiteral("Зникла станція");
        track.started = started;
        track.ended = started.addSecs(200);
        track.details = std::move(details);
        return track;
    }
    // Three entries: today's two (one with an Apple Music page) and one of a station gone.
    void smallHistory()
    {
        // The entries are listed newest first, and the tests rely on the positions: 0 has details
        // with a page, 1 has no details and a station that can be played, 2 has a station the
        // library doesn't know.
        TrackHistory history;
        history.tracks = {entry("Обійми", "Океан Ельзи", "ua.promin", at(0, 13, 10),
                                TrackDetails{std::nullopt, QUrl(QStringLiteral("https://music.apple.com/ua/album/x/1?i=2")),
                                             QStringLiteral("Земля"), std::nullopt}),
                          entry("1944", "Jamala", "ua.jazz", at(0, 9, 5)),
                          entry("Стефанія", "Kalush", "own:gone", at(3, 20, 0))};
        model->listening()->setHistory(history);
    }
    // Looks into the model's present history at each call, so the same index means another track,
    // or none, once an entry has been removed.
    const PlayedTrack &track(int i) const { return model->listening()->history().tracks.at(i); }
    QString rowName(int i) const { return QStringLiteral("historyRow-") + track(i).id.toString(QUuid::WithoutBraces); }
    // The screen makes this model itself and offers it as a property, so the call is valid only
    // after show() with the history screen; statistics() likewise needs the statistics screen.
    HistoryModel *rows() { return find(QStringLiteral("screen"))->property("historyRows").value<HistoryModel *>(); }
    StatisticsModel *statistics() { return find(QStringLiteral("screen"))->property("statistics").value<StatisticsModel *>(); }
    // Fills both the history and the statistics from one generated set, ending at the fixture's
    // now. The user's own station is added by hand because the catalogue doesn't list it.
    void year()
    {
        ListeningYear::Stations stations;
        for (const Station &station : model->catalog().stations())
            stations.append({station.id, station.name});
        stations.append({MainWindowFixture::ownID, QStringLiteral("Моя хвиля")});
        const ListeningYear::Data data = ListeningYear::make(now, zone, stations);
        model->listening()->setHistory(data.history);
        model->listening()->setStats(data.stats);
    }

    // Members are destroyed from the last to the first, so the order of declaration counts: the
    // view goes before the model, and the model before the settings it was built on.
    Appearance appearance {nullptr};
    SettingsFile settings;
    QTimeZone zone;
    QDateTime now;
    std::shared_ptr<FakePlaybackEngine> engine;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ScreenshotView> view;
    // Not owned: it belongs to view, is null until show() succeeds and must not be used once the
    // view is reset.
    QQuickWindow *window = nullptr;
};

TEST_F(HistoryStatisticsView, ARowsLinkMenuOpensEachSearchInTheBrowser)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    smallHistory();
    show("HistoryScreen");
    OpenedAddresses browser;
    // Entry 1 has no details, so all three links have to be searches built from its title and
    // artist.
    const TrackInfo jamala = track(1).info();
    struct Case {
        const char *item;
        QUrl expected;
    };
    for (const Case &c : {Case{"appleMusicItem", TrackLinks::appleMusic(jamala, std::nullopt)}, Case{"spotifyItem", TrackLinks::spotify(jamala)},
                          Case{"youTubeItem", TrackLinks::youTube(jamala)}}) {
        QQuickItem *row = waitFor(rowName(1));
        ASSERT_TRUE(row);
        click(Screenshot::findItem(row, QStringLiteral("trackLinksButton")));
        clickMenuItem(QString::fromLatin1(c.item));
        ASSERT_FALSE(browser.opened.isEmpty()) << c.item;
        // Taking the address out empties the list for the next round. Together with the check
        // after the loop this proves that each click opened exactly one address.
        EXPECT_EQ(browser.opened.takeLast(), c.expected) << c.item;
        QTest::qWait(250); // the menu's closing
    }
    EXPECT_EQ(browser.opened, QList<QUrl>{});
    // The loop compares with what TrackLinks itself returns, so this one address is written out in
    // full: artist, space, title, with the space encoded as %20.
    EXPECT_EQ(TrackLinks::youTube(jamala), QUrl(QStringLiteral("https://www.youtube.com/results?search_query=Jamala%201944")));

    // The link button's menu has no row items.
    click(Screenshot::findItem(waitFor(rowName(1)), QStringLiteral("trackLinksButton")));
    // The wait proves that the menu is open. Without it the next check would mean little, since
    // the items of a closed menu are hidden as well.
    ASSERT_TRUE(waitFor(QStringLiteral("copyTitleItem"), window));
    EXPECT_FALSE(Screenshot::findItem(window, QStringLiteral("removeEntryItem"))->isVisible());
    QTest::keyClick(window, Qt::Key_Escape);
}

TEST_F(HistoryStatisticsView, ADoubleClickOpensTheTrackInAppleMusic)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    smallHistory();
    show("HistoryScreen");
    OpenedAddresses browser;
    // Its details name its page.
    QQuickItem *row = waitFor(rowName(0));
    doubleClick(row, QPointF(200, row->height() / 2));
    // Comparing the whole list also shows that the double click opened one page and not a second
    // one beside it.
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://music.apple.com/ua/album/x/1?i=2"))});
}

TEST_F(HistoryStatisticsView, ALookedUpPageElsewhereOpensTheSearchInstead)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    TrackHistory history;
    // The stored address only begins like Apple Music's: its host as a whole is a different one,
    // and its scheme is http. The double click has to pass it over and build the search from the
    // title and artist.
    history.tracks = {entry("Обійми", "Океан Ельзи", "ua.promin", at(0, 13, 10),
                            TrackDetails{std::nullopt, QUrl(QStringLiteral("http://music.apple.com.evil.example/x")), std::nullopt, std::nullopt})};
    model->listening()->setHistory(history);
    show("HistoryScreen");
    OpenedAddresses browser;
    QQuickItem *row = waitFor(rowName(0));
    doubleClick(row, QPointF(200, row->height() / 2));
    EXPECT_EQ(browser.opened, QList<QUrl>{TrackLinks::appleMusic(track(0).info(), std::nullopt)});
    // The host and scheme are checked by value too, independently of TrackLinks. value(0) gives an
    // empty URL for an empty list, so a missing address fails the check and doesn't crash.
    EXPECT_EQ(browser.opened.value(0).host(), QStringLiteral("music.apple.com"));
    EXPECT_EQ(browser.opened.value(0).scheme(), QStringLiteral("https"));
}

TEST_F(HistoryStatisticsView, TheContextMenuCopiesPlaysAndRemoves)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    smallHistory();
    show("HistoryScreen");

    click(waitFor(rowName(1)), Qt::RightButton);
    clickMenuItem(QStringLiteral("copyTitleItem"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Jamala — 1944"));
    // Lets the menu finish closing, so that the next right click meets the row and not the menu on
    // its way out.
    QTest::qWait(250);

    click(waitFor(rowName(1)), Qt::RightButton);
    clickMenuItem(QStringLiteral("playStationItem"));
    ASSERT_EQ(engine->played.size(), 1);
    EXPECT_EQ(engine->played.first().id, QStringLiteral("ua.jazz"));
    QTest::qWait(250);

    // The station of the last entry is gone: nothing to play.
    click(waitFor(rowName(2)), Qt::RightButton);
    QQuickItem *play = waitFor(QStringLiteral("playStationItem"), window);
    ASSERT_TRUE(play);
    // The entry stays in the menu and is only disabled, so its presence and its state are checked
    // separately.
    EXPECT_FALSE(play->isEnabled());
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::qWait(250);

    // The id is copied before the removal, because afterwards the history has two tracks and index
    // 2 no longer exists.
    const QUuid removed = track(2).id;
    click(waitFor(rowName(2)), Qt::RightButton);
    clickMenuItem(QStringLiteral("removeEntryItem"));
    ASSERT_EQ(model->listening()->history().tracks.size(), 2);
    for (const PlayedTrack &left : model->listening()->history().tracks)
        EXPECT_NE(left.id, removed);
    // The row may be destroyed or merely hidden for reuse, and shown() is false in both cases. The
    // list updates after the model, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(QStringLiteral("historyRow-") + removed.toString(QUuid::WithoutBraces)); }, 2000));
    EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(QStringLiteral("2 треки")));
}

TEST_F(HistoryStatisticsView, TypingInTheFieldSearchesTheHistory)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    smallHistory();
    show("HistoryScreen");
    click(waitFor(QStringLiteral("historySearch")));
    // Typed in lower case on purpose: the artist is stored as "Jamala", so the single match shows
    // that case is ignored.
    typeText(window, QStringLiteral("jamala"));
    EXPECT_EQ(rows()->filter(), QStringLiteral("jamala"));
    EXPECT_EQ(rows()->count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(rowName(0)) && shown(rowName(1)); }, 2000));
    EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(QStringLiteral("3 треки"))) << "the subtitle counts every entry";

    EXPECT_EQ(window->activeFocusItem(), find(QStringLiteral("historySearch"))) << "the field keeps the focus while the rows change";
    // The words may match in different fields: "jamala" is the artist and "джаз" comes from the
    // station. Every word has to match, which is why adding "рок" takes the count from 1 to 0.
    typeText(window, QStringLiteral(" джаз"));
    EXPECT_EQ(rows()->count(), 1) << "the station's name";
    typeText(window, QStringLiteral(" рок"));
    EXPECT_EQ(rows()->count(), 0);
    QQuickItem *noMatch = waitFor(QStringLiteral("historyNoMatch"));
    ASSERT_TRUE(noMatch);
    EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(QString::fromUtf8("Немає результатів для «jamala джаз рок»")));

    // Escape in the field empties the search: the count returns from 0 to all 3 entries and the
    // message disappears.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(rows()->count(), 3);
    EXPECT_FALSE(noMatch->isVisible());
}

TEST_F(HistoryStatisticsView, ClearingAsksFirst)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    smallHistory();
    // Statistics are put in so that clearing the history has something it could wrongly take
    // along. Only the presence of a day is checked later, so the real clock serves here.
    model->listening()->setStats([] {
        ListeningStats stats;
        stats.add(600, QStringLiteral("ua.jazz"), QStringLiteral("Джаз Київ"), QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone());
        return stats;
    }());
    show("HistoryScreen");
    click(waitFor(QStringLiteral("clearHistoryButton")));
    click(waitFor(QStringLiteral("clearHistoryDialogCancel"), window));
    EXPECT_EQ(model->listening()->history().tracks.size(), 3);
    QTest::qWait(250);

    click(waitFor(QStringLiteral("clearHistoryButton")));
    click(waitFor(QStringLiteral("clearHistoryDialogConfirm"), window));
    EXPECT_TRUE(model->listening()->history().tracks.isEmpty());
    EXPECT_FALSE(model->listening()->stats().days.isEmpty()) << "the statistics stay";
    EXPECT_TRUE(waitFor(QStringLiteral("historyEmpty")));
    // With nothing left to clear the button is disabled, while the search field stays usable.
    EXPECT_FALSE(find(QStringLiteral("clearHistoryButton"))->isEnabled());
    EXPECT_TRUE(find(QStringLiteral("historySearch"))->isEnabled());
}

TEST_F(HistoryStatisticsView, OlderDaysSayASearchFindsThem)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    year();
    show("HistoryScreen");
    // Makes sure the generated year holds more days than the list shows; without hidden days the
    // note at the end would have no reason to appear.
    ASSERT_GT(rows()->hiddenDays(), 0);
    QQuickItem *list = find(QStringLiteral("historyList"));
    ASSERT_TRUE(list);
    QQuickItem *note = nullptr;
    // A ListView estimates its content height from the rows made so far, so one jump may stop
    // short and each poll scrolls again. The end lies at contentHeight + originY - height +
    // bottomMargin: with 5000, 0, 600 and 20 that is 4420.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Scrolled to the end, as the user scrolls.
        list->setProperty("contentY", list->property("contentHeight").toReal() + list->property("originY").toReal() - list->height() +
                                          list->property("bottomMargin").toReal());
        note = find(QStringLiteral("historyOlderDays"));
        return note && note->isVisible();
    }, 5000));
    EXPECT_EQ(note->property("text").toString(), QString::fromUtf8("Показано 60 останніх днів. Давніші треки знайде пошук."));
}

TEST_F(HistoryStatisticsView, HistoryScreenshot)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    year();
    // The newest entry runs while its station plays.
    TrackHistory history = model->listening()->history();
    // An entry without an end is one still being played. The history is copied, changed and set
    // again as a whole.
    history.tracks.first().ended.reset();
    model->listening()->setHistory(history);
    show("HistoryScreen", QSize(930, 720), true);
    const auto shot = view->take(QStringLiteral("HistoryScreen"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    // The header stays in view above the rows once its height has settled.
    QQuickItem *title = find(QStringLiteral("screenTitle"));
    ASSERT_TRUE(title);
    EXPECT_GE(title->mapToScene(QPointF(0, 0)).y(), 0);
    const QStringList texts = Screenshot::shownTexts(view->root());
    EXPECT_TRUE(texts.contains(QStringLiteral("Історія")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Сьогодні")));
}

TEST_F(HistoryStatisticsView, EmptyHistoryScreenshot)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    show("HistoryScreen", QSize(930, 720), true);
    const auto shot = view->take(QStringLiteral("HistoryScreenEmpty"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(QStringLiteral("Історія поки порожня")));
}

TEST_F(HistoryStatisticsView, ThePeriodPickerChangesTheChart)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    year();
    show("StatisticsScreen");
    // The chart is looked up once and kept through all the clicks, so the test also relies on a
    // change of period altering this item and not replacing it.
    QQuickItem *chart = waitFor(QStringLiteral("listeningChart"));
    ASSERT_TRUE(chart);
    struct Case {
        int period;
        int bars;
        const char *title;
    };
    // Periods 0 and 1 have a bar for each day, 7 and 30; periods 2 and 3 have one for each month,
    // 12 and 13. Thirteen calendar months counted back from June 2025 reach June 2024. The order
    // alternates between months and days, so the title has to change at each step after the first.
    for (const Case &c : {Case{2, 12, "Годин на місяць"}, Case{1, 30, "Хвилин на день"}, Case{3, 13, "Годин на місяць"}, Case{0, 7, "Хвилин на день"}}) {
        click(waitFor(QStringLiteral("period-%1").arg(c.period)));
        EXPECT_EQ(statistics()->periodIndex(), c.period);
        EXPECT_EQ(chart->property("barCount").toInt(), c.bars) << c.period;
        EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(QString::fromUtf8(c.title))) << c.period;
    }
}

TEST_F(HistoryStatisticsView, ATopStationPlaysOnADoubleClick)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ListeningStats stats;
    // The first station is in the library under a longer name than the one stored here; the second
    // isn't in the library, so it has a row but nothing to play.
    stats.add(900, QStringLiteral("ua.kultura"), QStringLiteral("Культура"), now, zone);
    stats.add(300, QStringLiteral("own:gone"), QStringLiteral("Зникла"), now, zone);
    model->listening()->setStats(stats);
    show("StatisticsScreen");
    QQuickItem *gone = waitFor(QStringLiteral("stationStatRow-own:gone"));
    doubleClick(gone, QPointF(gone->width() / 2, gone->height() / 2));
    EXPECT_TRUE(engine->played.isEmpty());
    QQuickItem *known = waitFor(QStringLiteral("stationStatRow-ua.kultura"));
    click(known);
    EXPECT_TRUE(engine->played.isEmpty()) << "a single click plays nothing";
    // Longer than Qt's usual double-click interval of 400 ms, so the single click above can't pair
    // up with the first press of the double click below.
    QTest::qWait(600);
    doubleClick(known, QPointF(known->width() / 2, known->height() / 2));
    ASSERT_EQ(engine->played.size(), 1);
    EXPECT_EQ(engine->played.first().id, QStringLiteral("ua.kultura"));
    // The list must contain this exact text, so the stored "Культура" wouldn't pass: the row has
    // to show the library's name.
    EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(QStringLiteral("Радіо Культура"))) << "the station's own name";
}

TEST_F(HistoryStatisticsView, ResettingAsksFirstAndKeepsTheHistory)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    year();
    // Clicks land at a point of the window, so the reset button has to lie within its height.
    show("StatisticsScreen", QSize(930, 1000));
    click(waitFor(QStringLiteral("resetStatisticsButton")));
    click(waitFor(QStringLiteral("resetStatisticsDialogCancel"), window));
    EXPECT_FALSE(model->listening()->stats().days.isEmpty());
    QTest::qWait(250);
    click(waitFor(QStringLiteral("resetStatisticsButton")));
    click(waitFor(QStringLiteral("resetStatisticsDialogConfirm"), window));
    EXPECT_TRUE(model->listening()->stats().days.isEmpty());
    EXPECT_FALSE(model->listening()->history().tracks.isEmpty());
    EXPECT_EQ(statistics()->total(), QStringLiteral("0 с"));
    // The screen counts as empty only when there are neither statistics nor tracks to show, and
    // resetting leaves the history alone.
    EXPECT_FALSE(statistics()->isEmpty()) << "the week's tracks stay";
}

TEST_F(HistoryStatisticsView, StatisticsScreenshots)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    year();
    show("StatisticsScreen", QSize(930, 900), true);
    for (const auto &[period, name] : {std::pair{0, "StatisticsWeek"}, std::pair{2, "StatisticsYear"}}) {
        // The period is set on the view model and not by a click, since a screenshot's window
        // isn't shown until take() grabs it.
        statistics()->setPeriodIndex(period);
        const auto shot = view->take(QString::fromLatin1(name));
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_FALSE(Screenshot::isBlank(*shot));
    }
    EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(QStringLiteral("Статистика")));
}

TEST_F(HistoryStatisticsView, EmptyStatisticsScreenshot)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    show("StatisticsScreen", QSize(930, 720), true);
    const auto shot = view->take(QStringLiteral("StatisticsEmpty"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_TRUE(find(QStringLiteral("statisticsEmpty"))->isVisible());
    // Here the button is hidden when there is nothing to reset, unlike the history's clear button,
    // which stays in place disabled.
    EXPECT_FALSE(find(QStringLiteral("resetStatisticsButton"))->isVisible());
}

} // namespace

#include "HistoryStatisticsGuiTests.moc"
