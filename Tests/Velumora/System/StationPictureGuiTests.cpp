// The station's picture as the desktop gets it, drawn as the program sets it up: the media
// controls' picture of a station that has neither a picture of its own nor a logo, as playerctl
// reads it (the station's generated tile); and the picture each title notification carries to a
// stand-in notification server when the title changes on a station playing from a loopback
// Icecast, for a station without a logo and for one with the listener's own picture.

#include "Support/DBusSession.h"
#include "Support/IcecastServer.h"
#include "Support/PulseServer.h"
#include "Support/FakeNotificationServer.h"
#include "Support/PeerTools.h"
#include "Velumora/App/Adapters/RadioEnginePlayback.h"
#include "Velumora/App/Adapters/StationPictureRenderer.h"
#include "Velumora/Audio/RadioEngine.h"
#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/ModelFakes.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/Services/NotificationPictures.h"
#include "Velumora/System/DesktopNotifier.h"
#include "Velumora/System/MprisNowPlaying.h"
#include "Velumora/Views/ArtworkRenderer.h"
#include "Platform/UserDefaults.h"

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The longest wait for another process, in milliseconds. The waits end as soon as their condition
// holds.
constexpr int patience = 20000;

// Follows the picture along its whole way: playing the station makes the model render it, the
// picture is written to a file, and playerctl reads that file's address over the bus.
TEST(MprisPicture, AStationWithoutPictureOrLogoShowsItsGeneratedTile)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs() + QStringList{QStringLiteral("playerctl")});
    DBusSession bus;
    const auto started = bus.start();
    ASSERT_TRUE(started) << started.error();
    QTemporaryDir config;
    QTemporaryDir runtime;
    // Shared with the writing function below, which holds its own reference and so keeps the
    // directory's writer alive as long as the media controls need it.
    auto pictures = std::make_shared<NotificationPictures>(runtime.path(), QStringLiteral("art"));
    auto nowPlaying = std::make_shared<MprisNowPlaying>(
        bus.connect(QStringLiteral("program")), [pictures](const QImage &image) { return pictures->write(image); },
        [](const QString &) {});
    AppModel::Services services;
    services.nowPlaying = nowPlaying;
    // The fake engine opens no stream, so the station's address needs no server behind it.
    AppModel model(StationCatalog(), std::make_shared<UserDefaults>(config.filePath(QStringLiteral("settings.json"))),
                   std::make_shared<FakePlaybackEngine>(), nullptr, std::move(services));
    // As the program sets it up.
    model.trackFlow()->setStationPicture(
        [&model](const Station &station, int size) { return StationPictureRenderer::render(model, station, size); });
    // Neither a logo nor a picture of its own is given, which leaves the generated tile as the
    // only picture.
    Station station;
    station.id = QStringLiteral("own:plain");
    station.name = QStringLiteral("Plain FM");
    station.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/a"))};
    model.player()->play(station);

    QProcess playerctl;
    playerctl.start(QStringLiteral("playerctl"), {QStringLiteral("-p"), QStringLiteral("velumora"), QStringLiteral("metadata"),
                                                  QStringLiteral("mpris:artUrl")});
    // Polls instead of blocking in waitForFinished(): playerctl waits for an answer from objects
    // that live in this thread. QProcess is in its starting state right after start(), so the
    // condition cannot hold too early. If the program cannot be started, the output is empty and
    // the next ASSERT stops the test.
    ASSERT_TRUE(PeerTools::waitFor([&] { return playerctl.state() == QProcess::NotRunning; }, patience));
    // playerctl ends its output with a line break, which must not become part of the address.
    const QString art = QString::fromUtf8(playerctl.readAllStandardOutput()).trimmed();
    const QUrl url(art);
    ASSERT_TRUE(url.isLocalFile()) << art.toStdString();
    QImageReader reader(url.toLocalFile());
    EXPECT_EQ(reader.format(), QByteArray("png"));
    // 300 points a side, drawn at twice that.
    EXPECT_EQ(reader.size(), QSize(600, 600));
    // The format and the size are asked first, from the file's header; the pixels are decoded only
    // here.
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull());
    // The tile's gradient, not an empty square.
    EXPECT_NE(picture.pixelColor(10, 10), picture.pixelColor(590, 590));
    // The middle has to be painted; a transparent picture would have alpha 0.
    EXPECT_GT(picture.pixelColor(300, 300).alpha(), 0);
}

// Runs a real engine against a loopback Icecast and sound server, changes the stream's title and
// examines the picture of the notification that follows, twice for each of two stations.
TEST(NotificationPicture, EachTitleNotificationCarriesTheStationsPicture)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs() + IcecastServer::programs() + PulseServer::programs());
    IcecastServer icecast;
    const auto icecastStarted = icecast.start();
    ASSERT_TRUE(icecastStarted) << icecastStarted.error();
    // Both sources are up before anything plays, so the second station can be started without
    // further setup.
    for (const QString &mount : {QStringLiteral("/plain.mp3"), QStringLiteral("/pictured.mp3")}) {
        const auto source = icecast.startSource(mount);
        ASSERT_TRUE(source) << source.error();
    }
    PulseServer pulse{{{QStringLiteral("speakers")}}};
    const auto pulseStarted = pulse.start();
    ASSERT_TRUE(pulseStarted) << pulseStarted.error();
    DBusSession bus;
    const auto started = bus.start();
    ASSERT_TRUE(started) << started.error();
    FakeNotificationServer server(bus.connect(QStringLiteral("notifications")));
    ASSERT_TRUE(server.start());
    QTemporaryDir config;
    QTemporaryDir data;
    QTemporaryDir runtime;
    AppModel::Services services;
    services.notifier = std::make_shared<DesktopNotifier>(bus.connect(QStringLiteral("program")));
    auto engine = std::make_shared<RadioEnginePlayback>(std::make_unique<RadioEngine>(false));
    AppModel model(StationCatalog(), std::make_shared<UserDefaults>(config.filePath(QStringLiteral("settings.json"))), engine,
                   std::make_shared<LibraryStore>(data.path()), std::move(services));
    // As the program sets it up; the listener is in another program, so titles are notified.
    model.trackFlow()->setStationPicture(
        [&model](const Station &station, int size) { return StationPictureRenderer::render(model, station, size); });
    // The picture travels as a file, and this object writes it; the directory has to last until
    // the pictures are read below.
    model.trackFlow()->setNotificationPictures(std::make_shared<NotificationPictures>(runtime.path(), QStringLiteral("pictures")));
    model.trackFlow()->setApplicationIsActive([] { return false; });
    model.systemActions()->setNotifyTracks(true);

    // Builds a station without a logo on a mount of the loopback Icecast; the pictured one gets
    // its image separately, through the library.
    const auto station = [&](const char *id, const char *name, const QString &mount) {
        Station made;
        made.id = QString::fromUtf8(id);
        made.name = QString::fromUtf8(name);
        made.streams = {icecast.url(mount)};
        return made;
    };
    const Station plain = station("own:plain", "Plain FM", QStringLiteral("/plain.mp3"));
    const Station pictured = station("own:pictured", "Pictured FM", QStringLiteral("/pictured.mp3"));
    const QColor own(30, 160, 90);
    QImage ownPicture(400, 400, QImage::Format_RGB32);
    // One even colour: scaling cannot change it much, so a single pixel is enough to recognize the
    // picture later.
    ownPicture.fill(own);
    model.library()->setArtwork(ownPicture, pictured);
    // If the picture had not been taken, the station would show a generated tile and the colour
    // check would mislead.
    ASSERT_FALSE(model.library()->artwork(pictured).isNull());

    struct Case {
        Station station;
        // Whether the picture shows as it should.
        std::function<void(const QImage &)> check;
    };
    const Case cases[] = {
        {plain,
         [&](const QImage &picture) {
             // The station's own generated tile, pixel for pixel.
             ArtworkRenderer::Frame frame;
             // The same size and ratio as the notification's picture: 160 points at 2 pixels each
             // make 320 × 320. Another size would make the comparison fail.
             frame.size = 160;
             frame.pixelRatio = 2;
             const QImage tile = ArtworkRenderer::generated(ArtworkRenderer::Tile::of(plain), frame);
             // QImage compares equal only in the same format, and a picture read from a file may
             // have another one than the rendered tile, so both are converted.
             EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32), tile.convertToFormat(QImage::Format_ARGB32));
             EXPECT_NE(picture.pixelColor(10, 10), picture.pixelColor(310, 310)) << "a gradient, not an empty square";
         }},
        {pictured,
         [&](const QImage &picture) {
             const QColor middle = picture.pixelColor(160, 160);
             // The differences of the three channels are added up. A pixel of 32, 158, 92 against
             // 30, 160, 90 gives 6 and passes; the limit leaves room for rounding in scaling.
             EXPECT_LT(std::abs(middle.red() - own.red()) + std::abs(middle.green() - own.green()) + std::abs(middle.blue() - own.blue()), 12)
                 << middle.name().toStdString();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.station.name.toStdString());
        model.player()->play(c.station);
        // The titles are set only once the station plays; otherwise a change could come before the
        // engine reads the stream.
        ASSERT_TRUE(PeerTools::waitFor([&] { return model.player()->state() == PlaybackState::playing; }, patience))
            << model.eventLog()->logLines().join(u'\n').toStdString() << icecast.describe().toStdString();
        // The station's address was made from the mount, so its path names the mount whose title
        // is to change.
        const QString mount = c.station.streams.first().path();
        // Titles without an artist: nothing is looked up, so the notification comes at once.
        for (const QString &title : {c.station.name + QStringLiteral(" first song"), c.station.name + QStringLiteral(" second song")}) {
            SCOPED_TRACE(title.toStdString());
            ASSERT_TRUE(icecast.setTitle(mount, title));
            // The server also holds the notifications of earlier titles. The station's name is
            // part of the title, so the four titles differ and the summary finds the right one.
            const auto notified = [&]() -> const FakeNotificationServer::Notification * {
                for (const FakeNotificationServer::Notification &notification : server.received())
                    if (notification.summary == title)
                        return &notification;
                return nullptr;
            };
            ASSERT_TRUE(PeerTools::waitFor([&] { return notified() != nullptr; }, patience))
                << model.eventLog()->logLines().join(u'\n').toStdString();
            const FakeNotificationServer::Notification &notification = *notified();
            // A notification without this hint gives an empty address, which is no local file and
            // stops the test at the next line.
            const QUrl path(notification.hints.value(QStringLiteral("image-path")).toString());
            ASSERT_TRUE(path.isLocalFile()) << path.toString().toStdString();
            QImageReader reader(path.toLocalFile());
            // 160 points a side, drawn at twice that.
            EXPECT_EQ(reader.size(), QSize(320, 320));
            const QImage picture = reader.read();
            ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
            // Runs for the second title too, so the picture has to come with each notification and
            // not just with a station's first.
            c.check(picture);
        }
    }
    // Ends the playback while the loopback servers are still running; they are destroyed only when
    // the test returns.
    engine->stop();
}

} // namespace
