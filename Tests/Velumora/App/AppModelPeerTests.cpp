// The model with the real engine: a station from a real Icecast mount, played into a private
// PulseAudio server's sink, and a quit that leaves the model's files written.

#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/Adapters/RadioEnginePlayback.h"
#include "Velumora/Audio/RadioEngine.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/LibraryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int patience = 20000; // ms for anything that involves the real servers

// An unreadable file, or one that holds no JSON object, gives an empty object, so a missing file
// shows up as a failed check on its values and not as a crash.
QJsonObject jsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

class AppModelPeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Missing programs skip the test before any server is started. The source comes after
        // icecast, since it needs the running server to feed its mount.
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + PulseServer::programs());
        const auto started = icecast.start();
        ASSERT_TRUE(started) << started.error();
        const auto source = icecast.startSource(QStringLiteral("/live.mp3"));
        ASSERT_TRUE(source) << source.error();
        const auto pulseStarted = pulse.start();
        ASSERT_TRUE(pulseStarted) << pulseStarted.error();
        ASSERT_TRUE(data.isValid() && config.isValid());
    }

    // Text for failure messages: the model's log and what both servers report, since a silent
    // player can have its cause in any of the three.
    QString describe(const AppModel &model) const { return model.eventLog()->logLines().join(u'\n') + u'\n' + icecast.describe() + u'\n' + pulse.describe(); }

    IcecastServer icecast;
    PulseServer pulse{{{QStringLiteral("speakers")}}};
    QTemporaryDir data;
    QTemporaryDir config;
};

TEST_F(AppModelPeerTest, TheModelPlaysAStationAndQuitsWithItsFilesWritten)
{
    const QString settingsPath = QDir(config.path()).filePath(QStringLiteral("settings.json"));
    auto defaults = std::make_shared<UserDefaults>(settingsPath);
    auto store = std::make_shared<LibraryStore>(data.path());
    auto engine = std::make_shared<RadioEnginePlayback>(std::make_unique<RadioEngine>(false));
    auto model = std::make_unique<AppModel>(StationCatalog(), defaults, engine, store);
    // The value is followed to two ends: the engine's volume, which is a float, and the number in
    // the settings file after the quit.
    model->sound()->setVolume(0.9);

    Station station;
    station.id = QStringLiteral("own:peer");
    station.name = QStringLiteral("Peer FM");
    station.streams = {icecast.url(QStringLiteral("/live.mp3"))};
    // The catalog is empty, so the library entry carries the station's whole record beside its id.
    // The tree is a copy, and it is saved through the store directly.
    Library library = model->library()->tree();
    library.add(station.id, std::nullopt, std::nullopt, station);
    store->save(library);

    model->player()->play(station);
    if (!QTest::qWaitFor([&] { return model->player()->state() == PlaybackState::playing; }, patience))
        FAIL() << describe(*model).toStdString();
    ASSERT_TRUE(model->player()->streamInfo());
    EXPECT_EQ(model->player()->streamInfo()->url, station.streams.first());
    EXPECT_FALSE(model->eventLog()->logLines().filter(QStringLiteral("Decoding MP3")).isEmpty()) << describe(*model).toStdString();
    EXPECT_FLOAT_EQ(engine->userVolume(), 0.9F);
    // The playing state is only the player's word; a recording taken from the sink shows that
    // sound arrived, as silence would have an rms of about 0.
    const auto heard = pulse.record(QStringLiteral("speakers"), 500);
    ASSERT_TRUE(heard) << heard.error();
    EXPECT_GT(heard->rms(), 0.02);

    // Listened for a while, then the program is told to quit.
    QTest::qWait(1200);
    // A quit before exec would have no effect, so a zero timer delivers it once the loop runs.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    EXPECT_EQ(QCoreApplication::exec(), 0);

    // The model is still alive here, so what is read below was written by the time the loop ended
    // and not by the model's destructor.
    const QJsonObject onDisk = jsonFile(QDir(data.path()).filePath(QStringLiteral("Library.json")));
    const auto saved = Library::fromJson(onDisk);
    ASSERT_TRUE(saved) << QJsonDocument(onDisk).toJson().toStdString();
    EXPECT_EQ(saved->stationIDs(), QStringList{station.id});
    const auto listening = ListeningStats::fromJson(jsonFile(QDir(data.path()).filePath(QStringLiteral("Listening.json"))));
    ASSERT_TRUE(listening);
    EXPECT_EQ(listening->names.value(station.id), station.name);
    EXPECT_FALSE(listening->days.isEmpty());
    EXPECT_DOUBLE_EQ(jsonFile(settingsPath).value(QStringLiteral("volume")).toDouble(), 0.9);

    // Playback ends before the model goes; the test holds its own share of the engine, so the
    // engine outlasts the model.
    engine->stop();
    model.reset();
}

} // namespace
