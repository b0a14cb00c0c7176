// The open-URL sheet and the station editor in the main window, offscreen, over the real model
// with a fake engine, a library store in a folder of the test's own and the real stream probe
// against a loopback server: typing an address, checking it, saving, and what reaches the
// library, the player and Library.json.
#include "Velumora/Model/MainWindowFixture.h"

#include "Support/HttpFixture.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"
#include "Support/Screenshot.h"
#include "Velumora/App/Adapters/ProbeStreamTester.h"
#include "Velumora/App/Shell/MenuCommands.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/ViewModels/CountryLabels.h"
#include "Velumora/Model/ViewModels/MenuChoices.h"
#include "Velumora/Model/ViewModels/StationEditorModel.h"
#include "Velumora/Model/ViewModels/StreamCheck.h"
#include "Velumora/Views/ViewSetup.h"
#include "VelumoraCore/DataFile.h"
#include "VelumoraCore/LibraryFolder.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Each test builds the whole main window from QML over a live AppModel, sends it mouse and key
// events, and reads the result from the model, the fake engine's played list or the saved file.
// Items are looked up by object name at each step, because the sheets' content comes and goes
// while the window stays. What a click or key starts may finish on later turns of the event loop,
// so opening, closing and saving are polled for and not read at once. The model needs its library
// tree before the window is created on it, and the window must go before the model and the QML
// engine.
class StationSheets : public testing::Test {
protected:
    void SetUp() override
    {
        // The style has to be chosen before the first Qt Quick Controls type is loaded, and it
        // holds for the whole process. A static initialiser runs it once, however many tests use
        // the fixture.
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Fusion"));
            return true;
        }();
        (void)styled;
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(web.isListening()) << web.errorString().toStdString();
        // The test keeps its own pointer to the engine it hands to the model, so it can count what
        // was played.
        engine = std::make_shared<FakePlaybackEngine>();
        AppModel::Services services;
        services.streamTester = std::make_shared<ProbeStreamTester>();
        model = std::make_unique<AppModel>(MainWindowFixture::catalog(), settings.suite(), engine,
                                           std::make_shared<LibraryStore>(data.path(), 0ms), std::move(services));
        // The fixture tree has four entries at its root; the tests count from there, expecting
        // five after a save at the root and four when nothing was saved.
        model->library()->setTree(MainWindowFixture::library());
        ViewSetup::prepare(qml);
        QQmlComponent component(&qml, QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/MainWindow.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The model is passed as an initial property so that it is in place while the window's
        // bindings are first evaluated. A root that is not a window makes the cast null, which the
        // next line catches.
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())}})));
        ASSERT_TRUE(window);
        window->show();
        // Key events and active focus depend on an active window, so it is activated and exposed
        // before a test sends anything.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window goes first, while the model and the QML engine it refers to are still alive.
        // The next line then runs the deletions that were put off with deleteLater, which would
        // otherwise wait for an event loop turn after those members are gone.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Null when no shown item has that name, which is how the tests assert that a button or row is
    // absent. A caller that dereferences the result directly relies on the item being up already.
    QQuickItem *item(const QString &name) { return Screenshot::findShownItem(window->contentItem(), name); }
    // The item once it shows (the sheet opens on the next frames).
    QQuickItem *waitFor(const QString &name)
    {
        QQuickItem *found = nullptr;
        // The predicate stores what it finds, so the pointer is the one from the successful try. A
        // timeout records a failure without stopping the test and returns null, so callers assert
        // the result before using it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = item(name)) != nullptr; })) << name.toStdString();
        return found;
    }
    void click(QQuickItem *target)
    {
        ASSERT_TRUE(target);
        // A click on a disabled item would do nothing and the test would fail later for no visible
        // reason; this names the item instead. A failed assertion here leaves only this helper,
        // not the calling test.
        ASSERT_TRUE(target->isEnabled()) << target->objectName().toStdString();
        // The event goes to the window at the item's centre and not to the item itself, so
        // anything lying on top would take the click, as it would for a user.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, Screenshot::centreInWindow(target));
    }
    // Typing into the focused item, letter by letter.
    void keys(const QString &text)
    {
        // The events are built by hand because the names typed here include Cyrillic letters,
        // which have no Latin-1 key to map from; the text carries the letter and the key code
        // stays 0 except for a space. Each UTF-16 unit is sent alone, so a character outside the
        // basic plane would arrive in two halves. sendEvent is synchronous, so the events are
        // delivered when this returns.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, c == QLatin1Char(' ') ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window.get(), &press);
            QKeyEvent release(QEvent::KeyRelease, c == QLatin1Char(' ') ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window.get(), &release);
        }
    }
    // Clicks into the field, selects what it holds and types over it.
    void typeInto(QQuickItem *field, const QString &text)
    {
        click(field);
        // The keys go to whichever item has the focus, so without this check the text could land
        // in another field unnoticed.
        ASSERT_TRUE(field->hasActiveFocus()) << field->objectName().toStdString();
        // Select all and Backspace empty the field before typing, so an empty text leaves the
        // field cleared.
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Backspace);
        keys(text);
    }
    // Null while no editor exists. It returns the first one found under the window, so a test that
    // opens several in turn waits for the old sheet to close.
    StationEditorModel *editor() { return window->findChild<StationEditorModel *>(); }
    QObject *sheet() { return window->findChild<QObject *>(QStringLiteral("sheet")); }
    bool sheetOpen()
    {
        // The popup's opened property turns true only when its opening has finished, later than
        // the moment the model's sheet is set. Tests therefore check the model and the popup
        // separately.
        QObject *popup = sheet();
        return popup && popup->property("opened").toBool();
    }
    // The library as written to Library.json.
    Library savedLibrary()
    {
        // A missing, undecodable or refused file gives an empty library and not a failure, so a
        // test can call this repeatedly until the write has happened.
        QFile file(QDir(data.path()).filePath(QStringLiteral("Library.json")));
        if (!file.open(QIODevice::ReadOnly))
            return Library();
        const auto json = DataFile::decoded(file.readAll());
        if (!json)
            return Library();
        return Library::fromJson(*json).value_or(Library());
    }
    // The page answering as a radio station named "Test FM" at 128 kbit/s.
    QUrl serveStation()
    {
        // Making the MP3 needs outside programs, so the tests that call this first skip when
        // MediaFixtures::programs() are not there.
        const QByteArray mp3 = MediaFixtures::threeSecondMp3();
        EXPECT_FALSE(mp3.isEmpty());
        // The reply has no Content-Length, so closing the connection marks its end. The icy-name
        // and icy-br headers are where the editor's "Test FM" and "128 кбіт/с" come from.
        web.route("/live.mp3", HttpFixture::Response("HTTP/1.0 200 OK")
                                   .header("Content-Type", "audio/mpeg")
                                   .header("icy-name", "Test FM")
                                   .header("icy-br", "128")
                                   .write(mp3)
                                   .close());
        return web.url(QStringLiteral("/live.mp3"));
    }

    // Members are destroyed in reverse order, so the folder and the web server outlive the model
    // that holds the library store and the stream tester.
    QTemporaryDir data;
    SettingsFile settings;
    HttpFixture web;
    std::shared_ptr<FakePlaybackEngine> engine;
    std::unique_ptr<AppModel> model;
    QQmlEngine qml;
    std::unique_ptr<QQuickWindow> window;
};

// Every command that opens a sheet shows that sheet's own content, with the draft it names.
TEST_F(StationSheets, TheOpeningCommandsReachTheirSheets)
{
    // A copy and not a reference: it is compared with the tree after all the cases have run.
    const Library before = model->library()->tree();
    auto commandItem = [&](MenuCommands::Command command) {
        // The menu bar's item, in its menu opened (the items are made as it opens), as a click on
        // it fires its action.
        const QString name = QStringLiteral("menuItem-%1").arg(int(command));
        QList<QObject *> menus;
        // Only menus with a kind property are collected, which leaves out other menus in the
        // window.
        for (QObject *child : window->findChildren<QObject *>())
            if (child->inherits("QQuickMenu") && child->property("kind").isValid())
                menus.append(child);
        // Nothing here knows which menu holds a command, so each one is opened in turn and
        // searched by the item's name, menuItem- followed by the command's number.
        for (QObject *menu : std::as_const(menus)) {
            QMetaObject::invokeMethod(menu, "open");
            ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }));
            if (QObject *entry = window->findChild<QObject *>(name)) {
                QObject *action = entry->property("action").value<QObject *>();
                ASSERT_TRUE(action);
                QMetaObject::invokeMethod(action, "trigger");
                return;
            }
            // A menu without the item is closed, and seen to be gone, before the next one opens,
            // so two are never open together because of this search.
            QMetaObject::invokeMethod(menu, "close");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }));
        }
        FAIL() << "no menu holds " << name.toStdString();
    };
    auto addMenuItem = [&](const char *name) {
        click(item(QStringLiteral("libraryAddButton")));
        // The item is waited for because the menu shows it only after the button's click has been
        // handled.
        click(waitFor(QString::fromLatin1(name)));
    };
    const struct {
        const char *name;
        std::function<void()> open;
        const char *control; // an item only that sheet has
        // Empty for a new station, the station's identifier when one is edited. Rows that open the
        // address sheet leave it empty too, and it is not compared for them.
        std::optional<QString> stationID; // the editor's draft
    } cases[] = {
        {"the strip's + button", [&] { click(item(QStringLiteral("openURLButton"))); }, "openURLField", std::nullopt},
        {"Ctrl+L", [&] { QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier); }, "openURLField", std::nullopt},
        {"the Open URL command", [&] { commandItem(MenuCommands::openURL); }, "openURLField", std::nullopt},
        {"the library's add menu: Open URL", [&] { addMenuItem("openURLItem"); }, "openURLField", std::nullopt},
        {"the New Station command", [&] { commandItem(MenuCommands::newStation); }, "editorName", std::nullopt},
        {"the library's add menu: New Station", [&] { addMenuItem("newStationItem"); }, "editorName", std::nullopt},
        {"Edit in a station's menu",
         [&] {
             QQuickItem *row = item(QStringLiteral("stationRow-") + MainWindowFixture::ownID);
             ASSERT_TRUE(row);
             // A right click 60 units from the row's left edge, halfway down; click() sends only
             // the left button.
             QTest::mouseClick(window.get(), Qt::RightButton, {}, row->mapToScene(QPointF(60, row->height() / 2)).toPoint());
             click(waitFor(QStringLiteral("editItem")));
         },
         "editorName", MainWindowFixture::ownID},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_TRUE(waitFor(QString::fromLatin1(c.control)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheetOpen(); }));
        if (QString::fromLatin1(c.control) == QStringLiteral("editorName")) {
            ASSERT_TRUE(editor());
            // This tells a new station from an edited one: both show the same editorName field,
            // and only the draft's identifier differs.
            EXPECT_EQ(editor()->draft().stationID, c.stationID);
            EXPECT_EQ(editor()->draft(), *model->navigation()->sheet()->draft()) << "the sheet's own draft";
        }
        // Escape must clear the model's sheet and also close the popup. Waiting for both gives the
        // next case a window with nothing open over it.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model->navigation()->sheet(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheetOpen(); }));
    }
    EXPECT_TRUE(engine->played.isEmpty());
    EXPECT_EQ(model->library()->tree(), before) << "Escape changes nothing";
}

TEST_F(StationSheets, AnAddressTypedCheckedAndSavedJoinsTheLibrary)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QUrl station = serveStation();
    click(item(QStringLiteral("openURLButton")));
    QQuickItem *field = waitFor(QStringLiteral("openURLField"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); })) << "the field takes the keyboard at once";
    EXPECT_FALSE(item(QStringLiteral("openURLPlay"))->isEnabled());
    EXPECT_FALSE(item(QStringLiteral("saveAsStationButton"))->isEnabled());
    // The blanks around the address are part of the test: the editor's first stream must show the
    // address without them. No click is needed first, since the field already has the focus.
    keys(QStringLiteral("  ") + station.toString() + QStringLiteral(" "));
    ASSERT_TRUE(item(QStringLiteral("saveAsStationButton"))->isEnabled());
    click(item(QStringLiteral("saveAsStationButton")));

    // The editor replaces the sheet, with the address and its host as the name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->navigation()->sheet() && model->navigation()->sheet()->kind() == AppSheet::stationEditor; }));
    QQuickItem *name = waitFor(QStringLiteral("editorName"));
    ASSERT_TRUE(name);
    ASSERT_TRUE(editor());
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(item(QStringLiteral("editorStream-0"))->property("text").toString(), station.toString());
    EXPECT_FALSE(item(QStringLiteral("editorRemoveStream-0"))) << "one line has no remove button";
    EXPECT_TRUE(item(QStringLiteral("editorFolder"))) << "a new station picks its folder";

    click(item(QStringLiteral("editorCheck")));
    // Read right after the click with no wait, so the check has to be running by the time the
    // click is handled.
    EXPECT_TRUE(editor()->check()->isRunning());
    EXPECT_TRUE(item(QStringLiteral("streamCheckRunning"))->isVisible()) << "the running check says so";
    EXPECT_FALSE(item(QStringLiteral("editorCheck"))->isEnabled()) << "one check at a time";
    EXPECT_TRUE(item(QStringLiteral("editorSave"))->isEnabled()) << "saving need not wait";
    // The real probe connects and decodes here, so the wait may last up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor()->check()->isRunning(); }, 30000));
    EXPECT_TRUE(editor()->check()->isOk()) << editor()->check()->text().toStdString();
    QQuickItem *status = waitFor(QStringLiteral("streamCheckText"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->property("text").toString().endsWith(QStringLiteral("128 кбіт/с"))) << status->property("text").toString().toStdString();
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("Test FM")) << "the announced name replaces the host";

    click(item(QStringLiteral("editorSave")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->navigation()->sheet() && !sheetOpen(); }));
    const Library &tree = model->library()->tree();
    // The fixture's four root entries and the new station, which goes last because no folder was
    // picked.
    ASSERT_EQ(tree.items.size(), 5);
    const QString *addedID = tree.items.last().asStation();
    ASSERT_TRUE(addedID);
    // The identifier is copied, as addedID points into the library's own tree.
    const std::optional<QString> added = *addedID;
    EXPECT_TRUE(Library::isOwn(*added));
    const Station saved = tree.stations.value(*added);
    EXPECT_EQ(saved.name, QStringLiteral("Test FM"));
    EXPECT_EQ(saved.streams, QList<QUrl> {station});
    EXPECT_TRUE(engine->played.isEmpty()) << "saving plays nothing";
    // The model changes at once and the file follows later, so the file is polled until the
    // station is in it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedLibrary().stations.contains(*added); }));
    EXPECT_EQ(savedLibrary().stations.value(*added).name, QStringLiteral("Test FM"));
}

TEST_F(StationSheets, TheOpenURLSheetPlaysAValidAddressOnly)
{
    click(item(QStringLiteral("openURLButton")));
    QQuickItem *field = waitFor(QStringLiteral("openURLField"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }));
    // No dot in the host: Return leaves the sheet open and plays nothing.
    keys(QStringLiteral("localhost:8000/live"));
    // Return is pressed in the address field itself, so this covers the keyboard path; the button
    // is used further down.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(sheetOpen());
    EXPECT_TRUE(engine->played.isEmpty());

    typeInto(field, QStringLiteral("radio.example:8000/live"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->navigation()->sheet(); }));
    ASSERT_EQ(engine->played.size(), 1);
    EXPECT_EQ(engine->played.at(0).id, QStringLiteral("url:radio.example:8000/live"));
    EXPECT_EQ(engine->played.at(0).name, QStringLiteral("radio.example"));
    EXPECT_EQ(engine->played.at(0).streams, QList<QUrl> {QUrl(QStringLiteral("http://radio.example:8000/live"))});
    EXPECT_FALSE(model->library()->tree().contains(engine->played.at(0).id)) << "a temporary station";

    // The same address again, with the button, is the same station, already playing.
    model->player()->setState(PlaybackState::playing);
    click(item(QStringLiteral("openURLButton")));
    field = waitFor(QStringLiteral("openURLField"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->property("text").toString().isEmpty()) << "each opening starts empty";
    // The scheme is typed this time and was left out before. Both spellings lead to the same
    // station, so the engine's count stays at 1 below.
    keys(QStringLiteral("http://radio.example:8000/live"));
    click(item(QStringLiteral("openURLPlay")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->navigation()->sheet(); }));
    EXPECT_EQ(engine->played.size(), 1);

    // Cancel closes with no other effect.
    click(item(QStringLiteral("openURLButton")));
    ASSERT_TRUE(waitFor(QStringLiteral("openURLField")));
    // A valid address, so that Cancel has something it could have played.
    keys(QStringLiteral("radio.example/other"));
    click(item(QStringLiteral("openURLCancel")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->navigation()->sheet(); }));
    EXPECT_EQ(engine->played.size(), 1);
}

TEST_F(StationSheets, EditingKeepsTheStationsIdentifierAndFolder)
{
    // The own station, moved into the folder, playing.
    const QUuid evening = model->library()->tree().folders().at(0).folder.id;
    // Moved to the folder's first place, so that a station put back at the root or at the folder's
    // end after saving would show up in the location checks.
    model->library()->move(LibraryNode::ID::station(MainWindowFixture::ownID), evening, 0);
    // A copy of the station as it was before the edit; its first stream is compared with the saved
    // one later.
    const Station own = *model->library()->station(MainWindowFixture::ownID);
    // This is the one entry in the engine's played list. The count must still be 1 after saving,
    // which shows the edit did not restart the stream.
    model->player()->play(own);
    model->player()->setState(PlaybackState::playing);
    model->navigation()->setSheet(AppSheet::editor(StationDraft::editing(own)));

    QQuickItem *name = waitFor(QStringLiteral("editorName"));
    ASSERT_TRUE(name);
    EXPECT_FALSE(item(QStringLiteral("editorFolder"))) << "an edited station stays where it is";
    EXPECT_EQ(editor()->title(), QStringLiteral("Редагувати станцію"));
    // The outer blanks are typed on purpose: the saved name must come out as "Нова хвиля".
    typeInto(name, QStringLiteral("  Нова хвиля  "));
    click(item(QStringLiteral("editorAddMirror")));
    QQuickItem *mirror = waitFor(QStringLiteral("editorStream-1"));
    ASSERT_TRUE(mirror);
    // With a second row the first one can be removed too, so its button appears.
    EXPECT_TRUE(item(QStringLiteral("editorRemoveStream-0")));
    typeInto(mirror, QStringLiteral("http://mirror.example/live"));
    typeInto(item(QStringLiteral("editorHomepage")), QStringLiteral("hvylia.example"));
    // Return in the homepage field, the last one typed into, saves like the Save button.
    QTest::keyClick(window.get(), Qt::Key_Return);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->navigation()->sheet(); }));
    const Library &tree = model->library()->tree();
    const Station saved = tree.stations.value(MainWindowFixture::ownID);
    EXPECT_EQ(saved.name, QStringLiteral("Нова хвиля"));
    EXPECT_EQ(saved.streams, (QList<QUrl> {own.streams.at(0), QUrl(QStringLiteral("http://mirror.example/live"))}));
    EXPECT_EQ(saved.homepage, QUrl(QStringLiteral("https://hvylia.example")));
    EXPECT_EQ(saved.tags, QStringList {QStringLiteral("ambient")}) << "the first tag, the picker left alone";
    EXPECT_EQ(tree.location(LibraryNode::ID::station(MainWindowFixture::ownID))->parent, evening) << "still in its folder";
    EXPECT_EQ(tree.location(LibraryNode::ID::station(MainWindowFixture::ownID))->index, 0);
    EXPECT_EQ(model->player()->currentStation()->name, QStringLiteral("Нова хвиля")) << "the player shows it at once";
    EXPECT_EQ(engine->played.size(), 1) << "and the stream plays on";
    // The identifier is in the tree from the start, so the wait is for the new name and not just
    // for the station to be present.
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedLibrary().stations.value(MainWindowFixture::ownID).name == QStringLiteral("Нова хвиля"); }));
    EXPECT_EQ(savedLibrary().location(LibraryNode::ID::station(MainWindowFixture::ownID))->parent, evening);
}

TEST_F(StationSheets, TheEditorsRowsPickersAndButtons)
{
    const QUuid evening = model->library()->tree().folders().at(0).folder.id;
    model->navigation()->setSheet(AppSheet::editor(StationDraft()));
    ASSERT_TRUE(waitFor(QStringLiteral("editorName")));
    EXPECT_EQ(editor()->title(), QStringLiteral("Нова станція"));
    EXPECT_FALSE(item(QStringLiteral("editorSave"))->isEnabled());
    EXPECT_FALSE(item(QStringLiteral("editorCheck"))->isEnabled());
    // A single stream has the plain label; later rows are mirrors, numbered from 1, so row 2 is
    // "Дзеркало 2".
    EXPECT_EQ(editor()->streamLabels(), QStringList {QStringLiteral("Потік")});

    click(item(QStringLiteral("editorAddMirror")));
    click(item(QStringLiteral("editorAddMirror")));
    ASSERT_TRUE(waitFor(QStringLiteral("editorStream-2")));
    EXPECT_EQ(editor()->streamLabels(), (QStringList {QStringLiteral("Потік"), QStringLiteral("Дзеркало 1"), QStringLiteral("Дзеркало 2")}));
    // Row 0 stays empty and row 1 gets a scheme that does not count as a usable stream. Only row 2
    // can be checked, which shows that every row is considered and not just the first.
    typeInto(item(QStringLiteral("editorStream-1")), QStringLiteral("ftp://radio.example/live"));
    typeInto(item(QStringLiteral("editorStream-2")), QStringLiteral("http://radio.example/live"));
    typeInto(item(QStringLiteral("editorName")), QStringLiteral("   "));
    EXPECT_TRUE(item(QStringLiteral("editorCheck"))->isEnabled()) << "one usable line is enough to check";
    EXPECT_FALSE(item(QStringLiteral("editorSave"))->isEnabled()) << "a name of blanks is no name";
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(model->navigation()->sheet()) << "Return does nothing while Save is disabled";
    typeInto(item(QStringLiteral("editorName")), QStringLiteral("Хвиля"));

    // Removing rows down to one hides the remove button.
    click(item(QStringLiteral("editorRemoveStream-0")));
    // The rows move up after each removal, so the same name is clicked twice: empty, ftp, http
    // becomes ftp, http and then http alone.
    click(item(QStringLiteral("editorRemoveStream-0")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("editorStream-1")); }));
    EXPECT_EQ(editor()->draft().streams, QStringList {QStringLiteral("http://radio.example/live")});
    EXPECT_FALSE(item(QStringLiteral("editorRemoveStream-0")));

    // The pickers: a country, a genre, the folder, each by its value.
    const struct {
        const char *picker;
        // The tag is the value behind a choice and the title is the text shown for it. The row is
        // found by tag and then checked by title, so a wrong label on the right value fails.
        QString tag;
        QString title;
    } picks[] = {
        {"editorCountry", QStringLiteral("UA"), QStringLiteral("🇺🇦 ") + CountryLabels::name(QStringLiteral("UA"), model->locale())},
        {"editorGenre", QStringLiteral("jazz"), QStringLiteral("Джаз")},
        {"editorFolder", LibraryFolder::uuidText(evening), QStringLiteral("Вечір")},
    };
    for (const auto &pick : picks) {
        SCOPED_TRACE(pick.picker);
        click(item(QString::fromLatin1(pick.picker)));
        auto *choices = item(QString::fromLatin1(pick.picker))->property("choices").value<MenuChoices *>();
        ASSERT_TRUE(choices);
        // Stays -1 when no choice has the tag, and the assertion below stops the test before it is
        // used as an index.
        int row = -1;
        for (int i = 0; i < choices->count(); ++i)
            if (choices->choices().at(i).tag.toString() == pick.tag)
                row = i;
        ASSERT_GE(row, 0);
        EXPECT_EQ(choices->choices().at(row).title, pick.title);
        // The list makes the rows in sight: it is scrolled to the row, which a click chooses.
        QObject *list = window->findChild<QObject *>(QString::fromLatin1(pick.picker) + QStringLiteral("Menu"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("opened").toBool(); }));
        QMetaObject::invokeMethod(list->property("listView").value<QObject *>(), "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4));
        // The row's number is part of the item's name, so this finds the choice at that position
        // once the list has made it.
        QQuickItem *entry = waitFor(QStringLiteral("choice-%1").arg(row));
        ASSERT_TRUE(entry);
        click(entry);
        // The picker's own checked title must follow the click; the draft's values are compared
        // after all three picks.
        EXPECT_TRUE(QTest::qWaitFor([&] { return choices->checkedTitle() == pick.title; }));
    }
    EXPECT_EQ(editor()->draft().countryCode, QStringLiteral("UA"));
    EXPECT_EQ(editor()->draft().genre, QStringLiteral("jazz"));
    EXPECT_EQ(editor()->draft().folder, evening);

    click(item(QStringLiteral("editorSave")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->navigation()->sheet(); }));
    const Library &tree = model->library()->tree();
    const LibraryFolder folder = *tree.folder(evening);
    // The folder held one entry before; the new station is added after it.
    ASSERT_EQ(folder.items.size(), 2);
    const QString id = *folder.items.last().asStation();
    const Station saved = tree.stations.value(id);
    EXPECT_EQ(saved.name, QStringLiteral("Хвиля"));
    EXPECT_EQ(saved.countryCode, QStringLiteral("UA"));
    EXPECT_EQ(saved.tags, QStringList {QStringLiteral("jazz")});
    // The homepage field was left empty, which is saved as no homepage and not as an empty
    // address.
    EXPECT_EQ(saved.homepage, std::nullopt);
}

TEST_F(StationSheets, ClosingTheEditorMidCheckLeavesNothingRunning)
{
    // A station that answers and then sends nothing.
    web.route("/silent.mp3", HttpFixture::Response("HTTP/1.0 200 OK").header("Content-Type", "audio/mpeg").stall());
    StationDraft draft(std::nullopt, web.url(QStringLiteral("/silent.mp3")));
    model->navigation()->setSheet(AppSheet::editor(draft));
    ASSERT_TRUE(waitFor(QStringLiteral("editorCheck")));
    click(item(QStringLiteral("editorCheck")));
    // Closing is only a fair test once the probe is connected, so the server's count is awaited
    // before Cancel.
    ASSERT_TRUE(web.waitForOpenConnections(1));
    const QString name = model->library()->tree().stations.value(MainWindowFixture::ownID).name;
    click(item(QStringLiteral("editorCancel")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->navigation()->sheet(); }));
    // Waiting for editor() to be null shows the editor was destroyed with its sheet, not just
    // hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor(); })) << "the sheet's content is gone";
    EXPECT_TRUE(web.waitForOpenConnections(0, 5s)) << "the probe let go of its connection";
    EXPECT_EQ(model->library()->tree().items.size(), 4) << "nothing saved";
}

TEST_F(StationSheets, EditingTheFirstAddressForgetsTheCheck)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QUrl station = serveStation();
    model->navigation()->setSheet(AppSheet::editor(StationDraft(std::nullopt, station)));
    ASSERT_TRUE(waitFor(QStringLiteral("editorCheck")));
    click(item(QStringLiteral("editorCheck")));
    // Waits for success, not just for the end of the check, because the steps below need a result
    // that can be kept or dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor()->check()->isOk(); }, 30000));
    ASSERT_TRUE(waitFor(QStringLiteral("streamCheckText")));

    // A mirror leaves the checked address first: the result stands.
    click(item(QStringLiteral("editorAddMirror")));
    typeInto(waitFor(QStringLiteral("editorStream-1")), QStringLiteral("http://mirror.example/live"));
    EXPECT_TRUE(editor()->check()->isOk());
    // Another first address: the result goes.
    typeInto(item(QStringLiteral("editorStream-0")), QStringLiteral("http://other.example/live"));
    // The state is idle as soon as the typing is done, without a wait; only the text's
    // disappearance takes further frames.
    EXPECT_EQ(editor()->check()->state(), StreamCheck::State::idle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("streamCheckText")); }));

    // A check under way goes too, and its late result never shows.
    web.route("/slow.mp3", HttpFixture::Response("HTTP/1.0 200 OK").header("Content-Type", "audio/mpeg").header("icy-name", "Late FM").stall());
    typeInto(item(QStringLiteral("editorStream-0")), web.url(QStringLiteral("/slow.mp3")).toString());
    // The name is emptied because an announced name could fill it: if the stopped check still
    // delivered, the field would get "Late FM", and the last line would catch it.
    typeInto(item(QStringLiteral("editorName")), QString());
    click(item(QStringLiteral("editorCheck")));
    // The server has the probe's connection before the address is changed, so the check is really
    // under way when it is dropped.
    ASSERT_TRUE(web.waitForOpenConnections(1));
    typeInto(item(QStringLiteral("editorStream-0")), station.toString());
    EXPECT_EQ(editor()->check()->state(), StreamCheck::State::idle);
    EXPECT_TRUE(web.waitForOpenConnections(0, 5s));
    // The button was disabled while the check ran; it must come back even though no result
    // arrived.
    EXPECT_TRUE(item(QStringLiteral("editorCheck"))->isEnabled());
    EXPECT_EQ(editor()->name(), QString());
}

} // namespace
