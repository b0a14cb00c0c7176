/*
 * Checks how a library is read from JSON, written back, compared and hashed. The JSON tests pass
 * text through decode, which reports bad syntax and bad content as the same error type, so both
 * can be checked by kind and path. Two tables drive the node trees that are accepted and the
 * documents that are refused. Trees are built and shown in the compact notation of LibraryTrees,
 * where "F( a )" is a folder F holding station a. The round-trip and equality tests start from the
 * library that sample builds; no test leaves state behind for another.
 */
#include "Support/LibraryTrees.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/Library.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using LibraryTrees::render;

// The same UUID as in the JSON tables, in lower case. WritesEveryMemberInItsForm feeds it in like
// this and expects it back in upper case.
constexpr char folderF[] = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

// Runs the two stages of reading in turn: text to JSON document, then document to Library. A
// syntax error is turned into a JsonError, so cut-off text such as {"items":[ can stand in the
// BrokenCase table beside wrong types and missing keys.
Expected<Library, JsonError> decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return Unexpected(JsonError::fromParseError(error));
    // An array at the root is handed on as an array, so that fromJson has to refuse it.
    // QJsonDocument::object() answers an array document with an empty object, and without this
    // choice "[]" would decode as a valid empty library.
    return Library::fromJson(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
}

// Puts the text between the brackets of "items" and adds no folder of its own. The text may hold
// several nodes with commas between them: {"station":"a"},{"station":"a"} becomes an array of two.
QByteArray withFolder(const char *nodeJson)
{
    return QByteArray(R"({"items":[)") + nodeJson + "]}";
}

TEST(LibraryJson, AnEmptyObjectIsAnEmptyLibraryOfNow)
{
    // A library without "modified" takes the moment of decoding. That moment cannot be known
    // exactly, so it is caught between two clock readings taken around the call.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    auto library = decode("{}");
    const QDateTime after = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(library->version, 1);
    EXPECT_TRUE(library->items.isEmpty());
    EXPECT_TRUE(library->stations.isEmpty());
    EXPECT_TRUE(library->artwork.isEmpty());
    EXPECT_GE(library->modified, before);
    EXPECT_LE(library->modified, after);

    // Null under a known key counts as a missing key, not as a wrong type. Only the lower bound of
    // the date is checked here, because "after" was read before this call.
    auto nulls = decode(R"({"version":null,"items":null,"stations":null,"artwork":null,"modified":null})");
    ASSERT_TRUE(nulls.has_value());
    EXPECT_EQ(nulls->version, 1);
    EXPECT_TRUE(nulls->items.isEmpty());
    EXPECT_GE(nulls->modified, before);
}

TEST(LibraryJson, ANewLibraryIsOfTheCurrentVersion)
{
    EXPECT_EQ(Library().version, Library::currentVersion);
    EXPECT_EQ(Library::currentVersion, 1);
    // The constructor that takes the contents has no version argument, so a library built in
    // memory gets the current version as well.
    EXPECT_EQ(Library(LibraryTrees::parse(QStringLiteral("a")), {}, {}, LibraryTrees::pastMoment()).version, 1);
}

TEST(LibraryJson, AnyVersionIsKept)
{
    // 7 lies above the current version 1. Reading neither refuses it nor lowers it, and writing
    // gives the same number back.
    auto library = decode(R"({"version":7})");
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(library->version, 7);
    EXPECT_EQ(library->toJson().value("version").toInteger(), 7);
}

// One accepted content of "items" with the tree it must give. The tree is compared as text, so a
// wrong order or nesting shows directly in the failure message.
struct NodeCase {
    const char *what;
    const char *items; // the "items" array's content
    const char *tree;  // as rendered; folder names as in the JSON
};

// GoogleTest finds this through the argument's namespace and uses it to print a failed case. It
// has to stay in the namespace of NodeCase; otherwise the raw bytes of the struct are printed.
void PrintTo(const NodeCase &c, std::ostream *out)
{
    *out << c.what;
}

class LibraryNodeJson : public testing::TestWithParam<NodeCase> {};

TEST_P(LibraryNodeJson, Decodes)
{
    const NodeCase &c = GetParam();
    auto library = decode(withFolder(c.items));
    // The text after << is built only when the assertion fails, so error() is not asked of a
    // result that holds a library.
    ASSERT_TRUE(library.has_value()) << c.what << ": " << library.error().message().toStdString();
    EXPECT_EQ(render(library->items), QString::fromUtf8(c.tree)) << c.what;
}

// A string under "station" decides the node before "folder" is looked at, which is why even
// "folder":7 does no harm beside it. A null station counts as absent and lets the folder in, while
// an empty string is a present station and renders as nothing. Rendering shows folder names and
// not their UUIDs, so the upper-case case shows that the spelling is accepted, not how it is kept.
INSTANTIATE_TEST_SUITE_P(Table, LibraryNodeJson, testing::Values(
    NodeCase{"station", R"({"station":"a"})", "a"},
    NodeCase{"a station beside a folder wins",
             R"({"station":"a","folder":{"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","name":"F","items":[]}})", "a"},
    NodeCase{"a station beside a broken folder still wins", R"({"station":"a","folder":7})", "a"},
    NodeCase{"a null station gives way to the folder",
             R"({"station":null,"folder":{"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","name":"F","items":[{"station":"x"}]}})", "F( x )"},
    NodeCase{"an empty identifier is an identifier", R"({"station":""})", ""},
    NodeCase{"an empty folder", R"({"folder":{"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","name":"F","items":[]}})", "F( )"},
    NodeCase{"upper-case UUID", R"({"folder":{"id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","name":"F","items":[]}})", "F( )"},
    NodeCase{"unknown keys at every level",
             R"({"x":1,"folder":{"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","name":"F","open":true,"items":[{"station":"a","pinned":1}]}})", "F( a )"},
    NodeCase{"the same station twice is kept", R"({"station":"a"},{"station":"a"})", "a a"},
    NodeCase{"nested folders",
             R"({"folder":{"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","name":"F","items":[
                 {"folder":{"id":"11111111-2222-3333-4444-555555555555","name":"G","items":[{"station":"c"}]}},{"station":"d"}]}})",
             "F( G( c ) d )"}));

// One refused document with the error it must give. The path joins object keys with dots, writes
// array positions as [0] and the keys of the stations and artwork maps as ["own:1"]; it is empty
// when the document itself is at fault.
struct BrokenCase {
    const char *json;
    JsonError::Kind kind;
    const char *path;
};

void PrintTo(const BrokenCase &c, std::ostream *out)
{
    *out << c.json;
}

class LibraryBrokenJson : public testing::TestWithParam<BrokenCase> {};

// One bad value anywhere gives an error in place of a library, never a library with the bad part
// left out. The kind and the path are both compared, so failing at the wrong place counts as a
// failure too.
TEST_P(LibraryBrokenJson, FailsAsAWhole)
{
    const BrokenCase &c = GetParam();
    auto library = decode(c.json);
    ASSERT_FALSE(library.has_value()) << c.json;
    EXPECT_EQ(library.error().kind, c.kind) << c.json << " -> " << library.error().message().toStdString();
    EXPECT_EQ(library.error().path, QString::fromUtf8(c.path)) << c.json;
}

// A node with neither key is reported as lacking "folder", since that is the key left to try once
// there is no station: {} gives items[0].folder. The kinds are kept apart: version "1" is a string
// and so of the wrong type, while 1.5 is a number with a value that is not allowed. A folder's
// UUID must be the plain hyphenated form; braces are refused although QUuid itself can read them.
INSTANTIATE_TEST_SUITE_P(Table, LibraryBrokenJson, testing::Values(
    BrokenCase{R"([])", JsonError::Kind::wrongType, ""},
    BrokenCase{R"({"version":"1"})", JsonError::Kind::wrongType, "version"},
    BrokenCase{R"({"version":1.5})", JsonError::Kind::invalidValue, "version"},
    BrokenCase{R"({"items":{}})", JsonError::Kind::wrongType, "items"},
    BrokenCase{R"({"stations":[]})", JsonError::Kind::wrongType, "stations"},
    BrokenCase{R"({"artwork":"a.png"})", JsonError::Kind::wrongType, "artwork"},
    BrokenCase{R"({"artwork":{"a":5}})", JsonError::Kind::wrongType, "artwork[\"a\"]"},
    BrokenCase{R"({"modified":"yesterday"})", JsonError::Kind::invalidValue, "modified"},
    BrokenCase{R"({"modified":5})", JsonError::Kind::wrongType, "modified"},
    BrokenCase{R"({"items":[{}]})", JsonError::Kind::missingKey, "items[0].folder"},
    BrokenCase{R"({"items":[{"station":"a"},{"station":null}]})", JsonError::Kind::missingKey, "items[1].folder"},
    BrokenCase{R"({"items":[{"station":5}]})", JsonError::Kind::wrongType, "items[0].station"},
    BrokenCase{R"({"items":["a"]})", JsonError::Kind::wrongType, "items[0]"},
    BrokenCase{R"({"items":[{"folder":{"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","name":"F"}}]})", JsonError::Kind::missingKey, "items[0].folder.items"},
    BrokenCase{R"({"items":[{"folder":{"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","items":[]}}]})", JsonError::Kind::missingKey, "items[0].folder.name"},
    BrokenCase{R"({"items":[{"folder":{"name":"F","items":[]}}]})", JsonError::Kind::missingKey, "items[0].folder.id"},
    BrokenCase{R"({"items":[{"folder":{"id":"not-a-uuid","name":"F","items":[]}}]})", JsonError::Kind::invalidValue, "items[0].folder.id"},
    BrokenCase{R"({"items":[{"folder":{"id":"{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}","name":"F","items":[]}}]})", JsonError::Kind::invalidValue, "items[0].folder.id"},
    BrokenCase{R"({"items":[{"folder":{"id":"0f1e2d3c4b5a69788796a5b4c3d2e1f0","name":"F","items":[]}}]})", JsonError::Kind::invalidValue, "items[0].folder.id"},
    BrokenCase{R"({"items":[{"folder":{"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fg","name":"F","items":[]}}]})", JsonError::Kind::invalidValue, "items[0].folder.id"},
    BrokenCase{R"({"items":[{"folder":{"id":7,"name":"F","items":[]}}]})", JsonError::Kind::wrongType, "items[0].folder.id"},
    BrokenCase{R"({"items":[{"folder":{"id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","name":"F","items":[{"station":"a"},{}]}}]})",
               JsonError::Kind::missingKey, "items[0].folder.items[1].folder"},
    BrokenCase{R"({"stations":{"own:1":{"id":"own:1","name":"Mine"}}})", JsonError::Kind::missingKey, "stations[\"own:1\"].streams"},
    BrokenCase{R"({"stations":{"own:1":{"id":"own:1","name":"Mine","streams":["http://h/a b"]}}})", JsonError::Kind::invalidValue,
               "stations[\"own:1\"].streams[0]"},
    BrokenCase{R"({"items":[)", JsonError::Kind::syntax, ""}));

// A library with something in each member. The tree names four stations, but only own:1 and rb:abc
// have an entry in the stations map, so the round trip also covers stations known by identifier
// alone.
Library sample()
{
    Library library(LibraryTrees::parse(QStringLiteral("kexp F( own:1 G( fip ) ) rb:abc")));
    // This entry has a Cyrillic name and most of its details filled in; the next one leaves its
    // details at their defaults. Between them the round trip covers both present and absent
    // fields.
    library.stations.insert(QStringLiteral("own:1"),
                            Station{QStringLiteral("own:1"), QStringLiteral("Моє радіо"), {QUrl(QStringLiteral("https://h/live"))}, std::nullopt,
                                    std::nullopt, QStringLiteral("UA"), QStringLiteral("uk"), {QStringLiteral("rock")}, QStringLiteral("MP3"), 128, false});
    library.stations.insert(QStringLiteral("rb:abc"), Station{QStringLiteral("rb:abc"), QStringLiteral("Dir"), {}});
    library.artwork.insert(QStringLiteral("own:1"), QStringLiteral("5f2b.png"));
    // The 789 milliseconds are needed by the round-trip test, which shows that they are lost. With
    // a whole second its EXPECT_NE would fail.
    library.modified = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 789), Qt::UTC);
    return library;
}

TEST(LibraryJson, RoundTripKeepsEverythingToTheSecond)
{
    const Library original = sample();
    // The library goes through real bytes and not only through a QJsonObject, so the UTF-8 of the
    // Cyrillic name and the indented layout are part of the trip.
    const QByteArray text = QJsonDocument(original.toJson()).toJson(QJsonDocument::Indented);
    auto back = decode(text);
    ASSERT_TRUE(back.has_value()) << back.error().message().toStdString();
    EXPECT_EQ(back->version, original.version);
    EXPECT_EQ(back->items, original.items);
    EXPECT_EQ(back->stations, original.stations);
    EXPECT_EQ(back->artwork, original.artwork);
    // The fraction is cut, not rounded: 10:00:00.789 comes back as 10:00:00, where rounding would
    // give 10:00:01.
    EXPECT_EQ(back->modified, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0), Qt::UTC));
    EXPECT_NE(*back, original); // the milliseconds are gone
    // A copy of the original with only the date exchanged must equal the result, which shows that
    // the date is the sole difference between the two.
    Library truncated = original;
    truncated.modified = back->modified;
    EXPECT_EQ(*back, truncated);
    // Although the two libraries differ by the milliseconds, they write the same JSON. Saving
    // again what was read therefore changes nothing.
    EXPECT_EQ(back->toJson(), original.toJson());
}

TEST(LibraryJson, WritesEveryMemberInItsForm)
{
    // The zone is given in seconds east of UTC: 7200 is two hours, so 12:30 there must be written
    // as 10:30 with a "Z".
    Library library(LibraryTrees::parse(QStringLiteral("a")), {}, {}, QDateTime(QDate(2024, 5, 1), QTime(12, 30, 0), QTimeZone(7200)));
    const QJsonObject json = library.toJson();
    // QJsonObject gives its keys in sorted order, so the list says nothing about the order of
    // writing. It does show that empty maps are written and not left out.
    EXPECT_EQ(json.keys(), (QStringList{"artwork", "items", "modified", "stations", "version"}));
    EXPECT_EQ(json.value("modified").toString(), QStringLiteral("2024-05-01T10:30:00Z"));
    EXPECT_EQ(json.value("stations").toObject(), QJsonObject());
    EXPECT_EQ(json.value("artwork").toObject(), QJsonObject());
    EXPECT_EQ(json.value("items").toArray(), (QJsonArray{QJsonObject{{"station", "a"}}}));

    LibraryFolder folder{*LibraryFolder::parseUuid(QString::fromLatin1(folderF)), QStringLiteral("F"), {}};
    const QJsonObject written = LibraryNode::folder(folder).toJson();
    // A folder without nodes still gets "items":[]. Reading treats a folder lacking that key as
    // broken, so leaving it out would make a written library unreadable.
    EXPECT_EQ(written, (QJsonObject{{"folder", QJsonObject{{"id", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"}, {"name", "F"}, {"items", QJsonArray()}}}}));
}

TEST(LibraryJson, DatesAreTheWrittenFormOrOneWithANumericZone)
{
    // The second and third texts are the same moment as the first: 12:00 less 2 hours and 07:30
    // plus 2 hours 30 minutes are both 10:00 UTC. The colon in the offset may be left out.
    // QDateTime compares moments, so the zone of the result plays no part.
    const struct {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2024-05-01T10:00:00Z", QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)},
        {"2024-05-01T12:00:00+02:00", QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)},
        {"2024-05-01T07:30:00-0230", QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)},
    };
    for (const auto &c : cases) {
        auto library = decode(QByteArray(R"({"modified":")") + c.text + "\"}");
        ASSERT_TRUE(library.has_value()) << c.text;
        EXPECT_EQ(library->modified, c.expected) << c.text;
    }
}

// A time without a zone would move with the machine's zone; a date alone and fractions are no
// form the library writes. Each fails the whole library, as a broken backup date does.
TEST(LibraryJson, DatesOfAnyOtherFormFail)
{
    // The other texts are near misses: no seconds, a blank in place of the "T", month 13, a small
    // "z" and a leading blank. The last one is an empty string, which is a present value and
    // fails, unlike null, which stands for the current time.
    const char *texts[] = {
        "2024-05-01T10:00:00", "2024-05-01", "2024-05-01T10:00:00.250Z", "2024-05-01T10:00Z", "2024-05-01 10:00:00Z",
        "2024-13-01T10:00:00Z", "2024-05-01T10:00:00z", " 2024-05-01T10:00:00Z", "",
    };
    for (const char *text : texts) {
        auto library = decode(QByteArray(R"({"modified":")") + text + "\"}");
        ASSERT_FALSE(library.has_value()) << text;
        EXPECT_EQ(library.error().kind, JsonError::Kind::invalidValue) << text;
        EXPECT_EQ(library.error().path, QStringLiteral("modified")) << text;
    }
}

TEST(LibraryJson, KeyOrderDoesNotMatterButNodeOrderDoes)
{
    // The same date is given in all three texts. Left out, each library would take its own moment
    // of decoding, and the comparison of one and two would depend on the clock.
    auto one = decode(R"({"modified":"2024-05-01T10:00:00Z","artwork":{"a":"1.png","b":"2.png"},"items":[{"station":"a"},{"station":"b"}]})");
    auto two = decode(R"({"items":[{"station":"a"},{"station":"b"}],"artwork":{"b":"2.png","a":"1.png"},"modified":"2024-05-01T10:00:00Z"})");
    auto swapped = decode(R"({"items":[{"station":"b"},{"station":"a"}],"artwork":{"b":"2.png","a":"1.png"},"modified":"2024-05-01T10:00:00Z"})");
    ASSERT_TRUE(one.has_value() && two.has_value() && swapped.has_value());
    EXPECT_EQ(*one, *two);
    EXPECT_NE(*one, *swapped);
}

TEST(LibraryValues, EqualityAndHashing)
{
    const QUuid f = LibraryTrees::folderID(QStringLiteral("F"));
    // A station whose identifier is spelled exactly like a folder's UUID is still another node:
    // the kind is part of the identity. The next checks add that station identifiers are
    // case-sensitive and that a folder's name is not part of its identity.
    EXPECT_NE(LibraryNode::ID::station(f.toString(QUuid::WithoutBraces)), LibraryNode::ID::folder(f));
    EXPECT_NE(LibraryNode::ID::station(QStringLiteral("a")), LibraryNode::ID::station(QStringLiteral("A")));
    EXPECT_EQ(LibraryNode::ID::folder(f), LibraryNode::folder({f, QStringLiteral("Other name"), {}}).id());

    // Both trees are parsed separately from the same text. They can be equal only because parse
    // gives a folder of the same name the same UUID each time.
    const QList<LibraryNode> tree = LibraryTrees::parse(QStringLiteral("a F( b G( c ) )"));
    const QList<LibraryNode> renamed = LibraryTrees::parse(QStringLiteral("a F( b G( c ) )"));
    EXPECT_EQ(tree, renamed);
    // 9 is an arbitrary seed. Equal nodes must hash alike under the same seed, or QSet and QHash
    // would keep both of them.
    EXPECT_EQ(qHash(tree[1], 9), qHash(renamed[1], 9));
    EXPECT_NE(tree, LibraryTrees::parse(QStringLiteral("a F( b G( d ) )")));
    // This is a copy, so renaming it leaves the tree as it was. The renamed folder is then another
    // value with the same identity.
    LibraryFolder changed = *tree[1].asFolder();
    changed.name = QStringLiteral("F2");
    EXPECT_NE(LibraryNode::folder(changed), tree[1]);
    EXPECT_EQ(LibraryNode::folder(changed).id(), tree[1].id());

    // Of the five nodes three remain: station a, folder F and the renamed folder, since the nodes
    // of the second tree equal those of the first. Of the four identities below only two remain,
    // because renaming does not change one.
    QSet<LibraryNode> nodes{tree[0], tree[1], renamed[0], renamed[1], LibraryNode::folder(changed)};
    EXPECT_EQ(nodes.size(), 3);
    QSet<LibraryNode::ID> ids{tree[0].id(), tree[1].id(), LibraryNode::folder(changed).id(), LibraryNode::ID::station(QStringLiteral("a"))};
    EXPECT_EQ(ids.size(), 2);

    Library a = sample();
    Library b = sample();
    EXPECT_EQ(a, b);
    // The date takes part in equality: one second of difference is enough to make two otherwise
    // equal libraries unequal.
    b.modified = b.modified.addSecs(1);
    EXPECT_NE(a, b);
}

} // namespace
