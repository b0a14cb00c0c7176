// The main window with the keyboard alone, as a listener who uses no pointer goes through it: on
// a private X server and session bus with the desktop's accessibility bus switched on, real keys
// (XTest) move the focus, and the focus is read as a screen reader follows it, from the events the
// program sends over the bus. On every screen each Tab stop is a named control that shows (inside
// the window, clear of the player bar over the screen's bottom edge), the focus comes round, and
// Return or Space on a station's card plays it.

#include "Support/AccessibilityBus.h"
#include "Support/AccessibleDesktop.h"
#include "Support/FocusFollower.h"
#include "Support/LibraryTrees.h"
#include "Support/ListeningYear.h"
#include "Support/PeerProcess.h"
#include "Support/PeerTools.h"
#include "Support/XUser.h"
#include "Velumora/App/Shell/VelumoraApp.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QJsonDocument>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>

namespace {

constexpr int slowdown = PeerTools::sanitizerSlowdown;

struct Control {
    QString name;
    QString role;
};

// What the focus landed on, read when it did.
struct Stop {
    AccessibilityBus::Node node;
    QRect box;
    bool showing = false;

    [[nodiscard]] QString said() const { return node.role + QStringLiteral(" «") + node.name + QStringLiteral("»"); }
};

// A screen: chosen by its sidebar row (and then a card on it, by the start of its name, or by a
// query typed into the search), known by a control it shows; the station whose card the walk
// plays there, by Return or by Space.
struct Screen {
    QString row;
    Control shown;
    QString card = {};
    QString query = {};
    QString plays = {};
    QString key = QStringLiteral("Return");
};

class KeyboardScreens : public testing::Test, protected AccessibleDesktop {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(AccessibleDesktop::programs() + XUser::programs());
        const auto started = startDesktop(QSize(1920, 1200));
        ASSERT_TRUE(started) << started.error();
        auto following = focus.start();
        ASSERT_TRUE(following) << following.error();
    }

    // The listener's own library, as the library's tree text writes it.
    void keepLibrary(const QString &tree)
    {
        const QString data = QDir(environment.value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Velumora"));
        ASSERT_TRUE(QDir().mkpath(data));
        QFile file(QDir(data).filePath(QStringLiteral("Library.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(LibraryTrees::library(tree).toJson()).toJson());
    }

    // The program's tree once it holds the control (or when the wait is over).
    QList<AccessibilityBus::Node> programTree(const std::optional<Control> &control = std::nullopt)
    {
        QList<AccessibilityBus::Node> nodes;
        PeerTools::waitFor(
            [&] {
                nodes.clear();
                for (const AccessibilityBus::Node &app : a11y.applications())
                    if (app.name.compare(QStringLiteral("velumora"), Qt::CaseInsensitive) == 0)
                        nodes = a11y.tree(app);
                return !program.isRunning() || (!nodes.isEmpty() && (!control || find(nodes, *control)));
            },
            20000 * slowdown);
        return nodes;
    }

    static std::optional<AccessibilityBus::Node> find(const QList<AccessibilityBus::Node> &nodes, const Control &control)
    {
        const auto found = std::find_if(nodes.begin(), nodes.end(), [&](const AccessibilityBus::Node &node) {
            return node.role == control.role && node.name.startsWith(control.name);
        });
        return found == nodes.end() ? std::nullopt : std::optional(*found);
    }

    // The program, started with its main window in front and taking the keyboard.
    bool startTakingTheKeys()
    {
        PeerProcess::Options options;
        options.environment = environment;
        if (!program.start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora"), {}, options))
            return false;
        const std::optional<AccessibilityBus::Node> window = find(programTree(search), {QStringLiteral("Velumora"), QStringLiteral("frame")});
        if (!window)
            return false;
        windowBox = a11y.extents(*window);
        // The sidebar's rows span it.
        const std::optional<AccessibilityBus::Node> row = find(programTree(), {QStringLiteral("Головна"), QStringLiteral("push button")});
        sidebarRight = row ? a11y.extents(*row).right() : windowBox.left();
        return focusWindow();
    }

    static bool focusWindow()
    {
        PeerProcess tool(QStringLiteral("xdotool"));
        return tool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                      QStringLiteral("^Velumora$"), QStringLiteral("windowfocus"), QStringLiteral("--sync")})
               && PeerTools::waitFor([&] { return !tool.isRunning(); }, 10000 * slowdown) && tool.exitCode() == 0;
    }

    // Presses the control through the bus once the program shows it.
    bool press(const Control &control)
    {
        const std::optional<AccessibilityBus::Node> node = find(programTree(control), control);
        return node && a11y.act(*node, QStringLiteral("Press"));
    }

    // Sends the keys and reads where the focus lands; none when it does not move.
    std::optional<Stop> after(const QString &keys)
    {
        const int before = focus.moves();
        if (!XUser::key(keys))
            return std::nullopt;
        if (!PeerTools::waitFor([&] { return focus.moves() > before; }, 1500 * slowdown))
            return std::nullopt;
        const std::optional<AccessibilityBus::Node> node = focus.focused();
        if (!node)
            return std::nullopt;
        return Stop{*node, a11y.extents(*node), a11y.is(*node, AccessibilityBus::State::showing)};
    }

    // Where the player bar's card begins, from its star (the cards' own stars are not read).
    int playerBarTop()
    {
        const QList<AccessibilityBus::Node> nodes = programTree();
        std::optional<AccessibilityBus::Node> star = find(nodes, {QStringLiteral("Додати в улюблені"), QStringLiteral("check box")});
        if (!star)
            star = find(nodes, {QStringLiteral("Прибрати з улюблених"), QStringLiteral("check box")});
        const QRect box = star ? a11y.extents(*star) : QRect();
        // The card holds its buttons with 9 pixels round them.
        return box.isEmpty() ? windowBox.bottom() : box.top() - 9;
    }

    // Opens the screen as a listener does.
    void open(const Screen &screen)
    {
        if (!screen.query.isEmpty()) {
            ASSERT_TRUE(XUser::key(QStringLiteral("ctrl+f")));
            ASSERT_TRUE(XUser::key(QStringLiteral("ctrl+a")));
            ASSERT_TRUE(XUser::type(screen.query));
        } else {
            ASSERT_TRUE(press({screen.row, QStringLiteral("push button")})) << "no sidebar row «" << screen.row.toStdString() << "»";
        }
        if (!screen.card.isEmpty()) {
            ASSERT_TRUE(press({screen.card, QStringLiteral("push button")})) << "no card «" << screen.card.toStdString() << "…»";
        }
        ASSERT_TRUE(find(programTree(screen.shown), screen.shown))
            << "no " << screen.shown.role.toStdString() << " «" << screen.shown.name.toStdString() << "» on «" << screen.row.toStdString() << "»";
    }

    // Goes round the window from the search field with Tab, on each screen in turn: every stop a
    // named control that shows, back at the field within the round; the card of `plays`, once
    // the walk is on it in the screen (right of the sidebar), pressed with its key.
    void walk(const QList<Screen> &screens)
    {
        for (const Screen &screen : screens) {
            SCOPED_TRACE(screen.row.toStdString() + " " + screen.card.toStdString() + screen.query.toStdString());
            open(screen);
            if (HasFatalFailure())
                return;
            const int barTop = playerBarTop();
            after(QStringLiteral("ctrl+f"));
            const std::optional<AccessibilityBus::Node> field = focus.focused();
            ASSERT_TRUE(field && field->role == search.role && field->name == search.name) << "Ctrl+F does not reach the search field (" << focus.moves() << " moves, " << (field ? field->name.toStdString() : "none") << ")";
            QStringList stops;
            bool round = false;
            bool played = screen.plays.isEmpty();
            for (int k = 0; k < 300 && !round; ++k) {
                const std::optional<Stop> stop = after(QStringLiteral("Tab"));
                stops << (stop ? stop->said() : QStringLiteral("(nothing)"));
                ASSERT_TRUE(stop) << "Tab lands on nothing after: " << stops.join(QStringLiteral(", ")).toStdString();
                round = stop->node.path == field->path;
                EXPECT_FALSE(stop->node.name.trimmed().isEmpty()) << "Tab lands on a nameless " << stop->node.role.toStdString() << " after "
                                                                  << stops.join(QStringLiteral(", ")).toStdString();
                EXPECT_TRUE(stop->showing && !stop->box.isEmpty() && windowBox.contains(stop->box))
                    << stop->said().toStdString() << " does not show: at " << stop->box.x() << "," << stop->box.y() << " " << stop->box.width() << "×"
                    << stop->box.height() << " in a window at " << windowBox.x() << "," << windowBox.y() << " " << windowBox.width() << "×"
                    << windowBox.height();
                // In the pane, what begins above the player bar ends above it too: nothing half under it.
                EXPECT_TRUE(stop->box.left() < sidebarRight || stop->box.top() >= barTop || stop->box.bottom() <= barTop)
                    << stop->said().toStdString() << " lies under the player bar: " << stop->box.top() << "…" << stop->box.bottom() << " against "
                    << barTop;
                if (!played && stop->node.name == screen.plays && stop->box.left() > sidebarRight) {
                    const QByteArray before = program.output();
                    ASSERT_TRUE(XUser::key(screen.key));
                    EXPECT_TRUE(PeerTools::waitFor(
                        [&] { return program.output().mid(before.size()).contains("Station: " + screen.plays.toUtf8()); }, 10000 * slowdown))
                        << screen.key.toStdString() << " on the card «" << screen.plays.toStdString() << "» does not play it";
                    played = true;
                }
            }
            EXPECT_TRUE(round) << "the focus never comes back to the search field: " << stops.join(QStringLiteral(", ")).toStdString();
            EXPECT_TRUE(played) << "the walk never reaches the card «" << screen.plays.toStdString() << "»: " << stops.join(QStringLiteral(", ")).toStdString();
            if (HasFailure()) {
                std::cout << stops.join(QLatin1Char('\n')).toStdString() << '\n' << program.describe().toStdString();
                return;
            }
        }
    }

    FocusFollower focus{a11y};
    PeerProcess program{QStringLiteral("velumora")};
    QRect windowBox;
    int sidebarRight = 0;
    const Control search{QStringLiteral("Пошук"), QStringLiteral("text")};
};

} // namespace

TEST_F(KeyboardScreens, EveryTabStopOfTheLibrarysScreensIsANamedControlThatShows)
{
    const StationCatalog catalog = VelumoraApp::builtInCatalog();
    ASSERT_GE(catalog.featured().size(), 3);
    const QList<Station> featured = catalog.featured();
    keepLibrary(QStringLiteral("%1 %2 Вечір( %3 )").arg(featured.at(0).id, featured.at(1).id, featured.at(2).id));
    // A history longer than its screen.
    const ListeningYear::Data year = ListeningYear::make(QDateTime::currentDateTime().addSecs(-3600), QTimeZone::systemTimeZone(),
                                                         {{featured.at(0).id, featured.at(0).name}}, 30);
    QFile history(QDir(environment.value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Velumora/History.json")));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write(QJsonDocument(year.history.toJson()).toJson());
    history.close();
    ASSERT_TRUE(startTakingTheKeys()) << program.describe().toStdString();
    walk({
        {QStringLiteral("Головна"), {QStringLiteral("Мої станції"), QStringLiteral("list")}, {}, {}, featured.at(1).name},
        {QStringLiteral("Улюблені"), {QStringLiteral("Улюблені, "), QStringLiteral("heading")}, {}, {}, featured.at(0).name, QStringLiteral("space")},
        {QStringLiteral("Вечір"), {QStringLiteral("Вечір, "), QStringLiteral("heading")}, {}, {}, featured.at(2).name},
        {QStringLiteral("Історія"), {QStringLiteral("Шукати в історії"), QStringLiteral("text")}},
        {QStringLiteral("Статистика"), {QStringLiteral("Тиждень"), QStringLiteral("page tab")}},
        {QStringLiteral("Записи"), {QStringLiteral("Записи, "), QStringLiteral("heading")}},
    });
    program.stop();
}

TEST_F(KeyboardScreens, EveryTabStopOfTheCatalogsScreensIsANamedControlThatShows)
{
    const StationCatalog catalog = VelumoraApp::builtInCatalog();
    const QList<Station> rock = catalog.stationsTaggedWith(QStringLiteral("rock"));
    const QList<Station> ukrainian = catalog.stationsInCountry(QStringLiteral("UA"));
    ASSERT_FALSE(rock.isEmpty());
    ASSERT_FALSE(ukrainian.isEmpty());
    std::cout << rock.size() << " rock, " << ukrainian.size() << " UA\n";
    ASSERT_TRUE(startTakingTheKeys()) << program.describe().toStdString();
    walk({
        {QStringLiteral("Жанри"), {QStringLiteral("Жанри, "), QStringLiteral("heading")}},
        {QStringLiteral("Жанри"), {QStringLiteral("Рок, "), QStringLiteral("heading")}, QStringLiteral("Рок, "), {}, rock.last().name},
        {QStringLiteral("Країни"), {QStringLiteral("Країни, "), QStringLiteral("heading")}},
        {QStringLiteral("Країни"), {QStringLiteral("Україна, "), QStringLiteral("heading")}, QStringLiteral("Україна, "), {}, ukrainian.last().name, QStringLiteral("space")},
        {QStringLiteral("Увесь світ"), {QStringLiteral("Країна"), QStringLiteral("combo box")}},
        {{}, {QStringLiteral("Пошук, "), QStringLiteral("heading")}, {}, QStringLiteral("FIP"), QStringLiteral("FIP Rock")},
    });
    program.stop();
}

// The date a calendar day's name says, in the program's language or the system's; none when no
// day near today is named so.
std::optional<QDate> dayNamed(const QString &name)
{
    const QDate today = QDate::currentDate();
    for (const QLocale &locale : {QLocale(), QLocale(QLocale::Ukrainian, QLocale::Ukraine), QLocale::c()})
        for (QDate day = today.addDays(-40); day < today.addDays(400); day = day.addDays(1))
            if (locale.toString(day, QStringLiteral("d MMMM yyyy")) == name)
                return day;
    return std::nullopt;
}

// The schedule editor's calendar with the keys alone: after "Наступний місяць" Tab lands on one
// day, named by its date, which the arrows move by a day and a week, into the next month too;
// Return picks the day there and leaves the sheet open, and the next Tab leaves the calendar.
TEST_F(KeyboardScreens, TheCalendarsDaysAreOneStopThatTheArrowsMoveAndReturnPicks)
{
    ASSERT_TRUE(startTakingTheKeys()) << program.describe().toStdString();
    ASSERT_TRUE(press({QStringLiteral("Записи"), QStringLiteral("push button")}));
    const Control newSchedule{QStringLiteral("Запис за розкладом…"), QStringLiteral("push button")};
    const std::optional<AccessibilityBus::Node> button = find(programTree(newSchedule), newSchedule);
    ASSERT_TRUE(button);
    const QRect box = a11y.extents(*button);
    ASSERT_TRUE(XUser::click(box.center()));
    ASSERT_TRUE(find(programTree({{QStringLiteral("Запис за розкладом"), QStringLiteral("dialog")}}), {QStringLiteral("Запис за розкладом"), QStringLiteral("dialog")}));

    QStringList stops;
    std::optional<Stop> stop;
    for (int k = 0; k < 40 && !(stop && stop->node.name == QStringLiteral("Наступний місяць")); ++k) {
        stop = after(QStringLiteral("Tab"));
        ASSERT_TRUE(stop) << "Tab lands on nothing after: " << stops.join(QStringLiteral(", ")).toStdString();
        stops << stop->said();
    }
    ASSERT_EQ(stop->node.name, QStringLiteral("Наступний місяць")) << stops.join(QStringLiteral(", ")).toStdString();

    // The day the calendar starts on, then a day and a week on, and five weeks on: another month.
    stop = after(QStringLiteral("Tab"));
    ASSERT_TRUE(stop) << "Tab after «Наступний місяць» lands on nothing";
    EXPECT_EQ(stop->node.role, QStringLiteral("push button"));
    EXPECT_TRUE(stop->showing && windowBox.contains(stop->box)) << stop->said().toStdString() << " does not show";
    const std::optional<QDate> start = dayNamed(stop->node.name);
    ASSERT_TRUE(start) << "Tab after «Наступний місяць» lands on " << stop->said().toStdString() << ", not a day";
    EXPECT_TRUE(a11y.is(stop->node, AccessibilityBus::State::selected)) << "the start's own day is not the chosen one";
    const struct {
        QString key;
        int days;
    } moves[]{{QStringLiteral("Right"), 1}, {QStringLiteral("Down"), 7}, {QStringLiteral("Left"), -1}, {QStringLiteral("Up"), -7},
              {QStringLiteral("Down"), 7},  {QStringLiteral("Down"), 7}, {QStringLiteral("Down"), 7},  {QStringLiteral("Down"), 7}, {QStringLiteral("Down"), 7}};
    QDate day = *start;
    for (const auto &move : moves) {
        day = day.addDays(move.days);
        stop = after(move.key);
        ASSERT_TRUE(stop) << move.key.toStdString() << " moves the focus nowhere, towards " << day.toString(Qt::ISODate).toStdString() << '\n'
                          << program.describe().toStdString();
        EXPECT_EQ(dayNamed(stop->node.name), day) << move.key.toStdString() << " lands on " << stop->said().toStdString();
        EXPECT_TRUE(stop->showing && windowBox.contains(stop->box)) << stop->said().toStdString() << " does not show";
    }
    ASSERT_NE(day.month(), start->month());
    const AccessibilityBus::Node picked = stop->node;
    EXPECT_FALSE(a11y.is(picked, AccessibilityBus::State::selected));
    ASSERT_TRUE(XUser::key(QStringLiteral("Return")));
    EXPECT_TRUE(PeerTools::waitFor([&] { return a11y.is(picked, AccessibilityBus::State::selected); }, 10000 * slowdown))
        << "Return does not pick " << day.toString(Qt::ISODate).toStdString();
    EXPECT_TRUE(find(programTree(), {QStringLiteral("Запис за розкладом"), QStringLiteral("dialog")})) << "Return on a day closes the sheet";

    // On from the days: the hour, named.
    stop = after(QStringLiteral("Tab"));
    ASSERT_TRUE(stop);
    EXPECT_FALSE(dayNamed(stop->node.name)) << "Tab moves from day to day: " << stop->said().toStdString() << " after " << day.toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(stop->node.name.trimmed().isEmpty()) << "Tab after the days lands on a nameless " << stop->node.role.toStdString();
    program.stop();
}

// A station's menu with the keys alone: the menu key on its sidebar row or its card opens it,
// Escape closes it with the focus back where it was, and Shift+F10 opens the card's again; the arrows walk its entries and Return takes
// the favourite's, which leaves the library.
TEST_F(KeyboardScreens, TheMenuKeyOpensAStationsMenuWhoseEntriesTheArrowsAndReturnTake)
{
    const StationCatalog catalog = VelumoraApp::builtInCatalog();
    ASSERT_GE(catalog.featured().size(), 2);
    const Station kept = catalog.featured().at(1);
    keepLibrary(kept.id);
    ASSERT_TRUE(startTakingTheKeys()) << program.describe().toStdString();
    ASSERT_TRUE(press({QStringLiteral("Улюблені"), QStringLiteral("push button")}));
    ASSERT_TRUE(find(programTree({{QStringLiteral("Улюблені, "), QStringLiteral("heading")}}), {QStringLiteral("Улюблені, "), QStringLiteral("heading")}));
    // The menu items that show beyond the menu bar's own titles, which are menu items too.
    const auto countMenuItems = [&] {
        const QList<AccessibilityBus::Node> nodes = programTree();
        return std::count_if(nodes.begin(), nodes.end(), [&](const AccessibilityBus::Node &node) {
            return node.role == QStringLiteral("menu item") && a11y.is(node, AccessibilityBus::State::showing);
        });
    };
    const auto barTitles = countMenuItems();
    const auto menuItems = [&] { return countMenuItems() - barTitles; };
    // The station's sidebar row, then its card right of the sidebar.
    std::optional<Stop> card;
    for (const bool inSidebar : {true, false}) {
        SCOPED_TRACE(inSidebar ? "the sidebar's row" : "the card");
        after(QStringLiteral("ctrl+f"));
        card.reset();
        for (int k = 0; k < 80 && !(card && card->node.name == kept.name && (card->box.left() < sidebarRight) == inSidebar); ++k)
            card = after(QStringLiteral("Tab"));
        ASSERT_TRUE(card && card->node.name == kept.name) << "Tab never reaches «" << kept.name.toStdString() << "»";
        ASSERT_TRUE(XUser::key(QStringLiteral("Menu")));
        EXPECT_TRUE(PeerTools::waitFor([&] { return menuItems() > 0; }, 10000 * slowdown)) << "the menu key opens no menu";
        const std::optional<Stop> back = after(QStringLiteral("Escape"));
        EXPECT_TRUE(PeerTools::waitFor([&] { return menuItems() == 0; }, 10000 * slowdown)) << "Escape leaves the menu open";
        EXPECT_TRUE(back && back->node.path == card->node.path) << "Escape leaves the focus on " << (back ? back->said().toStdString() : "nothing");
    }

    ASSERT_TRUE(XUser::key(QStringLiteral("shift+F10")));
    ASSERT_TRUE(PeerTools::waitFor([&] { return menuItems() > 0; }, 10000 * slowdown)) << "Shift+F10 opens no menu";
    std::optional<Stop> entry;
    QStringList entries;
    for (int k = 0; k < 12 && !(entry && entry->node.name == QStringLiteral("Прибрати з улюблених")); ++k) {
        entry = after(QStringLiteral("Down"));
        ASSERT_TRUE(entry) << "Down moves nowhere in the menu after: " << entries.join(QStringLiteral(", ")).toStdString();
        entries << entry->said();
    }
    ASSERT_EQ(entry->node.name, QStringLiteral("Прибрати з улюблених")) << entries.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(entry->node.role, QStringLiteral("menu item"));
    ASSERT_TRUE(XUser::key(QStringLiteral("Return")));
    const auto library = [&] {
        QFile file(QDir(environment.value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Velumora/Library.json")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(PeerTools::waitFor([&] { return !library().contains(kept.id); }, 10000 * slowdown)) << library().toStdString();
    program.stop();
}
