// Where the user's library meets the outside: playlist files and the other player's library
// imported as folders, folders and favourites exported as M3U, the backup file with its pictures,
// a station picture from an image file, and the one drop action behind every library view.

#include "Velumora/Model/Parts/StationLibrary.h"

#include "Velumora/Model/LibraryStore.h"
#include "VelumoraCore/LibraryExchange/LibraryBackup.h"
#include "VelumoraCore/LibraryExchange/LibraryImporter.h"
#include "VelumoraCore/LibraryExchange/PlaylistFile.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/StreamKey.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QSaveFile>

namespace {

// The drag side has to write these prefixes exactly as they stand: drop() tests for them with
// startsWith and takes the rest of the text as the identifier. Neither is the beginning of the
// other, so the order of the two tests does not matter.
const QString stationPrefix = QStringLiteral("velumora-station:");
const QString folderPrefix = QStringLiteral("velumora-folder:");
const QString blarevonMacName = QStringLiteral("BlarevonMac");
// Compared with the picked file's name exactly, letter case included; importBlarevonMac(files)
// uses the name to tell which of its two inputs a file is.
const QString blarevonMacLibraryFile = QStringLiteral("user_library.json");
const QString blarevonMacFavoritesFile = QStringLiteral("favorites.json");

// The texts keep the placeholders of their keys: "%lld" for a number, "%@" for a text.
QString filled(const char *key, const QString &value)
{
    // The key is itself a text with the placeholder, so a translation has to carry "%@" too;
    // without it the value would be missing from the message, with no error.
    return Localization::text(key).replace(QLatin1String("%@"), value);
}
QString counted(const char *key, qint64 number)
{
    return Localization::text(key).replace(QLatin1String("%lld"), QString::number(number));
}

// A file's bytes; none when it cannot be read.
std::optional<QByteArray> readFile(const QString &path, qint64 limit = -1)
{
    // An empty file gives empty bytes, not none; none stands for a file that cannot be opened or
    // read, or is over the limit. A negative limit switches the size check off.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (limit >= 0 && file.size() > limit)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own: after a read error it returns what it got so
    // far, so the file's error state is what tells a broken read from a short file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Writes the whole file or nothing; the error text of a failure, none on success.
std::optional<QString> writeAtomically(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place of the target at commit(), so an
    // export that fails halfway leaves an older file at that path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting(), which sets an error text of its own and would hide the
        // real cause, such as a full disk.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    // Errors can still appear here, when buffered data is flushed and the file is renamed, so the
    // write counts as done only after this succeeds.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

// The folder without the station nodes whose identifiers are held, at every depth; every
// subfolder stays, also one left empty.
LibraryFolder withoutStations(const LibraryFolder &folder, const QSet<QString> &held)
{
    // The copy keeps all the folder has besides its items; those are then rebuilt in their old
    // order. A station that is not held and is listed twice stays twice.
    LibraryFolder cleaned = folder;
    cleaned.items.clear();
    for (const LibraryNode &node : folder.items) {
        if (const QString *id = node.asStation()) {
            if (!held.contains(*id))
                cleaned.items.append(node);
        } else if (const LibraryFolder *inner = node.asFolder()) {
            cleaned.items.append(LibraryNode::folder(withoutStations(*inner, held)));
        }
    }
    return cleaned;
}

// Walks depth first, so a subfolder's stations come at the place where the subfolder stands. It
// appends to the list it is given and keeps repeats.
void collectStationIDs(const QList<LibraryNode> &nodes, QStringList &ids)
{
    for (const LibraryNode &node : nodes) {
        if (const QString *id = node.asStation())
            ids.append(*id);
        else if (const LibraryFolder *inner = node.asFolder())
            collectStationIDs(inner->items, ids);
    }
}

// Built from the formats the running Qt can decode, so the dialog offers what chooseArtwork() can
// read. With "png" and "jpg" the untranslated result is "Зображення (*.png *.jpg)".
QString imageFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return Localization::text("Зображення") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

// This narrows the file dialog alone. importPlaylists(files) does not look at the suffix; a file
// counts as a playlist when stations come out of it.
QString StationLibrary::playlistFilter()
{
    return Localization::text("Плейлисти") + QStringLiteral(" (*.m3u *.m3u8 *.pls *.asx *.wax *.xspf *.wpl)");
}

// The whole folder goes in through one update(), so it is pruned, saved and announced once. A
// station counts as already held either by its identifier or, for records, by a stream it shares
// with one of the library's own stations. The folder is added even when no station is left in it.
qint64 StationLibrary::insertImported(const LibraryFolder &folder, const QHash<QString, Station> &records)
{
    // Filled inside the change and returned afterwards, which relies on update() running the
    // change before it returns.
    qint64 inserted = 0;
    update([&](Library &library) {
        const QStringList ids = library.stationIDs();
        const QSet<QString> held(ids.constBegin(), ids.constEnd());
        // An imported own station gets a new identifier each time: one whose stream the library's
        // own stations already play is that station.
        QHash<QString, QString> heldByStream;
        // Maps the key of every stream of the library's own stations to the station's identifier.
        // A record whose station is not in the tree is passed over: matching it would drop the
        // imported node though the user sees no such station.
        for (auto it = library.stations.constBegin(); it != library.stations.constEnd(); ++it)
            if (held.contains(it.key()))
                for (const QUrl &stream : it.value().streams)
                    if (const std::optional<QString> key = StreamKey::of(stream))
                        heldByStream.insert(*key, it.key());
        QHash<QString, QString> known;
        // One shared stream is enough. If the library's own station "b" plays stream S and the
        // import brings "a" with S, known gets "a" and neither its node nor its record is added,
        // while "b" stays as it is.
        for (auto it = records.constBegin(); it != records.constEnd(); ++it)
            for (const QUrl &stream : it.value().streams)
                if (const std::optional<QString> key = StreamKey::of(stream); key && heldByStream.contains(*key)) {
                    known.insert(it.key(), heldByStream.value(*key));
                    break;
                }
        const LibraryFolder cleaned = withoutStations(folder, held + QSet<QString>(known.keyBegin(), known.keyEnd()));
        // Records of stations the library already holds are not written again, so the user's own
        // edits to them survive an import.
        for (auto it = records.constBegin(); it != records.constEnd(); ++it)
            if (!held.contains(it.key()) && !known.contains(it.key()))
                library.stations.insert(it.key(), it.value());
        // Counted after the cleaning, so a playlist of 10 stations of which 7 were held reports 3.
        inserted = cleaned.stationCount();
        // The modification time stays: appending a node does not touch it.
        library.items.append(LibraryNode::folder(cleaned));
    });
    return inserted;
}

void StationLibrary::importPlaylists()
{
    const QStringList files = m_prompter->chooseFiles(
        Localization::text("Оберіть плейлисти: M3U, PLS, ASX, XSPF або WPL. Кожен стане текою в улюблених."), playlistFilter(), true);
    if (!files.isEmpty())
        importPlaylists(files);
}

// The files go in one by one, each through its own update(), so a station that two of them list is
// held by the time the second is read and lands in the first file's folder alone. A file that
// fails is noted and the rest go on.
void StationLibrary::importPlaylists(const QStringList &files)
{
    const LibraryImporter importer(m_catalog.stations());
    qint64 added = 0;
    QStringList imported;
    QStringList failed;
    for (const QString &path : files) {
        const QFileInfo info(path);
        // The base name runs up to the last dot: "rock.fm.m3u" gives "rock.fm". A file called just
        // ".m3u" has an empty one, so its full name is used and the folder is not left nameless.
        const QString name = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
        const std::optional<QByteArray> bytes = readFile(path);
        if (!bytes) {
            failed.append(info.fileName());
            continue;
        }
        const QList<PlaylistEntry> entries = Playlist::entries(Playlist::fileText(*bytes), QUrl::fromLocalFile(info.absoluteFilePath()));
        const LibraryImporter::ImportedFolder folder = importer.folder(name, entries);
        // Tested on the folder as the importer made it, before held stations are taken out. A file
        // whose stations are all held is therefore not a failure: it adds 0 and is named among the
        // imported ones.
        if (folder.folder.items.isEmpty()) {
            failed.append(info.fileName());
            continue;
        }
        // Only the stations the library did not hold yet are counted.
        added += insertImported(folder.folder, folder.stations);
        imported.append(name);
    }
    // Shown once for the whole run, after the last file: 3 and 2 new stations give "Додано
    // станцій: 5". When some files failed, their names follow in a second message.
    if (!imported.isEmpty()) {
        Q_EMIT favoritesWanted();
        if (added > 0)
            m_prompter->alert(counted("Додано станцій: %lld", added), filled("Теки в улюблених: %@.", imported.join(QStringLiteral(", "))));
        else
            m_prompter->alert(Localization::text("Нових станцій не додано"), Localization::text("Усі ці станції вже є в улюблених."));
    }
    if (!failed.isEmpty())
        m_prompter->alert(Localization::text("У файлі немає станцій"), failed.join(QLatin1Char('\n')));
}

void StationLibrary::importBlarevonMac()
{
    const QStringList files = m_prompter->chooseFiles(
        Localization::text("Оберіть файли бібліотеки BlarevonMac: user_library.json і favorites.json."),
        blarevonMacName + QStringLiteral(" (") + blarevonMacLibraryFile + QLatin1Char(' ') + blarevonMacFavoritesFile + QLatin1Char(')'),
        true);
    if (!files.isEmpty())
        importBlarevonMac(files);
}

// The files may come in any order, and either may be absent. The first readable file of a name is
// used; an unreadable one leaves its place free for a later file of the same name.
void StationLibrary::importBlarevonMac(const QStringList &files)
{
    std::optional<QByteArray> library;
    std::optional<QByteArray> favorites;
    for (const QString &path : files) {
        // A file that cannot be read counts as absent.
        const QString name = QFileInfo(path).fileName();
        if (name == blarevonMacLibraryFile && !library)
            library = readFile(path);
        else if (name == blarevonMacFavoritesFile && !favorites)
            favorites = readFile(path);
    }
    const LibraryImporter importer(m_catalog.stations());
    const auto folder = importer.blarevonMac(library, favorites, blarevonMacName);
    if (!folder) {
        m_prompter->alert(Localization::text("Не вдалося прочитати бібліотеку BlarevonMac"), folder.error().message());
        return;
    }
    // Checked before inserting, so a library without stations leaves no empty folder behind. Both
    // early returns also leave the view where it is, since favoritesWanted() has not been sent.
    if (folder->folder.stationCount() < 1) {
        m_prompter->alert(Localization::text("У BlarevonMac немає станцій"), QString());
        return;
    }
    const qint64 added = insertImported(folder->folder, folder->stations);
    Q_EMIT favoritesWanted();
    if (added > 0)
        m_prompter->alert(counted("Додано станцій: %lld", added),
                          Localization::text("Вони в теці «BlarevonMac». Станції, що вже є в каталозі, взято з нього."));
    else
        m_prompter->alert(Localization::text("Нових станцій не додано"), Localization::text("Усі ці станції вже є в улюблених."));
}

void StationLibrary::saveBackup()
{
    // The listener's own day, not the one in Greenwich.
    const QString date = m_now().toLocalTime().date().toString(Qt::ISODate);
    const std::optional<QString> path =
        m_prompter->chooseSaveFile(filled("Velumora — резервна копія %@.json", date), QStringLiteral("JSON (*.json)"), QStringLiteral("json"));
    // The path is asked for before any picture is read, so cancelling costs nothing.
    if (!path)
        return;
    // Keyed by picture file name, as the tree refers to them. A picture that has no file or cannot
    // be read is left out and the backup is still written; without a store there are none.
    QHash<QString, QByteArray> pictures;
    if (m_store)
        for (const QString &name : LibraryBackup::artworkNames(m_tree))
            if (const std::optional<QString> picture = m_store->artworkPath(name))
                if (std::optional<QByteArray> bytes = readFile(*picture))
                    pictures.insert(name, *bytes);
    const LibraryBackup backup(m_tree, pictures, m_now());
    if (const std::optional<QString> error = writeAtomically(*path, backup.encoded()))
        m_prompter->alert(Localization::text("Не вдалося зберегти файл"), *error);
}

// Reading, decoding and asking all come before the first change, so a wrong file or a refusal
// leaves the library and its pictures untouched.
void StationLibrary::restoreBackup()
{
    const QStringList files = m_prompter->chooseFiles(Localization::text("Оберіть резервну копію Velumora."), QStringLiteral("JSON (*.json)"), false);
    if (files.isEmpty())
        return;
    const QString &path = files.first();
    // A file larger than any backup is refused before it is read into memory.
    const std::optional<QByteArray> bytes = readFile(path, LibraryBackup::maximumSize);
    // Stays empty when the file is unreadable, too large or does not decode; the three cases share
    // one message.
    std::optional<LibraryBackup> backup;
    if (bytes)
        if (auto decoded = LibraryBackup::decode(*bytes))
            backup = std::move(decoded).value();
    if (!backup) {
        m_prompter->alert(Localization::text("Це не резервна копія Velumora"), QFileInfo(path).fileName());
        return;
    }
    const QLocale locale;
    const QDateTime created = backup->created.toLocalTime();
    const QString when = locale.toString(created.date(), QLocale::LongFormat) + QLatin1Char(' ') + locale.toString(created.time(), QLocale::ShortFormat);
    if (!m_prompter->confirm(Localization::text("Замінити улюблені резервною копією?"),
                             filled("Теки й станції з копії від %@ замінять ті, що є зараз. Скасувати це не можна.", when),
                             Localization::text("Замінити"), Localization::text("Скасувати")))
        return;
    // The store writes only plain picture names, inside its Artwork folder.
    if (m_store)
        for (auto it = backup->artwork.constBegin(); it != backup->artwork.constEnd(); ++it)
            (void)m_store->storeArtwork(it.value(), it.key());
    // By now the pictures are stored, so a view that asks for one as soon as the new tree is
    // announced can find its file.
    const Library restored = backup->library;
    // The replacement is an ordinary edit: update() prunes the restored library, saves it and
    // deletes the pictures that only the old one named.
    update([&](Library &library) { library = restored; });
    Q_EMIT favoritesWanted();
}

// A folder that is no longer in the tree ends this before any dialog opens. Identifiers that
// station() cannot resolve are left out of the file, since there is no stream to write for them.
void StationLibrary::exportFolder(const QUuid &folder)
{
    const std::optional<LibraryFolder> found = m_tree.folder(folder);
    if (!found)
        return;
    QStringList ids;
    collectStationIDs(found->items, ids);
    QList<Station> stations;
    for (const QString &id : ids)
        if (const std::optional<Station> resolved = station(id))
            stations.append(*resolved);
    exportStations(stations, found->name);
}

void StationLibrary::exportStations(const QList<Station> &stations, const QString &suggestedName)
{
    const std::optional<QString> path =
        m_prompter->chooseSaveFile(suggestedName + QStringLiteral(".m3u"), QStringLiteral("M3U (*.m3u)"), QStringLiteral("m3u"));
    if (!path)
        return;
    if (const std::optional<QString> error = writeAtomically(*path, Playlist::m3u(stations).toUtf8()))
        m_prompter->alert(Localization::text("Не вдалося зберегти файл"), *error);
}

void StationLibrary::exportFavorites()
{
    exportStations(favorites(), Localization::text("Улюблені Velumora"));
}

void StationLibrary::chooseArtwork(const Station &station)
{
    const QStringList files = m_prompter->chooseFiles(filled("Оберіть зображення для «%@».", station.name), imageFilter(), false);
    if (files.isEmpty())
        return;
    QImageReader reader(files.first());
    // Applies the orientation stored in the image's metadata; without it many phone photos would
    // come out lying on their side.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A file that is no image changes nothing, without a message.
    if (!image.isNull())
        setArtwork(image, station);
}

// Works item by item, each as an edit of its own, so m_tree is up to date for the next one: a new
// station named twice is added first and moved the second time. With index 2, three items aim at
// positions 2, 3 and 4, and if the second is unknown the third still aims at 4.
bool StationLibrary::drop(const QStringList &items, const std::optional<QUuid> &folder, std::optional<qint64> index)
{
    bool carried = false;
    for (qint64 k = 0; k < items.size(); ++k) {
        const QString &item = items.at(k);
        // Every item keeps its place in the list, also the skipped ones.
        const std::optional<qint64> position = index ? std::optional<qint64>(*index + k) : std::nullopt;
        if (item.startsWith(folderPrefix)) {
            const std::optional<QUuid> id = LibraryFolder::parseUuid(item.mid(folderPrefix.size()));
            // A folder the library does not hold is skipped like any unknown item.
            if (!id || !m_tree.folder(*id))
                continue;
            // The library refuses a folder moved into itself or into one of its subfolders.
            move(LibraryNode::ID::folder(*id), folder, position);
            carried = true;
        } else if (item.startsWith(stationPrefix)) {
            // A station in the tree is moved by identifier alone. One from elsewhere, such as a
            // search result, has to be resolved first, because addFavorite() may need its record;
            // an identifier nobody knows is skipped.
            const QString id = item.mid(stationPrefix.size());
            if (m_tree.contains(id)) {
                move(LibraryNode::ID::station(id), folder, position);
                carried = true;
            } else if (const std::optional<Station> found = station(id)) {
                addFavorite(*found, folder, position);
                carried = true;
            }
        }
    }
    if (!carried)
        return false;
    // The top level has nothing to expand, so a drop there sends no signal.
    if (folder)
        Q_EMIT droppedInto(*folder);
    return true;
}
