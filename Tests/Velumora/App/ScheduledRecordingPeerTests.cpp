// Scheduled recordings with the real engine and recorder: two overlapping entries record two real
// Icecast mounts at once into files of their own, marked as scheduled, while the listener hears a
// third station through a private PulseAudio server; the sleep lock is asked of a logind of our
// own on a private bus while they record, and let go when they end.

#include "Support/DBusSession.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/QtPrinters.h"
#include "Support/StandInLogind.h"
#include "Velumora/App/Adapters/RadioEnginePlayback.h"
#include "Velumora/Audio/RadioEngine.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Recording/AudioRecorder.h"
#include "Platform/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int patience = 20000; // ms for anything that involves the real servers

// True once some log line contains the part, so callers can leave out text that varies, such as a
// file's name.
bool logged(const AppModel &model, const QString &part)
{
    return !model.eventLog()->logLines().filter(part).isEmpty();
}

// A station with a single stream, the mount's address. Its id is built from the name, so names
// must differ for the files to be told apart by station later.
Station mountStation(const IcecastServer &icecast, const QString &mount, const QString &name)
{
    Station station;
    station.id = QStringLiteral("own:") + name;
    station.name = name;
    station.streams = {icecast.url(mount)};
    return station;
}

// The servers, the bus and the inhibitor are declared before the model that uses them, so they are
// destroyed after it.
TEST(ScheduledRecordingPeerTest, TwoOverlappingEntriesRecordTwoMountsWhileAThirdPlays)
{
    // The three lists of needed programs are joined, so the test is skipped if one of the servers
    // cannot be run here.
    VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + PulseServer::programs() + DBusSession::programs());
    IcecastServer icecast;
    ASSERT_TRUE(icecast.start()) << icecast.describe().toStdString();
    const double frequencies[] = {330, 550, 770};
    const QStringList mounts = {QStringLiteral("/one.mp3"), QStringLiteral("/two.mp3"), QStringLiteral("/three.mp3")};
    for (int i = 0; i < 3; ++i) {
        IcecastServer::Source source(IcecastServer::Codec::mp3);
        source.frequency = frequencies[i];
        const auto started = icecast.startSource(mounts.at(i), source);
        ASSERT_TRUE(started) << started.error();
    }
    PulseServer pulse{{{QStringLiteral("speakers")}}};
    const auto pulseStarted = pulse.start();
    ASSERT_TRUE(pulseStarted) << pulseStarted.error();

    DBusSession bus;
    const auto busStarted = bus.start();
    ASSERT_TRUE(busStarted) << busStarted.error();
    QDBusConnection logindBus = bus.connect(QStringLiteral("stand-in-logind"));
    StandInLogind logind;
    ASSERT_TRUE(logindBus.registerService(QLatin1String(SleepInhibitor::service)));
    ASSERT_TRUE(logindBus.registerObject(QLatin1String(SleepInhibitor::path), &logind, QDBusConnection::ExportAllSlots));
    const QDBusConnection client = bus.connect(QStringLiteral("velumora"));
    // The inhibitor gets its connection from this callback, which keeps its calls on the private
    // bus and away from the machine's own logind.
    SleepInhibitor inhibitor([client] { return client; }, QStringLiteral("Velumora"), QStringLiteral("Recording a radio stream"));

    QTemporaryDir data;
    QTemporaryDir config;
    QTemporaryDir music;
    ASSERT_TRUE(data.isValid() && config.isValid() && music.isValid());
    // Settings, library and music each go into a temporary folder, so the test neither reads nor
    // changes the user's files.
    auto defaults = std::make_shared<UserDefaults>(QDir(config.path()).filePath(QStringLiteral("settings.json")));
    auto store = std::make_shared<LibraryStore>(data.path());
    // The listener's engine is made with false and is audible; the scheduled runs get engines made
    // with true below, which are silent.
    auto listener = std::make_shared<RadioEnginePlayback>(std::make_unique<RadioEngine>(false));
    AppModel::Services services;
    // Every recorder made here shares the one inhibitor, which is what lets two recordings end up
    // with a single lock. It is captured by reference and must outlive the recorders.
    services.makeRecorder = [&inhibitor](bool scheduled) {
        AudioRecorder::Environment environment{[] { return QDateTime::currentDateTime(); }, [&inhibitor] { return inhibitor.hold(); }};
        return std::static_pointer_cast<Recorder>(std::make_shared<AudioRecorder>(scheduled, environment));
    };
    // Each call gives a new engine, so the runs and the listener can each be on a different
    // station at once.
    services.makeSilentEngine = [] {
        return std::static_pointer_cast<PlaybackEngine>(std::make_shared<RadioEnginePlayback>(std::make_unique<RadioEngine>(true)));
    };
    auto model = std::make_unique<AppModel>(StationCatalog(), defaults, listener, store, services);
    Recording &recording = *model->recording();
    recording.setRecordingFolder(QUrl::fromLocalFile(music.path()));
    const auto describe = [&] { return (model->eventLog()->logLines().join(u'\n') + u'\n' + icecast.describe()).toStdString(); };

    const Station one = mountStation(icecast, mounts.at(0), QStringLiteral("One"));
    const Station two = mountStation(icecast, mounts.at(1), QStringLiteral("Two"));
    const Station three = mountStation(icecast, mounts.at(2), QStringLiteral("Three"));
    model->player()->play(three);
    // The listener must be playing before the schedule starts, or the checks at the end could not
    // show that the recordings left the playback alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->player()->state() == PlaybackState::playing; }, patience)) << describe();

    // Both are in progress now, over each other; the first began a little earlier.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The starts lie 20 s and 5 s in the past, so neither entry has to be waited for and the
    // second begins 15 s after the first.
    const ScheduledRecording first{QUuid::createUuid(), one, {}, now.addSecs(-20), 10, true};
    const ScheduledRecording second{QUuid::createUuid(), two, {}, now.addSecs(-5), 10, true};
    ASSERT_TRUE(recording.saveSchedule(first));
    ASSERT_TRUE(recording.saveSchedule(second));
    // Read with no wait in between: saving an entry that is already due starts its run within the
    // call.
    ASSERT_EQ(recording.scheduledRuns().size(), 2);
    EXPECT_TRUE(recording.isBusyRecording());

    // Both record; the lock is asked for once for both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(*model, QStringLiteral("Schedule, Two: Recording Two to ")) && logged(*model, QStringLiteral("Schedule, One: Recording One to ")); },
                                patience))
        << describe();
    // The request travels over the bus, so it may arrive after the log lines do.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logind.calls.isEmpty(); }, patience)) << inhibitor.lastError().toStdString();
    // Gives both files the seconds of sound that the size and length checks below rely on, and
    // gives a second lock request time to show up if one were made.
    QTest::qWait(4000);
    ASSERT_EQ(logind.calls.size(), 1) << inhibitor.lastError().toStdString();
    EXPECT_EQ(logind.calls.first().first(), QStringLiteral("sleep"));
    // Index 0 is the first and only lock asked for; it must still be held while both record.
    EXPECT_FALSE(logind.released(0));
    EXPECT_FALSE(recording.recordingStatus().isRecording) << "the listener's recorder is not involved";

    // Ending them from the schedule finishes both files.
    recording.setSchedule(first.id, false);
    // One entry was switched off and the other is removed, so both ways of ending a run are
    // covered. The runs are gone at once, while the files are finished later and have to be waited
    // for.
    recording.removeSchedule(second.id);
    EXPECT_TRUE(recording.scheduledRuns().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording.recordings().size() == 2; }, patience)) << describe();
    // Sets, because the order in which the two files are finished is not fixed.
    QSet<QString> stations;
    QSet<QString> paths;
    for (const RecordedTrack &file : recording.recordings()) {
        EXPECT_TRUE(file.scheduled);
        stations.insert(file.stationID);
        paths.insert(file.path);
        EXPECT_GT(QFileInfo(file.path).size(), 16000) << file.path.toStdString();
        // The size kept in the library must be that of the finished file on disk, so it has to be
        // taken after the last write.
        EXPECT_EQ(QFileInfo(file.path).size(), file.bytes);
        EXPECT_GT(file.seconds, 2.0);
    }
    EXPECT_EQ(stations, (QSet<QString>{one.id, two.id}));
    // Two different paths show that neither recording wrote over the other.
    EXPECT_EQ(paths.size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return logind.released(0); }, patience)) << "the lock goes with the last file";
    EXPECT_FALSE(recording.isBusyRecording());

    // The listener heard the third station all along.
    EXPECT_EQ(model->player()->state(), PlaybackState::playing);
    ASSERT_TRUE(model->player()->currentStation());
    EXPECT_EQ(model->player()->currentStation()->id, three.id);
    ASSERT_TRUE(model->player()->streamInfo());
    // The same address as at the start: the player has not been moved to a recorded mount.
    EXPECT_EQ(model->player()->streamInfo()->url, three.streams.first());

    // The file holds both, each marked as scheduled.
    QFile file(QDir(data.path()).filePath(QStringLiteral("Recordings.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Counts the text itself, so the match depends on the space after the colon in the written
    // JSON.
    EXPECT_EQ(written.count("\"scheduled\": true"), 2) << written.toStdString();
    recording.finishRecordings();
}

} // namespace

