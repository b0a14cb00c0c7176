/*
 * Runs an AppModel through start, use and shutdown over a real temporary data directory, with a
 * fake engine and recorder and with clocks the tests set by hand. A test puts files or settings in
 * place, builds the store and then the model, and compares the model's state with what is on disk.
 * The fixture shares the directory, the settings file, the wall time and the scrobbler and
 * recorder the model last asked for, so preparations have to come before the model is built. The
 * store delays library saves, so a test lets the quiet period pass, flushes, or runs the event
 * loop to its quit.
 */
#include "ManualServiceClock.h"
#include "ModelFakes.h"

#include "Platform/TerminationSignals.h"
#include "Support/QtPrinters.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Ports/Scrobbler.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

using namespace std::chrono_literals;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a test that must
// tell the two apart checks for existence separately.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertion ends only this helper, not the test that called it. The file closes when the
// helper returns, so the bytes are on disk before a model built afterwards looks for them.
void writeContents(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The stream address ends in the name, not the id, and stays on the loopback host.
Station station(const QString &id, const QString &name)
{
    Station s;
    s.id = id;
    s.name = name;
    s.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/") + name)};
    return s;
}

// Counts nothing: it keeps the queue file it was built with, so a test can see whether the model
// handed over a path or nullopt.
class CountingScrobbler final : public Scrobbler {
public:
    // Inside the initializer the moved name is the parameter, which hides the field of the same
    // name.
    explicit CountingScrobbler(std::optional<QString> queueFile) : queueFile(std::move(queueFile)) {}
    std::optional<QString> queueFile;
};

class AppModelStartupTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a directory that
    // was not created.
    void SetUp() override { ASSERT_TRUE(m_data.isValid()); }

    // Builds the store with a short save delay and starts counting its writes. Tests that need the
    // save to stay pending build a LibraryStore themselves with a delay of an hour, and then there
    // is no spy to ask.
    std::shared_ptr<LibraryStore> makeStore()
    {
        auto store = std::make_shared<LibraryStore>(m_data.path(), 20ms);
        // Attached before any model sees the store, so a write made during the model's start is
        // counted too.
        m_written = std::make_unique<QSignalSpy>(store.get(), &LibraryStore::fileWritten);
        return store;
    }
    // Collects what the model is given from outside. The lambdas and the clock pointer refer to
    // the fixture, so the model must not outlive it; the tests hold the model in a local variable,
    // which is gone first.
    AppModel::Services services()
    {
        AppModel::Services s;
        // Short enough for a test to wait for real ticks.
        s.tickInterval = 20ms;
        // Read anew at each call, so assigning m_now moves the model's wall time at once.
        s.now = [this] { return m_now; };
        s.clock = &m_clock;
        // The fixture keeps a second reference to what the factory returns. That is how a test
        // reaches the object, and a null m_scrobbler would show that the model never asked for
        // one.
        s.makeScrobbler = [this](const std::optional<QString> &file) {
            auto scrobbler = std::make_shared<CountingScrobbler>(file);
            m_scrobbler = scrobbler;
            return scrobbler;
        };
        // The flag is ignored and each call makes a new recorder, so m_recorder is the last one
        // made. Being shared, it also stays alive after the model is destroyed.
        s.makeRecorder = [this](bool) {
            auto recorder = std::make_shared<FakeRecorder>();
            m_recorder = recorder;
            return recorder;
        };
        return s;
    }
    // The catalog is empty, so the stations a test sees come from its own library, settings or
    // calls. Either pointer may be null, which stands for a model without an engine or without a
    // store.
    std::unique_ptr<AppModel> makeModel(std::shared_ptr<PlaybackEngine> engine, std::shared_ptr<LibraryStore> store)
    {
        return std::make_unique<AppModel>(StationCatalog(), m_settings.suite(), std::move(engine), std::move(store), services());
    }
    QString dataPath(const QString &name) const { return QDir(m_data.path()).filePath(name); }
    QStringList dataFiles() const { return QDir(m_data.path()).entryList(QDir::Files, QDir::Name); }
    // Lets the quiet period of the library save pass.
    static void settle() { QTest::qWait(80); }
    // Counts the write signals that carried this file name. It reads the spy, so makeStore must
    // have run first.
    int writesOf(const QString &name) const
    {
        int count = 0;
        for (const auto &arguments : *m_written)
            count += arguments.at(0).toString() == name ? 1 : 0;
        return count;
    }
    // Gives nullopt when the file's bytes do not decode and also when the JSON is no valid
    // library, so a true result means the file holds a complete library.
    std::optional<Library> libraryOnDisk() const
    {
        auto json = DataFile::decoded(contents(dataPath(QStringLiteral("Library.json"))));
        if (!json)
            return std::nullopt;
        auto library = Library::fromJson(*json);
        return library ? std::optional<Library>(*library) : std::nullopt;
    }
    // Leaves favourites and station records in the older settings form. Of the two favourites only
    // own:b has a record, so tests can see that ua.first keeps its place in the list without one.
    void storeLegacyKeys()
    {
        // The records are a JSON object keyed by station id, and below they are stored as encoded
        // bytes inside the settings, not as a nested object.
        QJsonObject saved{{QStringLiteral("own:b"), station(QStringLiteral("own:b"), QStringLiteral("Бі")).toJson()}};
        m_settings.write({
            {QStringLiteral("favoriteStationIDs"), QJsonArray{QStringLiteral("ua.first"), QStringLiteral("own:b")}},
            {QStringLiteral("savedStations"), storedData(QJsonDocument(saved).toJson(QJsonDocument::Compact))},
        });
    }

    // Declared first, so it is destroyed and its directory removed after the fixture's other
    // members are gone.
    QTemporaryDir m_data;
    SettingsFile m_settings;
    // Null until makeStore is called.
    std::unique_ptr<QSignalSpy> m_written;
    // Half past the minute on purpose: the tick test adds 10 seconds and is still inside the same
    // minute, at second 40.
    QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 30), Qt::UTC);
    // Listening is timed on the monotonic clock.
    ManualServiceClock m_clock;
    std::shared_ptr<CountingScrobbler> m_scrobbler;
    std::shared_ptr<FakeRecorder> m_recorder;
};

TEST_F(AppModelStartupTest, FirstStartWritesAnEmptyLibraryOnce)
{
    auto engine = std::make_shared<FakePlaybackEngine>();
    auto model = makeModel(engine, makeStore());
    // The save made at start waits for the store's 20 ms of quiet, so the file is looked for only
    // after the event loop has run for 80 ms.
    settle();
    EXPECT_EQ(writesOf(QStringLiteral("Library.json")), 1);
    // The whole list is compared, so a history, listening or recordings file created at start
    // would fail here.
    EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("Library.json")});
    const auto library = libraryOnDisk();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->version, 1);
    EXPECT_TRUE(library->items.isEmpty());
    EXPECT_EQ(library->toJson(), model->library()->tree().toJson()) << "the same library, to the second";
    EXPECT_TRUE(model->listening()->history().tracks.isEmpty());
    EXPECT_TRUE(model->recording()->recordings().isEmpty());
    EXPECT_FALSE(QFile::exists(m_settings.path())) << "no setting is written back at start";
}

TEST_F(AppModelStartupTest, AReadLibraryIsNotWrittenBack)
{
    Library library;
    library.add(QStringLiteral("ua.one"));
    // The dereference relies on the encoding succeeding, which it must for a library built here.
    const QByteArray bytes = *DataFile::encoded(library.toJson());
    writeContents(dataPath(QStringLiteral("Library.json")), bytes);
    auto model = makeModel(std::make_shared<FakePlaybackEngine>(), makeStore());
    settle();
    // The expected library goes through JSON as well, so a value that the file form keeps less
    // exactly than memory does not count as a difference.
    EXPECT_EQ(model->library()->tree(), *Library::fromJson(library.toJson()));
    // A rewrite with the same bytes would pass the comparison below, so the number of writes is
    // checked too.
    EXPECT_EQ(writesOf(QStringLiteral("Library.json")), 0);
    EXPECT_EQ(contents(dataPath(QStringLiteral("Library.json"))), bytes);
}

TEST_F(AppModelStartupTest, LegacyKeysMigrateAndStay)
{
    storeLegacyKeys();
    auto model = makeModel(std::make_shared<FakePlaybackEngine>(), makeStore());
    // The order of the old favourites is kept, and ua.first is listed although no record came with
    // it.
    EXPECT_EQ(model->library()->tree().stationIDs(), (QStringList{QStringLiteral("ua.first"), QStringLiteral("own:b")}));
    EXPECT_EQ(model->library()->tree().stations.keys(), QStringList{QStringLiteral("own:b")});
    EXPECT_EQ(model->library()->tree().stations.value(QStringLiteral("own:b")).name, QStringLiteral("Бі"));
    settle();
    EXPECT_EQ(writesOf(QStringLiteral("Library.json")), 1);
    ASSERT_TRUE(libraryOnDisk());
    EXPECT_EQ(libraryOnDisk()->stationIDs(), model->library()->tree().stationIDs());
    // The old keys have to survive the migration, because they stand in for the library when its
    // file later turns out to be unreadable.
    const QJsonObject settings = m_settings.read();
    EXPECT_TRUE(settings.contains(QStringLiteral("favoriteStationIDs")));
    EXPECT_TRUE(settings.contains(QStringLiteral("savedStations")));
}

TEST_F(AppModelStartupTest, WithoutAStoreTheLegacyKeysAreTheLibraryAndNothingIsWritten)
{
    storeLegacyKeys();
    // Built without makeModel, to pass a null store while the engine is present. That leaves the
    // store as the one thing missing when the scrobbler gets no queue file.
    auto model = std::make_unique<AppModel>(StationCatalog(), m_settings.suite(), std::make_shared<FakePlaybackEngine>(), nullptr,
                                            services());
    EXPECT_EQ(model->library()->tree().stationIDs().size(), 2);
    ASSERT_TRUE(m_scrobbler);
    EXPECT_EQ(m_scrobbler->queueFile, std::nullopt);
    // Flushing would write out a pending save, so an empty directory afterwards shows that none
    // was waiting.
    model->flush();
    EXPECT_TRUE(dataFiles().isEmpty());
}

TEST_F(AppModelStartupTest, ALegacyRecordThatDoesNotDecodeSpoilsOnlyTheRecords)
{
    // The name is a number where a record holds text, so the record cannot be read as a station
    // while the JSON around it stays valid.
    QJsonObject saved{{QStringLiteral("own:b"), QJsonObject{{QStringLiteral("name"), 5}}}};
    m_settings.write({
        {QStringLiteral("favoriteStationIDs"), QJsonArray{QStringLiteral("own:b")}},
        {QStringLiteral("savedStations"), storedData(QJsonDocument(saved).toJson())},
    });
    auto model = makeModel(nullptr, nullptr);
    // The favourite keeps its place in the tree; just its record is lost.
    EXPECT_EQ(model->library()->tree().stationIDs(), QStringList{QStringLiteral("own:b")});
    EXPECT_TRUE(model->library()->tree().stations.isEmpty());
}

TEST_F(AppModelStartupTest, UnreadableDataFilesAreKeptAsideAndTheModelStartsEmpty)
{
    storeLegacyKeys();
    // Cut off in the middle of an object, so it does not parse. The loop below adds each file's
    // own name to it, which makes the contents differ and lets a copy be matched to the file it
    // came from.
    const QByteArray broken = "{\"items\": [ {\"station\": ";
    const QStringList names = {QStringLiteral("Library.json"), QStringLiteral("History.json"), QStringLiteral("Listening.json"),
                               QStringLiteral("Recordings.json"), QStringLiteral("Schedule.json")};
    for (const QString &name : names)
        writeContents(dataPath(name), broken + name.toUtf8());
    // A file the model does not own, which has to come through untouched.
    writeContents(dataPath(QStringLiteral("notes.txt")), "mine");

    auto engine = std::make_shared<FakePlaybackEngine>();
    auto model = makeModel(engine, makeStore());
    EXPECT_TRUE(model->listening()->history().tracks.isEmpty());
    EXPECT_TRUE(model->recording()->recordings().isEmpty());
    EXPECT_TRUE(model->recording()->schedule().isEmpty());
    EXPECT_EQ(model->library()->tree().stationIDs().size(), 2) << "the older settings stand in";
    settle();

    // Each data file is written once by the operation that owns it; the library by the start.
    model->recording()->addRecording(RecordedTrack{QUuid::createUuid(), QStringLiteral("/tmp/a.mp3"), QStringLiteral("own:b"), QStringLiteral("Бі"), std::nullopt, std::nullopt, m_now, 1, 1, false});
    Station radio = station(QStringLiteral("own:b"), QStringLiteral("Бі"));
    // Playing and then pausing 30 seconds later ends a stretch of listening, and the write of
    // Listening.json comes with it.
    model->player()->setCurrentStation(radio);
    model->player()->setState(PlaybackState::playing);
    m_now = m_now.addSecs(30);
    model->player()->setState(PlaybackState::paused);

    const QStringList files = dataFiles();
    for (const QString &name : {QStringLiteral("Library.json"), QStringLiteral("Recordings.json"), QStringLiteral("Listening.json")}) {
        // The rest of the name after the marker is not fixed, so the copy is found by filtering.
        // Exactly one match is required before first() is used.
        const auto aside = files.filter(name + QStringLiteral(".unreadable-"));
        ASSERT_EQ(aside.size(), 1) << name.toStdString() << ": " << files.join(u' ').toStdString();
        EXPECT_EQ(contents(dataPath(aside.first())), broken + name.toUtf8()) << name.toStdString();
        EXPECT_TRUE(files.contains(name));
    }
    // Files nothing has written yet stay as they were, under their own names.
    for (const QString &name : {QStringLiteral("History.json"), QStringLiteral("Schedule.json")}) {
        EXPECT_EQ(contents(dataPath(name)), broken + name.toUtf8()) << name.toStdString();
        EXPECT_TRUE(files.filter(name + QStringLiteral(".unreadable-")).isEmpty());
    }
    EXPECT_EQ(contents(dataPath(QStringLiteral("notes.txt"))), QByteArray("mine"));
    // Five data files under their own names, three copies kept aside and notes.txt make 9.
    EXPECT_EQ(files.size(), 9) << files.join(u' ').toStdString();
    EXPECT_FALSE(model->eventLog()->logLines().filter(QStringLiteral("unreadable")).isEmpty()) << model->eventLog()->logLines().join(u'\n').toStdString();
}

TEST_F(AppModelStartupTest, WithUnreadableFilesAndNoOlderSettingsTheModelStartsEmpty)
{
    // Valid JSON, but with version 2 where a first start writes 1. It must be treated as
    // unreadable, because saving over it would lose what the newer form holds.
    const QByteArray newer = R"({"version": 2, "items": [], "stations": {}, "artwork": {}})";
    writeContents(dataPath(QStringLiteral("Library.json")), newer);
    writeContents(dataPath(QStringLiteral("History.json")), "{\"tracks\": [{\"id\": 1}]}");
    writeContents(dataPath(QStringLiteral("Listening.json")), "[]");
    auto model = makeModel(std::make_shared<FakePlaybackEngine>(), makeStore());
    EXPECT_TRUE(model->library()->tree().items.isEmpty());
    EXPECT_TRUE(model->listening()->history().tracks.isEmpty());
    EXPECT_TRUE(model->listening()->stats().days.isEmpty());
    settle();
    const QStringList aside = dataFiles().filter(QStringLiteral("Library.json.unreadable-"));
    ASSERT_EQ(aside.size(), 1) << dataFiles().join(u' ').toStdString();
    EXPECT_EQ(contents(dataPath(aside.first())), newer) << "a newer program's library is kept whole";
    EXPECT_TRUE(libraryOnDisk());
    // Library.json, its copy kept aside, and the History.json and Listening.json that nothing has
    // written over make 4.
    EXPECT_EQ(dataFiles().size(), 4) << dataFiles().join(u' ').toStdString();
}

TEST_F(AppModelStartupTest, TheEngineIsWiredWithTheStoredVolume)
{
    m_settings.write({{QStringLiteral("volume"), 0.4}, {QStringLiteral("equalizerEnabled"), true},
                      {QStringLiteral("equalizerGains"), QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}});
    auto engine = std::make_shared<FakePlaybackEngine>();
    auto model = makeModel(engine, makeStore());
    // The whole list is compared, so a second volume sent during start would fail as well as a
    // wrong one.
    EXPECT_EQ(engine->volumes, QList<float>{0.4F});
    EXPECT_TRUE(engine->onStatus && engine->onTrack && engine->onStreamInfo && engine->onLog && engine->onRaw);
    EXPECT_EQ(engine->equalizers.size(), 1);
    EXPECT_EQ(engine->equalizers.value(0), (QList<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_TRUE(m_recorder);
    EXPECT_EQ(model->recording()->recorder(), m_recorder.get());
    EXPECT_NE(model->directory(), nullptr);
    ASSERT_TRUE(m_scrobbler);
    EXPECT_EQ(m_scrobbler->queueFile, dataPath(QStringLiteral("Scrobbles.json")));
    EXPECT_TRUE(model->isTicking());

    // Reports move a player that was started.
    model->player()->play(station(QStringLiteral("own:a"), QStringLiteral("А")));
    // The test calls the handlers itself, in place of a real engine, and each effect is there as
    // soon as the call returns.
    engine->onStatus(PlaybackEngine::Status::buffering);
    EXPECT_EQ(model->player()->state(), PlaybackState::buffering);
    engine->onStatus(PlaybackEngine::Status::failure(QStringLiteral("Немає відповіді")));
    EXPECT_EQ(model->player()->state(), PlaybackState::failure(QStringLiteral("Немає відповіді")));
    const PlaybackEngine::StreamInfo info{QUrl(QStringLiteral("http://127.0.0.1/m")), QStringLiteral("MP3"), 128, QStringLiteral("S")};
    engine->onStreamInfo(info);
    EXPECT_EQ(model->player()->streamInfo(), info);
    engine->onLog(QStringLiteral("Connecting"));
    EXPECT_TRUE(model->eventLog()->logLines().last().endsWith(QStringLiteral("] Connecting"))) << model->eventLog()->logLines().last().toStdString();
    engine->onRaw(PlaybackEngine::RawTrack{});
    // One raw event from the engine reaches the recorder once.
    EXPECT_EQ(m_recorder->events.load(), 1);
    m_recorder->onStatus(Recorder::Status{true, std::nullopt, std::nullopt, false});
    EXPECT_TRUE(model->recording()->isBusyRecording());
    // Unlike the library, the list of recordings is written at once, so the file is checked
    // without waiting for a quiet period.
    m_recorder->onFinished(RecordedTrack{QUuid::createUuid(), QStringLiteral("/tmp/x.mp3"), QStringLiteral("own:a"), QStringLiteral("А"), std::nullopt, std::nullopt, m_now, 1, 1, false});
    EXPECT_EQ(model->recording()->recordings().size(), 1);
    EXPECT_TRUE(QFile::exists(dataPath(QStringLiteral("Recordings.json"))));
}

TEST_F(AppModelStartupTest, AModelWithoutAnEngineHasNoRecorderTickOrDirectory)
{
    auto model = makeModel(nullptr, makeStore());
    EXPECT_EQ(model->recording()->recorder(), nullptr);
    EXPECT_FALSE(model->isTicking());
    EXPECT_EQ(model->directory(), nullptr);
    ASSERT_TRUE(m_scrobbler);
    EXPECT_EQ(m_scrobbler->queueFile, std::nullopt) << "no queue file even with a store";
    settle();
    // The library part does not depend on an engine: the first start still writes it once.
    EXPECT_EQ(writesOf(QStringLiteral("Library.json")), 1);
}

TEST_F(AppModelStartupTest, TheTickCreditsListeningAndWritesItAboutOnceAMinute)
{
    auto engine = std::make_shared<FakePlaybackEngine>();
    auto model = makeModel(engine, makeStore());
    model->player()->play(station(QStringLiteral("own:a"), QStringLiteral("А")));
    engine->onStatus(PlaybackEngine::Status::playing);
    // Made after playing has begun, so the signal waited for below comes from a tick.
    QSignalSpy stats(model->listening(), &Listening::statsChanged);

    // Second 40 of the minute: credited, not written.
    m_now = m_now.addSecs(10);
    // Both clocks move before the event loop runs again, so no tick sees one without the other.
    // The monotonic clock gives the 10 seconds credited, the wall clock the second of the minute.
    m_clock.advance(10s);
    ASSERT_TRUE(stats.wait(1000));
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("Listening.json"))));
    // A day on either side of now is wide enough to take in the stretch just credited.
    const double credited = model->listening()->stats().stations(DateInterval{m_now.addDays(-1), m_now.addDays(1)}, QTimeZone::utc()).value(0).seconds;
    EXPECT_DOUBLE_EQ(credited, 10);

    // Second 5 of the next minute: written.
    m_now = QDateTime(QDate(2026, 3, 1), QTime(12, 1, 5), Qt::UTC);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dataPath(QStringLiteral("Listening.json"))); }, 1000));
}

TEST_F(AppModelStartupTest, TitleStep)
{
    auto engine = std::make_shared<FakePlaybackEngine>();
    auto model = makeModel(engine, nullptr);
    QSignalSpy track(model->player(), &Player::trackChanged);
    const TrackInfo song{QStringLiteral("Гурт"), QStringLiteral("Пісня")};

    // There was no title and there is still none, so no change is signalled.
    engine->onTrack(std::nullopt);
    EXPECT_EQ(track.count(), 0);
    engine->onTrack(song);
    EXPECT_EQ(model->player()->track(), song);
    EXPECT_TRUE(model->eventLog()->logLines().last().endsWith(QStringLiteral("] Track: Гурт — Пісня"))) << model->eventLog()->logLines().last().toStdString();
    const qsizetype lines = model->eventLog()->logLines().size();
    engine->onTrack(song);
    EXPECT_EQ(model->eventLog()->logLines().size(), lines) << "the same title logs nothing";
    EXPECT_EQ(track.count(), 1);

    // A recognized title stays when the stream sends none.
    model->player()->setTrackSource(PlayedTrack::Source::shazam);
    // The source was just set to a recognized one. With the title marked as coming from the
    // stream, the same empty report clears it, as the last step shows.
    engine->onTrack(std::nullopt);
    EXPECT_EQ(model->player()->track(), song);
    engine->onTrack(TrackInfo{std::nullopt, QStringLiteral("Новини")});
    EXPECT_EQ(model->player()->trackSource(), PlayedTrack::Source::stream);
    EXPECT_TRUE(model->eventLog()->logLines().last().endsWith(QStringLiteral("] Track: Новини"))) << model->eventLog()->logLines().last().toStdString();
    engine->onTrack(std::nullopt);
    EXPECT_EQ(model->player()->track(), std::nullopt);
    // The three changes are the song, the news title and the final clearing. The repeated song and
    // the empty report over the recognized title add none.
    EXPECT_EQ(track.count(), 3);
}

TEST_F(AppModelStartupTest, CallbacksThatOutliveTheModelDoNothing)
{
    auto engine = std::make_shared<FakePlaybackEngine>();
    auto store = makeStore();
    auto model = makeModel(engine, store);
    // A reference of the test's own, so the handlers can still be called once the model is
    // destroyed.
    std::shared_ptr<FakeRecorder> recorder = m_recorder;
    model.reset();
    engine->onStatus(PlaybackEngine::Status::playing);
    engine->onTrack(TrackInfo{std::nullopt, QStringLiteral("x")});
    engine->onStreamInfo({});
    engine->onLog(QStringLiteral("late"));
    engine->onRaw(PlaybackEngine::RawTrack{});
    recorder->onStatus({});
    recorder->onFinished({});
    recorder->onLog(QStringLiteral("late"));
    store->onLog(QStringLiteral("late"));
    // The recorder is gone with the model, so the engine's raw events reach no one.
    recorder.reset();
    engine->onRaw(PlaybackEngine::RawTrack{});
    // Runs the event loop past several 20 ms ticks and the store's delay, so a timer or queued
    // call left behind by the model would fire here. The test passes by getting through this.
    QTest::qWait(60);
}

TEST_F(AppModelStartupTest, FlushWritesThePendingLibrarySaveAndHandedSteps)
{
    // With a delay of an hour the save cannot happen by itself during the test, so the file can
    // come only from the flush.
    auto store = std::make_shared<LibraryStore>(m_data.path(), 1h);
    auto model = makeModel(std::make_shared<FakePlaybackEngine>(), store);
    int steps = 0;
    model->addFlushStep([&] { ++steps; });
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("Library.json"))));
    model->flush();
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(libraryOnDisk());
}

TEST_F(AppModelStartupTest, AQuitWritesWhatWaits)
{
    auto store = std::make_shared<LibraryStore>(m_data.path(), 1h);
    auto model = makeModel(std::make_shared<FakePlaybackEngine>(), store);
    // The timer fires once exec has started the loop; a quit asked for before that would have no
    // loop to end.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    // The model is still alive here, so the file was written by the quit and not by the model's
    // destruction.
    EXPECT_TRUE(libraryOnDisk());
}

TEST_F(AppModelStartupTest, ATerminationSignalQuitsTheOrderlyWayAndWritesWhatWaits)
{
    // Installed before the signal is raised, as otherwise SIGTERM would end the test process by
    // its default action.
    TerminationSignals signals;
    ASSERT_TRUE(signals.isInstalled());
    auto store = std::make_shared<LibraryStore>(m_data.path(), 1h);
    auto model = makeModel(std::make_shared<FakePlaybackEngine>(), store);
    Library library = model->library()->tree();
    library.add(QStringLiteral("ua.last-edit"));
    // Handed straight to the store, over the empty library the start left waiting, so the file
    // must show the later of the two saves.
    store->save(library);
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    ASSERT_TRUE(libraryOnDisk());
    EXPECT_EQ(libraryOnDisk()->stationIDs(), QStringList{QStringLiteral("ua.last-edit")});
}

} // namespace
