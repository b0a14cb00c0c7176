// The main window on a real X server, used with real pointer and key input (XTest) over the real
// model with a fake engine: the menu bar from the keyboard and with the pointer, the shortcuts its
// items show, the station menu's keys, the player bar's popovers, buttons and volume, the new
// folder's rename field and the schedule editor's length buttons, each checked on the model.
#include "InputWindow.h"
#include "Velumora/Model/MainWindowFixture.h"

#include "Support/PeerTools.h"
#include "Support/Screenshot.h"
#include "Support/XUser.h"
#include "Velumora/App/Shell/MenuCommands.h"
#include "Velumora/Model/Ports/Prompter.h"
#include "Velumora/Model/ViewModels/ScheduleTexts.h"
#include "Velumora/Views/Appearance.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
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
        InputWindow::useFusionStyle();
        model = std::make_unique<AppModel>(MainWindowFixture::catalog(), settings.suite(), engine, nullptr);
        model->library()->setTree(fullLibrary());
        model->library()->setPrompter(prompter);
        QString error;
        window = InputWindow::make(qml, model.get(), error);
        ASSERT_TRUE(window) << error.toStdString();
        ASSERT_TRUE(InputWindow::showActive(*window, QRect(30, 30, 1100, 700)));
        commands = window->property("commands").value<MenuCommands *>();
        ASSERT_TRUE(commands);
    }
    void TearDown() override { InputWindow::close(window); }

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
        // The Ukrainian titles' letters, as a Ukrainian keyboard types them.
        KeyJourney{"AltEfOpensTheFileMenu", {QStringLiteral("alt+Cyrillic_ef"), QStringLiteral("Down"), QStringLiteral("Return")},
                   [](MainWindowInput &t) {
                       const auto &sheet = t.model->navigation()->sheet();
                       return sheet && sheet->kind() == AppSheet::openURL;
                   }},
        KeyJourney{"AltVeOpensThePlaybackMenu", {QStringLiteral("alt+Cyrillic_ve"), QStringLiteral("Down"), QStringLiteral("Return")},
                   [](MainWindowInput &t) { return !t.engine->played.isEmpty(); }},
        KeyJourney{"AltDeOpensTheHelpMenu", {QStringLiteral("alt+Cyrillic_de"), QStringLiteral("Down"), QStringLiteral("Return")},
                   [](MainWindowInput &t) { return !static_cast<MainWindowMenuKeys &>(t).urls.opened.isEmpty(); }},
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

// A menu closed with Escape, the pointer still resting on its title, leaves the bar as it was:
// the next single click on that title or another opens its menu, and an item chosen there runs.
TEST_F(MainWindowInput, AfterEscapeOneClickOnATitleOpensItsMenu)
{
    QSignalSpy aboutAsked(commands, &MenuCommands::aboutRequested);
    const struct {
        const char *name;
        MenuCommands::Menu closed;
        MenuCommands::Menu then;
        MenuCommands::Command item;
        std::function<bool()> done;
    } cases[] = {
        {"the same title", MenuCommands::appMenu, MenuCommands::appMenu, MenuCommands::about, [&] { return aboutAsked.size() == 1; }},
        {"another title", MenuCommands::appMenu, MenuCommands::fileMenu, MenuCommands::newFolder,
         [&] { return model->navigation()->renamingFolder().has_value(); }},
        {"the one before", MenuCommands::helpMenu, MenuCommands::appMenu, MenuCommands::about, [&] { return aboutAsked.size() == 2; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(click(menuTitle(c.closed)));
        ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(menu(c.closed)); }, patience));
        keys({QStringLiteral("Escape")});
        ASSERT_TRUE(PeerTools::waitFor([&] { return !isShown(menu(c.closed)); }, patience));
        ASSERT_NO_FATAL_FAILURE(click(menuTitle(c.then)));
        ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(menu(c.then)); }, patience)) << "one click did not open the menu";
        ASSERT_NO_FATAL_FAILURE(click(waitFor(QStringLiteral("menuItem-%1").arg(int(c.item)))));
        EXPECT_TRUE(PeerTools::waitFor(c.done, patience));
        ASSERT_TRUE(PeerTools::waitFor([&] { return !isShown(menu(c.then)); }, patience));
        // Whatever the item opened goes, so that the next case starts from the window alone.
        model->navigation()->setRenamingFolder(std::nullopt);
    }
}

// Escape in a submenu closes that submenu alone; the next Escape closes its menu, and one click
// on the title opens it again.
TEST_F(MainWindowInput, EscapeClosesTheSubmenuFirstAndThenItsMenu)
{
    QObject *playback = menu(MenuCommands::playbackMenu);
    ASSERT_NO_FATAL_FAILURE(click(menuTitle(MenuCommands::playbackMenu)));
    ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(playback); }, patience));
    QObject *sleep = playback->findChild<QObject *>(QStringLiteral("sleepTimerMenu"));
    ASSERT_TRUE(sleep);
    QQuickItem *entry = nullptr;
    ASSERT_TRUE(PeerTools::waitFor([&] {
        for (int i = 0; i < playback->property("count").toInt() && !entry; ++i) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(playback, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            if (row && row->property("subMenu").value<QObject *>() == sleep)
                entry = row;
        }
        return entry != nullptr;
    }, patience));
    // The pointer rests on the entry until the menu's hover delay opens the submenu: opened by a
    // click instead, that delay could still run out after the Escape below and open it again.
    ASSERT_TRUE(XUser::move(XUser::onItem(entry)));
    ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(sleep); }, patience));
    // Into the submenu, as a hand goes on to its choices.
    QQuickItem *choice = waitFor(QStringLiteral("choice-1"));
    ASSERT_TRUE(choice);
    ASSERT_TRUE(XUser::move(XUser::onItem(choice)));
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(PeerTools::waitFor([&] { return !isShown(sleep); }, patience));
    EXPECT_TRUE(isShown(playback)) << "the first Escape closed the menu as well";
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(PeerTools::waitFor([&] { return !isShown(playback); }, patience));
    ASSERT_NO_FATAL_FAILURE(click(menuTitle(MenuCommands::playbackMenu)));
    EXPECT_TRUE(PeerTools::waitFor([&] { return isOpen(playback); }, patience));
}

// The wheel over the player bar's volume slider sets the volume; the page behind stays put.
TEST_F(MainWindowInput, TheWheelOverTheVolumeSetsItAndLeavesThePage)
{
    model->sound()->setVolume(0.5);
    QQuickItem *slider = waitFor(QStringLiteral("volumeSlider"));
    QQuickItem *page = waitFor(QStringLiteral("homeHeader"));
    while (page && !page->inherits("QQuickFlickable"))
        page = page->parentItem();
    ASSERT_TRUE(slider && page);
    const double scrolled = page->property("contentY").toDouble();
    ASSERT_TRUE(XUser::wheel(XUser::onItem(slider), 2));
    EXPECT_TRUE(PeerTools::waitFor([&] { return model->sound()->volume() > 0.55; }, patience)) << model->sound()->volume();
    ASSERT_TRUE(XUser::wheel(XUser::onItem(slider), -4));
    EXPECT_TRUE(PeerTools::waitFor([&] { return model->sound()->volume() < 0.45; }, patience)) << model->sound()->volume();
    EXPECT_EQ(page->property("contentY").toDouble(), scrolled) << "the page scrolled under the slider";
}

// The transport's buttons stay where they are when a recording starts and its time shows.
TEST_F(MainWindowInput, StartingARecordingMovesNoTransportButton)
{
    model->player()->play(*model->catalog().station(QStringLiteral("ua.promin")));
    model->player()->setState(PlaybackState::playing);
    const QStringList buttons{QStringLiteral("favoriteButton"), QStringLiteral("playButton"), QStringLiteral("recordButton"),
                              QStringLiteral("recognizeButton")};
    QList<QPoint> before;
    for (const QString &name : buttons)
        before << XUser::onItem(waitFor(name));
    Recorder::Status recording;
    recording.isRecording = true;
    recording.started = QDateTime::currentDateTimeUtc().addSecs(-65);
    model->recording()->setRecordingStatus(recording);
    ASSERT_TRUE(waitFor(QStringLiteral("recordingTime")));
    for (qsizetype i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(XUser::onItem(item(buttons.at(i))), before.at(i)) << buttons.at(i).toStdString();
}

// The popover a button opens takes the keys (Escape closes it), covers the button's tool tip and
// closes the other one.
TEST_F(MainWindowInput, ThePlayerBarsPopoversTakeEscapeAndOpenOneAtATime)
{
    model->player()->play(*model->catalog().station(QStringLiteral("ua.promin")));
    model->player()->setState(PlaybackState::playing);
    QQuickItem *outputButton = waitFor(QStringLiteral("outputButton"));
    QQuickItem *recognizeButton = waitFor(QStringLiteral("recognizeButton"));
    ASSERT_TRUE(outputButton && recognizeButton);
    QObject *outputs = window->findChild<QObject *>(QStringLiteral("outputPopover"));
    QObject *recognition = window->findChild<QObject *>(QStringLiteral("recognitionPopover"));
    ASSERT_TRUE(outputs && recognition);
    // Any tool tip on show.
    const auto tipShown = [&] {
        QList<QQuickItem *> items{window->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem *next = items.takeLast();
            if (next->isVisible() && next->parent() && next->parent()->inherits("QQuickToolTip"))
                return true;
            items << next->childItems();
        }
        return false;
    };

    ASSERT_TRUE(XUser::move(XUser::onItem(outputButton)));
    ASSERT_TRUE(PeerTools::waitFor(tipShown, patience)) << "no tool tip over the button";
    ASSERT_NO_FATAL_FAILURE(click(outputButton));
    ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(outputs); }, patience));
    EXPECT_TRUE(PeerTools::waitFor([&] { return !tipShown(); }, patience)) << "the tool tip lies over the popover";
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(PeerTools::waitFor([&] { return !isShown(outputs); }, patience)) << "Escape left the output popover open";

    ASSERT_NO_FATAL_FAILURE(click(recognizeButton));
    ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(recognition); }, patience));
    ASSERT_NO_FATAL_FAILURE(click(outputButton));
    ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(outputs); }, patience));
    EXPECT_FALSE(isShown(recognition)) << "two popovers open at once";
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(PeerTools::waitFor([&] { return !isShown(outputs); }, patience));
    ASSERT_NO_FATAL_FAILURE(click(recognizeButton));
    ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(recognition); }, patience));
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(PeerTools::waitFor([&] { return !isShown(recognition); }, patience)) << "Escape left the recognition popover open";
}

// A new folder at the end of a long sidebar is scrolled into sight with its rename field, which
// takes the name typed.
TEST_F(MainWindowInput, ANewFoldersRenameFieldIsInSightAndTakesTheName)
{
    QQuickItem *rows = waitFor(QStringLiteral("libraryRows"));
    ASSERT_TRUE(rows);
    ASSERT_GT(rows->property("contentHeight").toDouble(), rows->height()) << "the sidebar does not scroll";
    keys({QStringLiteral("ctrl+shift+n")});
    QQuickItem *field = waitFor(QStringLiteral("renameField"));
    ASSERT_TRUE(field);
    const QRectF where = field->mapRectToItem(rows, QRectF(0, 0, field->width(), field->height()));
    EXPECT_GE(where.top(), 0);
    EXPECT_LE(where.bottom(), rows->height());
    EXPECT_TRUE(PeerTools::waitFor([&] { return field->hasActiveFocus(); }, patience));
    keys({QStringLiteral("J"), QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("Return")});
    EXPECT_TRUE(PeerTools::waitFor([&] {
        for (const Library::FolderEntry &entry : model->library()->tree().folders())
            if (entry.folder.name == QStringLiteral("Jaz"))
                return true;
        return false;
    }, patience));
}

// The schedule editor's + stays under the pointer while the length beside it changes.
TEST_F(MainWindowInput, TheScheduleLengthButtonsStayUnderThePointer)
{
    model->navigation()->setSheet(AppSheet::scheduleEditor(
        ScheduleTexts::draft(model->catalog().station(QStringLiteral("ua.promin")), QDateTime::currentDateTime(), QTimeZone::systemTimeZone())));
    QQuickItem *longer = waitFor(QStringLiteral("longerButton"));
    QQuickItem *shorter = waitFor(QStringLiteral("shorterButton"));
    ASSERT_TRUE(longer && shorter);
    QObject *editor = window->findChild<QObject *>(QStringLiteral("scheduleDuration"));
    ASSERT_TRUE(editor);
    const QPoint plus = XUser::onItem(longer);
    const QPoint minus = XUser::onItem(shorter);
    const auto length = [&] { return editor->property("text").toString(); };
    const QString start = length();
    for (int click = 1; click <= 3; ++click) {
        const QString was = length();
        ASSERT_TRUE(XUser::click(plus));
        EXPECT_TRUE(PeerTools::waitFor([&] { return length() != was; }, patience)) << "click " << click << " missed";
    }
    for (int click = 1; click <= 3; ++click) {
        const QString was = length();
        ASSERT_TRUE(XUser::click(minus));
        EXPECT_TRUE(PeerTools::waitFor([&] { return length() != was; }, patience)) << "click " << click << " missed";
    }
    EXPECT_EQ(length(), start);
}

// The tray panel and the event log go away with Escape, as About and Settings do.
TEST_F(MainWindowInput, EscapeClosesTheTrayPanelAndTheEventLog)
{
    for (const char *file : {"TrayPanel.qml", "EventLogWindow.qml"}) {
        SCOPED_TRACE(file);
        QQmlComponent component(&qml, QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/") + QLatin1String(file)));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QQuickWindow> other(
            qobject_cast<QQuickWindow *>(component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())}})));
        ASSERT_TRUE(other);
        other->setPosition(200, 200);
        other->show();
        other->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
        keys({QStringLiteral("Escape")});
        EXPECT_TRUE(PeerTools::waitFor([&] { return !other->isVisible(); }, patience)) << "Escape left it open";
    }
}

// The arrows in a station's menu pass over the items it hides: a catalog station's menu goes from
// "Слухати" to the favourite item, and Enter there takes the station out of the favourites.
TEST_F(MainWindowInput, TheStationMenusKeysPassOverItsHiddenItems)
{
    QQuickItem *row = waitFor(QStringLiteral("stationRow-ua.promin"));
    ASSERT_NO_FATAL_FAILURE(click(row, 3));
    QQuickItem *favourite = waitFor(QStringLiteral("favoriteItem"));
    ASSERT_TRUE(favourite);
    ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(favourite->property("menu").value<QObject *>()); }, patience));
    keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    EXPECT_TRUE(PeerTools::waitFor([&] { return !model->library()->tree().contains(QStringLiteral("ua.promin")); }, patience))
        << "Enter did not reach the favourite item";
    EXPECT_TRUE(engine->played.isEmpty()) << "the keys stopped on another item";
}

// The menu bar's strip follows the window into dark and back.
TEST_F(MainWindowInput, TheMenuBarFollowsTheWindowIntoDark)
{
    const QPalette light = QGuiApplication::palette();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark);
        QGuiApplication::setPalette(Appearance::palette(dark, light));
        auto *bar = window->property("menuBar").value<QQuickItem *>();
        ASSERT_TRUE(bar);
        const auto shot = Screenshot::grab(*window);
        ASSERT_TRUE(shot) << shot.error();
        (void)Screenshot::save(*shot, dark ? QStringLiteral("MainWindowMenuBarDark") : QStringLiteral("MainWindowMenuBarLight"));
        const QColor strip = Screenshot::meanColor(*shot, QRect(int(bar->width()) - 60, 2, 50, int(bar->height()) - 4));
        const QColor page = QGuiApplication::palette().color(QPalette::Window);
        EXPECT_LT(Screenshot::distance(strip, page), 30) << strip.name().toStdString() << " on " << page.name().toStdString();
    }
    QGuiApplication::setPalette(light);
}

} // namespace

#include "MainWindowInputGuiTests.moc"
