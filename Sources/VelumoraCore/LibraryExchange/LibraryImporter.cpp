/*
 * Turns station lists from outside into one new library folder plus the new stations its nodes
 * refer to. The constructor indexes the built-in catalog by stream key, and a station converted
 * later becomes an own station only when none of its keys is in that index. Playlist entries are
 * converted directly, while the other player's JSON is first read into plain records and then
 * converted with one set of placed identifiers for both of its files. A node carries only an
 * identifier, so the caller has to take the returned folder and stations together.
 */
#include "VelumoraCore/LibraryExchange/LibraryImporter.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/Library.h"
#include "VelumoraCore/LibraryExchange/WebAddress.h"
#include "VelumoraCore/LibraryNode.h"
#include "VelumoraCore/OutsideText.h"
#include "VelumoraCore/StreamKey.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QUuid>

namespace {

// The other player's records, read whole before anything is converted.
struct BlarevonStation {
    std::optional<QString> title;
    QStringList sources;
    std::optional<QString> website;
};

// Subfolders are held by value, so one record owns the whole tree below it.
struct BlarevonFolder {
    QString name;
    QList<BlarevonFolder> folders;
    QList<BlarevonStation> stations;
};

// The reader keeps its error while the fields are read and is asked once at the end, so a station
// with a failed field is never returned half filled.
Expected<BlarevonStation, JsonError> readStation(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    BlarevonStation station;
    station.title = reader.optionalString("title");
    if (const std::optional<QJsonArray> sources = reader.array("sources", true)) {
        for (qsizetype i = 0; i < sources->size(); ++i) {
            const QJsonValue source = sources->at(i);
            if (!source.isString()) {
                reader.failInside(QStringLiteral("sources[%1]").arg(i),
                                  {JsonError::Kind::wrongType, QString(), QStringLiteral("expected text")});
                // One element that is no text fails the whole station, so the remaining ones need
                // not be looked at.
                break;
            }
            station.sources.append(source.toString());
        }
    }
    station.website = reader.optionalString("website");
    if (!reader.ok())
        return Unexpected(reader.error());
    return station;
}

// Stops at the first broken station and puts its position around the inner error: the third
// station is reported under "stations[2]", or under "[2]" when the path is empty because the array
// is the file's top level.
Expected<QList<BlarevonStation>, JsonError> readStations(const QJsonArray &array, const QString &path)
{
    QList<BlarevonStation> stations;
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto station = readStation(array.at(i));
        if (!station)
            return Unexpected(station.error().inside(QStringLiteral("%1[%2]").arg(path).arg(i)));
        stations.append(std::move(station).value());
    }
    return stations;
}

// Works recursively, and each level adds its own step to an error on the way out, so a fault in a
// nested folder can be traced from the root down.
Expected<BlarevonFolder, JsonError> readFolder(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    BlarevonFolder folder;
    folder.name = reader.requiredString("name");
    const std::optional<QJsonArray> folders = reader.array("folders", true);
    const std::optional<QJsonArray> stations = reader.array("stations", true);
    // This check has to stay ahead of the loop and the call below: both dereference the arrays,
    // which are there only when the reader has no error.
    if (!reader.ok())
        return Unexpected(reader.error());
    for (qsizetype i = 0; i < folders->size(); ++i) {
        auto inner = readFolder(folders->at(i));
        if (!inner)
            return Unexpected(inner.error().inside(QStringLiteral("folders[%1]").arg(i)));
        folder.folders.append(std::move(inner).value());
    }
    auto read = readStations(*stations, QStringLiteral("stations"));
    if (!read)
        return Unexpected(std::move(read).error());
    folder.stations = std::move(read).value();
    return folder;
}

Expected<QJsonValue, JsonError> parsed(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return Unexpected(JsonError::fromParseError(error));
    if (document.isArray())
        return QJsonValue(document.array());
    // Qt's parser accepts only an array or an object at the top level, so what is no array here is
    // an object.
    return QJsonValue(document.object());
}

// One import of the other player's files: the placed identifiers and new stations span both.
class BlarevonConversion {
public:
    explicit BlarevonConversion(const LibraryImporter &importer) : m_importer(importer) {}

    // Keeps the order of the list but can return fewer nodes than stations, because unplayable and
    // already placed ones are skipped. New own stations are not returned here but gathered in
    // m_stations.
    QList<LibraryNode> stationNodes(const QList<BlarevonStation> &stations)
    {
        QList<LibraryNode> nodes;
        for (const BlarevonStation &station : stations) {
            QList<QUrl> streams;
            for (const QString &source : station.sources) {
                const std::optional<QUrl> url = Station::parseAddress(source);
                // An address counts only when it parses and has a stream key. With one usable and
                // one unusable source the station stays, with a single stream.
                if (url && StreamKey::of(*url))
                    streams.append(*url);
            }
            if (streams.isEmpty())
                continue;
            std::optional<QUrl> homepage;
            if (station.website && !station.website->isEmpty())
                homepage = Station::parseAddress(*station.website);
            const LibraryImporter::ImportedStation imported = m_importer.station(station.title, streams, homepage);
            // The set spans all calls on this object, so a catalog station already placed from the
            // favourites is not placed again in a folder converted later.
            if (m_placed.contains(imported.id))
                continue;
            m_placed.insert(imported.id);
            if (imported.own)
                m_stations.insert(imported.id, *imported.own);
            nodes.append(LibraryNode::station(imported.id));
        }
        return nodes;
    }

    // Subfolders are converted before the folder's own stations, so a catalog station named in
    // both ends up in the subfolder. A folder whose stations were all skipped is still made, just
    // empty.
    LibraryNode folderNode(const BlarevonFolder &folder)
    {
        QList<LibraryNode> items;
        for (const BlarevonFolder &inner : folder.folders)
            items.append(folderNode(inner));
        items.append(stationNodes(folder.stations));
        return LibraryNode::folder(LibraryFolder{QUuid::createUuid(), folder.name, items});
    }

    QHash<QString, Station> stations() const { return m_stations; }

private:
    // Held by reference, so the importer has to outlive the conversion; in blarevonMac the
    // conversion is a local that ends with the call.
    const LibraryImporter &m_importer;
    QSet<QString> m_placed;
    QHash<QString, Station> m_stations;
};

} // namespace

Station LibraryImporter::ownStation(const std::optional<QString> &name, const QList<QUrl> &streams,
                                    const std::optional<QUrl> &homepage)
{
    // The name is trimmed after cleaning, so one of blanks only counts as missing. Only the first
    // stream can then lend its host: if it has none, the name is "Radio" even when a later stream
    // has one.
    QString stationName = OutsideText::shown(name.value_or(QString())).trimmed();
    if (stationName.isEmpty())
        stationName = streams.isEmpty() || streams.first().host().isEmpty() ? QStringLiteral("Radio") : streams.first().host();
    Station own;
    own.id = Library::newOwnID();
    own.name = stationName;
    own.streams = streams;
    // A homepage from outside is opened in the browser: only web addresses are kept.
    own.homepage = WebAddress::webOnly(homepage);
    return own;
}

LibraryImporter::LibraryImporter(const QList<Station> &catalog)
{
    // A key already present is not overwritten, so when two catalog stations share a stream, the
    // one earlier in the catalog keeps it.
    for (const Station &station : catalog)
        for (const QUrl &stream : station.streams)
            if (const std::optional<QString> key = StreamKey::of(stream); key && !catalogStreams.contains(*key))
                catalogStreams.insert(*key, station.id);
}

std::optional<QString> LibraryImporter::catalogStation(const QList<QUrl> &streams) const
{
    // The order of the given streams decides, not that of the catalog: if the second and third
    // addresses belong to different catalog stations, the second one wins.
    for (const QUrl &stream : streams) {
        const std::optional<QString> key = StreamKey::of(stream);
        if (!key)
            continue;
        const auto found = catalogStreams.constFind(*key);
        if (found != catalogStreams.cend())
            return *found;
    }
    return std::nullopt;
}

LibraryImporter::ImportedStation LibraryImporter::station(const std::optional<QString> &name, const QList<QUrl> &streams,
                                                          const std::optional<QUrl> &homepage) const
{
    if (std::optional<QString> id = catalogStation(streams))
        return {*id, std::nullopt};
    Station own = ownStation(name, streams, homepage);
    // Braced initialisers are evaluated left to right, so the identifier is copied before the
    // station is moved from.
    return {own.id, std::move(own)};
}

LibraryImporter::ImportedFolder LibraryImporter::folder(const QString &name, const QList<PlaylistEntry> &entries) const
{
    // The folder gets a fresh identifier on each call, so importing the same file twice gives two
    // separate folders.
    ImportedFolder result{LibraryFolder{QUuid::createUuid(), name, {}}, {}};
    QSet<QString> placed;
    for (const PlaylistEntry &entry : entries) {
        // Only what can be played as a stream becomes a station. Each key is made once: a file can
        // hold tens of thousands of addresses.
        QList<QUrl> streams;
        std::optional<QString> catalogID;
        for (const QUrl &url : entry.urls) {
            const std::optional<QString> key = StreamKey::of(url);
            if (!key)
                continue;
            streams.append(url);
            // The first match holds for the entry. If its first address is unknown and its second
            // is in the catalog, the entry becomes a reference to that catalog station and the
            // unknown address is not kept.
            if (!catalogID) {
                const auto found = catalogStreams.constFind(*key);
                if (found != catalogStreams.cend())
                    catalogID = *found;
            }
        }
        if (streams.isEmpty())
            continue;
        if (catalogID) {
            // A catalog station is placed once, however many entries name it.
            if (placed.contains(*catalogID))
                continue;
            placed.insert(*catalogID);
            result.folder.items.append(LibraryNode::station(*catalogID));
            continue;
        }
        Station own = ownStation(entry.title, streams, std::nullopt);
        result.folder.items.append(LibraryNode::station(own.id));
        result.stations.insert(own.id, std::move(own));
    }
    return result;
}

Expected<LibraryImporter::ImportedFolder, JsonError> LibraryImporter::blarevonMac(const std::optional<QByteArray> &library,
                                                                                 const std::optional<QByteArray> &favorites,
                                                                                 const QString &name) const
{
    // Both files are read whole first, so that a broken one leaves no partial result.
    std::optional<QList<BlarevonStation>> favoriteStations;
    if (favorites) {
        auto json = parsed(*favorites);
        if (!json)
            return Unexpected(std::move(json).error());
        // Favourites have to be an array at the top level; an object is valid JSON but is refused
        // here.
        if (!json->isArray())
            return Unexpected(JsonError{JsonError::Kind::wrongType, QString(), QStringLiteral("expected an array")});
        auto read = readStations(json->toArray(), QString());
        if (!read)
            return Unexpected(std::move(read).error());
        favoriteStations = std::move(read).value();
    }
    std::optional<BlarevonFolder> root;
    if (library) {
        auto json = parsed(*library);
        if (!json)
            return Unexpected(std::move(json).error());
        auto read = readFolder(*json);
        if (!read)
            return Unexpected(std::move(read).error());
        root = std::move(read).value();
    }

    // One conversion serves both files. The order of the steps below is both the order of the
    // items and the order in which catalog stations are claimed: favourites, subfolders, then the
    // root's own stations.
    BlarevonConversion conversion(*this);
    QList<LibraryNode> items;
    if (favoriteStations)
        items.append(conversion.stationNodes(*favoriteStations));
    if (root) {
        // The root's own name is not used: its content lands directly in the new folder.
        for (const BlarevonFolder &folder : root->folders)
            items.append(conversion.folderNode(folder));
        items.append(conversion.stationNodes(root->stations));
    }
    // The stations are fetched only now, after the last conversion step has added its own.
    return ImportedFolder{LibraryFolder{QUuid::createUuid(), name, items}, conversion.stations()};
}
