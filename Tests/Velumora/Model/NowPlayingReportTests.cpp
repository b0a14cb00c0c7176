// What the model shows the desktop's media controls: the state table, the title and artist rules,
// the picture's key, and the play and pause commands that act only when they change something.

#include "Support/QtPrinters.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Sound.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/ModelFakes.h"
#include "Velumora/Model/NowPlayingReport.h"
#include "Velumora/Model/Services/LogoBox.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(NowPlayingReport, StatesShowAsPlayingPausedOrStopped)
{
    const QList<std::pair<PlaybackState, NowPlaying::Status>> cases = {
        {PlaybackState::stopped, NowPlaying::Status::stopped},
        {PlaybackState::connecting, NowPlaying::Status::playing},
        {PlaybackState::buffering, NowPlaying::Status::playing},
        {PlaybackState::playing, NowPlaying::Status::playing},
        {PlaybackState::paused, NowPlaying::Status::paused},
        {PlaybackState::failure(QStringLiteral("gone")), NowPlaying::Status::paused},
    };
    for (const auto &[state, shown] : cases) {
        SCOPED_TRACE(int(state.kind()));
        EXPECT_EQ(NowPlayingReport::status(state), shown);
    }
}

class NowPlayingReportModel : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        auto defaults = std::make_shared<UserDefaults>(config.filePath(QStringLiteral("settings.json")));
        model = std::make_unique<AppModel>(StationCatalog(), defaults, engine, nullptr);
        station.id = QStringLiteral("own:report");
        station.name = QStringLiteral("Report FM");
        station.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/live"))};
    }

    void announce(std::optional<QString> artist, const QString &title)
    {
        TrackInfo track;
        track.artist = std::move(artist);
        track.title = title;
        engine->onTrack(track);
    }

    QTemporaryDir config;
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>();
    std::unique_ptr<AppModel> model;
    Station station;
};

TEST_F(NowPlayingReportModel, TitleAndArtistFollowTheTrackElseTheStation)
{
    EXPECT_FALSE(NowPlayingReport::shown(*model).hasStation);

    model->player()->play(station);
    NowPlaying::Shown shown = NowPlayingReport::shown(*model);
    EXPECT_TRUE(shown.hasStation);
    EXPECT_EQ(shown.status, NowPlaying::Status::playing); // connecting already shows playing
    EXPECT_EQ(shown.title, station.name);
    EXPECT_EQ(shown.album, station.name);
    EXPECT_EQ(shown.artist, std::nullopt); // no track, no artist

    announce(std::nullopt, QStringLiteral("Song"));
    shown = NowPlayingReport::shown(*model);
    EXPECT_EQ(shown.title, QStringLiteral("Song"));
    EXPECT_EQ(shown.artist, std::optional<QString>(station.name)); // a track without artist

    announce(QStringLiteral("Artist"), QStringLiteral("Other"));
    shown = NowPlayingReport::shown(*model);
    EXPECT_EQ(shown.artist, std::optional<QString>(QStringLiteral("Artist")));
    // No cover: the station's picture, keyed by the station.
    EXPECT_EQ(shown.pictureKey, station.id);

    // A cover replaces it, keyed by its address.
    QImage cover(8, 8, QImage::Format_RGB32);
    cover.fill(Qt::red);
    model->trackFlow()->setTrackCover(cover);
    shown = NowPlayingReport::shown(*model);
    EXPECT_TRUE(shown.pictureKey.startsWith(QStringLiteral("cover:")));
    ASSERT_TRUE(shown.picture);
    EXPECT_EQ(shown.picture(), cover);
}

TEST_F(NowPlayingReportModel, PlayAndPauseActOnlyWhenTheyChangeSomethingAndToggleAlways)
{
    model->player()->play(station);
    NowPlayingReport::perform(*model, NowPlaying::Command::play);
    EXPECT_TRUE(model->player()->state().isActive());
    NowPlayingReport::perform(*model, NowPlaying::Command::pause);
    EXPECT_EQ(model->player()->state(), PlaybackState::paused);
    NowPlayingReport::perform(*model, NowPlaying::Command::pause);
    NowPlayingReport::perform(*model, NowPlaying::Command::stop);
    EXPECT_EQ(model->player()->state(), PlaybackState::paused);
    NowPlayingReport::perform(*model, NowPlaying::Command::togglePlayPause);
    EXPECT_TRUE(model->player()->state().isActive());
    NowPlayingReport::perform(*model, NowPlaying::Command::stop);
    EXPECT_EQ(model->player()->state(), PlaybackState::paused);
    NowPlayingReport::perform(*model, NowPlaying::Command::togglePlayPause);
    EXPECT_TRUE(model->player()->state().isActive());
}

class CountingNowPlaying final : public NowPlaying {
public:
    void update() override { ++updates; }
    int updates = 0;
};

TEST_F(NowPlayingReportModel, ALogoThatArrivesIsShownAnew)
{
    station.logo = QUrl(QStringLiteral("http://127.0.0.1:9/logo.png"));
    auto counting = std::make_shared<CountingNowPlaying>();
    model->setNowPlaying(counting);
    model->player()->play(station);
    const NowPlaying::Shown before = NowPlayingReport::shown(*model);
    (void)NowPlayingReport::shown(*model); // asked again: still one watch
    LogoBox *box = model->trackFlow()->logoBox(station);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(before.pictureKey, station.id);
    const int updates = counting->updates;
    Q_EMIT box->imageChanged();
    EXPECT_EQ(counting->updates, updates + 1);
}

} // namespace
