/*
 * Holds the station data built into the program to its rules: unique identifiers, streams that
 * belong to one station, complete records and a sensible mix of countries and genres. The catalog
 * is loaded once for the suite and shared through a static pointer, so the tests may only read it.
 * The last test goes back to the raw resource and compares it with what the loaded records write
 * out.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/StationCatalog.h"
#include "VelumoraCore/StationSearch.h"
#include "VelumoraCore/StreamKey.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

namespace {

class BuiltInCatalog : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto loaded = StationCatalog::load(QString::fromLatin1(StationCatalog::resourcePath));
        ASSERT_TRUE(loaded.has_value()) << loaded.error().message().toStdString();
        s_catalog = new StationCatalog(std::move(*loaded));
    }
    static void TearDownTestSuite()
    {
        delete s_catalog;
        s_catalog = nullptr;
    }
    static const StationCatalog &catalog() { return *s_catalog; }

private:
    // Set from SetUpTestSuite until TearDownTestSuite. catalog() dereferences it, so it may be
    // called only between the two.
    static inline StationCatalog *s_catalog = nullptr;
};

TEST_F(BuiltInCatalog, DecodesWithEnoughStationsAndUniqueIdentifiers)
{
    EXPECT_GE(catalog().stations().size(), 80);
    EXPECT_GE(catalog().version(), 1);
    QSet<QString> ids;
    for (const Station &station : catalog().stations()) {
        EXPECT_FALSE(ids.contains(station.id)) << station.id.toStdString();
        ids.insert(station.id);
        // Short stable slugs: lower-case letters, digits and hyphens.
        for (QChar c : station.id)
            EXPECT_TRUE((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-') << station.id.toStdString();
        EXPECT_FALSE(station.name.trimmed().isEmpty()) << station.id.toStdString();
    }
}

TEST_F(BuiltInCatalog, EveryStreamHasAKeyAndNoKeyNamesTwoStations)
{
    // Maps a stream key to the id of the station last seen with it. Two streams of one station may
    // share a key; the same key under a second id fails.
    QHash<QString, QString> owner;
    for (const Station &station : catalog().stations()) {
        EXPECT_FALSE(station.streams.isEmpty()) << station.id.toStdString();
        for (const QUrl &stream : station.streams) {
            const auto key = StreamKey::of(stream);
            ASSERT_TRUE(key.has_value()) << station.id.toStdString() << " " << stream.toString().toStdString();
            // A key not seen before yields an empty string, which the next check reads as free.
            const QString previous = owner.value(*key);
            EXPECT_TRUE(previous.isEmpty() || previous == station.id)
                << key->toStdString() << " belongs to " << previous.toStdString() << " and " << station.id.toStdString();
            owner.insert(*key, station.id);
        }
    }
}

TEST_F(BuiltInCatalog, RecordsAreInTheirConventionalForm)
{
    for (const Station &station : catalog().stations()) {
        const std::string id = station.id.toStdString();
        ASSERT_TRUE(station.countryCode.has_value()) << id;
        EXPECT_TRUE(station.flag().has_value()) << id;
        // An assertion rather than an expectation, because the next check dereferences the
        // optional; the same goes for the homepage below. A failure therefore ends the test at
        // that station.
        ASSERT_TRUE(station.languageCode.has_value()) << id;
        EXPECT_EQ(*station.languageCode, station.languageCode->toLower()) << id;
        EXPECT_FALSE(station.tags.isEmpty()) << id;
        for (const QString &tag : station.tags)
            EXPECT_EQ(tag, tag.toLower()) << id;
        EXPECT_TRUE(station.codec == QStringLiteral("MP3") || station.codec == QStringLiteral("AAC")) << id;
        EXPECT_TRUE(station.bitrate && *station.bitrate > 0) << id;
        ASSERT_TRUE(station.homepage.has_value()) << id;
        EXPECT_TRUE(station.homepage->scheme() == QLatin1String("https") || station.homepage->scheme() == QLatin1String("http")) << id;
        EXPECT_FALSE(station.monogram().isEmpty()) << id;
    }
}

TEST_F(BuiltInCatalog, UkrainianStationsComeFirstAndSomeAreFeatured)
{
    // Asked in lower case while the records hold "UA", so the lookup has to ignore case to find
    // these stations.
    const QList<Station> ukrainian = catalog().stationsInCountry(QStringLiteral("ua"));
    EXPECT_GE(ukrainian.size(), 12);
    EXPECT_EQ(catalog().stations().first().countryCode, QStringLiteral("UA"));
    qsizetype featuredUkrainian = 0;
    for (const Station &station : ukrainian)
        featuredUkrainian += station.featured ? 1 : 0;
    EXPECT_GE(featuredUkrainian, 3);
    // The division drops the remainder and the comparison is strict: with 83 stations the bound is
    // 20, so at most 19 may be featured.
    EXPECT_LT(catalog().featured().size(), catalog().stations().size() / 4);
    EXPECT_GE(catalog().countries().size(), 10);
    EXPECT_GE(catalog().genres(3).size(), 15);
    EXPECT_FALSE(StationSearch(catalog().stations()).find(QStringLiteral("радіо")).isEmpty());
    EXPECT_FALSE(StationSearch(catalog().stations()).find(QStringLiteral("JAZZ")).isEmpty());
}

TEST_F(BuiltInCatalog, TheFileIsWhatTheRecordsWrite)
{
    QFile file(QString::fromLatin1(StationCatalog::resourcePath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Objects compare by keys and values, so key order and layout in the resource do not matter
    // here.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // No key the records do not know, no case the decoder would change, nothing written twice.
    EXPECT_EQ(document.object(), catalog().toJson());
}

} // namespace
