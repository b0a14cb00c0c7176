/*
 * Checks a settings store kept as one JSON file: what it reads back, when it writes and what it
 * does with a file it can't read. Changes are held in memory and reach the disk through flush(),
 * shortly afterwards on the event loop, or when the object is destroyed. Most tests therefore
 * write with one object and read with a new one on the same path, so that the values come from the
 * file. Each test has a temporary folder of its own.
 */
#include "Platform/UserDefaults.h"
#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

class UserDefaultsTest : public testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("settings.json")); }
    // Replaces the whole file. It is closed on return, so a UserDefaults made afterwards sees all
    // the bytes.
    void writeFile(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readFile(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
};

TEST_F(UserDefaultsTest, ValuesKeepTheirTypesAcrossAReopen)
{
    {
        UserDefaults defaults(path());
        defaults.set(QStringLiteral("flag"), true);
        defaults.set(QStringLiteral("volume"), 0.25);
        defaults.set(QStringLiteral("name"), QStringLiteral("Хвиля"));
        defaults.set(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        // The length is explicit because the data starts with a zero byte, where a plain literal
        // would end.
        defaults.setData(QStringLiteral("bytes"), QByteArray("\x00\x01{}", 4));
        defaults.flush();
        // Five changes and one flush make a single write.
        EXPECT_EQ(defaults.writeCount(), 1);
    }
    const UserDefaults defaults(path());
    EXPECT_EQ(defaults.boolean(QStringLiteral("flag")), true);
    EXPECT_EQ(defaults.number(QStringLiteral("volume")), 0.25);
    EXPECT_EQ(defaults.string(QStringLiteral("name")), QStringLiteral("Хвиля"));
    EXPECT_EQ(defaults.stringArray(QStringLiteral("list")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(defaults.data(QStringLiteral("bytes")), QByteArray("\x00\x01{}", 4));
    // Another type reads as nothing.
    EXPECT_EQ(defaults.boolean(QStringLiteral("name")), std::nullopt);
    // Types are not converted here: a stored true is not the number 1. boolForKey(), tested below,
    // is the lenient reader.
    EXPECT_EQ(defaults.number(QStringLiteral("flag")), std::nullopt);
    EXPECT_EQ(defaults.string(QStringLiteral("volume")), std::nullopt);
    EXPECT_EQ(defaults.data(QStringLiteral("name")), std::nullopt);
    EXPECT_EQ(defaults.stringArray(QStringLiteral("name")), std::nullopt);
    EXPECT_FALSE(defaults.contains(QStringLiteral("missing")));
}

TEST_F(UserDefaultsTest, LooseBooleanReading)
{
    // Numbers count as true unless zero, also negative ones. "true" and "yes" count in either case
    // of letters, and "12abc" counts although it is no clean number. Other words, empty text,
    // lists and null are false, even a list that holds true.
    const struct {
        QJsonValue stored;
        bool value;
    } cases[] = {
        {true, true},      {false, false},    {1, true},        {0, false},         {-2.5, true},  {"true", true}, {"TRUE", true},
        {"Yes", true},     {"no", false},     {"1", true},      {"0", false},       {"12abc", true}, {"x", false},  {"", false},
        {QJsonArray{true}, false}, {QJsonValue::Null, false},
    };
    for (const auto &c : cases) {
        writeFile(QJsonDocument(QJsonObject{{QStringLiteral("k"), c.stored}}).toJson());
        const UserDefaults defaults(path());
        // A JSON document holds an object or an array, so the value is wrapped in an array to be
        // printed.
        EXPECT_EQ(defaults.boolForKey(QStringLiteral("k")), c.value) << QJsonDocument(QJsonArray{c.stored}).toJson().toStdString();
    }
    // A file that doesn't exist reads as an empty suite.
    const UserDefaults empty(m_dir.filePath(QStringLiteral("none.json")));
    EXPECT_FALSE(empty.boolForKey(QStringLiteral("k")));
}

TEST_F(UserDefaultsTest, DataThatIsNotBase64ReadsAsNothing)
{
    // Three near misses: characters outside the base64 alphabet, valid base64 (the bytes 00 01)
    // beside a second key, and a number in place of the text.
    writeFile(R"({"a": {"base64": "***"}, "b": {"base64": "AAE=", "other": 1}, "c": {"base64": 5}})");
    const UserDefaults defaults(path());
    EXPECT_EQ(defaults.data(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(defaults.data(QStringLiteral("b")), std::nullopt);
    EXPECT_EQ(defaults.data(QStringLiteral("c")), std::nullopt);
}

TEST_F(UserDefaultsTest, NumbersJsonCannotHoldAreStoredAsNothing)
{
    UserDefaults defaults(path());
    defaults.set(QStringLiteral("v"), std::numeric_limits<double>::infinity());
    defaults.flush();
    // The object that took the value and one that reads the file must agree; otherwise the setting
    // would change with a restart.
    EXPECT_EQ(defaults.number(QStringLiteral("v")), std::nullopt);
    EXPECT_EQ(UserDefaults(path()).number(QStringLiteral("v")), std::nullopt);
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsKeptAsideByteForByteBeforeTheFirstWrite)
{
    const QByteArray cases[] = {
        QByteArray("{\"volume\": 0.5, \"trunc"), // truncated
        QByteArray("[1, 2, 3]"),                 // not a suite
        QByteArray("\xff\xfe garbage", 11),
    };
    // A folder for each case, so that the listings below count just this case's files.
    for (const QByteArray &bytes : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.json"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();

        UserDefaults defaults(file);
        EXPECT_TRUE(defaults.foundUnreadable());
        // Nothing is salvaged from the truncated file, although its volume entry is complete.
        EXPECT_FALSE(defaults.contains(QStringLiteral("volume")));
        // Reading alone touches nothing.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.json")});

        defaults.set(QStringLiteral("volume"), 0.7);
        defaults.flush();
        // A second change and write must not set another file aside, least of all the good one
        // just written. The folder still holds two files.
        defaults.set(QStringLiteral("volume"), 0.6);
        defaults.flush();
        const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
        // Sorted by name, the plain file comes first, as the other name is the same with more
        // added.
        EXPECT_EQ(files[0], QStringLiteral("settings.json"));
        EXPECT_TRUE(files[1].startsWith(QStringLiteral("settings.json.unreadable-"))) << files[1].toStdString();
        QFile aside(dir.filePath(files[1]));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
        EXPECT_EQ(UserDefaults(file).number(QStringLiteral("volume")), 0.6);
    }
}

TEST_F(UserDefaultsTest, WritesCreateTheFolderAndLeaveNoTemporaryFiles)
{
    // Neither of the two folders above the file exists yet.
    const QString nested = m_dir.filePath(QStringLiteral("config/Velumora/settings.json"));
    UserDefaults defaults(nested);
    defaults.set(QStringLiteral("a"), true);
    // Set and removed before any write, so the key must not show up in the file.
    defaults.remove(QStringLiteral("a"));
    defaults.set(QStringLiteral("b"), 2.0);
    defaults.flush();
    // Nothing but the settings file may remain, whatever the writing used on the way.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("config/Velumora"))).entryList(QDir::Files), QStringList{QStringLiteral("settings.json")});
    const UserDefaults again(nested);
    EXPECT_FALSE(again.contains(QStringLiteral("a")));
    EXPECT_EQ(again.number(QStringLiteral("b")), 2.0);
}

// A volume drag sets the volume tens of times a second: the file, with its disk sync, is written
// once for the lot, soon after, and a suite that goes away writes what it still holds.
TEST_F(UserDefaultsTest, ChangesInQuickSuccessionAreWrittenOnceSoonAfter)
{
    {
        UserDefaults defaults(path());
        // 101 changes, from 0.00 to 1.00.
        for (int step = 0; step <= 100; ++step)
            defaults.set(QStringLiteral("volume"), step / 100.0);
        defaults.set(QStringLiteral("name"), QStringLiteral("Хвиля"));
        EXPECT_LE(defaults.writeCount(), 1);
        // Opens the file anew at each look while the event loop runs, so the delayed write can
        // happen. 1.0 is the last step, so finding it shows that the final value was written and
        // not one from the middle.
        EXPECT_TRUE(QTest::qWaitFor([&] { return UserDefaults(path()).number(QStringLiteral("volume")) == 1.0; }, 5000));
        EXPECT_EQ(defaults.writeCount(), 1);
        EXPECT_EQ(UserDefaults(path()).string(QStringLiteral("name")), QStringLiteral("Хвиля"));

        // No flush and no event loop follow, so these two changes reach the file through the
        // destructor alone.
        defaults.set(QStringLiteral("volume"), 0.3);
        defaults.remove(QStringLiteral("name"));
    }
    // Gone before its write was due: nothing is lost.
    const UserDefaults again(path());
    EXPECT_EQ(again.number(QStringLiteral("volume")), 0.3);
    EXPECT_FALSE(again.contains(QStringLiteral("name")));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("settings.json")});
}

TEST(UserDefaultsPathTest, OneFilePerSuiteInTheConfigFolder)
{
    // Without a name the suite is called settings; a given name becomes the file's name in the
    // same folder.
    EXPECT_TRUE(UserDefaults::suitePath().endsWith(QStringLiteral("/Velumora/settings.json")));
    EXPECT_TRUE(UserDefaults::suitePath(QStringLiteral("widget")).endsWith(QStringLiteral("/Velumora/widget.json")));
}

} // namespace
