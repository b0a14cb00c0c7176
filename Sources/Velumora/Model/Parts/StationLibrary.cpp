// The library's tree and its edits, favourites and pictures, the look-ups of stations, and the
// search of the built-in catalog.

#include "Velumora/Model/Parts/StationLibrary.h"

#include "Velumora/Model/Genre.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/RegionName.h"
#include "VelumoraCore/LibraryExchange/WebAddress.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/StationSearch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// The older settings' favourites: their identifiers, and the records of stations of one's own.
const QString savedStationsKey = QStringLiteral("savedStations");
const QString favoriteStationIDsKey = QStringLiteral("favoriteStationIDs");

// The side of the square a chosen picture is stored at.
constexpr int artworkSide = 512;

// A set, because several stations may carry the same picture name; update compares the sets from
// before and after an edit.
QSet<QString> pictureNames(const Library &library)
{
    QSet<QString> names;
    for (const QString &name : library.artwork)
        names.insert(name);
    return names;
}

// Homepages are opened in the browser and logos fetched: a record keeps only web addresses,
// wherever it came from.
Station withWebAddresses(Station station)
{
    station.homepage = WebAddress::webOnly(station.homepage);
    station.logo = WebAddress::webOnly(station.logo);
    return station;
}

void keepWebAddresses(Library &library)
{
    for (Station &station : library.stations)
        station = withWebAddresses(std::move(station));
}

} // namespace

StationLibrary::StationLibrary(const StationCatalog &catalog, UserDefaults &defaults, LibraryStore *store, const Player &player,
                               const Navigation &navigation, std::function<QDateTime()> now, QObject *parent)
    : QObject(parent),
      m_catalog(catalog),
      m_defaults(defaults),
      m_store(store),
      m_player(player),
      m_navigation(navigation),
      m_now(std::move(now))
{
}

// Fills the tree directly, without treeChanged. A library made from the older settings is saved at
// once, so that the store has one to load next time.
void StationLibrary::load()
{
    std::optional<Library> library;
    if (m_store)
        library = m_store->loadLibrary();
    m_tree = library ? *library : migratedLibrary(m_defaults);
    if (!library && m_store)
        m_store->save(m_tree);
}

Library StationLibrary::migratedLibrary(const UserDefaults &defaults)
{
    Library library;
    QHash<QString, Station> saved;
    if (const auto data = defaults.data(savedStationsKey)) {
        const QJsonDocument document = QJsonDocument::fromJson(*data);
        // Text that does not parse gives a document that is no object, so the loop is skipped and
        // no records are kept. The favourites below are still added, by identifier alone.
        bool ok = document.isObject();
        const QJsonObject object = document.object();
        for (auto it = object.constBegin(); ok && it != object.constEnd(); ++it) {
            auto station = Station::fromJson(it.value());
            if (station)
                saved.insert(it.key(), *station);
            else
                ok = false;
        }
        // One record that does not decode spoils the whole dictionary.
        if (!ok)
            saved.clear();
    }
    for (const QString &id : defaults.stringArray(favoriteStationIDsKey).value_or(QStringList())) {
        const auto record = saved.constFind(id);
        library.add(id, std::nullopt, std::nullopt, record != saved.constEnd() ? std::optional<Station>(*record) : std::nullopt);
    }
    return library;
}

// Signals only for a tree that differs, so an edit without effect does not make the views reload.
void StationLibrary::setTree(const Library &value)
{
    if (!(m_tree == value)) {
        m_tree = value;
        Q_EMIT treeChanged();
    }
}

// The common path of the edits below. The change works on a copy, which is pruned and cleaned of
// other than web addresses before it replaces the tree, so listeners of treeChanged never see a
// half-made edit. Pictures are dropped last, when the new tree no longer names them.
void StationLibrary::update(const std::function<void(Library &)> &change)
{
    const QSet<QString> before = pictureNames(m_tree);
    Library changed = m_tree;
    change(changed);
    changed.prune({});
    keepWebAddresses(changed);
    setTree(changed);
    // Saved also when nothing changed: the store's quiet period starts again either way.
    if (m_store)
        m_store->save(changed);
    // Taken after pruning, so pictures of entries that went with it are dropped too. If two
    // stations share a picture and one loses it, the name is still in this set and the file stays.
    const QSet<QString> after = pictureNames(changed);
    for (const QString &name : before) {
        if (after.contains(name))
            continue;
        // The store deletes only plain picture names and ignores a file that is gone.
        if (m_store)
            m_store->removeArtwork(name);
        m_artworkCache.remove(name);
    }
}

// Gives the record the library has to store with an identifier; none means that station() will
// find the station in the catalog.
std::optional<Station> StationLibrary::recordToKeep(const Station &station) const
{
    // Catalog stations are always taken from the catalog.
    if (m_catalog.station(station.id))
        return std::nullopt;
    return station;
}

void StationLibrary::addFavorite(const Station &station, const std::optional<QUuid> &folder, std::optional<qint64> index)
{
    const std::optional<Station> record = recordToKeep(station);
    update([&](Library &library) { library.add(station.id, folder, index, record); });
}

void StationLibrary::removeFromLibrary(const Station &station)
{
    update([&](Library &library) { library.remove(station.id); });
}

void StationLibrary::toggleFavorite(const Station &station)
{
    if (!m_tree.contains(station.id)) {
        addFavorite(station);
        return;
    }
    // A station of one's own is not removed here: the tree stays as it is and the signal leaves
    // the decision to its receiver.
    if (Library::isOwn(station.id))
        Q_EMIT removalWanted(station);
    else
        removeFromLibrary(station);
}

QUuid StationLibrary::newFolder(const std::optional<QUuid> &parent)
{
    QUuid id;
    const QString name = Localization::text("Нова тека");
    // The change runs before update returns, so id is set by the time folderMade is sent, and the
    // folder is already in the tree.
    update([&](Library &library) { id = library.addFolder(name, parent); });
    Q_EMIT folderMade(id, parent);
    return id;
}

void StationLibrary::renameFolder(const QUuid &folder, const QString &name)
{
    update([&](Library &library) { library.renameFolder(folder, name); });
}

void StationLibrary::deleteFolder(const QUuid &folder)
{
    update([&](Library &library) { library.removeFolder(folder); });
    // Sent after the edit, so a receiver that looks at the tree finds the folder gone.
    Q_EMIT folderDeleted(folder);
}

void StationLibrary::move(const LibraryNode::ID &node, const std::optional<QUuid> &folder, std::optional<qint64> index)
{
    update([&](Library &library) { library.move(node, folder, index); });
}

void StationLibrary::saveOwnStation(const Station &station, const std::optional<QUuid> &folder)
{
    update([&](Library &library) {
        // A station already in the library only gets its record replaced; it keeps its place and
        // the folder argument is ignored.
        if (library.contains(station.id))
            library.stations.insert(station.id, station);
        else
            library.add(station.id, folder, std::nullopt, station);
    });
    Q_EMIT stationSaved(station);
}

// Follows the order of the tree's identifiers. One that no source can resolve is skipped, so the
// list may be shorter than the tree.
QList<Station> StationLibrary::favorites() const
{
    QList<Station> stations;
    for (const QString &id : m_tree.stationIDs())
        if (const std::optional<Station> found = station(id))
            stations.append(*found);
    return stations;
}

QList<Station> StationLibrary::myStations() const
{
    QList<Station> stations;
    QSet<QString> seen;
    const auto append = [&](const QList<Station> &list) {
        for (const Station &station : list)
            if (!seen.contains(station.id)) {
                seen.insert(station.id);
                stations.append(station);
            }
    };
    // Featured stations come first, and the first occurrence wins: a favourite that is also
    // featured appears once, at its featured place.
    append(m_catalog.featured());
    append(favorites());
    return stations;
}

// Asks the catalog first, then the library's records, the station now playing and last the
// directory. The order matters: a catalog entry overrides a stored record with the same
// identifier. Each source's record is filtered to web addresses on the way out.
std::optional<Station> StationLibrary::station(const QString &id) const
{
    if (std::optional<Station> found = m_catalog.station(id))
        return withWebAddresses(*found);
    if (const auto record = m_tree.stations.constFind(id); record != m_tree.stations.constEnd())
        return withWebAddresses(*record);
    if (m_player.currentStation() && m_player.currentStation()->id == id)
        return withWebAddresses(*m_player.currentStation());
    // The directory's records come from outside.
    if (m_worldStations)
        if (const std::optional<Station> found = m_worldStations(id))
            return withWebAddresses(*found);
    return std::nullopt;
}

// A null image means that there is no picture, no store or no readable file.
QImage StationLibrary::artwork(const Station &station)
{
    const auto name = m_tree.artwork.constFind(station.id);
    if (name == m_tree.artwork.constEnd() || !m_store)
        return {};
    if (const auto cached = m_artworkCache.constFind(*name); cached != m_artworkCache.constEnd())
        return *cached;
    // The store reads only plain picture names.
    const QImage image = m_store->artwork(*name);
    // A failed read is not cached, so the next call tries the store again.
    if (!image.isNull())
        m_artworkCache.insert(*name, image);
    return image;
}

void StationLibrary::setArtwork(const QImage &image, const Station &station)
{
    if (!m_store)
        return;
    const std::optional<QByteArray> png = LibraryStore::squarePNG(image, artworkSide);
    if (!png)
        return;
    // The file is stored before the tree names it, so a failure up to here leaves the old picture
    // in use. Once the new name replaces the old one, update removes the old file if no other
    // station uses it.
    const std::optional<QString> name = m_store->storeArtwork(*png);
    if (!name)
        return;
    const std::optional<Station> record = recordToKeep(station);
    update([&](Library &library) {
        // Giving a picture to a station outside the library also adds it there, which makes it a
        // favourite.
        if (!library.contains(station.id))
            library.add(station.id, std::nullopt, std::nullopt, record);
        library.artwork.insert(station.id, *name);
    });
}

void StationLibrary::removeArtwork(const Station &station)
{
    // Only the entry is taken out here; update deletes the file and the cached image once no
    // station names them.
    update([&](Library &library) { library.artwork.remove(station.id); });
}

// Built at the first search and kept for the next ones. The reference is valid only until
// languageChanged drops the search, so callers should not hold on to it.
const StationSearch &StationLibrary::search() const
{
    if (!m_search)
        m_search.emplace(m_catalog.stations(), [](const Station &station) {
            // Extra words a station is found by: its genre names, and up to two country names if
            // it has a country code.
            QStringList names;
            for (const QString &tag : station.tags)
                names.append(Genre::name(tag));
            // The program speaks Ukrainian and English: a country is found by either name.
            if (station.countryCode)
                for (const char *language : {"uk", "en"})
                    if (const std::optional<QString> name = RegionName::in(*station.countryCode, QLatin1String(language)))
                        names.append(*name);
            return names;
        });
    return *m_search;
}

void StationLibrary::languageChanged()
{
    // The search holds genre names in the language it was made in.
    m_search.reset();
}

// Computed anew at each call from the current search text; only the search behind it is kept.
QList<Station> StationLibrary::searchResults() const
{
    return search().find(m_navigation.searchText());
}
