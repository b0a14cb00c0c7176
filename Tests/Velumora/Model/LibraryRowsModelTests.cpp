// The sidebar's library rows: what the tree, the featured stations and the collapsed folders give,
// and that every change is announced as the rows it touches, never as a reset.
#include "ModelFakes.h"
#include "Support/LibraryTrees.h"

#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/ViewModels/LibraryActions.h"
#include "Velumora/Model/ViewModels/LibraryRowsModel.h"
#include "VelumoraCore/LibraryFolder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

Station station(const QString &id, bool featured = false)
{
    Station made;
    made.id = id;
    made.name = QStringLiteral("Станція ") + id;
    made.tags = {QStringLiteral("rock")};
    made.featured = featured;
    return made;
}

// hit and top are featured, so a tree that leaves one out gets a leading row for it. That is why
// trees below often start with "hit top": row numbers then follow the tree text alone.
StationCatalog catalog()
{
    QList<Station> stations;
    for (const char *id : {"a", "b", "c", "d", "e"})
        stations.append(station(QString::fromLatin1(id)));
    stations.append(station(QStringLiteral("hit"), true));
    stations.append(station(QStringLiteral("top"), true));
    return StationCatalog(1, stations);
}

QString folderText(const char *name)
{
    return LibraryFolder::uuidText(LibraryTrees::folderID(QString::fromLatin1(name)));
}

class LibraryRows : public testing::Test {
protected:
    // Call this first in each test, as the pointers are null until then. The tester is attached
    // before the rows get their model, so the first filling is checked; the reset spy comes after
    // it, so that filling is not counted.
    void make(const QString &tree)
    {
        model = std::make_unique<AppModel>(catalog(), settings.suite(), nullptr, nullptr);
        model->library()->setTree(LibraryTrees::library(tree));
        rows = std::make_unique<LibraryRowsModel>();
        tester = std::make_unique<QAbstractItemModelTester>(rows.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        rows->setModel(model.get());
        actions.setModel(model.get());
        resets = std::make_unique<QSignalSpy>(rows.get(), &QAbstractItemModel::modelReset);
    }

    // Each row as "<depth><kind><name or id>@<parent>:<index>", e.g. "1sb@F:0".
    [[nodiscard]] QStringList shape() const
    {
        // The parent is found by comparing ids with those of F, G and H; a row at the top level,
        // or in a folder of another name, shows "-". The index is the position in the parent's
        // list of items, and -1 marks a featured station that is not in the library.
        QStringList list;
        for (const auto &row : rows->rows()) {
            QString parent = QStringLiteral("-");
            for (const char *name : {"F", "G", "H"})
                if (row.parent == folderText(name))
                    parent = QString::fromLatin1(name);
            list.append(QStringLiteral("%1%2%3@%4:%5")
                            .arg(row.depth)
                            .arg(QChar(row.kind == LibraryRowsModel::folder ? u'f' : u's'))
                            .arg(row.kind == LibraryRowsModel::folder ? row.name : row.stationID, parent)
                            .arg(row.nodeIndex));
        }
        return list;
    }

    // Destroyed in reverse order: the spy and the tester go before the rows they watch, and the
    // rows before the model they read.
    SettingsFile settings;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<LibraryRowsModel> rows;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> resets;
    LibraryActions actions;
};

TEST_F(LibraryRows, FeaturedStationsNotInTheLibraryLeadThenTheTreeInOrder)
{
    // Only top is absent from the tree, so it alone leads, with index -1. hit is featured too but
    // keeps its place as the third top-level item, index 2.
    make(QStringLiteral("a F( b G( c ) ) hit"));
    EXPECT_EQ(shape(), (QStringList{QStringLiteral("0stop@-:-1"), QStringLiteral("0sa@-:0"), QStringLiteral("0fF@-:1"),
                                    QStringLiteral("1sb@F:0"), QStringLiteral("1fG@F:1"), QStringLiteral("2sc@G:0"),
                                    QStringLiteral("0shit@-:2")}));
    // F holds b directly and c through G, which makes 2; G itself is not counted.
    EXPECT_EQ(rows->rows().at(2).count, 2);
    // These payloads have the same form that drop() and dropAt() take in the tests below.
    EXPECT_EQ(rows->data(rows->index(2), LibraryRowsModel::PayloadRole).toString(),
              QStringLiteral("velumora-folder:") + folderText("F"));
    EXPECT_EQ(rows->data(rows->index(1), LibraryRowsModel::PayloadRole).toString(), QStringLiteral("velumora-station:a"));
}

TEST_F(LibraryRows, AnUnknownStationHasNoRowAndTheRowsAfterItKeepTheirPositions)
{
    // gone is item 0 of F and has no row, so b is the folder's first visible row but keeps index
    // 1.
    make(QStringLiteral("F( gone b ) hit top"));
    EXPECT_EQ(shape(), (QStringList{QStringLiteral("0fF@-:0"), QStringLiteral("1sb@F:1"), QStringLiteral("0shit@-:1"),
                                    QStringLiteral("0stop@-:2")}));
    EXPECT_EQ(rows->rows().first().count, 2) << "the count is the folder's, unknown stations included";
}

TEST_F(LibraryRows, CollapsingRemovesExactlyTheContentAndExpandingBringsNestedStatesBack)
{
    // With G collapsed, b is hidden and the rows are hit 0, top 1, F 2, a 3, G 4, c 5, d 6.
    make(QStringLiteral("hit top F( a G( b ) c ) d"));
    actions.toggleCollapsed(folderText("G"));
    EXPECT_EQ(shape(), (QStringList{QStringLiteral("0shit@-:0"), QStringLiteral("0stop@-:1"), QStringLiteral("0fF@-:2"), QStringLiteral("1sa@F:0"), QStringLiteral("1fG@F:1"),
                                    QStringLiteral("1sc@F:2"), QStringLiteral("0sd@-:3")}));

    // The spies start after G was collapsed, so they count only what happens to F.
    QSignalSpy removed(rows.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(rows.get(), &QAbstractItemModel::rowsInserted);
    actions.toggleCollapsed(folderText("F"));
    EXPECT_EQ(shape(), (QStringList{QStringLiteral("0shit@-:0"), QStringLiteral("0stop@-:1"), QStringLiteral("0fF@-:2"), QStringLiteral("0sd@-:3")}));
    ASSERT_EQ(removed.count(), 1);
    // Arguments 1 and 2 of rowsRemoved are the first and last row: a, G and c go as one block, 3
    // to 5, and F itself stays.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 3);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 5);
    EXPECT_FALSE(rows->rows().at(2).expanded);

    actions.toggleCollapsed(folderText("F"));
    EXPECT_EQ(shape(), (QStringList{QStringLiteral("0shit@-:0"), QStringLiteral("0stop@-:1"), QStringLiteral("0fF@-:2"), QStringLiteral("1sa@F:0"), QStringLiteral("1fG@F:1"),
                                    QStringLiteral("1sc@F:2"), QStringLiteral("0sd@-:3")}))
        << "G stays collapsed inside F";
    // The same block returns in a single insertion. Each folder has its own collapsed state, so b
    // stays hidden in G.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 5);
    EXPECT_EQ(resets->count(), 0);
}

TEST_F(LibraryRows, ARenameChangesOneRowInPlace)
{
    // The rows are hit 0, top 1, a 2, F 3, b 4, c 5.
    make(QStringLiteral("hit top a F( b ) c"));
    QSignalSpy changed(rows.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(rows.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows.get(), &QAbstractItemModel::rowsRemoved);
    actions.startRename(folderText("F"));
    EXPECT_TRUE(rows->rows().at(3).renaming);
    // The blanks around the name are trimmed. The folder's id does not depend on its current name,
    // so folderText("F") would still find it.
    actions.commitRename(folderText("F"), QStringLiteral("  Джаз  "));
    EXPECT_EQ(rows->rows().at(3).name, QStringLiteral("Джаз"));
    EXPECT_FALSE(rows->rows().at(3).renaming);
    // From start to commit the rename gives three signals, and each of them must point at row 3.
    EXPECT_EQ(changed.count(), 3);
    for (const auto &signal : changed)
        EXPECT_EQ(signal.at(0).toModelIndex().row(), 3);
    // Counts cannot be negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(inserted.count() + removed.count() + resets->count(), 0);
}

TEST_F(LibraryRows, MovesAndDropsKeepEveryOtherRow)
{
    make(QStringLiteral("hit top a F( b G( c ) ) d e"));
    // A persistent index follows its row through moves but turns invalid if the row is removed,
    // even if an equal one is inserted afterwards. d starts at row 7; F with its content takes
    // rows 3 to 6, so when those four go to the end d must arrive at 3.
    QPersistentModelIndex d(rows->index(7));
    ASSERT_EQ(rows->rows().at(7).stationID, QStringLiteral("d"));
    // The folder F with its content moves to the end; then d goes into G.
    EXPECT_TRUE(actions.drop(QStringLiteral("velumora-folder:") + folderText("F"), QString()));
    EXPECT_EQ(shape(), (QStringList{QStringLiteral("0shit@-:0"), QStringLiteral("0stop@-:1"), QStringLiteral("0sa@-:2"), QStringLiteral("0sd@-:3"), QStringLiteral("0se@-:4"),
                                    QStringLiteral("0fF@-:5"), QStringLiteral("1sb@F:0"), QStringLiteral("1fG@F:1"),
                                    QStringLiteral("2sc@G:0")}));
    EXPECT_EQ(d.row(), 3) << "a row that was not dropped keeps its identity";
    // The payload has one item per line. The blank line, the nonsense and the unknown station are
    // skipped, and d alone is enough for the drop to succeed; it lands after c.
    EXPECT_TRUE(actions.drop(QStringLiteral("velumora-station:d\n\nnonsense\nvelumora-station:unknown"), folderText("G")));
    EXPECT_EQ(shape(), (QStringList{QStringLiteral("0shit@-:0"), QStringLiteral("0stop@-:1"), QStringLiteral("0sa@-:2"), QStringLiteral("0se@-:3"), QStringLiteral("0fF@-:4"),
                                    QStringLiteral("1sb@F:0"), QStringLiteral("1fG@F:1"), QStringLiteral("2sc@G:0"),
                                    QStringLiteral("2sd@G:1")}));
    // d went from the top level to depth 2, and this shows that the row was moved and not removed
    // and inserted anew.
    EXPECT_TRUE(d.isValid());
    EXPECT_EQ(resets->count(), 0);
    // Neither line is usable: the prefix must match in case, and the folder id must be a UUID.
    // With nothing left to drop the answer is false.
    EXPECT_FALSE(actions.drop(QStringLiteral("VELUMORA-STATION:a\nvelumora-folder:not-a-uuid"), QString()));
}

TEST_F(LibraryRows, AFolderIsSelectedOnlyWithItsItemAndNoSearch)
{
    // The rows are hit 0, top 1, F 2, a 3, G 4, b 5.
    make(QStringLiteral("hit top F( a ) G( b )"));
    actions.selectFolder(folderText("G"));
    EXPECT_FALSE(rows->rows().at(2).selected);
    EXPECT_TRUE(rows->rows().at(4).selected);
    model->navigation()->setSearchText(QStringLiteral(" "));
    EXPECT_FALSE(rows->rows().at(4).selected) << "blanks are a search too";
    // G was already selected before the search, yet selecting it again must still clear the search
    // text, or its row would stay unmarked.
    actions.selectFolder(folderText("G"));
    EXPECT_TRUE(model->navigation()->searchText().isEmpty());
    EXPECT_TRUE(rows->rows().at(4).selected);
}

TEST_F(LibraryRows, CollapsedFoldersStayCollapsedAfterARestart)
{
    make(QStringLiteral("hit top F( a G( b ) ) H( c )"));
    actions.toggleCollapsed(folderText("G"));
    actions.toggleCollapsed(folderText("H"));
    // The models here have no store, so the tree is copied before the first model goes and handed
    // to the second. Only the collapsed folders have to survive by themselves.
    const Library library = model->library()->tree();
    // The rows go before the model they read.
    rows.reset();
    tester.reset();
    model.reset();

    // Uses the same settings as the first model, which is the one thing the two share and so where
    // the collapsed ids come from.
    AppModel again(catalog(), settings.suite(), nullptr, nullptr);
    again.library()->setTree(library);
    LibraryRowsModel restarted;
    restarted.setModel(&again);
    QStringList names;
    for (const auto &row : restarted.rows())
        names.append(row.kind == LibraryRowsModel::folder ? row.name : row.stationID);
    // b and c have no rows because G and H are still collapsed; F was left open and shows a and G.
    EXPECT_EQ(names, (QStringList{QStringLiteral("hit"), QStringLiteral("top"), QStringLiteral("F"), QStringLiteral("a"),
                                  QStringLiteral("G"), QStringLiteral("H")}));
}

TEST_F(LibraryRows, AddingAFeaturedStationMovesItFromTheLeadingRowsIntoTheTree)
{
    // Neither featured station is in the tree, so at first both have leading rows.
    make(QStringLiteral("a F( b )"));
    // hit becomes item 1 of F after b and loses its leading row; top still leads with -1.
    EXPECT_TRUE(actions.drop(QStringLiteral("velumora-station:hit"), folderText("F")));
    EXPECT_EQ(shape(), (QStringList{QStringLiteral("0stop@-:-1"), QStringLiteral("0sa@-:0"), QStringLiteral("0fF@-:1"),
                                    QStringLiteral("1sb@F:0"), QStringLiteral("1shit@F:1")}));
    // top is new to the library while hit comes out of F. Both land at the top level from index 0
    // in payload order, top 0 and hit 1, which pushes a from 0 to 2 and F from 1 to 3. hit is
    // moved, not doubled, so F keeps only b.
    EXPECT_TRUE(actions.dropAt(QStringLiteral("velumora-station:top\nvelumora-station:hit"), QString(), 0));
    EXPECT_EQ(shape(), (QStringList{QStringLiteral("0stop@-:0"), QStringLiteral("0shit@-:1"), QStringLiteral("0sa@-:2"),
                                    QStringLiteral("0fF@-:3"), QStringLiteral("1sb@F:0")}));
}

TEST_F(LibraryRows, TheStationOnAirIsMarkedAndPlaysOnlyWhilePlaying)
{
    // The rows are hit 0, top 1, a 2, F 3, b 4.
    make(QStringLiteral("hit top a F( b )"));
    QSignalSpy changed(rows.get(), &QAbstractItemModel::dataChanged);
    model->player()->setCurrentStation(catalog().station(QStringLiteral("b")));
    model->player()->setState(PlaybackState::connecting);
    ASSERT_EQ(rows->rows().at(4).stationID, QStringLiteral("b"));
    EXPECT_TRUE(rows->rows().at(4).current);
    // While connecting, the station is current but not yet playing.
    EXPECT_FALSE(rows->rows().at(4).playing);
    model->player()->setState(PlaybackState::playing);
    EXPECT_TRUE(rows->rows().at(4).playing);
    EXPECT_FALSE(rows->rows().at(2).current);
    // Three calls on the player give two signals: one for b becoming current, one for it starting
    // to play.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(LibraryRows, NewAndDeletedFolders)
{
    make(QStringLiteral("hit top F( a ) b"));
    // F starts collapsed, so that creating a folder inside it has to open it; otherwise the name
    // being edited would have no row.
    actions.toggleCollapsed(folderText("F"));
    actions.newFolder(folderText("F"));
    // Has to be an ASSERT: the optional is dereferenced below to look up the new folder.
    ASSERT_TRUE(model->navigation()->renamingFolder());
    EXPECT_FALSE(model->navigation()->collapsedFolders().contains(LibraryTrees::folderID(QStringLiteral("F")))) << "the parent opens";
    // Creating a folder starts its renaming but leaves the selection where it was.
    EXPECT_EQ(model->navigation()->selection(), SidebarItem(SidebarItem::favorites));
    const auto folder = model->library()->tree().folder(*model->navigation()->renamingFolder());
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->name, QStringLiteral("Нова тека"));
    // The new folder comes after a at the end of F: hit 0, top 1, F 2, a 3, new folder 4.
    EXPECT_TRUE(rows->rows().at(4).renaming);

    // Deleting a folder keeps its content: a and the new folder take F's place, in their order and
    // ahead of b.
    actions.deleteFolder(folderText("F"));
    QStringList names;
    for (const auto &row : rows->rows())
        names.append(row.kind == LibraryRowsModel::folder ? row.name : row.stationID);
    EXPECT_EQ(names, (QStringList{QStringLiteral("hit"), QStringLiteral("top"), QStringLiteral("a"), QStringLiteral("Нова тека"),
                                  QStringLiteral("b")}));
}

} // namespace
