// The desktop's media controls against real MPRIS clients on a private session bus: playerctl
// reads what plays (from a real Icecast mount through the real engine) and sends the commands;
// calls with bad arguments come over the bus as any client could send them.

#include "Support/DBusSession.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/Adapters/RadioEnginePlayback.h"
#include "Velumora/Audio/RadioEngine.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Sound.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/ModelFakes.h"
#include "Velumora/Model/Services/NotificationPictures.h"
#include "Velumora/System/MprisNowPlaying.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusInterface>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QDBusObjectPath>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>

namespace {

// Puts a whole model's media controls on a private session bus and checks them from outside,
// through playerctl, gdbus and hand-built D-Bus calls. Commands travel from the bus through the
// controls to the model, and the model's state travels back as properties. The controls answer on
// the test's own thread, so whatever waits for a client must keep Qt events running; a plain
// blocking wait would stall the reply it waits for. The first test uses a real stream and engine,
// while the others use a fake engine and report its status themselves where they need one.
constexpr int patience = 20000; // ms for anything that involves the real servers

// playerctl's answer, run while Qt events flow (the controls answer on this thread).
struct Answer {
    // Minus one marks a run that did not end normally, so it cannot be taken for playerctl's own
    // success code of 0.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs one command to its end and returns the trimmed output. No bus address is passed, so the
// child finds the bus through the environment it inherits from this process.
Answer playerctl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), QStringLiteral("velumora")} + arguments);
    // waitForFinished() would block this thread, and with it the controls that playerctl is
    // asking. start() has already moved the state off NotRunning, so the wait does not end at
    // once.
    PeerTools::waitFor([&] { return process.state() == QProcess::NotRunning; }, patience);
    if (process.state() != QProcess::NotRunning) {
        // Out of patience: the process is killed and then waited for, which makes its exit status
        // a crash and the returned code -1.
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed(), QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

// The station carries its own stream address, so it can be played although the model's catalog is
// empty.
Station ownStation(const QString &id, const QString &name, const QUrl &stream)
{
    Station station;
    station.id = id;
    station.name = name;
    station.streams = {stream};
    return station;
}

// Holds what outlives a test's model: the bus, the temporary folders and the log. The model is a
// local of each test body, so it is gone before the bus and the folders are.
class MprisBusTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(DBusSession::programs() + QStringList{QStringLiteral("playerctl")});
        // The bus has to run before makeModel() or call() asks it for a connection.
        const auto started = bus.start();
        ASSERT_TRUE(started) << started.error();
        ASSERT_TRUE(config.isValid() && runtime.isValid() && data.isValid());
        pictures = std::make_shared<NotificationPictures>(runtime.path(), QStringLiteral("art"));
        // Settings live in a temporary file, so a test neither reads nor changes the user's own.
        defaults = std::make_shared<UserDefaults>(config.filePath(QStringLiteral("settings.json")));
    }

    // The model with the media controls on the test bus.
    std::unique_ptr<AppModel> makeModel(std::shared_ptr<PlaybackEngine> engine, std::shared_ptr<LibraryStore> store = nullptr)
    {
        // The controls get three things: a connection, a function that turns an image into a
        // stored file, and a place for log lines. The picture writer is captured as a shared
        // pointer and so stays alive as long as the controls hold the function.
        auto nowPlaying = std::make_shared<MprisNowPlaying>(
            bus.connect(QStringLiteral("program")), [pictures = pictures](const QImage &image) { return pictures->write(image); },
            [this](const QString &line) { serviceLog.append(line); });
        mpris = nowPlaying.get();
        AppModel::Services services;
        services.nowPlaying = nowPlaying;
        auto model = std::make_unique<AppModel>(StationCatalog(), defaults, std::move(engine), std::move(store), std::move(services));
        // Raise has no window to show here, so the test counts the requests to open one.
        model->setOpenMainWindow([this] { ++windowsOpened; });
        return model;
    }

    // A call from another client of the bus, answered while events flow.
    QDBusMessage call(const QDBusMessage &message)
    {
        // A connection under another name than the program's, so the message arrives as one from a
        // separate client.
        QDBusConnection client = bus.connect(QStringLiteral("client"));
        // Sent without blocking, because the object that must answer lives on this same thread.
        QDBusPendingCall pending = client.asyncCall(message, patience);
        PeerTools::waitFor([&] { return pending.isFinished(); }, patience);
        // An error comes back as a message too, so callers look at its type or error name. Without
        // any answer the message is of the invalid type, which fails both kinds of check.
        return pending.reply();
    }

    // The properties a client that builds its calls from the object's description reads, with
    // blocking calls as such clients make: from a thread of its own, while this one answers.
    QVariantMap readDynamically(const QStringList &names)
    {
        // Copied before the thread starts, so the thread uses no member of the fixture.
        const QString address = bus.address();
        auto reading = std::async(std::launch::async, [address, names] {
            QVariantMap values;
            {
                // The inner block ends the interface and the connection object before
                // disconnectFromBus() below; the bus connection closes only when nothing refers to
                // it any more.
                QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("dynamic-reader"));
                // The constructor asks the object for its description with a blocking call and
                // builds its properties from the answer. That is why this cannot run on the thread
                // that serves the object.
                QDBusInterface player(QStringLiteral("org.mpris.MediaPlayer2.velumora"), QStringLiteral("/org/mpris/MediaPlayer2"),
                                      QStringLiteral("org.mpris.MediaPlayer2.Player"), connection);
                // Stored beside the properties, so a failed introspection can be told from a
                // single missing property.
                values.insert(QStringLiteral("valid"), player.isValid());
                // A name the description lacks gets no entry. The caller then reads an invalid
                // QVariant, which does not equal the value it expects.
                for (const QString &name : names)
                    if (player.metaObject()->indexOfProperty(name.toUtf8().constData()) >= 0)
                        values.insert(name, player.property(name.toUtf8().constData()));
            }
            QDBusConnection::disconnectFromBus(QStringLiteral("dynamic-reader"));
            return values;
        });
        // A wait of zero seconds only polls, so events keep flowing between the checks. The limit
        // is 80 seconds, as the thread makes several calls one after another.
        PeerTools::waitFor([&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 4 * patience);
        return reading.get();
    }

    // Takes a QVariant instead of a double, so that a test can also send a value of the wrong
    // type.
    QDBusMessage setVolume(const QVariant &value)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.velumora"),
                                                              QStringLiteral("/org/mpris/MediaPlayer2"),
                                                              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        // Set expects two strings and a variant. Without the QDBusVariant around it, the number
        // would travel as a bare double and the call would have another signature.
        message << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(value));
        return call(message);
    }

    // Declared first and so destroyed last, after the other members.
    DBusSession bus;
    QTemporaryDir config;
    QTemporaryDir runtime;
    QTemporaryDir data;
    std::shared_ptr<NotificationPictures> pictures;
    std::shared_ptr<UserDefaults> defaults;
    MprisNowPlaying *mpris = nullptr;
    // Filled by the controls' log callback and added to the failure messages of the stream test.
    QStringList serviceLog;
    int windowsOpened = 0;
};

// Follows a title along its whole way: set on the mount, read from the stream by the engine, taken
// up by the player and published on the bus, where playerctl reads it once on request and once as
// a change.
TEST_F(MprisBusTest, PlayerctlReadsTheTitleTheMountAnnouncesAndFollowsItsChange)
{
    VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + PulseServer::programs());
    IcecastServer icecast;
    PulseServer pulse{{{QStringLiteral("speakers")}}};
    const auto icecastStarted = icecast.start();
    ASSERT_TRUE(icecastStarted) << icecastStarted.error();
    const auto source = icecast.startSource(QStringLiteral("/live.mp3"));
    ASSERT_TRUE(source) << source.error();
    const auto pulseStarted = pulse.start();
    ASSERT_TRUE(pulseStarted) << pulseStarted.error();

    auto engine = std::make_shared<RadioEnginePlayback>(std::make_unique<RadioEngine>(false));
    std::unique_ptr<AppModel> model = makeModel(engine);
    const Station station = ownStation(QStringLiteral("own:peer"), QStringLiteral("Peer FM"), icecast.url(QStringLiteral("/live.mp3")));
    model->player()->play(station);
    // The text streamed into an assertion is built only when it fails, so this gathers the logs as
    // they stand at that moment.
    const auto describe = [&] { return (model->eventLog()->logLines().join(u'\n') + u'\n' + icecast.describe() + u'\n' + serviceLog.join(u'\n')).toStdString(); };
    // Playback is awaited before the title is set, so the title reaches a listener that is already
    // connected.
    ASSERT_TRUE(PeerTools::waitFor([&] { return model->player()->state() == PlaybackState::playing; }, patience)) << describe();

    // The mount announces one string. The checks below expect it split at the dash into the artist
    // and the title.
    ASSERT_TRUE(icecast.setTitle(QStringLiteral("/live.mp3"), QStringLiteral("Артист - Перша пісня")));
    // Waits for the model first: the title arrives with the stream, and the single playerctl reads
    // that follow would otherwise race it.
    ASSERT_TRUE(PeerTools::waitFor([&] { return model->player()->track() && model->player()->track()->title == QStringLiteral("Перша пісня"); }, patience))
        << describe();
    Answer title = playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")});
    EXPECT_EQ(title.out, QStringLiteral("Перша пісня")) << title.err.toStdString();
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:artist")}).out, QStringLiteral("Артист"));
    // The station's name is shown as the album, since the title and artist fields hold the song.
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:album")}).out, QStringLiteral("Peer FM"));
    EXPECT_EQ(playerctl({QStringLiteral("status")}).out, QStringLiteral("Playing"));
    // Printed as a GLib object path, in quotes.
    const QString firstId = playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:trackid")}).out.remove(u'\'');
    EXPECT_TRUE(firstId.startsWith(QLatin1String(MprisNowPlaying::trackPathPrefix))) << firstId.toStdString();
    // A live stream has no length.
    const Answer all = playerctl({QStringLiteral("metadata")});
    EXPECT_FALSE(all.out.contains(QStringLiteral("mpris:length"))) << all.out.toStdString();

    // A client that follows the changes sees the next title as it comes.
    QProcess follower;
    // Started by hand, because the playerctl() helper waits for the program's end and a following
    // one keeps running.
    follower.start(QStringLiteral("playerctl"), {QStringLiteral("-p"), QStringLiteral("velumora"), QStringLiteral("metadata"),
                                                 QStringLiteral("--follow"), QStringLiteral("xesam:title")});
    ASSERT_TRUE(follower.waitForStarted());
    ASSERT_TRUE(PeerTools::waitFor([&] { return follower.canReadLine(); }, patience));
    // The first line is the current title. Reading it off here leaves only changes for the loop
    // below.
    EXPECT_EQ(QString::fromUtf8(follower.readLine()).trimmed(), QStringLiteral("Перша пісня"));
    ASSERT_TRUE(icecast.setTitle(QStringLiteral("/live.mp3"), QStringLiteral("Artist Two - Second Song")));
    QString followed;
    PeerTools::waitFor(
        [&] {
            // Takes every line that is ready and keeps the last one, so an in-between update
            // before the expected title does no harm.
            while (follower.canReadLine())
                followed = QString::fromUtf8(follower.readLine()).trimmed();
            return followed == QStringLiteral("Second Song");
        },
        patience);
    // Ended before the checks, so the process is gone whatever they find.
    follower.kill();
    follower.waitForFinished();
    EXPECT_EQ(followed, QStringLiteral("Second Song")) << describe();
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}).out, QStringLiteral("Second Song"));
    // A new title must get a new track id, as clients use the id to tell one track from the next.
    EXPECT_NE(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:trackid")}).out, firstId);
}

// Sends each playerctl command and checks what it did to the model, not just that it was accepted.
// The steps build on each other: every command starts from the station and state the previous one
// left.
TEST_F(MprisBusTest, PlayerctlCommandsReachTheModel)
{
    auto engine = std::make_shared<FakePlaybackEngine>();
    std::unique_ptr<AppModel> model = makeModel(engine);
    const Station first = ownStation(QStringLiteral("own:first"), QStringLiteral("First FM"), QUrl(QStringLiteral("http://127.0.0.1:9/a")));
    const Station second = ownStation(QStringLiteral("own:second"), QStringLiteral("Second FM"), QUrl(QStringLiteral("http://127.0.0.1:9/b")));
    // The tree is copied, changed and set back as a whole. Two stations in a known order give next
    // and previous somewhere to go.
    Library library = model->library()->tree();
    library.add(first.id, std::nullopt, std::nullopt, first);
    library.add(second.id, std::nullopt, std::nullopt, second);
    model->library()->setTree(library);
    model->player()->play(first);
    // Reports that sound has begun, which the test does in the engine's place.
    engine->onStatus(PlaybackEngine::Status::playing);
    // No song title has been announced yet, so the station's name serves as the title.
    ASSERT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}).out, QStringLiteral("First FM"));

    Answer answer = playerctl({QStringLiteral("next")});
    EXPECT_EQ(answer.exitCode, 0) << answer.err.toStdString();
    // An exit code of 0 only says that playerctl was content, so the change of station is awaited
    // in the model. There may be no current station at some moment, hence the check before its id
    // is read.
    ASSERT_TRUE(PeerTools::waitFor([&] { return model->player()->currentStation() && model->player()->currentStation()->id == second.id; }, patience));
    EXPECT_FALSE(model->eventLog()->logLines().filter(QStringLiteral("Station: Second FM")).isEmpty());
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}).out, QStringLiteral("Second FM"));

    answer = playerctl({QStringLiteral("previous")});
    ASSERT_TRUE(PeerTools::waitFor([&] { return model->player()->currentStation() && model->player()->currentStation()->id == first.id; }, patience));

    answer = playerctl({QStringLiteral("play-pause")});
    EXPECT_EQ(answer.exitCode, 0) << answer.err.toStdString();
    ASSERT_TRUE(PeerTools::waitFor([&] { return model->player()->state() == PlaybackState::paused; }, patience));
    EXPECT_FALSE(model->eventLog()->logLines().filter(QStringLiteral("Paused")).isEmpty());
    EXPECT_EQ(playerctl({QStringLiteral("status")}).out, QStringLiteral("Paused"));
    // Pause while paused does nothing; play resumes.
    playerctl({QStringLiteral("pause")});
    // Guards against Pause being handled as a toggle, which would start playback again here.
    EXPECT_EQ(model->player()->state(), PlaybackState::paused);
    playerctl({QStringLiteral("play")});
    // Only an active state is asked for, not playing, because the test does not report a new
    // engine status after the resume.
    ASSERT_TRUE(PeerTools::waitFor([&] { return model->player()->state().isActive(); }, patience));
    playerctl({QStringLiteral("stop")});
    // Stop ends in the paused state, the same as Pause, and not in the stopped one.
    ASSERT_TRUE(PeerTools::waitFor([&] { return model->player()->state() == PlaybackState::paused; }, patience));

    answer = playerctl({QStringLiteral("volume"), QStringLiteral("0.3")});
    EXPECT_EQ(answer.exitCode, 0) << answer.err.toStdString();
    // Compared with a small tolerance, as 0.3 has no exact binary form and may be converted on the
    // way.
    ASSERT_TRUE(PeerTools::waitFor([&] { return std::abs(model->sound()->volume() - 0.3) < 1e-9; }, patience)) << model->sound()->volume();
    // The model's own change is shown.
    model->sound()->setVolume(0.55);
    // The printed text is parsed as a number, so the count of decimals playerctl writes does not
    // matter.
    EXPECT_EQ(playerctl({QStringLiteral("volume")}).out.toDouble(), 0.55);
}

// Wrong values, types and targets must end in a clamped value, a harmless reply or a D-Bus error,
// and none of them may start playback. Raise is checked last.
TEST_F(MprisBusTest, CallsWithBadArgumentsAreCheckedAndRaiseShowsTheWindow)
{
    auto engine = std::make_shared<FakePlaybackEngine>();
    std::unique_ptr<AppModel> model = makeModel(engine);
    // Starts at a volume none of the cases expects, so a first call without effect would be
    // noticed.
    model->sound()->setVolume(0.5);

    struct VolumeCase {
        const char *name;
        QVariant value;
        bool accepted;
        double expected;
    };
    // The order matters, because a refused value must leave the volume of the case before it. 5.0
    // gives 1.0, then -2.0 gives 0.0, and the two refused ones stay at that 0.0. NaN needs its own
    // refusal: comparisons with it are false, so range checks alone let it through.
    const QList<VolumeCase> cases = {
        {"above one is clamped", QVariant(5.0), true, 1.0},
        {"below zero is clamped", QVariant(-2.0), true, 0.0},
        {"a number that is no number is refused", QVariant(std::numeric_limits<double>::quiet_NaN()), false, 0.0},
        {"a text is refused", QVariant(QStringLiteral("loud")), false, 0.0},
    };
    for (const VolumeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QDBusMessage reply = setVolume(c.value);
        EXPECT_EQ(reply.type() == QDBusMessage::ReplyMessage, c.accepted) << reply.errorMessage().toStdString();
        // A refused value changes nothing that could be awaited, so a late change gets a moment to
        // show itself.
        QTest::qWait(50);
        EXPECT_DOUBLE_EQ(model->sound()->volume(), c.expected);
    }

    // Read-only properties, unknown methods and a position for a track not playing.
    QDBusMessage readOnly = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.velumora"), QStringLiteral("/org/mpris/MediaPlayer2"),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    readOnly << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("PlaybackStatus")
             << QVariant::fromValue(QDBusVariant(QStringLiteral("Playing")));
    // The property exists but cannot be written, and D-Bus has an error name of its own for that.
    EXPECT_EQ(call(readOnly).errorName(), QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"));
    QDBusMessage position = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.velumora"), QStringLiteral("/org/mpris/MediaPlayer2"),
                                                           QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("SetPosition"));
    // The offset is in microseconds, so this asks for one second. The cast matters: the method
    // takes a 64-bit integer, and a plain int would be refused for its type. The track is not the
    // current one, so the call is answered and ignored.
    position << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/velumora/Velumora/track/999"))) << qlonglong(1000000);
    EXPECT_EQ(call(position).type(), QDBusMessage::ReplyMessage);
    QDBusMessage wrongArguments = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.velumora"), QStringLiteral("/org/mpris/MediaPlayer2"),
                                                                 QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("SetPosition"));
    // One string where an object path and a number belong, so both the type and the count are
    // wrong.
    wrongArguments << QStringLiteral("not a path");
    EXPECT_EQ(call(wrongArguments).errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    // Nothing sent so far has moved the player, not even the attempt to write a playing status.
    EXPECT_EQ(model->player()->state(), PlaybackState::stopped);

    // Stopped with no station: nothing playing is shown.
    EXPECT_EQ(playerctl({QStringLiteral("status")}).out, QStringLiteral("Stopped"));

    // Raise belongs to the root interface, not to the Player interface used above.
    QDBusMessage raise = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.velumora"), QStringLiteral("/org/mpris/MediaPlayer2"),
                                                        QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"));
    EXPECT_EQ(call(raise).type(), QDBusMessage::ReplyMessage);
    // The reply does not prove that the window was asked for, so the counter is awaited as well.
    ASSERT_TRUE(PeerTools::waitFor([&] { return windowsOpened == 1; }, patience));
}

// Checks the description the object gives of itself, first as gdbus prints it and then by use,
// with a client that knows only what the description says.
TEST_F(MprisBusTest, TheObjectDescribesItselfAndDynamicClientsReadIt)
{
    VELUMORA_SKIP_WITHOUT(QStringList{QStringLiteral("gdbus")});
    auto engine = std::make_shared<FakePlaybackEngine>();
    std::unique_ptr<AppModel> model = makeModel(engine);
    // Shows that the service already answers on the bus before gdbus is started.
    ASSERT_EQ(playerctl({QStringLiteral("status")}).out, QStringLiteral("Stopped"));

    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), {QStringLiteral("introspect"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                          QStringLiteral("org.mpris.MediaPlayer2.velumora"), QStringLiteral("--object-path"),
                                          QStringLiteral("/org/mpris/MediaPlayer2")});
    // Introspection is answered by this thread too, so events must run while gdbus waits.
    ASSERT_TRUE(PeerTools::waitFor([&] { return gdbus.state() == QProcess::NotRunning; }, patience));
    const QString described = QString::fromUtf8(gdbus.readAllStandardOutput());
    EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
    // These are pieces of gdbus's own layout: access, type signature, name. In the signatures s is
    // a string, d a double and a{sv} a map from strings to variants.
    for (const char *part : {"interface org.mpris.MediaPlayer2 {", "interface org.mpris.MediaPlayer2.Player {",
                             "interface org.freedesktop.DBus.Properties {", "PlayPause();", "readonly s PlaybackStatus",
                             "readwrite d Volume", "readwrite d Rate", "readonly a{sv} Metadata"})
        EXPECT_TRUE(described.contains(QLatin1String(part))) << part << "\n" << described.toStdString();

    // A client that builds its calls from that description reads a property as any would.
    const QVariantMap read = readDynamically({QStringLiteral("PlaybackStatus"), QStringLiteral("CanPause")});
    EXPECT_TRUE(read.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(read.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    // Pausing is offered even with nothing playing. A missing property would give an invalid
    // QVariant and fail here.
    EXPECT_EQ(read.value(QStringLiteral("CanPause")), QVariant(true));
}

// A live stream has one speed, so other rates are accepted without effect. Zero is the exception:
// it acts as Pause, and the published rate still reads 1.0 afterwards.
TEST_F(MprisBusTest, TheRateStaysOneAndARateOfZeroPauses)
{
    auto engine = std::make_shared<FakePlaybackEngine>();
    std::unique_ptr<AppModel> model = makeModel(engine);
    const Station station = ownStation(QStringLiteral("own:rate"), QStringLiteral("Rate FM"), QUrl(QStringLiteral("http://127.0.0.1:9/a")));
    model->player()->play(station);
    engine->onStatus(PlaybackEngine::Status::playing);
    ASSERT_TRUE(PeerTools::waitFor([&] { return playerctl({QStringLiteral("status")}).out == u"Playing"; }, patience));

    // The same call as setVolume() makes, for the Rate property.
    const auto setRate = [&](const QVariant &value) {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.velumora"),
                                                              QStringLiteral("/org/mpris/MediaPlayer2"),
                                                              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        message << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Rate") << QVariant::fromValue(QDBusVariant(value));
        return call(message);
    };
    // All cases share one model, so zero comes last: it leaves the player paused, while the two
    // before it expect it to be playing still.
    const struct {
        const char *name;
        QVariant rate;
        bool accepted;
        PlaybackState after;
    } cases[] = {
        {"a faster rate is ignored", QVariant(2.0), true, PlaybackState::playing},
        {"a text is refused", QVariant(QStringLiteral("fast")), false, PlaybackState::playing},
        {"zero pauses", QVariant(0.0), true, PlaybackState::paused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QDBusMessage reply = setRate(c.rate);
        EXPECT_EQ(reply.type() == QDBusMessage::ReplyMessage, c.accepted) << reply.errorMessage().toStdString();
        // For the first two cases this holds at once, so it proves little by itself. The pause and
        // second check after it catch a change that comes late.
        EXPECT_TRUE(PeerTools::waitFor([&] { return model->player()->state() == c.after; }, patience));
        QTest::qWait(50);
        EXPECT_EQ(model->player()->state(), c.after);
    }
    // Read after 2.0 and 0.0 were sent, so neither may have been stored. Equal limits of 1.0 tell
    // clients that the speed cannot be changed.
    const QVariantMap rates = readDynamically({QStringLiteral("Rate"), QStringLiteral("MinimumRate"), QStringLiteral("MaximumRate")});
    for (const char *name : {"Rate", "MinimumRate", "MaximumRate"})
        EXPECT_EQ(rates.value(QLatin1String(name)), QVariant(1.0)) << name;
}

// Traces a station's own picture from the library to the file that the published address names,
// and checks where the file lies, who may read it and its format.
TEST_F(MprisBusTest, ThePictureIsAPrivateFileOfTheStationsOwnPicture)
{
    auto engine = std::make_shared<FakePlaybackEngine>();
    // Unlike the other tests, this one gives the model a store, so that the library has a folder
    // of its own to work with.
    auto store = std::make_shared<LibraryStore>(data.path());
    std::unique_ptr<AppModel> model = makeModel(engine, store);
    const Station station = ownStation(QStringLiteral("own:pictured"), QStringLiteral("Pictured FM"), QUrl(QStringLiteral("http://127.0.0.1:9/a")));
    Library library = model->library()->tree();
    library.add(station.id, std::nullopt, std::nullopt, station);
    model->library()->setTree(library);
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // Set before play(), so the picture is there when the station's metadata is first published.
    model->library()->setArtwork(picture, station);
    model->player()->play(station);

    const QString art = playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:artUrl")}).out;
    const QUrl url(art);
    // The checks below need a path on disk, so the test stops here if the address is empty or not
    // a file.
    ASSERT_TRUE(url.isLocalFile()) << art.toStdString();
    const QFileInfo file(url.toLocalFile());
    EXPECT_TRUE(file.exists());
    // The picture service was given the runtime folder and the name "art"; it puts its own
    // "velumora" folder between them.
    EXPECT_EQ(file.absolutePath(), QDir(runtime.path()).filePath(QStringLiteral("velumora/art")));
    // Only this user can read it.
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // The picture was handed over as an image in memory, so the PNG encoding is the service's
    // work.
    EXPECT_EQ(QImageReader(file.absoluteFilePath()).format(), QByteArray("png"));
}

} // namespace
