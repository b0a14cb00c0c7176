// The program object in this process, on a real X server: its windows at their sizes, the
// interface language switched in place (a screenshot in each language), the tray panel's footer
// opening the windows and quitting, the tray's symbol following the playback state, and a quit by
// SIGTERM writing the library save that waits.

#include "Platform/TerminationSignals.h"
#include "Platform/TrayIcon.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/Screenshot.h"
#include "Support/XClient.h"
#include "Support/XUser.h"
#include "Velumora/App/Shell/MenuCommands.h"
#include "Velumora/App/Shell/SettingsTab.h"
#include "Velumora/App/Shell/VelumoraApp.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/ModelFakes.h"
#include "Velumora/Views/TrayPanelPlacement.h"
#include "VelumoraCore/Localization.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

VELUMORA_USES_X_DISPLAY();

using namespace std::chrono_literals;

namespace {

Station station(const QString &id)
{
    Station made;
    made.id = id;
    made.name = QStringLiteral("Станція ") + id;
    made.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/") + id)};
    made.featured = true;
    return made;
}

class Program : public testing::Test {
protected:
    std::unique_ptr<VelumoraApp> make(std::chrono::milliseconds quietPeriod = LibraryStore::librarySaveDelay,
                                      std::chrono::milliseconds sceneReleaseDelay = SceneRelease::standardDelay,
                                      std::chrono::milliseconds startupTrimDelay = StartupTrim::standardDelay)
    {
        VelumoraApp::Parts parts;
        parts.catalog = catalog;
        parts.defaults = settings.suite();
        parts.engine = engine;
        parts.store = std::make_shared<LibraryStore>(data.path(), quietPeriod);
        parts.systemLanguages = [] { return QStringList{QStringLiteral("uk-UA")}; };
        parts.sceneReleaseDelay = sceneReleaseDelay;
        parts.startupTrimDelay = startupTrimDelay;
        return std::make_unique<VelumoraApp>(std::move(parts));
    }
    void TearDown() override
    {
        Localization::install(QStringLiteral("uk"));
        QLocale::setDefault(locale);
    }

    QLocale locale;
    StationCatalog catalog = StationCatalog(1, {station(QStringLiteral("one"))});
    SettingsFile settings;
    QTemporaryDir data;
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>();
};

TEST_F(Program, ItsWindowsHaveTheirTitlesAndSizesAndTheMainOneIsShown)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    auto app = make();
    ASSERT_TRUE(app->loadScenes());
    ASSERT_TRUE(app->mainWindow());
    EXPECT_FALSE(app->logWindow()) << "the event log is made when it first opens";
    EXPECT_FALSE(app->panelWindow()) << "the tray panel is made when it first opens";
    EXPECT_EQ(app->mainWindow()->title(), QStringLiteral("Velumora"));
    EXPECT_EQ(app->mainWindow()->size(), QSize(1180, 780));
    EXPECT_TRUE(app->mainWindow()->isVisible());

    // Opening a window that is open brings it forward rather than making another.
    app->showLogWindow();
    app->showLogWindow();
    ASSERT_TRUE(app->logWindow());
    EXPECT_TRUE(app->logWindow()->isVisible());
    EXPECT_EQ(app->logWindow()->title(), QStringLiteral("Журнал подій"));
    EXPECT_EQ(app->logWindow()->size(), QSize(720, 440));
    // Each window reads the one model.
    for (QQuickWindow *window : {app->mainWindow(), app->logWindow()})
        EXPECT_EQ(window->property("model").value<AppModel *>(), &app->model());
    EXPECT_EQ(app->engine()->rootObjects().size(), 2);
    // The model's show-window action reaches the main window.
    app->mainWindow()->hide();
    app->model().systemActions()->perform(HotKeyAction::showWindow);
    EXPECT_TRUE(app->mainWindow()->isVisible());

    const auto shot = Screenshot::grab(*app->mainWindow());
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    ASSERT_TRUE(Screenshot::save(*shot, QStringLiteral("MainWindow")));
    // Once the log window (shown last) has the focus, so that its coming late takes none from the panel.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->logWindow()));
    // Below an icon at the top right, kept on the screen.
    app->togglePanel(QRect(1800, 0, 22, 22));
    ASSERT_TRUE(app->panelWindow());
    EXPECT_TRUE(app->panelWindow()->isVisible());
    EXPECT_EQ(app->panelWindow()->property("model").value<AppModel *>(), &app->model());
    const QRect screen = app->panelWindow()->screen()->availableGeometry();
    EXPECT_EQ(app->panelWindow()->position(),
              TrayPanelPlacement::position(QRect(1800, 0, 22, 22), QPoint(), app->panelWindow()->size(), screen));
    EXPECT_EQ(app->panelWindow()->position().x(), screen.right() + 1 - app->panelWindow()->width());
    const auto panel = Screenshot::grab(*app->panelWindow());
    ASSERT_TRUE(panel) << panel.error();
    ASSERT_TRUE(Screenshot::save(*panel, QStringLiteral("TrayPanel")));
    app->togglePanel(QRect(1800, 0, 22, 22));
    EXPECT_FALSE(app->panelWindow()->isVisible());
    // Without a window manager the main window covers the log; forward again, it shows.
    app->showLogWindow();
    const auto log = Screenshot::grab(*app->logWindow());
    ASSERT_TRUE(log) << log.error();
    ASSERT_TRUE(Screenshot::save(*log, QStringLiteral("EventLogWindow")));
}

// What making the windows read goes back once the main window has drawn, and again for the one
// made after a release; the window draws on.
TEST_F(Program, TheStartsPagesGoBackOnceTheMainWindowHasDrawnAndAgainWhenMadeAgain)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    constexpr auto delay = 200ms;
    auto app = make(LibraryStore::librarySaveDelay, delay, delay);
    const auto settled = [&] {
        return app->model().eventLog()->logLines().filter(QStringLiteral("] Windows: drawn and settled; the pages of ")).size();
    };
    ASSERT_TRUE(app->loadScenes());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled() == 1; }, 5000));
    const auto shot = Screenshot::grab(*app->mainWindow());
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));

    app->mainWindow()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->hasScenes(); }, 5000));
    EXPECT_EQ(settled(), 1) << "closed and let go, nothing more is trimmed";
    app->showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return settled() == 2; }, 5000));
}

// Every window closed for a while (the program plays on in the tray): the windows and their engine
// go, and come back as the listener left them on each way of asking for a window.
TEST_F(Program, WindowsClosedForAWhileAreLetGoAndComeBackAsTheListenerLeftThem)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    constexpr auto delay = 200ms;
    auto app = make(LibraryStore::librarySaveDelay, delay);
    ASSERT_TRUE(app->loadScenes());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
    app->model().navigation()->setSelection(SidebarItem(SidebarItem::history));
    app->mainWindow()->resize(1000, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->mainWindow()->size() == QSize(1000, 700); }));
    app->showLogWindow();
    ASSERT_TRUE(app->logWindow());
    const auto released = [&] { return QTest::qWaitFor([&] { return !app->hasScenes(); }, 5000); };
    const auto lastLine = [&] { return app->model().eventLog()->logLines().value(app->model().eventLog()->logLines().size() - 1); };

    // One window still open keeps them all.
    app->mainWindow()->close();
    QTest::qWait(int(delay.count()) * 3);
    ASSERT_TRUE(app->hasScenes());
    app->logWindow()->close();
    ASSERT_TRUE(released());
    EXPECT_FALSE(app->mainWindow());
    EXPECT_FALSE(app->logWindow());
    EXPECT_TRUE(lastLine().contains(QStringLiteral("] Windows: let go while in the tray"))) << lastLine().toStdString();

    // The tray menu's "Open": made again at the size it had, on the page it showed.
    const QList<QAction *> trayMenu = app->trayIcon().menuActions();
    ASSERT_EQ(trayMenu.size(), 3);
    trayMenu[0]->trigger();
    ASSERT_TRUE(app->hasScenes());
    ASSERT_TRUE(app->mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral("] Windows: made again"))) << lastLine().toStdString();
    EXPECT_EQ(app->mainWindow()->size(), QSize(1000, 700));
    const QQuickItem *history = Screenshot::findItem(app->mainWindow(), QStringLiteral("historyList"));
    ASSERT_TRUE(history) << "the history page shows again";
    EXPECT_TRUE(history->isVisible());
    const auto shot = Screenshot::grab(*app->mainWindow());
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    ASSERT_TRUE(Screenshot::save(*shot, QStringLiteral("MainWindowMadeAgain")));
    // Its menus reach the program again.
    auto *commands = app->mainWindow()->property("commands").value<MenuCommands *>();
    ASSERT_TRUE(commands);
    EXPECT_TRUE(commands->trigger(MenuCommands::eventLog));
    ASSERT_TRUE(app->logWindow());
    EXPECT_TRUE(app->logWindow()->isVisible());

    // An open sheet (its fields would be lost) keeps them while it is open.
    app->model().navigation()->setSheet(AppSheet::openURLSheet());
    app->logWindow()->close();
    app->mainWindow()->close();
    QTest::qWait(int(delay.count()) * 4);
    EXPECT_TRUE(app->hasScenes());
    app->model().navigation()->setSheet(std::nullopt);
    ASSERT_TRUE(released());

    // The tray icon's click: the panel, made again.
    app->togglePanel(QRect(1800, 0, 22, 22));
    ASSERT_TRUE(app->panelWindow());
    EXPECT_TRUE(app->panelWindow()->isVisible());
    EXPECT_FALSE(app->mainWindow()->isVisible()) << "only the panel is asked for";
    app->togglePanel(QRect(1800, 0, 22, 22));
    ASSERT_TRUE(released());

    // The hot key, a second start and the settings: each brings its window.
    app->model().systemActions()->perform(HotKeyAction::showWindow);
    ASSERT_TRUE(app->mainWindow());
    EXPECT_TRUE(app->mainWindow()->isVisible());
    app->mainWindow()->close();
    ASSERT_TRUE(released());
    app->receive({});
    ASSERT_TRUE(app->mainWindow());
    EXPECT_TRUE(app->mainWindow()->isVisible());
    app->mainWindow()->close();
    ASSERT_TRUE(released());
    app->delegate().showSettings();
    ASSERT_TRUE(app->hasScenes());
    const QList<QObject *> roots = app->engine()->rootObjects();
    ASSERT_FALSE(roots.isEmpty());
    auto *settingsWindow = qobject_cast<QQuickWindow *>(roots.last());
    ASSERT_TRUE(settingsWindow);
    EXPECT_TRUE(settingsWindow->isVisible());
}

// The window made again after a release shows the page and the sidebar scrolled as the listener
// left them: the favourites and the sidebar scrolled down with the wheel, a genre's page at its top
// with its title in sight.
TEST_F(Program, TheWindowMadeAgainAfterAReleaseKeepsItsScroll)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    VELUMORA_SKIP_WITHOUT(XUser::programs());
    QList<Station> stations;
    for (int i = 1; i <= 40; ++i) {
        Station made = station(QStringLiteral("rock%1").arg(i));
        made.tags = {QStringLiteral("rock")};
        made.countryCode = QStringLiteral("UA");
        stations << made;
    }
    catalog = StationCatalog(1, stations);
    constexpr auto delay = 200ms;
    auto app = make(LibraryStore::librarySaveDelay, delay);
    Library library;
    for (const Station &each : stations)
        library.add(each.id);
    app->model().library()->setTree(library);
    ASSERT_TRUE(app->loadScenes());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
    Navigation *navigation = app->model().navigation();

    // How far a view shows below the top of its content, once the window's views are laid out.
    const auto view = [&](const char *name) -> QQuickItem * {
        QQuickItem *found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = Screenshot::findShownItem(app->mainWindow()->contentItem(), QString::fromLatin1(name))) != nullptr; }, 10000))
            << name;
        return found;
    };
    const auto offset = [](QQuickItem *flickable) {
        return flickable->property("contentY").toReal() - flickable->property("originY").toReal() + flickable->property("topMargin").toReal();
    };
    const auto still = [](QQuickItem *flickable) { return QTest::qWaitFor([&] { return !flickable->property("moving").toBool(); }, 10000); };
    const auto letGoAndReturn = [&] {
        app->mainWindow()->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->hasScenes(); }, 10000));
        app->trayIcon().menuActions().at(0)->trigger();
        ASSERT_TRUE(app->mainWindow());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
    };

    navigation->setSelection(SidebarItem(SidebarItem::favorites));
    QQuickItem *grid = view("librarySections");
    QQuickItem *sidebar = view("libraryRows");
    ASSERT_TRUE(grid && sidebar);
    ASSERT_TRUE(XUser::wheel(XUser::onItem(grid), -6));
    ASSERT_TRUE(XUser::wheel(XUser::onItem(sidebar), -4));
    ASSERT_TRUE(still(grid) && still(sidebar));
    const qreal page = offset(grid);
    const qreal side = offset(sidebar);
    ASSERT_GT(page, 100);
    ASSERT_GT(side, 50);
    EXPECT_NEAR(navigation->pageScroll(), page, 1);
    EXPECT_NEAR(navigation->sidebarScroll(), side, 1);

    ASSERT_NO_FATAL_FAILURE(letGoAndReturn());
    grid = view("librarySections");
    sidebar = view("libraryRows");
    ASSERT_TRUE(grid && sidebar);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(offset(grid) - page) < 1 && std::abs(offset(sidebar) - side) < 1; }, 10000))
        << "the favourites at " << offset(grid) << " for " << page << ", the sidebar at " << offset(sidebar) << " for " << side;

    // A new page opens at its top, and stays there across a release, its title in sight.
    navigation->setSelection(SidebarItem::genreItem(QStringLiteral("rock")));
    EXPECT_EQ(navigation->pageScroll(), 0);
    ASSERT_NO_FATAL_FAILURE(letGoAndReturn());
    grid = view("stationGrid");
    ASSERT_TRUE(grid);
    QTest::qWait(2000); // past the moment a view made afresh is held for
    EXPECT_NEAR(offset(grid), 0, 1);
    EXPECT_NEAR(offset(view("libraryRows")), side, 1) << "the sidebar kept its scroll through a second release";
    const auto shot = Screenshot::grab(*app->mainWindow());
    ASSERT_TRUE(shot) << shot.error();
    ASSERT_TRUE(Screenshot::save(*shot, QStringLiteral("GenrePageMadeAgain")));
}

TEST_F(Program, TheEventLogShowsTheLinesWrittenBeforeItFirstOpened)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    auto app = make();
    app->model().eventLog()->addLog(QStringLiteral("Connected to http://127.0.0.1:9/one"));
    app->model().eventLog()->addLog(QStringLiteral("Stream: MP3 128 kb/s"));
    ASSERT_TRUE(app->loadScenes());
    const int written = int(app->model().eventLog()->logLines().size());
    app->showLogWindow();
    ASSERT_TRUE(app->logWindow());
    QQuickItem *content = app->logWindow()->contentItem();
    QQuickItem *list = Screenshot::findItem(content, QStringLiteral("logList"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(Screenshot::findItem(content, QStringLiteral("logPlaceholder"))->isVisible());
    EXPECT_EQ(list->property("count").toInt(), written);
    EXPECT_TRUE(Screenshot::findItem(content, QStringLiteral("copyAllButton"))->isEnabled());

    // The lines are drawn: the list area holds text, not only the page.
    const auto shot = Screenshot::grab(*app->logWindow());
    ASSERT_TRUE(shot) << shot.error();
    ASSERT_TRUE(Screenshot::save(*shot, QStringLiteral("EventLogOpenedOnLines")));
    const QRect rows = list->mapRectToScene(QRectF(0, 0, list->width(), 3 * 17)).toRect();
    EXPECT_GT(Screenshot::countNear(*shot, rows, QColor(0, 0, 0), 140), 200) << "the rows are not drawn";
}

// A minimised main window comes back on every way of asking for it: the hot key (and the
// notification's click, which takes the same action), velumora://open and a second start.
TEST_F(Program, AMinimisedMainWindowIsRestoredWhenAskedFor)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    XClient x;
    ASSERT_TRUE(x.isConnected());
    const struct {
        const char *way;
        std::function<void(VelumoraApp &)> ask;
    } ways[] = {
        {"hot key", [](VelumoraApp &app) { app.model().systemActions()->perform(HotKeyAction::showWindow); }},
        {"velumora://open", [](VelumoraApp &app) { app.receive({QStringLiteral("velumora://open")}); }},
        {"second start", [](VelumoraApp &app) { app.receive({}); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        // A program of its own for each way: without a window manager, nothing tells Qt that a
        // window it restored is back in the normal state.
        auto app = make();
        ASSERT_TRUE(app->loadScenes());
        QQuickWindow *window = app->mainWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const auto id = XClient::Window(window->winId());
        ASSERT_TRUE(QTest::qWaitFor([&] { return x.isShown(id); }));
        const auto iconified = x.iconify(id);
        ASSERT_TRUE(iconified) << iconified.error();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(window->windowStates() & Qt::WindowMinimized); }))
            << "the program sees its window minimised";
        way.ask(*app);
        EXPECT_TRUE(QTest::qWaitFor([&] { return x.isShown(id); }, 3000)) << "shown on the screen again";
        EXPECT_FALSE(window->windowStates() & Qt::WindowMinimized);
    }
}

TEST_F(Program, TheLanguageSwitchesInPlace)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    auto app = make();
    EXPECT_EQ(app->language().current(), QStringLiteral("uk"));
    ASSERT_TRUE(app->loadScenes());
    app->showLogWindow();
    ASSERT_TRUE(app->logWindow());
    int switched = 0;
    const auto showSettings = app->delegate().showSettings;
    app->delegate().showSettings = [&] {
        ++switched;
        showSettings();
    };

    const auto ukrainian = Screenshot::grab(*app->mainWindow());
    ASSERT_TRUE(ukrainian) << ukrainian.error();
    ASSERT_TRUE(Screenshot::save(*ukrainian, QStringLiteral("MainWindow-uk")));

    ASSERT_TRUE(app->switchLanguage(QStringLiteral("en")));
    EXPECT_EQ(switched, 1) << "the settings are shown again";
    EXPECT_EQ(app->logWindow()->title(), QStringLiteral("Event Log"));
    app->model().defaults().flush();
    EXPECT_EQ(settings.read().value(QStringLiteral("interfaceLanguage")).toString(), QStringLiteral("en"));
    EXPECT_EQ(QLocale().language(), QLocale::English);
    if (QQuickItem *placeholder = Screenshot::findItem(app->mainWindow(), QStringLiteral("mainPlaceholder"))) {
        EXPECT_EQ(placeholder->property("title").toString(), QStringLiteral("Home"));
    }
    // Texts that the views' C++ models make follow too, once the switch is through; station names
    // are the stations' own.
    QStringList names;
    for (const Station &station : app->model().catalog().stations())
        names << station.name;
    const auto ukrainianLeft = [&](QObject *window) {
        QStringList left;
        for (const QString &text : Screenshot::shownTexts(window))
            if (!names.contains(text) && std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; }))
                left << text;
        return left;
    };
    QQuickWindow *settingsWindow = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->title() == QStringLiteral("General"))
            settingsWindow = qobject_cast<QQuickWindow *>(window);
    ASSERT_TRUE(settingsWindow) << "the Settings window is shown again, with its title in English";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ukrainianLeft(app->mainWindow()).isEmpty(); }, 2000)) << ukrainianLeft(app->mainWindow()).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(ukrainianLeft(settingsWindow).isEmpty()) << ukrainianLeft(settingsWindow).join(QStringLiteral(" | ")).toStdString();
    const QStringList shown = Screenshot::shownTexts(app->mainWindow());
    for (const char *text : {"Home", "Favourites", "Choose a station"})
        EXPECT_TRUE(shown.contains(QLatin1String(text))) << text;
    const auto english = Screenshot::grab(*app->mainWindow());
    ASSERT_TRUE(english) << english.error();
    ASSERT_TRUE(Screenshot::save(*english, QStringLiteral("MainWindow-en")));
    EXPECT_NE(*english, *ukrainian) << "the window's texts changed";

    // The same language again changes nothing; following the system goes back to Ukrainian.
    EXPECT_FALSE(app->switchLanguage(QStringLiteral("en")));
    ASSERT_TRUE(app->switchLanguage(std::nullopt));
    EXPECT_EQ(app->logWindow()->title(), QStringLiteral("Журнал подій"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Screenshot::shownTexts(app->mainWindow()).contains(QStringLiteral("Головна")); }, 2000));
    app->model().defaults().flush();
    EXPECT_FALSE(settings.read().contains(QStringLiteral("interfaceLanguage")));
    EXPECT_EQ(switched, 2);
}

// Every screen of the main window, its sheets, each Settings tab and the tray panel, read in each
// language: no Ukrainian is left in English and no English word in Ukrainian, apart from the
// listener's data (station names) and names that are the same in every language.
TEST_F(Program, EveryViewSpeaksTheInterfacesLanguage)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    Station own = station(QStringLiteral("one"));
    own.countryCode = QStringLiteral("US");
    own.tags = {QStringLiteral("jazz")};
    catalog = StationCatalog(1, {own});
    auto app = make();
    ASSERT_TRUE(app->loadScenes());
    QQuickWindow *main = app->mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    Navigation *navigation = app->model().navigation();

    // Names that stay as they are in both languages: products, services, formats, keys, the
    // examples of a station and a track, and the tokens, addresses and paths that are no words.
    static const QRegularExpression sameEverywhere(QStringLiteral(
        "\\b(Velumora|Last\\.fm|Radio Browser|AudD|Apple Music|Spotify|YouTube|MPRIS|PulseAudio|AirPlay|English|MP3|AAC|ALAC|"
        "FLAC|Opus|Vorbis|HLS|M3U|PLS|JSON|OPML|URL|HTTPS?|ICY|Ctrl|Shift|Alt|Super|Backspace|Esc|Tab|Enter|Space|"
        "Orbalune|Teodor Lunk|Amber Lanterns)\\b|%\\w+%|\\S*[/.:]\\S+"));
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{3,}"));
    const auto listenerData = [&](QString text) {
        text.remove(own.name);
        return text;
    };
    const auto cyrillic = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
    };
    const auto strayTexts = [&](QObject *window, const QString &language) {
        QStringList stray;
        for (const QString &shown : Screenshot::shownTexts(window)) {
            QString text = listenerData(shown);
            if (language == QLatin1String("en")) {
                if (cyrillic(text) && text != QStringLiteral("Українська"))
                    stray << shown;
            } else {
                text.remove(sameEverywhere);
                if (latinWord.match(text).hasMatch())
                    stray << shown;
            }
        }
        return stray;
    };
    const auto expectSpoken = [&](QObject *window, const QString &language, const std::string &where) {
        SCOPED_TRACE(where + " in " + language.toStdString());
        QStringList stray;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            stray = strayTexts(window, language);
            return stray.isEmpty();
        }, 3000)) << stray.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(Screenshot::shownTexts(window).isEmpty());
    };

    const std::vector<std::pair<const char *, SidebarItem>> screens = {
        {"home", SidebarItem::home},
        {"favourites", SidebarItem::favorites},
        {"history", SidebarItem::history},
        {"statistics", SidebarItem::statistics},
        {"recordings", SidebarItem::recordings},
        {"genres", SidebarItem::genres},
        {"countries", SidebarItem::countries},
        {"world search", SidebarItem::worldSearch},
        {"a country", SidebarItem::countryItem(QStringLiteral("US"))},
        {"a genre", SidebarItem::genreItem(QStringLiteral("jazz"))},
    };
    ScheduledRecording scheduled;
    scheduled.id = QUuid::createUuid();
    scheduled.station = own;
    scheduled.start = QDateTime::currentDateTime().addDays(1);
    scheduled.minutes = 60;
    const std::vector<std::pair<const char *, AppSheet>> sheets = {
        {"the station editor", AppSheet::editor(StationDraft())},
        {"the schedule editor", AppSheet::scheduleEditor(scheduled)},
        {"the address sheet", AppSheet::openURLSheet()},
    };
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("uk")}) {
        ASSERT_TRUE(app->switchLanguage(language));
        for (const auto &[name, item] : screens) {
            navigation->setSelection(item);
            expectSpoken(main, language, name);
        }
        navigation->setSelection(SidebarItem::home);
        for (const auto &[name, sheet] : sheets) {
            navigation->setSheet(sheet);
            expectSpoken(main, language, name);
            navigation->setSheet(std::nullopt);
        }

        app->delegate().showSettings();
        QQuickWindow *settingsWindow = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWindow *window : QGuiApplication::topLevelWindows())
                if (window->isVisible() && window != main)
                    if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && Screenshot::findItem(quick, QStringLiteral("tab-general")))
                        settingsWindow = quick;
            return settingsWindow != nullptr;
        }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settingsWindow));
        for (SettingsTab::Case tab : SettingsTab::all()) {
            const QString key = SettingsTab::rawValue(tab);
            QQuickItem *button = Screenshot::findItem(settingsWindow, QStringLiteral("tab-") + key);
            ASSERT_TRUE(button) << key.toStdString();
            QTest::mouseClick(settingsWindow, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            ASSERT_TRUE(QTest::qWaitFor([&] { return settingsWindow->title() == SettingsTab::title(tab); }, 3000)) << key.toStdString();
            expectSpoken(settingsWindow, language, "the Settings tab " + key.toStdString());
        }
        settingsWindow->close();

        app->togglePanel(QRect(1800, 0, 22, 22));
        ASSERT_TRUE(app->panelWindow());
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->panelWindow()->isVisible(); }, 3000));
        expectSpoken(app->panelWindow(), language, "the tray panel");
        app->togglePanel(QRect(1800, 0, 22, 22));
    }
}

// The General tab's picker switches the language of the program and of the Settings window that
// is open, at once; the choice is in the settings file.
TEST_F(Program, ChoosingALanguageInTheOpenSettingsRetranslatesThem)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    auto app = make();
    ASSERT_TRUE(app->loadScenes());
    app->delegate().showSettings();
    QQuickWindow *settingsWindow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (window->isVisible() && window->title() == QStringLiteral("Загальні"))
                settingsWindow = qobject_cast<QQuickWindow *>(window);
        return settingsWindow != nullptr;
    }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settingsWindow));
    QQuickItem *picker = Screenshot::findItem(settingsWindow, QStringLiteral("languagePicker"));
    ASSERT_TRUE(picker);
    EXPECT_TRUE(Screenshot::shownTexts(settingsWindow).contains(QStringLiteral("Мова інтерфейсу")));

    // English: the second entry, after the system's language.
    QTest::mouseClick(settingsWindow, Qt::LeftButton, {}, picker->mapToScene(QPointF(picker->width() / 2, picker->height() / 2)).toPoint());
    QTest::keyClick(settingsWindow, Qt::Key_Down);
    QTest::keyClick(settingsWindow, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->language().current() == QStringLiteral("en"); }, 5000));
    EXPECT_TRUE(settingsWindow->isVisible()) << "the window stays open";
    EXPECT_EQ(settingsWindow->title(), QStringLiteral("General"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Screenshot::shownTexts(settingsWindow).contains(QStringLiteral("Interface language")); }, 2000));
    // Every text but the Ukrainian language's own name; those the views' C++ objects make follow
    // once the switch is through.
    const auto ukrainianLeft = [&] {
        QStringList left;
        for (const QString &text : Screenshot::shownTexts(settingsWindow))
            if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; }) &&
                text != InterfaceLanguage::name(QStringLiteral("uk")))
                left << text;
        return left;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return ukrainianLeft().isEmpty(); }, 2000)) << ukrainianLeft().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(picker->property("displayText").toString(), QStringLiteral("English"));
    // The Recording tab's token list, made before the switch, is translated in place.
    QQuickItem *recordingTab = Screenshot::findItem(settingsWindow, QStringLiteral("tab-recording"));
    ASSERT_TRUE(recordingTab);
    QTest::mouseClick(settingsWindow, Qt::LeftButton, {}, Screenshot::centreInWindow(recordingTab));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QStringList texts = Screenshot::shownTexts(settingsWindow);
        return texts.contains(QStringLiteral("station")) && texts.contains(QStringLiteral("artist and track title"));
    }, 2000)) << Screenshot::shownTexts(settingsWindow).join(QStringLiteral(" | ")).toStdString();
    app->model().defaults().flush();
    EXPECT_EQ(settings.read().value(QStringLiteral("interfaceLanguage")).toString(), QStringLiteral("en"));
}

// A click on the tray icon takes the focus from the open panel, which hides itself, and then
// toggles it: that toggle closes it, and only a later one opens it again.
TEST_F(Program, TheTrayIconsClickClosesThePanelThatLostTheFocusToIt)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    auto app = make();
    ASSERT_TRUE(app->loadScenes());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->mainWindow()));
    const QRect icon(1800, 0, 22, 22);
    app->togglePanel(icon);
    ASSERT_TRUE(app->panelWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->panelWindow()));

    app->mainWindow()->requestActivate(); // as the tray host does when clicked
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->panelWindow()->isVisible(); }, 5000)) << "the panel hides when it loses the focus";
    app->togglePanel(icon);
    QCoreApplication::processEvents();
    EXPECT_FALSE(app->panelWindow()->isVisible()) << "the click's toggle is the close";

    QTest::qWait(int(VelumoraApp::panelCloseClick.count()) + 100);
    app->togglePanel(icon);
    EXPECT_TRUE(app->panelWindow()->isVisible()) << "a later click opens it";
    app->togglePanel(icon);
    EXPECT_FALSE(app->panelWindow()->isVisible()) << "and the next closes it";
    app->togglePanel(icon);
    EXPECT_TRUE(app->panelWindow()->isVisible()) << "a close by the toggle leaves the next one free to open";
}

// Clicks the middle of a named item in the tray panel.
bool clickInPanel(VelumoraApp &app, const QString &name)
{
    QQuickItem *button = Screenshot::findItem(app.panelWindow(), name);
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(app.panelWindow(), Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    return true;
}

// The text of a footer button: the whole of it shown, not cut short.
std::optional<QString> footerTitle(VelumoraApp &app, const QString &button)
{
    QQuickItem *found = Screenshot::findItem(app.panelWindow(), button);
    QQuickItem *title = found ? Screenshot::findItem(found, QStringLiteral("footerTitle")) : nullptr;
    if (!title || title->property("truncated").toBool() || title->width() + 0.5 < title->implicitWidth())
        return std::nullopt;
    return title->property("text").toString();
}

TEST_F(Program, TheTrayPanelsFooterOpensTheWindowsAndQuitsWithNoTextCut)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    auto app = make();
    ASSERT_TRUE(app->loadScenes());
    const QRect icon(1800, 0, 22, 22);
    // No click before the pictures, so that no button shows the pointer's highlight.
    for (const char *language : {"uk", "en"}) {
        SCOPED_TRACE(language);
        const bool english = QLatin1String(language) == QLatin1String("en");
        if (english) {
            // The switch shows Settings again, which would take the focus (and so the panel) away.
            app->delegate().showSettings = [] {};
            ASSERT_TRUE(app->switchLanguage(QStringLiteral("en")));
        }
        app->togglePanel(icon);
        ASSERT_TRUE(app->panelWindow()->isVisible());
        // Grabbed while its first frame is due.
        const auto shot = Screenshot::grab(*app->panelWindow());
        ASSERT_TRUE(shot) << shot.error();
        ASSERT_TRUE(Screenshot::save(*shot, QStringLiteral("TrayPanelFooter-") + QLatin1String(language)));
        EXPECT_EQ(footerTitle(*app, QStringLiteral("panelOpen")), english ? QStringLiteral("Open Velumora") : QStringLiteral("Відкрити Velumora"));
        EXPECT_EQ(footerTitle(*app, QStringLiteral("panelSettings")), english ? QStringLiteral("Settings…") : QStringLiteral("Налаштування…"));
        EXPECT_EQ(footerTitle(*app, QStringLiteral("panelQuit")), english ? QStringLiteral("Quit") : QStringLiteral("Вийти"));
        EXPECT_EQ(app->panelWindow()->width(), 320);
        // Every footer button lies wholly inside the panel.
        for (const char *name : {"panelOpen", "panelSettings", "panelQuit"}) {
            const QQuickItem *button = Screenshot::findItem(app->panelWindow(), QLatin1String(name));
            ASSERT_TRUE(button);
            const QRectF frame = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            EXPECT_TRUE(QRectF(0, 0, 320, app->panelWindow()->height()).contains(frame)) << name;
        }
        app->togglePanel(icon);
        EXPECT_FALSE(app->panelWindow()->isVisible());
    }

    // "Open": the panel goes and the main window comes back.
    app->mainWindow()->hide();
    app->togglePanel(icon);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->panelWindow()));
    ASSERT_TRUE(clickInPanel(*app, QStringLiteral("panelOpen")));
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_FALSE(app->panelWindow()->isVisible());
    // Faster than a hand: the window takes the focus it asked for before the panel opens again,
    // or it would take it from the panel, which then goes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->mainWindow()));

    // "Settings": the Settings window is made and shown.
    const qsizetype windows = app->engine()->rootObjects().size();
    app->togglePanel(icon);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->panelWindow()));
    ASSERT_TRUE(clickInPanel(*app, QStringLiteral("panelSettings")));
    ASSERT_EQ(app->engine()->rootObjects().size(), windows + 1);
    auto *settingsWindow = qobject_cast<QQuickWindow *>(app->engine()->rootObjects().last());
    ASSERT_TRUE(settingsWindow);
    EXPECT_TRUE(settingsWindow->isVisible());
    EXPECT_FALSE(app->panelWindow()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(settingsWindow));

    // "Quit": the program's own quit, which ends the event loop the orderly way. The click comes
    // from inside the loop, as a user's would.
    app->togglePanel(icon);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->panelWindow()));
    bool aboutToQuit = false;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, app.get(), [&] { aboutToQuit = true; });
    bool clicked = false;
    QTimer::singleShot(0, app.get(), [&] { clicked = clickInPanel(*app, QStringLiteral("panelQuit")); });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    giveUp.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the panel's quit did not reach the program";
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(aboutToQuit);
}

TEST_F(Program, TheStoredLanguageIsInForceFromTheStart)
{
    settings.write({{QStringLiteral("interfaceLanguage"), QStringLiteral("en")}});
    auto app = make();
    EXPECT_EQ(app->language().current(), QStringLiteral("en"));
    EXPECT_EQ(app->language().overrideAtLaunch(), QStringLiteral("en"));
}

TEST_F(Program, TheTraySymbolFollowsThePlaybackState)
{
    auto app = make();
    EXPECT_EQ(app->trayIcon().symbol(), QStringLiteral("radio"));
    EXPECT_EQ(app->trayIcon().toolTip(), QStringLiteral("Velumora"));
    app->model().player()->play(station(QStringLiteral("one")));
    EXPECT_EQ(app->trayIcon().symbol(), QStringLiteral("dot.radiowaves.left.and.right"));
    using Status = PlaybackEngine::Status;
    for (const auto &[status, symbol] : {std::pair{Status(Status::buffering), "dot.radiowaves.left.and.right"},
                                         std::pair{Status(Status::playing), "dot.radiowaves.left.and.right"},
                                         std::pair{Status::failure(QStringLiteral("gone")), "radio"},
                                         std::pair{Status(Status::connecting), "dot.radiowaves.left.and.right"}}) {
        engine->onStatus(status);
        EXPECT_EQ(app->trayIcon().symbol(), QLatin1String(symbol));
    }
    app->model().player()->togglePlayPause();
    EXPECT_EQ(app->model().player()->state(), PlaybackState::paused);
    EXPECT_EQ(app->trayIcon().symbol(), QStringLiteral("radio"));
}

TEST_F(Program, SIGTERMQuitsAndWritesTheLibraryThatWaits)
{
    // A quiet period no test waits for: only the quit can write it.
    auto app = make(std::chrono::hours(1));
    // A setting changed just before: its write waits too.
    app->model().sound()->setVolume(0.35);
    Library library = app->model().library()->tree();
    library.add(QStringLiteral("one"));
    app->model().library()->setTree(library);
    app->model().store()->save(library);
    ASSERT_TRUE(app->model().store()->hasPendingSave());

    const TerminationSignals signalHandling;
    ASSERT_TRUE(signalHandling.isInstalled());
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.start(10000);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    EXPECT_EQ(QApplication::exec(), 0);

    QFile file(data.filePath(QStringLiteral("Library.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"one\""));
    EXPECT_FALSE(app->model().store()->hasPendingSave());
    EXPECT_DOUBLE_EQ(settings.read().value(QStringLiteral("volume")).toDouble(), 0.35);
}

} // namespace
