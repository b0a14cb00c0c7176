// The library side of the model: the edits of the user's tree, favourites and pictures, the
// read-only views of it, and the search of the built-in catalog.

#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/Genre.h"
#include "Velumora/Model/LibraryStore.h"
#include "VelumoraCore/LibraryExchange/WebAddress.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/TextFolding.h"

#include <QRegularExpression>
#include <QSet>

#include <unicode/uloc.h>

namespace {

// The side of the square a chosen picture is stored at.
constexpr int artworkSide = 512;

// Works as a set, so a picture shared by two stations counts once and disappears from the result
// only when the last station using it lets go. updateLibrary relies on this to decide which files
// may be deleted.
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

// Filters the records in place, so updateLibrary can run it on its edited copy before that copy is
// stored or saved.
void keepWebAddresses(Library &library)
{
    for (Station &station : library.stations)
        station = withWebAddresses(std::move(station));
}

// The name of a region in a language, none when the language knows no name for it.
std::optional<QString> regionName(const QString &code, const char *language)
{
    // The undetermined language "und" leaves the region as the only meaningful part: "UA" becomes
    // "und_UA".
    const QByteArray locale = QByteArrayLiteral("und_") + code.toUtf8();
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayCountry(locale.constData(), language, buffer, int32_t(std::size(buffer)), &status);
    // The default warning is not a failure code, so U_FAILURE alone would let through a name that
    // ICU took from its fallback data instead of the requested language. A name too long for the
    // buffer does count as a failure and gives none.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return std::nullopt;
    const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
    // ICU hands back the code itself for a region it does not know.
    if (name.compare(code, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return name;
}

} // namespace

// Each edit of the library in these operations passes through here. The change runs at once on a
// copy, so callers may capture locals by reference and read results, such as a new folder's
// identifier, right after the call.
void AppModel::updateLibrary(const std::function<void(Library &)> &change)
{
    const QSet<QString> before = pictureNames(m_library);
    Library changed = m_library;
    change(changed);
    changed.prune({});
    keepWebAddresses(changed);
    setLibrary(changed);
    // Saved also when nothing changed: the store's quiet period starts again either way.
    if (m_store)
        m_store->save(changed);
    // Compared only after the new library is stored, so a file is deleted once nothing refers to
    // it. If a station's picture goes from a to b, a is deleted unless another station still uses
    // it.
    const QSet<QString> after = pictureNames(changed);
    for (const QString &name : before) {
        if (after.contains(name))
            continue;
        // The store deletes only plain picture names and ignores a file that is gone.
        if (m_store)
            m_store->removeArtwork(name);
        // The cache is keyed by file name, so its entry goes together with the file.
        m_artworkCache.remove(name);
    }
}

// The record an edit hands to the library beside the identifier. None means that only the
// identifier is given, and station() finds the rest in the catalog.
std::optional<Station> AppModel::recordToKeep(const Station &station) const
{
    // Catalog stations are always taken from the catalog.
    if (m_catalog.station(station.id))
        return std::nullopt;
    return station;
}

void AppModel::expand(const QUuid &folder)
{
    QSet<QUuid> collapsed = m_collapsedFolders;
    collapsed.remove(folder);
    setCollapsedFolders(collapsed);
}

void AppModel::addFavorite(const Station &station, const std::optional<QUuid> &folder, std::optional<qint64> index)
{
    const std::optional<Station> record = recordToKeep(station);
    updateLibrary([&](Library &library) { library.add(station.id, folder, index, record); });
}

void AppModel::removeFromLibrary(const Station &station)
{
    updateLibrary([&](Library &library) { library.remove(station.id); });
}

// A station outside the library is added with no folder or position. One of the user's own is only
// set as the pending removal and stays in the library for now; others are removed at once.
void AppModel::toggleFavorite(const Station &station)
{
    if (!m_library.contains(station.id)) {
        addFavorite(station);
        return;
    }
    if (Library::isOwn(station.id))
        setPendingRemoval(station);
    else
        removeFromLibrary(station);
}

// The folder has to exist before it can be selected around and renamed, so the edit comes first
// and fills in the identifier that setRenamingFolder needs.
QUuid AppModel::newFolder(const std::optional<QUuid> &parent)
{
    QUuid id;
    const QString name = Localization::text("Нова тека");
    updateLibrary([&](Library &library) { id = library.addFolder(name, parent); });
    // A collapsed parent would hide the new folder while its name is being edited.
    if (parent)
        expand(*parent);
    setSelection(SidebarItem(SidebarItem::favorites));
    setRenamingFolder(id);
    return id;
}

void AppModel::renameFolder(const QUuid &folder, const QString &name)
{
    updateLibrary([&](Library &library) { library.renameFolder(folder, name); });
}

void AppModel::deleteFolder(const QUuid &folder)
{
    updateLibrary([&](Library &library) { library.removeFolder(folder); });
    if (m_selection && m_selection->kind() == SidebarItem::folder && m_selection->folderID() == folder)
        setSelection(SidebarItem(SidebarItem::favorites));
}

void AppModel::move(const LibraryNode::ID &node, const std::optional<QUuid> &folder, std::optional<qint64> index)
{
    updateLibrary([&](Library &library) { library.move(node, folder, index); });
}

// A station already in the library only has its record replaced, so it keeps its place and the
// folder argument is ignored. The folder counts for a new station alone.
void AppModel::saveOwnStation(const Station &station, const std::optional<QUuid> &folder)
{
    updateLibrary([&](Library &library) {
        if (library.contains(station.id))
            library.stations.insert(station.id, station);
        else
            library.add(station.id, folder, std::nullopt, station);
    });
    // The interface shows the edited station; the running connection stays as it is.
    if (m_player->currentStation() && m_player->currentStation()->id == station.id)
        m_player->setCurrentStation(station);
}

// Follows the order of the library's identifiers. One that station() cannot resolve is skipped, so
// the list can be shorter than the library.
QList<Station> AppModel::favorites() const
{
    QList<Station> stations;
    for (const QString &id : m_library.stationIDs())
        if (const std::optional<Station> found = station(id))
            stations.append(*found);
    return stations;
}

// The first occurrence wins: featured A, B and favourites B, C give A, B, C.
QList<Station> AppModel::myStations() const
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
    append(m_catalog.featured());
    append(favorites());
    return stations;
}

// The order of the sources decides which record wins when several know the identifier: catalog,
// library, station on air, then directory.
std::optional<Station> AppModel::station(const QString &id) const
{
    if (std::optional<Station> found = m_catalog.station(id))
        return withWebAddresses(*found);
    if (const auto record = m_library.stations.constFind(id); record != m_library.stations.constEnd())
        return withWebAddresses(*record);
    if (m_player->currentStation() && m_player->currentStation()->id == id)
        return withWebAddresses(*m_player->currentStation());
    // The directory's records come from outside.
    if (m_worldStations)
        if (const std::optional<Station> found = m_worldStations(id))
            return withWebAddresses(*found);
    return std::nullopt;
}

QImage AppModel::artwork(const Station &station)
{
    const auto name = m_library.artwork.constFind(station.id);
    if (name == m_library.artwork.constEnd() || !m_store)
        return {};
    if (const auto cached = m_artworkCache.constFind(*name); cached != m_artworkCache.constEnd())
        return *cached;
    // The store reads only plain picture names.
    const QImage image = m_store->artwork(*name);
    // A failed read is not cached, so the next call tries the file again.
    if (!image.isNull())
        m_artworkCache.insert(*name, image);
    return image;
}

// The file is written before the library names it, so a failed conversion or write leaves the
// library unchanged. A replaced picture is cleaned up by updateLibrary.
void AppModel::setArtwork(const QImage &image, const Station &station)
{
    if (!m_store)
        return;
    const std::optional<QByteArray> png = LibraryStore::squarePNG(image, artworkSide);
    if (!png)
        return;
    const std::optional<QString> name = m_store->storeArtwork(*png);
    if (!name)
        return;
    const std::optional<Station> record = recordToKeep(station);
    updateLibrary([&](Library &library) {
        // Giving a picture to a station outside the library also adds it there.
        if (!library.contains(station.id))
            library.add(station.id, std::nullopt, std::nullopt, record);
        library.artwork.insert(station.id, *name);
    });
}

void AppModel::removeArtwork(const Station &station)
{
    updateLibrary([&](Library &library) { library.artwork.remove(station.id); });
}

// Built on the first search with terms and then kept, which works because the catalog is constant
// for the model's life.
void AppModel::buildSearchIndex() const
{
    m_searchIndex.clear();
    m_searchIndex.reserve(m_catalog.stations().size());
    for (const Station &station : m_catalog.stations()) {
        QStringList parts{station.name};
        parts += station.tags;
        for (const QString &tag : station.tags)
            parts.append(Genre::name(tag));
        if (station.countryCode) {
            parts.append(*station.countryCode);
            // The program speaks Ukrainian and English: a country is found by either name.
            for (const char *language : {"uk", "en"})
                if (const std::optional<QString> name = regionName(*station.countryCode, language))
                    parts.append(*name);
        }
        // The name is also kept apart from the full text so that searchResults can rank name
        // matches first. Both are folded the same way as the query.
        m_searchIndex.append({station, TextFolding::fold(station.name), TextFolding::fold(parts.join(QLatin1Char(' ')))});
    }
    m_searchIndexBuilt = true;
}

// Blank input returns the whole catalog without building the index.
QList<Station> AppModel::searchResults() const
{
    const QStringList terms = TextFolding::fold(m_searchText).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (terms.isEmpty())
        return m_catalog.stations();
    if (!m_searchIndexBuilt)
        buildSearchIndex();
    // Terms match as substrings in any order, and every one must be found.
    const auto holdsAll = [&](const QString &text) {
        for (const QString &term : terms)
            if (!text.contains(term))
                return false;
        return true;
    };
    QList<Station> byName;
    QList<Station> others;
    for (const SearchEntry &entry : std::as_const(m_searchIndex)) {
        if (!holdsAll(entry.text))
            continue;
        // For "jazz ua", a station named "Jazz UA" goes to the first group, while "Jazz FM" with
        // country code UA matches only through its full text and goes to the second.
        if (holdsAll(entry.name))
            byName.append(entry.station);
        else
            others.append(entry.station);
    }
    // Within each group the catalog's order is kept.
    return byName + others;
}
