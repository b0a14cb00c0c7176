// The model's scrobbler over the real Last.fm client: the titles a model follows reach the
// scripted service as "now playing" and as scrobbles, by the client's own rule.

#include "Velumora/Model/ModelFakes.h"

#include "Velumora/Model/WholeModel.h"
#include "Velumora/System/LastFMClientHarness.h"
#include "Velumora/System/LastFMScrobbler.h"

using namespace std::chrono_literals;

namespace {

// Exercises the scrobbler twice over a connected client: first called directly, then fed by a
// whole model whose engine callback the test fires itself. Titles go from the engine through the
// model and the scrobbler to the scripted service, whose recorded calls are then checked. In the
// model test, listening time comes from the fixture's clock, which is moved by hand, so 200
// seconds pass without waiting. Each test connects the client and sets the service's answers
// before it sends the first title.
class LastFMScrobblerTest : public LastFMClientTest {
protected:
    std::shared_ptr<LastFMScrobbler> makeScrobbler()
    {
        // release() gives up the first owner before the shared one takes over, so the client is
        // deleted once.
        std::shared_ptr<LastFMClient> client(makeClient().release());
        return std::make_shared<LastFMScrobbler>(client);
    }

    std::unique_ptr<AppModel> makeModel(const std::shared_ptr<FakePlaybackEngine> &engine, std::shared_ptr<LastFMScrobbler> scrobbler)
    {
        AppModel::Services services;
        // A tick an hour apart keeps the model's timer out of the test; only the titles sent below
        // cause calls.
        services.tickInterval = std::chrono::hours(1);
        // Reads the fixture's clock at each call, so moving it is seen at once. The fixture must
        // outlive the model.
        services.now = [this] { return now; };
        services.makeScrobbler = [scrobbler](const std::optional<QString> &) { return scrobbler; };
        return std::make_unique<AppModel>(StationCatalog(), settings.suite(), engine, nullptr, services);
    }

    SettingsFile settings;
};

TEST_F(LastFMScrobblerTest, TheClientIsReachedThroughTheAdapter)
{
    auto scrobbler = makeScrobbler();
    ASSERT_TRUE(scrobbler->client());
    connectClient(*scrobbler->client());
    service.setFallback(QStringLiteral("track.scrobble"), LastFMService::accepted());
    service.setFallback(QStringLiteral("track.updateNowPlaying"), LastFMService::accepted());

    Scrobbler &asModelSees = *scrobbler;
    asModelSees.nowPlaying(track(QStringLiteral("Now"), 1));
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.updateNowPlaying"), 1));
    asModelSees.trackEnded(track(QStringLiteral("Done"), 200), true);
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.scrobble"), 1));
    EXPECT_EQ(scrobbledTitles(), QStringList{QStringLiteral("Done")});
    // Short, and stopped: not listened.
    asModelSees.trackEnded(track(QStringLiteral("Short"), 30), false);
    asModelSees.flush();
    // A scrobble that must not come cannot be waited for, so this leaves time for a wrong one to
    // arrive.
    QTest::qWait(50);
    EXPECT_EQ(scrobbledTitles(), QStringList{QStringLiteral("Done")});
    EXPECT_TRUE(scrobbler->client()->waiting().isEmpty());
}

TEST_F(LastFMScrobblerTest, AModelsTitlesAreAnnouncedAndScrobbled)
{
    auto scrobbler = makeScrobbler();
    connectClient(*scrobbler->client());
    service.setFallback(QStringLiteral("track.scrobble"), LastFMService::accepted());
    service.setFallback(QStringLiteral("track.updateNowPlaying"), LastFMService::accepted());
    auto engine = std::make_shared<FakePlaybackEngine>();
    auto model = makeModel(engine, scrobbler);
    Station station;
    station.id = QStringLiteral("st.one");
    station.name = QStringLiteral("Перша");
    model->player()->setCurrentStation(station);
    model->player()->setState(PlaybackState::playing);

    engine->onTrack(TrackInfo{QStringLiteral("Гурт"), QStringLiteral("Перша пісня")});
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.updateNowPlaying"), 1));
    EXPECT_EQ(service.calls(QStringLiteral("track.updateNowPlaying")).first().parameters.value(QStringLiteral("track")),
              QStringLiteral("Перша пісня"));

    // Heard for 200 seconds, then the station moves on: scrobbled.
    now = now.addSecs(200);
    // One new title does two things: it ends the first, which is scrobbled, and it is announced
    // itself, hence the second now-playing call awaited below.
    engine->onTrack(TrackInfo{QStringLiteral("Гурт"), QStringLiteral("Друга пісня")});
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.scrobble"), 1));
    EXPECT_EQ(scrobbledTitles(), QStringList{QStringLiteral("Перша пісня")});
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.updateNowPlaying"), 2));

    // Heard for 10 seconds when the title goes: too short to count.
    now = now.addSecs(10);
    engine->onTrack(std::nullopt);
    QTest::qWait(100);
    EXPECT_EQ(scrobbledTitles(), QStringList{QStringLiteral("Перша пісня")});
}

} // namespace
