/*
 * Tests a cache that keeps directory replies as JSON files, one to a key, and judges their age by
 * the file's modification time. The fixture gives each test its own temporary directory, one fixed
 * `now`, and `place`, which writes a file of a chosen size and age. The tests cover how a key is
 * made, reading against an age limit, and pruning first by age and then by total size. Exact ages
 * come from dating the files by hand and passing the time to `read` and `prune`.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/Directory/RadioBrowserCache.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;

class RadioBrowserCacheTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A subfolder that does not exist at first, so `store` has to create it.
    QString folder() const { return m_dir.filePath(QStringLiteral("RadioBrowser")); }

    // A file of `size` bytes under the name, dated `age` before now.
    void place(const QString &name, qint64 size, std::chrono::seconds age)
    {
        QDir().mkpath(folder());
        QFile file(QDir(folder()).filePath(name));
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-age.count()), QFileDevice::FileModificationTime));
    }
    bool exists(const QString &name) const { return QFile::exists(QDir(folder()).filePath(name)); }
    // Pads to 32 digits, the length of a real key, so that `prune` takes the file for one of the
    // cache's.
    static QString keyName(int n) { return QStringLiteral("%1.json").arg(n, 32, 10, QLatin1Char('0')); }

    QTemporaryDir m_dir;
    QDateTime now = QDateTime::currentDateTimeUtc();
};

TEST_F(RadioBrowserCacheTest, KeyIsHalfTheHashOfPathAndItems)
{
    const QString key = RadioBrowserCache::key(QStringLiteral("/json/tags"), {{QStringLiteral("order"), QStringLiteral("stationcount")},
                                                                           {QStringLiteral("limit"), QStringLiteral("80")}});
    // The first 16 of the 32 hash bytes become 32 lower-case hex digits. The items are joined in
    // the order given, not sorted.
    const QByteArray expected = QCryptographicHash::hash("/json/tags?order=stationcount&limit=80", QCryptographicHash::Sha256).first(16).toHex();
    EXPECT_EQ(key, QString::fromLatin1(expected));
    // Without items the question mark is still hashed.
    EXPECT_EQ(RadioBrowserCache::key(QStringLiteral("/json/url/a"), {}),
              QString::fromLatin1(QCryptographicHash::hash("/json/url/a?", QCryptographicHash::Sha256).first(16).toHex()));
}

TEST_F(RadioBrowserCacheTest, ReadsByAge)
{
    const RadioBrowserCache cache(folder());
    EXPECT_FALSE(cache.read(QStringLiteral("k"), std::nullopt)) << "nothing stored";
    cache.store(QStringLiteral("k"), "[1]");
    // Dated exactly `now`, so the ages below are whole seconds.
    {
        QFile stored(QDir(folder()).filePath(QStringLiteral("k.json")));
        // ReadWrite, because WriteOnly would empty the stored file.
        ASSERT_TRUE(stored.open(QIODevice::ReadWrite));
        ASSERT_TRUE(stored.setFileTime(now, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(cache.read(QStringLiteral("k"), 86400s, now.addSecs(86400)), QByteArray("[1]")) << "exactly a day old is fresh";
    EXPECT_FALSE(cache.read(QStringLiteral("k"), 86400s, now.addSecs(86401))) << "a day and a second old";
    EXPECT_EQ(cache.read(QStringLiteral("k"), std::nullopt, now.addSecs(86400 * 40)), QByteArray("[1]")) << "stale, when asked";
    EXPECT_EQ(cache.read(QStringLiteral("k"), 86400s, now.addSecs(-3600)), QByteArray("[1]")) << "dated later counts as fresh";
    cache.store(QStringLiteral("k"), "[2]");
    // The second `store` dated the file by the real clock, slightly after `now`; three seconds on,
    // it is older than the zero seconds allowed.
    EXPECT_EQ(cache.read(QStringLiteral("k"), 0s, now.addSecs(3)), std::nullopt);
    EXPECT_EQ(cache.read(QStringLiteral("k"), std::nullopt), QByteArray("[2]")) << "replaced";
}

TEST_F(RadioBrowserCacheTest, WithoutAFolderNothingIsCached)
{
    // Braces, because `cache(QString())` would declare a function.
    const RadioBrowserCache cache {QString()};
    cache.store(QStringLiteral("k"), "[1]");
    EXPECT_FALSE(cache.read(QStringLiteral("k"), std::nullopt));
    EXPECT_EQ(cache.prune(), 0);
}

TEST_F(RadioBrowserCacheTest, PruneRemovesOldFilesThenTheOldestBeyondTheLimit)
{
    place(keyName(1), 10, 31 * 24h);  // too old
    place(keyName(2), 400, 10 * 24h); // oldest of the rest: goes for the size
    place(keyName(3), 400, 5 * 24h);
    place(keyName(4), 400, 1h);
    place(QStringLiteral("notes.txt"), 10, 60 * 24h); // not the cache's: stays
    place(QStringLiteral("ABCDEF00000000000000000000000000.json"), 10, 60 * 24h);
    const RadioBrowserCache cache(folder());
    // Without the first file 1200 bytes remain, over the limit of 1000; dropping the oldest 400
    // leaves 800, so two files go.
    EXPECT_EQ(cache.prune(now, 1000), 2);
    EXPECT_FALSE(exists(keyName(1)));
    EXPECT_FALSE(exists(keyName(2)));
    EXPECT_TRUE(exists(keyName(3)));
    EXPECT_TRUE(exists(keyName(4)));
    EXPECT_TRUE(exists(QStringLiteral("notes.txt")));
    EXPECT_TRUE(exists(QStringLiteral("ABCDEF00000000000000000000000000.json")));
    EXPECT_EQ(cache.prune(now, 1000), 0) << "what is left fits";
}

TEST_F(RadioBrowserCacheTest, TheLimitsAreThirtyDaysAndFiftyMegabytes)
{
    EXPECT_EQ(RadioBrowserCache::keptFor, 720h);
    // 50 * 1024 * 1024 bytes.
    EXPECT_EQ(RadioBrowserCache::sizeLimit, 52428800);
    place(keyName(1), 10, 29 * 24h);
    EXPECT_EQ(RadioBrowserCache(folder()).prune(now), 0);
}

} // namespace
