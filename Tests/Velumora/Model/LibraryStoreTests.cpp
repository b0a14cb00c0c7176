#include "Velumora/Model/LibraryStore.h"
#include "Support/LibraryTrees.h"
#include "Support/QtPrinters.h"

#include <QDir>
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

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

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
    return LibraryTrees::library(QStringLiteral("station%1").arg(number));
}

class LibraryStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A store whose quiet period is short, so that waiting tests take milliseconds.
    std::unique_ptr<LibraryStore> makeStore(std::chrono::milliseconds quietPeriod = 20ms)
    {
        auto store = std::make_unique<LibraryStore>(m_dir.path(), quietPeriod);
        store->onLog = [this](const QString &line) { m_log.append(line); };
        return store;
    }
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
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
    QObject::connect(&store, &LibraryStore::fileWritten, [&](const QString &name) {
        EXPECT_EQ(name, QStringLiteral("Library.json"));
        writtenAt = clock.elapsed();
        ++writes;
    });

    clock.start();
    store.save(numbered(1));
    QTest::qWait(45);
    store.save(numbered(2));
    QTest::qWait(45);
    const qint64 lastSaveAt = clock.elapsed();
    store.save(numbered(3));
    EXPECT_TRUE(store.hasPendingSave());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Library.json"))));

    QSignalSpy spy(&store, &LibraryStore::fileWritten);
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_GE(writtenAt - lastSaveAt, 300) << "written before the quiet period ended";
    // Nothing more follows.
    QTest::qWait(400);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(store.hasPendingSave());
    EXPECT_EQ(libraryOnDisk(), numbered(3));
}

TEST_F(LibraryStoreTest, SavesFartherApartThanTheQuietPeriodWriteEach)
{
    auto store = makeStore(30ms);
    QSignalSpy spy(store.get(), &LibraryStore::fileWritten);
    store->save(numbered(1));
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
    store->flush();
    EXPECT_EQ(spy.count(), 0) << "nothing waited";

    store->save(numbered(1));
    store->save(numbered(2));
    store->flush();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(store->hasPendingSave());
    EXPECT_EQ(libraryOnDisk(), numbered(2));
    QTest::qWait(150);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(LibraryStoreTest, AStoreThatEndsWritesItsWaitingSave)
{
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
    own.name = QStringLiteral("Своє радіо");
    own.streams = {QUrl(QStringLiteral("http://radio.example.com/a"))};
    library.stations.insert(own.id, own);
    library.artwork.insert(QStringLiteral("own:a"), QStringLiteral("a.png"));

    auto store = makeStore();
    store->save(library);
    store->flush();
    const QByteArray bytes = contents(path(QStringLiteral("Library.json")));
    const QString text = QString::fromUtf8(bytes);
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n    \"artwork\": {")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"modified\": \"2020-01-02T03:04:05Z\"")));
    // Top-level members in key order.
    const QStringList keys{"\"artwork\"", "\"items\"", "\"modified\"", "\"stations\"", "\"version\""};
    qsizetype previous = -1;
    for (const QString &key : keys) {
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
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"Library.json"});
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(LibraryStoreTest, SaveJSONWritesAtOnceInTheSharedEncoding)
{
    auto store = makeStore();
    QSignalSpy spy(store.get(), &LibraryStore::fileWritten);
    store->saveJSON(QJsonArray{QJsonObject{{"b", 1}, {"a", "x"}}}, QStringLiteral("Recordings.json"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Recordings.json"));
    EXPECT_EQ(contents(path(QStringLiteral("Recordings.json"))), QByteArray("[\n    {\n        \"a\": \"x\",\n        \"b\": 1\n    }\n]\n"));

    const auto read = store->loadJSON(QStringLiteral("Recordings.json"), [](const QJsonValue &json) -> Expected<qsizetype, JsonError> {
        return json.toArray().size();
    });
    EXPECT_EQ(read, 1);
}

TEST_F(LibraryStoreTest, NamesThatLeaveTheFolderWriteNothing)
{
    auto store = makeStore();
    for (const char *name : {"", ".", "..", "../Escaped.json", "Sub/History.json", "/tmp/Absolute.json"})
        store->saveJSON(QJsonObject{{"a", 1}}, QString::fromUtf8(name));
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("../Escaped.json"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/Absolute.json")));
}

TEST_F(LibraryStoreTest, TheFirstWriteOfAnyKindCreatesTheFolderWithItsParents)
{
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
        const QString folder = QDir(base.path()).filePath(QStringLiteral("a/b/Velumora"));
        LibraryStore store(folder);
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.what << ": made before the first write";
        c.write(store);
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QString::fromUtf8(c.file)))) << c.what;
    }
}

TEST(LibraryStoreFolder, TheStandardFolderIsTheApplicationDataLocation)
{
    EXPECT_EQ(LibraryStore::standardFolder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    EXPECT_EQ(LibraryStore::standard()->folder(), LibraryStore::standardFolder());
    EXPECT_EQ(LibraryStore(QStringLiteral("/x/y")).scrobbleQueuePath(), QStringLiteral("/x/y/Scrobbles.json"));
}

} // namespace
