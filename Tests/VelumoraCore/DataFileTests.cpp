/*
 * Drives DataFile against real files in a temporary folder. A read tells a missing file from an
 * unreadable one and marks the latter as rejected; nothing moves on disk until a write, which
 * first renames the rejected file and then puts the new content in its place. The tests plant and
 * inspect files with plain QFile helpers, so DataFile is not used to check itself, and they
 * collect its log lines in a list. The final tests cover the encoding and the kept-aside names
 * without touching the disk.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/DataFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with non-empty bytes only.
QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Replaces what the file held. The QFile closes on return, which flushes the bytes before a
// DataFile reads them.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class DataFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    // The log callback captures this fixture, so the returned object must not outlive the test.
    DataFile file(const QString &name = QStringLiteral("History.json"))
    {
        return DataFile(path(name), [this](const QString &line) { m_log.append(line); });
    }
    // Hidden entries are included so that a stray temporary file would also upset the counts.
    // Sorting by name puts "History.json" before its longer kept-aside name, which lets tests use
    // index 0 for the new file and 1 for the old one.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name); }

    QTemporaryDir m_dir;
    QStringList m_log;
};

TEST_F(DataFileTest, AMissingFileIsMissingAndTheFirstWriteMakesItWithItsFolders)
{
    DataFile data(QDir(m_dir.path()).filePath(QStringLiteral("a/b/History.json")));
    auto read = data.read();
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), DataFile::ReadFailure::missing);
    // A missing file is not a rejected one: there is nothing to keep aside, so the write goes
    // straight ahead.
    EXPECT_FALSE(data.isRejected());
    EXPECT_TRUE(data.write("[]").has_value());
    EXPECT_EQ(contents(path(QStringLiteral("a/b/History.json"))), QByteArray("[]"));
    EXPECT_EQ(data.name(), QStringLiteral("History.json"));
}

TEST_F(DataFileTest, OnlyAJSONObjectOrArrayReads)
{
    // A scalar such as 5 or null is valid JSON but still refused, because the root must be an
    // object or an array. The zero bytes need an explicit length; without it the array would end
    // at the first zero and repeat the empty case.
    const struct {
        QByteArray bytes;
        bool reads;
    } cases[] = {
        {"{}", true},
        {"[]", true},
        {"  {\"a\": [1, 2]}\n", true},
        {"", false},
        {"{", false},
        {"{\"a\": 1} trailing", false},
        {"5", false},
        {"\"text\"", false},
        {"null", false},
        {QByteArray("\0\0\0\0", 4), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        ASSERT_TRUE(writeBytes(path(QStringLiteral("History.json")), c.bytes));
        // A fresh object for each row, since the rejected mark lives in the object and would carry
        // over.
        DataFile data = file();
        auto json = data.readJson();
        EXPECT_EQ(json.has_value(), c.reads);
        if (!json) {
            EXPECT_EQ(json.error(), DataFile::ReadFailure::unreadable);
        }
        EXPECT_EQ(data.isRejected(), !c.reads);
    }
    EXPECT_TRUE(m_log.isEmpty()) << "reading alone says nothing";
}

TEST_F(DataFileTest, ARejectedFileIsRenamedBeforeTheFirstWriteAndLoggedOnce)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("History.json")), "{\"version\": 9}"));
    DataFile data = file();
    ASSERT_TRUE(data.readJson().has_value());
    // The content is valid JSON, so it is the caller who refuses it. The first reason wins: the
    // log line checked below quotes "version 9 is newer", not the later one.
    data.reject(QStringLiteral("version 9 is newer"));
    data.reject(QStringLiteral("a later reason"));
    EXPECT_EQ(entries(), QStringList{"History.json"}) << "nothing moves before a write";

    // Kept-aside names are exact to the second and the write may cross a tick, so the name may
    // match the time taken before or after it.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(data.write("[]").has_value());
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const QStringList names = entries();
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0], QStringLiteral("History.json"));
    const QString kept = names[1];
    EXPECT_TRUE(kept == DataFile::keptAsideName(QStringLiteral("History.json"), before)
                || kept == DataFile::keptAsideName(QStringLiteral("History.json"), after))
        << kept.toStdString();
    EXPECT_EQ(contents(path(kept)), QByteArray("{\"version\": 9}"));
    EXPECT_EQ(contents(path(QStringLiteral("History.json"))), QByteArray("[]"));
    ASSERT_EQ(m_log.size(), 1);
    EXPECT_EQ(m_log[0], QStringLiteral("Data file History.json could not be read (version 9 is newer); it was kept as %1 and a new one is written").arg(kept));
    EXPECT_FALSE(data.isRejected());

    // The successful write cleared the rejection, so this one replaces the file in place: still
    // two entries and one log line.
    ASSERT_TRUE(data.write("[1]").has_value());
    EXPECT_EQ(entries().size(), 2);
    EXPECT_EQ(m_log.size(), 1);
}

TEST_F(DataFileTest, AKeptAsideNameInUseGetsACounterAndNothingIsReplaced)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("Listening.json")), "broken"));
    // The names of the seconds around the write, taken already.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList taken;
    // Takes eight names, from two seconds back to five ahead, so the plain name is in use
    // whichever of those seconds the write falls in.
    for (int second = -2; second <= 5; ++second) {
        taken.append(DataFile::keptAsideName(QStringLiteral("Listening.json"), now.addSecs(second)));
        ASSERT_TRUE(writeBytes(path(taken.last()), "taken"));
    }
    DataFile data = file(QStringLiteral("Listening.json"));
    ASSERT_FALSE(data.readJson().has_value());
    ASSERT_TRUE(data.write("{}").has_value());
    for (const QString &name : taken)
        EXPECT_EQ(contents(path(name)), QByteArray("taken")) << name.toStdString();
    // Without the planted names and the newly written file, what remains must be the one renamed
    // file.
    QStringList added = entries();
    for (const QString &name : taken)
        added.removeOne(name);
    added.removeOne(QStringLiteral("Listening.json"));
    ASSERT_EQ(added.size(), 1);
    // The counter starts at 2, and cutting off "-2" must leave one of the planted names.
    EXPECT_TRUE(taken.contains(added[0].chopped(2)) && added[0].endsWith(QLatin1String("-2"))) << added[0].toStdString();
    EXPECT_EQ(contents(path(added[0])), QByteArray("broken"));
}

TEST_F(DataFileTest, WhenNoNameIsFreeTheUnreadableFileStaysAndNothingIsWritten)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("Schedule.json")), "broken"));
    // Every name that keeping aside may try in the next seconds is taken.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Twelve seconds with 100 names each, the plain one and the counters 2 to 100, so 1200 files
    // block the rename.
    for (int second = -1; second <= 10; ++second) {
        const QString base = DataFile::keptAsideName(QStringLiteral("Schedule.json"), now.addSecs(second));
        ASSERT_TRUE(writeBytes(path(base), "taken"));
        for (int counter = 2; counter <= 100; ++counter)
            ASSERT_TRUE(writeBytes(path(base + u'-' + QString::number(counter)), "taken"));
    }
    const qsizetype count = entries().size();
    DataFile data = file(QStringLiteral("Schedule.json"));
    ASSERT_FALSE(data.readJson().has_value());
    // The second attempt shows that the refusal lasts: the object stays rejected, the old bytes
    // stay put and the log does not grow.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto written = data.write("[]");
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), DataFile::WriteFailure::notKeptAside);
    }
    EXPECT_EQ(contents(path(QStringLiteral("Schedule.json"))), QByteArray("broken"));
    EXPECT_EQ(entries().size(), count);
    ASSERT_EQ(m_log.size(), 1) << "one line, not one per refused write";
    EXPECT_TRUE(m_log[0].startsWith(QLatin1String("Data file Schedule.json could not be read (")));
    EXPECT_TRUE(m_log[0].endsWith(QLatin1String("nor kept aside (no free name); it is left as it is and not written")));
    EXPECT_TRUE(data.isRejected());
}

TEST_F(DataFileTest, AFileRemovedSinceItWasReadIsSimplyWritten)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("History.json")), "broken"));
    DataFile data = file();
    ASSERT_FALSE(data.readJson().has_value());
    // With the file gone there is nothing to rename, so the write succeeds without a kept-aside
    // entry or a log line.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("History.json"))));
    ASSERT_TRUE(data.write("[]").has_value());
    EXPECT_EQ(entries(), QStringList{"History.json"});
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(DataFileTest, AFolderInThePlaceOfTheFileIsUnreadableAndKeptAsideWithItsContent)
{
    // The folder is renamed as a whole, so its inner file must turn up under the new name.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("History.json/inner")));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("History.json/inner/a")), "a"));
    DataFile data = file();
    auto read = data.read();
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), DataFile::ReadFailure::unreadable);
    ASSERT_TRUE(data.write("[]").has_value());
    const QStringList names = entries();
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(contents(path(names[1] + QStringLiteral("/inner/a"))), QByteArray("a"));
    EXPECT_EQ(contents(path(QStringLiteral("History.json"))), QByteArray("[]"));
}

TEST_F(DataFileTest, AFailedWriteLeavesThePreviousFile)
{
    // A plain file stands where the parent folder should be, so the folder cannot be made. Nothing
    // was rejected, hence notWritten rather than notKeptAside.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("Blocked")), "a file, not a folder"));
    DataFile blocked(path(QStringLiteral("Blocked/History.json")));
    auto written = blocked.write("[]");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), DataFile::WriteFailure::notWritten);
    EXPECT_EQ(contents(path(QStringLiteral("Blocked"))), QByteArray("a file, not a folder"));

    ASSERT_TRUE(writeBytes(path(QStringLiteral("History.json")), "[1]"));
    DataFile data = file();
    // A scalar is refused at the encoding step, before the file on disk is touched.
    auto scalar = data.writeJson(QJsonValue(5));
    ASSERT_FALSE(scalar.has_value());
    EXPECT_EQ(scalar.error(), DataFile::WriteFailure::notEncoded);
    EXPECT_EQ(contents(path(QStringLiteral("History.json"))), QByteArray("[1]"));
}

TEST(DataFileEncoding, IndentedWithSortedKeysAndReadBackEqual)
{
    // The keys are given out of order on purpose; the expected text has them sorted at both
    // levels, indented by four spaces and ended by a newline.
    const QJsonObject object{{"zeta", 1}, {"alpha", QJsonArray{true, "x"}}, {"mid", QJsonObject{{"b", 2}, {"a", 1}}}};
    const std::optional<QByteArray> bytes = DataFile::encoded(object);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, QByteArray("{\n"
                                 "    \"alpha\": [\n"
                                 "        true,\n"
                                 "        \"x\"\n"
                                 "    ],\n"
                                 "    \"mid\": {\n"
                                 "        \"a\": 1,\n"
                                 "        \"b\": 2\n"
                                 "    },\n"
                                 "    \"zeta\": 1\n"
                                 "}\n"));
    auto decoded = DataFile::decoded(*bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, QJsonValue(object));
    // Encoding keeps the same root rule as reading: a string or a null value gives no bytes.
    EXPECT_EQ(DataFile::encoded(QJsonValue(QStringLiteral("text"))), std::nullopt);
    EXPECT_EQ(DataFile::encoded(QJsonValue()), std::nullopt);
}

TEST(DataFileEncoding, KeptAsideNamesCarryTheUTCTimeToTheSecond)
{
    // Milliseconds are cut off, not rounded: 15:45:00.999 becomes 154500.
    EXPECT_EQ(DataFile::keptAsideName(QStringLiteral("Library.json"), QDateTime(QDate(2026, 12, 26), QTime(15, 45, 0, 999), Qt::UTC)),
              QStringLiteral("Library.json.unreadable-20261226T154500Z"));
    // The time is converted to UTC first: 01:02:03 at two hours ahead is 23:02:03 on the day
    // before, which here also moves the year back to 2026.
    EXPECT_EQ(DataFile::keptAsideName(QStringLiteral("History.json"),
                                      QDateTime(QDate(2027, 1, 1), QTime(1, 2, 3), QTimeZone(2 * 3600))),
              QStringLiteral("History.json.unreadable-20261231T230203Z"));
}

} // namespace
