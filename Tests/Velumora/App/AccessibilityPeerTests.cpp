// The program as a screen reader or a desktop test tool sees it: on a private X server and
// session bus with the desktop's accessibility bus (at-spi2-core) switched on, the program's
// accessible tree is read over D-Bus, and its main window, sidebar rows, search field and player
// bar buttons are found there by name and role; a row pressed there plays its station. The tray
// panel, opened as a tray host passes on a click on the icon, and the event log, opened from the
// tray icon's menu as the host shows it, are read the same way.

#include "ProgramAccessibility.h"
#include "Support/AccessibilityBus.h"
#include "Support/DBusSession.h"
#include "Support/PeerProcess.h"
#include "Support/PeerTools.h"
#include "Support/LibraryTrees.h"
#include "Support/ListeningYear.h"
#include "Support/TrayWatcher.h"
#include "Support/XUser.h"
#include "Velumora/App/Shell/VelumoraApp.h"
#include "Velumora/Model/WholeModel.h"
#include "VelumoraCore/Recording/ScheduledRecording.h"
#include "VelumoraCore/Recording/RecordedTrack.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>

#include <memory>

using namespace ProgramBus;

namespace {

// The id of the entry with that label in a tray menu's layout (dbusmenu's (ia{sv}av)), or -1.
int menuEntry(const QDBusArgument &layout, const QString &label)
{
    int id = -1;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    int found = properties.value(QStringLiteral("label")).toString().remove(QLatin1Char('_')) == label ? id : -1;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const int below = menuEntry(child.variant().value<QDBusArgument>(), label);
        if (found < 0)
            found = below;
    }
    layout.endArray();
    layout.endStructure();
    return found;
}

TEST_F(ProgramAccessibility, TheMainWindowsControlsAreReachableByName)
{
    const StationCatalog catalog = VelumoraApp::builtInCatalog();
    ASSERT_FALSE(catalog.featured().isEmpty());
    const QList<Control> expected{
        {QStringLiteral("Velumora"), QStringLiteral("frame")},
        // The sidebar: fixed rows, the library's add menu and a featured station's row.
        {QStringLiteral("Головна"), QStringLiteral("push button")},
        {QStringLiteral("Улюблені"), QStringLiteral("push button")},
        {QStringLiteral("Увесь світ"), QStringLiteral("push button")},
        {QStringLiteral("Додати"), QStringLiteral("button menu")},
        {catalog.featured().first().name, QStringLiteral("push button")},
        // The search field.
        {QStringLiteral("Пошук"), QStringLiteral("text")},
        // The player bar's buttons.
        {QStringLiteral("Слухати"), QStringLiteral("push button")},
        {QStringLiteral("Що це за пісня?"), QStringLiteral("push button")},
        {QStringLiteral("Таймер сну"), QStringLiteral("push button")},
        {QStringLiteral("Гучність"), QStringLiteral("slider")},
    };

    PeerProcess program(QStringLiteral("velumora"));
    PeerProcess::Options options;
    options.environment = environment;
    ASSERT_TRUE(program.start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora"), {}, options));
    const QList<AccessibilityBus::Node> nodes = programTree(program, expected);
    ASSERT_TRUE(program.isRunning()) << program.describe().toStdString();
    if (nodes.isEmpty()) {
        QList<AccessibilityBus::Node> everything;
        for (const AccessibilityBus::Node &app : a11y.applications())
            everything += a11y.tree(app, 50);
        FAIL() << "the program is not on the accessibility bus; there are:\n" << shown(everything).toStdString() << '\n'
               << a11y.describe().toStdString() << program.describe().toStdString();
    }
    for (const Control &control : expected)
        EXPECT_TRUE(holds(nodes, control)) << control.role.toStdString() << " «" << control.name.toStdString() << "» is not in the tree";
    expectAllNamed(nodes);

    // The rows' texts and symbols are decoration: each row is one element, its name its text.
    for (qsizetype k = 0; k + 1 < nodes.size(); ++k) {
        if (nodes.at(k).role == QStringLiteral("push button")
            && (nodes.at(k).name == QStringLiteral("Головна") || nodes.at(k).name == catalog.featured().first().name)) {
            EXPECT_LE(nodes.at(k + 1).depth, nodes.at(k).depth) << "the row «" << nodes.at(k).name.toStdString() << "» shows parts of itself";
        }
    }

    // A screen reader's user presses a station's row: the station plays.
    const auto row = std::find_if(nodes.begin(), nodes.end(), [&](const AccessibilityBus::Node &node) {
        return node.role == QStringLiteral("push button") && node.name == catalog.featured().first().name;
    });
    ASSERT_NE(row, nodes.end());
    EXPECT_TRUE(a11y.act(*row, QStringLiteral("Press")));
    EXPECT_TRUE(program.waitForOutput("Station: " + catalog.featured().first().name.toUtf8(), 10000 * slowdown)) << program.describe().toStdString();

    if (HasFailure())
        std::cout << shown(nodes).left(20000).toStdString() << '\n';
    program.stop();
}

TEST_F(ProgramAccessibility, TheTrayPanelAndTheEventLogAreReachableByName)
{
    TrayWatcher watcher;
    QDBusConnection host = bus.connect(QStringLiteral("tray-host"));
    ASSERT_TRUE(watcher.serveOn(host));

    PeerProcess program(QStringLiteral("velumora"));
    PeerProcess::Options options;
    options.environment = environment;
    ASSERT_TRUE(program.start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora"), {}, options));
    const Control mainWindow{QStringLiteral("Пошук"), QStringLiteral("text")};
    QList<AccessibilityBus::Node> nodes = programTree(program, {mainWindow});
    ASSERT_TRUE(holds(nodes, mainWindow)) << shown(nodes).left(20000).toStdString() << program.describe().toStdString();
    ASSERT_TRUE(PeerTools::waitFor([&] { return !watcher.items().isEmpty(); }, 10000 * slowdown)) << program.describe().toStdString();

    // The tray host passes on a click on the icon: the panel opens.
    const QDBusMessage clicked = watcher.clickFirst(host, 5000 * slowdown);
    ASSERT_NE(clicked.type(), QDBusMessage::ErrorMessage) << clicked.errorMessage().toStdString();
    const QList<Control> panel{
        {QStringLiteral("Гучність"), QStringLiteral("slider")},
        {QStringLiteral("Куди виводити звук"), QStringLiteral("push button")},
        {QStringLiteral("Відкрити Velumora"), QStringLiteral("push button")},
        {QStringLiteral("Налаштування…"), QStringLiteral("push button")},
        {QStringLiteral("Вийти"), QStringLiteral("push button")},
    };
    nodes = programTree(program, panel);
    for (const Control &control : panel)
        EXPECT_TRUE(holds(nodes, control)) << "the panel's " << control.role.toStdString() << " «" << control.name.toStdString() << "» is not in the tree";
    expectAllNamed(nodes);
    // A footer button is one element: its text is not read again below it.
    for (qsizetype k = 0; k + 1 < nodes.size(); ++k) {
        if (nodes.at(k).role == QStringLiteral("push button") && nodes.at(k).name == QStringLiteral("Вийти")) {
            EXPECT_LE(nodes.at(k + 1).depth, nodes.at(k).depth) << "the button «Вийти» shows parts of itself";
        }
    }
    if (HasFailure())
        std::cout << shown(nodes).left(20000).toStdString() << '\n';

    // The host shows the icon's menu and passes on a click on "Журнал подій".
    QDBusMessage menuPath = QDBusMessage::createMethodCall(watcher.firstService(), watcher.firstPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
    menuPath << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusMessage pathReply = host.call(menuPath, QDBus::Block, 5000 * slowdown);
    ASSERT_EQ(pathReply.type(), QDBusMessage::ReplyMessage) << pathReply.errorMessage().toStdString();
    const QString menuObject = pathReply.arguments().at(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    ASSERT_FALSE(menuObject.isEmpty());
    const QString dbusmenu = QStringLiteral("com.canonical.dbusmenu");
    QDBusMessage getLayout = QDBusMessage::createMethodCall(watcher.firstService(), menuObject, dbusmenu, QStringLiteral("GetLayout"));
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage layout = host.call(getLayout, QDBus::Block, 5000 * slowdown);
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    ASSERT_EQ(layout.arguments().size(), 2);
    const int logEntry = menuEntry(layout.arguments().at(1).value<QDBusArgument>(), QStringLiteral("Журнал подій"));
    ASSERT_GE(logEntry, 0) << "the tray menu has no «Журнал подій»";
    QDBusMessage event = QDBusMessage::createMethodCall(watcher.firstService(), menuObject, dbusmenu, QStringLiteral("Event"));
    event << logEntry << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    const QDBusMessage evented = host.call(event, QDBus::Block, 5000 * slowdown);
    ASSERT_NE(evented.type(), QDBusMessage::ErrorMessage) << evented.errorMessage().toStdString();
    const QList<Control> log{
        {QStringLiteral("Журнал подій"), QStringLiteral("frame")},
        {QStringLiteral("Скопіювати все"), QStringLiteral("push button")},
        {QStringLiteral("Очистити"), QStringLiteral("push button")},
    };
    nodes = programTree(program, log);
    for (const Control &control : log)
        EXPECT_TRUE(holds(nodes, control)) << "the log's " << control.role.toStdString() << " «" << control.name.toStdString() << "» is not in the tree";
    expectAllNamed(nodes);
    if (HasFailure())
        std::cout << shown(nodes).left(20000).toStdString() << '\n';
    program.stop();
}

TEST_F(ProgramAccessibility, EveryScreenNamesWhatCanBePressedAndAPressDoesWhatAClickDoes)
{
    const StationCatalog catalog = VelumoraApp::builtInCatalog();
    ASSERT_FALSE(catalog.featured().isEmpty());
    PeerProcess program(QStringLiteral("velumora"));
    ASSERT_TRUE(startShowingTheMainWindow(program)) << program.describe().toStdString();
    const QString libraryFile = home.filePath(QStringLiteral("data/Velumora/Library.json"));
    const auto library = [&] {
        QFile file(libraryFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    // Each screen, chosen by its sidebar row as a screen reader's user presses it, shows what
    // marks it; nothing on it that can be pressed is nameless.
    // A screen reached from another one's card: that card's name begins with `then`.
    struct Screen {
        QString row;
        Control shown;
        QString then = {};
    };
    const QList<Screen> screens{
        {QStringLiteral("Головна"), {QStringLiteral("Мої станції"), QStringLiteral("list")}},
        {QStringLiteral("Улюблені"), {QStringLiteral("Улюблені, "), QStringLiteral("heading")}},
        {QStringLiteral("Історія"), {QStringLiteral("Шукати в історії"), QStringLiteral("text")}},
        {QStringLiteral("Статистика"), {QStringLiteral("Тиждень"), QStringLiteral("page tab")}},
        {QStringLiteral("Записи"), {QStringLiteral("Записи, "), QStringLiteral("heading")}},
        {QStringLiteral("Україна"), {QStringLiteral("Україна, "), QStringLiteral("heading")}},
        {QStringLiteral("Жанри"), {QStringLiteral("Жанри, "), QStringLiteral("heading")}},
        {QStringLiteral("Країни"), {QStringLiteral("Країни, "), QStringLiteral("heading")}},
        {QStringLiteral("Увесь світ"), {QStringLiteral("Країна"), QStringLiteral("combo box")}},
        {QStringLiteral("Жанри"), {QStringLiteral("Рок, "), QStringLiteral("heading")}, QStringLiteral("Рок, ")},
        {QStringLiteral("Країни"), {QStringLiteral("Україна, "), QStringLiteral("heading")}, QStringLiteral("Україна, ")},
    };
    const auto startingWith = [&](const QString &prefix) {
        std::optional<AccessibilityBus::Node> card;
        PeerTools::waitFor(
            [&] {
                for (const AccessibilityBus::Node &node : programTree(program, {}))
                    if (node.role == QStringLiteral("push button") && node.name.startsWith(prefix))
                        card = node;
                return card.has_value();
            },
            20000 * slowdown);
        return card;
    };
    for (const Screen &screen : screens) {
        ASSERT_TRUE(press(program, {screen.row, QStringLiteral("push button")})) << "no sidebar row «" << screen.row.toStdString() << "»";
        if (!screen.then.isEmpty()) {
            const std::optional<AccessibilityBus::Node> card = startingWith(screen.then);
            ASSERT_TRUE(card && a11y.act(*card, QStringLiteral("Press"))) << "no card «" << screen.then.toStdString() << "…» on «" << screen.row.toStdString() << "»";
        }
        // A heading's name goes on with the screen's subtitle.
        QList<AccessibilityBus::Node> nodes;
        const bool marked = PeerTools::waitFor(
            [&] {
                nodes = programTree(program, {});
                return std::any_of(nodes.begin(), nodes.end(), [&](const AccessibilityBus::Node &node) {
                    return node.role == screen.shown.role && node.name.startsWith(screen.shown.name);
                });
            },
            20000 * slowdown);
        EXPECT_TRUE(marked) << "«" << screen.row.toStdString() << "» shows no " << screen.shown.role.toStdString() << " «"
                                                << screen.shown.name.toStdString() << "»\n" << shown(nodes).left(20000).toStdString();
        expectPressablesNamed(nodes, screen.row);
    }

    // A tab: the statistics' period changes.
    ASSERT_TRUE(press(program, {QStringLiteral("Статистика"), QStringLiteral("push button")}));
    const Control month{QStringLiteral("Місяць"), QStringLiteral("page tab")};
    ASSERT_TRUE(press(program, month));
    EXPECT_TRUE(PeerTools::waitFor(
        [&] {
            const auto tab = find(programTree(program, {month}), month);
            return tab && a11y.is(*tab, AccessibilityBus::State::checked);
        },
        10000 * slowdown))
        << "the period is not the month";

    // A menu button and a menu item: the library gains a folder.
    const QString before = library();
    ASSERT_TRUE(press(program, {QStringLiteral("Додати"), QStringLiteral("button menu")}));
    ASSERT_TRUE(press(program, {QStringLiteral("Нова тека"), QStringLiteral("menu item")})) << shown(programTree(program, {})).left(20000).toStdString();
    EXPECT_TRUE(PeerTools::waitFor([&] { return library().count(QStringLiteral("\"folder\"")) > before.count(QStringLiteral("\"folder\"")); }, 10000 * slowdown))
        << "no new folder in Library.json:\n" << library().toStdString();

    // The folder's own page, from its sidebar row.
    ASSERT_TRUE(press(program, {QStringLiteral("Нова тека"), QStringLiteral("push button")}));
    EXPECT_TRUE(PeerTools::waitFor(
        [&] {
            const QList<AccessibilityBus::Node> nodes = programTree(program, {});
            const auto heading = std::find_if(nodes.begin(), nodes.end(), [](const AccessibilityBus::Node &node) {
                return node.role == QStringLiteral("heading") && node.name.startsWith(QStringLiteral("Нова тека, "));
            });
            if (heading != nodes.end())
                expectPressablesNamed(nodes, QStringLiteral("Нова тека"));
            return heading != nodes.end();
        },
        20000 * slowdown))
        << "the folder's page shows no heading:\n" << shown(programTree(program, {})).left(20000).toStdString();

    // Before any station plays, the player bar's star is a check box, not checked, and disabled.
    const Control star{QStringLiteral("Додати в улюблені"), QStringLiteral("check box")};
    const auto idleStar = find(programTree(program, {star}), star);
    ASSERT_TRUE(idleStar) << "no player bar star:\n" << shown(programTree(program, {})).right(3000).toStdString();
    EXPECT_FALSE(a11y.is(*idleStar, AccessibilityBus::State::checked));
    EXPECT_FALSE(a11y.is(*idleStar, AccessibilityBus::State::enabled));
    EXPECT_FALSE(a11y.is(*idleStar, AccessibilityBus::State::sensitive));

    // A row: its station plays.
    ASSERT_TRUE(press(program, {catalog.featured().first().name, QStringLiteral("push button")}));
    EXPECT_TRUE(program.waitForOutput("Station: " + catalog.featured().first().name.toUtf8(), 10000 * slowdown)) << program.describe().toStdString();

    // A toggle: the player bar's star, now enabled, takes the playing station into the favourites
    // and says so.
    const QString unstarred = library();
    EXPECT_TRUE(PeerTools::waitFor([&] { return a11y.is(*idleStar, AccessibilityBus::State::enabled); }, 10000 * slowdown)) << "the star stays disabled";
    ASSERT_TRUE(press(program, star)) << shown(programTree(program, {})).left(20000).toStdString();
    const Control unstar{QStringLiteral("Прибрати з улюблених"), QStringLiteral("check box")};
    const auto starred = find(programTree(program, {unstar}), unstar);
    ASSERT_TRUE(starred) << "the star does not say the station is a favourite";
    EXPECT_TRUE(a11y.is(*starred, AccessibilityBus::State::checked));
    EXPECT_TRUE(PeerTools::waitFor([&] { return library() != unstarred; }, 10000 * slowdown)) << "Library.json did not change";

    if (HasFailure())
        std::cout << shown(programTree(program, {})).left(20000).toStdString() << '\n';
    program.stop();
}

// The station of that name in a library's folders, or none.
std::optional<QJsonObject> stationNamed(const QJsonValue &json, const QString &name)
{
    if (json.isObject()) {
        const QJsonObject object = json.toObject();
        if (object.value(QStringLiteral("name")).toString() == name && object.contains(QStringLiteral("streams")))
            return object;
        for (const QJsonValue &value : object)
            if (std::optional<QJsonObject> found = stationNamed(value, name))
                return found;
    } else if (json.isArray()) {
        for (const QJsonValue &value : json.toArray())
            if (std::optional<QJsonObject> found = stationNamed(value, name))
                return found;
    }
    return std::nullopt;
}

// Each sheet and dialog, opened as a person opens it (its keys, a click), is a dialog that a
// screen reader announces by its title, with nothing nameless to press in it; its buttons and its
// pickers' entries pressed through the bus do what a click does.
TEST_F(ProgramAccessibility, EachSheetAndDialogIsNamedByItsTitleAndItsButtonsAndPickersPress)
{
    VELUMORA_SKIP_WITHOUT(XUser::programs());
    const StationCatalog catalog = VelumoraApp::builtInCatalog();
    ASSERT_GE(catalog.featured().size(), 2);
    // A listening history and its times, for the dialogs that clear them.
    const QString data = QDir(environment.value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Velumora"));
    ASSERT_TRUE(QDir().mkpath(data));
    const ListeningYear::Data year = ListeningYear::make(QDateTime::currentDateTime().addSecs(-3600), QTimeZone::systemTimeZone(),
                                                         {{catalog.featured().first().id, catalog.featured().first().name}}, 20);
    for (const auto &[name, json] : {std::pair{QStringLiteral("History.json"), year.history.toJson()}, std::pair{QStringLiteral("Listening.json"), year.stats.toJson()}}) {
        QFile file(QDir(data).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(json).toJson());
    }

    PeerProcess program(QStringLiteral("velumora"));
    ASSERT_TRUE(startTakingTheKeys(program)) << program.describe().toStdString();

    // The dialog of that title once it shows, after a walk of what it holds.
    const auto opened = [&](const QString &title) {
        const std::optional<AccessibilityBus::Node> node = showing(program, {title, QStringLiteral("dialog")});
        if (node)
            expectPressablesNamed(a11y.tree(*node), title);
        else
            ADD_FAILURE() << "no dialog «" << title.toStdString() << "»:\n" << shown(programTree(program, {})).left(20000).toStdString();
        return node;
    };
    // Presses the control inside the dialog.
    const auto pressIn = [&](const AccessibilityBus::Node &dialog, const Control &control) {
        const std::optional<AccessibilityBus::Node> node = find(a11y.tree(dialog), control);
        EXPECT_TRUE(node) << "«" << dialog.name.toStdString() << "» has no " << control.role.toStdString() << " «" << control.name.toStdString() << "»\n"
                          << shown(a11y.tree(dialog)).toStdString();
        return node && a11y.act(*node, QStringLiteral("Press"));
    };
    const auto closes = [&](const AccessibilityBus::Node &dialog) { return leaves(program, {dialog.name, dialog.role}); };
    const Control cancel{QStringLiteral("Скасувати"), QStringLiteral("push button")};

    // Open URL, from its keys: "Слухати" is disabled until there is an address; "Скасувати" closes it.
    ASSERT_TRUE(XUser::key(QStringLiteral("ctrl+l")));
    const std::optional<AccessibilityBus::Node> openURL = opened(QStringLiteral("Відкрити URL"));
    ASSERT_TRUE(openURL);
    const std::optional<AccessibilityBus::Node> play = find(a11y.tree(*openURL), {QStringLiteral("Слухати"), QStringLiteral("push button")});
    ASSERT_TRUE(play);
    EXPECT_FALSE(a11y.is(*play, AccessibilityBus::State::enabled));
    EXPECT_FALSE(a11y.is(*play, AccessibilityBus::State::sensitive));
    ASSERT_TRUE(XUser::type(QStringLiteral("http://127.0.0.1:9/stream")));
    EXPECT_TRUE(PeerTools::waitFor([&] { return a11y.is(*play, AccessibilityBus::State::enabled) && a11y.is(*play, AccessibilityBus::State::sensitive); },
                                   10000 * slowdown))
        << "«Слухати» stays disabled with an address";
    ASSERT_TRUE(pressIn(*openURL, cancel));
    EXPECT_TRUE(closes(*openURL));

    // The station editor: a name and an address typed, a genre chosen from its picker's list,
    // "Зберегти" saves the station with that genre.
    const QString name = QStringLiteral("Testwave");
    ASSERT_TRUE(XUser::key(QStringLiteral("ctrl+n")));
    const std::optional<AccessibilityBus::Node> editor = opened(QStringLiteral("Нова станція"));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(XUser::type(name));
    ASSERT_TRUE(XUser::key(QStringLiteral("Tab")));
    ASSERT_TRUE(XUser::type(QStringLiteral("http://127.0.0.1:9/stream")));
    ASSERT_TRUE(pressIn(*editor, {QStringLiteral("Жанр"), QStringLiteral("combo box")}));
    ASSERT_TRUE(press(program, {QStringLiteral("Блюз"), QStringLiteral("menu item")})) << shown(programTree(program, {})).left(20000).toStdString();
    ASSERT_TRUE(pressIn(*editor, {QStringLiteral("Зберегти"), QStringLiteral("push button")}));
    EXPECT_TRUE(closes(*editor));
    std::optional<QJsonObject> saved;
    EXPECT_TRUE(PeerTools::waitFor([&] { return (saved = stationNamed(QJsonDocument::fromJson(dataFile(QStringLiteral("Library.json")).toUtf8()).object(), name)).has_value(); },
                                   10000 * slowdown))
        << dataFile(QStringLiteral("Library.json")).toStdString();
    if (saved) {
        EXPECT_EQ(saved->value(QStringLiteral("tags")).toArray(), QJsonArray{QStringLiteral("blues")});
    }

    // The removal dialog, from the station's menu at its sidebar row: "Видалити" removes it.
    const std::optional<AccessibilityBus::Node> row = showing(program, {name, QStringLiteral("push button")});
    ASSERT_TRUE(row);
    ASSERT_TRUE(clickOn(*row, 3));
    ASSERT_TRUE(press(program, {QStringLiteral("Видалити станцію…"), QStringLiteral("menu item")}));
    const std::optional<AccessibilityBus::Node> removal = opened(QStringLiteral("Видалити «%1»?").arg(name));
    ASSERT_TRUE(removal);
    ASSERT_TRUE(pressIn(*removal, {QStringLiteral("Видалити"), QStringLiteral("push button")}));
    EXPECT_TRUE(closes(*removal));
    EXPECT_TRUE(PeerTools::waitFor([&] { return !dataFile(QStringLiteral("Library.json")).contains(name); }, 10000 * slowdown))
        << dataFile(QStringLiteral("Library.json")).toStdString();

    // The schedule editor, from its button on the recordings screen: a station chosen from its
    // picker's list is the one "Зберегти" schedules.
    const Station scheduled = catalog.featured().at(1);
    ASSERT_TRUE(press(program, {QStringLiteral("Записи"), QStringLiteral("push button")}));
    const std::optional<AccessibilityBus::Node> newSchedule = showing(program, {QStringLiteral("Запис за розкладом…"), QStringLiteral("push button")});
    ASSERT_TRUE(newSchedule);
    ASSERT_TRUE(clickOn(*newSchedule));
    const std::optional<AccessibilityBus::Node> schedule = opened(QStringLiteral("Запис за розкладом"));
    ASSERT_TRUE(schedule);
    ASSERT_TRUE(pressIn(*schedule, {QStringLiteral("Станція"), QStringLiteral("combo box")}));
    ASSERT_TRUE(press(program, {scheduled.name, QStringLiteral("menu item")})) << shown(programTree(program, {})).left(20000).toStdString();
    // The toggles are check boxes that say whether they are on: weekly, then one more weekday
    // beside the start's own.
    const Control weekly{QStringLiteral("Повторювати щотижня"), QStringLiteral("check box")};
    const std::optional<AccessibilityBus::Node> weeklyNode = find(a11y.tree(*schedule), weekly);
    ASSERT_TRUE(weeklyNode) << shown(a11y.tree(*schedule)).toStdString();
    EXPECT_FALSE(a11y.is(*weeklyNode, AccessibilityBus::State::checked));
    ASSERT_TRUE(a11y.act(*weeklyNode, QStringLiteral("Press")));
    EXPECT_TRUE(PeerTools::waitFor([&] { return a11y.is(*weeklyNode, AccessibilityBus::State::checked); }, 10000 * slowdown)) << "weekly is not on";
    std::optional<AccessibilityBus::Node> weekday;
    ASSERT_TRUE(PeerTools::waitFor(
        [&] {
            for (const AccessibilityBus::Node &node : a11y.tree(*schedule))
                if (node.role == QStringLiteral("check box") && node.name != weekly.name && !a11y.is(node, AccessibilityBus::State::checked))
                    weekday = node;
            return weekday.has_value();
        },
        10000 * slowdown))
        << "no weekday to choose:\n" << shown(a11y.tree(*schedule)).toStdString();
    ASSERT_TRUE(a11y.act(*weekday, QStringLiteral("Toggle")));
    // The days are made anew with each change.
    EXPECT_TRUE(PeerTools::waitFor(
        [&] {
            const std::optional<AccessibilityBus::Node> chosen = find(a11y.tree(*schedule), {weekday->name, weekday->role});
            return chosen && a11y.is(*chosen, AccessibilityBus::State::checked);
        },
        10000 * slowdown))
        << "«" << weekday->name.toStdString() << "» does not say it is chosen";
    ASSERT_TRUE(pressIn(*schedule, {QStringLiteral("Зберегти"), QStringLiteral("push button")}));
    EXPECT_TRUE(closes(*schedule));
    const auto scheduledDays = [&] {
        const QJsonArray entries = QJsonDocument::fromJson(dataFile(QStringLiteral("Schedule.json")).toUtf8()).array();
        return entries.size() == 1 && entries.first()[QStringLiteral("station")][QStringLiteral("id")].toString() == scheduled.id
                   ? entries.first()[QStringLiteral("weekdays")].toArray().size()
                   : qsizetype(-1);
    };
    EXPECT_TRUE(PeerTools::waitFor([&] { return scheduledDays() == 2; }, 10000 * slowdown)) << dataFile(QStringLiteral("Schedule.json")).toStdString();

    // The history's confirmation: "Очистити" empties it.
    ASSERT_TRUE(press(program, {QStringLiteral("Історія"), QStringLiteral("push button")}));
    const std::optional<AccessibilityBus::Node> clearHistory = showing(program, {QStringLiteral("Очистити…"), QStringLiteral("push button")});
    ASSERT_TRUE(clearHistory);
    ASSERT_TRUE(clickOn(*clearHistory));
    const std::optional<AccessibilityBus::Node> clearing = opened(QStringLiteral("Очистити історію?"));
    ASSERT_TRUE(clearing);
    ASSERT_TRUE(pressIn(*clearing, {QStringLiteral("Очистити"), QStringLiteral("push button")}));
    EXPECT_TRUE(closes(*clearing));
    EXPECT_TRUE(PeerTools::waitFor(
        [&] { return QJsonDocument::fromJson(dataFile(QStringLiteral("History.json")).toUtf8()).object().value(QStringLiteral("tracks")).toArray().isEmpty(); },
        10000 * slowdown))
        << dataFile(QStringLiteral("History.json")).toStdString();

    // The statistics' confirmation: "Скасувати" leaves the times as they were.
    ASSERT_TRUE(press(program, {QStringLiteral("Статистика"), QStringLiteral("push button")}));
    const std::optional<AccessibilityBus::Node> resetStatistics = showing(program, {QStringLiteral("Скинути статистику…"), QStringLiteral("push button")});
    ASSERT_TRUE(resetStatistics);
    ASSERT_TRUE(clickOn(*resetStatistics));
    const std::optional<AccessibilityBus::Node> resetting = opened(QStringLiteral("Скинути статистику?"));
    ASSERT_TRUE(resetting);
    ASSERT_TRUE(pressIn(*resetting, cancel));
    EXPECT_TRUE(closes(*resetting));
    EXPECT_EQ(QJsonDocument::fromJson(dataFile(QStringLiteral("Listening.json")).toUtf8()).object(), year.stats.toJson());

    if (HasFailure())
        std::cout << shown(programTree(program, {})).left(20000).toStdString() << '\n' << program.describe().toStdString();
    program.stop();
}

// Each sheet with the keyboard alone: Tab goes round its controls and comes back without leaving
// it, Shift+Tab goes back, Escape closes it.
TEST_F(ProgramAccessibility, TheKeysGoRoundEachSheetAndEscapeClosesIt)
{
    VELUMORA_SKIP_WITHOUT(XUser::programs());
    PeerProcess program(QStringLiteral("velumora"));
    ASSERT_TRUE(startTakingTheKeys(program)) << program.describe().toStdString();
    // Opened by its keys, or by a click on its button on the screen of that sidebar row.
    struct Sheet {
        QString keys;
        QString title;
        QString row = {};
        QString button = {};
    };
    const QList<Sheet> sheets{
        {QStringLiteral("ctrl+l"), QStringLiteral("Відкрити URL")},
        {QStringLiteral("ctrl+n"), QStringLiteral("Нова станція")},
        {{}, QStringLiteral("Запис за розкладом"), QStringLiteral("Записи"), QStringLiteral("Запис за розкладом…")},
    };
    for (const Sheet &sheet : sheets) {
        SCOPED_TRACE(sheet.title.toStdString());
        if (sheet.keys.isEmpty()) {
            ASSERT_TRUE(press(program, {sheet.row, QStringLiteral("push button")}));
            const std::optional<AccessibilityBus::Node> button = showing(program, {sheet.button, QStringLiteral("push button")});
            ASSERT_TRUE(button && clickOn(*button));
        } else {
            ASSERT_TRUE(XUser::key(sheet.keys));
        }
        const std::optional<AccessibilityBus::Node> dialog = showing(program, {sheet.title, QStringLiteral("dialog")});
        ASSERT_TRUE(dialog);
        const QList<AccessibilityBus::Node> inside = a11y.tree(*dialog);
        const auto focused = [&]() -> std::optional<AccessibilityBus::Node> {
            std::optional<AccessibilityBus::Node> found;
            PeerTools::waitFor(
                [&] {
                    for (const AccessibilityBus::Node &node : inside)
                        if (node.path != dialog->path && a11y.is(node, AccessibilityBus::State::focused))
                            found = node;
                    return found.has_value();
                },
                1000 * slowdown);
            return found;
        };
        const std::optional<AccessibilityBus::Node> start = focused();
        ASSERT_TRUE(start) << "the sheet opens with the focus outside it";
        QStringList round{start->name};
        std::optional<AccessibilityBus::Node> stop;
        for (int k = 0; k < 80; ++k) {
            ASSERT_TRUE(XUser::key(QStringLiteral("Tab")));
            stop = focused();
            ASSERT_TRUE(stop) << "Tab leaves the sheet after " << round.join(QStringLiteral(", ")).toStdString();
            if (stop->path == start->path)
                break;
            round << stop->name;
        }
        EXPECT_EQ(stop->path, start->path) << "Tab never comes back: " << round.join(QStringLiteral(", ")).toStdString();
        // Every button that can be used now is on the way; of the calendar's days, selectable, one
        // stop stands for all, which the arrows go through (KeyboardScreens tests that).
        for (const AccessibilityBus::Node &node : inside) {
            if (node.role == QStringLiteral("push button") && a11y.is(node, AccessibilityBus::State::enabled) && a11y.is(node, AccessibilityBus::State::showing)
                && !a11y.is(node, AccessibilityBus::State::selectable)) {
                EXPECT_TRUE(round.contains(node.name)) << "Tab passes «" << node.name.toStdString() << "» by: " << round.join(QStringLiteral(", ")).toStdString();
            }
        }
        // Back from the first stop: the last one of the round.
        ASSERT_TRUE(XUser::key(QStringLiteral("shift+Tab")));
        const std::optional<AccessibilityBus::Node> back = focused();
        ASSERT_TRUE(back) << "Shift+Tab leaves the sheet";
        EXPECT_EQ(back->name, round.last()) << round.join(QStringLiteral(", ")).toStdString();
        ASSERT_TRUE(XUser::key(QStringLiteral("Escape")));
        EXPECT_TRUE(leaves(program, {dialog->name, dialog->role})) << "Escape leaves the sheet open";
    }
    program.stop();
}

// The Settings window, opened by its keys: each tab, pressed through the bus, names the window
// and leaves nothing nameless to press on its page.
TEST_F(ProgramAccessibility, EverySettingsTabNamesWhatCanBePressed)
{
    VELUMORA_SKIP_WITHOUT(XUser::programs());
    PeerProcess program(QStringLiteral("velumora"));
    ASSERT_TRUE(startTakingTheKeys(program)) << program.describe().toStdString();
    ASSERT_TRUE(XUser::key(QStringLiteral("ctrl+comma")));
    const QStringList tabs{QStringLiteral("Загальні"), QStringLiteral("Звук"),   QStringLiteral("Клавіші"),
                           QStringLiteral("Запис"),    QStringLiteral("Треки"), QStringLiteral("Дозволи")};
    ASSERT_TRUE(showing(program, {tabs.first(), QStringLiteral("frame")})) << "no Settings window:\n" << shown(programTree(program, {})).left(20000).toStdString();
    for (const QString &tab : tabs) {
        ASSERT_TRUE(press(program, {tab, QStringLiteral("page tab")})) << "no tab «" << tab.toStdString() << "»";
        const std::optional<AccessibilityBus::Node> window = showing(program, {tab, QStringLiteral("frame")});
        ASSERT_TRUE(window) << "the Settings window is not named «" << tab.toStdString() << "»:\n" << shown(programTree(program, {})).left(20000).toStdString();
        const QList<AccessibilityBus::Node> nodes = a11y.tree(*window);
        expectPressablesNamed(nodes, tab);
        if (HasFailure()) {
            std::cout << shown(nodes).toStdString() << '\n';
            break;
        }
    }
    program.stop();
}

// A listener who uses the keyboard alone chooses a station from the sidebar, from a card and
// from the search's results: Tab moves through the rows and cards, Return in the search field
// moves into its results, Return plays what has the focus.
TEST_F(ProgramAccessibility, TheKeysAloneChooseAStationFromTheSidebarACardAndTheSearch)
{
    VELUMORA_SKIP_WITHOUT(QStringList{QStringLiteral("xdotool")});
    const StationCatalog catalog = VelumoraApp::builtInCatalog();
    ASSERT_GE(catalog.featured().size(), 2);
    PeerProcess program(QStringLiteral("velumora"));
    ASSERT_TRUE(startShowingTheMainWindow(program)) << program.describe().toStdString();
    // The window takes the keyboard, as a desktop gives it to the window in front.
    ASSERT_TRUE(xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Velumora$"),
                         QStringLiteral("windowfocus"), QStringLiteral("--sync")}));

    const auto fromSearch = [&] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")}); };

    // The sidebar: the second featured station's row.
    const Station fromRow = catalog.featured().at(1);
    const Control row{fromRow.name, QStringLiteral("push button")};
    const std::optional<AccessibilityBus::Node> rowNode = find(programTree(program, {row}), row);
    ASSERT_TRUE(rowNode);
    ASSERT_TRUE(fromSearch());
    ASSERT_TRUE(tabTo(*rowNode)) << "Tab never reaches the row «" << fromRow.name.toStdString() << "»";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(program.waitForOutput("Station: " + fromRow.name.toUtf8(), 10000 * slowdown)) << program.describe().toStdString();

    // The search: Return in the field moves to the first result, Return plays it.
    // Typed as a US keyboard types it: a name in Latin letters.
    const QList<Station> featured = catalog.featured();
    const auto latin = std::find_if(featured.begin(), featured.end(), [](const Station &station) {
        return std::all_of(station.name.begin(), station.name.end(), [](QChar c) { return c.unicode() < 128; });
    });
    ASSERT_NE(latin, featured.end());
    const Station found = *latin;
    ASSERT_TRUE(fromSearch());
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), found.name}));
    const Control result{found.name, QStringLiteral("push button")};
    QList<AccessibilityBus::Node> nodes;
    ASSERT_TRUE(PeerTools::waitFor(
        [&] {
            nodes = programTree(program, {});
            return std::count_if(nodes.begin(), nodes.end(), [&](const AccessibilityBus::Node &node) {
                       return node.name == result.name && node.role == result.role;
                   }) >= 2;
        },
        20000 * slowdown))
        << "no card «" << found.name.toStdString() << "» among the results:\n" << shown(nodes).left(20000).toStdString();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    // The card comes after the sidebar's row of the same station.
    const auto card = std::find_if(nodes.rbegin(), nodes.rend(), [&](const AccessibilityBus::Node &node) {
        return node.name == result.name && node.role == result.role;
    });
    EXPECT_TRUE(PeerTools::waitFor([&] { return a11y.is(*card, AccessibilityBus::State::focused); }, 10000 * slowdown))
        << "Return in the search field left the focus there";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(program.waitForOutput("Station: " + found.name.toUtf8(), 10000 * slowdown)) << program.describe().toStdString();

    // A card of the home screen, reached with Tab, played with Space.
    ASSERT_TRUE(fromSearch());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    const Control home{QStringLiteral("Головна"), QStringLiteral("push button")};
    const std::optional<AccessibilityBus::Node> homeRow = find(programTree(program, {home}), home);
    ASSERT_TRUE(homeRow);
    ASSERT_TRUE(tabTo(*homeRow));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    const Station onHome = catalog.featured().at(1);
    ASSERT_TRUE(PeerTools::waitFor(
        [&] {
            nodes = programTree(program, {});
            return std::count_if(nodes.begin(), nodes.end(), [&](const AccessibilityBus::Node &node) {
                       return node.name == onHome.name && node.role == QStringLiteral("push button");
                   }) >= 2;
        },
        20000 * slowdown))
        << "no card «" << onHome.name.toStdString() << "» on the home screen:\n" << shown(nodes).left(20000).toStdString();
    const auto homeCard = std::find_if(nodes.rbegin(), nodes.rend(), [&](const AccessibilityBus::Node &node) {
        return node.name == onHome.name && node.role == QStringLiteral("push button");
    });
    const QByteArray before = program.output();
    ASSERT_TRUE(tabTo(*homeCard)) << "Tab never reaches the card «" << onHome.name.toStdString() << "»";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
    EXPECT_TRUE(PeerTools::waitFor([&] { return program.output().size() > before.size() && program.output().mid(before.size()).contains("Station: " + onHome.name.toUtf8()); },
                                   10000 * slowdown))
        << program.describe().toStdString();
    program.stop();
}

// The favourites page with the keyboard alone: from its first button on, each Tab lands on a
// control that shows and has a name, until the focus has gone round the window.
TEST_F(ProgramAccessibility, EachTabStopOfTheFavouritesPageIsANamedControlThatShows)
{
    VELUMORA_SKIP_WITHOUT(XUser::programs());
    // The listener's own library: a station on the page, another in a folder.
    const StationCatalog catalog = VelumoraApp::builtInCatalog();
    ASSERT_GE(catalog.featured().size(), 2);
    const QString data = QDir(environment.value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Velumora"));
    ASSERT_TRUE(QDir().mkpath(data));
    QFile libraryFile(QDir(data).filePath(QStringLiteral("Library.json")));
    ASSERT_TRUE(libraryFile.open(QIODevice::WriteOnly));
    libraryFile.write(QJsonDocument(LibraryTrees::library(QStringLiteral("%1 Вечір( %2 )").arg(catalog.featured().at(0).id, catalog.featured().at(1).id)).toJson()).toJson());
    libraryFile.close();

    PeerProcess program(QStringLiteral("velumora"));
    ASSERT_TRUE(startTakingTheKeys(program)) << program.describe().toStdString();
    ASSERT_TRUE(press(program, {QStringLiteral("Улюблені"), QStringLiteral("push button")}));
    const std::optional<AccessibilityBus::Node> first = showing(program, {QStringLiteral("Нова тека"), QStringLiteral("push button")});
    ASSERT_TRUE(first) << shown(programTree(program, {})).left(20000).toStdString();
    ASSERT_TRUE(XUser::key(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(tabTo(*first)) << "Tab never reaches «Нова тека»";

    const QList<AccessibilityBus::Node> nodes = programTree(program, {});
    const auto focused = [&]() -> std::optional<AccessibilityBus::Node> {
        for (const AccessibilityBus::Node &node : nodes)
            if (a11y.is(node, AccessibilityBus::State::focused) && node.role != QStringLiteral("frame") && node.role != QStringLiteral("application"))
                return node;
        return std::nullopt;
    };
    QStringList stops;
    for (int k = 0; k < 60; ++k) {
        ASSERT_TRUE(XUser::key(QStringLiteral("Tab")));
        std::optional<AccessibilityBus::Node> stop;
        // The focus moves as the key arrives.
        PeerTools::waitFor([&] { return (stop = focused()).has_value(); }, 1000 * slowdown);
        stops << (stop ? stop->role + QStringLiteral(" «") + stop->name + QStringLiteral("»") : QStringLiteral("(nothing)"));
        EXPECT_TRUE(stop) << "Tab " << k + 1 << " lands on nothing that shows, after: " << stops.join(QStringLiteral(", ")).toStdString();
        if (!stop)
            continue;
        EXPECT_FALSE(stop->name.trimmed().isEmpty()) << "Tab " << k + 1 << " lands on a nameless " << stop->role.toStdString();
        EXPECT_TRUE(a11y.is(*stop, AccessibilityBus::State::showing)) << "Tab " << k + 1 << " lands on «" << stop->name.toStdString() << "», which does not show";
        if (stop->path == first->path)
            break;
    }
    EXPECT_EQ(stops.isEmpty() ? QString() : stops.last(), QStringLiteral("push button «Нова тека»")) << "the focus never came round: " << stops.join(QStringLiteral(", ")).toStdString();
    if (HasFailure())
        std::cout << stops.join(QLatin1Char('\n')).toStdString() << '\n';
    program.stop();
}

// The recordings screen as a screen reader reads it, with a schedule of two entries not
// recording and one recording listed: each schedule row says its station and when it records,
// none says it records now, and the empty state stays unread beside the listed recording.
TEST_F(ProgramAccessibility, TheRecordingsScreenSaysWhatEachRowIs)
{
    const StationCatalog catalog = VelumoraApp::builtInCatalog();
    ASSERT_GE(catalog.featured().size(), 2);
    const QString data = QDir(environment.value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Velumora"));
    ASSERT_TRUE(QDir().mkpath(data));
    QList<ScheduledRecording> schedule;
    for (int i = 0; i < 2; ++i) {
        ScheduledRecording entry;
        entry.id = QUuid::createUuid();
        entry.station = catalog.featured().at(i);
        entry.start = QDateTime(QDate(2040, 3, 7 + i), QTime(18, 0));
        entry.minutes = 30;
        entry.isEnabled = i == 0;
        schedule.append(entry);
    }
    QFile scheduleFile(QDir(data).filePath(QStringLiteral("Schedule.json")));
    ASSERT_TRUE(scheduleFile.open(QIODevice::WriteOnly));
    scheduleFile.write(QJsonDocument(ScheduledRecording::listToJson(schedule)).toJson());
    scheduleFile.close();
    const QString audio = home.filePath(QStringLiteral("Recorded.mp3"));
    QFile audioFile(audio);
    ASSERT_TRUE(audioFile.open(QIODevice::WriteOnly));
    audioFile.write(QByteArray(4000, '\0'));
    audioFile.close();
    RecordedTrack recorded;
    recorded.id = QUuid::createUuid();
    recorded.path = audio;
    recorded.stationID = catalog.featured().first().id;
    recorded.stationName = catalog.featured().first().name;
    recorded.title = QStringLiteral("Пісня");
    recorded.started = QDateTime::currentDateTime().addSecs(-3600);
    recorded.seconds = 60;
    recorded.bytes = 4000;
    QFile recordingsFile(QDir(data).filePath(QStringLiteral("Recordings.json")));
    ASSERT_TRUE(recordingsFile.open(QIODevice::WriteOnly));
    recordingsFile.write(QJsonDocument(QJsonArray{recorded.toJson()}).toJson());
    recordingsFile.close();

    PeerProcess program(QStringLiteral("velumora"));
    PeerProcess::Options options;
    options.environment = environment;
    ASSERT_TRUE(program.start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora"), {}, options));
    const Control sidebarRow{QStringLiteral("Записи"), QStringLiteral("push button")};
    QList<AccessibilityBus::Node> nodes = programTree(program, {sidebarRow});
    ASSERT_TRUE(holds(nodes, sidebarRow)) << shown(nodes).left(20000).toStdString() << program.describe().toStdString();
    const auto row = std::find_if(nodes.begin(), nodes.end(), [&](const AccessibilityBus::Node &node) {
        return node.role == sidebarRow.role && node.name == sidebarRow.name;
    });
    ASSERT_TRUE(a11y.act(*row, QStringLiteral("Press")));

    // Each row's name begins with its station and goes on with when it records.
    auto scheduleRows = [&](const QList<AccessibilityBus::Node> &tree) {
        QList<AccessibilityBus::Node> rows;
        for (const AccessibilityBus::Node &node : tree)
            for (const ScheduledRecording &entry : schedule)
                if (node.role == QStringLiteral("list item") && node.name.startsWith(entry.station.name + QStringLiteral(", ")))
                    rows.append(node);
        return rows;
    };
    PeerTools::waitFor(
        [&] {
            nodes.clear();
            for (const AccessibilityBus::Node &app : a11y.applications())
                if (app.name.compare(QStringLiteral("velumora"), Qt::CaseInsensitive) == 0)
                    nodes = a11y.tree(app);
            return scheduleRows(nodes).size() == 2;
        },
        20000 * slowdown);
    const QList<AccessibilityBus::Node> rows = scheduleRows(nodes);
    ASSERT_EQ(rows.size(), 2) << shown(nodes).left(20000).toStdString();
    for (const AccessibilityBus::Node &node : rows) {
        EXPECT_GT(node.name.size(), node.name.indexOf(QStringLiteral(", ")) + 2) << node.name.toStdString();
        EXPECT_FALSE(node.name.contains(QStringLiteral("Записується"))) << node.name.toStdString();
    }
    for (const AccessibilityBus::Node &node : nodes) {
        EXPECT_NE(node.name, QStringLiteral("Записується")) << "a schedule row's hidden badge is read at depth " << node.depth;
        EXPECT_FALSE(node.name.startsWith(QStringLiteral("Записів ще немає"))) << "the empty state is read beside a recording";
    }
    EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const AccessibilityBus::Node &node) {
        return node.role == QStringLiteral("list item") && node.name.startsWith(QStringLiteral("Пісня"));
    })) << shown(nodes).left(20000).toStdString();
    if (HasFailure())
        std::cout << shown(nodes).left(20000).toStdString() << '\n';
    program.stop();
}

} // namespace

