/*
 * Pins down the text in which the player's state is shared with the widget, and the file names
 * that go with it. One fixed minimal text serves as the base: it must come out of an empty
 * snapshot exactly, and most malformed inputs are made from it by replacing one piece. A full
 * snapshot then shows the optional members and the round trip. The last tests cover which pictures
 * a snapshot refers to and which picture and command file names are accepted.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/WidgetShared.h"
#include "VelumoraCore/WidgetSnapshot.h"

#include <gtest/gtest.h>

namespace {

using State = WidgetSnapshot::State;
using Item = WidgetSnapshot::Item;

// Exact text, byte for byte: members sorted by name, no blanks, and optional ones such as title,
// cover and station left out while they have no value.
constexpr char emptySnapshot[] =
    R"({"appRunning":false,"isRecording":false,"state":"stopped","stations":[],"stationsAreFavorites":true,"version":1})";

// The flag has to be set by hand because a new snapshot has it false, as the full snapshot below
// shows, while the fixed text says true.
WidgetSnapshot empty()
{
    WidgetSnapshot snapshot;
    snapshot.stationsAreFavorites = true;
    return snapshot;
}

// Works on a copy, so the base text stays the same for every row. The piece to replace must match
// the base exactly; if it isn't found, the text comes back unchanged and still readable, and a row
// that expects a refusal fails.
QByteArray replaced(const char *from, const char *to)
{
    return QByteArray(emptySnapshot).replace(from, to);
}

TEST(WidgetSnapshot, AnEmptySnapshotIsSixSortedMembersWithoutBlanks)
{
    EXPECT_EQ(empty().encoded(), QByteArray(emptySnapshot));
    EXPECT_EQ(WidgetSnapshot::decode(emptySnapshot), empty());
}

// The quotes inside the station's name check that text is escaped on writing and restored on
// reading. The second list item has no artwork, and its member is left out.
TEST(WidgetSnapshot, AFullSnapshotWritesEveryMemberInNameOrderAndReadsBack)
{
    WidgetSnapshot snapshot;
    snapshot.appRunning = true;
    snapshot.state = State::playing;
    snapshot.station = Item{"kyiv", "Радіо \"Київ\"", QStringLiteral("s-00112233445566ff.png")};
    snapshot.title = QStringLiteral("Пісня");
    snapshot.artist = QStringLiteral("Гурт");
    snapshot.cover = QStringLiteral("c-0123456789abcdef.png");
    snapshot.isRecording = true;
    snapshot.stations = {Item{"kyiv", "Київ", QStringLiteral("s-00112233445566ff.png")}, Item{"b", "B", std::nullopt}};
    const std::optional<QByteArray> bytes = snapshot.encoded();
    // Encoding returns an optional, so it has to be checked before the bytes are used below.
    ASSERT_TRUE(bytes);
    EXPECT_EQ(QString::fromUtf8(*bytes),
              QStringLiteral(R"({"appRunning":true,"artist":"Гурт","cover":"c-0123456789abcdef.png","isRecording":true,)"
                             R"("state":"playing","station":{"artwork":"s-00112233445566ff.png","id":"kyiv","name":"Радіо \"Київ\""},)"
                             R"("stations":[{"artwork":"s-00112233445566ff.png","id":"kyiv","name":"Київ"},{"id":"b","name":"B"}],)"
                             R"("stationsAreFavorites":false,"title":"Пісня","version":1})"));
    EXPECT_EQ(WidgetSnapshot::decode(*bytes), snapshot);
}

TEST(WidgetSnapshot, DecodingRefusesWhatBothSidesDoNotAgreeOn)
{
    struct Case {
        const char *label;
        QByteArray bytes;
        bool readable;
    };
    // Required members must be there with the right type: a flag given as 0 or null makes the
    // whole text unreadable. Optional ones may be absent or null, but a wrong type, such as the
    // title 5, is refused as well. Unknown members are ignored; another version is not.
    const Case cases[] = {
        {"version 2", replaced(R"("version":1)", R"("version":2)"), false},
        {"version as text", replaced(R"("version":1)", R"("version":"1")"), false},
        {"no version", replaced(R"(,"version":1)", ""), false},
        {"buffering is no state", replaced("stopped", "buffering"), false},
        {"no stations", replaced(R"("stations":[],)", ""), false},
        {"stations as an object", replaced(R"("stations":[])", R"("stations":{})"), false},
        {"a flag as a number", replaced(R"("isRecording":false)", R"("isRecording":0)"), false},
        {"a null flag", replaced(R"("appRunning":false)", R"("appRunning":null)"), false},
        {"a null title is no title", replaced(R"("version":1)", R"("version":1,"title":null)"), true},
        {"a title as a number", replaced(R"("version":1)", R"("version":1,"title":5)"), false},
        {"an unknown member", replaced(R"("version":1)", R"("version":1,"colour":"red")"), true},
        {"an item without artwork", replaced(R"("stations":[])", R"("stations":[{"id":"a","name":"A"}])"), true},
        {"an item without name", replaced(R"("stations":[])", R"("stations":[{"id":"a"}])"), false},
        {"a station that is no object", replaced(R"("version":1)", R"("version":1,"station":"a")"), false},
        {"an array", QByteArray("[]"), false},
        {"not JSON", QByteArray("{\"version\":1"), false},
        {"nothing", QByteArray(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WidgetSnapshot::decode(c.bytes).has_value(), c.readable) << c.label;
    // The table only tells whether a text was readable. These two look at what was read: a null
    // title is an absent one, and an item without artwork keeps its identifier and name.
    EXPECT_EQ(WidgetSnapshot::decode(replaced(R"("version":1)", R"("version":1,"title":null)"))->title, std::nullopt);
    EXPECT_EQ(WidgetSnapshot::decode(replaced(R"("stations":[])", R"("stations":[{"id":"a","name":"A"}])"))->stations,
              (QList<Item>{Item{"a", "A", std::nullopt}}));
}

TEST(WidgetSnapshot, FilesHoldsEachNamedPictureOnce)
{
    WidgetSnapshot snapshot = empty();
    EXPECT_TRUE(snapshot.files().isEmpty());
    snapshot.station = Item{"a", "A", QStringLiteral("s-aaaaaaaaaaaaaaaa.png")};
    // The first item names the same picture as the current station and the second names none, so
    // four possible sources give two files.
    snapshot.stations = {Item{"a", "A", QStringLiteral("s-aaaaaaaaaaaaaaaa.png")}, Item{"b", "B", std::nullopt},
                         Item{"c", "C", QStringLiteral("s-cccccccccccccccc.png")}};
    EXPECT_EQ(snapshot.files(), (QSet<QString>{"s-aaaaaaaaaaaaaaaa.png", "s-cccccccccccccccc.png"}));
    snapshot.cover = QStringLiteral("c-0000000000000000.png");
    // The cover is added to the two station pictures: 2 + 1 = 3.
    EXPECT_EQ(snapshot.files().size(), 3);
}

TEST(WidgetSnapshot, StatesByNameAndWhichAreActive)
{
    // Connecting counts as active along with playing, though nothing may be heard yet; paused and
    // failed do not.
    const std::pair<State, bool> states[] = {{State::stopped, false}, {State::connecting, true},
                                             {State::playing, true}, {State::paused, false}, {State::failed, false}};
    for (const auto &[state, active] : states) {
        EXPECT_EQ(WidgetSnapshot::stateNamed(WidgetSnapshot::stateName(state)), state);
        EXPECT_EQ(WidgetSnapshot::isActive(state), active) << WidgetSnapshot::stateName(state).toStdString();
    }
    // The names are case-sensitive, as they are in the file.
    EXPECT_EQ(WidgetSnapshot::stateNamed(QStringLiteral("Playing")), std::nullopt);
}

TEST(WidgetShared, OnlyTheProgramsOwnPictureNamesAreAccepted)
{
    struct Case {
        const char *name;
        bool accepted;
    };
    // A name is "s-" or "c-", exactly 16 lower-case hexadecimal digits and ".png". The form leaves
    // no room for a slash or "..", so an accepted name can't lead out of the folder it is joined
    // to. Rows with 15 and 17 digits check the length.
    const Case cases[] = {
        {"s-0123456789abcdef.png", true},
        {"c-0123456789abcdef.png", true},
        {"x-0123456789abcdef.png", false},
        {"s-0123456789ABCDEF.png", false},
        {"s-0123456789abcde.png", false},
        {"s-0123456789abcdef0.png", false},
        {"s-0123456789abcdef.PNG", false},
        {"../0123456789abcdef.png", false},
        {"s-../../../etc/pass.png", false},
        {"/tmp/s-0123456789abcdef.png", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WidgetShared::isArtworkName(QString::fromUtf8(c.name)), c.accepted) << c.name;
}

TEST(WidgetShared, CommandFilesAreNamedByTheirIdentifierOnly)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{4b0c8a2e-1f3d-4c5b-9a7e-0123456789ab}"));
    // The identifier is parsed from lower case with braces, but the file name is upper case
    // without them.
    EXPECT_EQ(WidgetShared::commandFileName(id), QStringLiteral("4B0C8A2E-1F3D-4C5B-9A7E-0123456789AB.json"));
    EXPECT_EQ(WidgetShared::commandFileID(WidgetShared::commandFileName(id)), id);
    // Reading a name back accepts only the exact form that writing gives. Lower case, braces, a
    // further ending as on a temporary file, and the null identifier are all turned away, so one
    // command can't be known by two names.
    for (const char *name : {"4b0c8a2e-1f3d-4c5b-9a7e-0123456789ab.json", "{4B0C8A2E-1F3D-4C5B-9A7E-0123456789AB}.json",
                             "4B0C8A2E-1F3D-4C5B-9A7E-0123456789AB.json.tmp", "00000000-0000-0000-0000-000000000000.json",
                             "Command.json", ".json", ""})
        EXPECT_EQ(WidgetShared::commandFileID(QString::fromUtf8(name)), std::nullopt) << name;
    EXPECT_TRUE(WidgetShared::folder(QStringLiteral("/home/u/.local/share/Velumora")).endsWith(u"/Velumora/Widget"));
}

} // namespace
