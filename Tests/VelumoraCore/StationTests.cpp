/*
 * Checks the Station record from JSON to object and back, then its equality and the values derived
 * from it. The decoding tables feed JSON text through parse() into Station::fromJson and compare
 * either the whole record or the kind and path of the error. The encoding tests go the other way
 * with toJson and read the result again. minimal() and full() supply the records that the tests
 * compare with or alter, so a change to either must be matched in the JSON literals.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/Station.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A top-level array is passed on as an array, which lets a table test a record of the wrong type.
// Malformed text is reported here and then yields an empty array, so a typing mistake in a table
// shows up as such and not just as a decoding error. EXPECT is used because ASSERT cannot return
// from a function with a result.
QJsonValue parse(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Strict mode turns a malformed literal into an invalid QUrl, where the tolerant default would try
// to repair it.
QUrl url(const char *text)
{
    return QUrl(QString::fromUtf8(text), QUrl::StrictMode);
}

// Holds just the three required fields. The default identifier, the name and the address match the
// JSON in the tables, so a decoded record can be compared with it directly.
Station minimal(const char *id = "s1")
{
    return Station{QString::fromUtf8(id), QStringLiteral("Name"), {url("http://h/live")}};
}

// --- decoding -------------------------------------------------------------------------------

struct DecodeCase {
    const char *what;
    const char *json;
    Station expected;
};

class StationDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(StationDecoding, GivesTheRecord)
{
    const DecodeCase &c = GetParam();
    auto station = Station::fromJson(parse(c.json));
    // ASSERT stops the case here, since the next line dereferences the result and may do so only
    // when it holds a station.
    ASSERT_TRUE(station.has_value()) << c.what << ": " << station.error().message().toStdString();
    EXPECT_EQ(*station, c.expected) << c.what;
}

// Sets every optional field, with the codes in the case that decoding produces: country and codec
// upper, language lower. "Rock" keeps its capital to show that tags are left alone. Two streams
// are needed by the equality test, which swaps them.
Station full()
{
    Station s = minimal();
    s.streams.append(url("https://mirror.example/live?x=1"));
    s.homepage = url("https://example.org/");
    s.logo = url("https://example.org/logo.png");
    s.countryCode = QStringLiteral("UA");
    s.languageCode = QStringLiteral("uk");
    s.tags = {QStringLiteral("Rock"), QStringLiteral("indie")};
    s.codec = QStringLiteral("MP3");
    s.bitrate = 128;
    s.featured = true;
    return s;
}

// The streams key is required but its list may be empty, which is a valid record and not an error.
Station withEmptyStreams()
{
    Station s = minimal();
    s.streams.clear();
    return s;
}

// Decoding evens out the case of codes, so "Ua", "uK" and "Mp3" become UA, uk and MP3. A bitrate
// of 128.0 passes because its value is whole. The key "countryCode" is ignored since the record's
// key is "country", so the expected station has no country.
INSTANTIATE_TEST_SUITE_P(Table, StationDecoding, testing::Values(
    DecodeCase{"the three required keys only", R"({"id":"s1","name":"Name","streams":["http://h/live"]})", minimal()},
    DecodeCase{"codes and codec change case, tags keep theirs",
               R"({"id":"s1","name":"Name","streams":["http://h/live","https://mirror.example/live?x=1"],
                  "homepage":"https://example.org/","logo":"https://example.org/logo.png","country":"ua",
                  "language":"UK","tags":["Rock","indie"],"codec":"mp3","bitrate":128,"featured":true})",
               full()},
    DecodeCase{"null is absent everywhere it is optional",
               R"({"id":"s1","name":"Name","streams":["http://h/live"],"homepage":null,"logo":null,
                  "country":null,"language":null,"tags":null,"codec":null,"bitrate":null,"featured":null})",
               minimal()},
    DecodeCase{"featured false and empty tags are the defaults",
               R"({"id":"s1","name":"Name","streams":["http://h/live"],"featured":false,"tags":[]})", minimal()},
    DecodeCase{"unknown keys are ignored",
               R"({"id":"s1","name":"Name","streams":["http://h/live"],"votes":3,"countryCode":"PL","extra":{"a":1}})", minimal()},
    DecodeCase{"a whole number written with a fraction part",
               R"({"id":"s1","name":"Name","streams":["http://h/live","https://mirror.example/live?x=1"],
                  "homepage":"https://example.org/","logo":"https://example.org/logo.png","country":"Ua",
                  "language":"uK","tags":["Rock","indie"],"codec":"Mp3","bitrate":128.0,"featured":true})",
               full()},
    DecodeCase{"no streams at all", R"({"id":"s1","name":"Name","streams":[]})", withEmptyStreams()}));

struct FailureCase {
    const char *json;
    JsonError::Kind kind;
    // Names the place of the error: a key, a key with a zero-based index such as "streams[1]" for
    // the second address, or nothing when the record itself has the wrong type.
    const char *path;
};

class StationDecodingFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(StationDecodingFailure, ProducesNoStation)
{
    const FailureCase &c = GetParam();
    auto station = Station::fromJson(parse(c.json));
    ASSERT_FALSE(station.has_value()) << c.json;
    EXPECT_EQ(station.error().kind, c.kind) << c.json << " -> " << station.error().message().toStdString();
    EXPECT_EQ(station.error().path, QString::fromUtf8(c.path)) << c.json;
}

// Null in a required key counts as missing, while in an optional key it means absent. A wrong JSON
// type is kept apart from a value of the right type that cannot be used: "128" is a string and so
// wrongType, 128.5 is a number but not whole and so invalidValue. Port 99999 fails because ports
// end at 65535.
INSTANTIATE_TEST_SUITE_P(Table, StationDecodingFailure, testing::Values(
    FailureCase{R"({"name":"Name","streams":[]})", JsonError::Kind::missingKey, "id"},
    FailureCase{R"({"id":"s1","streams":[]})", JsonError::Kind::missingKey, "name"},
    FailureCase{R"({"id":"s1","name":"Name"})", JsonError::Kind::missingKey, "streams"},
    FailureCase{R"({"id":"s1","name":"Name","streams":null})", JsonError::Kind::missingKey, "streams"},
    FailureCase{R"({"id":null,"name":"Name","streams":[]})", JsonError::Kind::missingKey, "id"},
    FailureCase{R"({"id":7,"name":"Name","streams":[]})", JsonError::Kind::wrongType, "id"},
    FailureCase{R"({"id":"s1","name":"Name","streams":"http://h/live"})", JsonError::Kind::wrongType, "streams"},
    FailureCase{R"({"id":"s1","name":"Name","streams":["http://h/a",5]})", JsonError::Kind::wrongType, "streams[1]"},
    FailureCase{R"({"id":"s1","name":"Name","streams":["http://h/a b"]})", JsonError::Kind::invalidValue, "streams[0]"},
    FailureCase{R"({"id":"s1","name":"Name","streams":["http://h/\"quoted\""]})", JsonError::Kind::invalidValue, "streams[0]"},
    FailureCase{R"({"id":"s1","name":"Name","streams":[""]})", JsonError::Kind::invalidValue, "streams[0]"},
    FailureCase{R"({"id":"s1","name":"Name","streams":["http://h:99999/"]})", JsonError::Kind::invalidValue, "streams[0]"},
    FailureCase{R"({"id":"s1","name":"Name","streams":[],"homepage":"http://h/a page"})", JsonError::Kind::invalidValue, "homepage"},
    FailureCase{R"({"id":"s1","name":"Name","streams":[],"logo":42})", JsonError::Kind::wrongType, "logo"},
    FailureCase{R"({"id":"s1","name":"Name","streams":[],"country":["UA"]})", JsonError::Kind::wrongType, "country"},
    FailureCase{R"({"id":"s1","name":"Name","streams":[],"tags":"rock"})", JsonError::Kind::wrongType, "tags"},
    FailureCase{R"({"id":"s1","name":"Name","streams":[],"tags":["rock",1]})", JsonError::Kind::wrongType, "tags[1]"},
    FailureCase{R"({"id":"s1","name":"Name","streams":[],"bitrate":"128"})", JsonError::Kind::wrongType, "bitrate"},
    FailureCase{R"({"id":"s1","name":"Name","streams":[],"bitrate":128.5})", JsonError::Kind::invalidValue, "bitrate"},
    FailureCase{R"({"id":"s1","name":"Name","streams":[],"featured":"yes"})", JsonError::Kind::wrongType, "featured"},
    FailureCase{R"([{"id":"s1","name":"Name","streams":[]}])", JsonError::Kind::wrongType, ""}));

// --- encoding -------------------------------------------------------------------------------

TEST(StationEncoding, WritesOnlyWhatIsThere)
{
    EXPECT_EQ(minimal().toJson(), parse(R"({"id":"s1","name":"Name","streams":["http://h/live"]})").toObject());

    // Defaults are left out of the JSON and come back as defaults when the keys are absent.
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and says nothing
    // about the order of writing.
    Station noDefaults = minimal();
    noDefaults.featured = false;
    noDefaults.tags = {};
    EXPECT_EQ(noDefaults.toJson().keys(), (QStringList{"id", "name", "streams"}));

    EXPECT_EQ(full().toJson(),
              parse(R"({"id":"s1","name":"Name","streams":["http://h/live","https://mirror.example/live?x=1"],
                        "homepage":"https://example.org/","logo":"https://example.org/logo.png","country":"UA",
                        "language":"uk","tags":["Rock","indie"],"codec":"MP3","bitrate":128,"featured":true})")
                  .toObject());
}

// Only decoding changes case. A station given "ua" directly is written as "ua" and would be read
// back as "UA", so it would not equal the one that was saved.
TEST(StationEncoding, ConstructorKeepsCaseAndEncodingWritesItAsIs)
{
    Station s = minimal();
    s.countryCode = QStringLiteral("ua");
    s.languageCode = QStringLiteral("UK");
    s.codec = QStringLiteral("aac");
    const QJsonObject json = s.toJson();
    EXPECT_EQ(json.value("country").toString(), QStringLiteral("ua"));
    EXPECT_EQ(json.value("language").toString(), QStringLiteral("UK"));
    EXPECT_EQ(json.value("codec").toString(), QStringLiteral("aac"));
}

TEST(StationEncoding, RoundTripKeepsEveryAddress)
{
    Station s = full();
    // The addresses cover escaped and plain accents, an IPv6 host with a port, an escaped slash
    // that must stay escaped, user name and fragment, and a relative path.
    s.streams = {url("http://h/caf%C3%A9/live"), url("http://h/café"), url("icy://[::1]:8000/x?A=%2F&b=C"),
                 url("https://user@h/p#top"), url("relative/path")};
    s.name = QStringLiteral("Кафе «Джаз» 🎷");
    const QByteArray text = QJsonDocument(s.toJson()).toJson(QJsonDocument::Compact);
    auto back = Station::fromJson(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(back.has_value()) << back.error().message().toStdString();
    EXPECT_EQ(*back, s);
    // Writing the record a second time must give the same JSON, so repeated saves do not drift.
    EXPECT_EQ(back->toJson(), s.toJson());
}

TEST(StationEncoding, AnAddressReadFromAFileReadsBackEqualAfterASave)
{
    // Each reads, but QUrl holds it apart from the form it is written in ("#" and "%23").
    for (const char *text : {"https:/#####/a/b.jpg", "http://h/\u00e4?q=\u00f6#f#", "https://h/p#a#b"}) {
        const QJsonObject record{{"id", "s"}, {"name", "S"}, {"streams", QJsonArray{QString::fromUtf8(text)}}, {"logo", QString::fromUtf8(text)}};
        const auto read = Station::fromJson(record);
        ASSERT_TRUE(read.has_value()) << text;
        // The two readings are compared with each other, not with the original text: the written
        // form may differ from the input, but reading it must give the same record.
        const auto again = Station::fromJson(read->toJson());
        ASSERT_TRUE(again.has_value()) << text;
        EXPECT_EQ(*again, *read) << text;
        EXPECT_EQ(Station::parseAddress(Station::addressText(*read->logo)), read->logo) << text;
    }
}

// --- equality, identity, hashing --------------------------------------------------------------

TEST(StationValue, EqualityCoversEveryFieldAndIdentityOnlyTheIdentifier)
{
    const Station base = full();
    std::vector<std::pair<const char *, Station>> variants;
    // Each variant starts from a fresh copy of base, so it differs in a single field and a failure
    // names the field that equality overlooks.
    auto vary = [&](const char *what, auto change) {
        Station s = base;
        change(s);
        variants.emplace_back(what, s);
    };
    vary("name", [](Station &s) { s.name = QStringLiteral("Other"); });
    vary("stream order", [](Station &s) { std::swap(s.streams[0], s.streams[1]); });
    vary("homepage absent", [](Station &s) { s.homepage.reset(); });
    vary("logo", [](Station &s) { s.logo = QUrl(QStringLiteral("https://example.org/other.png")); });
    vary("country", [](Station &s) { s.countryCode = QStringLiteral("PL"); });
    vary("language", [](Station &s) { s.languageCode.reset(); });
    vary("tag order", [](Station &s) { s.tags = {QStringLiteral("indie"), QStringLiteral("Rock")}; });
    vary("codec", [](Station &s) { s.codec = QStringLiteral("AAC"); });
    vary("bitrate", [](Station &s) { s.bitrate = 64; });
    vary("featured", [](Station &s) { s.featured = false; });
    for (const auto &[what, other] : variants) {
        EXPECT_NE(other, base) << what;
        EXPECT_EQ(other.id, base.id) << what;
    }
    Station copy = base;
    EXPECT_EQ(copy, base);
    EXPECT_EQ(qHash(copy, 17), qHash(base, 17));
    // The copy merges with base, but the variant with another name stays although it shares the
    // identifier. Set membership thus follows full equality, and anything that needs one entry per
    // identifier cannot rely on this set.
    const QSet<Station> set{base, copy, variants.front().second};
    EXPECT_EQ(set.size(), 2);
}

// --- derived values -------------------------------------------------------------------------

TEST(StationDerived, PrimaryTagAndFormatLabel)
{
    struct Case {
        std::optional<QString> codec;
        std::optional<qint64> bitrate;
        std::optional<QString> label;
    };
    // Codec and bitrate are joined only when both are there. A bitrate of 0 is still a value and
    // gives "0", while having neither gives no label at all, not an empty one.
    const Case cases[] = {
        {QStringLiteral("AAC"), 64, QString::fromUtf8("AAC · 64")},
        {QStringLiteral("MP3"), std::nullopt, QStringLiteral("MP3")},
        {std::nullopt, 128, QStringLiteral("128")},
        {std::nullopt, 0, QStringLiteral("0")},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        Station s = minimal();
        s.codec = c.codec;
        s.bitrate = c.bitrate;
        EXPECT_EQ(s.formatLabel(), c.label) << c.codec.value_or("-").toStdString() << " " << c.bitrate.value_or(-1);
    }
    Station s = minimal();
    // Without tags there is no primary tag; otherwise it is the first in list order, not in
    // alphabetical order.
    EXPECT_EQ(s.primaryTag(), std::nullopt);
    s.tags = {QStringLiteral("jazz"), QStringLiteral("blues")};
    EXPECT_EQ(s.primaryTag(), QStringLiteral("jazz"));
}

TEST(StationDerived, FlagNeedsTwoUpperCaseLatinLetters)
{
    // Each letter becomes the regional indicator at the same distance from U+1F1E6 as the letter
    // is from A: U is 20 further on, giving U+1F1FA. Lower case is refused here, so a code set
    // directly must already be in upper case.
    const struct {
        std::optional<QString> code;
        std::optional<QString> flag;
    } cases[] = {
        {QStringLiteral("UA"), QString::fromUtf8("\U0001F1FA\U0001F1E6")},
        {QStringLiteral("PL"), QString::fromUtf8("\U0001F1F5\U0001F1F1")},
        {QStringLiteral("AZ"), QString::fromUtf8("\U0001F1E6\U0001F1FF")},
        {QStringLiteral("ua"), std::nullopt},
        {QStringLiteral("Ua"), std::nullopt},
        {QStringLiteral("GBR"), std::nullopt},
        {QStringLiteral("U"), std::nullopt},
        {QStringLiteral("U1"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
        // Cyrillic А looks like A but is no Latin letter.
        {QString::fromUtf8("U\u0410"), std::nullopt},
        // Two characters, but each one of them a letter with an accent: the letters still count.
        {QString::fromUtf8("U\u0301A"), QString::fromUtf8("\U0001F1FA\U0001F1E6")},
        // A flag is one character, however many code units it takes.
        {QString::fromUtf8("\U0001F1FA\U0001F1E6"), std::nullopt},
    };
    for (const auto &c : cases) {
        Station s = minimal();
        s.countryCode = c.code;
        EXPECT_EQ(s.flag(), c.flag) << c.code.value_or("(none)").toStdString();
    }
}

TEST(StationDerived, Monogram)
{
    // The results fit these rules: words are split at anything that is not a letter, and "the",
    // "radio", "fm" and "hd" are passed over unless no other word is left. A first word of up to
    // four characters is shown whole in upper case; otherwise the initials of the first two words
    // are taken. "The Blue Hour" drops "The" and shows BLUE, while "radio fm hd" has only such
    // words and gives RF. A pair from rudeInitials() shrinks to its first letter, so "Xenon Yard"
    // gives X.
    const struct {
        const char *name;
        const char *monogram;
    } cases[] = {
        {"Morning Waves", "MW"},
        {"The Blue Hour", "BLUE"},
        {"Radio", "R"},
        {"FM 101", "FM"},
        {"2024", ""},
        {"", ""},
        {" -- !! ", ""},
        {"Kiss FM", "KISS"},
        {"Радіо Промінь", "П"},
        {"Хвиля Усміхів", "Х"},
        {"Жовта Піч", "Ж"},
        {"Xenon Yard", "X"},
        {"Хвиля Ранку", "ХР"},
        {"The HD Radio", "THE"},
        {"radio fm hd", "RF"},
        {"101.5 Hits", "HITS"},
        {"Hit-FM", "HIT"},
        {"Jazz\U0001F3B7Club", "JAZZ"},
        {"Groove Salad", "GS"},
        {"Straße Nord", "SN"},
        {"ünïcode", "Ü"},
        // The accent is a mark of its own: four characters in five code points.
        {"Cafe\u0301 Noir", "CAFE\u0301"},
        // Letters beyond the basic plane.
        {"\U0001D504\U0001D505\U0001D507\U0001D508\U0001D509 Test", "\U0001D504T"},
        {"Радио Рекорд", "Р"},
        {"ЧИСТО FM", "Ч"},
        {"Ⅻ Century", "C"},
    };
    for (const auto &c : cases) {
        Station s = minimal();
        s.name = QString::fromUtf8(c.name);
        EXPECT_EQ(s.monogram(), QString::fromUtf8(c.monogram)) << c.name;
    }
}

// Five pairs are Cyrillic and "XY" is Latin; it needs its own entry because lookalike letters are
// different characters. The monogram table reaches only three of the pairs, so this comparison is
// what guards the others.
TEST(StationDerived, RudeInitialsAreTheSixPairs)
{
    EXPECT_EQ(Station::rudeInitials(),
              (QSet<QString>{QString::fromUtf8("ХУ"), QString::fromUtf8("ХЙ"), QString::fromUtf8("ПЗ"),
                             QString::fromUtf8("ЖП"), QString::fromUtf8("ХЕ"), QStringLiteral("XY")}));
}

} // namespace
