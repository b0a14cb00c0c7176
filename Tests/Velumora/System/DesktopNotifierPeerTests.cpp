// The notifications against a stand-in notification server on a private session bus: what the
// server receives (replacement by id, the escaped body, the actions) and what its answers reach.

#include "Support/DBusSession.h"
#include "Support/FakeNotificationServer.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Sound.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/ModelFakes.h"
#include "Velumora/System/DesktopNotifier.h"
#include "VelumoraCore/Localization.h"

#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The upper bound handed to the waits below. Checks that nothing arrives use a fixed qWait
// instead, because an absence gives no condition to wait for.
constexpr int patience = 10000;

// Stations made here differ by name alone: the id and the loopback stream address are the same for
// each.
Station stationNamed(const QString &name)
{
    Station station;
    station.id = QStringLiteral("own:test");
    station.name = name;
    station.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/live"))};
    return station;
}

// Passing std::nullopt as the artist makes a title without one, which leaves the station alone in
// the notification's body.
TrackInfo trackOf(std::optional<QString> artist, const QString &title)
{
    TrackInfo track;
    track.artist = std::move(artist);
    track.title = title;
    return track;
}

// The bus is started for each test but the server is not: a test calls startServer() itself, so a
// notifier can also be watched while no server exists. The server is declared after the bus and is
// therefore destroyed before it.
class DesktopNotifierPeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(DBusSession::programs());
        const auto started = bus.start();
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // without a bus.
        ASSERT_TRUE(started) << started.error();
    }

    // The server, started with these capabilities.
    void startServer(const QStringList &capabilities = {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")})
    {
        server = std::make_unique<FakeNotificationServer>(bus.connect(QStringLiteral("notifications")));
        server->capabilities = capabilities;
        // A failed ASSERT returns from this helper only. The calling test still runs on, with the
        // failure already recorded.
        ASSERT_TRUE(server->start());
    }

    // Counts everything the current server has received since it was made, not what is new since
    // the last call: after two titles, the third is waited for with 3. More than the count also
    // passes, so a test that needs an exact number checks the size itself.
    bool waitForNotifications(qsizetype count)
    {
        return PeerTools::waitFor([&] { return server->received().size() >= count; }, patience);
    }

    DBusSession bus;
    std::unique_ptr<FakeNotificationServer> server;
};

// Follows the id through a replacement and a withdrawal. The first title goes out with replacesId
// 0, which the protocol reads as a new notification. The second must carry the id the server gave
// the first, and that id is known only from the server's answer, although both titles are posted
// without waiting for it.
TEST_F(DesktopNotifierPeerTest, EachTitleReplacesTheOneBeforeByItsId)
{
    startServer();
    DesktopNotifier notifier(bus.connect(QStringLiteral("program")));
    notifier.setUp();
    ASSERT_TRUE(notifier.isAllowed());
    const Station station = stationNamed(QStringLiteral("Peer FM"));
    // Posted at once, before the server has answered anything.
    notifier.postTrack(trackOf(QStringLiteral("Artist"), QStringLiteral("First")), station, std::nullopt, true);
    notifier.postTrack(trackOf(QStringLiteral("Artist"), QStringLiteral("Second")), station,
                       QStringLiteral("/run/user/1000/velumora/pictures/track 1.png"), true);
    ASSERT_TRUE(waitForNotifications(2));
    // Leaves time for a surplus notification to arrive, so that the exact size below means
    // something.
    QTest::qWait(100);
    const QList<FakeNotificationServer::Notification> &received = server->received();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].replacesId, 0U);
    EXPECT_EQ(received[0].summary, QStringLiteral("First"));
    EXPECT_EQ(received[0].body, QStringLiteral("Artist\nPeer FM"));
    EXPECT_EQ(received[1].replacesId, received[0].id);
    EXPECT_EQ(received[1].summary, QStringLiteral("Second"));
    EXPECT_EQ(received[0].appName, QStringLiteral("Velumora"));
    // The first title was posted without a picture, so the hint has to be missing rather than
    // empty.
    EXPECT_FALSE(received[0].hints.contains(QStringLiteral("image-path")));
    // The picture as a file address, which servers read.
    EXPECT_EQ(received[1].hints.value(QStringLiteral("image-path")).toString(),
              QStringLiteral("file:///run/user/1000/velumora/pictures/track%201.png"));
    EXPECT_EQ(received[1].hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.velumora.Velumora"));
    // The list alternates key and label, as the protocol lays it out. The server sends back only
    // the key, so keys are compared as fixed strings while the labels go through Localization.
    EXPECT_EQ(received[1].actions,
              (QStringList{QStringLiteral("default"), Localization::text("Показати Velumora"), QStringLiteral("save-song"),
                           Localization::text("Зберегти цю пісню")}));

    // Withdrawn: the server is asked to close it, and the next title is a new notification.
    notifier.removeTrackNotifications();
    ASSERT_TRUE(PeerTools::waitFor([&] { return server->closeRequests().contains(received[1].id); }, patience));
    notifier.postTrack(trackOf(std::nullopt, QStringLiteral("Third")), station, std::nullopt, false);
    ASSERT_TRUE(waitForNotifications(3));
    EXPECT_EQ(server->received()[2].replacesId, 0U);
    // No artist: the body is the station alone; no save button without a recorder.
    EXPECT_EQ(server->received()[2].body, QStringLiteral("Peer FM"));
    EXPECT_FALSE(server->received()[2].actions.contains(QStringLiteral("save-song")));
}

// Artist, station and title all carry markup characters, and the body must follow what the server
// says it can do. With body-markup the characters < > & and both quotes become entities, while the
// line break between artist and station stays as it is. Without it the same text arrives
// unchanged.
TEST_F(DesktopNotifierPeerTest, MarkupFromTheStreamShowsAsText)
{
    struct Case {
        const char *name;
        QStringList capabilities;
        QString expectedBody;
    };
    const QString artist = QStringLiteral("<img src=\"file:///etc/passwd\"/>");
    const QString stationName = QStringLiteral("Tom & Jerry's <b>FM</b>");
    const QList<Case> cases = {
        {"a server that renders markup gets entities",
         {QStringLiteral("actions"), QStringLiteral("body-markup")},
         QStringLiteral("&lt;img src=&quot;file:///etc/passwd&quot;/&gt;\nTom &amp; Jerry&#39;s &lt;b&gt;FM&lt;/b&gt;")},
        // Entities would show as they are there.
        {"a plain-text server gets the text", {QStringLiteral("actions")}, artist + u'\n' + stationName},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startServer(c.capabilities);
        // The first eight characters of the case names, "a server" and "a plain-", keep the two
        // connection names apart. A further case has to differ within those eight as well.
        DesktopNotifier notifier(bus.connect(QStringLiteral("program-") + QLatin1String(c.name).left(8)));
        notifier.setUp();
        const QString title = QStringLiteral("<a href=\"http://example.invalid/\">click</a>");
        notifier.postTrack(trackOf(artist, title), stationNamed(stationName), std::nullopt, true);
        ASSERT_TRUE(waitForNotifications(1));
        const FakeNotificationServer::Notification sent = server->received().first();
        EXPECT_EQ(sent.body, c.expectedBody);
        // The summary is plain text by the protocol: the title as it is.
        EXPECT_EQ(sent.summary, title);
        // The old server goes before the next round starts its own, so the two do not compete for
        // the same name on the bus. The short wait gives the release time to go through.
        server.reset();
        QTest::qWait(50);
    }
}

// The answers to be refused come first, while both records are still empty, so anything in them
// would be a wrong acceptance. The same two actions with the right id follow and show that the
// notifier was listening.
TEST_F(DesktopNotifierPeerTest, OnlyAnswersToOurOwnNotificationsFromTheServerAreTaken)
{
    startServer();
    DesktopNotifier notifier(bus.connect(QStringLiteral("program")));
    QStringList saved;
    int opened = 0;
    notifier.onSaveSong = [&](const QString &display) { saved.append(display); };
    notifier.onOpen = [&] { ++opened; };
    notifier.setUp();
    notifier.postTrack(trackOf(QStringLiteral("Artist"), QStringLiteral("Song")), stationNamed(QStringLiteral("Peer FM")), std::nullopt, true);
    ASSERT_TRUE(waitForNotifications(1));
    const quint32 id = server->received().first().id;

    // Another client on the bus sends the same signal: not the server, not taken.
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
    // The signal carries the real id and a real action key, so its sender is the only thing that
    // tells it apart from a genuine answer.
    QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    forged << id << QStringLiteral("save-song");
    ASSERT_TRUE(stranger.send(forged));
    // An action of someone else's notification.
    server->invoke(id + 100, QStringLiteral("save-song"));
    server->invoke(id + 100, QStringLiteral("default"));
    QTest::qWait(300);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(opened, 0);

    server->invoke(id, QStringLiteral("save-song"));
    ASSERT_TRUE(PeerTools::waitFor([&] { return !saved.isEmpty(); }, patience));
    // The handler gets artist and title joined by a dash, without the station that the body shows.
    EXPECT_EQ(saved, QStringList{QStringLiteral("Artist — Song")});
    server->invoke(id, QStringLiteral("default"));
    ASSERT_TRUE(PeerTools::waitFor([&] { return opened == 1; }, patience));
}

// A title posted while no server exists is dropped, not kept for later. The notifier notices the
// server by itself: neither setUp() nor refresh() is called again.
TEST_F(DesktopNotifierPeerTest, WithoutAServerNothingIsAllowedOrSent)
{
    DesktopNotifier notifier(bus.connect(QStringLiteral("program")));
    notifier.setUp();
    EXPECT_FALSE(notifier.isAllowed());
    notifier.postTrack(trackOf(std::nullopt, QStringLiteral("Song")), stationNamed(QStringLiteral("Peer FM")), std::nullopt, true);
    // A server that comes later is seen, and allows.
    startServer();
    ASSERT_TRUE(PeerTools::waitFor([&] { return notifier.isAllowed(); }, patience));
    // A title that had been held back would go out once the server is there, so the list is read
    // only after a pause.
    QTest::qWait(200);
    EXPECT_TRUE(server->received().isEmpty());
}

// Takes the whole way from the button to the recorder. The test sets no callback on the notifier
// and does not set it up, so the model has to do whatever the action needs to get through.
TEST_F(DesktopNotifierPeerTest, TheSaveActionReachesTheModel)
{
    startServer();
    auto notifier = std::make_shared<DesktopNotifier>(bus.connect(QStringLiteral("program")));
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    auto defaults = std::make_shared<UserDefaults>(config.filePath(QStringLiteral("settings.json")));
    auto engine = std::make_shared<FakePlaybackEngine>();
    auto recorder = std::make_shared<FakeRecorder>();
    AppModel::Services services;
    services.notifier = notifier;
    // Scheduled recordings get a plain Recorder of their own, so a song in the fake can only have
    // come through the ordinary one. The lambda holds a shared pointer, which lets the test read
    // the same fake afterwards.
    services.makeRecorder = [recorder](bool scheduled) -> std::shared_ptr<Recorder> {
        if (scheduled)
            return std::make_shared<Recorder>();
        return recorder;
    };
    AppModel model(StationCatalog(), defaults, engine, nullptr, std::move(services));
    const Station station = stationNamed(QStringLiteral("Peer FM"));
    model.player()->play(station);
    // The title has to come in before the post below, which dereferences player()->track().
    engine->onTrack(trackOf(QStringLiteral("Artist"), QStringLiteral("Song")));
    // The model's own decision to notify depends on the window; post as it does.
    model.notifier().postTrack(*model.player()->track(), station, std::nullopt, true);
    ASSERT_TRUE(waitForNotifications(1));
    server->invoke(server->received().last().id, QStringLiteral("save-song"));
    // The notification's button saves the song on air through the model's recorder.
    ASSERT_TRUE(PeerTools::waitFor([&] { return recorder->songs.size() == 1; }, patience))
        << model.eventLog()->logLines().join(u'\n').toStdString();
}

} // namespace

namespace {

// The permission the settings show: allowed while a server owns the name, unavailable while none
// does; each change is announced once, and a refresh reads it anew.
TEST_F(DesktopNotifierPeerTest, ThePermissionFollowsTheServerComingAndGoing)
{
    DesktopNotifier notifier(bus.connect(QStringLiteral("program")), std::nullopt);
    int announced = 0;
    QObject::connect(&notifier, &Notifier::permissionChanged, [&] { ++announced; });
    EXPECT_EQ(notifier.permission(), Notifier::Permission::unavailable) << "nothing is known before the first look";
    notifier.setUp();
    EXPECT_EQ(notifier.permission(), Notifier::Permission::unavailable);
    // The first look finds what was assumed before it, so there is no change to announce.
    EXPECT_EQ(announced, 0);

    startServer();
    notifier.refresh();
    ASSERT_TRUE(PeerTools::waitFor([&] { return notifier.permission() == Notifier::Permission::allowed; }, patience));
    // The server's arrival and the refresh may both find the new permission. The pause gives a
    // second announcement time to show before the count is read.
    QTest::qWait(100);
    EXPECT_EQ(announced, 1);
    notifier.refresh();
    QTest::qWait(100);
    EXPECT_EQ(announced, 1) << "a refresh that finds the same says nothing";

    server.reset();
    notifier.refresh();
    ASSERT_TRUE(PeerTools::waitFor([&] { return notifier.permission() == Notifier::Permission::unavailable; }, patience));
    EXPECT_FALSE(notifier.isAllowed());
    // The count goes 0 after setUp(), 1 when the server comes, still 1 after the repeated refresh,
    // and 2 when the server has gone.
    EXPECT_EQ(announced, 2);
    // There is nothing to ask on this desktop: a request reads the permission again.
    startServer();
    notifier.request();
    ASSERT_TRUE(PeerTools::waitFor([&] { return notifier.permission() == Notifier::Permission::allowed; }, patience));
}

// The desktop's settings program runs with its fixed arguments as they are: no shell reads them.
TEST_F(DesktopNotifierPeerTest, TheSettingsProgramStartsWithItsFixedArguments)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("settings-program"));
    {
        // The inner block closes the file before it is run: what was written is then flushed, and
        // Linux refuses to execute a file that is still open for writing.
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes each argument it gets on a line of its own, into a file named after
        // itself with ".arguments" added.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.arguments\"\n");
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString planted = folder.filePath(QStringLiteral("planted"));
    // Read by a shell, the second argument would end the command and create the planted file.
    // Passed as it is, it is just one more line in the script's output.
    const QStringList arguments{QStringLiteral("notifications"), QStringLiteral("; touch ") + planted};

    // Without a command there is nothing to open, and the call has to return quietly.
    DesktopNotifier without(bus.connect(QStringLiteral("program")), std::nullopt);
    EXPECT_FALSE(without.canOpenSystemSettings());
    without.openSystemSettings();

    DesktopNotifier notifier(bus.connect(QStringLiteral("program")), SettingsProgram::Command{program, arguments});
    EXPECT_TRUE(notifier.canOpenSystemSettings());
    notifier.openSystemSettings();
    QFile written(program + QStringLiteral(".arguments"));
    // The shell creates the file empty before printf writes to it, so its existence alone is not
    // enough.
    ASSERT_TRUE(PeerTools::waitFor([&] { return written.exists() && written.size() > 0; }, patience));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // printf repeats its format for each argument, so the last line ends with a newline too, which
    // join() does not add.
    EXPECT_EQ(QString::fromUtf8(written.readAll()), arguments.join(u'\n') + u'\n');
    EXPECT_FALSE(QFile::exists(planted));
}

} // namespace
