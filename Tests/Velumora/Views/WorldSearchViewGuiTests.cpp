// The world search screen driven as a user drives it, over the real model with a scripted
// directory: typing, the load-more button at the grid's end, a failed search and its retry, a
// found station added to the library from its card's menu; and its screenshots.
#include "Support/HttpFixture.h"
#include "Support/PeerTools.h"
#include "Support/Screenshot.h"
#include "Support/XUser.h"
#include "Velumora/Model/ModelFakes.h"

#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/Ports/AppModelServices.h"
#include "Velumora/Model/Ports/RadioBrowserClient.h"
#include "Velumora/Model/Parts/WorldSearch.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"
#include "Velumora/System/RadioBrowserNetworkClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QUrlQuery>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Shows WorldSearchView over a real AppModel and drives it with input, while the directory behind
// the model is replaced. ScriptedDirectory answers from the event loop within the process;
// WorldSearchOverLoopback puts the network client in front of a local HTTP server. A test calls
// show(), which already starts the first search, waits until the model reports the end of that
// search, then acts and reads the recorded queries, the model and the items on screen. Because the
// first search is recorded too, the one a test causes is the second, at index 1.
VELUMORA_USES_X_DISPLAY();

namespace {

using namespace std::chrono_literals;

// The same number always gives the same station, so a test can work out the id it expects without
// asking the directory. Number 12 gets an id ending in 000000000012, the name "Nova Rock 12" and
// the tag "rock"; the first ten have no number in their names.
Station directoryStation(qint64 n)
{
    static const char *names[] = {"Радіо Джаз", "Kyiv Lounge", "Nova Rock", "Класика FM", "Synthwave 24", "Blues Cafe", "Лемберг Ретро",
                                  "Deep Ambient", "Folk Хата", "Chillhop"};
    static const char *tags[] = {"jazz", "lounge", "rock", "classical", "electronic", "blues", "retro", "ambient", "folk", "hip hop"};
    Station station;
    station.id = QStringLiteral("rb:00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
    station.name = QString::fromUtf8(names[n % 10]) + (n >= 10 ? QStringLiteral(" %1").arg(n) : QString());
    station.tags = {QString::fromLatin1(tags[n % 10])};
    station.countryCode = QStringLiteral("UA");
    station.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/%1").arg(n))};
    return station;
}

// A directory of 90 stations that answers on the next turn of the event loop, or fails.
class ScriptedDirectory final : public RadioBrowserClient {
public:
    // The query is noted at once, before any answer, so tests can count requests without waiting
    // for replies.
    Ticket search(const RadioBrowser::Query &query, Done<Page> done) override
    {
        queries.append(query);
        const Ticket ticket = ++last;
        // The answer never comes from inside the call: the caller has its ticket before done runs,
        // as it would with a real network.
        QTimer::singleShot(0, [this, ticket, query, done] {
            // Both flags are looked at when the answer is due, not when the search was made. A
            // cancelled search gets no answer at all, while a failing one gets an empty optional.
            if (cancelled.contains(ticket))
                return;
            if (failing) {
                done(std::nullopt);
                return;
            }
            Page page;
            // Cuts the page at 90 stations. Offset 60 with limit 60 gives min(90, 120) = 90, so
            // stations 60 to 89 are sent, 30 in all; an offset of 90 or more gives an empty page.
            const qint64 end = std::min<qint64>(90, query.offset + query.limit);
            for (qint64 n = query.offset; n < end; ++n)
                page.stations.append(directoryStation(n));
            page.fetched = page.stations.size();
            done(page);
        });
        return ticket;
    }
    // Answers even when failing is set: only searches can be made to fail here.
    Ticket countries(Done<QList<RadioBrowser::Country>> done) override
    {
        QTimer::singleShot(0, [done] {
            done(QList<RadioBrowser::Country> {{QStringLiteral("Ukraine"), QStringLiteral("UA"), 900},
                                                {QStringLiteral("Poland"), QStringLiteral("PL"), 400}});
        });
        return ++last;
    }
    // The asked number of tags is ignored. The second tag contains markup on purpose, for the test
    // that names are shown as plain text.
    Ticket tags(int, Done<QList<RadioBrowser::Tag>> done) override
    {
        QTimer::singleShot(0, [done] {
            done(QList<RadioBrowser::Tag> {{QStringLiteral("jazz"), 90}, {QStringLiteral("<b>rock</b>"), 80}});
        });
        return ++last;
    }
    // Only notes the ticket; the timer already under way finds it there and stays silent.
    void cancel(Ticket ticket) override { cancelled.insert(ticket); }

    QList<RadioBrowser::Query> queries;
    QSet<Ticket> cancelled;
    bool failing = false;
    // Searches and both lists draw from this one counter, so no two calls share a ticket.
    Ticket last = 0;
};

// Typed text as key presses with that text.
void typeText(QWindow *window, const QString &text)
{
    // One press and one release for each UTF-16 unit, enough for the Cyrillic words typed here.
    // sendEvent returns after the event is handled, so the text has arrived when the function
    // ends.
    for (const QChar ch : text) {
        // The letter is carried by the event's text and the key code stays unknown, so Cyrillic
        // can be typed whatever the keyboard layout.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(window, &release);
    }
}

// Keeps its own pointer to the scripted directory beside the model's, so a test can make it fail
// or read its queries while the model uses it. The catalogue is empty: every station on the screen
// comes from the directory.
class WorldSearchView : public testing::Test {
protected:
    void SetUp() override
    {
        Appearance::setInstance(&appearance);
        appearance.setOwnReduceMotion(true);
        AppModelServices services;
        services.directory = directory;
        model = std::make_unique<AppModel>(StationCatalog(), settings.suite(), std::make_shared<FakePlaybackEngine>(), nullptr, services);
    }
    void TearDown() override
    {
        // The view goes before the Appearance instance is cleared, and before the model its page
        // is bound to.
        view.reset();
        Appearance::setInstance(nullptr);
    }

    // Wraps the view in a page that takes the model as a required property, then waits until the
    // window is exposed and active, since typed keys need an active window. Anything the directory
    // should do differently for the first search must be set before this call.
    void show(QSize size = QSize(930, 720))
    {
        view = std::make_unique<ScreenshotView>(size);
        ViewSetup::prepare(view->engine());
        const auto loaded = view->load(R"(
            import QtQuick
            import Velumora
            Rectangle {
                id: root
                required property AppModel model
                color: Theme.page
                WorldSearchView { anchors.fill: parent; model: root.model }
            }
        )", {{QStringLiteral("model"), QVariant::fromValue(model.get())}});
        ASSERT_TRUE(loaded) << loaded.error();
        window = &view->window();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    QQuickItem *find(const QString &name) { return Screenshot::findItem(view->root(), name); }
    // A missing item fails the test here instead of crashing in the mapping of its centre.
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_TRUE(item);
        QTest::mouseClick(window, button, Qt::NoModifier, Screenshot::centreInWindow(item));
    }
    WorldSearch &world() { return *model->world(); }
    // Runs the event loop for up to five seconds. It returns at once if the phase is still Loaded,
    // so after a new action it says something only when that action has already moved the phase
    // on.
    bool loaded() { return QTest::qWaitFor([this] { return world().phase() == WorldSearch::Phase::Loaded; }, 5000); }

    Appearance appearance {nullptr};
    SettingsFile settings;
    std::shared_ptr<ScriptedDirectory> directory = std::make_shared<ScriptedDirectory>();
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ScreenshotView> view;
    // Borrowed from the view and valid only as long as the view lives.
    QQuickWindow *window = nullptr;
};

TEST_F(WorldSearchView, ShowingTheScreenStartsTheSearch)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    show();
    ASSERT_TRUE(loaded());
    ASSERT_EQ(directory->queries.size(), 1);
    // The first search is the default query: no text, no filter, from the start.
    EXPECT_EQ(directory->queries[0], RadioBrowser::Query {});
    // The model has its stations before the grid has built their cards, so the card gets a wait of
    // its own.
    EXPECT_TRUE(QTest::qWaitFor([this] { return find(QStringLiteral("stationCard-") + directoryStation(0).id) != nullptr; }, 3000));
    // The directory names two countries; the third choice is the picker's own.
    EXPECT_EQ(world().countryChoices()->count(), 3);
}

TEST_F(WorldSearchView, TypingSearchesOnceTheTypingPauses)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    show();
    ASSERT_TRUE(loaded());
    click(find(QStringLiteral("worldSearchInput")));
    typeText(window, QStringLiteral("джаз"));
    EXPECT_EQ(world().text(), QStringLiteral("джаз")) << "each keystroke reaches the model";
    // The phase turns to Loading with the first letters although no request has been sent yet.
    EXPECT_EQ(world().phase(), WorldSearch::Phase::Loading);
    // Shorter than the pause the model waits for. A search for every letter would already show
    // here as five queries, not one.
    QTest::qWait(200);
    EXPECT_EQ(directory->queries.size(), 1) << "still typing";
    ASSERT_TRUE(QTest::qWaitFor([this] { return directory->queries.size() == 2; }, 3000));
    EXPECT_EQ(directory->queries[1].name, QStringLiteral("джаз")) << "one request for the four letters";
    ASSERT_TRUE(loaded());

    // Escape empties the field, and the model's text with it.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(world().text(), QString());
    // The clear button is there only while there is something to clear.
    EXPECT_FALSE(find(QStringLiteral("worldSearchClear"))->isVisible());
}

TEST_F(WorldSearchView, TheButtonAtTheGridsEndLoadsTheNextPage)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    show();
    ASSERT_TRUE(loaded());
    auto *grid = find(QStringLiteral("worldGrid"));
    ASSERT_TRUE(grid);
    // Scrolled to the end, as the user scrolls.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The lowest scroll position: content 2000 high from origin 0, in a grid 600 high with a
        // bottom margin of 20, ends at 1420. It is worked out again on every round, because a grid
        // view may correct its content height and origin as it creates items.
        const qreal end = grid->property("contentHeight").toReal() + grid->property("originY").toReal() - grid->height() +
                          grid->property("bottomMargin").toReal();
        grid->setProperty("contentY", end);
        QQuickItem *more = find(QStringLiteral("worldLoadMore"));
        // The button's top must be at least 10 above the window's lower edge, so that the click
        // does not miss it.
        return more && more->isVisible() && more->mapToScene(QPointF(0, 0)).y() < window->height() - 10;
    }, 3000));
    click(find(QStringLiteral("worldLoadMore")));
    // Checked without a wait: unlike typing, the button sends its request at once.
    ASSERT_EQ(directory->queries.size(), 2);
    EXPECT_EQ(directory->queries[1].offset, 60);
    // The second page is added to the first: 60 and 30 make 90.
    ASSERT_TRUE(QTest::qWaitFor([this] { return world().stations().size() == 90; }, 3000));
    EXPECT_FALSE(world().canLoadMore()) << "30 of 60: the last page";
    EXPECT_TRUE(QTest::qWaitFor([this] { return !find(QStringLiteral("worldLoadMore"))->isVisible(); }, 3000));
}

TEST_F(WorldSearchView, AFailedSearchSaysSoAndRetries)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // Set before show(), because showing the screen already sends the first search.
    directory->failing = true;
    show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return world().phase() == WorldSearch::Phase::Failed; }, 5000));
    QQuickItem *title = find(QStringLiteral("worldFailureTitle"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(QTest::qWaitFor([&] { return title->isVisible(); }, 2000));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Radio Browser не відповідає"));
    // The failure's own text is the title's: it is said once, with no copy of it below.
    const QStringList shown = Screenshot::shownTexts(view->root());
    EXPECT_EQ(shown.count(QStringLiteral("Radio Browser не відповідає")), 1) << shown.join(u'|').toStdString();
    EXPECT_FALSE(find(QStringLiteral("worldFailureMessage"))->isVisible());
    EXPECT_TRUE(shown.contains(QStringLiteral("Спробувати ще раз")));

    const auto shot = view->take(QStringLiteral("WorldSearchFailed"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));

    // The directory must work again before the click, as the retry goes out immediately.
    directory->failing = false;
    click(find(QStringLiteral("worldRetry")));
    // The failed search and the retry, with no typing pause between the click and the request.
    ASSERT_EQ(directory->queries.size(), 2);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(world().stations().size(), 60);
}

TEST_F(WorldSearchView, AFoundStationJoinsTheLibraryFromItsMenu)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    show();
    ASSERT_TRUE(loaded());
    const Station found = directoryStation(2);
    QQuickItem *card = nullptr;
    // The lambda keeps what it finds in card, so the item that ended the wait is the one clicked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (card = find(QStringLiteral("stationCard-") + found.id)) != nullptr; }, 3000));
    click(card, Qt::RightButton);
    QQuickItem *favorite = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Looked for from the window and not from the view's root: a popup's items live in the
        // window's overlay, outside the page.
        favorite = Screenshot::findItem(window, QStringLiteral("favoriteItem"));
        // Visible is not enough: until the entry has a height its centre is not a place to click.
        return favorite && favorite->isVisible() && favorite->height() > 0;
    }, 3000));
    click(favorite);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->library()->tree().contains(found.id); }, 3000));
    ASSERT_TRUE(model->library()->tree().stations.contains(found.id));
    // The catalogue is empty, so the library cannot look the station up there and has to keep the
    // record itself.
    EXPECT_EQ(model->library()->tree().stations.value(found.id).name, found.name) << "the directory's record is kept";

    // A click on the card plays it.
    click(find(QStringLiteral("stationCard-") + directoryStation(3).id));
    ASSERT_TRUE(model->player()->currentStation());
    EXPECT_EQ(model->player()->currentStation()->id, directoryStation(3).id);
}

TEST_F(WorldSearchView, ThePickersSetTheFiltersAndShowNamesAsText)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    show();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(QTest::qWaitFor([this] { return world().genreChoices()->count() == 3; }, 3000));
    click(find(QStringLiteral("genrePicker")));
    QQuickItem *entry = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Entry 0 is the picker's own, entry 1 is jazz, so entry 2 is the tag with the markup.
        entry = Screenshot::findItem(window, QStringLiteral("genrePickerEntry-2"));
        return entry && entry->isVisible() && entry->height() > 0;
    }, 3000));
    QQuickItem *label = entry->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText)) << "a tag's markup is shown, not rendered";
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("<b>rock</b>"));
    QTest::qWait(300); // the popup's opening transition
    click(entry);
    EXPECT_EQ(world().tag(), QStringLiteral("<b>rock</b>"));
    // A chosen filter is searched for at once; only typing waits for a pause.
    ASSERT_EQ(directory->queries.size(), 2);
    EXPECT_EQ(directory->queries[1].tag, QStringLiteral("<b>rock</b>"));
    ASSERT_TRUE(loaded());

    ASSERT_TRUE(QTest::qWaitFor([this] { return world().countryChoices()->count() == 3; }, 3000));
    click(find(QStringLiteral("countryPicker")));
    QQuickItem *poland = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        poland = Screenshot::findItem(window, QStringLiteral("countryPickerEntry-1"));
        return poland && poland->isVisible() && poland->height() > 0;
    }, 3000));
    // Waits out the opening of this popup too, as a click during the transition could miss the
    // entry.
    QTest::qWait(300);
    click(poland);
    // Compared with the model's own value at index 1, so the check does not depend on how the
    // countries are sorted.
    EXPECT_EQ(world().countryCode(), world().countryChoices()->valueAt(1));
    ASSERT_EQ(directory->queries.size(), 3);
    EXPECT_EQ(directory->queries[2].countryCode, world().countryChoices()->valueAt(1));
}

// In the main window's narrowest page (626 points wide) the search field makes room for the
// pickers once their names have come: the row stays inside the page's margins.
TEST_F(WorldSearchView, TheSearchRowFitsTheNarrowestPage)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // 860 less 234 gives the width of 626.
    show(QSize(860 - 234, 560));
    ASSERT_TRUE(loaded());
    // Both lists must be in first: the pickers take more room with their names, and the row is
    // only put to the test then.
    ASSERT_TRUE(QTest::qWaitFor([this] { return world().genreChoices()->count() == 3 && world().countryChoices()->count() == 3; }, 3000));
    QTest::qWait(100);
    // A margin of 28 on each side: in a window 626 wide the row has to stay between 28 and 598.
    const qreal right = window->width() - 28;
    for (const char *name : {"worldSearchField", "countryPicker", "genrePicker"}) {
        const QQuickItem *item = find(QLatin1String(name));
        ASSERT_TRUE(item) << name;
        // Mapped to the window, since each item's own position is relative to its parent.
        const QRectF frame = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        EXPECT_GE(frame.left(), 28) << name;
        EXPECT_LE(frame.right(), right) << name << " ends at " << frame.right();
    }
    const QQuickItem *field = find(QStringLiteral("worldSearchField"));
    // The field gives way to the pickers, but not below a width one can still type in.
    EXPECT_GE(field->width(), 160);
    const auto shot = view->take(QStringLiteral("WorldSearchNarrow"));
    ASSERT_TRUE(shot) << shot.error();
}

// The screen over a loopback stand-in of the directory that answers each search after a while,
// typed into with the real keyboard (XTest) and clicked with the real pointer.
class WorldSearchOverLoopback : public WorldSearchView {
protected:
    // Long enough for a test to see the Loading phase and the dimmed cards before the reply comes.
    static constexpr auto replyTime = 300ms;

    // Replaces the base SetUp and does not call it, so the model is built once, with the network
    // client; TearDown is inherited. No routes are set here, which lets a test begin with a
    // directory that fails.
    void SetUp() override
    {
        Appearance::setInstance(&appearance);
        appearance.setOwnReduceMotion(true);
        ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
        RadioBrowserNetworkClient::Options options;
        // The local server is the address the client is given, so its requests arrive where the
        // test can read them.
        options.fallbackAddresses = {server.baseUrl()};
        options.cacheFolder = QString();
        // Far above the 300 ms of a reply, so a slow machine does not turn a search into a
        // failure.
        options.requestTimeout = 10s;
        options.onLog = [](const QString &) {};
        AppModelServices services;
        services.directory = std::make_shared<RadioBrowserNetworkClient>(options);
        model = std::make_unique<AppModel>(StationCatalog(), settings.suite(), std::make_shared<FakePlaybackEngine>(), nullptr, services);
    }
    // The directory answers: each search with twelve stations named after the query ("[ro] 0"), both lists.
    void answer()
    {
        server.route("/json/stations/search", [](const HttpFixture::Request &request) {
            const QString name = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
            QJsonArray records;
            // The ids start at 100 times the length of the name: 0 to 11 for no text, 200 to 211
            // for "ro", 400 to 411 for "rock". Each of these lists thus brings new stations and
            // new cards.
            for (int n = 0; n < 12; ++n)
                records.append(QJsonObject{{"stationuuid", QStringLiteral("00000000-0000-4000-8000-%1").arg(n + 100 * name.size(), 12, 10, QLatin1Char('0'))},
                                           {"name", QStringLiteral("[%1] %2").arg(name).arg(n)},
                                           {"url", "http://127.0.0.1:9/stream"},
                                           {"codec", "MP3"}});
            // Only searches are held back; the countries and the tags are answered without delay.
            return HttpFixture::Response::ok(QJsonDocument(records).toJson(QJsonDocument::Compact), "application/json").delayHead(replyTime);
        });
        server.route("/json/countries", HttpFixture::Response::ok(R"([{"name":"Ukraine","iso_3166_1":"UA","stationcount":900}])", "application/json"));
        server.route("/json/tags", HttpFixture::Response::ok(R"([{"name":"rock","stationcount":80},{"name":"jazz","stationcount":70}])", "application/json"));
    }
    // The names the searches asked for, in order.
    [[nodiscard]] QStringList searchedNames() const
    {
        // Read from the server's own record of requests, so it shows what was really sent, not
        // what the model meant to send.
        QStringList names;
        for (const HttpFixture::Request &request : server.requests())
            if (request.path().startsWith("/json/stations/search"))
                names << QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        return names;
    }
    // The real pointer moves in screen coordinates, so the centre is mapped past the window to the
    // screen.
    static QPoint onScreen(QQuickItem *item)
    {
        return item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // The phase alone could still be that of the list before, so the first station must carry the
    // name as well. The closing bracket matters: "[ro]" does not match "[rock] 0".
    bool loadedFor(const QString &name)
    {
        return PeerTools::waitFor([&] {
            return world().phase() == WorldSearch::Phase::Loaded && !world().stations().isEmpty()
                   && world().stations().first().name.startsWith(QLatin1Char('[') + name + QLatin1Char(']'));
        }, 10000 * PeerTools::sanitizerSlowdown);
    }

    HttpFixture server;
};

TEST_F(WorldSearchOverLoopback, TheFieldKeepsItsKeysAcrossNewListsAndOnlyTheCardsDim)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    VELUMORA_SKIP_WITHOUT(XUser::programs());
    // Before show(), otherwise the first search would meet a server without routes.
    answer();
    show();
    // The message is put together only on failure, and lists the phase and every request the
    // server saw.
    ASSERT_TRUE(loadedFor(QString())) << [&] {
        std::string seen = "phase " + std::to_string(int(world().phase())) + " stations " + std::to_string(world().stations().size());
        for (const HttpFixture::Request &request : server.requests())
            seen += " " + request.path().toStdString() + "?" + request.query().toStdString();
        return seen;
    }();
    QQuickItem *title = find(QStringLiteral("screenTitle"));
    ASSERT_TRUE(title);
    const double titleAt = title->mapToScene(QPointF(0, 0)).y();

    const auto clicked = XUser::click(onScreen(find(QStringLiteral("worldSearchInput"))));
    ASSERT_TRUE(clicked) << clicked.error();
    // The real keyboard types into whatever has the focus, so no key is sent before the field has
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(QStringLiteral("worldSearchInput"))->hasActiveFocus(); }, 3000));
    auto typed = XUser::type(QStringLiteral("ro"));
    ASSERT_TRUE(typed) << typed.error();
    // While the reply is on its way only the cards dim: the title and the search row stay.
    ASSERT_TRUE(PeerTools::waitFor([&] { return world().phase() == WorldSearch::Phase::Loading; }, 3000));
    // The first station of the list loaded without text. It must still be there while the next
    // list is on its way.
    QQuickItem *card = find(QStringLiteral("stationCard-rb:00000000-0000-4000-8000-000000000000"));
    ASSERT_TRUE(card);
    // The dimming is set on the item that holds the cards, not on each card, and the grid around
    // it stays at 1.
    EXPECT_TRUE(PeerTools::waitFor([&] { return card->parentItem()->opacity() < 0.5; }, 3000));
    EXPECT_EQ(find(QStringLiteral("worldGrid"))->opacity(), 1);
    EXPECT_EQ(find(QStringLiteral("worldSearchField"))->opacity(), 1);
    // A pause longer than the reply: the new list comes while the listener waits.
    ASSERT_TRUE(loadedFor(QStringLiteral("ro")));
    // The two letters that follow are typed with no new click. They reach the field only if it
    // kept the focus while the cards were replaced.
    QTest::qWait(int(replyTime.count()));
    typed = XUser::type(QStringLiteral("ck"));
    ASSERT_TRUE(typed) << typed.error();
    ASSERT_TRUE(loadedFor(QStringLiteral("rock"))) << searchedNames().join(u',').toStdString();
    // Only the last name is compared, because slow typing may send a search for "roc" in between.
    EXPECT_EQ(searchedNames().last(), QStringLiteral("rock"));
    EXPECT_EQ(find(QStringLiteral("worldSearchInput"))->property("text").toString(), QStringLiteral("rock"));
    EXPECT_NEAR(title->mapToScene(QPointF(0, 0)).y(), titleAt, 0.5) << "the title stays where it was";

    // Escape still reaches the field: it empties it, and the search with it.
    const auto escaped = XUser::key(QStringLiteral("Escape"));
    ASSERT_TRUE(escaped) << escaped.error();
    EXPECT_TRUE(PeerTools::waitFor([&] { return world().text().isEmpty(); }, 3000));
    EXPECT_EQ(find(QStringLiteral("worldSearchInput"))->property("text").toString(), QString());
    // An emptied field searches again without text, so the first list must come back.
    EXPECT_TRUE(loadedFor(QString())) << searchedNames().join(u',').toStdString();
}

TEST_F(WorldSearchOverLoopback, RetryLoadsTheListsThatFailed)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    VELUMORA_SKIP_WITHOUT(XUser::programs());
    // The directory is down at first: the search and both lists fail.
    show();
    ASSERT_TRUE(PeerTools::waitFor([&] { return world().phase() == WorldSearch::Phase::Failed; }, 10000 * PeerTools::sanitizerSlowdown));
    // One search and two lists. All three have to reach the server before it gets its routes, or a
    // list could succeed without the retry.
    ASSERT_TRUE(PeerTools::waitFor([&] { return server.requests().size() >= 3; }, 10000 * PeerTools::sanitizerSlowdown));
    EXPECT_FALSE(find(QStringLiteral("countryPicker"))->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("genrePicker"))->isEnabled());

    // The same server starts to answer, so the client needs no new address, only the click.
    answer();
    QQuickItem *retry = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (retry = find(QStringLiteral("worldRetry"))) && retry->isVisible(); }, 3000));
    const auto clicked = XUser::click(onScreen(retry));
    ASSERT_TRUE(clicked) << clicked.error();
    ASSERT_TRUE(loadedFor(QString()));
    // The lists are separate requests and may arrive after the stations, so a loaded search does
    // not yet mean that the pickers can be used.
    EXPECT_TRUE(PeerTools::waitFor([&] {
        return find(QStringLiteral("countryPicker"))->isEnabled() && find(QStringLiteral("genrePicker"))->isEnabled();
    }, 10000 * PeerTools::sanitizerSlowdown)) << "countries " << world().countryChoices()->count() << ", genres " << world().genreChoices()->count();
}

TEST_F(WorldSearchView, Screenshot)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    show();
    ASSERT_TRUE(loaded());
    QTest::qWait(100);
    const auto shot = view->take(QStringLiteral("WorldSearch"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    // A picture that is not blank could still show the wrong screen; the title tells which one it
    // is.
    EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(QStringLiteral("Увесь світ")));
}

} // namespace
