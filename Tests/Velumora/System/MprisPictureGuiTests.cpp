// The media controls' picture of a station that has neither a picture of its own nor a logo, as
// playerctl reads it: the station's generated tile, drawn as the program sets it up.

#include "Support/DBusSession.h"
#include "Support/PeerTools.h"
#include "Velumora/App/StationPictureRenderer.h"
#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/ModelFakes.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/Services/NotificationPictures.h"
#include "Velumora/System/MprisNowPlaying.h"
#include "Platform/UserDefaults.h"

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

constexpr int patience = 20000;

TEST(MprisPicture, AStationWithoutPictureOrLogoShowsItsGeneratedTile)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs() + QStringList{QStringLiteral("playerctl")});
    DBusSession bus;
    const auto started = bus.start();
    ASSERT_TRUE(started) << started.error();
    QTemporaryDir config;
    QTemporaryDir runtime;
    auto pictures = std::make_shared<NotificationPictures>(runtime.path(), QStringLiteral("art"));
    auto nowPlaying = std::make_shared<MprisNowPlaying>(
        bus.connect(QStringLiteral("program")), [pictures](const QImage &image) { return pictures->write(image); },
        [](const QString &) {});
    AppModel::Services services;
    services.nowPlaying = nowPlaying;
    AppModel model(StationCatalog(), std::make_shared<UserDefaults>(config.filePath(QStringLiteral("settings.json"))),
                   std::make_shared<FakePlaybackEngine>(), nullptr, std::move(services));
    // As the program sets it up.
    model.trackFlow()->setStationPicture(
        [&model](const Station &station, int size) { return StationPictureRenderer::render(model, station, size); });
    Station station;
    station.id = QStringLiteral("own:plain");
    station.name = QStringLiteral("Plain FM");
    station.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/a"))};
    model.player()->play(station);

    QProcess playerctl;
    playerctl.start(QStringLiteral("playerctl"), {QStringLiteral("-p"), QStringLiteral("velumora"), QStringLiteral("metadata"),
                                                  QStringLiteral("mpris:artUrl")});
    ASSERT_TRUE(PeerTools::waitFor([&] { return playerctl.state() == QProcess::NotRunning; }, patience));
    const QString art = QString::fromUtf8(playerctl.readAllStandardOutput()).trimmed();
    const QUrl url(art);
    ASSERT_TRUE(url.isLocalFile()) << art.toStdString();
    QImageReader reader(url.toLocalFile());
    EXPECT_EQ(reader.format(), QByteArray("png"));
    // 300 points a side, drawn at twice that.
    EXPECT_EQ(reader.size(), QSize(600, 600));
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull());
    // The tile's gradient, not an empty square.
    EXPECT_NE(picture.pixelColor(10, 10), picture.pixelColor(590, 590));
    EXPECT_GT(picture.pixelColor(300, 300).alpha(), 0);
}

} // namespace
