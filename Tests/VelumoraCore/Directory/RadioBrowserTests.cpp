/*
 * Tests the pure parts of a radio directory client: building search queries, decoding JSON replies
 * and turning decoded records into stations. Data runs from a reply through `decodeList` or
 * `Record::fromJson`, which are strict about types, to `station`, which cleans the fields and
 * refuses a record it cannot use. Further tests cover the identifier that links a station back to
 * the directory, and the filters for the tags and countries offered. Most rules stand in tables,
 * where a named case holds an input and its expected result, so a new rule usually needs only a
 * new row.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/Directory/RadioBrowser.h"
#include "VelumoraCore/Directory/RadioBrowserClickResult.h"
#include "VelumoraCore/Directory/RadioBrowserList.h"
#include "VelumoraCore/Directory/RadioBrowserQuery.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

using Items = QList<std::pair<QString, QString>>;
using RadioBrowser::Query;
using RadioBrowser::Record;

// Latin-1 is enough for the item names, which are plain ASCII; values come as QString because they
// may hold any text.
std::pair<QString, QString> item(const char *name, const QString &value)
{
    return {QLatin1String(name), value};
}

// The five items that open each expected query. Only the limit and the offset vary; the filters
// follow them.
const Items pageItems(qint64 limit, qint64 offset)
{
    return {item("hidebroken", QStringLiteral("true")), item("order", QStringLiteral("clickcount")),
            item("reverse", QStringLiteral("true")), item("limit", QString::number(limit)),
            item("offset", QString::number(offset))};
}

struct QueryCase {
    const char *name;
    Query query;
    Items extra; // after the page items
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name instead
// of raw bytes.
std::ostream &operator<<(std::ostream &out, const QueryCase &c)
{
    return out << c.name;
}

class RadioBrowserQueryItems : public testing::TestWithParam<QueryCase> {};

TEST_P(RadioBrowserQueryItems, ComeInTheirOrder)
{
    const QueryCase &c = GetParam();
    // Comparing lists compares positions too, so an item in the wrong place fails just like a
    // wrong value.
    EXPECT_EQ(c.query.items(), pageItems(c.query.limit, c.query.offset) + c.extra);
}

// The fields of Query come in the order name, country, tag, lowest bitrate, offset, limit. The
// name is trimmed at both ends, non-breaking spaces and line separators included, and left out
// when nothing remains. Country and tag are sent as they are: an empty string counts as set and is
// sent, while `{}` means no filter. A tag brings `tagExact` with it. Numbers are not checked, so a
// lowest bitrate of -5 goes out as "-5" and an offset of -1 as "-1".
INSTANTIATE_TEST_SUITE_P(Table, RadioBrowserQueryItems, testing::Values(
    QueryCase{"FirstPageOfEverything", Query{}, {}},
    QueryCase{"NameTrimmedOfBlanksAndBreaks", Query{QStringLiteral(" \u00a0jazz fm\n\u2028"), {}, {}, {}, 0, 60}, {item("name", QStringLiteral("jazz fm"))}},
    QueryCase{"NameOfBlanksOnlyIsLeftOut", Query{QStringLiteral(" \t\n "), {}, QStringLiteral("rock"), {}, 0, 60},
              {item("tag", QStringLiteral("rock")), item("tagExact", QStringLiteral("true"))}},
    QueryCase{"CountryUnchanged", Query{{}, QStringLiteral("ua"), {}, {}, 0, 60}, {item("countrycode", QStringLiteral("ua"))}},
    QueryCase{"EmptyCountryAndTagStillSent", Query{{}, QString(), QString(), {}, 0, 60},
              {item("countrycode", QString()), item("tag", QString()), item("tagExact", QStringLiteral("true"))}},
    QueryCase{"TagKeepsItsCaseAndBlanks", Query{{}, {}, QStringLiteral(" Rock "), {}, 0, 60},
              {item("tag", QStringLiteral(" Rock ")), item("tagExact", QStringLiteral("true"))}},
    QueryCase{"EveryFilter", Query{QStringLiteral("Kyiv"), QStringLiteral("UA"), QStringLiteral("pop"), 128, 120, 60},
              {item("name", QStringLiteral("Kyiv")), item("countrycode", QStringLiteral("UA")), item("tag", QStringLiteral("pop")),
               item("tagExact", QStringLiteral("true")), item("bitrateMin", QStringLiteral("128"))}},
    QueryCase{"NegativeNumbersInPlainDecimal", Query{{}, {}, {}, -5, -1, 0}, {item("bitrateMin", QStringLiteral("-5"))}}));

TEST(RadioBrowserQuery, PagesAreSixtyAndNextMovesByTheLimit)
{
    const Query first;
    EXPECT_EQ(first.offset, 0);
    EXPECT_EQ(first.limit, 60);
    // The offset grows by the limit: 0, 60, 120.
    const Query second = first.next();
    EXPECT_EQ(second.offset, 60);
    EXPECT_EQ(second.next().offset, 120);
    EXPECT_EQ(second.next().limit, 60);
    Query filtered {QStringLiteral("a"), QStringLiteral("UA"), QStringLiteral("rock"), 64, 60, 60};
    Query expected = filtered;
    expected.offset = 120;
    EXPECT_EQ(filtered.next(), expected) << "every other field stays";
    Query last = first;
    // Ten below the maximum, adding 60 would overflow a signed number, which is undefined
    // behaviour in C++; `next` stops at the maximum instead.
    last.offset = std::numeric_limits<qint64>::max() - 10;
    EXPECT_EQ(last.next().offset, std::numeric_limits<qint64>::max()) << "no overflow";
    // Compares the characters; EXPECT_EQ would compare two pointers.
    EXPECT_STREQ(Query::path, "/json/stations/search");
}

// Record decoding.

struct DecodeCase {
    const char *name;
    const char *json;
    // Whether `fromJson` gives a record at all. The values it reads are checked in
    // ReadsEveryField.
    bool decodes;
};

std::ostream &operator<<(std::ostream &out, const DecodeCase &c)
{
    return out << c.name;
}

class RadioBrowserRecordDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(RadioBrowserRecordDecoding, IsStrictAboutTypes)
{
    const DecodeCase &c = GetParam();
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(c.json));
    // Checked first, so that a typing mistake in a row's JSON is not taken for a refused record.
    ASSERT_TRUE(document.isObject()) << c.json;
    auto record = Record::fromJson(document.object());
    EXPECT_EQ(record.has_value(), c.decodes);
}

// Only `stationuuid` is required. For the other fields null is the same as a missing key, but a
// value of the wrong type refuses the whole record, not just that field. JSON has one kind of
// number, so 128.0 passes as the whole number 128, while 128.5 is refused.
INSTANTIATE_TEST_SUITE_P(Table, RadioBrowserRecordDecoding, testing::Values(
    DecodeCase{"UuidAlone", R"({"stationuuid":"x"})", true},
    DecodeCase{"NullsAreAbsent", R"({"stationuuid":"x","name":null,"bitrate":null,"codec":null})", true},
    DecodeCase{"UnknownKeysIgnored", R"({"stationuuid":"x","geo_lat":12.5,"extra":{"a":1}})", true},
    DecodeCase{"WholeNumberWithFraction", R"({"stationuuid":"x","bitrate":128.0})", true},
    DecodeCase{"MissingUuid", R"({"name":"A"})", false},
    DecodeCase{"NullUuid", R"({"stationuuid":null})", false},
    DecodeCase{"NumericUuid", R"({"stationuuid":12})", false},
    DecodeCase{"BitrateInQuotes", R"({"stationuuid":"x","bitrate":"128"})", false},
    DecodeCase{"BitrateAsBoolean", R"({"stationuuid":"x","bitrate":true})", false},
    DecodeCase{"BitrateWithAFraction", R"({"stationuuid":"x","bitrate":128.5})", false},
    DecodeCase{"NameAsNumber", R"({"stationuuid":"x","name":5})", false},
    DecodeCase{"TagsAsArray", R"({"stationuuid":"x","tags":["rock"]})", false},
    DecodeCase{"VotesAsText", R"({"stationuuid":"x","votes":"3"})", false},
    DecodeCase{"HlsAsBoolean", R"({"stationuuid":"x","hls":false})", false},
    DecodeCase{"ClickcountAsObject", R"({"stationuuid":"x","clickcount":{}})", false}));

TEST(RadioBrowserRecordDecoding, ReadsEveryField)
{
    const QByteArray json = R"({"stationuuid":"U","name":"N","url":"u","url_resolved":"r","homepage":"h","favicon":"f",
        "tags":"t","countrycode":"c","languagecodes":"l","codec":"MP3","bitrate":128,"hls":0,"votes":7,"clickcount":9})";
    auto record = Record::fromJson(QJsonDocument::fromJson(json).object());
    ASSERT_TRUE(record);
    // Filled by position, so this also fixes the order of Record's fields. The values all differ,
    // so two fields read the wrong way round would show.
    const Record expected {QStringLiteral("U"), QStringLiteral("N"), QStringLiteral("u"), QStringLiteral("r"), QStringLiteral("h"),
                           QStringLiteral("f"), QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("l"), QStringLiteral("MP3"),
                           128, 0, 7, 9};
    EXPECT_EQ(*record, expected);
}

TEST(RadioBrowserListDecoding, ABadRecordAmongGoodOnesIsSkippedAndCounted)
{
    // Five elements: "a" and "c" decode, "b" has its bitrate in quotes, and the text and the null
    // are not objects. That makes two records and three skipped.
    const QByteArray body = R"([{"stationuuid":"a"},{"stationuuid":"b","bitrate":"128"},"not an object",null,{"stationuuid":"c"}])";
    auto list = RadioBrowser::decodeList<Record>(body);
    ASSERT_TRUE(list);
    // Stops the test here on a wrong size, before the indexing below could run past the end.
    ASSERT_EQ(list->records.size(), 2);
    EXPECT_EQ(list->records[0].stationuuid, QStringLiteral("a"));
    EXPECT_EQ(list->records[1].stationuuid, QStringLiteral("c"));
    // Counts the elements of the reply before decoding, so it equals the records plus the skipped
    // ones.
    EXPECT_EQ(list->received, 5);
    EXPECT_EQ(list->skipped, 3);
}

TEST(RadioBrowserListDecoding, OnlyAReplyThatIsNoListFails)
{
    // A single object fails as well: it is not wrapped into a list of one.
    EXPECT_FALSE(RadioBrowser::decodeList<Record>("{\"stationuuid\":\"a\"}"));
    EXPECT_FALSE(RadioBrowser::decodeList<Record>("<html>busy</html>"));
    EXPECT_FALSE(RadioBrowser::decodeList<Record>(""));
    // An empty list is a valid reply without results, unlike the empty body above.
    auto empty = RadioBrowser::decodeList<Record>("[]");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->received, 0);
}

TEST(RadioBrowserListDecoding, CountriesAndTagsNeedEveryMember)
{
    // Unlike a station record, a country needs all its members. Only Ukraine passes; the others
    // lack the count, have it in quotes, or have a null code, which makes three skipped.
    auto countries = RadioBrowser::decodeList<RadioBrowser::Country>(
        R"([{"name":"Ukraine","iso_3166_1":"UA","stationcount":900},{"name":"X","iso_3166_1":"XX"},
            {"name":"Y","iso_3166_1":"YY","stationcount":"3"},{"name":"Z","iso_3166_1":null,"stationcount":1}])");
    ASSERT_TRUE(countries);
    EXPECT_EQ(countries->records, (QList<RadioBrowser::Country>{{QStringLiteral("Ukraine"), QStringLiteral("UA"), 900}}));
    EXPECT_EQ(countries->skipped, 3);
    // "pop" has no count and the last name is a number, so two are skipped.
    auto tags = RadioBrowser::decodeList<RadioBrowser::Tag>(R"([{"name":"rock","stationcount":5},{"name":"pop"},{"name":1,"stationcount":2}])");
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->records, (QList<RadioBrowser::Tag>{{QStringLiteral("rock"), 5}}));
    EXPECT_EQ(tags->skipped, 2);
}

TEST(RadioBrowserClickReply, NullObjectOrError)
{
    // The result has two layers: the outer one tells whether the reply could be read, the inner
    // one whether it held an object. A bare null is readable but holds nothing.
    auto null = RadioBrowser::ClickResult::fromReply("null");
    ASSERT_TRUE(null);
    EXPECT_FALSE(null->has_value());
    auto full = RadioBrowser::ClickResult::fromReply(R"({"ok":true,"url":"http://s/a"})");
    ASSERT_TRUE(full);
    // The first star opens the outer layer, the second the inner one.
    EXPECT_EQ(**full, (RadioBrowser::ClickResult{true, QStringLiteral("http://s/a")}));
    EXPECT_FALSE(RadioBrowser::ClickResult::fromReply(R"({"ok":"yes"})"));
    EXPECT_FALSE(RadioBrowser::ClickResult::fromReply("[1]"));
}

// Converting a record.

Record record(const char *uuid = "9617A958-0601-11E8-AE97-52543BE04C81", const char *name = "Радіо Рок")
{
    // The least a record needs to become a station: an identifier, a name and one http address.
    // The tests change single fields from here, so a refusal comes from the field they changed.
    Record r;
    r.stationuuid = QString::fromUtf8(uuid);
    r.name = QString::fromUtf8(name);
    r.url = QStringLiteral("http://stream.example/live");
    return r;
}

TEST(RadioBrowserStation, TakesTheRecordsCleanedFields)
{
    Record r = record();
    // Blanks and the line break around an address are trimmed before it is parsed.
    r.url_resolved = QStringLiteral(" https://cdn.example/live.mp3\n");
    r.homepage = QStringLiteral("https://rock.example/");
    r.favicon = QStringLiteral("https://rock.example/logo.png");
    // Lowered, "Rock" and "rock" are one tag; the bitrate, the format and the empty piece go,
    // which leaves "rock" and "classic rock".
    r.tags = QStringLiteral("Rock,rock, 128kbps,MP3,,classic rock");
    r.countrycode = QStringLiteral(" ua ");
    r.languagecodes = QStringLiteral("uk,en");
    r.codec = QStringLiteral(" mp3 ");
    r.bitrate = 128;
    const std::optional<Station> s = RadioBrowser::station(r);
    ASSERT_TRUE(s);
    // The prefix `rb:` marks a directory station, and the identifier behind it is put in lower
    // case.
    EXPECT_EQ(s->id, QStringLiteral("rb:9617a958-0601-11e8-ae97-52543be04c81"));
    EXPECT_EQ(s->name, QStringLiteral("Радіо Рок"));
    // The resolved address comes first and the listed one stays as the second.
    EXPECT_EQ(s->streams, (QList<QUrl>{QUrl(QStringLiteral("https://cdn.example/live.mp3")), QUrl(QStringLiteral("http://stream.example/live"))}));
    EXPECT_EQ(s->homepage, QUrl(QStringLiteral("https://rock.example/")));
    EXPECT_EQ(s->logo, QUrl(QStringLiteral("https://rock.example/logo.png")));
    EXPECT_EQ(s->tags, (QStringList{QStringLiteral("rock"), QStringLiteral("classic rock")}));
    EXPECT_EQ(s->countryCode, QStringLiteral("UA"));
    // Of several languages only the first is kept.
    EXPECT_EQ(s->languageCode, QStringLiteral("uk"));
    EXPECT_EQ(s->codec, QStringLiteral("MP3"));
    EXPECT_EQ(s->bitrate, 128);
    EXPECT_FALSE(s->featured);
}

// `change` alters the base record from `record()`, and `check` judges what `station` made of it.
struct StationCase {
    const char *name;
    std::function<void(Record &)> change;
    std::function<void(const std::optional<Station> &)> check;
};

std::ostream &operator<<(std::ostream &out, const StationCase &c)
{
    return out << c.name;
}

class RadioBrowserStationTable : public testing::TestWithParam<StationCase> {};

TEST_P(RadioBrowserStationTable, Converts)
{
    // A new record for each case, so no change carries over into the next one.
    Record r = record();
    GetParam().change(r);
    GetParam().check(RadioBrowser::station(r));
}

// Expects the record to be refused.
const auto none = [](const std::optional<Station> &s) { EXPECT_FALSE(s.has_value()); };
// Wraps a check on a Station so that it runs only when there is one. The assertion returns from
// the lambda before an empty optional could be opened. `check` is captured by value because the
// lambda lives on in the table after `some` has returned.
template <typename Check>
auto some(Check check)
{
    return [check](const std::optional<Station> &s) {
        ASSERT_TRUE(s.has_value());
        check(*s);
    };
}

// A record is refused without a name, an identifier, or an http or https stream with a host, and
// for the codecs OGG, WMA, ASF and FLV. Direction controls are taken out of the name before it is
// tested for blanks, so a name made only of them is refused. A bad optional field is merely left
// unset. A country code needs two characters, not two letters: "12" passes. Empty language pieces
// are skipped but blank ones are not, so ",,EN" gives "en" and "  ,en" gives nothing.
INSTANTIATE_TEST_SUITE_P(Table, RadioBrowserStationTable, testing::Values(
    StationCase{"NoName", [](Record &r) { r.name.reset(); }, none},
    StationCase{"NameOfBlanksAndBreaks", [](Record &r) { r.name = QStringLiteral(" \n\u2029\t"); }, none},
    StationCase{"DirectionOverridesInTheName", [](Record &r) { r.name = QStringLiteral("Forged \u202Eemankcab"); },
                some([](const Station &s) { EXPECT_EQ(s.name, QStringLiteral("Forged emankcab")); })},
    StationCase{"ANameOfDirectionControlsOnly", [](Record &r) { r.name = QStringLiteral("\u202E \u2066"); }, none},
    StationCase{"EmptyUuid", [](Record &r) { r.stationuuid.clear(); }, none},
    StationCase{"BlanksAroundTheUuidStay", [](Record &r) { r.stationuuid = QStringLiteral(" AB "); },
                some([](const Station &s) { EXPECT_EQ(s.id, QStringLiteral("rb: ab ")); })},
    StationCase{"OggWithBlanks", [](Record &r) { r.codec = QStringLiteral(" ogg "); }, none},
    StationCase{"Wma", [](Record &r) { r.codec = QStringLiteral("wma"); }, none},
    StationCase{"Asf", [](Record &r) { r.codec = QStringLiteral("Asf"); }, none},
    StationCase{"Flv", [](Record &r) { r.codec = QStringLiteral("FLV"); }, none},
    StationCase{"UnknownCodecKeepsTheStation", [](Record &r) { r.codec = QStringLiteral("unknown"); },
                some([](const Station &s) { EXPECT_FALSE(s.codec); })},
    StationCase{"BlankCodec", [](Record &r) { r.codec = QStringLiteral("   "); }, some([](const Station &s) { EXPECT_FALSE(s.codec); })},
    StationCase{"NoCodec", [](Record &) {}, some([](const Station &s) { EXPECT_FALSE(s.codec); })},
    StationCase{"SameStreamTwice", [](Record &r) { r.url_resolved = r.url; }, some([](const Station &s) { EXPECT_EQ(s.streams.size(), 1); })},
    StationCase{"RtspResolvedFallsBackToUrl", [](Record &r) { r.url_resolved = QStringLiteral("rtsp://stream.example/a"); },
                some([](const Station &s) { EXPECT_EQ(s.streams, QList<QUrl>{QUrl(QStringLiteral("http://stream.example/live"))}); })},
    StationCase{"NoUsableStream", [](Record &r) { r.url = QStringLiteral("mms://x/a"); r.url_resolved = QStringLiteral("  "); }, none},
    StationCase{"NoStreamAtAll", [](Record &r) { r.url.reset(); }, none},
    StationCase{"SchemeInCapitals", [](Record &r) { r.url = QStringLiteral("HTTP://stream.example/a"); },
                some([](const Station &s) { EXPECT_EQ(s.streams.size(), 1); })},
    StationCase{"AddressWithoutHost", [](Record &r) { r.url = QStringLiteral("http:///a"); }, none},
    StationCase{"JavascriptHomepage", [](Record &r) { r.homepage = QStringLiteral("javascript:alert(1)"); },
                some([](const Station &s) { EXPECT_FALSE(s.homepage); })},
    StationCase{"HomepageWithoutScheme", [](Record &r) { r.homepage = QStringLiteral("www.rock.example"); },
                some([](const Station &s) { EXPECT_FALSE(s.homepage); })},
    StationCase{"FileLogo", [](Record &r) { r.favicon = QStringLiteral("file:///etc/passwd"); },
                some([](const Station &s) { EXPECT_FALSE(s.logo); })},
    StationCase{"CountryOfThreeLetters", [](Record &r) { r.countrycode = QStringLiteral("UKR"); },
                some([](const Station &s) { EXPECT_FALSE(s.countryCode); })},
    StationCase{"CountryOfTwoDigits", [](Record &r) { r.countrycode = QStringLiteral("12"); },
                some([](const Station &s) { EXPECT_EQ(s.countryCode, QStringLiteral("12")); })},
    StationCase{"FirstLanguageBlank", [](Record &r) { r.languagecodes = QStringLiteral("  ,en"); },
                some([](const Station &s) { EXPECT_FALSE(s.languageCode); })},
    StationCase{"LanguageAfterEmptyPieces", [](Record &r) { r.languagecodes = QStringLiteral(",,EN"); },
                some([](const Station &s) { EXPECT_EQ(s.languageCode, QStringLiteral("en")); })},
    StationCase{"ZeroBitrate", [](Record &r) { r.bitrate = 0; }, some([](const Station &s) { EXPECT_FALSE(s.bitrate); })},
    StationCase{"NegativeBitrate", [](Record &r) { r.bitrate = -64; }, some([](const Station &s) { EXPECT_FALSE(s.bitrate); })}));

struct TagCase {
    const char *name;
    QString tags;
    // What is left, in the order of the input.
    QStringList cleaned;
};

std::ostream &operator<<(std::ostream &out, const TagCase &c)
{
    return out << c.name;
}

class RadioBrowserTagCleaning : public testing::TestWithParam<TagCase> {};

TEST_P(RadioBrowserTagCleaning, KeepsSixGenresOfThirtyCharacters)
{
    EXPECT_EQ(RadioBrowser::cleanTags(GetParam().tags), GetParam().cleaned);
}

// Exactly at the longest length kept, and one character beyond it.
const QString thirty = QString(30, u'a');
const QString thirtyOne = QString(31, u'b');

// Tags are lowered, trimmed and stripped of repeats and technical words. A tag that is too long is
// dropped, not cut. Length is counted in characters: thirty "é" are 60 bytes in UTF-8 and still
// stay. The limit of six applies to what is kept, so in "mp3,radio,fm,a,b,c,d,e,f" the first three
// take no place and all six letters stay. Some entries match as a fragment, such as "khz" in
// "44khz".
INSTANTIATE_TEST_SUITE_P(Table, RadioBrowserTagCleaning, testing::Values(
    TagCase{"RepeatsBitratesAndFormatsGo", QStringLiteral("Rock,rock,128kbps,MP3,") + thirtyOne, {QStringLiteral("rock")}},
    TagCase{"ThirtyCharactersStay", thirty, {thirty}},
    TagCase{"ThirtyAccentedLettersStay", QString(30, u'é'), {QString(30, u'é')}},
    TagCase{"SixAtMost", QStringLiteral("a,b,c,d,e,f,g,h"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                         QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}},
    TagCase{"SkippedOnesDoNotCount", QStringLiteral("mp3,radio,fm,a,b,c,d,e,f"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                                            QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}},
    TagCase{"ConsecutiveCommas", QStringLiteral(",,jazz,,, ,blues"), {QStringLiteral("jazz"), QStringLiteral("blues")}},
    TagCase{"Fragments", QStringLiteral("44khz,www.x.ua,https://a,kb/s hi,kbit,soul"), {QStringLiteral("soul")}},
    TagCase{"InternetRadio", QStringLiteral("Internet Radio,HE-AAC,aac+"), {}},
    TagCase{"TabsTrimmed", QStringLiteral("\tfolk\t"), {QStringLiteral("folk")}},
    TagCase{"Empty", QString(), {}}));

TEST(RadioBrowserTechnicalTags, AreCaseSensitive)
{
    EXPECT_TRUE(RadioBrowser::isTechnical(QStringLiteral("mp3")));
    // A caller has to lower the tag first, or a format in capitals is not recognised.
    EXPECT_FALSE(RadioBrowser::isTechnical(QStringLiteral("MP3")));
    // The bitrate is found inside a longer tag, but the word "radio" below does not make "radio
    // rock" technical.
    EXPECT_TRUE(RadioBrowser::isTechnical(QStringLiteral("best 320kbps")));
    EXPECT_FALSE(RadioBrowser::isTechnical(QStringLiteral("radio rock")));
}

// The identifier.

TEST(RadioBrowserUuid, OnlyOfDirectoryStations)
{
    Station s;
    s.id = QStringLiteral("rb:ABC");
    // Only the prefix is taken off; the rest is neither lowered nor checked. `canonicalUuid` is
    // the strict test.
    EXPECT_EQ(RadioBrowser::uuid(s), QStringLiteral("ABC"));
    s.id = QStringLiteral("rb:");
    // The prefix alone gives an empty string, which is not the same as the nullopt of the foreign
    // identifiers below.
    EXPECT_EQ(RadioBrowser::uuid(s), QString());
    s.id = QStringLiteral("RB:abc");
    EXPECT_FALSE(RadioBrowser::uuid(s));
    s.id = QStringLiteral("own:0b7e2c1a-1111-2222-3333-444455556666");
    EXPECT_FALSE(RadioBrowser::uuid(s));
    s.id = QStringLiteral("ua.hromadske");
    EXPECT_FALSE(RadioBrowser::uuid(s));
}

struct UuidCase {
    const char *name;
    QString text;
    // nullopt when the text has to be refused.
    std::optional<QString> canonical;
};

std::ostream &operator<<(std::ostream &out, const UuidCase &c)
{
    return out << c.name;
}

class RadioBrowserCanonicalUuid : public testing::TestWithParam<UuidCase> {};

TEST_P(RadioBrowserCanonicalUuid, AcceptsOnlyTheCanonicalForm)
{
    EXPECT_EQ(RadioBrowser::canonicalUuid(GetParam().text), GetParam().canonical);
}

// Accepted are 32 hex digits grouped 8-4-4-4-12 with dashes and nothing around them; capitals are
// lowered. Nothing is trimmed or repaired, so text with a path or a query in it does not come
// through. The trailing newline has its own case because `$` in a Perl-style pattern also matches
// just before a final line break.
INSTANTIATE_TEST_SUITE_P(Table, RadioBrowserCanonicalUuid, testing::Values(
    UuidCase{"Lower", QStringLiteral("9617a958-0601-11e8-ae97-52543be04c81"), QStringLiteral("9617a958-0601-11e8-ae97-52543be04c81")},
    UuidCase{"UpperIsLowered", QStringLiteral("9617A958-0601-11E8-AE97-52543BE04C81"), QStringLiteral("9617a958-0601-11e8-ae97-52543be04c81")},
    UuidCase{"Braces", QStringLiteral("{9617a958-0601-11e8-ae97-52543be04c81}"), std::nullopt},
    UuidCase{"PathTraversal", QStringLiteral("../../json/stations"), std::nullopt},
    UuidCase{"QueryInside", QStringLiteral("9617a958-0601-11e8-ae97-52543be04c81?x=1"), std::nullopt},
    UuidCase{"TrailingNewline", QStringLiteral("9617a958-0601-11e8-ae97-52543be04c81\n"), std::nullopt},
    UuidCase{"NoDashes", QStringLiteral("9617a958060111e8ae9752543be04c81"), std::nullopt},
    UuidCase{"NotHex", QStringLiteral("9617a958-0601-11e8-ae97-52543be04c8g"), std::nullopt},
    UuidCase{"Empty", QString(), std::nullopt}));

// The filters' lists.

TEST(RadioBrowserFilters, NotGenresHoldsFiftySevenNamesMatchedExactly)
{
    // Adding a name to the list or removing one means changing this number too.
    EXPECT_EQ(RadioBrowser::notGenres().size(), 57);
    for (const char *name : {"music", "español", "méxico", "24/7", "germany radio", "web radio"})
        EXPECT_TRUE(RadioBrowser::notGenres().contains(QString::fromUtf8(name))) << name;
    // The list holds lower-case names and the lookup does not lower its argument.
    EXPECT_FALSE(RadioBrowser::notGenres().contains(QStringLiteral("Music")));
}

TEST(RadioBrowserFilters, OfferedTags)
{
    using RadioBrowser::Tag;
    // "music" goes because it is on the list of names that are no genres; "Music" stays, since the
    // match is exact. A name of 24 characters stays and one of 25 goes.
    const QList<Tag> tags {{QStringLiteral("pop"), 900}, {QStringLiteral("music"), 800}, {QStringLiteral("Music"), 700},
                           {QString(24, u'x'), 5}, {QString(25, u'y'), 4}, {QStringLiteral("jazz"), 3}};
    // The kept tags stay unchanged and in their order.
    EXPECT_EQ(RadioBrowser::offeredTags(tags), (QList<Tag>{tags[0], tags[2], tags[3], tags[5]}));
}

TEST(RadioBrowserFilters, OfferedCountries)
{
    using RadioBrowser::Country;
    // "Nowhere" goes because it has no stations, and the second Ukraine because its code has three
    // letters. The lower-case "pl" passes and is not turned into capitals.
    const QList<Country> countries {{QStringLiteral("Ukraine"), QStringLiteral("UA"), 900}, {QStringLiteral("Nowhere"), QStringLiteral("NW"), 0},
                                    {QStringLiteral("Ukraine"), QStringLiteral("UKR"), 5}, {QStringLiteral("Poland"), QStringLiteral("pl"), 3}};
    EXPECT_EQ(RadioBrowser::offeredCountries(countries), (QList<Country>{countries[0], countries[3]}));
}

} // namespace
