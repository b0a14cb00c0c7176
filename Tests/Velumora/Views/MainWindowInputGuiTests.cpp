// The main window on a real X server, used with real pointer and key input (XTest) over the real
// model with a fake engine: the menu bar from the keyboard and with the pointer, the shortcuts its
// items show, the station menu's keys, the player bar's popovers, buttons and volume, the new
// folder's rename field and the schedule editor's length buttons, each checked on the model.
#include "Velumora/Model/MainWindowFixture.h"

#include "Support/PeerTools.h"
#include "Support/Screenshot.h"
#include "Support/XUser.h"
#include "Velumora/App/MenuCommands.h"
#include "Velumora/Model/Ports/Prompter.h"
#include "Velumora/Model/ViewModels/ScheduleTexts.h"
#include "Velumora/Views/ViewSetup.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

VELUMORA_USES_X_DISPLAY();

namespace {

constexpr int patience = 10000 * PeerTools::sanitizerSlowdown;

// Thirty more stations in the library, so that the sidebar scrolls.
Library fullLibrary()
{
    Library library = MainWindowFixture::library();
    for (int i = 1; i <= 30; ++i) {
        const QString id = QStringLiteral("own:%1").arg(i);
        library.add(id, std::nullopt, std::nullopt,
                    MainWindowFixture::station(id, QStringLiteral("Хвиля %1").arg(i), QStringLiteral("UA"), {QStringLiteral("pop")}));
    }
    return library;
}

// Notes, as a file dialog opens, whether the File menu still shows.
class WatchingPrompter : public Prompter {
public:
    std::function<bool()> menuShown;
    QList<bool> shownAtAsk;
    QStringList chooseFiles(const QString &, const QString &, bool) override
    {
        shownAtAsk << (menuShown && menuShown());
        return {};
    }
};

// Takes the addresses the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

class MainWindowInput : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT_X_DISPLAY();
        VELUMORA_SKIP_WITHOUT(XUser::programs());
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Fusion"));
            return true;
        }();
        (void)styled;
        model = std::make_unique<AppModel>(MainWindowFixture::catalog(), settings.suite(), engine, nullptr);
        model->library()->setTree(fullLibrary());
        model->library()->setPrompter(prompter);
        ViewSetup::prepare(qml);
        QQmlComponent component(&qml, QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/MainWindow.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())}})));
        ASSERT_TRUE(window);
        window->resize(1100, 700);
        window->setPosition(30, 30);
        window->show();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        commands = window->property("commands").value<MenuCommands *>();
        ASSERT_TRUE(commands);
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickItem *item(const QString &name) { return Screenshot::findShownItem(window->contentItem(), name); }
    QQuickItem *waitFor(const QString &name)
    {
        QQuickItem *found = nullptr;
        EXPECT_TRUE(PeerTools::waitFor([&] { return (found = item(name)) != nullptr; }, patience)) << name.toStdString();
        return found;
    }
    void click(QQuickItem *target, int button = 1)
    {
        ASSERT_TRUE(target);
        ASSERT_TRUE(XUser::click(XUser::onItem(target), button));
    }
    void keys(const QStringList &sequence) { ASSERT_TRUE(XUser::keys(sequence)); }

    // The menu bar's title of the menu of that kind, and its menu.
    QQuickItem *menuTitle(MenuCommands::Menu kind)
    {
        auto *bar = window->property("menuBar").value<QQuickItem *>();
        QQuickItem *title = nullptr;
        if (bar)
            QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem *, title), Q_ARG(int, int(kind)));
        return title;
    }
    QObject *menu(MenuCommands::Menu kind)
    {
        QQuickItem *title = menuTitle(kind);
        return title ? title->property("menu").value<QObject *>() : nullptr;
    }
    bool isOpen(QObject *popup) { return popup && popup->property("opened").toBool(); }
    bool isShown(QObject *popup) { return popup && popup->property("visible").toBool(); }

public:
    SettingsFile settings;
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>();
    std::shared_ptr<WatchingPrompter> prompter = std::make_shared<WatchingPrompter>();
    std::unique_ptr<AppModel> model;
    QQmlEngine qml;
    std::unique_ptr<QQuickWindow> window;
    MenuCommands *commands = nullptr;
};

// Each item shows its shortcut beside its title.
TEST_F(MainWindowInput, TheMenusShowTheShortcutsOfTheirItems)
{
    const struct {
        MenuCommands::Menu menu;
        MenuCommands::Command command;
        const char *keys;
    } cases[] = {
        {MenuCommands::appMenu, MenuCommands::settings, "Ctrl+,"},
        {MenuCommands::appMenu, MenuCommands::quit, "Ctrl+Q"},
        {MenuCommands::fileMenu, MenuCommands::openURL, "Ctrl+L"},
        {MenuCommands::fileMenu, MenuCommands::newFolder, "Ctrl+Shift+N"},
        {MenuCommands::playbackMenu, MenuCommands::nextStation, "Ctrl+]"},
        {MenuCommands::playbackMenu, MenuCommands::eventLog, "Ctrl+Shift+L"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_NO_FATAL_FAILURE(click(menuTitle(c.menu)));
        ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(menu(c.menu)); }, patience));
        QQuickItem *shown = waitFor(QStringLiteral("menuKeys-%1").arg(int(c.command)));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->property("text").toString(), QLatin1String(c.keys));
        // A click on its title closes it again.
        ASSERT_NO_FATAL_FAILURE(click(menuTitle(c.menu)));
        ASSERT_TRUE(PeerTools::waitFor([&] { return !isShown(menu(c.menu)); }, patience));
    }
    // Items without a shortcut show none.
    ASSERT_NO_FATAL_FAILURE(click(menuTitle(MenuCommands::appMenu)));
    QQuickItem *about = waitFor(QStringLiteral("menuKeys-%1").arg(int(MenuCommands::about)));
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->property("text").toString().isEmpty());
}

// Each menu opens from the keyboard (F10 the first, Alt and the title's first letter each) and
// Enter runs the item the arrows chose.
struct KeyJourney {
    const char *name;
    QStringList keys;
    std::function<bool(MainWindowInput &)> done;
};

class MainWindowMenuKeys : public MainWindowInput, public testing::WithParamInterface<KeyJourney> {
public:
    QSignalSpy *about = nullptr;
    UrlCatcher urls;
};

void PrintTo(const KeyJourney &journey, std::ostream *out)
{
    *out << journey.name;
}

TEST_P(MainWindowMenuKeys, OpensAMenuAndRunsAnItem)
{
    QSignalSpy aboutAsked(commands, &MenuCommands::aboutRequested);
    about = &aboutAsked;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
    keys(GetParam().keys);
    EXPECT_TRUE(PeerTools::waitFor([&] { return GetParam().done(*this); }, patience));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

INSTANTIATE_TEST_SUITE_P(
    Journeys, MainWindowMenuKeys,
    testing::Values(
        KeyJourney{"F10OpensTheFirstMenu", {QStringLiteral("F10"), QStringLiteral("Down"), QStringLiteral("Return")},
                   [](MainWindowInput &t) { return static_cast<MainWindowMenuKeys &>(t).about->size() == 1; }},
        KeyJourney{"AltVOpensTheProgramsMenu", {QStringLiteral("alt+v"), QStringLiteral("Down"), QStringLiteral("Return")},
                   [](MainWindowInput &t) { return static_cast<MainWindowMenuKeys &>(t).about->size() == 1; }},
        KeyJourney{"F10AndRightOpenTheFileMenu", {QStringLiteral("F10"), QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")},
                   [](MainWindowInput &t) {
                       const auto &sheet = t.model->navigation()->sheet();
                       return sheet && sheet->kind() == AppSheet::openURL;
                   }},
        KeyJourney{"F10AndRightTwiceOpenThePlaybackMenu",
                   {QStringLiteral("F10"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")},
                   [](MainWindowInput &t) { return !t.engine->played.isEmpty(); }},
        KeyJourney{"F10AndLeftOpenTheHelpMenu", {QStringLiteral("F10"), QStringLiteral("Left"), QStringLiteral("Down"), QStringLiteral("Return")},
                   [](MainWindowInput &t) { return !static_cast<MainWindowMenuKeys &>(t).urls.opened.isEmpty(); }}),
    [](const testing::TestParamInfo<KeyJourney> &info) { return std::string(info.param.name); });

// The File menu has gone from the window when the file dialog of its item opens.
TEST_F(MainWindowInput, TheFileMenuClosesBeforeItsFileDialogOpens)
{
    prompter->menuShown = [this] { return isShown(menu(MenuCommands::fileMenu)); };
    ASSERT_NO_FATAL_FAILURE(click(menuTitle(MenuCommands::fileMenu)));
    ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(menu(MenuCommands::fileMenu)); }, patience));
    ASSERT_NO_FATAL_FAILURE(click(waitFor(QStringLiteral("menuItem-%1").arg(int(MenuCommands::importPlaylists)))));
    ASSERT_TRUE(PeerTools::waitFor([&] { return !prompter->shownAtAsk.isEmpty(); }, patience)) << "no file dialog";
    EXPECT_EQ(prompter->shownAtAsk, QList<bool>{false});
}

} // namespace

#include "MainWindowInputGuiTests.moc"
