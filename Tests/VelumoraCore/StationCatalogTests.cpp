/*
 * Checks a catalog of radio stations: counting, look-ups, text search and loading from JSON. Most
 * tests build the seven records of sample(), put a question to StationCatalog or StationSearch and
 * compare the identifiers that come back, in order. The records are deliberately uneven, with a
 * repeated identifier, a repeated tag and codes in mixed case, and many expected lists depend on
 * those details. The loading tests write small files into a temporary folder and check either the
 * whole catalog or the kind and place of the error.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/StationCatalog.h"
#include "VelumoraCore/StationSearch.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The stream address is made from the identifier, so that each record has a well-formed one.
// Country and tags are stored exactly as given, without any change of case.
Station station(const char *id, const char *name, std::optional<QString> country = std::nullopt, QStringList tags = {})
{
    Station s{text(id), text(name), {QUrl(QStringLiteral("http://h/") + text(id))}};
    s.countryCode = std::move(country);
    s.tags = std::move(tags);
    return s;
}

// Keeps order and repeats, so comparing the result also checks the ranking and whether a station
// is listed twice.
QStringList ids(const QList<Station> &stations)
{
    QStringList result;
    for (const Station &s : stations)
        result.append(s.id);
    return result;
}

// --- counted lists ----------------------------------------------------------------------------

TEST(StationCatalogCounted, ByCountThenByCodePoint)
{
    using Pairs = QList<std::pair<QString, qint64>>;
    // UA leads with two; DE and PL tie at one and fall back to the order of their characters. The
    // next line gives the same values in another order and must match, so first appearance plays
    // no part.
    EXPECT_EQ(StationCatalog::counted({"UA", "PL", "UA", "DE"}), (Pairs{{"UA", 2}, {"DE", 1}, {"PL", 1}}));
    EXPECT_EQ(StationCatalog::counted({"DE", "UA", "PL", "UA"}), (Pairs{{"UA", 2}, {"DE", 1}, {"PL", 1}}));
    EXPECT_EQ(StationCatalog::counted({}), Pairs{});
    // Counting is case-sensitive. "B" and "b" tie at two, and the capital comes first because its
    // code point is lower.
    EXPECT_EQ(StationCatalog::counted({"b", "B", "a", "b", "B"}), (Pairs{{"B", 2}, {"b", 2}, {"a", 1}}));
    // Beyond the basic plane, code points order differently from UTF-16 units.
    EXPECT_EQ(StationCatalog::counted({text("\uFFFD"), text("\U0001F600"), text("\uE000")}),
              (Pairs{{text("\uE000"), 1}, {text("\uFFFD"), 1}, {text("\U0001F600"), 1}}));
}

// Changing a record affects several tests. The second "a" tests repeated identifiers, "b" carries
// the tag jazz twice, "d" has it as "Jazz", "e" has neither country nor tags, and "f" has its
// country code in lower case.
StationCatalog sample()
{
    return StationCatalog(3, {
        station("a", "Café Jazz", QStringLiteral("UA"), {"jazz", "lounge"}),
        station("b", "Café", QStringLiteral("UA"), {"pop", "jazz", "jazz"}),
        station("c", "Jazz Only", QStringLiteral("PL"), {"jazz"}),
        station("d", "Кафе Київ", QStringLiteral("DE"), {"Jazz"}),
        station("a", "Duplicate", std::nullopt, {"rock"}),
        station("e", "No Country", std::nullopt, {}),
        station("f", "lower code", QStringLiteral("ua"), {"pop"}),
    });
}

TEST(StationCatalogLookUps, ByIdentifierCountryAndTag)
{
    StationCatalog catalog = sample();
    Station featured = station("g", "Featured", QStringLiteral("UA"));
    featured.featured = true;
    // A copy: inserting into it leaves the catalog alone, so a new catalog has to be built from
    // the changed list.
    QList<Station> list = catalog.stations();
    list.insert(1, featured);
    catalog = StationCatalog(3, list);

    // Two records share this identifier, and the first in the list is returned.
    EXPECT_EQ(catalog.station(QStringLiteral("a"))->name, QStringLiteral("Café Jazz"));
    // Identifiers are compared with their case.
    EXPECT_FALSE(catalog.station(QStringLiteral("A")).has_value());
    EXPECT_FALSE(catalog.station(QStringLiteral("zz")).has_value());
    EXPECT_EQ(ids(catalog.featured()), QStringList{"g"});

    // The query is brought to upper case, but the records' codes are compared as they stand. So
    // "ua" finds a, g and b, and not f, whose own code is "ua". An empty code does not match the
    // stations that have no country.
    const struct {
        const char *code;
        QStringList expected;
    } countries[] = {
        {"UA", {"a", "g", "b"}},
        {"ua", {"a", "g", "b"}},
        {"Pl", {"c"}},
        {"", {}},
        {"XX", {}},
    };
    for (const auto &c : countries)
        EXPECT_EQ(ids(catalog.stationsInCountry(text(c.code))), c.expected) << c.code;

    // The same one-sided rule in lower case: "Jazz" finds the stations tagged "jazz", and not d,
    // whose tag is spelled "Jazz". Station b appears once although it carries the tag twice.
    const struct {
        const char *tag;
        QStringList expected;
    } tags[] = {
        {"jazz", {"a", "b", "c"}},
        {"Jazz", {"a", "b", "c"}},
        {"JAZZ", {"a", "b", "c"}},
        {"pop", {"b", "f"}},
        {"soul", {}},
        {"", {}},
    };
    for (const auto &c : tags)
        EXPECT_EQ(ids(catalog.stationsTaggedWith(text(c.tag))), c.expected) << c.tag;
}

TEST(StationCatalogLookUps, CountriesAndGenres)
{
    const StationCatalog catalog = sample();
    using Countries = QList<StationCatalog::CountryCount>;
    // The two records without a country are left out, and "ua" is counted apart from "UA".
    EXPECT_EQ(catalog.countries(), (Countries{{"UA", 2}, {"DE", 1}, {"PL", 1}, {"ua", 1}}));

    using Genres = QList<StationCatalog::GenreCount>;
    // Tags are counted, not stations: jazz reaches 4 from a, c and the two in b. The argument is
    // the lowest count to include, so 0 and 1 give the same list and 5 gives none.
    EXPECT_EQ(catalog.genres(0), (Genres{{"jazz", 4}, {"pop", 2}, {"Jazz", 1}, {"lounge", 1}, {"rock", 1}}));
    EXPECT_EQ(catalog.genres(1), catalog.genres(0));
    EXPECT_EQ(catalog.genres(2), (Genres{{"jazz", 4}, {"pop", 2}}));
    EXPECT_EQ(catalog.genres(5), Genres{});
}

TEST(StationCatalogLookUps, AnEmptyCatalog)
{
    const StationCatalog catalog(1, {});
    EXPECT_TRUE(catalog.countries().isEmpty());
    EXPECT_TRUE(catalog.genres(1).isEmpty());
    EXPECT_TRUE(StationSearch(catalog.stations()).find(QStringLiteral("jazz")).isEmpty());
    EXPECT_TRUE(StationSearch(catalog.stations()).find(QString()).isEmpty());
    EXPECT_TRUE(catalog.featured().isEmpty());
    // A default-made catalog has version 1 and equals an empty one made with that number.
    EXPECT_EQ(StationCatalog().version(), 1);
    EXPECT_EQ(StationCatalog(), catalog);
}

// --- search -----------------------------------------------------------------------------------

TEST(StationCatalogSearch, EveryWordInNameCountryOrTagsWithNameMatchesFirst)
{
    const StationCatalog catalog = sample();
    const StationSearch search(catalog.stations());
    // Case, accents and full-width forms are ignored, so "ＣＡＦＥ" finds "Café", and "киів" finds
    // "Київ" because ї without its dots is і; "киив" has a different letter and finds nothing. All
    // words must be found in one record: "cafe rock" fails, as the two words belong to different
    // ones. For "jaz", a and c have it in their names and come before b and d, which have it in a
    // tag. A query of nothing but white space returns the full list in its order.
    const struct {
        const char *query;
        QStringList expected;
    } cases[] = {
        {"CAFE  jazz", {"a", "b"}},
        {"café", {"a", "b"}},
        {"ＣＡＦＥ", {"a", "b"}},
        {"jazz cafe", {"a", "b"}},
        {"cafe lounge", {"a"}},
        {"cafe rock", {}},
        {"only", {"c"}},
        // "Duplicate" holds it in its name, "Jazz Only" in its country code.
        {"pl", {"a", "c"}},
        {"ua", {"a", "b", "f"}},
        {"киів", {"d"}},
        {"киив", {}},
        {"КИЇВ кафе", {"d"}},
        {"qq", {}},
        {"jaz", {"a", "c", "b", "d"}},
        {"a", {"a", "b", "c", "a", "d", "f"}},
        {"\t jazz\n\u2028only ", {"c"}},
        {"  ", {"a", "b", "c", "d", "a", "e", "f"}},
        {" \n\r\t\u3000", {"a", "b", "c", "d", "a", "e", "f"}},
        {"", {"a", "b", "c", "d", "a", "e", "f"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids(search.find(text(c.query))), c.expected) << c.query;
}

TEST(StationCatalogSearch, TheSearchTextIsMadeAfterTheRecordChanges)
{
    StationCatalog catalog = sample();
    QList<Station> stations = catalog.stations();
    // Index 2 is station c, "Jazz Only". After the rebuild the old name must find nothing, so the
    // search text has to come from the new records.
    stations[2].name = QStringLiteral("Renamed");
    catalog = StationCatalog(catalog.version(), stations);
    EXPECT_TRUE(StationSearch(catalog.stations()).find(QStringLiteral("only")).isEmpty());
    EXPECT_EQ(ids(StationSearch(catalog.stations()).find(QStringLiteral("renamed"))), QStringList{"c"});
}

TEST(StationCatalogSearch, FurtherNamesAreSearchedButNeverCountAsTheName)
{
    // The callback supplies extra names for a station, here in Ukrainian for a country and a tag,
    // so that a search can find words the record itself does not hold.
    const StationSearch search(sample().stations(), [](const Station &station) {
        QStringList names;
        // Compared without case, so f with its "ua" gets the name too.
        if (station.countryCode && station.countryCode->compare(QStringLiteral("ua"), Qt::CaseInsensitive) == 0)
            names.append(QStringLiteral("Україна"));
        if (station.tags.contains(QStringLiteral("pop")))
            names.append(QStringLiteral("Попса"));
        return names;
    });
    // Extra names combine with the record's own words: "УКРАЇНА café" needs one of each and leaves
    // out f. "попса київ" finds nothing, as no single station has both.
    const struct {
        const char *query;
        QStringList expected;
    } cases[] = {
        {"україна", {"a", "b", "f"}},
        {"УКРАЇНА café", {"a", "b"}},
        {"попса", {"b", "f"}},
        {"попса україна", {"b", "f"}},
        {"попса київ", {}},
        // One holds it in its name, the other in a tag: the name first.
        {"lo", {"f", "a"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids(search.find(text(c.query))), c.expected) << c.query;
}

// --- JSON and loading -------------------------------------------------------------------------

class StationCatalogLoad : public testing::Test {
protected:
    // Each call makes a new file, stations0.json, stations1.json and so on, and returns its path.
    // The QFile is closed on leaving, so the contents are on disk before load() opens them.
    QString write(const QByteArray &contents)
    {
        const QString path = m_dir.filePath(QStringLiteral("stations%1.json").arg(m_count++));
        QFile file(path);
        // EXPECT and not ASSERT, because googletest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

private:
    // Googletest makes a new fixture for each test, so each has its own folder, removed along with
    // the fixture.
    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(StationCatalogLoad, ReadsAWholeCatalog)
{
    auto catalog = StationCatalog::load(write(R"({"version":4,"stations":[
        {"id":"a","name":"A","streams":["http://h/a"],"country":"ua","tags":["jazz"]},
        {"id":"b","name":"B","streams":[],"featured":true}],"comment":"ignored"})"));
    ASSERT_TRUE(catalog.has_value()) << catalog.error().message().toStdString();
    EXPECT_EQ(catalog->version(), 4);
    EXPECT_EQ(ids(catalog->stations()), (QStringList{"a", "b"}));
    // Reading JSON turns the code "ua" into upper case, unlike the constructor used by sample(),
    // which keeps it as given.
    EXPECT_EQ(catalog->stations().first().countryCode, QStringLiteral("UA"));
    EXPECT_EQ(ids(catalog->featured()), QStringList{"b"});

    auto empty = StationCatalog::load(write(R"({"version":1,"stations":[]})"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->stations().isEmpty());

    // Writing and reading again must give an equal catalog.
    auto again = StationCatalog::fromJson(catalog->toJson());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *catalog);
}

TEST_F(StationCatalogLoad, FailuresReturnNothingPartial)
{
    // A null version counts as missing, while the text "1" has the wrong type. One bad address in
    // the second station fails the whole load, and the path leads to it: stations[1].streams[0].
    // Syntax errors and a wrong outermost type have an empty path.
    const struct {
        const char *contents;
        JsonError::Kind kind;
        const char *path;
    } cases[] = {
        {R"({"stations":[]})", JsonError::Kind::missingKey, "version"},
        {R"({"version":null,"stations":[]})", JsonError::Kind::missingKey, "version"},
        {R"({"version":1})", JsonError::Kind::missingKey, "stations"},
        {R"({"version":"1","stations":[]})", JsonError::Kind::wrongType, "version"},
        {R"({"version":1,"stations":{}})", JsonError::Kind::wrongType, "stations"},
        {R"({"version":1,"stations":[{"id":"a","name":"A","streams":[]},{"id":"b","name":"B","streams":["bad address"]}]})",
         JsonError::Kind::invalidValue, "stations[1].streams[0]"},
        {R"({"version":1,"stations":[{"id":"a","name":"A","streams":[]},)", JsonError::Kind::syntax, ""},
        {"", JsonError::Kind::syntax, ""},
        {R"([1,2])", JsonError::Kind::wrongType, ""},
    };
    for (const auto &c : cases) {
        const QString path = write(c.contents);
        auto catalog = StationCatalog::load(path);
        ASSERT_FALSE(catalog.has_value()) << c.contents;
        // This path is the file's; the one inside `json` is the place within the document.
        EXPECT_EQ(catalog.error().path, path);
        // Must stop here on failure, since the lines below dereference the JSON error.
        ASSERT_TRUE(catalog.error().json.has_value()) << c.contents;
        EXPECT_EQ(catalog.error().json->kind, c.kind) << c.contents << " -> " << catalog.error().message().toStdString();
        EXPECT_EQ(catalog.error().json->path, text(c.path)) << c.contents;
    }
}

// With no file there is nothing to parse, so the JSON part stays empty and the reason is in
// readError. The message still begins with the file's path.
TEST_F(StationCatalogLoad, AMissingFileIsAReadError)
{
    auto catalog = StationCatalog::load(QStringLiteral("/nonexistent/stations.json"));
    ASSERT_FALSE(catalog.has_value());
    EXPECT_FALSE(catalog.error().json.has_value());
    EXPECT_FALSE(catalog.error().readError.isEmpty());
    EXPECT_TRUE(catalog.error().message().startsWith(QStringLiteral("/nonexistent/stations.json: ")));
}

} // namespace
