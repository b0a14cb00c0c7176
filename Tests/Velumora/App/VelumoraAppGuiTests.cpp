// The program object in this process, on a real X server: its windows at their sizes, the
// interface language switched in place (a screenshot in each language), the tray's symbol
// following the playback state, and a quit by SIGTERM writing the library save that waits.

#include "Platform/TerminationSignals.h"
#include "Platform/TrayIcon.h"
#include "Velumora/App/VelumoraApp.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/ModelFakes.h"
#include "VelumoraCore/Localization.h"
#include "Support/QtPrinters.h"
#include "Support/Screenshot.h"

#include <QApplication>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QScreen>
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
    std::unique_ptr<VelumoraApp> make(std::chrono::milliseconds quietPeriod = LibraryStore::librarySaveDelay)
    {
        VelumoraApp::Parts parts;
        parts.catalog = StationCatalog(1, {station(QStringLiteral("one"))});
        parts.defaults = settings.suite();
        parts.engine = engine;
        parts.store = std::make_shared<LibraryStore>(data.path(), quietPeriod);
        parts.systemLanguages = [] { return QStringList{QStringLiteral("uk-UA")}; };
        return std::make_unique<VelumoraApp>(std::move(parts));
    }
    void TearDown() override
    {
        Localization::install(QStringLiteral("uk"));
        QLocale::setDefault(locale);
    }

    QLocale locale;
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
    ASSERT_TRUE(app->logWindow());
    ASSERT_TRUE(app->panelWindow());
    EXPECT_EQ(app->mainWindow()->title(), QStringLiteral("Velumora"));
    EXPECT_EQ(app->mainWindow()->size(), QSize(1180, 780));
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(app->logWindow()->title(), QStringLiteral("Журнал подій"));
    EXPECT_EQ(app->logWindow()->size(), QSize(720, 440));
    EXPECT_FALSE(app->logWindow()->isVisible());
    EXPECT_FALSE(app->panelWindow()->isVisible());
    // Each window reads the one model.
    for (QQuickWindow *window : {app->mainWindow(), app->logWindow(), app->panelWindow()})
        EXPECT_EQ(window->property("model").value<AppModel *>(), &app->model());

    // Opening a window that is open brings it forward rather than making another.
    app->showLogWindow();
    app->showLogWindow();
    EXPECT_TRUE(app->logWindow()->isVisible());
    EXPECT_EQ(app->engine()->rootObjects().size(), 3);
    // The model's show-window action reaches the main window.
    app->mainWindow()->hide();
    app->model().perform(HotKeyAction::showWindow);
    EXPECT_TRUE(app->mainWindow()->isVisible());

    const auto shot = Screenshot::grab(*app->mainWindow());
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    ASSERT_TRUE(Screenshot::save(*shot, QStringLiteral("MainWindow")));
    // Below an icon at the top right, kept on the screen.
    app->togglePanel(QRect(1800, 0, 22, 22));
    EXPECT_TRUE(app->panelWindow()->isVisible());
    const QRect screen = app->panelWindow()->screen()->availableGeometry();
    EXPECT_EQ(app->panelWindow()->position(), QPoint(screen.right() + 1 - app->panelWindow()->width(), 22));
    const auto panel = Screenshot::grab(*app->panelWindow());
    ASSERT_TRUE(panel) << panel.error();
    ASSERT_TRUE(Screenshot::save(*panel, QStringLiteral("MenuBarPanel")));
    app->togglePanel(QRect(1800, 0, 22, 22));
    EXPECT_FALSE(app->panelWindow()->isVisible());
    // Without a window manager the main window covers the log; forward again, it shows.
    app->showLogWindow();
    const auto log = Screenshot::grab(*app->logWindow());
    ASSERT_TRUE(log) << log.error();
    ASSERT_TRUE(Screenshot::save(*log, QStringLiteral("EventLogWindow")));
}

TEST_F(Program, TheLanguageSwitchesInPlace)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    auto app = make();
    EXPECT_EQ(app->language().current(), QStringLiteral("uk"));
    ASSERT_TRUE(app->loadScenes());
    int switched = 0;
    app->delegate().showSettings = [&] { ++switched; };

    const auto ukrainian = Screenshot::grab(*app->mainWindow());
    ASSERT_TRUE(ukrainian) << ukrainian.error();
    ASSERT_TRUE(Screenshot::save(*ukrainian, QStringLiteral("MainWindow-uk")));

    ASSERT_TRUE(app->switchLanguage(QStringLiteral("en")));
    EXPECT_EQ(switched, 1) << "the settings are shown again";
    EXPECT_EQ(app->logWindow()->title(), QStringLiteral("Event Log"));
    EXPECT_EQ(settings.read().value(QStringLiteral("interfaceLanguage")).toString(), QStringLiteral("en"));
    EXPECT_EQ(QLocale().language(), QLocale::English);
    if (QQuickItem *placeholder = Screenshot::findItem(app->mainWindow(), QStringLiteral("mainPlaceholder"))) {
        EXPECT_EQ(placeholder->property("title").toString(), QStringLiteral("Home"));
    }
    const auto english = Screenshot::grab(*app->mainWindow());
    ASSERT_TRUE(english) << english.error();
    ASSERT_TRUE(Screenshot::save(*english, QStringLiteral("MainWindow-en")));
    EXPECT_NE(*english, *ukrainian) << "the window's texts changed";

    // The same language again changes nothing; following the system goes back to Ukrainian.
    EXPECT_FALSE(app->switchLanguage(QStringLiteral("en")));
    ASSERT_TRUE(app->switchLanguage(std::nullopt));
    EXPECT_EQ(app->logWindow()->title(), QStringLiteral("Журнал подій"));
    EXPECT_FALSE(settings.read().contains(QStringLiteral("interfaceLanguage")));
    EXPECT_EQ(switched, 2);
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
    app->model().play(station(QStringLiteral("one")));
    EXPECT_EQ(app->trayIcon().symbol(), QStringLiteral("dot.radiowaves.left.and.right"));
    using Status = RadioEngine::Status;
    for (const auto &[status, symbol] : {std::pair{Status(Status::buffering), "dot.radiowaves.left.and.right"},
                                         std::pair{Status(Status::playing), "dot.radiowaves.left.and.right"},
                                         std::pair{Status::failure(QStringLiteral("gone")), "radio"},
                                         std::pair{Status(Status::connecting), "dot.radiowaves.left.and.right"}}) {
        engine->onStatus(status);
        EXPECT_EQ(app->trayIcon().symbol(), QLatin1String(symbol));
    }
    app->model().togglePlayPause();
    EXPECT_EQ(app->model().state(), PlaybackState::paused);
    EXPECT_EQ(app->trayIcon().symbol(), QStringLiteral("radio"));
}

TEST_F(Program, SIGTERMQuitsAndWritesTheLibraryThatWaits)
{
    // A quiet period no test waits for: only the quit can write it.
    auto app = make(std::chrono::hours(1));
    Library library = app->model().library();
    library.add(QStringLiteral("one"));
    app->model().setLibrary(library);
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
}

} // namespace
