/*
 * Drives a LibraryStore against real temporary folders and judges it by the files on disk, the
 * fileWritten signal and the lines given to onLog. Tests built on the fixture get a fresh folder
 * and log each, and its helpers all look into that folder; the table-driven ones make a new folder
 * for each case. Deferred saves are either waited for with the event loop running or forced out
 * with flush, so a test has to do one of the two before it looks at the disk. Damage is set up
 * before the store loads, because what a load finds decides what the next write does with the old
 * file. The kill test runs the saver program as a child process and reads its file again after
 * each kill.
 */
#include "Support/LibraryTrees.h"
#include "Support/QtPrinters.h"
#include "Velumora/Model/LibraryStore.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The owner's bits are left out on purpose: a permission set that gives nothing when masked with
// this one is closed to the group and to others, whatever the owner may do.
constexpr QFile::Permissions othersMayUse = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                             | QFile::WriteOther | QFile::ExeOther;

// A file that cannot be opened gives the same empty array as an empty file, so a caller that has
// to tell the two apart checks that the file exists first.
QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A library told apart from the others by its one station.
Library numbered(int number)
{
    // Equal numbers give equal libraries, so a test can build the expected value again instead of
    // keeping the one it saved.
    return LibraryTrees::library(QStringLiteral("station%1").arg(number));
}

// googletest makes a new fixture object for each test, so neither files nor log lines pass from
// one test to the next.
class LibraryStoreTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A store whose quiet period is short, so that waiting tests take milliseconds.
    std::unique_ptr<LibraryStore> makeStore(std::chrono::milliseconds quietPeriod = 20ms)
    {
        auto store = std::make_unique<LibraryStore>(m_dir.path(), quietPeriod);
        // The callback holds the fixture's address, so a store must not outlive the fixture; the
        // tests keep theirs in local variables. It is set after construction, so m_log starts with
        // what the store reports from then on.
        store->onLog = [this](const QString &line) { m_log.append(line); };
        return store;
    }
    // The name may hold a subfolder, as in "Artwork/a.png".
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    // Reads the file past the store under test, so the answer is what a later start would find and
    // not what the store holds in memory. A missing file, bytes that do not decode and JSON that
    // is no library all give nullopt, which equals no expected library.
    std::optional<Library> libraryOnDisk() const
    {
        auto json = DataFile::decoded(contents(path(QStringLiteral("Library.json"))));
        if (!json)
            return std::nullopt;
        auto library = Library::fromJson(*json);
        if (!library)
            return std::nullopt;
        return *library;
    }

    // Removes the folder and its content when the fixture goes.
    QTemporaryDir m_dir;
    QStringList m_log;
};

// --- the deferred library save ---------------------------------------------------------------

TEST_F(LibraryStoreTest, ThreeChangesWithinATenthOfASecondWriteOnceThreeTenthsAfterTheLast)
{
    // The real quiet period.
    LibraryStore store(m_dir.path());
    QElapsedTimer clock;
    qint64 writtenAt = -1;
    int writes = 0;
    // The slot reads the clock while the signal is being emitted, so writtenAt is the moment of
    // the write and not the later moment at which the waiting test wakes up.
    QObject::connect(&store, &LibraryStore::fileWritten, [&](const QString &name) {
        EXPECT_EQ(name, QStringLiteral("Library.json"));
        writtenAt = clock.elapsed();
        ++writes;
    });

    clock.start();
    store.save(numbered(1));
    // Two waits of 45 ms put the three saves about 90 ms apart in all, well within the quiet
    // period of 300 ms, so the second and third each arrive while a save is waiting.
    QTest::qWait(45);
    store.save(numbered(2));
    QTest::qWait(45);
    // Taken before the save and not after it, so the measured gap can come out longer than the
    // real one but not shorter. With 92 here and a write at 393 the gap is 301, and a store that
    // keeps its quiet period cannot fail by a slow call.
    const qint64 lastSaveAt = clock.elapsed();
    store.save(numbered(3));
    EXPECT_TRUE(store.hasPendingSave());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Library.json"))));

    // This spy only wakes the test at the first write. The counting is done by the slot above,
    // which has listened since before the first save.
    QSignalSpy spy(&store, &LibraryStore::fileWritten);
    ASSERT_TRUE(spy.wait(3000));
    // Only the lower bound is strict; the upper one is the 3000 ms of the wait, so a busy machine
    // does not fail the test.
    EXPECT_GE(writtenAt - lastSaveAt, 300) << "written before the quiet period ended";
    // Nothing more follows.
    QTest::qWait(400);
    // The 400 ms just waited are longer than a whole quiet period, so a timer left over from one
    // of the earlier saves would have fired by now and made this 2.
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(store.hasPendingSave());
    // The last of the three libraries wins; the two before it never reach the disk.
    EXPECT_EQ(libraryOnDisk(), numbered(3));
}

TEST_F(LibraryStoreTest, SavesFartherApartThanTheQuietPeriodWriteEach)
{
    auto store = makeStore(30ms);
    QSignalSpy spy(store.get(), &LibraryStore::fileWritten);
    store->save(numbered(1));
    // The second save is made only after the first is on disk, so the two cannot fall into one
    // quiet period.
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(libraryOnDisk(), numbered(1));
    store->save(numbered(2));
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(libraryOnDisk(), numbered(2));
}

TEST_F(LibraryStoreTest, FlushWritesTheWaitingSaveAtOnceAndOnlyOnce)
{
    auto store = makeStore(50ms);
    QSignalSpy spy(store.get(), &LibraryStore::fileWritten);
    // A flush with no save waiting must neither write a file nor emit the signal.
    store->flush();
    EXPECT_EQ(spy.count(), 0) << "nothing waited";

    store->save(numbered(1));
    store->save(numbered(2));
    store->flush();
    // The event loop has not run since the saves, so this one write was made inside flush itself.
    // Two saves and one signal also show that the waiting library is replaced and not queued.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(store->hasPendingSave());
    EXPECT_EQ(libraryOnDisk(), numbered(2));
    // Three times the quiet period: a timer that flush left running would write a second time
    // within it.
    QTest::qWait(150);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(LibraryStoreTest, AStoreThatEndsWritesItsWaitingSave)
{
    // Ten seconds are far longer than the test takes, so the quiet period cannot have ended and
    // the write must come from the store's destructor.
    auto store = makeStore(10s);
    store->save(numbered(7));
    store.reset();
    EXPECT_EQ(libraryOnDisk(), numbered(7));
}

// --- the shared encoding ---------------------------------------------------------------------

TEST_F(LibraryStoreTest, WrittenLibraryIsIndentedWithSortedKeysAndWholeSecondDatesAndReadsBackEqual)
{
    Library library = LibraryTrees::library(QStringLiteral("own:a Rock( b ) c"));
    Station own;
    own.id = QStringLiteral("own:a");
    // A name outside ASCII, so that the comparison at the end also covers the text encoding on the
    // way out and back.
    own.name = QStringLiteral("Своє радіо");
    own.streams = {QUrl(QStringLiteral("http://radio.example.com/a"))};
    // Sets the record of own:a whether or not the library built from the text already holds one.
    library.stations.insert(own.id, own);
    library.artwork.insert(QStringLiteral("own:a"), QStringLiteral("a.png"));

    auto store = makeStore();
    store->save(library);
    store->flush();
    const QByteArray bytes = contents(path(QStringLiteral("Library.json")));
    const QString text = QString::fromUtf8(bytes);
    // Fixes the brace, the line break and the indent of four spaces, and shows that "artwork"
    // comes first.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n    \"artwork\": {")));
    // The Z follows the seconds directly: no fraction and no offset.
    EXPECT_TRUE(text.contains(QStringLiteral("\"modified\": \"2020-01-02T03:04:05Z\"")));
    // Top-level members in key order.
    const QStringList keys{"\"artwork\"", "\"items\"", "\"modified\"", "\"stations\"", "\"version\""};
    // Starts at -1 because indexOf gives -1 for a key that is missing; -1 is not greater than -1,
    // so even a missing first key fails.
    qsizetype previous = -1;
    for (const QString &key : keys) {
        // A line break and exactly four spaces before the quote match only members of the
        // outermost object. The same key deeper in the tree stands behind more spaces and is
        // passed over.
        const qsizetype at = text.indexOf(QStringLiteral("\n    ") + key);
        EXPECT_GT(at, previous) << key.toStdString();
        previous = at;
    }
    EXPECT_EQ(store->loadLibrary(), library);
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(LibraryStoreTest, AMissingLibraryIsAbsentWithoutALogLine)
{
    auto store = makeStore();
    EXPECT_EQ(store->loadLibrary(), std::nullopt);
    store->save(numbered(1));
    store->flush();
    // Hidden entries are listed too, so a temporary file left beside the library would show up
    // here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"Library.json"});
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(LibraryStoreTest, SaveJSONWritesAtOnceInTheSharedEncoding)
{
    auto store = makeStore();
    QSignalSpy spy(store.get(), &LibraryStore::fileWritten);
    store->saveJSON(QJsonArray{QJsonObject{{"b", 1}, {"a", "x"}}}, QStringLiteral("Recordings.json"));
    // No flush and no waiting in between: unlike save, saveJSON has written by the time it
    // returns.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Recordings.json"));
    // The keys went in as b, a and come out as a, b. The line break at the end belongs to the
    // format.
    EXPECT_EQ(contents(path(QStringLiteral("Recordings.json"))), QByteArray("[\n    {\n        \"a\": \"x\",\n        \"b\": 1\n    }\n]\n"));

    // loadJSON hands the decoded JSON to this function and passes on its result. The array holds
    // one object, so the size is 1.
    const auto read = store->loadJSON(QStringLiteral("Recordings.json"), [](const QJsonValue &json) -> Expected<qsizetype, JsonError> {
        return json.toArray().size();
    });
    EXPECT_EQ(read, 1);
}

TEST_F(LibraryStoreTest, NamesThatLeaveTheFolderWriteNothing)
{
    auto store = makeStore();
    // An empty name, the two dot names, a parent folder, a subfolder and an absolute path:
    // saveJSON takes a plain file name and nothing that could lead elsewhere.
    for (const char *name : {"", ".", "..", "../Escaped.json", "Sub/History.json", "/tmp/Absolute.json"})
        store->saveJSON(QJsonObject{{"a", 1}}, QString::fromUtf8(name));
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // This file would lie beside the temporary folder, where the emptiness check above does not
    // look.
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("../Escaped.json"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/Absolute.json")));
}

TEST_F(LibraryStoreTest, TheFirstWriteOfAnyKindCreatesTheFolderWithItsParents)
{
    // One row for each way to write: the deferred save, the immediate data file and the picture,
    // which needs the Artwork folder as well.
    const struct {
        const char *what;
        std::function<void(LibraryStore &)> write;
        const char *file;
    } cases[] = {
        {"library", [](LibraryStore &store) { store.save(numbered(1)); store.flush(); }, "Library.json"},
        {"data file", [](LibraryStore &store) { store.saveJSON(QJsonObject(), QStringLiteral("Listening.json")); }, "Listening.json"},
        {"picture", [](LibraryStore &store) { (void)store.storeArtwork("png", QStringLiteral("p.png")); }, "Artwork/p.png"},
    };
    for (const auto &c : cases) {
        QTemporaryDir base;
        // Neither "a" nor "b" exists yet, so making only the last folder of the path would fail.
        const QString folder = QDir(base.path()).filePath(QStringLiteral("a/b/Velumora"));
        LibraryStore store(folder);
        // Constructing a store must leave the disk alone; only a write may make the folder.
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.what << ": made before the first write";
        c.write(store);
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QString::fromUtf8(c.file)))) << c.what;
        // The listener's own: the folder and the file are closed to other users.
        EXPECT_EQ(QFileInfo(folder).permissions() & othersMayUse, QFile::Permissions()) << c.what;
        EXPECT_EQ(QFileInfo(QDir(folder).filePath(QString::fromUtf8(c.file))).permissions() & othersMayUse, QFile::Permissions()) << c.what;
    }
}

// Older versions left the folder and its files open to every user of the machine.
TEST_F(LibraryStoreTest, AnOpenFolderIsClosedToOthersAndItsFilesOnTheirNextWrite)
{
    // A folder inside the temporary one, because QTemporaryDir makes its own folder for the owner
    // alone and would hide the change this test looks for.
    const QString folder = m_dir.filePath(QStringLiteral("Velumora"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser
                                    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder, open));
    QFile history(QDir(folder).filePath(QStringLiteral("History.json")));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write("[]");
    history.close();
    // Set explicitly, since the permissions of a newly made file depend on the umask of whoever
    // runs the tests.
    ASSERT_TRUE(history.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther));

    LibraryStore store(folder);
    // Nothing has been written yet, so it was the constructor that closed the folder.
    EXPECT_EQ(QFileInfo(folder).permissions() & othersMayUse, QFile::Permissions()) << "closed at the start";
    // Without the owner's execute bit the folder could not be entered, and no file in it could be
    // opened.
    EXPECT_TRUE(QFileInfo(folder).permissions().testFlag(QFile::ExeOwner)) << "still the listener's to use";
    store.saveJSON(QJsonArray(), QStringLiteral("History.json"));
    // A new QFileInfo reads the permissions from the disk again; the QFile object lends only its
    // path.
    EXPECT_EQ(QFileInfo(history.fileName()).permissions() & othersMayUse, QFile::Permissions());
    EXPECT_TRUE(QFileInfo(history.fileName()).permissions().testFlag(QFile::ReadOwner));
}

// --- data files that cannot be read are kept aside ----------------------------------------

// What a data file may hold when this program cannot use it.
struct Damage {
    // Names the case in failure messages. The test also compares it with "no permission to read"
    // to treat that case differently, so the two texts must stay the same.
    const char *what;
    // Writes the damaged file at the path; false when this machine cannot make it (then skipped).
    std::function<bool(const QString &path)> make;
};

// Opening with WriteOnly cuts an existing file to nothing first. The file is closed when it goes
// out of scope, so the bytes are in place when the caller goes on.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Encoded with QJsonDocument and not by a store, so the tests that read it do not depend on the
// store's own writing.
const QByteArray validLibrary = QJsonDocument(LibraryTrees::library(QStringLiteral("a Rock( b c ) d")).toJson()).toJson();

// The cases fail at different depths. Some cannot be opened or parsed at all; the wrong shape and
// the newer version are good JSON that only the decoding of the record refuses. The folder holds a
// file of its own, so that a move losing the content would be noticed.
const Damage damages[] = {
    {"truncated", [](const QString &path) { return writeBytes(path, validLibrary.left(validLibrary.size() / 2)); }},
    {"empty", [](const QString &path) { return writeBytes(path, QByteArray()); }},
    {"not JSON",
     [](const QString &path) {
         // The length is passed because the bytes contain a zero, at which a plain C string would
         // end. The 1 taken off is the terminator that the compiler adds.
         static const char bytes[] = "\x89PNG\r\n\x1a\n\0\xff\xfe garbage";
         return writeBytes(path, QByteArray(bytes, sizeof bytes - 1));
     }},
    {"JSON of another shape", [](const QString &path) { return writeBytes(path, R"({"items": 5, "version": "one"})"); }},
    {"a newer version", [](const QString &path) { return writeBytes(path, R"({"items": [], "version": 2, "future": {"x": 1}})"); }},
    {"a folder in its place",
     [](const QString &path) { return QDir().mkpath(path) && writeBytes(QDir(path).filePath(QStringLiteral("inside")), "kept"); }},
    {"no permission to read",
     [](const QString &path) {
         // The superuser reads any file: no such damage there.
         return writeBytes(path, validLibrary) && QFile::setPermissions(path, QFileDevice::WriteOwner) && !QFile(path).open(QIODevice::ReadOnly);
     }},
};

// Stands in for the records of the other data files: an object whose "version", when present, is
// a number no newer than 1, or an array.
Expected<QJsonValue, JsonError> decodeRecord(const QJsonValue &json)
{
    // Refuses just the two damages that parse: "one" is not a number and gives wrongType, 2 is
    // above 1 and gives invalidValue. A value of 1, an object without the member and an array pass
    // through unchanged.
    if (json.isObject() && json.toObject().contains(QLatin1String("version"))) {
        const QJsonValue version = json.toObject().value(QLatin1String("version"));
        if (!version.isDouble())
            return Unexpected(JsonError{JsonError::Kind::wrongType, QStringLiteral("version"), QStringLiteral("expected a number")});
        if (version.toDouble() > 1)
            return Unexpected(JsonError{JsonError::Kind::invalidValue, QStringLiteral("version"), QStringLiteral("newer")});
    }
    return json;
}

// Every entry under a folder with its content: bytes for a file, "<folder>" for a folder.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // The keys are paths relative to the folder, such as "Artwork/a.png", so two snapshots are
    // equal when names and contents agree. Times and permissions are not compared, and a file that
    // cannot be opened is entered with empty bytes.
    QMap<QString, QByteArray> entries;
    // Hidden and system entries are included so that no leftover escapes the comparison, and
    // subfolders are walked so that pictures and the content of a moved folder count too.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        entries.insert(QDir(folder).relativeFilePath(path), info.isDir() ? QByteArray("<folder>") : contents(path));
    }
    return entries;
}

// For "History.json.unreadable-20200101T000000Z" the first group is "History.json" and the second
// "20200101T000000Z". The anchors make the whole name match, so nothing may follow the Z.
const QRegularExpression keptAsideForm(QStringLiteral(R"(\A(.+)\.unreadable-(\d{8}T\d{6}Z)\z)"));

TEST_F(LibraryStoreTest, AnUnreadableDataFileIsKeptAsideByteForByteAndNothingElseIsTouched)
{
    // How each data file is read and then written by its owner. The Last.fm client reads and
    // writes its queue itself, through a DataFile of its own.
    struct Owner {
        LibraryStore &store;
        // Empty until the load of Scrobbles.json fills it. The write of that row uses it without
        // asking, so load has to run before write.
        std::optional<DataFile> queue;
    };
    // Every row has a load that tells whether the content was usable and a write that replaces the
    // file, which lets one loop treat all owners alike.
    const struct {
        const char *name;
        std::function<bool(Owner &)> load;
        std::function<void(Owner &)> write;
    } files[] = {
        {"Library.json", [](Owner &owner) { return owner.store.loadLibrary().has_value(); },
         [](Owner &owner) { owner.store.save(Library()); owner.store.flush(); }},
        {"History.json", [](Owner &owner) { return owner.store.loadJSON(QStringLiteral("History.json"), decodeRecord).has_value(); },
         [](Owner &owner) { owner.store.saveJSON(QJsonObject{{"tracks", QJsonArray()}}, QStringLiteral("History.json")); }},
        {"Listening.json", [](Owner &owner) { return owner.store.loadJSON(QStringLiteral("Listening.json"), decodeRecord).has_value(); },
         [](Owner &owner) { owner.store.saveJSON(QJsonObject(), QStringLiteral("Listening.json")); }},
        {"Recordings.json", [](Owner &owner) { return owner.store.loadJSON(QStringLiteral("Recordings.json"), decodeRecord).has_value(); },
         [](Owner &owner) { owner.store.saveJSON(QJsonArray(), QStringLiteral("Recordings.json")); }},
        {"Schedule.json", [](Owner &owner) { return owner.store.loadJSON(QStringLiteral("Schedule.json"), decodeRecord).has_value(); },
         [](Owner &owner) { owner.store.saveJSON(QJsonArray(), QStringLiteral("Schedule.json")); }},
        {"Scrobbles.json",
         [](Owner &owner) {
             // The log callback is handed over here, so the test sets onLog before it calls load.
             owner.queue.emplace(owner.store.scrobbleQueuePath(), owner.store.onLog);
             auto json = owner.queue->readJson();
             if (!json)
                 return false;
             auto record = decodeRecord(*json);
             // The file did parse, so the DataFile cannot know by itself that the record is of no
             // use. Telling it makes the next write keep the file aside, as after a failed
             // readJson.
             if (!record)
                 owner.queue->reject(record.error().message());
             return record.has_value();
         },
         [](Owner &owner) { (void)owner.queue->writeJson(QJsonArray()); }},
    };
    int skipped = 0;
    for (const auto &file : files) {
        // Six files with seven damages make 42 cases, each in a folder of its own.
        for (const Damage &damage : damages) {
            const QString name = QString::fromUtf8(file.name);
            SCOPED_TRACE(std::string(file.name) + ", " + damage.what);
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QDir folder(dir.path());
            // The neighbours: the other data files, a picture, an earlier kept-aside file.
            for (const char *other : {"Library.json", "History.json", "Listening.json", "Recordings.json", "Schedule.json", "Scrobbles.json"})
                if (QLatin1String(other) != name) {
                    // Each neighbour holds its own name, as in ["History.json"], so files that
                    // changed places would be seen as well as files that changed.
                    ASSERT_TRUE(writeBytes(folder.filePath(QString::fromUtf8(other)), QByteArray("[\"") + other + "\"]\n"));
                }
            ASSERT_TRUE(folder.mkpath(QStringLiteral("Artwork")));
            ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("Artwork/a.png")), "picture"));
            // Proves that an earlier kept-aside file survives. Its stamp of 2020 also tells it
            // apart from the one made in this test.
            ASSERT_TRUE(writeBytes(folder.filePath(name + QStringLiteral(".unreadable-20200101T000000Z")), "older"));
            const QString damaged = folder.filePath(name);
            // The count goes into the message at the end, so that skipped cases do not look like
            // passed ones.
            if (!damage.make(damaged)) {
                ++skipped;
                continue;
            }
            (void)QFile::setPermissions(damaged, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const QMap<QString, QByteArray> before = snapshot(dir.path());
            if (QString::fromUtf8(damage.what) == QLatin1String("no permission to read")) {
                ASSERT_TRUE(QFile::setPermissions(damaged, QFileDevice::WriteOwner));
            }

            QStringList log;
            LibraryStore store(dir.path(), 10ms);
            store.onLog = [&log](const QString &line) { log.append(line); };
            // The name carries whole seconds only: a file moved at 12:00:05.900 is stamped
            // 12:00:05, which is earlier than the real moment. The allowance of a second keeps
            // that from failing.
            const QDateTime start = QDateTime::currentDateTimeUtc().addMSecs(-1000);
            Owner owner{store, std::nullopt};
            EXPECT_FALSE(file.load(owner)) << "the store starts without it";
            EXPECT_EQ(snapshot(dir.path()), before) << "reading changes nothing";
            // The log line belongs to the moment when the file is moved, and a load moves nothing.
            EXPECT_TRUE(log.isEmpty()) << "nothing to say before the first write";
            // The first write after the failed load does two things: it moves the old file aside
            // and puts the new one in its place.
            file.write(owner);
            const QDateTime end = QDateTime::currentDateTimeUtc().addMSecs(1000);

            // Used as a checklist: each expected entry is taken out as it is checked, so whatever
            // remains at the end was not expected. Taking a missing entry gives empty bytes.
            QMap<QString, QByteArray> after = snapshot(dir.path());
            // The new file, ours.
            ASSERT_TRUE(after.contains(name));
            EXPECT_TRUE(DataFile::decoded(after.take(name)).has_value());
            // The damaged one under its new name, as it was.
            QString keptName;
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                const auto match = keptAsideForm.match(it.key());
                // Both conditions are needed: the neighbours have other base names, and the older
                // kept-aside file has the same base name but the stamp of 2020.
                if (match.hasMatch() && match.captured(1) == name && match.captured(2) != QLatin1String("20200101T000000Z"))
                    keptName = it.key();
            }
            ASSERT_FALSE(keptName.isEmpty());
            // The quoted T and Z are plain letters to the parser, so the result counts as local
            // time. The lines below therefore put its date and time together again as UTC.
            const QDateTime keptAt = QDateTime::fromString(keptAsideForm.match(keptName).captured(2), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
            EXPECT_GE(QDateTime(keptAt.date(), keptAt.time(), Qt::UTC), start.addSecs(-1));
            EXPECT_LE(QDateTime(keptAt.date(), keptAt.time(), Qt::UTC), end);
            // Follows every earlier entry to where it should be now. The damaged one is under its
            // new name, "History.json/inside" is under the new name plus "/inside", and the rest
            // have not moved. The slash in the prefix test matters: without it
            // "History.json.unreadable-20200101T000000Z" would count as content of the damaged
            // folder.
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if (it.key() == name)
                    EXPECT_EQ(after.take(keptName), it.value()) << "kept byte for byte";
                else if (it.key().startsWith(name + u'/'))
                    EXPECT_EQ(after.take(keptName + it.key().mid(name.size())), it.value()) << "the folder's content is kept";
                else
                    EXPECT_EQ(after.take(it.key()), it.value()) << it.key().toStdString() << " was touched";
            }
            EXPECT_TRUE(after.isEmpty()) << "left over: " << after.keys().join(u' ').toStdString();
            // One line for the whole event, and it must name both the file and its new name, so
            // that the listener can find the old data.
            ASSERT_EQ(log.size(), 1);
            EXPECT_TRUE(log[0].contains(name)) << log[0].toStdString();
            EXPECT_TRUE(log[0].contains(keptName)) << log[0].toStdString();

            // From then on the file is ours: later writes replace it and say nothing.
            file.write(owner);
            // The store now knows the file as one it wrote, so the second write moves nothing
            // aside and the count stays at 1.
            EXPECT_EQ(log.size(), 1);
        }
    }
    if (skipped)
        std::cout << "[   INFO   ] " << skipped << " damages that this user cannot make were left out (the superuser reads any file)\n";
}

TEST_F(LibraryStoreTest, AFailedWriteIsLoggedOnceAndALaterGoodWriteWorks)
{
    // What keeps the folder from being written, and what gives it back. A read-only folder stops
    // every user but the superuser; a file in the folder's place stops the superuser too.
    const struct {
        const char *what;
        // Permission bits do not stop the superuser, so a row with false here is left out when the
        // tests run as that user.
        bool superuserToo;
        // Block makes the path unusable and unblock undoes just that. After the second obstacle is
        // removed the folder does not exist at all, so the good write has to create it.
        std::function<bool(const QString &folder)> block;
        std::function<bool(const QString &folder)> unblock;
    } obstacles[] = {
        {"read-only folder", false,
         [](const QString &folder) { return QDir().mkpath(folder) && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner); },
         [](const QString &folder) { return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); }},
        {"file in the folder's place", true, [](const QString &folder) { return writeBytes(folder, "in the way"); },
         [](const QString &folder) { return QFile::remove(folder); }},
    };
    const struct {
        const char *what;
        std::function<void(LibraryStore &, int)> write;
        const char *file;
    } writes[] = {
        {"library", [](LibraryStore &store, int n) { store.save(numbered(n)); store.flush(); }, "Library.json"},
        {"data file", [](LibraryStore &store, int n) { store.saveJSON(QJsonObject{{"n", n}}, QStringLiteral("History.json")); }, "History.json"},
    };
    for (const auto &obstacle : obstacles) {
        if (!obstacle.superuserToo && geteuid() == 0)
            continue;
        for (const auto &w : writes) {
            SCOPED_TRACE(std::string(obstacle.what) + ", " + w.what);
            QTemporaryDir base;
            const QString folder = QDir(base.path()).filePath(QStringLiteral("Velumora"));
            // The obstacle is in place before the store is made, so the constructor has to cope
            // with it too.
            ASSERT_TRUE(obstacle.block(folder));
            LibraryStore store(folder, 1ms);
            QStringList log;
            store.onLog = [&log](const QString &line) { log.append(line); };
            QSignalSpy spy(&store, &LibraryStore::fileWritten);
            for (int n = 1; n <= 3; ++n)
                w.write(store, n);
            EXPECT_EQ(spy.count(), 0);
            // Three failed writes and one line: a failure that goes on must not fill the log.
            ASSERT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
            EXPECT_TRUE(log.first().contains(QString::fromUtf8(w.file))) << log.first().toStdString();

            ASSERT_TRUE(obstacle.unblock(folder));
            // The same store as before, so failed writes may not leave it unable to write. One
            // signal also shows that the three failed writes are not made up for later.
            w.write(store, 4);
            EXPECT_EQ(spy.count(), 1);
            EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QString::fromUtf8(w.file))));
            EXPECT_EQ(log.size(), 1) << "a good write logs nothing";
        }
    }
}

TEST_F(LibraryStoreTest, ALibraryOfTheCurrentVersionIsReadAndNotKeptAside)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("Library.json")), validLibrary));
    auto store = makeStore();
    EXPECT_EQ(store->loadLibrary(), LibraryTrees::library(QStringLiteral("a Rock( b c ) d")));
    store->save(numbered(2));
    store->flush();
    // Had the load taken this version for an unknown one, the save would have left a second entry
    // with the unreadable stamp.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"Library.json"});
    EXPECT_TRUE(m_log.isEmpty());
}

// --- pictures ------------------------------------------------------------------------------------

TEST_F(LibraryStoreTest, APictureWithoutANameGetsANewLowerCaseUUIDName)
{
    auto store = makeStore();
    QSignalSpy spy(store.get(), &LibraryStore::fileWritten);
    const std::optional<QString> first = store->storeArtwork("first");
    const std::optional<QString> second = store->storeArtwork("second");
    ASSERT_TRUE(first && second);
    // Groups of 8, 4, 4, 4 and 12 lower-case digits without the braces that QUuid puts around its
    // text by default.
    const QRegularExpression form(QStringLiteral(R"(\A[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\.png\z)"));
    EXPECT_TRUE(form.match(*first).hasMatch()) << first->toStdString();
    EXPECT_NE(*first, *second);
    // The bytes are no picture at all: storing does not look into them.
    EXPECT_EQ(contents(path(QStringLiteral("Artwork/") + *first)), QByteArray("first"));
    ASSERT_EQ(spy.count(), 2);
    // The signal gives the path within the data folder, while storeArtwork returns the bare name.
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Artwork/") + *first);
}

// A picture from a backup is stored as it came; read for the views, it is no larger than they show.
TEST_F(LibraryStoreTest, APictureIsReadNoLargerThanAViewShowsIt)
{
    auto store = makeStore();
    // The longer side is limited to 512 and the shape is kept: 2048 × 1024 is divided by 4 and
    // gives 512 × 256. At 300 × 200 the picture is below the limit and must not be enlarged.
    const struct {
        QSize stored;
        QSize read;
    } cases[] = {{{3000, 3000}, {512, 512}}, {{2048, 1024}, {512, 256}}, {{300, 200}, {300, 200}}};
    for (const auto &c : cases) {
        QImage picture(c.stored, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        QByteArray png;
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
        const std::optional<QString> name = store->storeArtwork(png);
        ASSERT_TRUE(name);
        EXPECT_EQ(store->artwork(*name).size(), c.read) << c.stored.width() << "×" << c.stored.height();
    }
}

TEST_F(LibraryStoreTest, APictureWithANameReplacesTheFileOfThatName)
{
    auto store = makeStore();
    // Underscore, hyphen, digits and capitals are allowed, and a name that was asked for comes
    // back unchanged.
    EXPECT_EQ(store->storeArtwork("old", QStringLiteral("Kept_name-1.png")), QStringLiteral("Kept_name-1.png"));
    EXPECT_EQ(store->storeArtwork("new", QStringLiteral("Kept_name-1.png")), QStringLiteral("Kept_name-1.png"));
    EXPECT_EQ(contents(path(QStringLiteral("Artwork/Kept_name-1.png"))), QByteArray("new"));
    // One entry, hidden files included: the second picture took the place of the first and left
    // nothing beside it.
    EXPECT_EQ(QDir(path(QStringLiteral("Artwork"))).entryList(QDir::Files | QDir::Hidden), QStringList{"Kept_name-1.png"});
}

TEST_F(LibraryStoreTest, NamesThatAreNoPlainPictureNameNameNoFile)
{
    auto store = makeStore();
    // Gives "../Library.json" a real target as seen from the Artwork folder, so a removeArtwork
    // that accepted it would delete this file.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("Library.json")), validLibrary));
    // Storing, finding, reading and removing must all refuse the same names. Besides the paths
    // there are another extension, a space, a line break that a check working line by line would
    // let through, and an extension without a name before it.
    for (const char *name : {"", ".", "..", "../Library.json", "../x.png", "a/b.png", "/tmp/x.png", "picture.jpg", "spaced name.png",
                             "new\nline.png", ".png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(store->storeArtwork("bytes", QString::fromUtf8(name)), std::nullopt);
        EXPECT_EQ(store->artworkPath(QString::fromUtf8(name)), std::nullopt);
        EXPECT_TRUE(store->artwork(QString::fromUtf8(name)).isNull());
        store->removeArtwork(QString::fromUtf8(name));
    }
    // Not even an Artwork folder appears, so the name is checked before anything is made.
    EXPECT_EQ(snapshot(m_dir.path()).keys(), QStringList{"Library.json"});
    EXPECT_EQ(contents(path(QStringLiteral("Library.json"))), validLibrary);
    // Seen from Artwork, "../x.png" would land in the data folder, which the snapshot covers. This
    // looks one folder higher.
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("../x.png"))));
}

TEST_F(LibraryStoreTest, APictureThatCannotBeWrittenHasNoName)
{
    // A file where the Artwork folder should be.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("Artwork")), "in the way"));
    auto store = makeStore();
    QSignalSpy spy(store.get(), &LibraryStore::fileWritten);
    // With and without a given name the answer is nullopt, so a caller cannot record the name of a
    // picture that was not written.
    EXPECT_EQ(store->storeArtwork("bytes"), std::nullopt);
    EXPECT_EQ(store->storeArtwork("bytes", QStringLiteral("a.png")), std::nullopt);
    EXPECT_EQ(spy.count(), 0);
    // What stands in the way is left as it was, neither deleted nor moved aside.
    EXPECT_EQ(contents(path(QStringLiteral("Artwork"))), QByteArray("in the way"));
}

TEST_F(LibraryStoreTest, PicturesAreReadAndDeletedByName)
{
    auto store = makeStore();
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // Four pixels are asked to fill eight, so squarePNG enlarges small images as well. The result
    // is far below the limit for reading and comes back at its own size.
    const std::optional<QByteArray> png = LibraryStore::squarePNG(red, 8);
    ASSERT_TRUE(png);
    const std::optional<QString> name = store->storeArtwork(*png);
    ASSERT_TRUE(name);
    EXPECT_EQ(store->artworkPath(*name), path(QStringLiteral("Artwork/") + *name));
    const QImage read = store->artwork(*name);
    EXPECT_EQ(read.size(), QSize(8, 8));
    EXPECT_EQ(read.pixelColor(3, 3), QColor(Qt::red));
    // A name that is well formed but has no file gives a null image, as a refused name does.
    EXPECT_TRUE(store->artwork(QStringLiteral("missing.png")).isNull());

    store->removeArtwork(*name);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Artwork/") + *name)));
    store->removeArtwork(*name); // already gone: nothing happens
    EXPECT_TRUE(store->artwork(*name).isNull());
}

// --- square pictures -------------------------------------------------------------------------

// An image of the size whose edges, a band of 12 % of the longer side at each end of it, are red
// and blue, with a marker of white along the start of the shorter side, and green elsewhere.
QImage banded(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::green);
    const bool wide = width >= height;
    const int longer = std::max(width, height);
    // For 800 × 600 this is 96 pixels, less than the 100 that filling a square cuts off at each
    // end.
    const int band = longer * 12 / 100;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Measuring along the longer side and across it lets one set of rules draw both
            // orientations.
            const int along = wide ? x : y;
            const int across = wide ? y : x;
            // The bands are tested before the marker, so the white lies only between them and the
            // cut leaves no red or blue beside it.
            if (along < band)
                image.setPixelColor(x, y, Qt::red);
            else if (along >= longer - band)
                image.setPixelColor(x, y, Qt::blue);
            else if (across < 30)
                image.setPixelColor(x, y, Qt::white);
        }
    }
    return image;
}

TEST(LibraryStoreSquarePNG, TheImageFillsTheSquareCentredWithTheEdgesOfItsLongerSideCut)
{
    for (const QSize size : {QSize(800, 600), QSize(600, 800)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const std::optional<QByteArray> png = LibraryStore::squarePNG(banded(size.width(), size.height()), 512);
        ASSERT_TRUE(png);
        EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
        const QImage square = QImage::fromData(*png, "PNG");
        ASSERT_EQ(square.size(), QSize(512, 512));
        const bool wide = size.width() > size.height();
        // Turns the tall case onto the same axes as the wide one: for 600 × 800, at(256, 2) reads
        // the pixel at x 2, y 256.
        auto at = [&](int along, int across) { return square.pixelColor(wide ? along : across, wide ? across : along); };
        // Scaled by 512/600 and centred, the 800 pixels span 682.7: 85.3 of them, 100 source
        // pixels, are cut at each end, which takes the red and blue bands of 96 with them.
        for (int along = 0; along < 512; ++along) {
            // Every position along the cut side is looked at, since that is where a band would be
            // left. Across it every seventh is enough.
            for (int across = 0; across < 512; across += 7) {
                const QColor colour = at(along, across);
                // Plain red or blue gives 255, white 255 + 255 - 510 = 0 and green -510. The limit
                // of 40 lets the white marker and slight blending from the scaling pass.
                ASSERT_LT(colour.red() + colour.blue() - 2 * colour.green(), 40) << "an edge is left at " << along << "," << across;
            }
        }
        // The white marker of 30 source pixels spans 25.6 of the square, untouched by the cut.
        EXPECT_EQ(at(256, 2), QColor(Qt::white));
        // 23 lies inside the marker's 25.6 and 28 outside it, each far enough from the border for
        // smoothing not to tint it.
        EXPECT_EQ(at(256, 23), QColor(Qt::white));
        EXPECT_EQ(at(256, 28), QColor(Qt::green));
        // Had the whole image been squeezed in, each band would cover 96 × 512 / 800, about 61
        // pixels, and both this place and 508 would be coloured.
        EXPECT_EQ(at(3, 256), QColor(Qt::green));
        EXPECT_EQ(at(508, 256), QColor(Qt::green));
        // The last corner is opaque, so the image reaches the end of the square with no
        // transparent rim.
        EXPECT_EQ(square.pixelColor(511, 511).alpha(), 255);
    }
}

TEST(LibraryStoreSquarePNG, ASquareImageIsScaledWhole)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::green);
    // A corner of 30 pixels, which becomes 10 when 300 are scaled to 100. The pixel at 1, 1 is
    // therefore red and the other two are green; a cut at the edges would shrink the corner.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            image.setPixelColor(x, y, Qt::red);
    // A failed squarePNG becomes empty bytes and then a null image, which the size check below
    // reports.
    const QImage square = QImage::fromData(LibraryStore::squarePNG(image, 100).value_or(QByteArray()), "PNG");
    ASSERT_EQ(square.size(), QSize(100, 100));
    EXPECT_EQ(square.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(square.pixelColor(50, 50), QColor(Qt::green));
    EXPECT_EQ(square.pixelColor(98, 98), QColor(Qt::green));
}

TEST(LibraryStoreSquarePNG, AnEmptyImageOrSideGivesNothing)
{
    EXPECT_EQ(LibraryStore::squarePNG(QImage(), 512), std::nullopt);
    EXPECT_EQ(LibraryStore::squarePNG(QImage(0, 10, QImage::Format_ARGB32), 512), std::nullopt);
    EXPECT_EQ(LibraryStore::squarePNG(QImage(10, 0, QImage::Format_ARGB32), 512), std::nullopt);
    // A good image, so that the side alone is the reason for the refusal in the two checks that
    // follow.
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::green);
    EXPECT_EQ(LibraryStore::squarePNG(image, 0), std::nullopt);
    EXPECT_EQ(LibraryStore::squarePNG(image, -5), std::nullopt);
}

// --- a process killed while it saves ---------------------------------------------------------

TEST(LibraryStoreKill, ASaverKilledAtRandomMomentsNeverLeavesAPartialOrUnreadableLibrary)
{
    constexpr int rounds = 30;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString libraryPath = QDir(dir.path()).filePath(QStringLiteral("Library.json"));
    // A new seed for each run, shown with every failure. It brings back the same delays, though
    // not the same timing inside the child.
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);

    // Kept across the rounds together with the folder: each child reads the library that the last
    // one left and counts on from there.
    qint64 lastCount = 0;
    int roundsThatSaved = 0;
    QStringList leftOver;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess child;
        // The child's error output goes straight to the console, while its standard output stays
        // readable here for the "ready" line.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(LIBRARY_STORE_SAVER), {dir.path()});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Killed somewhere in its first few dozen writes.
        ASSERT_TRUE(child.waitForReadyRead(10000)) << "the saver did not start";
        // The child says this after loading and before its first save, so the delay below is not
        // used up by starting the program.
        ASSERT_EQ(child.readLine().trimmed(), QByteArray("ready"));
        // From 0 to 29999 microseconds, so a kill can come before the first save as well as in the
        // middle of a later one.
        QThread::usleep(random.bounded(0, 30000));
        // On Unix this is SIGKILL, which a process cannot catch: no destructor runs and no waiting
        // save is flushed.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the saver ended on its own";

        if (!QFile::exists(libraryPath))
            continue; // killed before its first write
        const QByteArray bytes = contents(libraryPath);
        auto json = DataFile::decoded(bytes);
        ASSERT_TRUE(json.has_value()) << "partial Library.json: " << json.error().message().toStdString() << ", " << bytes.size() << " bytes";
        auto library = Library::fromJson(*json);
        ASSERT_TRUE(library.has_value()) << library.error().message().toStdString();
        // Without the counter's record the lookup gives an empty station, whose name converts to
        // 0, so a lost counter fails the next check once anything has been saved.
        const qint64 count = library->stations.value(QStringLiteral("own:counter")).name.toLongLong();
        // Equal is allowed, because a kill before the round's first finished save leaves the old
        // file. After 120, another 120 is fine and 119 is not.
        EXPECT_GE(count, lastCount) << "an older library came back";
        if (count > lastCount)
            ++roundsThatSaved;
        lastCount = count;

        // A temporary file from an interrupted write is tolerated and only reported. An entry with
        // "unreadable" is not, as it means that a child found a library it could not load.
        for (const QString &name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            EXPECT_FALSE(name.contains(QLatin1String("unreadable"))) << "the saver found an unreadable library: " << name.toStdString();
            if (name != QLatin1String("Library.json") && !leftOver.contains(name))
                leftOver.append(name);
        }
    }
    // At least 10 of the 30 rounds must have moved the counter; otherwise the test could pass
    // without a single kill near a write.
    EXPECT_GE(roundsThatSaved, rounds / 3) << "too few rounds saved anything; the kills missed the writes";
    std::cout << "[   INFO   ] " << roundsThatSaved << " of " << rounds << " rounds saved, " << lastCount << " saves in all";
    if (!leftOver.isEmpty())
        std::cout << "; temporary files left by killed writes: " << leftOver.join(u' ').toStdString();
    std::cout << "\n";
}

TEST(LibraryStoreFolder, TheStandardFolderIsTheApplicationDataLocation)
{
    // Both sides are worked out in the same process, so the comparison holds whatever name the
    // test application has.
    EXPECT_EQ(LibraryStore::standardFolder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    EXPECT_EQ(LibraryStore::standard()->folder(), LibraryStore::standardFolder());
    // Only the path is asked for and nothing is written, so the folder need not exist.
    EXPECT_EQ(LibraryStore(QStringLiteral("/x/y")).scrobbleQueuePath(), QStringLiteral("/x/y/Scrobbles.json"));
}

} // namespace
