/*
 * Edits a library through the model and checks what else has to follow: picture files and their
 * cache, stored records, the sidebar's selection and collapsed folders, and the player's current
 * station. Trees are set up and compared as short texts such as "a F( b )". Changes to the tree
 * and to picture files show at once, while the library file is written after a quiet period, so
 * tests that look at saves call settle() first. The last tests read instead of edit: favourites,
 * the user's stations and the search, which depends on the interface language.
 */
#include "LibraryModelHarness.h"

#include "Support/QtPrinters.h"
#include "VelumoraCore/Localization.h"

#include <QImage>
#include <QSignalSpy>

using LibraryTrees::folderID;

namespace {

// Keeps the order of the list, so comparisons check the order of stations as well as which ones
// are there.
QStringList ids(const QList<Station> &stations)
{
    QStringList list;
    for (const Station &station : stations)
        list.append(station.id);
    return list;
}

// Neither square nor 512 pixels wide, so the size checks below show that the model really brings a
// picture to 512 by 512.
QImage picture(QColor colour)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

using AppModelLibraryTest = LibraryModelTest;

TEST_F(AppModelLibraryTest, APictureSharedByTwoStationsStaysUntilTheLastOneGoes)
{
    AppModel &m = makeModel();
    // These bytes are no real picture. The store files what it is given without decoding it, which
    // is enough for a test about when the file goes.
    const auto name = store->storeArtwork(QByteArray("png bytes"), QStringLiteral("shared.png"));
    ASSERT_TRUE(name);
    const Station a = catalogStations.at(0);
    const Station b = catalogStations.at(1);
    m.library()->update([&](Library &library) {
        library.add(a.id);
        library.add(b.id);
        library.artwork.insert(a.id, *name);
        library.artwork.insert(b.id, *name);
    });
    // Placed in the cache by hand, as the bytes on disk could not be decoded. The entry shows
    // whether the cache is cleared together with the file.
    m.library()->artworkCache().insert(*name, picture(Qt::red));

    // Two entries name the file. Removing a leaves one, so file and cached image stay; removing b
    // leaves none, and only then do both go.
    m.library()->removeFromLibrary(a);
    EXPECT_TRUE(QFile::exists(artworkFile(*name))) << "b still names the file";
    EXPECT_TRUE(m.library()->artworkCache().contains(*name));
    EXPECT_EQ(m.library()->tree().artwork.value(b.id), *name);

    m.library()->removeFromLibrary(b);
    EXPECT_FALSE(QFile::exists(artworkFile(*name))) << "the last station that named it is gone";
    EXPECT_FALSE(m.library()->artworkCache().contains(*name));
    EXPECT_TRUE(m.library()->tree().artwork.isEmpty());
}

TEST_F(AppModelLibraryTest, ANewPictureReplacesTheOldFileAndBringsTheStationIntoTheLibrary)
{
    AppModel &m = makeModel();
    const Station directory = world.first();
    m.library()->setArtwork(picture(Qt::red), directory);
    ASSERT_TRUE(m.library()->tree().artwork.contains(directory.id));
    // A copy of the name, because the next setArtwork() replaces the entry and the old file is
    // looked for afterwards.
    const QString first = m.library()->tree().artwork.value(directory.id);
    EXPECT_EQ(tree(), QStringLiteral("dir.one"));
    EXPECT_EQ(m.library()->tree().stations.value(directory.id), directory) << "a station the catalog lacks keeps its record";
    const QImage shown = m.library()->artwork(directory);
    EXPECT_EQ(shown.size(), QSize(512, 512));
    EXPECT_TRUE(m.library()->artworkCache().contains(first));

    m.library()->setArtwork(picture(Qt::blue), directory);
    const QString second = m.library()->tree().artwork.value(directory.id);
    // The new picture gets a name of its own, so an image cached under the old name cannot be
    // shown in its place.
    EXPECT_NE(second, first);
    EXPECT_FALSE(QFile::exists(artworkFile(first)));
    EXPECT_TRUE(QFile::exists(artworkFile(second)));
    // The middle of the 512 by 512 square belongs to the picture however a 40 by 30 image is
    // fitted into it.
    EXPECT_EQ(m.library()->artwork(directory).pixelColor(256, 256), QColor(Qt::blue));

    m.library()->removeArtwork(directory);
    EXPECT_FALSE(QFile::exists(artworkFile(second)));
    EXPECT_TRUE(m.library()->artwork(directory).isNull());
    EXPECT_EQ(tree(), QStringLiteral("dir.one")) << "the station stays";
}

TEST_F(AppModelLibraryTest, WithoutAStoreEditsStayInMemoryAndPicturesAreRefused)
{
    // Builds the model without a store. The tree can still be edited and announces its changes,
    // but a picture has nowhere to go and must not leave an entry that names a missing file.
    AppModel &m = makeModel(false);
    QSignalSpy changed(m.library(), &StationLibrary::treeChanged);
    m.library()->toggleFavorite(catalogStations.at(2));
    EXPECT_EQ(changed.count(), 1);
    m.library()->setArtwork(picture(Qt::red), catalogStations.at(2));
    EXPECT_TRUE(m.library()->tree().artwork.isEmpty());
    EXPECT_TRUE(m.library()->artwork(catalogStations.at(2)).isNull());
    // Waits out the delay of a save; without it an empty list of files would prove nothing.
    settle();
    EXPECT_EQ(allFiles(), QStringList());
}

TEST_F(AppModelLibraryTest, FoldersAreAddedMovedRenamedAndDeletedWithTheirContentInPlace)
{
    settings.write({{QStringLiteral("collapsedFolders"), QJsonArray{LibraryFolder::uuidText(folderID(QStringLiteral("F")))}}});
    AppModel &m = makeModel();
    m.library()->setTree(LibraryTrees::library(QStringLiteral("a F( b G( c ) d ) e")));
    ASSERT_TRUE(m.navigation()->collapsedFolders().contains(folderID(QStringLiteral("F"))));

    const QUuid added = m.library()->newFolder(folderID(QStringLiteral("F")));
    EXPECT_EQ(m.library()->tree().folder(added)->name, QStringLiteral("Нова тека"));
    EXPECT_EQ(m.library()->tree().location(LibraryNode::ID::folder(added))->parent, folderID(QStringLiteral("F")));
    // F holds b, G and d at 0, 1 and 2, so the new folder comes at 3.
    EXPECT_EQ(m.library()->tree().location(LibraryNode::ID::folder(added))->index, 3) << "the last item of its parent";
    EXPECT_FALSE(m.navigation()->collapsedFolders().contains(folderID(QStringLiteral("F")))) << "the parent opens";
    // Settings are written with a delay too; flush() brings them to the file that is read next.
    m.defaults().flush();
    EXPECT_FALSE(settings.read().value(QStringLiteral("collapsedFolders")).toArray().contains(
        LibraryFolder::uuidText(folderID(QStringLiteral("F")))));
    EXPECT_EQ(m.navigation()->selection(), SidebarItem(SidebarItem::favorites));
    EXPECT_EQ(m.navigation()->renamingFolder(), added);

    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral(" \n\t ")}) {
        m.library()->renameFolder(added, blank);
        EXPECT_EQ(m.library()->tree().folder(added)->name, QStringLiteral("Нова тека")) << "blank names keep the old one";
    }
    // The ends are trimmed before the name is stored. The blank names above are empty after
    // trimming, which is why they are refused.
    m.library()->renameFolder(added, QStringLiteral("  Вечір \n"));
    EXPECT_EQ(m.library()->tree().folder(added)->name, QStringLiteral("Вечір"));

    // G with its station moves to the top level, before e.
    m.library()->move(LibraryNode::ID::folder(folderID(QStringLiteral("G"))), std::nullopt, 2);
    // The top level was a, F, e, so index 2 puts G between F and e, and c travels along inside it.
    const QString withAdded = tree();
    EXPECT_TRUE(withAdded.startsWith(QStringLiteral("a F( b d"))) << withAdded.toStdString();
    EXPECT_TRUE(withAdded.endsWith(QStringLiteral(") G( c ) e"))) << withAdded.toStdString();

    m.navigation()->setSelection(SidebarItem::folderItem(folderID(QStringLiteral("F"))));
    // Deleting a folder keeps its content: the items move up into the folder's place in their
    // order. The top level a F G e becomes a b d Вечір G e.
    m.library()->deleteFolder(folderID(QStringLiteral("F")));
    const QString after = tree();
    EXPECT_TRUE(after.startsWith(QStringLiteral("a b d Вечір("))) << "F's items take its place, in order: " << after.toStdString();
    EXPECT_TRUE(after.endsWith(QStringLiteral(") G( c ) e"))) << after.toStdString();
    EXPECT_EQ(m.navigation()->selection(), SidebarItem(SidebarItem::favorites)) << "the deleted folder was selected";

    m.navigation()->setSelection(SidebarItem(SidebarItem::history));
    m.library()->deleteFolder(folderID(QStringLiteral("G")));
    EXPECT_EQ(m.navigation()->selection(), SidebarItem(SidebarItem::history)) << "another selection stays";

    settle();
    ASSERT_TRUE(QFile::exists(QDir(dataPath()).filePath(QStringLiteral("Library.json"))));
}

TEST_F(AppModelLibraryTest, AnEditOfAnUnknownFolderChangesNothingButStillSaves)
{
    AppModel &m = makeModel();
    m.library()->setTree(LibraryTrees::library(QStringLiteral("a F( b )")));
    // Lets the save caused by setTree() finish before the spy is attached, or its write would be
    // counted below.
    settle();
    QSignalSpy written(store.get(), &LibraryStore::fileWritten);
    m.library()->renameFolder(QUuid::createUuid(), QStringLiteral("x"));
    // A folder cannot go into itself, so this leaves the tree alone just like the unknown
    // identifier before it. Both calls ask for a save all the same.
    m.library()->move(LibraryNode::ID::folder(folderID(QStringLiteral("F"))), folderID(QStringLiteral("F")), 0);
    EXPECT_EQ(tree(), QStringLiteral("a F( b )"));
    settle();
    EXPECT_EQ(written.count(), 1) << "two saves within the quiet period write once";
}

TEST_F(AppModelLibraryTest, TheStarAddsAndRemovesAndAsksBeforeAnOwnStationGoes)
{
    AppModel &m = makeModel();
    const Station catalog = catalogStations.at(2);
    m.library()->toggleFavorite(catalog);
    EXPECT_EQ(tree(), QStringLiteral("fr.cafe"));
    EXPECT_TRUE(m.library()->tree().stations.isEmpty()) << "a catalog station keeps no record";
    m.library()->toggleFavorite(catalog);
    EXPECT_EQ(tree(), QString());

    const Station directory = world.first();
    m.library()->toggleFavorite(directory);
    // The star stored the station's record, so it can still be found once the search results it
    // came from are emptied.
    world.clear();
    EXPECT_EQ(m.library()->station(directory.id), directory) << "found after the world search's results are gone";

    Station own = makeStation(QStringLiteral("own:1"), QStringLiteral("Моя"), QStringLiteral("http://mine.example.com/"));
    m.library()->saveOwnStation(own, std::nullopt);
    const Library before = m.library()->tree();
    // An own station has its only record in the library, so the star does not remove it but hands
    // it to the navigation as a pending removal. The removal itself is the separate
    // removeFromLibrary() call below.
    m.library()->toggleFavorite(own);
    EXPECT_EQ(m.navigation()->pendingRemoval(), own);
    EXPECT_EQ(m.library()->tree(), before) << "nothing changes until the removal is confirmed";
    m.library()->removeFromLibrary(own);
    EXPECT_EQ(tree(), QStringLiteral("dir.one"));
    EXPECT_FALSE(m.library()->tree().stations.contains(own.id));
}

TEST_F(AppModelLibraryTest, AnEditedOwnStationStaysInPlaceAndShowsAsTheCurrentOne)
{
    AppModel &m = makeModel();
    m.library()->setTree(LibraryTrees::library(QStringLiteral("a F( b )")));
    Station own = makeStation(QStringLiteral("own:1"), QStringLiteral("Перша"), QStringLiteral("http://mine.example.com/"));
    m.library()->saveOwnStation(own, folderID(QStringLiteral("F")));
    EXPECT_EQ(tree(), QStringLiteral("a F( b own:1 )"));
    m.player()->setCurrentStation(own);

    own.name = QStringLiteral("Друга");
    // The identifier is the same, so this is an edit: the record is replaced where it stands, and
    // the player, which holds a copy of the station, has to get the new name as well.
    m.library()->saveOwnStation(own, std::nullopt);
    EXPECT_EQ(tree(), QStringLiteral("a F( b own:1 )")) << "the folder argument is ignored for a station already there";
    EXPECT_EQ(m.library()->tree().stations.value(own.id).name, QStringLiteral("Друга"));
    EXPECT_EQ(m.player()->currentStation()->name, QStringLiteral("Друга"));
}

TEST_F(AppModelLibraryTest, StoredRecordsKeepOnlyWebHomepagesAndLogos)
{
    AppModel &m = makeModel();
    Station station = makeStation(QStringLiteral("own:x"), QStringLiteral("X"), QStringLiteral("http://x.example.com/"));
    station.homepage = QUrl(QStringLiteral("file:///etc/passwd"));
    station.logo = QUrl(QStringLiteral("smb://server/share/logo.png"));
    Station web = makeStation(QStringLiteral("own:y"), QStringLiteral("Y"), QStringLiteral("http://y.example.com/"));
    // Capitals in the scheme must not cost a station its homepage.
    web.homepage = QUrl(QStringLiteral("HTTPS://y.example.com/"));
    web.logo = QUrl(QStringLiteral("http://y.example.com/logo.png"));
    m.library()->saveOwnStation(station);
    m.library()->saveOwnStation(web);
    EXPECT_EQ(m.library()->tree().stations.value(station.id).homepage, std::nullopt);
    EXPECT_EQ(m.library()->tree().stations.value(station.id).logo, std::nullopt);
    EXPECT_EQ(m.library()->tree().stations.value(web.id).homepage, web.homepage);
    EXPECT_EQ(m.library()->tree().stations.value(web.id).logo, web.logo);

    // A directory record is looked up, and dropped into the library, without its other addresses.
    world.first().homepage = QUrl(QStringLiteral("javascript:alert(1)"));
    world.first().logo = QUrl(QStringLiteral("file:///home/someone/secret.png"));
    // The search results are changed after the model was built, so the lookup has to clean the
    // record at the time it is asked. Only the two addresses are dropped; the station is still
    // found.
    const std::optional<Station> found = m.library()->station(world.first().id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->homepage, std::nullopt);
    EXPECT_EQ(found->logo, std::nullopt);
    EXPECT_EQ(found->name, world.first().name);
    EXPECT_TRUE(m.library()->drop({QStringLiteral("velumora-station:dir.one")}, std::nullopt, std::nullopt));
    EXPECT_EQ(m.library()->tree().stations.value(QStringLiteral("dir.one")).logo, std::nullopt);
}

TEST_F(AppModelLibraryTest, FavouritesAndMyStationsResolveInTreeOrder)
{
    AppModel &m = makeModel();
    m.library()->setTree(LibraryTrees::library(QStringLiteral("us.rock F( ua.promin gone ) fr.cafe")));
    EXPECT_EQ(ids(m.library()->favorites()), (QStringList{QStringLiteral("us.rock"), QStringLiteral("ua.promin"), QStringLiteral("fr.cafe")}))
        << "an identifier that resolves to nothing is skipped";
    // The featured stations come first, ua.promin and de.classic, the second of them although it
    // is no favourite. Then follow the favourites in tree order without those already listed,
    // us.rock and fr.cafe.
    EXPECT_EQ(ids(m.library()->myStations()), (QStringList{QStringLiteral("ua.promin"), QStringLiteral("de.classic"), QStringLiteral("us.rock"),
                                                QStringLiteral("fr.cafe")}))
        << "a featured favourite is listed once, in the featured part";
}

TEST_F(AppModelLibraryTest, SearchFindsFoldedTermsWithNameMatchesFirst)
{
    AppModel &m = makeModel();
    const struct {
        const char *query;
        QStringList expected;
    } cases[] = {
        {"", {"ua.promin", "ua.rock", "fr.cafe", "de.classic", "us.rock"}},
        {"  \t ", {"ua.promin", "ua.rock", "fr.cafe", "de.classic", "us.rock"}},
        // Named "Rock" first, in catalog order; then tagged rock only.
        {"rock", {"us.rock", "ua.rock", "de.classic"}},
        {"РОК", {"ua.rock", "de.classic", "us.rock"}},
        {"радіо", {"ua.promin", "ua.rock"}},
        {"промінь радіо", {"ua.promin"}},
        {"cafe", {"fr.cafe"}},
        {"CAFÉ jazz", {"fr.cafe"}},
        {"jazz", {"fr.cafe"}},
        {"Україна", {"ua.promin", "ua.rock"}},
        {"ukraine", {"ua.promin", "ua.rock"}},
        {"ua", {"ua.promin", "ua.rock"}},
        {"франція", {"fr.cafe"}},
        {"germany rock", {"de.classic"}},
        {"rock nowhere", {}},
    };
    // Every term has to match something, in any order: "germany rock" finds de.classic by country
    // and genre, while "rock nowhere" finds nothing. Case and accents are ignored, so cafe finds
    // Café Jazz, and country names work in both languages. A query of nothing but spaces counts as
    // empty and gives the whole catalog.
    for (const auto &c : cases) {
        m.navigation()->setSearchText(QString::fromUtf8(c.query));
        EXPECT_EQ(ids(m.library()->searchResults()), c.expected) << c.query;
    }
}

// Genre names are searched in the interface language: a switch of language is followed at once.
TEST_F(AppModelLibraryTest, SearchFollowsASwitchOfTheInterfaceLanguage)
{
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    AppModel &m = makeModel();
    QSignalSpy switched(&m, &AppModel::languageChanged);
    // The steps run on one model in this order. The last returns to English with the Ukrainian
    // word, to show that genre names from the language before are not kept.
    const struct {
        const char *language;
        const char *query;
        QStringList expected;
    } steps[] = {
        {"en", "classical", {"de.classic"}},
        {"en", "класика", {}},
        {"uk", "класика", {"de.classic"}},
        {"en", "класика", {}},
    };
    QString language = QStringLiteral("en");
    for (const auto &step : steps) {
        if (QString::fromLatin1(step.language) != language) {
            language = QString::fromLatin1(step.language);
            // Remembered before the switch, since the signal may come during install() or only
            // later from the event loop. Comparing with this count works for both.
            const qsizetype before = switched.count();
            ASSERT_TRUE(Localization::install(language));
            ASSERT_TRUE(QTest::qWaitFor([&] { return switched.count() > before; }, 2000));
        }
        m.navigation()->setSearchText(QString::fromUtf8(step.query));
        EXPECT_EQ(ids(m.library()->searchResults()), step.expected) << step.language << " " << step.query;
    }
    // The language holds for the whole process, and other tests expect Ukrainian texts.
    ASSERT_TRUE(Localization::install(QStringLiteral("uk")));
}

TEST_F(AppModelLibraryTest, TheSearchTextAnnouncesOnlyChanges)
{
    AppModel &m = makeModel();
    QSignalSpy changed(m.navigation(), &Navigation::searchTextChanged);
    m.navigation()->setSearchText(QStringLiteral("rock"));
    // Setting the same text again must stay silent, so two calls give one signal.
    m.navigation()->setSearchText(QStringLiteral("rock"));
    EXPECT_EQ(changed.count(), 1);
}
