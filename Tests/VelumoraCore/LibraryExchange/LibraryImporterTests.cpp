/*
 * Runs the importer that turns playlists and another player's JSON files into one library folder,
 * and checks where each entry ends up. The importer is built from a catalog and matches stream
 * addresses by a key: an entry with a known key becomes a reference to the catalog station,
 * another becomes a new own station with a fresh identifier. Because those identifiers differ on
 * every run, the tests compare a text form of the tree that shows names in their place. A second
 * helper checks that the tree and the table of new stations agree.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/LibraryExchange/LibraryImporter.h"
#include "VelumoraCore/LibraryNode.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Strict mode keeps QUrl from repairing a mistyped test address, which tolerant parsing would do
// without notice.
QUrl url(const char *text)
{
    return QUrl(QString::fromUtf8(text), QUrl::StrictMode);
}

// The name is the identifier again, as the tests look at catalog stations by identifier only.
Station catalogStation(const char *id, std::initializer_list<const char *> streams)
{
    Station station;
    station.id = QString::fromUtf8(id);
    station.name = station.id;
    for (const char *stream : streams)
        station.streams.append(url(stream));
    return station;
}

// The order of this list matters, since the first station with a stream keeps its key. The
// addresses differ on purpose in scheme, host case, default port and trailing slash, none of which
// may count in a key. The last station has no address that yields a key.
const QList<Station> &catalog()
{
    static const QList<Station> stations{
        catalogStation("cat:one", {"http://one.example.com/live", "http://one-mirror.example.com/live"}),
        catalogStation("cat:two", {"https://Two.example.com:443/stream/"}),
        // Shares a stream with cat:one, which comes first and keeps it.
        catalogStation("cat:shared", {"icy://one.example.com/live", "http://shared.example.com/own"}),
        catalogStation("cat:unkeyed", {"ftp://files.example.com/x", "http:nohost"}),
    };
    return stations;
}

// The tree as text, with each new station written as its name in brackets.
QString shape(const QList<LibraryNode> &nodes, const QHash<QString, Station> &own)
{
    QStringList words;
    for (const LibraryNode &node : nodes) {
        if (const LibraryFolder *folder = node.asFolder()) {
            // The inner text gets a leading space only when there is some, so an empty folder
            // reads "Empty( )" and a filled one "Rock( cat:one )", the same notation as in the
            // expected strings.
            const QString inner = shape(folder->items, own);
            words.append(folder->name + u'(' + (inner.isEmpty() ? QString() : u' ' + inner) + QStringLiteral(" )"));
        } else if (own.contains(*node.asStation())) {
            // An identifier with a record in the table belongs to a new station and is shown by
            // name. One without a record is printed as it is, so a lost record shows up in the
            // text as a raw identifier.
            words.append(u'[' + own.value(*node.asStation()).name + u']');
        } else {
            words.append(*node.asStation());
        }
    }
    return words.join(u' ');
}

// Every new station is referenced once, and every reference to an own station has its record.
void expectConsistent(const LibraryImporter::ImportedFolder &imported)
{
    QStringList referenced;
    // A lambda cannot call itself by name unless it is held in a variable, hence the std::function
    // captured by reference. The list keeps duplicates so that they can be counted afterwards.
    std::function<void(const QList<LibraryNode> &)> walk = [&](const QList<LibraryNode> &nodes) {
        for (const LibraryNode &node : nodes) {
            if (const LibraryFolder *folder = node.asFolder())
                walk(folder->items);
            else
                referenced.append(*node.asStation());
        }
    };
    walk(imported.folder.items);
    for (auto it = imported.stations.cbegin(); it != imported.stations.cend(); ++it) {
        EXPECT_EQ(referenced.count(it.key()), 1) << it.key().toStdString();
        EXPECT_EQ(it.value().id, it.key());
    }
    // The opposite direction of the check above: a reference with the own prefix but no record
    // would leave a dead entry in the tree. Catalog references need no record.
    for (const QString &id : referenced) {
        if (id.startsWith(QLatin1String("own:"))) {
            EXPECT_TRUE(imported.stations.contains(id)) << id.toStdString();
        }
    }
    EXPECT_FALSE(imported.folder.id.isNull());
}

// Returns nothing when the file cannot be opened. The importer takes an empty optional as "not
// given", so a test should assert that its fixtures were loaded, or an unreadable file would pass
// for an absent one.
std::optional<QByteArray> fixture(const char *name)
{
    QFile file(QStringLiteral(VELUMORA_TESTS_DIR "/VelumoraCore/Fixtures/BlarevonMac/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

TEST(LibraryImporter, CatalogMapKeysEveryStreamToTheFirstStationThatHasIt)
{
    const LibraryImporter importer(catalog());
    // Seven addresses give four keys: the icy address of cat:shared has the same key as the first
    // one of cat:one, and the ftp and hostless addresses have none. Comparing the whole map also
    // proves that no further key slipped in.
    const QHash<QString, QString> expected{
        {"one.example.com/live", "cat:one"},
        {"one-mirror.example.com/live", "cat:one"},
        {"two.example.com/stream", "cat:two"},
        {"shared.example.com/own", "cat:shared"},
    };
    EXPECT_EQ(importer.catalogStreams, expected);
}

TEST(LibraryImporter, CatalogStationIsTheFirstAddressWithAKnownKey)
{
    const LibraryImporter importer(catalog());
    struct Case {
        QList<QUrl> streams;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{url("http://unknown.example.com/x")}, std::nullopt},
        {{url("icy://TWO.example.com:80/stream//")}, QStringLiteral("cat:two")},
        {{url("ftp://files.example.com/x"), url("http://unknown.example.com/x"), url("https://one-mirror.example.com/live")},
         QStringLiteral("cat:one")},
        {{url("http://shared.example.com/own"), url("http://one.example.com/live")}, QStringLiteral("cat:shared")},
        // Paths compare with their case.
        {{url("http://one.example.com/LIVE")}, std::nullopt},
    };
    // value(0) gives an empty QUrl for the case without streams, where direct indexing would be
    // out of range.
    for (const Case &c : cases)
        EXPECT_EQ(importer.catalogStation(c.streams), c.expected) << c.streams.value(0).toString().toStdString();
}

TEST(LibraryImporter, StationIsACatalogReferenceOrANewOwnStation)
{
    const LibraryImporter importer(catalog());
    // On a match the given title and homepage are ignored and no own record is made; the catalog's
    // data stands.
    const auto matched = importer.station(QStringLiteral("Any title"), {url("https://one.example.com/live/")}, url("http://x.example.com"));
    EXPECT_EQ(matched, (LibraryImporter::ImportedStation{QStringLiteral("cat:one"), std::nullopt}));

    struct Case {
        std::optional<QString> name;
        QList<QUrl> streams;
        QString expectedName;
    };
    // The name is trimmed, and a blank or absent one is replaced by the host of the first address,
    // in lower case and without the port. Only the first address is asked: "http:nohost" leads to
    // "Radio" although the second one has a host. Direction marks are removed before the blank
    // test, so a name made of marks and a space falls back to the host too.
    const Case cases[] = {
        {QStringLiteral(" \tNight Jazz\n "), {url("http://jazz.example.com/a")}, QStringLiteral("Night Jazz")},
        {QStringLiteral("   "), {url("http://Jazz.Example.com:8000/a"), url("http://b.example.com/")}, QStringLiteral("jazz.example.com")},
        {std::nullopt, {url("icy://untitled.example.com/x")}, QStringLiteral("untitled.example.com")},
        {std::nullopt, {}, QStringLiteral("Radio")},
        {QString(), {url("http:nohost"), url("http://second.example.com/")}, QStringLiteral("Radio")},
        // A file from outside: nothing in the name reorders what follows it.
        {QStringLiteral("Forged \u202Eemankcab"), {url("http://forged.example.com/a")}, QStringLiteral("Forged emankcab")},
        {QStringLiteral("\u2067 \u2069"), {url("http://isolated.example.com/a")}, QStringLiteral("isolated.example.com")},
    };
    static const QRegularExpression ownID(QStringLiteral(R"(\Aown:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\z)"));
    for (const Case &c : cases) {
        const auto imported = importer.station(c.name, c.streams, url("https://home.example.com/"));
        ASSERT_TRUE(imported.own.has_value());
        EXPECT_TRUE(ownID.match(imported.id).hasMatch()) << imported.id.toStdString();
        // The random identifier is copied from the result, so that the whole record can be
        // compared at once. This also shows that the streams are kept just as given, even the
        // hostless one, and that fields not set here stay at their defaults.
        Station expected;
        expected.id = imported.id;
        expected.name = c.expectedName;
        expected.streams = c.streams;
        expected.homepage = url("https://home.example.com/");
        EXPECT_EQ(*imported.own, expected);
    }
    // Every new station gets an identifier of its own.
    EXPECT_NE(importer.station(std::nullopt, {}, std::nullopt).id, importer.station(std::nullopt, {}, std::nullopt).id);
}

// A catalog station is a reference and may stand only once in the imported folder, so the later
// entry that matches through the mirror address is dropped. Own entries are never merged: the two
// identical ones become two stations with their own identifiers.
TEST(LibraryImporter, PlaylistFolderPlacesACatalogStationOnceAndEveryOwnEntrySeparately)
{
    const LibraryImporter importer(catalog());
    const QList<PlaylistEntry> entries{
        {QStringLiteral("First match"), {url("http://one.example.com/live")}},
        {QStringLiteral("Own"), {url("http://own.example.com/a")}},
        {QStringLiteral("Second match"), {url("icy://one-mirror.example.com/live")}},
        {QStringLiteral("Own"), {url("http://own.example.com/a")}},
        {QStringLiteral("   "), {url("http://spaces.example.com/a")}},
        {std::nullopt, {url("https://two.example.com/stream")}},
    };
    const auto imported = importer.folder(QStringLiteral(" My list "), entries);
    // The folder name is taken as given, spaces included, unlike station titles, which are
    // trimmed.
    EXPECT_EQ(imported.folder.name, QStringLiteral(" My list "));
    EXPECT_EQ(shape(imported.folder.items, imported.stations), QStringLiteral("cat:one [Own] [Own] [spaces.example.com] cat:two"));
    EXPECT_EQ(imported.stations.size(), 3);
    expectConsistent(imported);
}

// Only addresses that have a stream key make stations, whatever hands the entries over.
TEST(LibraryImporter, PlaylistFolderDropsAddressesWithoutAStreamKey)
{
    const LibraryImporter importer(catalog());
    // Addresses are filtered before an entry becomes a station. "Mixed" keeps its http address and
    // loses the rtsp and file ones, while an entry left with no address is dropped. Calling
    // station directly with no streams would still make a station, so this filter belongs to the
    // folder step.
    const QList<PlaylistEntry> entries{
        {QStringLiteral("Local HLS"), {url("file:///home/u/live.m3u8")}},
        {QStringLiteral("No host"), {url("http:///x"), url("http:y")}},
        {QStringLiteral("Mixed"), {url("rtsp://h.example.com/a"), url("http://mixed.example.com/a"), url("file:///tmp/b")}},
        {QStringLiteral("Empty"), {}},
    };
    const auto imported = importer.folder(QStringLiteral("Imported"), entries);
    EXPECT_EQ(shape(imported.folder.items, imported.stations), QStringLiteral("[Mixed]"));
    ASSERT_EQ(imported.stations.size(), 1);
    EXPECT_EQ(imported.stations.begin()->streams, QList<QUrl>{url("http://mixed.example.com/a")});
    expectConsistent(imported);
}

TEST(LibraryImporter, OtherPlayersFilesBecomeOneFolder)
{
    const LibraryImporter importer(catalog());
    const std::optional<QByteArray> library = fixture("user_library.json");
    const std::optional<QByteArray> favorites = fixture("favorites.json");
    // Both files must be loaded here, or the cases below would quietly test the import without
    // them.
    ASSERT_TRUE(library && favorites);
    struct Case {
        const char *label;
        std::optional<QByteArray> library;
        std::optional<QByteArray> favorites;
        const char *expected;
    };
    // Favourites come first, at the top level, followed by the library's own tree. As a catalog
    // station is placed once, cat:one stands among the favourites in the first case and is then
    // left out of Rock. Empty folders are kept. With neither file the result is an empty folder,
    // not an error.
    const Case cases[] = {
        {"both", library, favorites,
         "cat:one [Night Jazz] [untitled.example.com] Rock( Empty inside( ) [Rock FM] ) Only duplicates( cat:two ) [Loose]"},
        // Without the favourites the library's first catalog reference is placed where it stands.
        {"library only", library, std::nullopt,
         "Rock( Empty inside( ) cat:one [Rock FM] ) Only duplicates( cat:two ) [Loose]"},
        {"favourites only", std::nullopt, favorites, "cat:one [Night Jazz] [untitled.example.com]"},
        {"neither", std::nullopt, std::nullopt, ""},
    };
    for (const Case &c : cases) {
        auto imported = importer.blarevonMac(c.library, c.favorites, QStringLiteral("BlarevonMac"));
        ASSERT_TRUE(imported.has_value()) << c.label << ": " << imported.error().message().toStdString();
        EXPECT_EQ(imported->folder.name, QStringLiteral("BlarevonMac"));
        EXPECT_EQ(shape(imported->folder.items, imported->stations), QString::fromUtf8(c.expected)) << c.label;
        expectConsistent(*imported);
    }
}

TEST(LibraryImporter, OtherPlayersStationsKeepTheirStreamsAndHomepage)
{
    const LibraryImporter importer(catalog());
    auto imported = importer.blarevonMac(fixture("user_library.json"), fixture("favorites.json"), QStringLiteral("B"));
    ASSERT_TRUE(imported.has_value());
    // Identifiers are random, so stations are looked up by name. Two stations of one name would
    // overwrite each other here, which the size check further down would notice.
    QHash<QString, Station> byName;
    for (const Station &station : imported->stations)
        byName.insert(station.name, station);
    struct Case {
        const char *name;
        QList<QUrl> streams;
        std::optional<QUrl> homepage;
    };
    const Case cases[] = {
        {"Night Jazz", {url("https://jazz.example.com/stream")}, std::nullopt},
        {"untitled.example.com", {url("icy://untitled.example.com:8000/x")}, std::nullopt},
        {"Rock FM", {url("http://rock.example.com/a"), url("http://rock-mirror.example.com/a")}, url("http://rock.example.com")},
        {"Loose", {url("http://loose.example.com/")}, std::nullopt},
    };
    ASSERT_EQ(byName.size(), std::size(cases));
    for (const Case &c : cases) {
        const Station station = byName.value(QString::fromUtf8(c.name));
        EXPECT_EQ(station.streams, c.streams) << c.name;
        EXPECT_EQ(station.homepage, c.homepage) << c.name;
        // The import leaves these fields unset, so nothing in an own station claims a codec,
        // country or logo that was not taken over.
        EXPECT_TRUE(station.tags.isEmpty());
        EXPECT_FALSE(station.featured);
        EXPECT_FALSE(station.codec || station.bitrate || station.logo || station.countryCode || station.languageCode);
    }
}

// A homepage from outside is opened in the browser: only http and https survive the import.
TEST(LibraryImporter, HomepagesFromOutsideKeepOnlyWebAddresses)
{
    const LibraryImporter importer(catalog());
    struct Case {
        const char *website;
        const char *expected; // nullptr: no homepage
    };
    // The second case shows that the scheme is compared without regard to case and comes out in
    // lower case. The last one has no scheme, and none is guessed for it.
    const Case cases[] = {
        {"http://site.example.com/", "http://site.example.com/"},
        {"HTTPS://site.example.com/a?b=1", "https://site.example.com/a?b=1"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://site.example.com/", nullptr},
        {"mailto:me@example.com", nullptr},
        {"smb://server/share", nullptr},
        {"velumora://play?id=x", nullptr},
        {"site.example.com", nullptr},
    };
    for (const Case &c : cases) {
        // The address is put into the JSON text as it stands, so a case must not contain quotes or
        // backslashes that would need escaping.
        const QByteArray favorites = QByteArray(R"([{"title":"S","sources":["http://s.example.com/live"],"website":")")
                                     + c.website + R"("}])";
        auto imported = importer.blarevonMac(std::nullopt, favorites, QStringLiteral("B"));
        ASSERT_TRUE(imported.has_value()) << c.website;
        // A refused homepage must not cost the station itself: it is still imported, only without
        // that address.
        ASSERT_EQ(imported->stations.size(), 1) << c.website;
        const std::optional<QUrl> expected = c.expected ? std::optional<QUrl>(url(c.expected)) : std::nullopt;
        EXPECT_EQ(imported->stations.cbegin()->homepage, expected) << c.website;

        // The same rule is tested on station directly, with an address that was already parsed, so
        // callers other than the JSON import get it as well. The stream is not in the catalog,
        // which guarantees an own record to read the homepage from.
        const std::optional<QUrl> given = Station::parseAddress(QString::fromUtf8(c.website));
        EXPECT_EQ(importer.station(QStringLiteral("S"), {url("http://s.example.com/live")}, given).own->homepage, expected)
            << c.website;
    }
}

// There is no partial result: a faulty favourites file fails the import even when the library
// beside it is sound.
TEST(LibraryImporter, OtherPlayersBrokenFileFailsTheWholeImport)
{
    const LibraryImporter importer(catalog());
    const std::optional<QByteArray> sound = fixture("user_library.json");
    struct Case {
        const char *label;
        std::optional<QByteArray> library;
        std::optional<QByteArray> favorites;
        JsonError::Kind kind;
        const char *path;
    };
    // An empty file counts as given and is a syntax error, while an absent one is skipped. Paths
    // start at the root of the file that failed and do not say which file it was: "[1].sources[0]"
    // is the first source of the second favourite. For the broken inner folder, a is folders[0], b
    // is folders[0] inside it, and b lacks its stations, which gives
    // folders[0].folders[0].stations.
    const Case cases[] = {
        {"empty favourites file", sound, QByteArray(), JsonError::Kind::syntax, ""},
        {"favourites not an array", sound, QByteArray("{}"), JsonError::Kind::wrongType, ""},
        {"favourite without sources", sound, QByteArray(R"([{"title": "x"}])"), JsonError::Kind::missingKey, "[0].sources"},
        {"favourite with a number as source", std::nullopt, QByteArray(R"([{"sources": ["http://a.example.com/"]}, {"sources": [5]}])"),
         JsonError::Kind::wrongType, "[1].sources[0]"},
        {"favourite title of another type", std::nullopt, QByteArray(R"([{"title": 1, "sources": []}])"), JsonError::Kind::wrongType, "[0].title"},
        {"root without folders", QByteArray(R"({"name": "r", "stations": []})"), std::nullopt,
         JsonError::Kind::missingKey, "folders"},
        {"root without stations", QByteArray(R"({"name": "r", "folders": []})"), std::nullopt,
         JsonError::Kind::missingKey, "stations"},
        {"root without a name", QByteArray(R"({"folders": [], "stations": []})"), std::nullopt,
         JsonError::Kind::missingKey, "name"},
        {"root is an array", QByteArray("[]"), std::nullopt,
         JsonError::Kind::wrongType, ""},
        {"inner folder broken",
         QByteArray(R"({"name": "r", "stations": [], "folders": [{"name": "a", "folders": [{"name": "b", "folders": []}], "stations": []}]})"), std::nullopt,
         JsonError::Kind::missingKey, "folders[0].folders[0].stations"},
        {"station in a folder broken",
         QByteArray(R"({"name": "r", "folders": [], "stations": [{"sources": "http://a.example.com/"}]})"), std::nullopt,
         JsonError::Kind::wrongType, "stations[0].sources"},
        {"not JSON", QByteArray("{\"name\": "), std::nullopt,
         JsonError::Kind::syntax, ""},
    };
    for (const Case &c : cases) {
        auto imported = importer.blarevonMac(c.library, c.favorites, QStringLiteral("B"));
        // Stops the test here if the import succeeded, because the lines below read the error.
        ASSERT_FALSE(imported.has_value()) << c.label;
        EXPECT_EQ(imported.error().kind, c.kind) << c.label << ": " << imported.error().message().toStdString();
        EXPECT_EQ(imported.error().path, QString::fromUtf8(c.path)) << c.label;
    }
}

} // namespace
