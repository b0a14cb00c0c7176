/*
 * Drives the library model through its exchanges with files: playlists, another player's JSON
 * lists, backups, exported folders, chosen pictures and drag-and-drop items. The tests script a
 * prompter with the answers it will give (files, saveFile, answer), call the model, then compare
 * the tree, the files on disk and the recorded questions and alerts. Those two records grow with
 * every call, so a test either indexes into them or clears them before its next step. Expected
 * texts are Ukrainian, except where a test installs English first and puts Ukrainian back.
 */
#include "LibraryModelHarness.h"

#include "Support/QtPrinters.h"
#include "VelumoraCore/LibraryExchange/LibraryBackup.h"
#include "VelumoraCore/LibraryExchange/PlaylistFile.h"
#include "VelumoraCore/Localization.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <functional>
#include <ctime>

using LibraryTrees::folderID;

namespace {

// Encodes one flat 8 by 8 picture as PNG in memory, so that a test can put known bytes into the
// store or a backup and later compare the file on disk with them byte for byte.
QByteArray pngBytes(QColor colour)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill two calls with the same colour could
    // encode different bytes.
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The names of the top level's folders, in order.
QStringList topFolderNames(const Library &library)
{
    QStringList names;
    // Only the top level is walked. Stations lying there and folders inside other folders are left
    // out, while folders of equal name each give an entry of their own: "a F( G( ) ) F( )" gives
    // F, F.
    for (const LibraryNode &node : library.items)
        if (const LibraryFolder *folder = node.asFolder())
            names.append(folder->name);
    return names;
}

// An import is expected to put its new folder at the end of the top level, so only the last item
// is looked at. The result is null for an empty library and also when the last item is a station,
// hence the ASSERT_TRUE after most calls. It points into the library passed in and is good only
// until that library changes or goes.
const LibraryFolder *lastFolder(const Library &library)
{
    return library.items.isEmpty() ? nullptr : library.items.last().asFolder();
}

// Runs the test's body with the process in a time zone of its choosing.
class TimeZone {
public:
    // Both members are read before the body changes the variable. m_had is needed beside m_old
    // because qgetenv gives an empty array for an unset TZ as well as for one set to nothing, and
    // the destructor has to tell the two apart.
    explicit TimeZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; changing the environment alone need not reach
        // conversions that were already set up for the old zone.
        tzset();
    }
    // Puts TZ back just as it was. An unset variable is unset again rather than left empty, since
    // an empty TZ can be read as UTC where a missing one means the system's zone. Being a
    // destructor, it also runs when a failed ASSERT leaves the test early, so later tests keep
    // their zone.
    ~TimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, perhaps over one that was set in between.
    TimeZone(const TimeZone &) = delete;
    TimeZone &operator=(const TimeZone &) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

using AppModelExchangeTest = LibraryModelTest;

// --- playlists ---

TEST_F(AppModelExchangeTest, ThePlaylistChoiceOffersThePlaylistTypesAndImportsTheChosenFiles)
{
    AppModel &m = makeModel();
    // No files are queued in the prompter yet, which stands for a cancelled choice: the question
    // is still recorded, but the tree must stay empty.
    m.library()->importPlaylists();
    ASSERT_EQ(prompter->asked.size(), 1);
    EXPECT_EQ(prompter->asked.first().message,
              QStringLiteral("Оберіть плейлисти: M3U, PLS, ASX, XSPF або WPL. Кожен стане текою в улюблених."));
    // Only the patterns in brackets decide which files are offered, so the label in front of them
    // is left out of the comparison.
    EXPECT_TRUE(prompter->asked.first().filter.endsWith(QStringLiteral("(*.m3u *.m3u8 *.pls *.asx *.wax *.xspf *.wpl)")));
    EXPECT_TRUE(prompter->lastSeveral);
    EXPECT_TRUE(m.library()->tree().items.isEmpty()) << "a cancelled choice imports nothing";

    prompter->files = {fixture(QStringLiteral("Playlists/stations.pls"))};
    m.library()->importPlaylists();
    // The folder takes the file's name without its suffix: stations.pls gives stations.
    EXPECT_EQ(topFolderNames(m.library()->tree()), QStringList{QStringLiteral("stations")});
}

TEST_F(AppModelExchangeTest, TheFixturePlaylistsGiveTheirAlertsInOrder)
{
    AppModel &m = makeModel();
    // Eleven files, eight of which should give a folder and three nothing. Four of the eight share
    // the base name stations, so importing must keep folders of the same name side by side instead
    // of merging them.
    const QStringList names{QStringLiteral("extended.m3u"), QStringLiteral("error-page.m3u"), QStringLiteral("stations.pls"),
                            QStringLiteral("cyrillic-1251.m3u"), QStringLiteral("stations.asx"), QStringLiteral("stations.xspf"),
                            QStringLiteral("stations.wpl"), QStringLiteral("utf16.pls"), QStringLiteral("live.m3u8"),
                            QStringLiteral("plain.m3u"), QStringLiteral("missing.m3u")};
    QStringList files;
    for (const QString &name : names)
        files.append(fixture(QStringLiteral("Playlists/") + name));
    m.library()->importPlaylists(files);

    // Each file that gives a folder is counted and named, the others are listed after the success.
    const QStringList folders = topFolderNames(m.library()->tree());
    // The total is summed from the tree rather than written down, so the alert's number is held to
    // what was really added, whatever the fixtures contain. asFolder() can be used without a check
    // because the library started empty and a playlist's stations go inside its folder, never
    // beside it.
    qint64 count = 0;
    for (const LibraryNode &node : m.library()->tree().items)
        count += node.asFolder()->stationCount();
    QStringList failed;
    for (const QString &name : names) {
        // Matching by base name cannot tell the four stations files apart: if one of them gave
        // nothing, the name would still be found. The check of folders below closes that gap, as
        // it expects the name four times and in its places.
        const QString base = QFileInfo(name).completeBaseName();
        if (!folders.contains(base))
            failed.append(name);
    }
    // A live HLS list and an error page hold no station; neither does a file that is not there.
    EXPECT_EQ(folders, (QStringList{QStringLiteral("extended"), QStringLiteral("stations"), QStringLiteral("cyrillic-1251"),
                                    QStringLiteral("stations"), QStringLiteral("stations"), QStringLiteral("stations"),
                                    QStringLiteral("utf16"), QStringLiteral("plain")}));
    EXPECT_EQ(failed, (QStringList{QStringLiteral("error-page.m3u"), QStringLiteral("live.m3u8"), QStringLiteral("missing.m3u")}));
    // One import gives at most two alerts however many files it reads: first the success with the
    // total and the folders in file order, then a single list of the files that gave nothing, one
    // name to a line.
    EXPECT_EQ(prompter->alerts,
              (QList<Prompt>{shown(QStringLiteral("Додано станцій: %1").arg(count),
                                   QStringLiteral("Теки в улюблених: extended, stations, cyrillic-1251, stations, stations, stations, utf16, plain.")),
                             shown(QStringLiteral("У файлі немає станцій"), QStringLiteral("error-page.m3u\nlive.m3u8\nmissing.m3u"))}));
    EXPECT_EQ(m.navigation()->selection(), SidebarItem(SidebarItem::favorites));
}

TEST_F(AppModelExchangeTest, AReadableAndAnUnreadableFileGiveOneFolderAndBothAlerts)
{
    AppModel &m = makeModel();
    writeFile(outside(QStringLiteral("Мої станції.m3u")),
              "#EXTM3U\n#EXTINF:-1,One\nhttp://one.example.com/a\n#EXTINF:-1,Two\nhttp://two.example.com/b\n");
    // A folder under a playlist's name cannot be read as a file, whoever runs the test.
    const QString unreadable = outside(QStringLiteral("locked.pls"));
    ASSERT_TRUE(QDir().mkpath(unreadable));

    m.library()->importPlaylists({outside(QStringLiteral("Мої станції.m3u")), unreadable});
    EXPECT_EQ(topFolderNames(m.library()->tree()), QStringList{QStringLiteral("Мої станції")});
    // The file that cannot be read does not stop the other one, and it is reported with the same
    // words as a file without stations. Alerts name files without their folders.
    EXPECT_EQ(prompter->alerts, (QList<Prompt>{shown(QStringLiteral("Додано станцій: 2"), QStringLiteral("Теки в улюблених: Мої станції.")),
                                               shown(QStringLiteral("У файлі немає станцій"), QStringLiteral("locked.pls"))}));
}

TEST_F(AppModelExchangeTest, TheCountHoldsOnlyStationsReallyAddedAndAllDuplicatesSayNothingWasAdded)
{
    AppModel &m = makeModel();
    // Two catalog streams, one of them a favourite already, and one new station.
    const QString path = outside(QStringLiteral("mix.m3u"));
    writeFile(path, "#EXTM3U\n#EXTINF:-1,Promin\nhttps://promin.example.ua/live\n#EXTINF:-1,New One\nhttp://new.example.com/a\n");
    const QString catalogOnly = outside(QStringLiteral("mix.pls"));
    writeFile(catalogOnly, "[playlist]\nFile1=https://promin.example.ua/live\nFile2=http://cafe.example.fr/live\n");
    // The star puts ua.promin into the library before the import. Of the two entries in mix.m3u
    // one is therefore held already, which leaves a count of 1 and a single item in the new
    // folder.
    m.library()->toggleFavorite(catalogStations.at(0));

    m.library()->importPlaylists({path});
    ASSERT_EQ(prompter->alerts.size(), 1);
    EXPECT_EQ(prompter->alerts.at(0), shown(QStringLiteral("Додано станцій: 1"), QStringLiteral("Теки в улюблених: mix.")))
        << "the catalog station was in the library already";
    const LibraryFolder *first = lastFolder(m.library()->tree());
    ASSERT_TRUE(first);
    ASSERT_EQ(first->items.size(), 1);
    // A folder holds identifiers, not records. For a stream the catalog does not know, the import
    // makes an own identifier that Library::isOwn recognises, and keeps the record apart, in
    // stations, under that identifier.
    const QString newID = *first->items.first().asStation();
    EXPECT_TRUE(Library::isOwn(newID));
    EXPECT_TRUE(m.library()->tree().stations.contains(newID));

    // With fr.cafe starred as well, both streams of mix.pls are held. The count would be 0, and
    // the alert then changes its wording instead of showing that number.
    m.library()->toggleFavorite(catalogStations.at(2));
    // Every station of this one is held already: the empty folder still comes.
    const Library before = m.library()->tree();
    m.library()->importPlaylists({catalogOnly});
    ASSERT_EQ(prompter->alerts.size(), 2);
    EXPECT_EQ(prompter->alerts.at(1), shown(QStringLiteral("Нових станцій не додано"), QStringLiteral("Усі ці станції вже є в улюблених.")));
    // The copy was taken after the second star, so the one item more can only be the new folder.
    EXPECT_EQ(m.library()->tree().items.size(), before.items.size() + 1);
    const LibraryFolder *second = lastFolder(m.library()->tree());
    ASSERT_TRUE(second);
    // mix.m3u gave a folder of this name already. The second import adds another one beside it and
    // does not fill or reuse the first.
    EXPECT_EQ(second->name, QStringLiteral("mix"));
    EXPECT_TRUE(second->items.isEmpty());
    EXPECT_EQ(m.library()->tree().stations, before.stations);
}

// The user's own stations are known by their streams, however the address is spelled: a second
// import of the same files adds nothing and says so.
TEST_F(AppModelExchangeTest, ASecondImportOfTheSameFilesFindsTheOwnStationsByTheirStreams)
{
    // One way of importing that is run twice on the same model. import gets the round, 0 or 1, so
    // that it can write a differently spelled file the second time. addedInformative is the second
    // text of the first round's alert; the alert of the second round is the same for both cases.
    struct Case {
        const char *name;
        std::function<void(AppModel &, int)> import;
        QString addedInformative;
    };
    const QList<Case> cases = {
        {"playlist",
         [this](AppModel &m, int round) {
             // The round is part of the file's name, own0.m3u and then own1.m3u, which is why the
             // first alert is expected to name the folder own0.
             const QString path = outside(QStringLiteral("own%1.m3u").arg(round));
             // The second file spells the same streams otherwise: capitals, the default port, another scheme.
             writeFile(path, round == 0 ? "#EXTM3U\n#EXTINF:-1,One\nhttp://one.example.com/a\n#EXTINF:-1,Two\nhttp://two.example.com:8000/b\n"
                                        : "#EXTM3U\n#EXTINF:-1,Один\nHTTP://ONE.example.com:80/a\n#EXTINF:-1,Two\nicy://two.example.com:8000/b\n");
             m.library()->importPlaylists({path});
         },
         QStringLiteral("Теки в улюблених: own0.")},
        {"other player",
         [](AppModel &m, int) {
             // The same two fixtures are read in both rounds, so the round is not needed here.
             m.library()->importBlarevonMac({fixture(QStringLiteral("BlarevonMac/user_library.json")), fixture(QStringLiteral("BlarevonMac/favorites.json"))});
         },
         QStringLiteral("Вони в теці «BlarevonMac». Станції, що вже є в каталозі, взято з нього.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppModel &m = makeModel();
        // The prompter belongs to the fixture and outlasts the model of one case. Two alerts are
        // left over from the first case, and the size of 1 expected below would fail without the
        // clearing.
        prompter->alerts.clear();
        c.import(m, 0);
        ASSERT_EQ(prompter->alerts.size(), 1);
        EXPECT_TRUE(prompter->alerts.at(0).message.startsWith(QStringLiteral("Додано станцій: ")));
        EXPECT_EQ(prompter->alerts.at(0).informative, c.addedInformative);
        // A copy rather than a reference, because the second import changes the tree and the two
        // states are compared afterwards.
        const Library first = m.library()->tree();
        ASSERT_FALSE(first.stations.isEmpty());

        c.import(m, 1);
        ASSERT_EQ(prompter->alerts.size(), 2);
        EXPECT_EQ(prompter->alerts.at(1), shown(QStringLiteral("Нових станцій не додано"), QStringLiteral("Усі ці станції вже є в улюблених.")));
        // Both key lists are sorted so that the comparison rests on the identifiers alone and not
        // on the order in which the container gives them out.
        QStringList held = m.library()->tree().stations.keys();
        QStringList before = first.stations.keys();
        held.sort();
        before.sort();
        EXPECT_EQ(held, before) << "no own station is held twice";
        // The second playlist calls its first stream Один where the first one said One. Equal
        // records therefore also show that importing a stream again does not rename the station
        // the user holds.
        EXPECT_TRUE(m.library()->tree().stations == first.stations) << "none is changed";
        EXPECT_EQ(m.library()->tree().items.size(), first.items.size() + 1);
        const LibraryFolder *second = lastFolder(m.library()->tree());
        ASSERT_TRUE(second);
        EXPECT_EQ(second->stationCount(), 0);
    }
}

TEST_F(AppModelExchangeTest, AStreamOfTheCatalogBecomesAReferenceWithoutARecord)
{
    AppModel &m = makeModel();
    const QString path = outside(QStringLiteral("catalog.pls"));
    writeFile(path, "[playlist]\nFile1=http://cafe.example.fr/live\nTitle1=Some Cafe\n");
    m.library()->importPlaylists({path});
    // In this notation a station is its identifier and a folder is its name with its items in
    // brackets; LibraryTrees::library reads the same notation when a test sets up a tree. The
    // title Some Cafe from the file leaves no trace, because the address alone decided that the
    // entry is the catalog's fr.cafe.
    EXPECT_EQ(tree(), QStringLiteral("catalog( fr.cafe )"));
    EXPECT_TRUE(m.library()->tree().stations.isEmpty());
}

// --- the other player ---

TEST_F(AppModelExchangeTest, TheOtherPlayersFilesBecomeOneFolder)
{
    // Added before makeModel(), so that the model is built with a catalog that has them. Streams
    // in the fixtures that lead to these addresses should then become references to cat.one and
    // cat.two instead of own stations.
    catalogStations.append(makeStation(QStringLiteral("cat.one"), QStringLiteral("Catalog One"), QStringLiteral("https://one.example.com/live")));
    catalogStations.append(makeStation(QStringLiteral("cat.two"), QStringLiteral("Catalog Two"), QStringLiteral("http://two.example.com/stream")));
    AppModel &m = makeModel();
    m.library()->importBlarevonMac();
    ASSERT_EQ(prompter->asked.size(), 1);
    EXPECT_TRUE(prompter->asked.first().filter.contains(QStringLiteral("user_library.json favorites.json")));
    EXPECT_TRUE(m.library()->tree().items.isEmpty());

    // other.json is never written. A file that is not there, next to two good ones, must neither
    // stop the import nor bring an alert of its own, as the single alert below shows.
    prompter->files = {fixture(QStringLiteral("BlarevonMac/user_library.json")), fixture(QStringLiteral("BlarevonMac/favorites.json")),
                       outside(QStringLiteral("other.json"))};
    m.library()->importBlarevonMac();
    ASSERT_EQ(topFolderNames(m.library()->tree()), QStringList{QStringLiteral("BlarevonMac")});
    const qint64 count = lastFolder(m.library()->tree())->stationCount();
    EXPECT_GT(count, 0);
    EXPECT_EQ(prompter->alerts, QList<Prompt>{shown(QStringLiteral("Додано станцій: %1").arg(count),
                                                    QStringLiteral("Вони в теці «BlarevonMac». Станції, що вже є в каталозі, взято з нього."))});
    EXPECT_EQ(m.navigation()->selection(), SidebarItem(SidebarItem::favorites));
    // Both addresses may be missing, but one that is stored has to be a web address. QUrl gives
    // the scheme in lower case, so a file that writes HTTPS passes too.
    for (const Station &record : m.library()->tree().stations) {
        EXPECT_TRUE(!record.homepage || record.homepage->scheme().startsWith(QLatin1String("http"))) << record.name.toStdString();
        EXPECT_TRUE(!record.logo || record.logo->scheme().startsWith(QLatin1String("http"))) << record.name.toStdString();
    }


    // Into a library that holds the catalog's stations already, those are not counted again.
    const QStringList everything = m.library()->tree().stationIDs();
    const qint64 held = everything.count(QStringLiteral("cat.one")) + everything.count(QStringLiteral("cat.two"));
    // With held at 0 the last check would only repeat the first count and show nothing about
    // stations that are in the library already.
    ASSERT_GT(held, 0);
    AppModel &other = makeModel();
    other.library()->setTree(LibraryTrees::library(QStringLiteral("cat.one cat.two")));
    prompter->alerts.clear();
    other.library()->importBlarevonMac(prompter->files);
    ASSERT_EQ(prompter->alerts.size(), 1);
    // The second library starts with cat.one and cat.two, so the same files add only the rest. If
    // the first import had counted 7 stations and 2 of them were the catalog's, this one would
    // have to say 5.
    EXPECT_EQ(prompter->alerts.first().message, QStringLiteral("Додано станцій: %1").arg(count - held));
}

TEST_F(AppModelExchangeTest, BrokenOrMissingFilesOfTheOtherPlayerAreReported)
{
    AppModel &m = makeModel();
    const QString broken = outside(QStringLiteral("favorites.json"));
    // Well-formed JSON, but an object where the reader expects a list. That counts as a failed
    // read and shows the reader's error, while the file missing further down merely counts as a
    // player without stations.
    writeFile(broken, "{\"not\": \"a list\"}");
    m.library()->importBlarevonMac({broken});
    ASSERT_EQ(prompter->alerts.size(), 1);
    EXPECT_EQ(prompter->alerts.at(0).message, QStringLiteral("Не вдалося прочитати бібліотеку BlarevonMac"));
    EXPECT_FALSE(prompter->alerts.at(0).informative.isEmpty()) << "the reader's error text";

    m.library()->importBlarevonMac({outside(QStringLiteral("user_library.json"))});
    EXPECT_EQ(prompter->alerts.at(1), shown(QStringLiteral("У BlarevonMac немає станцій")));
    EXPECT_TRUE(m.library()->tree().items.isEmpty());
}

// --- backup ---

TEST_F(AppModelExchangeTest, ABackupRoundTripRestoresTheTreeAndPicturesAndDeletesOrphans)
{
    AppModel &m = makeModel();
    Station own = makeStation(QStringLiteral("own:1"), QStringLiteral("Моя"), QStringLiteral("http://mine.example.com/"));
    // The tree has a station at the top, one in a folder and an empty folder inside that folder,
    // so a restore that loses empty folders or flattens the levels would show. The own station
    // joins F in the next step, and its record can come back only from the backup.
    m.library()->setTree(LibraryTrees::library(QStringLiteral("ua.promin F( fr.cafe G( ) )")));
    m.library()->saveOwnStation(own, folderID(QStringLiteral("F")));
    const QByteArray red = pngBytes(Qt::red);
    // The store answers with the name it filed the picture under, or with nothing if it could not
    // keep it. The test goes on with that answer, not with the name it asked for.
    const auto kept = store->storeArtwork(red, QStringLiteral("kept.png"));
    ASSERT_TRUE(kept);
    // An own station and a catalog station name the same picture, so the backup also has to cope
    // with one file that is used twice.
    m.library()->update([&](Library &library) {
        library.artwork.insert(own.id, *kept);
        library.artwork.insert(QStringLiteral("fr.cafe"), *kept);
    });
    const Library saved = m.library()->tree();

    const QString path = outside(QStringLiteral("backup.json"));
    prompter->saveFile = path;
    m.library()->saveBackup();
    ASSERT_TRUE(prompter->alerts.isEmpty()) << "success shows nothing";
    ASSERT_EQ(prompter->asked.first().filter, QStringLiteral("JSON (*.json)"));

    // Changed afterwards: another picture that only the new library names, the old one gone.
    QFile::remove(artworkFile(*kept));
    m.library()->update([&](Library &library) {
        library = LibraryTrees::library(QStringLiteral("us.rock"));
        library.artwork.insert(QStringLiteral("us.rock"), QStringLiteral("orphan.png"));
    });
    ASSERT_TRUE(store->storeArtwork(pngBytes(Qt::blue), QStringLiteral("orphan.png")));
    // Anything but Favorites would do here: the move to Favorites after the restore could not be
    // seen otherwise.
    m.navigation()->setSelection(SidebarItem(SidebarItem::home));

    prompter->files = {path};
    // The first attempt chooses the backup but declines to replace the library. Nothing may have
    // happened by then: the tree stays, the orphan's file stays, and the deleted picture is not
    // written back.
    prompter->answer = false;
    m.library()->restoreBackup();
    EXPECT_EQ(tree(), QStringLiteral("us.rock")) << "cancelled";
    EXPECT_TRUE(QFile::exists(artworkFile(QStringLiteral("orphan.png"))));
    EXPECT_FALSE(QFile::exists(artworkFile(*kept)));

    prompter->answer = true;
    m.library()->restoreBackup();
    // The confirmation comes after the choice of file, so it is the newest question.
    const Prompt question = prompter->asked.last();
    EXPECT_EQ(question.kind, Prompt::confirm);
    EXPECT_EQ(question.message, QStringLiteral("Замінити улюблені резервною копією?"));
    EXPECT_TRUE(question.informative.startsWith(QStringLiteral("Теки й станції з копії від "))) << question.informative.toStdString();
    // A confirmation carries its button texts in the prompt's filter field, the accepting one
    // first.
    EXPECT_EQ(question.filter, QStringLiteral("Замінити|Скасувати"));
    EXPECT_EQ(m.library()->tree().items, saved.items);
    EXPECT_EQ(m.library()->tree().stations, saved.stations);
    EXPECT_EQ(m.library()->tree().artwork, saved.artwork);
    // The file was deleted before the restore, so these bytes can only come from the backup, which
    // carries the pictures themselves and not just their names.
    EXPECT_EQ(readFile(artworkFile(*kept)), red) << "the picture comes back under its own name";
    EXPECT_FALSE(QFile::exists(artworkFile(QStringLiteral("orphan.png")))) << "only the replaced library named it";
    EXPECT_EQ(m.navigation()->selection(), SidebarItem(SidebarItem::favorites));
    EXPECT_TRUE(prompter->alerts.isEmpty());
}

TEST_F(AppModelExchangeTest, TheBackupIsNamedAfterTheListenersOwnDay)
{
    AppModel &m = makeModel();
    const struct {
        const char *zone;
        QString expected;
    } cases[] = {
        // 12:00 UTC on the first of March is already the second in Kiribati, still the first in Hawaii.
        {"Pacific/Kiritimati", QStringLiteral("Velumora — резервна копія 2026-03-02.json")},
        {"Pacific/Honolulu", QStringLiteral("Velumora — резервна копія 2026-03-01.json")},
    };
    // Kiritimati is 14 hours ahead of UTC, so noon becomes 02:00 on 2 March; Honolulu is 10 hours
    // behind, which makes it 02:00 on 1 March. A name built from the UTC date would fail in the
    // first zone, and the second shows that the day is not simply moved on.
    for (const auto &c : cases) {
        // Declared inside the loop, so the old zone is restored at the end of every round, before
        // the next one is set.
        const TimeZone zone(c.zone);
        prompter->asked.clear();
        m.library()->saveBackup();
        ASSERT_EQ(prompter->asked.size(), 1);
        EXPECT_EQ(prompter->asked.first().message, c.expected) << c.zone;
    }
}

TEST_F(AppModelExchangeTest, AFailedWriteShowsItsErrorAndLeavesNothing)
{
    AppModel &m = makeModel();
    m.library()->toggleFavorite(catalogStations.at(0));
    // The parent folder does not exist, so the file cannot be opened for writing. Unlike a
    // write-protected folder, this fails for every user, an administrator included.
    prompter->saveFile = outside(QStringLiteral("no such folder/backup.json"));
    m.library()->saveBackup();
    ASSERT_EQ(prompter->alerts.size(), 1);
    EXPECT_EQ(prompter->alerts.at(0).message, QStringLiteral("Не вдалося зберегти файл"));
    EXPECT_FALSE(prompter->alerts.at(0).informative.isEmpty());

    prompter->saveFile = outside(QStringLiteral("no such folder/list.m3u"));
    m.library()->exportStations(m.library()->favorites(), QStringLiteral("Улюблені Velumora"));
    ASSERT_EQ(prompter->alerts.size(), 2);
    EXPECT_EQ(prompter->alerts.at(1).message, QStringLiteral("Не вдалося зберегти файл"));
    // Counts back two from the end because the save question is no longer the newest entry once
    // the failed write has been reported.
    EXPECT_EQ(prompter->asked.at(prompter->asked.size() - 2).message, QStringLiteral("Улюблені Velumora.m3u"));
}

TEST_F(AppModelExchangeTest, WhatIsNoBackupIsRefusedByName)
{
    AppModel &m = makeModel();
    // Gives the library some content; if a refused file replaced it with an empty one, the
    // comparison with before would notice.
    m.library()->toggleFavorite(catalogStations.at(0));
    const Library before = m.library()->tree();
    writeFile(outside(QStringLiteral("text.json")), "not json");
    writeFile(outside(QStringLiteral("other.json")), R"({"format": "something-else", "version": 1})");
    const QString large = outside(QStringLiteral("large.json"));
    {
        // The inner block closes the file before the model comes to read it.
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sparse: larger than any backup, without writing the bytes.
        ASSERT_TRUE(file.resize(LibraryBackup::maximumSize + 1));
    }
    // Four different reasons lead to one alert: no JSON at all, JSON with another format name, one
    // byte over the size limit, and no file. The alert gives just the file's name, without its
    // folder.
    for (const QString &name : {QStringLiteral("text.json"), QStringLiteral("other.json"), QStringLiteral("large.json"),
                                QStringLiteral("missing.json")}) {
        prompter->alerts.clear();
        prompter->files = {outside(name)};
        m.library()->restoreBackup();
        EXPECT_EQ(prompter->alerts, QList<Prompt>{shown(QStringLiteral("Це не резервна копія Velumora"), name)});
        EXPECT_EQ(m.library()->tree(), before);
    }
}

TEST_F(AppModelExchangeTest, AHostileBackupWritesNothingOutsideTheArtworkFolder)
{
    AppModel &m = makeModel();
    // Four stations name four pictures: one climbs out with "..", one is an absolute path, one
    // starts inside Artwork and climbs out from there, and one is a plain file name. Only the last
    // may survive.
    Library library = LibraryTrees::library(QStringLiteral("ua.promin fr.cafe us.rock de.classic"));
    library.artwork.insert(QStringLiteral("ua.promin"), QStringLiteral("../escape.png"));
    library.artwork.insert(QStringLiteral("fr.cafe"), outside(QStringLiteral("absolute.png")));
    library.artwork.insert(QStringLiteral("us.rock"), QStringLiteral("Artwork/../../nested.png"));
    library.artwork.insert(QStringLiteral("de.classic"), QStringLiteral("fine.png"));
    const QString picture = QString::fromLatin1(pngBytes(Qt::green).toBase64());
    // The same names come again as keys of the picture data, since a restore has to judge them
    // both when it writes files and when it takes over the library's entries. The name with a
    // backslash belongs to no station and stands for systems where that character separates
    // folders.
    QJsonObject artwork{
        {QStringLiteral("../escape.png"), picture},
        {outside(QStringLiteral("absolute.png")), picture},
        {QStringLiteral("Artwork/../../nested.png"), picture},
        {QStringLiteral("..\\windows.png"), picture},
        {QStringLiteral("fine.png"), picture},
    };
    // Everything except the names is valid, so the restore gets as far as the pictures instead of
    // being refused as no backup.
    const QJsonObject backup{
        {QStringLiteral("format"), QStringLiteral("velumora-library-backup")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("created"), QStringLiteral("2026-02-01T10:00:00Z")},
        {QStringLiteral("library"), library.toJson()},
        {QStringLiteral("artwork"), artwork},
    };
    const QString path = outside(QStringLiteral("hostile.json"));
    writeFile(path, QJsonDocument(backup).toJson());
    prompter->files = {path};
    m.library()->restoreBackup();

    // A bad picture name does not make the restore fail: the stations all arrive and only the
    // entries that cannot be used are missing.
    EXPECT_TRUE(prompter->alerts.isEmpty());
    EXPECT_EQ(tree(), QStringLiteral("ua.promin fr.cafe us.rock de.classic"));
    EXPECT_EQ(m.library()->tree().artwork, (QHash<QString, QString>{{QStringLiteral("de.classic"), QStringLiteral("fine.png")}}))
        << "entries that name no plain picture are dropped";
    // The library is saved with a delay; its file has to be on disk before the list of files is
    // taken.
    settle();
    // The list reaches beyond the data folder, as hostile.json shows, so the absolute path, which
    // points right beside that file, would appear here if it had been written.
    EXPECT_EQ(allFiles(), (QStringList{QStringLiteral("data/Artwork/fine.png"), QStringLiteral("data/Library.json"),
                                       QStringLiteral("hostile.json")}));
}

// --- export and pictures ---

TEST_F(AppModelExchangeTest, AFolderExportsTheStationsOfItsWholeSubtreeDepthFirst)
{
    AppModel &m = makeModel();
    m.library()->setTree(LibraryTrees::library(QStringLiteral("us.rock F( ua.promin G( fr.cafe gone ) dir.one ) de.classic")));
    m.library()->exportFolder(QUuid::createUuid());
    EXPECT_TRUE(prompter->asked.isEmpty()) << "no folder, no question";

    const QString path = outside(QStringLiteral("F.m3u"));
    prompter->saveFile = path;
    m.library()->exportFolder(folderID(QStringLiteral("F")));
    ASSERT_EQ(prompter->asked.size(), 1);
    EXPECT_EQ(prompter->asked.first().message, QStringLiteral("F.m3u"));
    // For a save question the prompt's informative field carries the file suffix.
    EXPECT_EQ(prompter->asked.first().informative, QStringLiteral("m3u"));
    // The file is read back with the program's own playlist reader, so the check rests on the
    // entries and not on the exact layout of the text.
    const QList<PlaylistEntry> entries = Playlist::entries(QString::fromUtf8(readFile(path)));
    QStringList titles;
    for (const PlaylistEntry &entry : entries)
        titles.append(entry.title.value_or(QString()));
    // Depth first means that G is opened where it stands: ua.promin, then fr.cafe from G, then
    // dir.one. us.rock and de.classic lie outside F and must not appear.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Радіо Промінь"), QStringLiteral("Café Jazz"), QStringLiteral("Directory One")}))
        << "the station that resolves to nothing is left out";
    EXPECT_TRUE(prompter->alerts.isEmpty());
}

TEST_F(AppModelExchangeTest, AChosenImageBecomesTheStationsPicture)
{
    AppModel &m = makeModel();
    const Station station = catalogStations.at(2);
    writeFile(outside(QStringLiteral("picture.png")), pngBytes(Qt::red));
    // The suffix promises a picture but the content is text, so a check of the name alone would
    // let it through.
    writeFile(outside(QStringLiteral("fake.png")), "no image");

    prompter->files = {outside(QStringLiteral("fake.png"))};
    m.library()->chooseArtwork(station);
    EXPECT_EQ(prompter->asked.first().message, QStringLiteral("Оберіть зображення для «Café Jazz»."));
    EXPECT_TRUE(m.library()->tree().items.isEmpty()) << "a file that is no image changes nothing";
    EXPECT_TRUE(prompter->alerts.isEmpty());

    prompter->files = {outside(QStringLiteral("picture.png"))};
    m.library()->chooseArtwork(station);
    // The station was not in the library; giving it a picture brings it in.
    EXPECT_EQ(tree(), QStringLiteral("fr.cafe"));
    // The 8 by 8 source comes out at 512 by 512, the size the model brings a chosen picture to.
    EXPECT_EQ(m.library()->artwork(station).size(), QSize(512, 512));
}

// --- drop ---

TEST_F(AppModelExchangeTest, DropsCarryStationsAndFoldersToTheirPlaces)
{
    const QString F = LibraryFolder::uuidText(folderID(QStringLiteral("F")));
    const QString G = LibraryFolder::uuidText(folderID(QStringLiteral("G")));
    const struct {
        const char *title;
        QStringList items;
        // No value stands for the top level. In the rows that move G, the identifier is given in
        // lower case to show that its case does not matter, while the last but one row shows that
        // the case of the prefix does.
        std::optional<QString> folder;
        // Where the first item goes; the following ones count on from there, and without a value
        // each is put at the end. In the first row ua.rock goes to 2, junk uses up 3 and fr.cafe
        // goes to 4, giving a b ua.rock c fr.cafe d e. If junk took no position, fr.cafe would
        // land before c.
        std::optional<qint64> index;
        // True as soon as one item is recognised, even if it changes nothing: F dropped into its
        // own subfolder G is refused by the tree and still counts. False when no item can be
        // resolved, an empty list included.
        bool result;
        QString tree;
    } cases[] = {
        {"a skipped item still takes its position",
         {QStringLiteral("velumora-station:ua.rock"), QStringLiteral("junk"), QStringLiteral("velumora-station:fr.cafe")},
         std::nullopt, 2, true, QStringLiteral("a b ua.rock c fr.cafe d e F( G( ) ) x")},
        {"a station of the tree moves", {QStringLiteral("velumora-station:e")}, std::nullopt, 1, true,
         QStringLiteral("a e b c d F( G( ) ) x")},
        {"no index puts each at the end", {QStringLiteral("velumora-station:a"), QStringLiteral("velumora-station:ua.rock")},
         QStringLiteral("F"), std::nullopt, true, QStringLiteral("b c d e F( G( ) a ua.rock ) x")},
        {"a folder into its own subfolder does nothing, yet counts", {QStringLiteral("velumora-folder:") + F}, QStringLiteral("G"), 0,
         true, QStringLiteral("a b c d e F( G( ) ) x")},
        {"a folder moves", {QStringLiteral("velumora-folder:") + G.toLower()}, std::nullopt, 0, true,
         QStringLiteral("G( ) a b c d e F( ) x")},
        {"unknown identifiers are skipped",
         {QStringLiteral("velumora-station:nowhere"), QStringLiteral("velumora-folder:") + LibraryFolder::uuidText(QUuid::createUuid()),
          QStringLiteral("velumora-folder:not-a-uuid"), QStringLiteral("plain text"), QStringLiteral("Velumora-Station:a")},
         std::nullopt, 0, false, QStringLiteral("a b c d e F( G( ) ) x")},
        {"nothing at all", {}, std::nullopt, std::nullopt, false, QStringLiteral("a b c d e F( G( ) ) x")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        makeModel();
        model->library()->setTree(LibraryTrees::library(QStringLiteral("a b c d e F( G( ) ) x")));
        const std::optional<QUuid> folder = c.folder ? std::optional<QUuid>(folderID(*c.folder)) : std::nullopt;
        EXPECT_EQ(model->library()->drop(c.items, folder, c.index), c.result);
        EXPECT_EQ(tree(), c.tree);
    }
}

TEST_F(AppModelExchangeTest, ADirectoryStationDroppedIntoACollapsedFolderIsStoredAndTheFolderOpens)
{
    // Written before makeModel(), so that the model starts with F collapsed and the drop has
    // something to open.
    settings.write({{QStringLiteral("collapsedFolders"), QJsonArray{LibraryFolder::uuidText(folderID(QStringLiteral("F")))}}});
    AppModel &m = makeModel();
    m.library()->setTree(LibraryTrees::library(QStringLiteral("a F( b c )")));
    m.navigation()->setSelection(SidebarItem(SidebarItem::worldSearch));
    EXPECT_TRUE(m.library()->drop({QStringLiteral("velumora-station:dir.one")}, folderID(QStringLiteral("F")), 1));
    EXPECT_EQ(tree(), QStringLiteral("a F( b dir.one c )"));
    // The catalog does not have dir.one, so the drop has to store its record; the identifier alone
    // would resolve to nothing once the search results are gone.
    EXPECT_EQ(m.library()->tree().stations.value(QStringLiteral("dir.one")), world.first());
    EXPECT_TRUE(m.navigation()->collapsedFolders().isEmpty());
    EXPECT_EQ(m.navigation()->selection(), SidebarItem(SidebarItem::worldSearch)) << "the selection stays";

    // A refused drop leaves the folders as they are.
    m.navigation()->setCollapsedFolders({folderID(QStringLiteral("F"))});
    EXPECT_FALSE(m.library()->drop({QStringLiteral("junk")}, folderID(QStringLiteral("F")), 0));
    EXPECT_EQ(m.navigation()->collapsedFolders(), QSet<QUuid>{folderID(QStringLiteral("F"))});
}

TEST_F(AppModelExchangeTest, InEnglishTheMessagesKeepTheirNumbersAndNames)
{
    // The language holds for the whole process. It is set before the model is built and put back
    // before the checks, which can wait because the prompter has recorded finished texts.
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    AppModel &m = makeModel();
    writeFile(outside(QStringLiteral("Evening.m3u")), "#EXTM3U\n#EXTINF:-1,One\nhttp://one.example.com/a\n");
    m.library()->importPlaylists({outside(QStringLiteral("Evening.m3u")), outside(QStringLiteral("gone.pls"))});
    prompter->files = {outside(QStringLiteral("Evening.m3u"))};
    m.library()->restoreBackup();
    // No file to save to means a cancelled save; only the suggested name is wanted here.
    prompter->saveFile = std::nullopt;
    m.library()->saveBackup();
    const QString suggested = prompter->asked.last().message;
    Localization::install(QStringLiteral("uk"));

    EXPECT_EQ(prompter->alerts, (QList<Prompt>{shown(QStringLiteral("Stations added: 1"), QStringLiteral("Folders in Favorites: Evening.")),
                                               shown(QStringLiteral("The file has no stations"), QStringLiteral("gone.pls")),
                                               shown(QStringLiteral("This is not a Velumora backup"), QStringLiteral("Evening.m3u"))}));
    EXPECT_EQ(suggested, QStringLiteral("Velumora — backup %1.json").arg(now.toLocalTime().date().toString(Qt::ISODate)));
}
