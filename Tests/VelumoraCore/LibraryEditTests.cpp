/*
 * Tests the edits and queries of a library: a tree of stations and folders, with maps beside it
 * for station records and artwork. Trees are written as text, such as "a F( b )" for station a
 * followed by folder F holding b; `LibraryTrees::library` builds them and `render` turns them back
 * for comparison. A built library starts with `modified` at a fixed past moment, which shows
 * whether an edit touched it. The tests go through queries, then move, add, remove, folder edits
 * and prune, and end with a session that chains them.
 */
#include "Support/LibraryTrees.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/Library.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using LibraryTrees::folderID;
using LibraryTrees::render;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A station by identifier, or a folder when the name is upper-case and has no digits.
LibraryNode::ID identity(const char *name)
{
    // The case of the first character alone decides: "F" is a folder, "own:x" a station. An empty
    // name counts as a station.
    const QString n = text(name);
    if (!n.isEmpty() && n.at(0).isUpper())
        return LibraryNode::ID::folder(folderID(n));
    return LibraryNode::ID::station(n);
}

// Keeps the top level (nullptr) apart from a folder that may not exist: "Q" gives an identifier
// that a tree without Q does not hold.
std::optional<QUuid> folderArg(const char *name)
{
    if (!name)
        return std::nullopt;
    return folderID(text(name));
}

// A record with a single stream whose address ends in the identifier, so records of different
// stations differ.
Station record(const char *id, const char *name = "Record")
{
    return Station{text(id), text(name), {QUrl(QStringLiteral("http://h/") + text(id))}};
}

// --- queries ----------------------------------------------------------------------------------

TEST(LibraryQueries, WalkTheTreeInPreOrder)
{
    const Library library = LibraryTrees::library(QStringLiteral("a F( b G( c ) ) d"));
    // Pre-order: a folder's content comes where the folder stands, before whatever follows it.
    EXPECT_EQ(library.stationIDs(), (QStringList{"a", "b", "c", "d"}));
    const QList<Library::FolderEntry> folders = library.folders();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0].folder.name, QStringLiteral("F"));
    EXPECT_EQ(folders[0].depth, 0);
    EXPECT_EQ(folders[1].folder.name, QStringLiteral("G"));
    EXPECT_EQ(folders[1].depth, 1);

    // An index counts stations and folders together within their own list, so d is at 2, after a
    // and F. The last two are unknown, one as a station and one as a folder.
    const struct {
        const char *node;
        std::optional<Library::Location> location;
    } locations[] = {
        {"a", Library::Location{std::nullopt, 0}},
        {"F", Library::Location{std::nullopt, 1}},
        {"b", Library::Location{folderID("F"), 0}},
        {"G", Library::Location{folderID("F"), 1}},
        {"c", Library::Location{folderID("G"), 0}},
        {"d", Library::Location{std::nullopt, 2}},
        {"x", std::nullopt},
        {"H", std::nullopt},
    };
    for (const auto &c : locations)
        EXPECT_EQ(library.location(identity(c.node)), c.location) << c.node;

    auto f = library.folder(folderID("F"));
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(render(f->items), QStringLiteral("b G( c )"));
    // Counts b and also c in the nested G; a folder itself is not counted.
    EXPECT_EQ(f->stationCount(), 2);
    EXPECT_EQ(library.folder(folderID("G"))->stationCount(), 1);
    EXPECT_FALSE(library.folder(folderID("H")).has_value());
    EXPECT_TRUE(library.contains(QStringLiteral("c")));
    // Station identifiers are case-sensitive, and a folder's name is not one.
    EXPECT_FALSE(library.contains(QStringLiteral("C")));
    EXPECT_FALSE(library.contains(QStringLiteral("F")));
}

TEST(LibraryQueries, FirstOccurrenceWinsInABrokenTree)
{
    // Read from a file that lists a station twice and a folder identifier twice.
    Library library = LibraryTrees::library(QStringLiteral("F( a ) a F( b )"));
    // The query reports what is in the tree and does not remove repeats.
    EXPECT_EQ(library.stationIDs(), (QStringList{"a", "a", "b"}));
    // The walk enters F before it reaches the second a, so the one inside F is found first.
    EXPECT_EQ(library.location(identity("a")), (Library::Location{folderID("F"), 0}));
    // `folderID` gives both folders the same identifier, and a lookup finds only the first, which
    // holds a.
    EXPECT_EQ(render(library.folder(folderID("F"))->items), QStringLiteral("a"));
    EXPECT_EQ(library.folders().size(), 2);
}

TEST(LibraryQueries, OwnStationIdentifiers)
{
    const QString id = Library::newOwnID();
    // Four characters of prefix and 36 of UUID.
    EXPECT_EQ(id.size(), 40);
    EXPECT_TRUE(id.startsWith(QStringLiteral("own:")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^own:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_NE(Library::newOwnID(), id);
    EXPECT_TRUE(Library::isOwn(id));
    // Only the prefix is tested, not what follows it.
    EXPECT_TRUE(Library::isOwn(QStringLiteral("own:")));
    EXPECT_FALSE(Library::isOwn(QStringLiteral("OWN:1234")));
    // The prefix has to stand at the very start.
    EXPECT_FALSE(Library::isOwn(QStringLiteral("rb:own:1")));
    EXPECT_FALSE(Library::isOwn(QString()));
}

// --- move -------------------------------------------------------------------------------------

struct MoveCase {
    const char *tree;
    const char *node;
    const char *folder; // nullptr: the top level
    // Without a value the node goes to the end of the list.
    std::optional<qint64> index;
    const char *expected;
    bool changes; // whether the node moved (and modified was set)
};

// GoogleTest uses this to describe a failing case. A null folder is written as "top", because a
// null character pointer must not be streamed.
void PrintTo(const MoveCase &c, std::ostream *out)
{
    *out << "move " << c.node << " in \"" << c.tree << "\" to " << (c.folder ? c.folder : "top") << " at "
         << (c.index ? std::to_string(*c.index) : std::string("end"));
}

class LibraryMove : public testing::TestWithParam<MoveCase> {};

TEST_P(LibraryMove, PlacesTheNode)
{
    const MoveCase &c = GetParam();
    Library library = LibraryTrees::library(text(c.tree));
    // Taken just before the edit. The comparison below allows equality, because the edit may fall
    // within the same millisecond.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    library.move(identity(c.node), folderArg(c.folder), c.index);
    EXPECT_EQ(render(library.items), text(c.expected)) << c.tree << " / " << c.node;
    if (c.changes)
        EXPECT_GE(library.modified, before) << c.tree << " / " << c.node;
    else
        EXPECT_EQ(library.modified, LibraryTrees::pastMoment()) << c.tree << " / " << c.node;
}

// Within one list, taking the node out shifts what follows it. In "a b c", moving a to 2 first
// leaves "b c" and the index becomes 1, which gives "b a c". For b, both 1 and 2 therefore mean
// its own place. Indexes out of range are clamped: -5 is the start and 99 the end. A valid move
// sets `modified` even when the order stays the same; a move into itself or of an unknown node
// leaves it alone.
INSTANTIATE_TEST_SUITE_P(Table, LibraryMove, testing::Values(
    // The index counts positions before the node is taken out.
    MoveCase{"a b c", "a", nullptr, 2, "b a c", true},
    MoveCase{"a b c", "a", nullptr, 3, "b c a", true},
    MoveCase{"a b c", "c", nullptr, 0, "c a b", true},
    MoveCase{"a b c", "b", nullptr, 1, "a b c", true},
    MoveCase{"a b c", "b", nullptr, 2, "a b c", true},
    MoveCase{"a b c", "a", nullptr, std::nullopt, "b c a", true},
    MoveCase{"a b c", "c", nullptr, std::nullopt, "a b c", true},
    MoveCase{"a b c", "a", nullptr, -5, "a b c", true},
    MoveCase{"a b c", "c", nullptr, -5, "c a b", true},
    MoveCase{"a b c", "a", nullptr, 99, "b c a", true},
    // Between lists the index is used as given.
    MoveCase{"F( x y ) a", "y", nullptr, 0, "y F( x ) a", true},
    MoveCase{"F( x y ) G( p q )", "x", "G", 1, "F( y ) G( p x q )", true},
    MoveCase{"a F( x )", "a", "F", 0, "F( a x )", true},
    MoveCase{"a F( x )", "a", "F", 99, "F( x a )", true},
    MoveCase{"F( a b c )", "a", "F", 2, "F( b a c )", true},
    MoveCase{"F( a b c )", "c", "F", 0, "F( c a b )", true},
    MoveCase{"F( G( H( x ) ) )", "x", nullptr, std::nullopt, "F( G( H( ) ) ) x", true},
    // Folders move with their content, never into themselves.
    MoveCase{"F( a ) G( b )", "F", "G", 0, "G( F( a ) b )", true},
    MoveCase{"F( a ) b", "F", nullptr, std::nullopt, "b F( a )", true},
    MoveCase{"F( a G( b ) )", "G", nullptr, 0, "G( b ) F( a )", true},
    MoveCase{"F( a G( b ) )", "F", "F", 0, "F( a G( b ) )", false},
    MoveCase{"F( a G( b ) )", "F", "G", 0, "F( a G( b ) )", false},
    MoveCase{"F( a G( H( b ) ) )", "F", "H", 0, "F( a G( H( b ) ) )", false},
    // Not in the tree: nothing happens.
    MoveCase{"a b c", "x", nullptr, 0, "a b c", false},
    MoveCase{"a F( b )", "G", nullptr, 0, "a F( b )", false},
    // A first occurrence moves, the second stays.
    MoveCase{"a b a", "a", nullptr, std::nullopt, "b a a", true},
    // An unknown destination is the top level: nothing is lost.
    MoveCase{"F( x ) a", "x", "Q", 0, "x F( ) a", true}));

// --- add --------------------------------------------------------------------------------------

TEST(LibraryAdd, InsertsNewStationsAndMovesKnownOnes)
{
    // Indexes follow the rules of `move`: -1 is the start, 7 the end, and for a known station they
    // count before it is taken out, so a at 2 in "a b c" gives "b a c". The unknown folder Q again
    // means the top level.
    const struct {
        const char *tree;
        const char *station;
        const char *folder;
        std::optional<qint64> index;
        const char *expected;
    } cases[] = {
        {"", "a", nullptr, std::nullopt, "a"},
        {"a b", "c", nullptr, 0, "c a b"},
        {"a b", "c", nullptr, 1, "a c b"},
        {"a b", "c", nullptr, -1, "c a b"},
        {"a b", "c", nullptr, 7, "a b c"},
        {"a F( b )", "c", "F", 0, "a F( c b )"},
        {"a F( b G( ) )", "c", "G", std::nullopt, "a F( b G( c ) )"},
        // Already in the tree: moved, never listed twice.
        {"F( s t ) a", "s", nullptr, std::nullopt, "F( t ) a s"},
        {"a b c", "a", nullptr, 2, "b a c"},
        {"a", "a", nullptr, std::nullopt, "a"},
        {"a", "c", "Q", std::nullopt, "a c"},
    };
    for (const auto &c : cases) {
        Library library = LibraryTrees::library(text(c.tree));
        const QDateTime before = QDateTime::currentDateTimeUtc();
        library.add(text(c.station), folderArg(c.folder), c.index);
        EXPECT_EQ(render(library.items), text(c.expected)) << c.tree << " + " << c.station;
        // Holds for adding a to "a" as well, where the tree looks the same afterwards.
        EXPECT_GE(library.modified, before) << c.tree << " + " << c.station;
        // No record was passed, so none is made up for the new station.
        EXPECT_TRUE(library.stations.isEmpty());
    }
}

TEST(LibraryAdd, KeepsTheRecordItIsGiven)
{
    Library library = LibraryTrees::library(QStringLiteral("F( s ) a"));
    library.stations.insert(QStringLiteral("s"), record("s", "Old"));
    // Without a record the call only moves the station and leaves the stored record as it is.
    library.add(QStringLiteral("s"), std::nullopt, std::nullopt);
    EXPECT_EQ(render(library.items), QStringLiteral("F( ) a s"));
    EXPECT_EQ(library.stations.value(QStringLiteral("s")).name, QStringLiteral("Old"));

    // A record passed along replaces the stored one under the same identifier, so the map still
    // has one entry.
    library.add(QStringLiteral("s"), folderID(QStringLiteral("F")), 0, record("s", "New"));
    EXPECT_EQ(render(library.items), QStringLiteral("F( s ) a"));
    EXPECT_EQ(library.stations.value(QStringLiteral("s")).name, QStringLiteral("New"));
    EXPECT_EQ(library.stations.size(), 1);
}

// --- remove -----------------------------------------------------------------------------------

TEST(LibraryRemove, TakesTheNodeTheRecordAndTheArtwork)
{
    Library library = LibraryTrees::library(QStringLiteral("a F( b )"));
    library.add(QStringLiteral("own:x"), folderID(QStringLiteral("F")), std::nullopt, record("own:x"));
    library.artwork.insert(QStringLiteral("own:x"), QStringLiteral("0123abcd.png"));
    // `add` has just set the time, so it is put back; otherwise the last check would pass without
    // `remove` doing anything.
    library.modified = LibraryTrees::pastMoment();
    library.remove(QStringLiteral("own:x"));
    EXPECT_EQ(render(library.items), QStringLiteral("a F( b )"));
    EXPECT_TRUE(library.stations.isEmpty());
    EXPECT_TRUE(library.artwork.isEmpty());
    EXPECT_GT(library.modified, LibraryTrees::pastMoment());
}

TEST(LibraryRemove, AnIdentifierOutsideTheTreeStillLosesItsEntries)
{
    Library library = LibraryTrees::library(QStringLiteral("a"));
    // "gone" is only in the two maps and not in the tree. The record of a is there to show that
    // other entries stay.
    library.stations.insert(QStringLiteral("gone"), record("gone"));
    library.artwork.insert(QStringLiteral("gone"), QStringLiteral("gone.png"));
    library.stations.insert(QStringLiteral("a"), record("a"));
    library.remove(QStringLiteral("gone"));
    EXPECT_EQ(render(library.items), QStringLiteral("a"));
    EXPECT_EQ(library.stations.keys(), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(library.artwork.isEmpty());
    // The time is set although the tree did not change.
    EXPECT_GT(library.modified, LibraryTrees::pastMoment());
}

TEST(LibraryRemove, ARemainingReferenceKeepsItsRecordAndArtwork)
{
    // The edits never list a station twice, but a file can.
    Library library = LibraryTrees::library(QStringLiteral("F( s ) a s"));
    library.stations.insert(QStringLiteral("s"), record("s"));
    library.artwork.insert(QStringLiteral("s"), QStringLiteral("s.png"));

    // Only the first occurrence goes, the one inside F. The station is still listed at the top
    // level, so its record and artwork have to stay.
    library.remove(QStringLiteral("s"));
    EXPECT_EQ(render(library.items), QStringLiteral("F( ) a s"));
    EXPECT_TRUE(library.contains(QStringLiteral("s")));
    EXPECT_TRUE(library.stations.contains(QStringLiteral("s")));
    EXPECT_EQ(library.artwork.value(QStringLiteral("s")), QStringLiteral("s.png"));
    EXPECT_GT(library.modified, LibraryTrees::pastMoment());

    // This takes the last reference, and the two entries go with it.
    library.remove(QStringLiteral("s"));
    EXPECT_EQ(render(library.items), QStringLiteral("F( ) a"));
    EXPECT_FALSE(library.contains(QStringLiteral("s")));
    EXPECT_TRUE(library.stations.isEmpty());
    EXPECT_TRUE(library.artwork.isEmpty());
}

// --- folders ----------------------------------------------------------------------------------

TEST(LibraryFolders, AddFolderKeepsTheNameAsGiven)
{
    // Names are neither trimmed nor refused when blank, unlike in `renameFolder`. The index is
    // clamped, so -3 is the start, and the unknown parent Q means the top level.
    const struct {
        const char *tree;
        const char *name;
        const char *parent;
        std::optional<qint64> index;
        const char *expected; // the new folder shows as "new"
    } cases[] = {
        {"a b", "Jazz", nullptr, std::nullopt, "a b new"},
        {"a b", "Jazz", nullptr, 1, "a new b"},
        {"a b", "   ", nullptr, -3, "new a b"},
        {"a F( b )", "", "F", 0, "a F( new b )"},
        {"a F( b )", "x", "Q", std::nullopt, "a F( b ) new"},
    };
    for (const auto &c : cases) {
        Library library = LibraryTrees::library(text(c.tree));
        const QUuid id = library.addFolder(text(c.name), folderArg(c.parent), c.index);
        auto made = library.folder(id);
        ASSERT_TRUE(made.has_value()) << c.tree;
        EXPECT_EQ(made->name, text(c.name));
        EXPECT_TRUE(made->items.isEmpty());
        EXPECT_GT(library.modified, LibraryTrees::pastMoment());
        QString shown = render(library.items);
        // An empty folder renders as its name and "( )". Replacing that with "new" lets cases with
        // blank or empty names be written readably.
        shown.replace(text(c.name) + QStringLiteral("( )"), QStringLiteral("new"));
        EXPECT_EQ(shown, text(c.expected)) << c.tree;
    }
    Library library;
    // The identifier is made anew for each folder and does not come from the name, so two folders
    // may share a name.
    EXPECT_NE(library.addFolder(QStringLiteral("A")), library.addFolder(QStringLiteral("A")));
}

TEST(LibraryFolders, RenameTrimsWhiteSpaceAndLineBreaks)
{
    // Trimming covers Unicode blanks and separators such as U+0085, U+00A0 and U+3000, but only at
    // the ends: the two blanks inside "Late  Night" stay. A name with nothing left is ignored and
    // the old one kept.
    const struct {
        const char *name;
        const char *stored; // nullptr: unchanged, and modified unchanged
    } cases[] = {
        {"Jazz", "Jazz"},
        {"  Jazz \n", "Jazz"},
        {"\t\r\nNight\u2028\u2029\u0085\u00A0\u3000", "Night"},
        {"Late  Night", "Late  Night"},
        {"", nullptr},
        {"  \n \t ", nullptr},
        {"\u2028\u00A0", nullptr},
    };
    for (const auto &c : cases) {
        Library library = LibraryTrees::library(QStringLiteral("a F( b G( ) )"));
        library.renameFolder(folderID(QStringLiteral("G")), text(c.name));
        EXPECT_EQ(library.folder(folderID(QStringLiteral("G")))->name, c.stored ? text(c.stored) : QStringLiteral("G")) << c.name;
        // G lies inside F, so this shows that the folder around it keeps its name.
        EXPECT_EQ(library.folder(folderID(QStringLiteral("F")))->name, QStringLiteral("F"));
        if (c.stored)
            EXPECT_GT(library.modified, LibraryTrees::pastMoment()) << c.name;
        else
            EXPECT_EQ(library.modified, LibraryTrees::pastMoment()) << c.name;
    }
    // No folder with that identifier: only the time changes.
    Library library = LibraryTrees::library(QStringLiteral("a F( b )"));
    const QList<LibraryNode> before = library.items;
    library.renameFolder(folderID(QStringLiteral("Q")), QStringLiteral("Name"));
    EXPECT_EQ(library.items, before);
    // This differs from `move` and `removeFolder`, which leave the time alone for an unknown
    // folder.
    EXPECT_GT(library.modified, LibraryTrees::pastMoment());
}

TEST(LibraryFolders, RemoveFolderPutsItsContentInItsPlace)
{
    // The content takes the folder's position in its order: in "a F( x y z ) b" it fills the
    // places from 1 on, before b. Only the named folder is dissolved, so H inside F stays whole,
    // and no station is lost.
    const struct {
        const char *tree;
        const char *folder;
        const char *expected;
        bool changes;
    } cases[] = {
        {"a F( x y z ) b", "F", "a x y z b", true},
        {"G( p F( x y ) q )", "F", "G( p x y q )", true},
        {"G( p F( x H( w ) ) q )", "F", "G( p x H( w ) q )", true},
        {"a F( ) b", "F", "a b", true},
        {"F( x )", "F", "x", true},
        {"a b", "F", "a b", false},
    };
    for (const auto &c : cases) {
        Library library = LibraryTrees::library(text(c.tree));
        library.removeFolder(folderID(text(c.folder)));
        EXPECT_EQ(render(library.items), text(c.expected)) << c.tree;
        if (c.changes)
            EXPECT_GT(library.modified, LibraryTrees::pastMoment()) << c.tree;
        else
            EXPECT_EQ(library.modified, LibraryTrees::pastMoment()) << c.tree;
    }
}

// --- prune ------------------------------------------------------------------------------------

TEST(LibraryPrune, KeepsTheRecordsOfTheTreeAndOfTheKeptSet)
{
    Library library = LibraryTrees::library(QStringLiteral("a F( b G( c ) )"));
    // Five records and five artworks: three for stations in the tree, and two, "gone" and "kept",
    // for stations outside it.
    for (const char *id : {"a", "b", "c", "gone", "kept"}) {
        library.stations.insert(text(id), record(id));
        library.artwork.insert(text(id), text(id) + QStringLiteral(".png"));
    }
    const QList<LibraryNode> items = library.items;
    // The argument names identifiers to keep although the tree does not list them, so only "gone"
    // goes.
    library.prune({QStringLiteral("kept")});
    EXPECT_EQ(QSet<QString>(library.stations.keyBegin(), library.stations.keyEnd()), (QSet<QString>{"a", "b", "c", "kept"}));
    EXPECT_EQ(QSet<QString>(library.artwork.keyBegin(), library.artwork.keyEnd()), (QSet<QString>{"a", "b", "c", "kept"}));
    EXPECT_EQ(library.items, items);
    // Pruning does not count as an edit and leaves the time alone.
    EXPECT_EQ(library.modified, LibraryTrees::pastMoment());

    // With nothing more to keep, only the entries of the tree's stations remain.
    library.prune({});
    EXPECT_EQ(QSet<QString>(library.stations.keyBegin(), library.stations.keyEnd()), (QSet<QString>{"a", "b", "c"}));
    EXPECT_EQ(library.artwork.size(), 3);
}

// --- a session of edits -----------------------------------------------------------------------

TEST(LibraryEdits, ASessionKeepsTheInvariants)
{
    // The steps up to the second `add` of fip give Jazz( Late( fip own:1 ) ) kexp; that call moves
    // fip from Jazz into Late instead of listing it twice.
    Library library;
    const QUuid jazz = library.addFolder(QStringLiteral("Jazz"));
    const QUuid late = library.addFolder(QStringLiteral("Late"), jazz);
    library.add(QStringLiteral("fip"), jazz);
    library.add(QStringLiteral("own:1"), late, 0, record("own:1"));
    library.add(QStringLiteral("kexp"));
    library.add(QStringLiteral("fip"), late, 0);
    // Late has to leave Jazz first. While it is inside, moving Jazz into Late would be a move into
    // itself and do nothing.
    library.move(LibraryNode::ID::folder(late), std::nullopt, 0);
    library.move(LibraryNode::ID::folder(jazz), late, std::nullopt);
    EXPECT_EQ(library.stationIDs(), (QStringList{"fip", "own:1", "kexp"}));
    EXPECT_EQ(library.folders().size(), 2);
    // The tree is now Late( fip own:1 Jazz( ) ) kexp, so Jazz is at index 2 in Late.
    EXPECT_EQ(library.location(LibraryNode::ID::folder(jazz)), (Library::Location{late, 2}));
    library.removeFolder(late);
    EXPECT_EQ(library.stationIDs(), (QStringList{"fip", "own:1", "kexp"}));
    // Late's three nodes took its place at the top, so Jazz is still at 2, now without a parent.
    EXPECT_EQ(library.location(LibraryNode::ID::folder(jazz)), (Library::Location{std::nullopt, 2}));
    library.remove(QStringLiteral("own:1"));
    library.prune({});
    // Only own:1 was added with a record, and `remove` took it; fip and kexp are in the tree
    // without one.
    EXPECT_TRUE(library.stations.isEmpty());
    EXPECT_EQ(library.stationIDs(), (QStringList{"fip", "kexp"}));
}

} // namespace
