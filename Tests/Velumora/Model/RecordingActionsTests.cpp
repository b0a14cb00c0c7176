// The listener's recording actions, the list of recordings and its file: starting, stopping and
// saving a song through the main recorder, what is recorded with which options, deleting to the
// trash and forgetting, and a file with a bad entry.

#include "RecordingHarness.h"

#include "VelumoraCore/Recording/RecordingName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// Each call makes a new id, so two records with the same path still compare as different.
// Everything but path, start and the scheduled flag is fixed, and the file itself is not created.
RecordedTrack track(const QString &path, const QDateTime &started, bool scheduled = false)
{
    return RecordedTrack{QUuid::createUuid(), path, QStringLiteral("ua.promin"), QStringLiteral("Промінь"), std::nullopt,
                         QStringLiteral("Title"), started, 12.5, 2048, scheduled};
}

// The parent folders are made first, because opening a file for writing does not create them. A
// short write counts as failure, and the file is closed on return, so the caller can move or
// delete it at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ---- toggling, saving a song, and the gates

TEST_F(RecordingTest, ToggleWithoutAStationDoesNothing)
{
    auto model = makeModel();
    model->recording()->toggleRecording();
    // The model asks for the listener's recorder while it is being built, so there is one even
    // though nothing was recorded. The assertion also guards the first() below from an empty list.
    ASSERT_EQ(mainRecorders.size(), 1);
    EXPECT_TRUE(mainRecorders.first()->starts.isEmpty());
    EXPECT_TRUE(engine->played.isEmpty());
}

TEST_F(RecordingTest, ToggleOnAPausedStationPlaysItThenRecordsIt)
{
    // Written before the model is built, so the values are in place whenever it first reads them.
    settings.write({{QStringLiteral("recordingFolder"), QStringLiteral("/srv/rec")},
                    {QStringLiteral("recordingTemplate"), QStringLiteral("%station%/%track%")},
                    {QStringLiteral("splitRecordings"), false},
                    {QStringLiteral("recordingFormat"), QStringLiteral("flac")}});
    auto model = makeModel();
    model->player()->play(radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь")));
    model->player()->setState(PlaybackState::paused);
    // Playing the station above has already reached the engine; clearing leaves only what the
    // toggle itself asks for.
    engine->played.clear();

    model->recording()->toggleRecording();
    ASSERT_EQ(engine->played.size(), 1) << "it plays first";
    // A reference to the one recorder the model holds, so the counts read after the second toggle
    // are current ones.
    const FakeRecorder &recorder = *mainRecorders.first();
    ASSERT_EQ(recorder.starts.size(), 1);
    EXPECT_EQ(recorder.starts.first().second.id, QStringLiteral("ua.promin"));
    // In order: folder, name template, splitting, format and artwork. The first four come from the
    // settings written above; the artwork is empty because this station has no picture.
    EXPECT_EQ(recorder.starts.first().first,
              (Recorder::Options{QStringLiteral("/srv/rec"), QStringLiteral("%station%/%track%"), false, RecordingFormat::flac, std::nullopt}));

    // The recorder says it records: the same action stops it and starts nothing.
    mainRecorders.first()->onStatus(Recorder::Status{true, now, QStringLiteral("a.flac"), false});
    model->recording()->toggleRecording();
    EXPECT_EQ(recorder.stops, 1);
    EXPECT_EQ(recorder.starts.size(), 1);
}

TEST_F(RecordingTest, ASongCanBeSavedOnlyWhileATitlePlaysAndNothingRecords)
{
    struct Case {
        const char *name;
        bool station;
        bool title;
        PlaybackState state;
        Recorder::Status status;
        bool can;
    };
    // The first three rows show that connecting and buffering count as playing. Each later row
    // changes a single thing from the first one, so a failure points at one condition. In the
    // status the first flag means recording and the last means saving a song.
    const Case cases[] = {
        {"playing with a title", true, true, PlaybackState::playing, {}, true},
        {"connecting", true, true, PlaybackState::connecting, {}, true},
        {"buffering", true, true, PlaybackState::buffering, {}, true},
        {"paused", true, true, PlaybackState::paused, {}, false},
        {"stopped", true, true, PlaybackState::stopped, {}, false},
        {"no title", true, false, PlaybackState::playing, {}, false},
        {"no station", false, true, PlaybackState::playing, {}, false},
        {"recording", true, true, PlaybackState::playing, {true, std::nullopt, std::nullopt, false}, false},
        {"saving a song", true, true, PlaybackState::playing, {false, std::nullopt, std::nullopt, true}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // makeModel appends a recorder to the list and reuses an engine that is already there.
        // Without these two lines first() would be the recorder of the previous case, and its
        // commands would mix with this one's.
        mainRecorders.clear();
        engine.reset();
        auto model = makeModel();
        if (c.station)
            model->player()->setCurrentStation(radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь")));
        if (c.title)
            model->player()->setTrack(TrackInfo{QStringLiteral("Артист"), QStringLiteral("Пісня")});
        model->player()->setState(c.state);
        // Set on the model directly, not reported through the recorder, so the fake has no calls
        // of its own to account for.
        model->recording()->setRecordingStatus(c.status);
        EXPECT_EQ(model->recording()->canSaveSong(), c.can);
        // Called even where canSaveSong says no: the action has to check the same conditions
        // itself and not rely on a disabled button.
        model->recording()->saveCurrentSong();
        EXPECT_EQ(mainRecorders.first()->songs.size(), c.can ? 1 : 0);
    }
}

TEST_F(RecordingTest, WhileASongIsSavedARecordingCanStillStart)
{
    auto model = makeModel();
    model->player()->setCurrentStation(radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь")));
    model->player()->setState(PlaybackState::playing);
    // The same status that refuses a second song in the table above. It must not be taken for a
    // running recording, or the toggle would stop the recorder where it should start it.
    mainRecorders.first()->onStatus(Recorder::Status{false, std::nullopt, std::nullopt, true});
    model->recording()->toggleRecording();
    EXPECT_EQ(mainRecorders.first()->starts.size(), 1);
}

TEST_F(RecordingTest, TheStationsPictureGoesIntoTheOptions)
{
    auto model = makeModel();
    const Station promin = radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь"));
    EXPECT_EQ(model->recording()->recordingOptions(promin).artwork, std::nullopt) << "no picture";
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    model->library()->setArtwork(picture, promin);
    // The library files the picture under a name of its own, kept by station id; the stored file
    // is found through that name.
    const auto name = model->library()->tree().artwork.value(promin.id);
    ASSERT_FALSE(name.isEmpty());
    const auto artwork = model->recording()->recordingOptions(promin).artwork;
    ASSERT_TRUE(artwork);
    QFile stored(*store->artworkPath(name));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // Compared with the stored file's bytes and not with the image, since the options carry the
    // file as the library encoded it.
    EXPECT_EQ(*artwork, stored.readAll());
    // A picture file that cannot be read records without one.
    ASSERT_TRUE(QFile::remove(*store->artworkPath(name)));
    EXPECT_EQ(model->recording()->recordingOptions(promin).artwork, std::nullopt);
}

TEST_F(RecordingTest, WithoutAnEngineNothingRecordsButPlaybackStarts)
{
    // With no engine the recorder factory is never called, which is why the list of main recorders
    // stays empty even after the toggle.
    auto model = makeModel(false);
    EXPECT_EQ(model->recording()->recorder(), nullptr);
    model->player()->setCurrentStation(radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь")));
    model->recording()->toggleRecording();
    EXPECT_TRUE(mainRecorders.isEmpty());
    // Finishing must cope with having no recorder, and with nothing recorded it must not leave a
    // list file behind.
    model->recording()->finishRecordings();
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("Recordings.json"))));
}

// ---- the list and its file

TEST_F(RecordingTest, FinishedRecordingsComeFirstAndAreWritten)
{
    auto model = makeModel();
    const RecordedTrack first = track(QStringLiteral("/srv/rec/a.mp3"), now);
    const RecordedTrack second = track(QStringLiteral("/srv/rec/b.mp3"), now.addSecs(60));
    // Calls the callback the model attached to its recorder, as a real one does when a file is
    // complete. Each arrival goes to the front, so a then b gives b, a.
    mainRecorders.first()->onFinished(first);
    mainRecorders.first()->onFinished(second);
    EXPECT_EQ(model->recording()->recordings(), (QList<RecordedTrack>{second, first}));
    // Read back with the parser the records' own type provides, without running the event loop in
    // between: the list has to be on disk by the time onFinished returns, in the same order as in
    // memory.
    const auto read = RecordedTrack::listFromJson(QJsonDocument::fromJson(fileBytes(QStringLiteral("Recordings.json"))).array());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries, (QList<RecordedTrack>{second, first}));
}

TEST_F(RecordingTest, OneBadEntryOfTheFilesKeepsTheOthersAndTheFileIsKeptAside)
{
    const RecordedTrack good = track(QStringLiteral("/srv/rec/a.mp3"), now);
    // The bad entry comes last here and first in the schedule below, so between them the files
    // show that reading goes on past a bad entry and keeps what came before it.
    QJsonArray recordings{good.toJson(), QJsonObject{{QStringLiteral("id"), QStringLiteral("not a uuid")}}};
    writeData(QStringLiteral("Recordings.json"), QJsonDocument(recordings).toJson());
    ScheduledRecording entry{QUuid::createUuid(), radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь")), {2}, now, 30, true};
    QJsonObject broken = entry.toJson();
    // An entry that lacks a required key is as bad as one with a malformed value.
    broken.remove(QStringLiteral("isEnabled"));
    writeData(QStringLiteral("Schedule.json"), QJsonDocument(QJsonArray{broken, entry.toJson()}).toJson());

    // Built only after both files are written, because the model loads them as it starts.
    auto model = makeModel();
    EXPECT_EQ(model->recording()->recordings(), QList<RecordedTrack>{good});
    EXPECT_EQ(model->recording()->schedule(), QList<ScheduledRecording>{entry});
    // One line for each file, as each has one bad entry.
    EXPECT_EQ(logged(*model, QStringLiteral("an entry was skipped")).size(), 2) << model->eventLog()->logLines().join(u'\n').toStdString();

    // The next write keeps the file as it was beside the new one.
    model->recording()->addRecording(track(QStringLiteral("/srv/rec/b.mp3"), now));
    // The end of the name varies, so it is matched by pattern. The copy must equal the original
    // bytes, bad entry included, since the new file no longer has that entry.
    const QStringList aside = QDir(data.path()).entryList({QStringLiteral("Recordings.json.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(aside.first()), QJsonDocument(recordings).toJson());
}

// Points XDG_DATA_HOME at a temporary folder, so that Qt's trash is made there and not in the
// user's own. The recordings lie in the same temporary folder, hence on the same file system,
// which lets the home trash take them.
class RecordingTrash : public RecordingTest {
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        ASSERT_TRUE(files.isValid());
        previous = qgetenv("XDG_DATA_HOME");
        // qgetenv gives an empty value both for an unset and for an empty variable; this flag
        // tells TearDown whether to restore it or unset it.
        hadPrevious = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        ASSERT_TRUE(QDir().mkpath(files.filePath("home")));
        qputenv("XDG_DATA_HOME", files.filePath("home").toLocal8Bit());
    }
    void TearDown() override
    {
        // Must come before the fixture's members are destroyed: the temporary folder cannot be
        // removed while something is mounted inside it.
        if (mounted)
            umount(files.filePath("home").toLocal8Bit().constData());
        if (hadPrevious)
            qputenv("XDG_DATA_HOME", previous);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    [[nodiscard]] QString recording(const QString &name) const { return files.filePath(QStringLiteral("Recordings/") + name); }

    QTemporaryDir files;
    QByteArray previous;
    bool hadPrevious = false;
    bool mounted = false;
};

TEST_F(RecordingTrash, DeletingMovesToTheTrashAndDropsWhatWentOrWasGone)
{
    auto model = makeModel();
    ASSERT_TRUE(writeFile(recording("a.mp3"), "audio"));
    const RecordedTrack present = track(recording("a.mp3"), now);
    const RecordedTrack gone = track(recording("gone.mp3"), now);
    // Its folder is never created, as when a disk is not connected. The missing file of the record
    // above lies in a folder that exists, so that one is known to be gone.
    const RecordedTrack unmounted = track(files.filePath("Unmounted/Velumora/b.mp3"), now);
    const RecordedTrack other = track(recording("other.mp3"), now);
    ASSERT_TRUE(writeFile(recording("other.mp3"), "audio"));
    model->recording()->setRecordings({present, gone, unmounted, other});

    // Two of the three go: the present file moves to the trash and the gone one is only dropped
    // from the list. The unmounted one is kept with a line in the log, and the fourth was not
    // asked for.
    EXPECT_EQ(model->recording()->deleteRecordings({present, gone, unmounted}), 2);
    EXPECT_EQ(model->recording()->recordings(), (QList<RecordedTrack>{unmounted, other}));
    EXPECT_FALSE(QFile::exists(recording("a.mp3")));
    // The trash keeps its files in a subfolder named files, here under the name they had.
    EXPECT_TRUE(QFile::exists(files.filePath("home/Trash/files/a.mp3")));
    EXPECT_EQ(logged(*model, QStringLiteral("was kept")).size(), 1);
    EXPECT_TRUE(logged(*model, QStringLiteral("was kept")).first().contains(QStringLiteral("is not there")));
    const auto read = RecordedTrack::listFromJson(QJsonDocument::fromJson(fileBytes(QStringLiteral("Recordings.json"))).array());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries, (QList<RecordedTrack>{unmounted, other}));

    // By identifier, as the views ask.
    EXPECT_TRUE(model->recording()->deleteRecording(other.id.toString()));
    // A string that is no identifier matches no record and must leave the list alone.
    EXPECT_FALSE(model->recording()->deleteRecording(QStringLiteral("not an id")));
    EXPECT_EQ(model->recording()->recordings(), QList<RecordedTrack>{unmounted});
}

TEST_F(RecordingTrash, ATrashOnAReadOnlyFolderKeepsTheRecordAndSaysWhy)
{
    auto model = makeModel();
    ASSERT_TRUE(writeFile(recording("a.mp3"), "audio"));
    const RecordedTrack kept = track(recording("a.mp3"), now);
    model->recording()->setRecordings({kept});
    // The desktop's data folder, where the trash would be made, cannot be written.
    const QByteArray home = files.filePath("home").toLocal8Bit();
    // Root may write whatever the permission bits say, so for root a read-only file system is
    // mounted over the folder; for other users removing the write permission is enough.
    if (geteuid() == 0) {
        // Even root may be refused a mount, for instance in a container; the test is then skipped,
        // as the condition it needs cannot be set up.
        if (mount("velumora-test", home.constData(), "tmpfs", MS_RDONLY, "size=64k") != 0)
            GTEST_SKIP() << "a read-only folder cannot be made here (mount: " << strerror(errno) << ")";
        mounted = true;
    } else {
        ASSERT_TRUE(QFile::setPermissions(files.filePath("home"), QFile::ReadOwner | QFile::ExeOwner));
    }
    // Qt may put a file it cannot trash under the current folder; this test's own, to see.
    ASSERT_TRUE(QDir().mkpath(files.filePath("current")));
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files.filePath("current")));
    // Created after setRecordings, so that the signal of that change is not counted.
    QSignalSpy changed(model->recording(), &Recording::recordingsChanged);
    EXPECT_EQ(model->recording()->deleteRecordings({kept}), 0);
    // The current folder belongs to the whole process. It is put back before the assertion below,
    // which would leave the test on failure.
    QDir::setCurrent(previousFolder);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model->recording()->recordings(), QList<RecordedTrack>{kept});
    EXPECT_TRUE(QFile::exists(recording("a.mp3"))) << "the file stays where it was";
    const QStringList why = logged(*model, QStringLiteral("was kept"));
    ASSERT_EQ(why.size(), 1) << model->eventLog()->logLines().join(u'\n').toStdString();
    EXPECT_TRUE(why.first().contains(QDir::toNativeSeparators(recording("a.mp3")))) << why.first().toStdString();
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("Recordings.json")))) << "nothing changed, nothing written";
}

TEST_F(RecordingTrash, ForgettingDropsOnlyFilesMissingFromAPresentFolder)
{
    auto model = makeModel();
    ASSERT_TRUE(writeFile(recording("a.mp3"), "audio"));
    const RecordedTrack present = track(recording("a.mp3"), now);
    const RecordedTrack gone = track(recording("gone.mp3"), now);
    const RecordedTrack unmounted = track(files.filePath("Unmounted/Velumora/b.mp3"), now);
    model->recording()->setRecordings({present, gone, unmounted});
    // Of the three only the gone one is dropped: its folder exists and the file does not. The
    // unmounted one stays, as its folder is missing too and the file may come back with it.
    model->recording()->forgetMissingRecordings();
    EXPECT_EQ(model->recording()->recordings(), (QList<RecordedTrack>{present, unmounted}));
    EXPECT_TRUE(QFile::exists(dataPath(QStringLiteral("Recordings.json"))));

    // Nothing more to forget: no change and no write.
    ASSERT_TRUE(QFile::remove(dataPath(QStringLiteral("Recordings.json"))));
    QSignalSpy changed(model->recording(), &Recording::recordingsChanged);
    model->recording()->forgetMissingRecordings();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("Recordings.json"))));
}

TEST_F(RecordingTrash, WithoutAnEngineNothingIsForgotten)
{
    auto model = makeModel(false);
    const RecordedTrack gone = track(recording("gone.mp3"), now);
    // With the folder present and the file missing, this record would be forgotten in a model with
    // an engine; only the missing engine keeps it.
    ASSERT_TRUE(QDir().mkpath(files.filePath("Recordings")));
    model->recording()->setRecordings({gone});
    model->recording()->forgetMissingRecordings();
    EXPECT_EQ(model->recording()->recordings(), QList<RecordedTrack>{gone});
}

// ---- showing recordings

class ShownFiles final : public FileShower {
public:
    // Reports through the log it is given, so the test can follow that line into the model's event
    // log.
    void reveal(const QString &file, const Log &log) override
    {
        revealed.append(file);
        log(QStringLiteral("shown ") + file);
    }
    void openFolder(const QString &folder, const Log &) override { opened.append(folder); }
    QStringList revealed;
    QStringList opened;
};

TEST_F(RecordingTest, RevealAndOpenGoToTheFileManager)
{
    auto model = makeModel();
    auto shower = std::make_shared<ShownFiles>();
    model->recording()->setFileShower(shower);
    const RecordedTrack one = track(QStringLiteral("/srv/rec/a.mp3"), now);
    model->recording()->setRecordings({one});
    model->recording()->revealRecording(one.id.toString());
    // An identifier that is in no record must not reach the file manager, so the list below still
    // holds one path.
    model->recording()->revealRecording(QUuid::createUuid().toString());
    EXPECT_EQ(shower->revealed, QStringList{QStringLiteral("/srv/rec/a.mp3")});
    EXPECT_EQ(logged(*model, QStringLiteral("shown /srv/rec/a.mp3")).size(), 1) << "what it reports reaches the log";

    // Inside the temporary data folder and not created yet, so it can exist afterwards only if
    // opening it made it.
    const QString folder = dataPath(QStringLiteral("Music/Velumora"));
    model->recording()->setRecordingFolder(QUrl::fromLocalFile(folder));
    model->recording()->openRecordingsFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "made first";
    EXPECT_EQ(shower->opened, QStringList{folder});
}

} // namespace
