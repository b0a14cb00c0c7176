/*
 * These tests drive the widget's real QML window and check what it draws and what its clicks and
 * menu do. A fixture gives each test its own temporary container, where the tests write snapshots
 * and pictures. A player and a placement built on that container are then handed to the window.
 * Clicks are real mouse events, and their effects are read back as command files, recorded launch
 * addresses, the player's entry or the placement's size. A player, its placement and the view that
 * shows them are created in that order, so the view is destroyed first.
 */
#include "Support/QtPrinters.h"
#include "Support/Screenshot.h"
#include "VelumoraCore/WidgetShared.h"
#include "VelumoraWidget/Views/WidgetAutostart.h"
#include "VelumoraWidget/Views/WidgetPictures.h"
#include "VelumoraWidget/Views/WidgetPlacement.h"
#include "VelumoraWidget/Views/WidgetPlayer.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QQuickItem>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

VELUMORA_USES_X_DISPLAY();

namespace {

using State = WidgetSnapshot::State;
using Item = WidgetSnapshot::Item;

const QUrl windowFile(QStringLiteral("qrc:/qt/qml/VelumoraWidget/Views/WidgetWindow.qml"));

// Everything a test touches on disk lies under the temporary container, so the tests neither see
// each other's snapshots nor change the user's own settings or autostart entries.
class WidgetWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_container.isValid());
        // The artwork folder lies inside the shared folder, so this one call creates both. It has
        // to come before the permissions are narrowed to the owner, since chmod needs the folder
        // to exist.
        QDir().mkpath(artwork());
        ::chmod(QFile::encodeName(folder()).constData(), 0700);
    }

    QString folder() const { return WidgetShared::folder(m_container.path()); }
    QString artwork() const { return QDir(folder()).filePath(QStringLiteral("Artwork")); }

    void write(const WidgetSnapshot &snapshot) const
    {
        // QSaveFile puts the new content in place only on commit, so a second write in the same
        // test replaces the earlier snapshot as a whole.
        QSaveFile file(QDir(folder()).filePath(QLatin1String(WidgetShared::snapshotFile)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*snapshot.encoded());
        ASSERT_TRUE(file.commit());
    }

    // A picture as the program leaves it: a square PNG under one of its names.
    void picture(const QString &name, const QColor &colour) const
    {
        // The result is a coloured frame 40 pixels wide round a white square of 80 (40 + 80 + 40 =
        // 160), so the picture is recognisable in a screenshot.
        QImage image(160, 160, QImage::Format_ARGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.fillRect(QRect(40, 40, 80, 80), Qt::white);
        painter.end();
        ASSERT_TRUE(image.save(QDir(artwork()).filePath(name), "PNG"));
    }

    // The callbacks stand in for the desktop: one counts announcements, one records the address
    // instead of launching anything, and all of them report success. They capture the fixture, so
    // the player must not outlive the test.
    std::unique_ptr<WidgetPlayer> player(bool preview = false)
    {
        return std::make_unique<WidgetPlayer>(WidgetPlayer::Options{
            m_container.path(),
            CommandSender::Desktop{m_container.path(), [] { return true; }, [this] { return ++m_announced, true; },
                                   [this](const QUrl &url) { return m_launched.append(url), true; }},
            preview});
    }

    // Placements made in one test share the same settings file, so the size is set explicitly each
    // time instead of relying on what the file holds.
    std::unique_ptr<WidgetPlacement> placement(const QString &size)
    {
        auto made = std::make_unique<WidgetPlacement>(
            std::make_unique<QSettings>(m_container.filePath(QStringLiteral("Widget.conf")), QSettings::IniFormat));
        made->setSize(size);
        return made;
    }

    // The widget's window for that player and placement, shown.
    Expected<void, PeerError> open(ScreenshotView &view, WidgetPlayer &player, WidgetPlacement &placement)
    {
        // The engine takes ownership of the provider. It is registered before the load so that
        // pictures requested while the window is being built can already be resolved.
        view.engine().addImageProvider(QStringLiteral("widget"), new WidgetPictures(artwork()));
        // The window gets plain pointers to the player, the placement and the fixture's autostart
        // object, so all three must live as long as the view.
        return view.load(windowFile, {{QStringLiteral("player"), QVariant::fromValue(&player)},
                                      {QStringLiteral("placement"), QVariant::fromValue(&placement)},
                                      {QStringLiteral("autostart"), QVariant::fromValue(&m_autostart)}});
    }

    // Reads back the commands waiting in the shared folder as addresses. A file that can't be
    // opened or decoded is left out, so it shows up in a test as a missing entry.
    QStringList commands() const
    {
        QStringList texts;
        const QDir dir(QDir(folder()).filePath(QLatin1String(WidgetShared::commandsFolder)));
        for (const QString &name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                if (const auto command = WidgetCommand::decode(file.readAll()))
                    texts.append(command->url().toString());
        }
        // Sorting makes the result independent of the file names; a test therefore compares the
        // set of commands, not the order of the clicks.
        texts.sort();
        return texts;
    }

    // Clicks the middle of the item, converted from its own coordinates to those of the window. A
    // null item is recorded as a fatal failure, but that only leaves this function: the calling
    // test goes on.
    static void click(QQuickWindow &window, QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, button, {}, centre.toPoint());
    }

    QTemporaryDir m_container;
    // Built from the container's path, so it must stay declared after the container.
    WidgetAutostart m_autostart{m_container.filePath(QStringLiteral("autostart"))};
    int m_announced = 0;
    QList<QUrl> m_launched;
};

// Makes a snapshot of a running program with stations st0, st1 and so on, the first of them
// current. The count may not exceed the eight names below; with none, the current station is still
// filled in.
WidgetSnapshot playing(int stations, State state = State::playing)
{
    static const char *names[] = {"Aurora", "Harbour FM", "Meridian Jazz", "Northwind", "Cedar Classics",
                                  "Pulse Dance", "Lantern Folk", "Orbit News"};
    WidgetSnapshot snapshot;
    snapshot.appRunning = true;
    snapshot.state = state;
    for (int i = 0; i < stations; ++i)
        snapshot.stations.append(Item{QStringLiteral("st%1").arg(i), QString::fromUtf8(names[i]), std::nullopt});
    snapshot.station = snapshot.stations.isEmpty() ? Item{"st0", "Aurora", std::nullopt} : snapshot.stations.first();
    snapshot.title = QStringLiteral("Пісня про весну");
    snapshot.artist = QStringLiteral("Гурт");
    snapshot.stationsAreFavorites = true;
    return snapshot;
}

TEST_F(WidgetWindowTest, EverySizeInEveryStateIsDrawn)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    struct Scenario {
        const char *name;
        std::optional<WidgetSnapshot> snapshot; // none: no file
        bool preview;
    };
    // Station 0 shares its picture with the current station, station 1 has its own and the other
    // six have none, so a single shot covers tiles with and without artwork.
    WidgetSnapshot withPictures = playing(8, State::paused);
    withPictures.stations[1].artwork = QStringLiteral("s-1111111111111111.png");
    withPictures.station->artwork = QStringLiteral("s-0000000000000000.png");
    withPictures.stations[0].artwork = withPictures.station->artwork;
    withPictures.isRecording = true;
    // The order matters: a snapshot stays on disk once written, so the two scenarios that need no
    // file come before those that write one.
    const Scenario scenarios[] = {
        {"Empty", std::nullopt, false},
        {"Sample", std::nullopt, true},
        {"ThreePlaying", playing(3), false},
        {"EightPausedRecording", withPictures, false},
    };
    picture(QStringLiteral("s-0000000000000000.png"), QColor(200, 40, 40));
    picture(QStringLiteral("s-1111111111111111.png"), QColor(40, 160, 60));
    for (const Scenario &scenario : scenarios) {
        if (scenario.snapshot)
            write(*scenario.snapshot);
        for (const QString &size : {QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")}) {
            auto shownPlayer = player(scenario.preview);
            auto shownPlacement = placement(size);
            ScreenshotView view(shownPlacement->pixels(size).toSize());
            const auto opened = open(view, *shownPlayer, *shownPlacement);
            ASSERT_TRUE(opened) << opened.error();
            // Size "small" in scenario "Empty" gives "WidgetSmallEmpty", so each of the twelve
            // shots has its own name.
            const QString name = QStringLiteral("Widget") + size.at(0).toUpper() + size.mid(1) + QString::fromUtf8(scenario.name);
            const auto shot = view.take(name);
            ASSERT_TRUE(shot) << shot.error();
            EXPECT_FALSE(Screenshot::isBlank(*shot)) << name.toStdString();
            EXPECT_EQ(shot->size(), shownPlacement->pixels(size).toSize()) << name.toStdString();
            const QStringList texts = Screenshot::shownTexts(view.root());
            EXPECT_TRUE(texts.contains(shownPlayer->title())) << name.toStdString();
            // The check works both ways: the text must be there with no stations and must be
            // absent as soon as there is one. The small size is left out of it.
            if (size == u"medium" || size == u"large") {
                const bool empty = shownPlayer->stationCount() == 0;
                EXPECT_EQ(texts.contains(shownPlayer->noStationsText()), empty) << name.toStdString();
            }
        }
    }
}

TEST_F(WidgetWindowTest, TheMediumSizeListsFourAndTheLargeEight)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    write(playing(8));
    auto shownPlayer = player();
    for (const auto &[size, shown] : {std::pair{QStringLiteral("medium"), 4}, std::pair{QStringLiteral("large"), 8}}) {
        auto shownPlacement = placement(size);
        ScreenshotView view(shownPlacement->pixels(size).toSize());
        ASSERT_TRUE(open(view, *shownPlayer, *shownPlacement));
        ASSERT_TRUE(view.take(QStringLiteral("WidgetCount") + size));
        const QString prefix = size == u"medium" ? QStringLiteral("stationRow-") : QStringLiteral("stationTile-");
        // All eight ids are looked up in either size. An item that is missing, hidden or without
        // width counts as not shown, so the medium size must come to four however it leaves out
        // the rest.
        int visible = 0;
        for (int i = 0; i < 8; ++i)
            if (QQuickItem *item = Screenshot::findItem(view.root(), prefix + QStringLiteral("st%1").arg(i)))
                visible += item->isVisible() && item->width() > 0 ? 1 : 0;
        EXPECT_EQ(visible, shown) << size.toStdString();
    }
}

TEST_F(WidgetWindowTest, TheLargeGridPacksItsTilesInFourColumnsFromTheLeadingSide)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // Where each tile of a full grid stands: a shorter list takes the same places, in order.
    QList<QPointF> places;
    // Eight comes first because it fills the list of places that the runs with one and three
    // stations are compared against.
    for (const int count : {8, 1, 3}) {
        write(playing(count));
        auto shownPlayer = player();
        auto shownPlacement = placement(QStringLiteral("large"));
        ScreenshotView view(shownPlacement->pixels(QStringLiteral("large")).toSize());
        ASSERT_TRUE(open(view, *shownPlayer, *shownPlacement));
        const auto shot = view.take(QStringLiteral("WidgetLargeStations%1").arg(count));
        ASSERT_TRUE(shot) << shot.error();
        for (int i = 0; i < count; ++i) {
            QQuickItem *tile = Screenshot::findItem(view.root(), QStringLiteral("stationTile-st%1").arg(i));
            ASSERT_NE(tile, nullptr) << count << " " << i;
            const QPointF place = tile->mapToScene(QPointF(0, 0));
            if (count == 8)
                places.append(place);
            else
                EXPECT_EQ(place, places.at(i)) << count << " stations, tile " << i;
            // A quarter of the content's width (the window less 16 a side) less the spacing.
            EXPECT_NEAR(tile->width(), (view.window().width() - 32 - 3 * 8) / 4.0, 0.5) << count << " stations, tile " << i;
        }
    }
    // Two rows of four, the first tile at the leading edge of the content.
    ASSERT_EQ(places.size(), 8);
    // Tiles run row by row: 0 to 3 form the first row and 4 opens the second, so 0 and 4 share the
    // left edge, while 3 is level with 0.
    EXPECT_EQ(places.at(0).x(), 16);
    EXPECT_EQ(places.at(4).x(), 16);
    EXPECT_GT(places.at(4).y(), places.at(0).y());
    EXPECT_EQ(places.at(3).y(), places.at(0).y());
}

TEST_F(WidgetWindowTest, PlayNextPreviousAndAStationTileReachTheProgram)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    write(playing(3));
    auto shownPlayer = player();
    auto shownPlacement = placement(QStringLiteral("large"));
    ScreenshotView view(shownPlacement->pixels(QStringLiteral("large")).toSize());
    ASSERT_TRUE(open(view, *shownPlayer, *shownPlacement));
    ASSERT_TRUE(view.take(QStringLiteral("WidgetLargeClicks")));
    // The play button is looked up inside the large layout only, not in the whole window.
    QQuickItem *large = Screenshot::findItem(view.root(), QStringLiteral("largeLayout"));
    ASSERT_NE(large, nullptr);

    QQuickItem *play = nullptr;
    for (QQuickItem *child : large->findChildren<QQuickItem *>(QStringLiteral("playButton")))
        play = child;
    click(view.window(), play);
    // The expected state shows at once: the button now offers to play.
    EXPECT_EQ(shownPlayer->entry().snapshot.state, State::paused);
    // The snapshot on disk still says playing, so both this symbol and the paused state come from
    // the player's own expectation after the click.
    EXPECT_EQ(play->property("symbol").toString(), QStringLiteral("play.fill"));
    click(view.window(), Screenshot::findItem(view.root(), QStringLiteral("nextButton")));
    click(view.window(), Screenshot::findItem(view.root(), QStringLiteral("previousButton")));
    click(view.window(), Screenshot::findItem(view.root(), QStringLiteral("stationTile-st2")));
    // Listed alphabetically, as the helper sorts them; the clicks were toggle, next, previous and
    // then station st2.
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("velumora://next"), QStringLiteral("velumora://play?station=st2"),
                                      QStringLiteral("velumora://previous"), QStringLiteral("velumora://toggle")}));
    // One announcement for each of the four clicks.
    EXPECT_EQ(m_announced, 4);
    EXPECT_EQ(shownPlayer->entry().snapshot.station->id, QStringLiteral("st2"));
}

TEST_F(WidgetWindowTest, WhenTheProgramHasQuitAStationRowStartsIt)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    WidgetSnapshot quit = playing(3, State::stopped);
    // With the program marked as not running, the click must go through the launch callback, with
    // the station in the address, and leave no command file behind.
    quit.appRunning = false;
    write(quit);
    auto shownPlayer = player();
    auto shownPlacement = placement(QStringLiteral("medium"));
    ScreenshotView view(shownPlacement->pixels(QStringLiteral("medium")).toSize());
    ASSERT_TRUE(open(view, *shownPlayer, *shownPlacement));
    ASSERT_TRUE(view.take(QStringLiteral("WidgetMediumQuit")));
    click(view.window(), Screenshot::findItem(view.root(), QStringLiteral("stationRow-st1")));
    ASSERT_EQ(m_launched.size(), 1);
    EXPECT_EQ(m_launched.first().toString(), QStringLiteral("velumora://play?station=st1"));
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(WidgetWindowTest, TheRightClickMenuChangesTheSize)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // A preview player needs no snapshot, so none is written here.
    auto shownPlayer = player(true);
    auto shownPlacement = placement(QStringLiteral("medium"));
    ScreenshotView view(shownPlacement->pixels(QStringLiteral("medium")).toSize());
    ASSERT_TRUE(open(view, *shownPlayer, *shownPlacement));
    ASSERT_TRUE(view.take(QStringLiteral("WidgetMenuBefore")));
    QTest::mouseClick(&view.window(), Qt::RightButton, {}, QPoint(300, 150));
    QObject *menu = view.root()->findChild<QObject *>(QStringLiteral("widgetMenu"));
    ASSERT_NE(menu, nullptr);
    // A popup counts as opened only once its opening transition has finished, so the test waits
    // before it looks for an item to click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
    QQuickItem *small = nullptr;
    for (QQuickItem *item : Screenshot::menuItems(menu))
        if (item->objectName() == u"size-small")
            small = item;
    click(view.window(), small);
    EXPECT_EQ(shownPlacement->size(), QStringLiteral("small"));
    // The window may follow the new size a little later, hence the wait. From here on it is 170 by
    // 170, which is why the later right clicks use (100, 100): the first point, (300, 150), would
    // lie outside it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.window().width() == 170 && view.window().height() == 170; }, 3000));

    // Starting with the session writes the autostart entry; choosing it again removes it.
    for (const bool expected : {true, false}) {
        QTest::mouseClick(&view.window(), Qt::RightButton, {}, QPoint(100, 100));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
        QQuickItem *autostart = nullptr;
        for (QQuickItem *item : Screenshot::menuItems(menu))
            if (item->objectName() == u"autostart")
                autostart = item;
        click(view.window(), autostart);
        // The first pass must create the entry and the second must remove it again.
        EXPECT_EQ(QFile::exists(m_autostart.entryPath()), expected);
        if (expected) {
            // The entry starts this very program, wherever it lies, not a name looked up on the path.
            QFile entry(m_autostart.entryPath());
            ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
            EXPECT_TRUE(entry.readAll().contains(
                "\nExec=" + WidgetAutostart::execArgument(QCoreApplication::applicationFilePath()).toUtf8() + "\n"));
        }
        // Without this wait, the next pass could take the menu that is still closing for one newly
        // opened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("opened").toBool(); }, 3000));
    }

    // Closing the widget ends its program.
    QSignalSpy quit(&view.engine(), &QQmlEngine::quit);
    QTest::mouseClick(&view.window(), Qt::RightButton, {}, QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
    for (QQuickItem *item : Screenshot::menuItems(menu))
        if (item->objectName() == u"quitWidget")
            click(view.window(), item);
    // The spy is in place before the click. If the menu had no such item, nothing would be clicked
    // and the count would stay at zero, so this also proves that the item exists.
    EXPECT_EQ(quit.size(), 1);
}

} // namespace
