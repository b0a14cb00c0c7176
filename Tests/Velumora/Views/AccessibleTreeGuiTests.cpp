// The windows as assistive tools read them through Qt's accessibility interfaces, offscreen and
// without a desktop bus: whatever can be pressed, toggled or typed into has a name, the texts
// inside a control that only repeat its name are left out, and a control pressed that way does
// what a click does.
#include "Velumora/Model/MainWindowFixture.h"

#include "Velumora/Model/ViewModels/MainViewModel.h"
#include "Velumora/Views/ViewSetup.h"

#include <QAccessible>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

namespace {

// Offscreen, accessibility stays off, so the tree holds the items that declare their accessible
// role or name (the program's own controls); Qt's controls named by their text join it only when a
// screen reader is on, which the program's peer test reads over the desktop's bus.

// Roles a user acts on; each needs a name to be told apart.
bool pressable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::MenuItem:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

struct Node {
    QAccessibleInterface *node;
    int depth;
};

// The visible part of the tree below the interface, depth first.
void walk(QAccessibleInterface *node, int depth, QList<Node> &into)
{
    if (!node || !node->isValid() || node->state().invisible || depth > 60)
        return;
    into << Node{node, depth};
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), depth + 1, into);
}

QString describe(const Node &entry)
{
    const QObject *object = entry.node->object();
    return QStringLiteral("role %1 «%2» (%3 %4)")
        .arg(int(entry.node->role()))
        .arg(entry.node->text(QAccessible::Name), object ? QString::fromLatin1(object->metaObject()->className()) : QString(),
             object ? object->objectName() : QString());
}

struct WindowCase {
    const char *label;
    const char *file;
    // Before the window is made: what the model shows.
    std::function<void(AppModel &)> prepare;
    // Whether it shows controls of the program's own (Qt's buttons with a text need a screen
    // reader to be on).
    bool ownControls = true;
};

void PrintTo(const WindowCase &shown, std::ostream *out) { *out << shown.label; }

void playing(AppModel &model)
{
    model.player()->setCurrentStation(*model.catalog().station(QStringLiteral("ua.kultura")));
    model.player()->setState(PlaybackState::playing);
    model.player()->setTrack(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
}

const WindowCase windowCases[] = {
    {"MainWindowHome", "MainWindow.qml", [](AppModel &) {}},
    {"MainWindowPlaying", "MainWindow.qml", playing},
    {"MainWindowFavorites", "MainWindow.qml", [](AppModel &model) { model.navigation()->setSelection(SidebarItem::favorites); }},
    {"MainWindowRemoval", "MainWindow.qml",
     [](AppModel &model) { model.navigation()->setPendingRemoval(model.library()->tree().stations.value(MainWindowFixture::ownID)); }},
    {"TrayPanelIdle", "TrayPanel.qml", [](AppModel &) {}},
    {"TrayPanelPlaying", "TrayPanel.qml", playing},
    {"EventLogEmpty", "EventLogWindow.qml", [](AppModel &) {}, false},
    {"EventLogWithLines", "EventLogWindow.qml",
     [](AppModel &model) {
         model.eventLog()->addLog(QStringLiteral("Connected to http://127.0.0.1:9/ua.kultura"));
         model.eventLog()->addLog(QStringLiteral("Error: the stream ended"));
     },
     false},
};

// One window of the program over the fixed model, with accessibility on.
class AccessibleWindow : public testing::Test {
protected:
    void SetUp() override
    {
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Fusion"));
            return true;
        }();
        (void)styled;
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void open(const char *file, const std::function<void(AppModel &)> &prepare)
    {
        prepare(*h.model);
        ViewSetup::prepare(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/") + QString::fromLatin1(file)));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        QObject *made = component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(h.model.get())}});
        ASSERT_TRUE(made) << component.errorString().toStdString();
        window.reset(qobject_cast<QQuickWindow *>(made));
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Loaders, list delegates and the removal dialog's opening settle.
        QTest::qWait(50);
    }
    QList<Node> tree()
    {
        QList<Node> nodes;
        walk(QAccessible::queryAccessibleInterface(window.get()), 0, nodes);
        return nodes;
    }

    MainWindowFixture::Harness h;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

class AccessibleTree : public AccessibleWindow, public testing::WithParamInterface<WindowCase> {};

TEST_P(AccessibleTree, EveryControlHasANameAndNoPartRepeatsIt)
{
    ASSERT_NO_FATAL_FAILURE(open(GetParam().file, GetParam().prepare));
    const QList<Node> nodes = tree();
    int controls = 0;
    for (qsizetype k = 0; k < nodes.size(); ++k) {
        const Node &entry = nodes.at(k);
        if (!pressable(entry.node->role()))
            continue;
        ++controls;
        const QString name = entry.node->text(QAccessible::Name).trimmed();
        EXPECT_FALSE(name.isEmpty()) << "a nameless control: " << describe(entry).toStdString();
        if (name.isEmpty())
            continue;
        // Below the control: a text that says its name again is read twice.
        for (qsizetype below = k + 1; below < nodes.size() && nodes.at(below).depth > entry.depth; ++below) {
            const Node &part = nodes.at(below);
            EXPECT_FALSE(part.node->role() == QAccessible::StaticText && part.node->text(QAccessible::Name).trimmed() == name)
                << "«" << name.toStdString() << "» repeats itself in " << describe(part).toStdString();
        }
    }
    if (GetParam().ownControls) {
        EXPECT_GT(controls, 0) << "no control found: the tree was not read";
    }
    if (HasFailure()) {
        for (const Node &entry : nodes)
            std::cout << std::string(std::size_t(entry.depth) * 2, ' ') << describe(entry).toStdString() << '\n';
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, AccessibleTree, testing::ValuesIn(windowCases),
                         [](const testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.label); });

// The node of that role and name, visible; null when there is none.
// The first node of the role and name, or the first inside an item of that objectName (of any
// name when the name is empty).
QAccessibleInterface *findNode(const QList<Node> &nodes, QAccessible::Role role, const QString &name, const QString &within = {})
{
    const auto inside = [&](QAccessibleInterface *node) {
        if (within.isEmpty())
            return true;
        for (QAccessibleInterface *up = node; up; up = up->parent())
            if (up->object() && up->object()->objectName() == within)
                return true;
        return false;
    };
    for (const Node &entry : nodes)
        if (entry.node->role() == role && (name.isEmpty() || entry.node->text(QAccessible::Name) == name) && inside(entry.node))
            return entry.node;
    return nullptr;
}

// A shown item by objectName, popups included (they live beside the window's content).
bool shows(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return false;
    if (item->objectName() == name)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [&](QQuickItem *child) { return shows(child, name); });
}

// One ended entry in the history, the history screen shown.
void withHistory(AppModel &model)
{
    TrackHistory history;
    const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-600);
    history.begin(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")}, QStringLiteral("ua.jazz"), QStringLiteral("Джаз Київ"),
                  started, PlayedTrack::Source::stream, std::nullopt);
    history.end(started.addSecs(180));
    model.listening()->setHistory(history);
    model.navigation()->setSelection(SidebarItem::history);
}

struct PressCase {
    const char *label;
    const char *file;
    std::function<void(AppModel &)> prepare;
    QAccessible::Role role;
    const char *name;
    // What the press did, read from the model and the window's view model.
    std::function<bool(AppModel &, QQuickWindow &)> done;
    // The objectName of the item the control is in, where the name alone is not unique.
    const char *within = "";
};

void PrintTo(const PressCase &press, std::ostream *out) { *out << press.label; }

const PressCase pressCases[] = {
    {"LibraryCardPlays", "MainWindow.qml", [](AppModel &model) { model.navigation()->setSelection(SidebarItem::favorites); }, QAccessible::Button,
     "Радіо Культура",
     [](AppModel &model, QQuickWindow &) { return model.player()->currentStation() && model.player()->currentStation()->id == QStringLiteral("ua.kultura"); }},
    {"RandomStationPlays", "MainWindow.qml", [](AppModel &) {}, QAccessible::Button, "Випадкова станція",
     [](AppModel &model, QQuickWindow &) { return model.player()->currentStation().has_value(); }},
    {"OpenURLOpensTheSheet", "MainWindow.qml", [](AppModel &) {}, QAccessible::Button, "Відкрити URL (Ctrl+L)",
     [](AppModel &model, QQuickWindow &) { return model.navigation()->sheet().has_value(); }},
    {"PanelStationPlays", "TrayPanel.qml", [](AppModel &) {}, QAccessible::Button, "Джаз Київ",
     [](AppModel &model, QQuickWindow &) { return model.player()->currentStation() && model.player()->currentStation()->id == QStringLiteral("ua.jazz"); }},
    {"PanelPlayPauses", "TrayPanel.qml", playing, QAccessible::Button, "Пауза",
     [](AppModel &model, QQuickWindow &) { return model.player()->state() != PlaybackState::playing; }},
    {"SidebarAddOpensItsMenu", "MainWindow.qml", [](AppModel &) {}, QAccessible::ButtonMenu, "Додати",
     [](AppModel &, QQuickWindow &window) { return shows(window.contentItem(), QStringLiteral("newFolderItem")); }},
    {"PlayerBarPlayPauses", "MainWindow.qml", playing, QAccessible::Button, "Пауза",
     [](AppModel &model, QQuickWindow &) { return model.player()->state() != PlaybackState::playing; }, "playButton"},
    {"HeroPlayPauses", "MainWindow.qml", playing, QAccessible::Button, "Пауза",
     [](AppModel &model, QQuickWindow &) { return model.player()->state() != PlaybackState::playing; }, "heroPlay"},
    {"CountryCardOpensTheCountry", "MainWindow.qml", [](AppModel &model) { model.navigation()->setSelection(SidebarItem(SidebarItem::countries)); },
     QAccessible::Button, "",
     [](AppModel &model, QQuickWindow &) { return model.navigation()->selection() == SidebarItem::countryItem(QStringLiteral("PL")); }, "countryCard-PL"},
    {"SettingsTabShowsItsPage", "SettingsWindow.qml", [](AppModel &) {}, QAccessible::PageTab, "Звук",
     [](AppModel &, QQuickWindow &window) { return shows(window.contentItem(), QStringLiteral("page-sound")); }},
    {"HistoryLinksButtonOpensTheLinks", "MainWindow.qml", withHistory, QAccessible::ButtonMenu, "Знайти трек",
     [](AppModel &, QQuickWindow &window) { return shows(window.contentItem(), QStringLiteral("copyTitleItem")); }},
    {"HistoryClearAsksFirst", "MainWindow.qml", withHistory, QAccessible::Button, "Очистити…",
     [](AppModel &model, QQuickWindow &window) {
         const QObject *dialog = window.findChild<QObject *>(QStringLiteral("clearHistoryDialog"));
         return dialog && dialog->property("visible").toBool() && !model.listening()->history().tracks.isEmpty();
     }},
};

class AccessiblePress : public AccessibleWindow, public testing::WithParamInterface<PressCase> {};

TEST_P(AccessiblePress, DoesWhatAClickDoes)
{
    const PressCase &press = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(press.file, press.prepare));
    const QList<Node> nodes = tree();
    QAccessibleInterface *control = findNode(nodes, press.role, QString::fromUtf8(press.name), QString::fromUtf8(press.within));
    if (!control)
        for (const Node &entry : nodes)
            std::cout << std::string(std::size_t(entry.depth) * 2, ' ') << describe(entry).toStdString() << '\n';
    ASSERT_TRUE(control) << "no «" << press.name << "»";
    QAccessibleActionInterface *actions = control->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return press.done(*h.model, *window); }, 2000));
}

INSTANTIATE_TEST_SUITE_P(Controls, AccessiblePress, testing::ValuesIn(pressCases),
                         [](const testing::TestParamInfo<PressCase> &info) { return std::string(info.param.label); });

// The history row's links, opened and chosen by presses alone: the title is copied.
TEST_F(AccessibleWindow, TheHistoryRowsLinksAnswerPresses)
{
    ASSERT_NO_FATAL_FAILURE(open("MainWindow.qml", withHistory));
    const auto press = [this](QAccessible::Role role, const char *name) {
        QAccessibleInterface *control = findNode(tree(), role, QString::fromUtf8(name));
        ASSERT_TRUE(control) << "no «" << name << "»";
        ASSERT_TRUE(control->actionInterface());
        control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    QGuiApplication::clipboard()->clear();
    ASSERT_NO_FATAL_FAILURE(press(QAccessible::ButtonMenu, "Знайти трек"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return shows(window->contentItem(), QStringLiteral("copyTitleItem")); }, 2000));
    ASSERT_NO_FATAL_FAILURE(press(QAccessible::MenuItem, "Скопіювати назву треку"));
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() == QStringLiteral("Океан Ельзи — Обійми"); }, 2000))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !shows(window->contentItem(), QStringLiteral("copyTitleItem")); }, 2000))
        << "the menu closes as after a click";
}

} // namespace
