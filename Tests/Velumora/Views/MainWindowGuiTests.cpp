// The main window driven by keys and the mouse, offscreen, over the real model with a fake engine
// and a small fixed library: the search, the sidebar's routing, the removal confirmation, the
// sheets, the menus and drops onto the library's rows.
#include "Velumora/Model/MainWindowFixture.h"

#include "Support/Screenshot.h"

#include "Velumora/App/Shell/MenuCommands.h"
#include "Velumora/Model/ViewModels/MainViewModel.h"
#include "Velumora/Model/ViewModels/WindowChromeState.h"
#include "Velumora/Views/ViewSetup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets its own model harness, QML engine and real window made from MainWindow.qml. A
// test acts either by setting the model or by sending key, mouse and drag events to the window,
// then reads the result back from the model or from QML properties found by objectName. What goes
// through an animation or the event loop is awaited with qWaitFor, and what follows in the same
// call is checked at once.
class MainWindowView : public testing::Test {
protected:
    void SetUp() override
    {
        // A function-local static runs its initialiser once per process. Qt Quick Controls takes
        // its style before the first controls are loaded and can't change it afterwards, so
        // setting it again for later tests would have no use.
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Fusion"));
            return true;
        }();
        (void)styled;
        // The engine is prepared before any QML is loaded into it, so the component below already
        // compiles against that setup.
        ViewSetup::prepare(engine);
        // A qrc URL loads synchronously, which is why isReady can be asserted on the next line
        // without waiting for a status signal.
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/MainWindow.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The model is handed over as an initial property, so it is set before creation completes
        // and the window's bindings don't first run without one.
        QObject *made = component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(h.model.get())}});
        ASSERT_TRUE(made) << component.errorString().toStdString();
        // The object made by the component belongs to the caller, and the unique_ptr takes it
        // over. The cast gives null when the root of the QML is no window, which the next
        // assertion catches.
        window.reset(qobject_cast<QQuickWindow *>(made));
        ASSERT_TRUE(window);
        window->show();
        window->requestActivate();
        // Clicks and drops are aimed at positions taken from the items, so a test starts only once
        // the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Teardown ends the window while the engine and the model it is bound to are still alive.
    void TearDown() override
    {
        window.reset();
        // Objects released with deleteLater would otherwise wait for an event loop that may not
        // run again before the engine goes. Passing null as the receiver flushes them for every
        // object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Null means that no shown item has the name, so tests use EXPECT_FALSE(item(...)) to say that
    // something is absent or hidden. The search starts at the content item, whose tree also holds
    // the overlay in which open menus and dialogs put their items.
    QQuickItem *item(const QString &name) { return Screenshot::findShownItem(window->contentItem(), name); }
    void click(QQuickItem *target)
    {
        // A fatal assertion in a helper returns from the helper alone: a null target is recorded
        // as a failure, but the calling test runs on.
        ASSERT_TRUE(target);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, Screenshot::centreInWindow(target));
    }
    // Typing into the focused item, letter by letter.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            // Cyrillic letters have no key code to pass, so the event carries code 0 and the
            // letter as its text, which is what a text field inserts. A space gets its real key
            // code. The window forwards the events to its focus item, so the caller has to focus a
            // field first.
            QKeyEvent press(QEvent::KeyPress, c == QLatin1Char(' ') ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window.get(), &press);
            QKeyEvent release(QEvent::KeyRelease, c == QLatin1Char(' ') ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window.get(), &release);
        }
    }
    // Reads the title of the screen the detail pane holds now. Without a pane or a screen it gives
    // an empty string, so a comparison fails with a readable message instead of a crash.
    QString routedTitle()
    {
        QQuickItem *pane = item(QStringLiteral("detailPane"));
        QObject *screen = pane ? pane->property("screen").value<QObject *>() : nullptr;
        return screen ? screen->property("title").toString() : QString();
    }
    // Takes the same path as routedTitle and gives an empty string in the same cases.
    QString routedSubtitle()
    {
        QQuickItem *pane = item(QStringLiteral("detailPane"));
        QObject *screen = pane ? pane->property("screen").value<QObject *>() : nullptr;
        return screen ? screen->property("subtitle").toString() : QString();
    }
    // A text/plain drop at the middle of the item, as another program or a row would make it.
    bool dropText(QQuickItem *target, const QString &text)
    {
        // The events go to the window rather than to the item, so the item's centre is mapped into
        // scene coordinates, which are the window's own.
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QMimeData data;
        data.setText(text);
        // All three events are needed in this order: Qt Quick picks the receiving drop area on
        // enter and move, and a drop event alone would reach none. The mime data is on the stack
        // and outlives them all.
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        // Acceptance of the drop is the answer to whether the target took the text; a payload it
        // can't use gives false.
        return drop.isAccepted();
    }
    // A popup (sheet, dialog) by objectName; popups are no items of their own.
    QObject *popup(const QString &name) { return window->findChild<QObject *>(name); }
    MainViewModel *view()
    {
        return window->findChild<MainViewModel *>();
    }

    // Members are destroyed in reverse order, so the harness comes first to outlive the engine and
    // the window, both of which use its model.
    MainWindowFixture::Harness h;
    QQmlEngine engine;
    // Declared after the engine, so that even without TearDown the window would go before the
    // engine that runs its QML.
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(MainWindowView, CtrlFFocusesTheSearchAndEscapeClearsIt)
{
    QQuickItem *input = item(QStringLiteral("searchInput"));
    ASSERT_TRUE(input);
    // Checked first, so that the focus seen after Ctrl+F is known to come from the shortcut.
    EXPECT_FALSE(input->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(input->hasActiveFocus());

    type(QStringLiteral("джаз"));
    // The field writes through to the model with each key, so there is nothing to wait for: text,
    // title and clear button are all read straight after typing.
    EXPECT_EQ(h.model->navigation()->searchText(), QStringLiteral("джаз"));
    EXPECT_EQ(routedTitle(), QStringLiteral("Пошук"));
    EXPECT_TRUE(item(QStringLiteral("clearSearch")));

    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(h.model->navigation()->searchText(), QString());
    EXPECT_FALSE(item(QStringLiteral("clearSearch")));
    QTest::keyClick(window.get(), Qt::Key_Escape); // an empty field stays empty
    EXPECT_EQ(h.model->navigation()->searchText(), QString());
}

TEST_F(MainWindowView, ABlankSearchShowsTheRoutedScreen)
{
    // A known screen is chosen first, so that the title after typing blanks shows whether the
    // search took over the pane.
    h.model->navigation()->setSelection(SidebarItem::history);
    EXPECT_EQ(routedTitle(), QStringLiteral("Історія"));
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("   "));
    // The model keeps the three blanks as typed, untrimmed. It is the routing that treats them as
    // no search, which is why the title below is still the history's.
    EXPECT_EQ(h.model->navigation()->searchText(), QStringLiteral("   "));
    EXPECT_EQ(routedTitle(), QStringLiteral("Історія"));
    EXPECT_TRUE(item(QStringLiteral("clearSearch"))) << "blanks still show the clear button";
    click(item(QStringLiteral("clearSearch")));
    EXPECT_EQ(h.model->navigation()->searchText(), QString());
}

TEST_F(MainWindowView, ASidebarClickClearsTheSearchAndRoutes)
{
    // The search is set through the model here, without focus or keys, as the test is about what
    // the click does to it.
    h.model->navigation()->setSearchText(QStringLiteral("рок"));
    EXPECT_EQ(routedTitle(), QStringLiteral("Пошук"));
    // Rows are named by their position in the sidebar: the checks below find the favourites at 1,
    // the statistics at 3 and the country UA at 6.
    click(item(QStringLiteral("sidebarRow-3")));
    EXPECT_EQ(h.model->navigation()->searchText(), QString());
    // The selection is optional, so the expected value is wrapped to compare the two as optionals;
    // an empty selection then fails the test instead of being dereferenced.
    EXPECT_EQ(h.model->navigation()->selection(), std::optional<SidebarItem>(SidebarItem::statistics));
    EXPECT_EQ(routedTitle(), QStringLiteral("Статистика"));

    click(item(QStringLiteral("sidebarRow-1")));
    EXPECT_EQ(routedTitle(), QStringLiteral("Улюблені")) << "the favourites page";
    click(item(QStringLiteral("sidebarRow-6")));
    EXPECT_EQ(h.model->navigation()->selection(), std::optional<SidebarItem>(SidebarItem::countryItem(QStringLiteral("UA"))));
    // The country is told by its subtitle, which counts the three stations the fixture's catalog
    // has for UA.
    EXPECT_EQ(routedSubtitle(), QStringLiteral("3 станції")) << "the country's grid";
}

TEST_F(MainWindowView, RemovalConfirmationCancelKeepsAndDeleteRemoves)
{
    // A copy of the record, taken before anything is removed, so that the same station can be put
    // up for removal twice.
    const Station own = h.model->library()->tree().stations.value(MainWindowFixture::ownID);
    // Setting the pending removal is what opens the dialog; there is no call to open it directly.
    h.model->navigation()->setPendingRemoval(own);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("cancelRemovalButton")); }));
    click(item(QStringLiteral("cancelRemovalButton")));
    // Both buttons end with the pending removal cleared, so this alone doesn't tell Cancel from
    // Delete. The library check after it does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.model->navigation()->pendingRemoval(); }));
    EXPECT_TRUE(h.model->library()->tree().contains(MainWindowFixture::ownID));

    h.model->navigation()->setPendingRemoval(own);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("removeButton")); }));
    // The button can be found while the dialog is still opening; "opened" turns true once its
    // enter transition has finished.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup(QStringLiteral("removalDialog"))->property("opened").toBool(); }));
    click(item(QStringLiteral("removeButton")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.model->navigation()->pendingRemoval(); }));
    EXPECT_FALSE(h.model->library()->tree().contains(MainWindowFixture::ownID));
    // A neighbour in the library is checked too, so that a removal that emptied more than the one
    // station would fail.
    EXPECT_TRUE(h.model->library()->tree().contains(QStringLiteral("ua.kultura")));

    // Escape closes it as Cancel does.
    h.model->navigation()->setPendingRemoval(h.model->catalog().station(QStringLiteral("ua.promin")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup(QStringLiteral("removalDialog"))->property("opened").toBool(); }));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // The pending removal is cleared as the popup closes, after the key has been handled, so it is
    // awaited.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.model->navigation()->pendingRemoval(); }));
    EXPECT_TRUE(h.model->library()->tree().contains(QStringLiteral("ua.promin")));
}

TEST_F(MainWindowView, ANewSheetIdentityReplacesTheOpenSheet)
{
    click(item(QStringLiteral("openURLButton")));
    ASSERT_TRUE(h.model->navigation()->sheet());
    EXPECT_EQ(h.model->navigation()->sheet()->kind(), AppSheet::openURL);
    QObject *sheet = popup(QStringLiteral("sheet"));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    // shownID names the sheet whose content is on display, so the test can tell which sheet the
    // single popup shows.
    EXPECT_EQ(sheet->property("shownID").toString(), QStringLiteral("openURL"));

    const AppSheet editor = AppSheet::editor(StationDraft());
    h.model->navigation()->setSheet(editor);
    EXPECT_EQ(sheet->property("shownID").toString(), editor.id());
    // Two editors made from equal empty drafts still have different ids. The popup goes by id and
    // not by kind, so the second editor replaces the first instead of passing for the same sheet.
    const AppSheet other = AppSheet::editor(StationDraft());
    ASSERT_NE(other.id(), editor.id());
    h.model->navigation()->setSheet(other);
    EXPECT_EQ(sheet->property("shownID").toString(), other.id());

    h.model->navigation()->setSheet(std::nullopt);
    // The popup stays visible during its exit transition; the id is checked empty only after that
    // has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
    EXPECT_TRUE(sheet->property("shownID").toString().isEmpty());

    // Closing the sheet clears the model's, whichever sheet it is.
    h.model->navigation()->setSheet(AppSheet::openURLSheet());
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("openURLCancel")); }));
    click(item(QStringLiteral("openURLCancel")));
    // The Cancel button clears the model within the click, so this is checked at once, unlike the
    // Escape case at the end.
    EXPECT_FALSE(h.model->navigation()->sheet());
    // A schedule entry gone meanwhile leaves a new one to make in the editor.
    h.model->navigation()->setSheet(AppSheet::scheduleEditor(QUuid::createUuid()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("cancelScheduleButton")); }));
    click(item(QStringLiteral("cancelScheduleButton")));
    EXPECT_FALSE(h.model->navigation()->sheet());
    // Escape closes it too.
    h.model->navigation()->setSheet(AppSheet::scheduleEditor(QUuid::createUuid()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("cancelScheduleButton")); }));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.model->navigation()->sheet(); }));
}

TEST_F(MainWindowView, MenuItemsFollowTheModel)
{
    auto *commands = window->property("commands").value<MenuCommands *>();
    ASSERT_TRUE(commands);
    // Items are named by the number of their command, so the lookup follows the enum if its values
    // move. It returns null while the menu is closed.
    auto menuItem = [&](MenuCommands::Command command) {
        return window->findChild<QObject *>(QStringLiteral("menuItem-%1").arg(int(command)));
    };
    // Closed, the menu holds no items: they are made as it opens.
    EXPECT_FALSE(menuItem(MenuCommands::copyTrack));
    // The items are those of the playback menu, open as a user sees them.
    QObject *playback = popup(QStringLiteral("playbackMenu"));
    ASSERT_TRUE(playback);
    // Setting "visible" opens a popup just as its open method does, and "opened" follows when the
    // transition is over.
    playback->setProperty("visible", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return playback->property("opened").toBool(); }));
    QObject *copy = menuItem(MenuCommands::copyTrack);
    QObject *favourite = menuItem(MenuCommands::favorite);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(favourite);
    // With no track there is nothing to copy, and the item stays in place disabled. With no
    // station the favourite item is hidden altogether.
    EXPECT_FALSE(copy->property("enabled").toBool());
    EXPECT_FALSE(favourite->property("visible").toBool());

    // The menu stays open while the model changes, so the items must follow it through their
    // bindings and not just be right when they are made.
    h.model->player()->setTrack(TrackInfo {QStringLiteral("Kalush"), QStringLiteral("Стефанія")});
    h.model->player()->setCurrentStation(h.model->catalog().station(QStringLiteral("pl.trojka")));
    EXPECT_TRUE(copy->property("enabled").toBool());
    EXPECT_TRUE(favourite->property("visible").toBool());
    EXPECT_EQ(favourite->property("text").toString(), QStringLiteral("Додати в улюблені"));
    // The tree is a value: it is copied, changed and set back as a whole, and setting it is what
    // makes the item's text switch from adding to removing.
    Library library = h.model->library()->tree();
    library.add(QStringLiteral("pl.trojka"));
    h.model->library()->setTree(library);
    EXPECT_EQ(favourite->property("text").toString(), QStringLiteral("Прибрати з улюблених"));
    playback->setProperty("visible", false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menuItem(MenuCommands::copyTrack); })) << "closed, its items go";

    // Ctrl+L opens the address sheet from anywhere in the window.
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(h.model->navigation()->sheet());
    EXPECT_EQ(h.model->navigation()->sheet()->kind(), AppSheet::openURL);
}

// The menu bar's shortcuts reach the model: Ctrl+] and Ctrl+[ step through the favourites,
// Ctrl+Shift+N makes a folder.
struct ShortcutCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<void(MainWindowFixture::Harness &)> check;
};

class MainWindowShortcut : public MainWindowView, public testing::WithParamInterface<ShortcutCase> {};

TEST_P(MainWindowShortcut, ReachesTheModel)
{
    const ShortcutCase &c = GetParam();
    // Stepping needs a station to step from. This call is also the first entry in the fake
    // engine's list, so a step must leave two.
    h.model->player()->play(*h.model->catalog().station(QStringLiteral("ua.promin")));
    h.model->player()->setState(PlaybackState::playing);
    QTest::keyClick(window.get(), c.key, c.modifiers);
    // Lets work that the shortcut posted to the event loop finish before the model is checked.
    QCoreApplication::processEvents();
    c.check(h);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MainWindowShortcut,
    testing::Values(
        ShortcutCase {"nextStation", Qt::Key_BracketRight, Qt::ControlModifier,
                      [](MainWindowFixture::Harness &h) {
                          ASSERT_EQ(h.engine->played.size(), 2);
                          // The favourites run ua.promin, ua.kultura, the user's own station, then
                          // ua.jazz inside the folder, so the one after ua.promin is ua.kultura.
                          EXPECT_EQ(h.engine->played.last().id, QStringLiteral("ua.kultura"));
                      }},
        ShortcutCase {"previousStation", Qt::Key_BracketLeft, Qt::ControlModifier,
                      [](MainWindowFixture::Harness &h) {
                          ASSERT_EQ(h.engine->played.size(), 2);
                          // ua.promin is the first favourite, so a step back goes round to the
                          // end. That end is ua.jazz, which shows that the walk also enters
                          // folders.
                          EXPECT_EQ(h.engine->played.last().id, QStringLiteral("ua.jazz")) << "wraps to the last favourite";
                      }},
        ShortcutCase {"newFolder", Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier,
                      [](MainWindowFixture::Harness &h) {
                          int folders = 0;
                          for (const LibraryNode &node : h.model->library()->tree().items)
                              folders += node.asFolder() ? 1 : 0;
                          // The fixture has one folder at the top level, and the new one makes
                          // two.
                          EXPECT_EQ(folders, 2);
                          // A new folder goes straight into renaming, so its name can be typed
                          // without another click.
                          EXPECT_TRUE(h.model->navigation()->renamingFolder());
                      }}),
    [](const testing::TestParamInfo<ShortcutCase> &info) { return std::string(info.param.name); });

TEST_F(MainWindowView, ADropOnAStationRowPutsTheItemsBeforeIt)
{
    QQuickItem *row = item(QStringLiteral("stationRow-ua.kultura"));
    ASSERT_TRUE(row);
    // The second line is no payload and is passed over, while the first still counts, so the drop
    // as a whole is accepted. pl.trojka isn't in the library before, so this is an insertion and
    // not a move.
    EXPECT_TRUE(dropText(row, QStringLiteral("velumora-station:pl.trojka\nsomething else")));
    QStringList top;
    for (const LibraryNode &node : h.model->library()->tree().items)
        top.append(node.asStation() ? *node.asStation() : QStringLiteral("folder"));
    // ua.kultura was at index 1. The new station takes that index, and everything from ua.kultura
    // on moves down by one.
    EXPECT_EQ(top, (QStringList {QStringLiteral("ua.promin"), QStringLiteral("pl.trojka"), QStringLiteral("ua.kultura"), MainWindowFixture::ownID,
                                 QStringLiteral("folder")}))
        << "before the row's own position, at the top level";

    // A row inside the folder puts them before itself in the folder.
    QQuickItem *inside = item(QStringLiteral("stationRow-ua.jazz"));
    ASSERT_TRUE(inside);
    // This station is already at the top level, so the drop moves it: the folder goes from ua.jazz
    // alone to ua.promin followed by ua.jazz.
    EXPECT_TRUE(dropText(inside, QStringLiteral("velumora-station:ua.promin")));
    const LibraryFolder folder = h.model->library()->tree().folders().at(0).folder;
    ASSERT_EQ(folder.items.size(), 2);
    EXPECT_EQ(*folder.items.at(0).asStation(), QStringLiteral("ua.promin"));
    EXPECT_EQ(*folder.items.at(1).asStation(), QStringLiteral("ua.jazz"));
}

TEST_F(MainWindowView, AStationRowsToolTipOffersToListen)
{
    QQuickItem *row = item(QStringLiteral("stationRow-ua.jazz"));
    ASSERT_TRUE(row);
    // The tip is made the first time it is to show: a row the pointer never rests on has none.
    EXPECT_FALSE(row->findChild<QObject *>(QStringLiteral("stationRowTip")));
    // A tooltip needs the pointer over the row and then a delay, hence the longer limit of 3000 ms
    // on the wait.
    QTest::mouseMove(window.get(), row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    QObject *tip = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up again on each poll, because the tip doesn't exist until the row makes it.
            // It has to be visible as well as made.
            tip = row->findChild<QObject *>(QStringLiteral("stationRowTip"));
            return tip && tip->property("visible").toBool();
        },
        3000));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->property("text").toString(), QStringLiteral("Слухати Джаз Київ"));
    // The pointer leaves: the tip hides, and shows again on the way back.
    QTest::mouseMove(window.get(), QPoint(window->width() - 5, window->height() - 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip->property("visible").toBool(); }, 3000));
    QTest::mouseMove(window.get(), row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    // The same tip object is expected back, so after the first showing it is only hidden and
    // shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->property("visible").toBool(); }, 3000));
}

// Every row of the sidebar's library reads a drop the same way: the payloads one a line, at
// whatever line break the dragging program wrote.
struct RowDropCase {
    const char *name;
    const char *row;
};

class SidebarRowDrops : public MainWindowView, public testing::WithParamInterface<RowDropCase> {};

TEST_P(SidebarRowDrops, EveryRowSplitsTheDropAlike)
{
    // Культура leaves the library and shows as a featured row, no node of it.
    h.model->library()->setTree([] {
        Library library = MainWindowFixture::library();
        library.remove(QStringLiteral("ua.kultura"));
        return library;
    }());
    QQuickItem *row = nullptr;
    // The rows are made anew from the changed tree, so the row is awaited. The condition also
    // stores it for use after the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (row = item(QString::fromUtf8(GetParam().row))) != nullptr; }));
    ASSERT_TRUE(row);
    // A Windows break, a lone carriage return and the Unicode line separator. With a break that
    // isn't recognised, "nonsense" and the payload would form one line, and no station would be
    // found in it.
    for (const QString &lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\u2028")}) {
        // The station is taken out before each round, so that finding it afterwards proves this
        // round's drop and not an earlier one.
        Library before = h.model->library()->tree();
        before.remove(QStringLiteral("pl.trojka"));
        h.model->library()->setTree(before);
        EXPECT_TRUE(dropText(row, QStringLiteral("nonsense") + lineBreak + QStringLiteral("velumora-station:pl.trojka")))
            << "line break " << lineBreak.toStdString();
        EXPECT_TRUE(h.model->library()->tree().contains(QStringLiteral("pl.trojka"))) << "line break " << lineBreak.toStdString();
    }
    // The prefix is matched by case and a folder's id must be a UUID, so neither line is a
    // payload. With nothing usable in it the drop is refused.
    EXPECT_FALSE(dropText(row, QStringLiteral("VELUMORA-STATION:ua.jazz\rvelumora-folder:not-a-uuid")));
}

// The four kinds of row: a featured station outside the library, a station at the top level, one
// in a folder, and the folder itself.
INSTANTIATE_TEST_SUITE_P(MainWindowView, SidebarRowDrops,
                         testing::Values(RowDropCase {"featuredRow", "stationRow-ua.kultura"}, RowDropCase {"topLevelRow", "stationRow-ua.promin"},
                                         RowDropCase {"rowInAFolder", "stationRow-ua.jazz"}, RowDropCase {"folderRow", "folderRow-Вечір"}),
                         [](const testing::TestParamInfo<RowDropCase> &info) { return std::string(info.param.name); });

// A click on any station row of the sidebar plays the station the model looks up for it.
class SidebarRowPlays : public MainWindowView, public testing::WithParamInterface<const char *> {};

TEST_P(SidebarRowPlays, AClickPlaysTheRowsStation)
{
    const QString id = QString::fromUtf8(GetParam());
    h.model->library()->setTree([] {
        Library library = MainWindowFixture::library();
        // Taking ua.kultura out makes it a featured row, so the cases cover a station outside the
        // library as well as those held in it.
        library.remove(QStringLiteral("ua.kultura"));
        return library;
    }());
    QQuickItem *row = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (row = item(QStringLiteral("stationRow-") + id)) != nullptr; }));
    ASSERT_TRUE(row);
    click(row);
    // Exactly one play for one click; a row that handled the click twice would fail here.
    ASSERT_EQ(h.engine->played.size(), 1);
    EXPECT_EQ(h.engine->played.at(0).id, id);
    // Compares the whole record and not just the id, so a row that played its own partial copy of
    // the station would be caught.
    EXPECT_EQ(h.engine->played.at(0), *h.model->library()->station(id)) << "the one look-up's record, with its addresses checked";
    EXPECT_EQ(h.model->player()->currentStation()->id, id);
}

INSTANTIATE_TEST_SUITE_P(MainWindowView, SidebarRowPlays,
                         testing::Values("ua.kultura", "ua.promin", "ua.jazz", "own:5f1c0c2e-9a8b-4c1d-8e2f-3a4b5c6d7e8f"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dots, colons and hyphens of an id turn into underscores:
                             // "ua.kultura" becomes "ua_kultura".
                             std::string name;
                             for (const char *c = info.param; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(MainWindowView, OnlyTheCurrentStationsRowShowsBarsMovingOnlyWhilePlaying)
{
    // With no current station, no row in the window shows the bars.
    EXPECT_FALSE(item(QStringLiteral("nowPlayingBars")));
    h.model->player()->setCurrentStation(h.model->catalog().station(QStringLiteral("ua.jazz")));
    h.model->player()->setState(PlaybackState::buffering);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("stationRow-ua.jazz"))->property("current").toBool(); }));
    // The search starts at the row instead of the window, which ties the bars to this row; the
    // same search in another row must find nothing.
    QQuickItem *bars = Screenshot::findShownItem(item(QStringLiteral("stationRow-ua.jazz")), QStringLiteral("nowPlayingBars"));
    ASSERT_TRUE(bars);
    EXPECT_FALSE(Screenshot::findShownItem(item(QStringLiteral("stationRow-ua.promin")), QStringLiteral("nowPlayingBars")));
    EXPECT_FALSE(bars->property("active").toBool()) << "still while buffering";
    h.model->player()->setState(PlaybackState::playing);
    // The bars' item stays the same from buffering to playing, and only its "active" property
    // turns, so the pointer found above is still the one to ask.
    EXPECT_TRUE(bars->property("active").toBool());
    // The row at depth 1 indents its picture by 14.
    QQuickItem *inside = item(QStringLiteral("stationRow-ua.jazz"));
    QQuickItem *top = item(QStringLiteral("stationRow-ua.promin"));
    ASSERT_TRUE(inside && top);
    EXPECT_EQ(inside->property("depth").toInt(), 1);
    QQuickItem *insideArt = Screenshot::findShownItem(inside, QStringLiteral("stationRowArtwork"));
    QQuickItem *topArt = Screenshot::findShownItem(top, QStringLiteral("stationRowArtwork"));
    ASSERT_TRUE(insideArt && topArt);
    // Measured in scene coordinates, since the two pictures have different parents. At depth 0 the
    // picture starts 8 in from its row's edge, as checked below, so at depth 1 it starts at 8 + 14
    // = 22.
    EXPECT_EQ(insideArt->mapToScene(QPointF()).x() - topArt->mapToScene(QPointF()).x(), 14) << "the picture is indented by 14 per level";
    EXPECT_EQ(topArt->mapToScene(QPointF()).x() - top->mapToScene(QPointF()).x(), 8);
}

TEST_F(MainWindowView, TheModelKnowsWhetherTheWindowIsActive)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActive(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.model->mainWindowIsActive(); }));
    // Hiding the window takes its activation away, and the model has to hear of that without being
    // asked.
    window->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.model->mainWindowIsActive(); }));
    ASSERT_TRUE(h.model->openMainWindow());
    // The first pair of parentheses fetches the callable held by the model, the second calls it.
    // It must bring back the hidden window and activate it too.
    h.model->openMainWindow()();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.model->mainWindowIsActive(); }));
}

TEST_F(MainWindowView, TheChromeAnnouncesOnlyChanges)
{
    auto *chrome = window->findChild<WindowChromeState *>(QStringLiteral("chrome"));
    ASSERT_TRUE(chrome);
    // Awaited before the spies are made, so that the activation at start-up isn't counted as a
    // change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chrome->isActive(); }));
    QSignalSpy key(chrome, &WindowChromeState::isActiveChanged);
    QSignalSpy full(chrome, &WindowChromeState::isFullScreenChanged);
    // Nothing has changed since, so recomputing the state twice must emit nothing.
    chrome->update();
    chrome->update();
    EXPECT_EQ(key.count(), 0);
    EXPECT_EQ(full.count(), 0);
    window->showFullScreen();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chrome->isFullScreen(); }));
    window->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chrome->isFullScreen(); }));
    // One signal for entering full screen and one for leaving it; more would mean that it is
    // announced without a change.
    EXPECT_EQ(full.count(), 2);
}

// The playback menu's sleep-timer, equalizer and output submenus list the model's choices, and
// choosing an item sets the model.
TEST_F(MainWindowView, SoundSubmenusListTheChoicesAndChooseThem)
{
    QObject *playback = window->findChild<QObject *>(QStringLiteral("playbackMenu"));
    ASSERT_TRUE(playback);
    // The menu is reached as a plain QObject, so its method is called by name through the
    // meta-object.
    QMetaObject::invokeMethod(playback, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return playback->property("opened").toBool(); }));
    QStringList submenus;
    // Only an item that opens a submenu has a "subMenu", so the plain items drop out. Each is
    // listed as name=title, which checks the order, the names and the titles in one comparison.
    for (QQuickItem *entry : Screenshot::menuItems(playback))
        if (auto *sub = entry->property("subMenu").value<QObject *>())
            submenus << sub->objectName() + QLatin1Char('=') + sub->property("title").toString();
    EXPECT_EQ(submenus, (QStringList{QStringLiteral("sleepTimerMenu=Таймер сну"), QStringLiteral("equalizerMenu=Еквалайзер"),
                                     QStringLiteral("outputMenu=Вихід звуку")}));
    // Closed again, so that the helpers below start from a closed menu.
    QMetaObject::invokeMethod(playback, "close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !playback->property("visible").toBool(); }));

    // Opens the playback menu, then the submenu of that name through its item: both are made anew
    // each time the playback menu opens.
    const auto open = [this, playback](const QString &name) -> QObject * {
        QMetaObject::invokeMethod(playback, "open");
        // A fatal assertion can't be used in a lambda that returns a value, so this records a
        // failure and goes on. A missing submenu is handled below by returning null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return playback->property("opened").toBool(); }));
        // The player bar's sleep button has a menu of the same name: this one is the playback menu's.
        QObject *menu = nullptr;
        for (QQuickItem *entry : Screenshot::menuItems(playback))
            if (auto *sub = entry->property("subMenu").value<QObject *>(); sub && sub->objectName() == name)
                menu = sub;
        if (!menu) {
            ADD_FAILURE() << "no submenu " << name.toStdString();
            return nullptr;
        }
        // Clicking the item that opens the submenu takes the user's way in, instead of calling
        // open on the submenu itself.
        if (QQuickItem *entry = Screenshot::itemOpening(playback, menu))
            click(entry);
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }));
        return menu;
    };
    // Closed, the playback menu holds no submenus, and so no items: they are made as it opens.
    const auto closedEmpty = [playback](QObject *menu) {
        // The QPointer turns null when the submenu is destroyed, so the wait can check that it is
        // really gone. After this call the caller's own pointer to the menu is no longer valid.
        const QPointer<QObject> submenu(menu);
        QMetaObject::invokeMethod(menu, "close");
        QMetaObject::invokeMethod(playback, "close");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !playback->property("visible").toBool(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Screenshot::menuItems(playback).isEmpty() && !submenu; }));
    };
    // The texts of a submenu's items as it opens, "—" for a divider and "✓" before a checked one.
    const auto texts = [&](const QString &name) {
        QObject *menu = open(name);
        if (!menu)
            return QStringList();
        QStringList list;
        for (QQuickItem *entry : Screenshot::menuItems(menu)) {
            // The separator's C++ class is private to Qt Quick Controls, so it is recognised by
            // its class name.
            if (entry->inherits("QQuickMenuSeparator"))
                list << QStringLiteral("—");
            else
                list << (entry->property("checked").toBool() ? QStringLiteral("✓") : QString()) + entry->property("text").toString();
        }
        // The texts are copied out before the menus are closed, since closing destroys the items
        // they came from.
        closedEmpty(menu);
        return list;
    };
    // Opens the submenu and triggers its item with that text.
    const auto choose = [&](const QString &name, const QString &text) {
        QObject *menu = open(name);
        if (!menu)
            return;
        for (QQuickItem *entry : Screenshot::menuItems(menu)) {
            // Matches the bare text, without the mark that the texts helper puts before a checked
            // item.
            if (entry->property("text").toString() == text) {
                // As a click on it would: the item triggers, and the menus close by themselves.
                QMetaObject::invokeMethod(entry, "triggered");
                EXPECT_TRUE(QTest::qWaitFor([&] { return !playback->property("visible").toBool(); }));
                // The choice reaches the model once the event loop is back.
                QCoreApplication::processEvents();
                const QPointer<QObject> submenu(menu);
                EXPECT_TRUE(QTest::qWaitFor([&] { return Screenshot::menuItems(playback).isEmpty() && !submenu; }));
                return;
            }
        }
        // Reached only when no item had the text, as a match returns from the loop.
        ADD_FAILURE() << "no item " << text.toStdString();
    };

    const QString sleep = QStringLiteral("sleepTimerMenu");
    const QStringList sleepTexts = texts(sleep);
    // value() gives an empty string for an index out of range, so a list that is too short fails
    // the comparison instead of crashing.
    EXPECT_EQ(sleepTexts.value(0), QStringLiteral("15 хв"));
    EXPECT_EQ(sleepTexts.value(sleepTexts.size() - 1), QStringLiteral("Після цього треку"));
    choose(sleep, QStringLiteral("45 хв"));
    EXPECT_EQ(h.model->sleep()->sleepTimer().kind(), SleepTimer::until);
    // A running timer puts the cancelling item in front, where "15 хв" stood a moment ago.
    EXPECT_EQ(texts(sleep).value(0), QStringLiteral("Вимкнути таймер")) << "a running timer can be cancelled";

    const QString equalizer = QStringLiteral("equalizerMenu");
    EXPECT_EQ(texts(equalizer).value(0), QStringLiteral("✓Вимкнено"));
    // The title comes from the preset itself, so the item chosen and the item checked can't drift
    // apart from the model's wording.
    const EqualizerPreset jazz = *EqualizerPreset::preset(QStringLiteral("jazz"));
    choose(equalizer, jazz.title());
    EXPECT_EQ(h.model->sound()->equalizerChoice(), QStringLiteral("jazz"));
    EXPECT_TRUE(texts(equalizer).contains(QStringLiteral("✓") + jazz.title()));
    // The mark has moved from the first item to the chosen one, so the choices exclude each other.
    EXPECT_EQ(texts(equalizer).value(0), QStringLiteral("Вимкнено"));

    OutputDevice speakers;
    speakers.id = QStringLiteral("alsa_output.speakers");
    speakers.name = QStringLiteral("Динаміки");
    h.model->sound()->setOutputs({speakers});
    const QString output = QStringLiteral("outputMenu");
    // The system's own output comes first, then a divider and the devices. Nothing has been chosen
    // yet, so the first is checked.
    EXPECT_EQ(texts(output), (QStringList{QStringLiteral("✓Як у системі"), QStringLiteral("—"), speakers.name}));
    choose(output, speakers.name);
    EXPECT_EQ(h.model->sound()->outputID(), speakers.id);
    // The chosen device disappears from the outputs, but the choice is kept: the menu shows an
    // extra checked item for it and doesn't fall back to the system's output.
    h.model->sound()->setOutputs({});
    EXPECT_EQ(texts(output), (QStringList{QStringLiteral("Як у системі"), QStringLiteral("✓Вибраний пристрій (зараз недоступний)")}));
}

// A right click on a sidebar row or a card opens the station's menu; its items change the model.
TEST_F(MainWindowView, StationMenuOnRowsAndCards)
{
    const auto rightClick = [this](QQuickItem *target) {
        ASSERT_TRUE(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::RightButton, {}, centre.toPoint());
    };
    // Kept from the start, since the id both names the folder's menu item and is compared after
    // the move.
    const QUuid evening = h.model->library()->tree().folders().at(0).folder.id;

    // A favourite of the catalog, filed into the folder through the submenu.
    rightClick(item(QStringLiteral("stationRow-ua.promin")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("favoriteItem")); }));
    EXPECT_EQ(item(QStringLiteral("favoriteItem"))->property("text").toString(), QStringLiteral("Прибрати з улюблених"));
    EXPECT_FALSE(item(QStringLiteral("editItem")));
    EXPECT_FALSE(item(QStringLiteral("removeArtworkItem"))) << "no picture of the user's";
    EXPECT_TRUE(item(QStringLiteral("copyStreamItem")));
    EXPECT_FALSE(item(QStringLiteral("homepageItem"))) << "no homepage";
    // The menu has no name used here, so it is reached from one of its items, and the folder
    // submenu from the menu's own property.
    QObject *stationMenu = item(QStringLiteral("favoriteItem"))->property("menu").value<QObject *>();
    ASSERT_TRUE(stationMenu);
    QObject *folderMenu = stationMenu->property("folderMenu").value<QObject *>();
    ASSERT_TRUE(folderMenu);
    EXPECT_EQ(folderMenu->property("title").toString(), QStringLiteral("Перемістити в теку"));
    // The submenu opens through its item, as a click on it opens it.
    if (QQuickItem *entry = Screenshot::itemOpening(stationMenu, folderMenu))
        click(entry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("folderItem-") + evening.toString(QUuid::WithoutBraces)); }));
    EXPECT_TRUE(item(QStringLiteral("topLevelItem"))) << "a held station can go back to the top level";
    // The item carries the folder's id without braces, so the click files the station into that
    // very folder.
    click(item(QStringLiteral("folderItem-") + evening.toString(QUuid::WithoutBraces)));
    const auto where = h.model->library()->tree().location(LibraryNode::ID::station(QStringLiteral("ua.promin")));
    ASSERT_TRUE(where);
    EXPECT_EQ(where->parent, evening) << "moved into the folder";
    // The menu must be gone before the next right click, as the items of both menus are looked up
    // by the same names.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("favoriteItem")); }));

    // One's own station: edit and delete instead of the favourite.
    rightClick(item(QStringLiteral("stationRow-") + MainWindowFixture::ownID));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("deleteItem")); }));
    EXPECT_FALSE(item(QStringLiteral("favoriteItem")));
    click(item(QStringLiteral("deleteItem")));
    // Deleting from the menu only puts the station up for confirmation; the library isn't touched
    // yet.
    ASSERT_TRUE(h.model->navigation()->pendingRemoval());
    EXPECT_EQ(h.model->navigation()->pendingRemoval()->id, MainWindowFixture::ownID);
    // Withdraws the question as a cancelled dialog would, so the rest of the test isn't covered by
    // it.
    h.model->navigation()->setPendingRemoval(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("deleteItem")); }));

    // A card of the favourites page: its menu copies the stream's address.
    h.model->navigation()->setSelection(SidebarItem::favorites);
    // The cards exist only once the favourites page is routed, so the card is awaited after the
    // selection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("stationCard-ua.kultura")); }));
    rightClick(item(QStringLiteral("stationCard-ua.kultura")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("copyStreamItem")); }));
    click(item(QStringLiteral("copyStreamItem")));
    // ua.kultura has stayed in the library throughout, so it has a card here, and the text must be
    // that station's own stream address.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:9/ua.kultura"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("copyStreamItem")); }));
}

} // namespace
