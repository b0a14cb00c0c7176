#include "Support/QtPrinters.h"
#include "VelumoraCore/WidgetShared.h"
#include "VelumoraWidget/Link/WidgetIntent.h"
#include "VelumoraWidget/Views/WidgetAutostart.h"
#include "VelumoraWidget/Views/WidgetPlacement.h"
#include "VelumoraWidget/Views/WidgetPlayer.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using State = WidgetSnapshot::State;
using Item = WidgetSnapshot::Item;
using Roles = WidgetStations::Role;

class WidgetPlayerTest : public testing::Test {
protected:
    QString folder() const { return WidgetShared::folder(m_container.path()); }

    void write(const WidgetSnapshot &snapshot) const
    {
        QDir().mkpath(folder());
        ::chmod(QFile::encodeName(folder()).constData(), 0700);
        QSaveFile file(QDir(folder()).filePath(QLatin1String(WidgetShared::snapshotFile)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*snapshot.encoded());
        ASSERT_TRUE(file.commit());
    }

    WidgetPlayer::Options options(bool preview = false)
    {
        return WidgetPlayer::Options{
            m_container.path(),
            CommandSender::Desktop{m_container.path(), [this] { return m_programRunning; },
                                   [this] { return ++m_announced, true; },
                                   [this](const QUrl &url) { return m_launched.append(url), true; }},
            preview};
    }

    QStringList commandFiles() const
    {
        return QDir(QDir(folder()).filePath(QLatin1String(WidgetShared::commandsFolder))).entryList(QDir::Files);
    }

    QTemporaryDir m_container;
    bool m_programRunning = true;
    int m_announced = 0;
    QList<QUrl> m_launched;
};

WidgetSnapshot running(State state, const char *current)
{
    WidgetSnapshot snapshot;
    snapshot.appRunning = true;
    snapshot.state = state;
    if (current)
        snapshot.station = Item{QString::fromUtf8(current), QStringLiteral("Current name"), std::nullopt};
    snapshot.stations = {Item{"a", "Alpha", std::nullopt}, Item{"b", "Beta", std::nullopt}};
    snapshot.stationsAreFavorites = true;
    return snapshot;
}

TEST_F(WidgetPlayerTest, StationsMarkTheCurrentOneAndWhetherItPlays)
{
    struct Case {
        const char *label;
        WidgetSnapshot snapshot;
        bool aCurrent, aActive, bCurrent;
    };
    const Case cases[] = {
        {"nothing current", running(State::playing, nullptr), false, false, false},
        {"current while playing", running(State::playing, "a"), true, true, false},
        {"current while connecting", running(State::connecting, "a"), true, true, false},
        {"current while paused", running(State::paused, "a"), true, false, false},
        {"current while failed", running(State::failed, "a"), true, false, false},
        // The identifier decides, not the name.
        {"another current", running(State::playing, "b"), false, false, true},
    };
    for (const Case &c : cases) {
        write(c.snapshot);
        WidgetPlayer player(options());
        WidgetStations *stations = player.stations();
        ASSERT_EQ(stations->rowCount(), 2) << c.label;
        EXPECT_EQ(stations->data(stations->index(0), Roles::CurrentRole).toBool(), c.aCurrent) << c.label;
        EXPECT_EQ(stations->data(stations->index(0), Roles::ActiveRole).toBool(), c.aActive) << c.label;
        EXPECT_EQ(stations->data(stations->index(1), Roles::CurrentRole).toBool(), c.bCurrent) << c.label;
        EXPECT_EQ(stations->data(stations->index(0), Roles::InitialRole).toString(), QStringLiteral("A"));
        EXPECT_EQ(stations->data(stations->index(1), Roles::LabelRole).toString(), QStringLiteral("Слухати Beta"));
    }
}

TEST_F(WidgetPlayerTest, ButtonsSendThroughTheFolderWhileTheProgramRunsAndStartItOtherwise)
{
    write(running(State::playing, "a"));
    WidgetPlayer player(options());
    player.togglePlayback();
    EXPECT_EQ(m_announced, 1);
    EXPECT_EQ(commandFiles().size(), 1);
    // The expected state shows at once.
    EXPECT_EQ(player.entry().snapshot.state, State::paused);
    EXPECT_EQ(player.playLabel(), QStringLiteral("Слухати"));
    player.playStation(QStringLiteral("b"));
    EXPECT_EQ(player.entry().snapshot.station->id, QStringLiteral("b"));
    player.step(true);
    EXPECT_EQ(commandFiles().size(), 3);
    EXPECT_TRUE(m_launched.isEmpty());

    // The program's last word says it quit: the buttons are links that start it.
    WidgetSnapshot quit = running(State::stopped, "a");
    quit.appRunning = false;
    write(quit);
    player.reload();
    player.playStation(QStringLiteral("b"));
    player.step(false);
    ASSERT_EQ(m_launched.size(), 2);
    EXPECT_EQ(m_launched.at(0).toString(), QStringLiteral("velumora://play?station=b"));
    EXPECT_EQ(m_launched.at(1).toString(), QStringLiteral("velumora://previous"));
    EXPECT_EQ(commandFiles().size(), 3);
}

TEST_F(WidgetPlayerTest, ASnapshotLeftByAProgramThatIsGoneShowsStoppedAndItsButtonsStartWhatTheyShow)
{
    // A crash leaves the last snapshot saying it runs and plays; the bus says the program is gone.
    WidgetSnapshot crashed = running(State::playing, "a");
    crashed.title = QStringLiteral("Song");
    crashed.isRecording = true;
    write(crashed);
    m_programRunning = false;
    WidgetPlayer player(options());
    EXPECT_FALSE(player.appRunning());
    EXPECT_FALSE(player.active());
    EXPECT_FALSE(player.isRecording());
    EXPECT_EQ(player.playLabel(), QStringLiteral("Слухати"));
    EXPECT_EQ(player.title(), QStringLiteral("Current name"));
    // Play/pause plays the station shown, not whatever a fresh program would choose.
    player.togglePlayback();
    ASSERT_EQ(m_launched.size(), 1);
    EXPECT_EQ(m_launched.first().toString(), QStringLiteral("velumora://play?station=a"));
    EXPECT_EQ(m_announced, 0);
    EXPECT_TRUE(commandFiles().isEmpty());

    // The program comes back: the same file is believed again.
    m_programRunning = true;
    player.reload();
    EXPECT_TRUE(player.appRunning());
    EXPECT_TRUE(player.active());
}

TEST_F(WidgetPlayerTest, AStartForPlayPauseAsksForWhatTheButtonShowed)
{
    // What the snapshot showed when the tap was made, with the program gone by then.
    const struct {
        const char *name;
        std::optional<WidgetSnapshot> shown;
        const char *address; // empty: started with no address
    } cases[] = {
        {"on air", running(State::playing, "a"), ""},
        {"connecting", running(State::connecting, "a"), ""},
        {"paused", running(State::paused, "b"), "velumora://play?station=b"},
        {"failed", running(State::failed, "b"), "velumora://play?station=b"},
        {"no station", running(State::stopped, nullptr), "velumora://toggle"},
        {"nothing shown", std::nullopt, "velumora://toggle"},
    };
    const CommandSender::Desktop gone{m_container.path(), [] { return false; }, [this] { return ++m_announced, true; },
                                      [this](const QUrl &url) { return m_launched.append(url), true; }};
    for (const auto &c : cases) {
        m_launched.clear();
        EXPECT_EQ(CommandSender::send(WidgetIntent::togglePlayback(), gone, c.shown), CommandSender::Delivery::launched)
            << c.name;
        ASSERT_EQ(m_launched.size(), 1) << c.name;
        EXPECT_EQ(m_launched.first().toString(), QString::fromUtf8(c.address)) << c.name;
    }
    // Stepping and a station's tap keep their own address whatever is shown.
    m_launched.clear();
    CommandSender::send(WidgetIntent::stepStation(true), gone, running(State::paused, "a"));
    CommandSender::send(WidgetIntent::playStation(QStringLiteral("b")), gone, running(State::playing, "a"));
    EXPECT_EQ(m_launched, (QList<QUrl>{QUrl(QStringLiteral("velumora://next")), QUrl(QStringLiteral("velumora://play?station=b"))}));
    EXPECT_EQ(m_announced, 0);
}

TEST_F(WidgetPlayerTest, APreviewShowsTheSampleAndSendsNothing)
{
    WidgetPlayer player(options(true));
    EXPECT_EQ(player.entry().snapshot, PlayerEntry::sampleSnapshot());
    player.togglePlayback();
    player.playStation(QStringLiteral("aurora"));
    EXPECT_EQ(m_announced, 0);
    EXPECT_TRUE(m_launched.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(WidgetPlayerTest, ANewSnapshotFromTheProgramIsShownWithoutAsking)
{
    WidgetPlayer player(options());
    EXPECT_FALSE(player.hasStation());
    QSignalSpy changed(&player, &WidgetPlayer::changed);
    // The folder does not exist yet: the container is watched until it does.
    write(running(State::playing, "a"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.hasStation(); }, 5000));
    WidgetSnapshot next = running(State::playing, "b");
    next.title = QStringLiteral("New song");
    write(next);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.title() == QStringLiteral("New song"); }, 5000));
    EXPECT_GE(changed.size(), 2);
}

TEST(WidgetPlacement, SizeAndPositionAreKeptAndUnknownSizesRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Widget.conf"));
    {
        WidgetPlacement placement(std::make_unique<QSettings>(file, QSettings::IniFormat));
        EXPECT_EQ(placement.size(), QStringLiteral("medium"));
        EXPECT_FALSE(placement.hasPosition());
        placement.setSize(QStringLiteral("large"));
        placement.setSize(QStringLiteral("huge"));
        placement.rememberPosition(40, 60);
        EXPECT_EQ(placement.size(), QStringLiteral("large"));
    }
    WidgetPlacement again(std::make_unique<QSettings>(file, QSettings::IniFormat));
    EXPECT_EQ(again.size(), QStringLiteral("large"));
    EXPECT_EQ(again.position(), QPoint(40, 60));
    EXPECT_EQ(again.pixels(QStringLiteral("small")).toSize(), QSize(170, 170));
    EXPECT_GT(again.pixels(QStringLiteral("large")).toSize().height(), again.pixels(QStringLiteral("medium")).toSize().height());
}

} // namespace

namespace {

TEST(WidgetAutostart, TheEntryNamesTheWidgetsOwnPathAsOneQuotedArgument)
{
    QTemporaryDir folder;
    const struct {
        const char *path;
        const char *exec;
    } cases[] = {
        {"/usr/bin/velumora-widget", R"("/usr/bin/velumora-widget")"},
        {"/home/a b/Velumora/velumora-widget", R"("/home/a b/Velumora/velumora-widget")"},
        // Quotes, a dollar, a backtick and a backslash escaped; a percent sign is no field code.
        {R"(/opt/x"$`\%u/velumora-widget)", R"("/opt/x\\"\\$\\`\\\\%%u/velumora-widget")"},
    };
    for (const auto &c : cases) {
        WidgetAutostart autostart(folder.path(), QString::fromUtf8(c.path));
        autostart.setEnabled(true);
        QFile entry(autostart.entryPath());
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << c.path;
        const QList<QByteArray> lines = entry.readAll().split('\n');
        EXPECT_TRUE(lines.contains(QByteArray("Exec=") + c.exec)) << c.path;
        entry.close();
        autostart.setEnabled(false);
    }
}

} // namespace
