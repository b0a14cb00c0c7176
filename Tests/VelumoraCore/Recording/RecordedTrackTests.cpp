/*
 * Tests RecordedTrack in its two roles: as an entry of the JSON list of recordings and as a handle
 * on an audio file on disk. The JSON tests start from one matching pair, track() and trackJson(),
 * and change a single thing at a time to see what is read, rejected or skipped. The file tests
 * work in a temporary folder that also holds the desktop's trash, so that nothing outside it is
 * touched. Environment and current folder are shared by the whole process, so the tests that
 * change them put them back.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/Recording/RecordedTrack.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>
#include <string>
#include <vector>

namespace {

QDateTime utc(int y, int m, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), QTimeZone::utc());
}

// The value that trackJson() describes in JSON. The two must be changed together, or the round
// trip and most decode cases fail.
RecordedTrack track(const QString &path = QStringLiteral("/music/Velumora/S/2026-03-07/09.05.07 A - T.mp3"))
{
    return RecordedTrack{QUuid::fromString(QStringLiteral("{0e3a8cf4-0b0a-4b8c-9d70-5b0c2c6e0f11}")), path, "s1", "Station One", QString("Artist"),
                         QString("Title"), utc(2026, 3, 7, 7, 5, 7), 183.25, 2936012, false};
}

// The id is written in upper case and without braces. QUuid compares by value, so the lower-case
// text in track() is the same id, but the comparison with toJson() depends on this spelling.
QJsonObject trackJson()
{
    return QJsonObject{
        {"id", "0E3A8CF4-0B0A-4B8C-9D70-5B0C2C6E0F11"},
        {"path", "/music/Velumora/S/2026-03-07/09.05.07 A - T.mp3"},
        {"stationID", "s1"},
        {"stationName", "Station One"},
        {"artist", "Artist"},
        {"title", "Title"},
        {"started", "2026-03-07T07:05:07Z"},
        {"seconds", 183.25},
        {"bytes", 2936012},
        {"scheduled", false},
    };
}

// True only if the bytes were taken in full. The file is closed on return, so the code under test
// sees its contents.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ---- "Recordings.json"

TEST(RecordingsJson, RoundTripsEveryField)
{
    EXPECT_EQ(track().toJson(), trackJson());
    const auto read = RecordedTrack::fromJson(trackJson());
    ASSERT_TRUE(read) << read.error().message().toStdString();
    EXPECT_EQ(*read, track());
    EXPECT_EQ(read->url(), QUrl(QStringLiteral("file:///music/Velumora/S/2026-03-07/09.05.07%20A%20-%20T.mp3")));
}

TEST(RecordingsJson, NoArtistOrTitleLeavesTheirKeysOut)
{
    // None is written as a missing key, not as null or an empty string, and a missing key is read
    // back as none.
    RecordedTrack untitled = track();
    untitled.artist.reset();
    untitled.title.reset();
    untitled.scheduled = true;
    const QJsonObject json = untitled.toJson();
    EXPECT_FALSE(json.contains("artist"));
    EXPECT_FALSE(json.contains("title"));
    EXPECT_EQ(RecordedTrack::fromJson(json).value(), untitled);
}

// One change to a valid entry and what must come of it. Names appear in the test's name, where
// GoogleTest allows only letters, digits and underscores.
struct DecodeCase {
    const char *name;
    std::function<void(QJsonObject &)> change;
    std::function<void(const RecordedTrack &)> check; // empty: the entry is rejected
};

// Lets GoogleTest print a case by its name instead of as raw bytes.
std::ostream &operator<<(std::ostream &out, const DecodeCase &c)
{
    return out << c.name;
}

class RecordingEntries : public testing::TestWithParam<DecodeCase> {};

TEST_P(RecordingEntries, Decode)
{
    const DecodeCase &c = GetParam();
    // A fresh valid entry for each case, so a rejection can only come from the one change made to
    // it.
    QJsonObject json = trackJson();
    c.change(json);
    const auto read = RecordedTrack::fromJson(json);
    if (!c.check) {
        EXPECT_FALSE(read) << c.name;
        return;
    }
    ASSERT_TRUE(read) << read.error().message().toStdString();
    c.check(*read);
}

// Artist may be null, which counts as none, while an empty string is kept as a value: an unset
// optional would not compare equal to QString(). Other keys are required and their types are not
// converted, so "183" is no number and "true" no flag. Bytes must be whole and may pass 32 bits: 6
// << 32 is 25769803776.
INSTANTIATE_TEST_SUITE_P(Keys, RecordingEntries, testing::Values(
    DecodeCase{"NullArtistIsNone", [](QJsonObject &j) { j["artist"] = QJsonValue::Null; }, [](const RecordedTrack &t) { EXPECT_FALSE(t.artist); }},
    DecodeCase{"EmptyArtistIsKept", [](QJsonObject &j) { j["artist"] = ""; }, [](const RecordedTrack &t) { EXPECT_EQ(t.artist, QString()); }},
    DecodeCase{"WholeSeconds", [](QJsonObject &j) { j["seconds"] = 60; }, [](const RecordedTrack &t) { EXPECT_EQ(t.seconds, 60.0); }},
    DecodeCase{"LargeFile", [](QJsonObject &j) { j["bytes"] = qint64(6) << 32; }, [](const RecordedTrack &t) { EXPECT_EQ(t.bytes, qint64(6) << 32); }},
    DecodeCase{"OtherKeysIgnored", [](QJsonObject &j) { j["codec"] = "mp3"; }, [](const RecordedTrack &t) { EXPECT_EQ(t, track()); }},
    DecodeCase{"MissingId", [](QJsonObject &j) { j.remove("id"); }, {}},
    DecodeCase{"MissingPath", [](QJsonObject &j) { j.remove("path"); }, {}},
    DecodeCase{"MissingStationID", [](QJsonObject &j) { j.remove("stationID"); }, {}},
    DecodeCase{"MissingStationName", [](QJsonObject &j) { j.remove("stationName"); }, {}},
    DecodeCase{"MissingStarted", [](QJsonObject &j) { j.remove("started"); }, {}},
    DecodeCase{"MissingSeconds", [](QJsonObject &j) { j.remove("seconds"); }, {}},
    DecodeCase{"MissingBytes", [](QJsonObject &j) { j.remove("bytes"); }, {}},
    DecodeCase{"MissingScheduled", [](QJsonObject &j) { j.remove("scheduled"); }, {}},
    DecodeCase{"IdNotAUuid", [](QJsonObject &j) { j["id"] = "recording-1"; }, {}},
    DecodeCase{"SecondsAsText", [](QJsonObject &j) { j["seconds"] = "183"; }, {}},
    DecodeCase{"FractionalBytes", [](QJsonObject &j) { j["bytes"] = 1.5; }, {}},
    DecodeCase{"StartedNotADate", [](QJsonObject &j) { j["started"] = "now"; }, {}},
    DecodeCase{"ArtistAsNumber", [](QJsonObject &j) { j["artist"] = 7; }, {}},
    DecodeCase{"ScheduledAsText", [](QJsonObject &j) { j["scheduled"] = "true"; }, {}}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

TEST(RecordingsJson, OneBadEntryCostsOnlyItself)
{
    // The bad entry comes first, so the test also shows that reading goes on after a failure.
    QJsonObject bad = trackJson();
    bad["bytes"] = "many";
    RecordedTrack other = track("/music/b.mp3");
    other.id = QUuid::createUuid();
    const auto list = RecordedTrack::listFromJson(QJsonArray{bad, trackJson(), other.toJson()});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->entries, (QList<RecordedTrack>{track(), other}));
    ASSERT_EQ(list->skipped.size(), 1);
    // The path names the entry by its place in the array and then the key, so a log line can point
    // to the exact value.
    EXPECT_EQ(list->skipped[0].path, QStringLiteral("[0].bytes"));
    EXPECT_EQ(RecordedTrack::listToJson(list->entries), (QJsonArray{trackJson(), other.toJson()}));
}

TEST(RecordingsJson, AFileWithABadEntryIsKeptAsideBeforeItIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The second entry has an id that is no UUID and lacks the other keys. The bytes are kept to
    // compare with the copy set aside later.
    const QByteArray original = QJsonDocument(QJsonArray{trackJson(), QJsonObject{{"id", "x"}}}).toJson();
    ASSERT_TRUE(writeFile(dir.filePath("Recordings.json"), original));
    QStringList log;
    // Both the file and the reader below log into the same list, so its size of 1 shows that the
    // skipped entry is reported once and nothing else is.
    DataFile file(dir.filePath("Recordings.json"), [&log](const QString &line) { log.append(line); });
    const QList<RecordedTrack> tracks = RecordList<RecordedTrack>::read(file, &RecordedTrack::fromJson, [&log](const QString &line) { log.append(line); });
    EXPECT_EQ(tracks, QList<RecordedTrack>{track()});
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QLatin1String("Data file Recordings.json: an entry was skipped ([1]"))) << log[0].toStdString();

    // Writing only the readable entries would lose the skipped one for good. That is why the first
    // write after such a read must leave the original beside the new file, byte for byte.
    ASSERT_TRUE(file.writeJson(RecordedTrack::listToJson(tracks)));
    const QStringList aside = QDir(dir.path()).entryList({"Recordings.json.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original);
    // A clean file is not kept aside again.
    DataFile again(dir.filePath("Recordings.json"));
    // A new DataFile knows nothing of the earlier read, so the result rests on the rewritten file
    // alone.
    EXPECT_EQ(RecordList<RecordedTrack>::read(again, &RecordedTrack::fromJson, {}), QList<RecordedTrack>{track()});
    EXPECT_FALSE(again.isRejected());
}

TEST(RecordingsJson, EqualTracksHashAlikeAndZeroHasNoSign)
{
    RecordedTrack a = track();
    a.seconds = 0.0;
    RecordedTrack b = track();
    b.seconds = -0.0;
    // Makes sure that the two values really differ in their bits; otherwise the checks below would
    // prove nothing.
    EXPECT_TRUE(std::signbit(b.seconds));
    EXPECT_EQ(a, b);
    // Equal values must hash alike or a QSet or QHash would hold both. 0.0 == -0.0 is true
    // although the bits differ, so a hash over the raw bits would break this.
    EXPECT_EQ(qHash(a), qHash(b));
    b.title.reset();
    EXPECT_NE(a, b);
}

// ---- The files: gone, or only out of reach, and moving them to the trash

class RecordingFiles : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trash lives under the data folder the desktop names; this test's own.
        previous = qgetenv("XDG_DATA_HOME");
        // qgetenv gives an empty array both for an unset variable and for an empty one. The flag
        // tells them apart, so TearDown can unset instead of leaving an empty value.
        hadPrevious = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("data")));
        qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
        ASSERT_TRUE(QDir().mkpath(dir.filePath("Recordings/Station")));
    }
    void TearDown() override
    {
        if (hadPrevious)
            qputenv("XDG_DATA_HOME", previous);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString recording(const QString &name) const { return dir.filePath("Recordings/Station/" + name); }

    QTemporaryDir dir;
    QByteArray previous;
    bool hadPrevious = false;
};

TEST_F(RecordingFiles, AFileMissingFromItsFolderIsGone)
{
    ASSERT_TRUE(writeFile(recording("a.mp3"), "audio"));
    // Gone means that the folder is there and the file is not; both halves are needed, as the next
    // test shows.
    EXPECT_FALSE(track(recording("a.mp3")).isGone());
    EXPECT_TRUE(track(recording("b.mp3")).isGone());
}

TEST_F(RecordingFiles, AFileWhoseFolderIsMissingIsNotGone)
{
    // As on a disk that is not mounted: the record must survive until it is back.
    EXPECT_FALSE(track(dir.filePath("Unmounted/Velumora/Station/a.mp3")).isGone());
}

TEST_F(RecordingFiles, MovingToTheTrashTakesTheFileAway)
{
    ASSERT_TRUE(writeFile(recording("a.mp3"), "audio"));
    const auto moved = track(recording("a.mp3")).moveToTrash();
    ASSERT_TRUE(moved) << moved.error().toStdString();
    EXPECT_FALSE(QFile::exists(recording("a.mp3")));
    // The trash keeps files in Trash/files under XDG_DATA_HOME. Finding it there shows that the
    // file was moved and not deleted, and that the variable took effect.
    EXPECT_TRUE(QFile::exists(dir.filePath("data/Trash/files/a.mp3")));
}

TEST_F(RecordingFiles, AFileAlreadyGoneCountsAsMoved)
{
    // The aim, no file in the folder, is already reached, so there is nothing to report to the
    // caller.
    EXPECT_TRUE(track(recording("gone.mp3")).moveToTrash());
}

TEST_F(RecordingFiles, AFileOutOfReachIsNotMoved)
{
    // Here the folder itself is missing, so the file may still exist on a disk that is away.
    // Reporting success would let its record be dropped.
    const auto moved = track(dir.filePath("Unmounted/a.mp3")).moveToTrash();
    ASSERT_FALSE(moved);
    EXPECT_TRUE(moved.error().contains(QLatin1String("is not there"))) << moved.error().toStdString();
}

TEST_F(RecordingFiles, ATrashThatCannotBeMadeKeepsTheFile)
{
    // A file where the trash folder should be: even root cannot make the trash there.
    ASSERT_TRUE(writeFile(dir.filePath("data/Trash"), "not a folder"));
    ASSERT_TRUE(writeFile(recording("a.mp3"), "audio"));
    // Qt 6.4 then moves the file under the current folder: this test's own, to see what is left.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("current")));
    // The current folder belongs to the whole process, so it is restored right after the call and
    // before the checks: a failing ASSERT returns at once and would leave later tests in a folder
    // that is about to be deleted.
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.filePath("current")));
    const auto moved = track(recording("a.mp3")).moveToTrash();
    QDir::setCurrent(previousFolder);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), QStringLiteral("the trash could not be made"));
    // An error alone is not enough: the recording must still be in its old place with its old
    // contents.
    QFile file(recording("a.mp3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("audio"));
    EXPECT_EQ(QDir(dir.filePath("current")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

} // namespace
