/*
 * Keeps the station tree, edits it and converts it to and from JSON. Queries go through the
 * recursive helpers below. Structural edits first resolve the destination and position against the
 * tree as it stands, then build new node lists with removing() and updatingFolder(), assign them
 * to items and set the time with touch(). Reading passes one JsonObjectReader through all
 * sections, so a single check at the end decides whether a library comes out.
 */
#include "VelumoraCore/Library.h"

#include "VelumoraCore/JsonObjectReader.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// Appends to one shared list, so the identifiers come out in the order of the walk. What is not a
// folder is dereferenced as a station: a node is one or the other.
void collectStationIDs(const QList<LibraryNode> &nodes, QStringList &ids)
{
    for (const LibraryNode &node : nodes) {
        if (const LibraryFolder *folder = node.asFolder())
            collectStationIDs(folder->items, ids);
        else
            ids.append(*node.asStation());
    }
}

bool holdsStation(const QList<LibraryNode> &nodes, const QString &id)
{
    for (const LibraryNode &node : nodes) {
        if (const LibraryFolder *folder = node.asFolder()) {
            if (holdsStation(folder->items, id))
                return true;
        } else if (*node.asStation() == id) {
            return true;
        }
    }
    return false;
}

// Tests a folder before its content, so an outer folder wins over an inner one with the same
// identifier. The pointer leads into the given nodes and holds only until that list changes or
// goes away.
const LibraryFolder *findFolder(const QList<LibraryNode> &nodes, const QUuid &id)
{
    for (const LibraryNode &node : nodes) {
        if (const LibraryFolder *folder = node.asFolder()) {
            if (folder->id == id)
                return folder;
            if (const LibraryFolder *inner = findFolder(folder->items, id))
                return inner;
        }
    }
    return nullptr;
}

// Each entry copies the folder with its whole content. A folder A holding B, followed by C, gives
// A, B, C with depths 0, 1, 0.
void collectFolders(const QList<LibraryNode> &nodes, qint64 depth, QList<Library::FolderEntry> &entries)
{
    for (const LibraryNode &node : nodes) {
        if (const LibraryFolder *folder = node.asFolder()) {
            entries.append({*folder, depth});
            collectFolders(folder->items, depth + 1, entries);
        }
    }
}

// The index counts within the list that holds the node, not across the tree; parent names the
// folder that owns this list.
std::optional<Library::Location> findLocation(const QList<LibraryNode> &nodes, const std::optional<QUuid> &parent, const LibraryNode::ID &id)
{
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const LibraryNode &node = nodes[i];
        if (node.id() == id)
            return Library::Location{parent, i};
        if (const LibraryFolder *folder = node.asFolder())
            if (auto inner = findLocation(folder->items, folder->id, id))
                return inner;
    }
    return std::nullopt;
}

// The position of an index in a list of the given length: absent is the end, the rest clamped.
qsizetype clampedIndex(std::optional<qint64> index, qsizetype length)
{
    if (!index)
        return length;
    // In a list of 3, an index of 9 becomes 3 and -2 becomes 0. Clamping happens in 64 bits,
    // before the conversion to qsizetype could cut a large value.
    return qsizetype(std::clamp<qint64>(*index, 0, length));
}

} // namespace

Library::Library(QList<LibraryNode> items, QHash<QString, Station> stations, QHash<QString, QString> artwork, QDateTime modified)
    : items(std::move(items)), stations(std::move(stations)), artwork(std::move(artwork)), modified(std::move(modified))
{
}

Expected<Library, JsonError> Library::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    // Starts with the current moment as modified, which stays when the JSON has no such member.
    Library library;
    library.version = reader.optionalInteger("version").value_or(currentVersion);
    if (auto nodes = reader.array("items", false)) {
        // The loop ends at the first error, which is the one the reader keeps; a broken third node
        // is reported under items[2].
        for (qsizetype i = 0; i < nodes->size() && reader.ok(); ++i) {
            auto node = LibraryNode::fromJson(nodes->at(i));
            if (!node)
                reader.failInside(QStringLiteral("items[%1]").arg(i), node.error());
            else
                library.items.append(std::move(*node));
        }
    }
    if (auto records = reader.objectMember("stations", false)) {
        for (auto it = records->constBegin(); it != records->constEnd() && reader.ok(); ++it) {
            auto station = Station::fromJson(it.value());
            if (!station)
                reader.failInside(QStringLiteral("stations[\"%1\"]").arg(it.key()), station.error());
            else
                library.stations.insert(it.key(), std::move(*station));
        }
    }
    if (auto names = reader.objectMember("artwork", false)) {
        for (auto it = names->constBegin(); it != names->constEnd() && reader.ok(); ++it) {
            if (!it.value().isString())
                reader.failInside(QStringLiteral("artwork[\"%1\"]").arg(it.key()), {JsonError::Kind::wrongType, QString(), QStringLiteral("expected a file name")});
            else
                library.artwork.insert(it.key(), it.value().toString());
        }
    }
    if (auto modifiedText = reader.optionalString("modified")) {
        if (auto date = parseDate(*modifiedText))
            library.modified = *date;
        else
            reader.fail("modified", JsonError::Kind::invalidValue, QStringLiteral("not an ISO 8601 date"));
    }
    // The sections above only record their errors, so this check must come before the return: it
    // keeps a half-read library from getting out.
    if (!reader.ok())
        return Unexpected(reader.error());
    return library;
}

QJsonObject Library::toJson() const
{
    QJsonArray nodes;
    for (const LibraryNode &node : items)
        nodes.append(node.toJson());
    QJsonObject records;
    // The hash gives its entries in no fixed order; QJsonObject sorts its keys, so the output does
    // not depend on it.
    for (auto it = stations.constBegin(); it != stations.constEnd(); ++it)
        records.insert(it.key(), it.value().toJson());
    QJsonObject names;
    for (auto it = artwork.constBegin(); it != artwork.constEnd(); ++it)
        names.insert(it.key(), it.value());
    return QJsonObject{
        {QLatin1String("version"), version},
        {QLatin1String("items"), nodes},
        {QLatin1String("stations"), records},
        {QLatin1String("artwork"), names},
        {QLatin1String("modified"), dateText(modified)},
    };
}

// --- queries ----------------------------------------------------------------------------------

QStringList Library::stationIDs() const
{
    QStringList ids;
    collectStationIDs(items, ids);
    return ids;
}

bool Library::contains(const QString &stationID) const
{
    // Asked by every card and menu: no list of all the identifiers made for it.
    return holdsStation(items, stationID);
}

std::optional<LibraryFolder> Library::folder(const QUuid &id) const
{
    if (const LibraryFolder *found = findFolder(items, id))
        return *found;
    return std::nullopt;
}

QList<Library::FolderEntry> Library::folders() const
{
    QList<FolderEntry> entries;
    collectFolders(items, 0, entries);
    return entries;
}

std::optional<Library::Location> Library::location(const LibraryNode::ID &id) const
{
    return findLocation(items, std::nullopt, id);
}

bool Library::isOwn(const QString &stationID)
{
    // Case counts: "OWN:1" is not an own station.
    return stationID.startsWith(QLatin1String(ownPrefix), Qt::CaseSensitive);
}

QString Library::dateText(const QDateTime &date)
{
    // Qt::ISODate leaves out milliseconds, so a time taken from the clock may compare unequal to
    // itself after writing and reading.
    return date.toUTC().toString(Qt::ISODate);
}

std::optional<QDateTime> Library::parseDate(const QString &text)
{
    // Exactly the form written above, or one with a numeric zone: a time without a zone would be
    // read in local time, and a date alone or fractions are no form this program writes.
    static const QRegularExpression form(
        QStringLiteral(R"(\A\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:?\d{2})\z)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    // The pattern checks only the shape: "2024-13-01T10:00:00Z" passes it, but has no valid month
    // and is refused here.
    if (!date.isValid())
        return std::nullopt;
    // "2024-05-01T12:00:00+02:00" becomes 10:00:00 UTC.
    return date.toUTC();
}

QString Library::newOwnID()
{
    // A version 4 UUID from the process's seeded generator: an identifier needs to be unique, not
    // secret, and an import of tens of thousands of stations should not wait on the system's source.
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char *>(words), sizeof words);
    // The upper four bits hold the UUID version, 4; the lower four stay random: 0xB7 becomes 0x47.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40);
    // The top two bits hold the variant, binary 10; the other six stay random: 0xFF becomes 0xBF.
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    return QLatin1String(ownPrefix) + QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toLower();
}

// --- internal steps ---------------------------------------------------------------------------

QList<LibraryNode> Library::updatingFolder(const QList<LibraryNode> &nodes, const QUuid &id, const FolderChange &change)
{
    // Copies the list and applies the change to the copy of a matching folder, whose content is
    // then not searched further. An identifier that is not found gives an equal list and no sign
    // of it, so callers that must not lose anything check the folder first.
    QList<LibraryNode> result;
    result.reserve(nodes.size());
    for (const LibraryNode &node : nodes) {
        const LibraryFolder *folder = node.asFolder();
        if (!folder) {
            result.append(node);
            continue;
        }
        LibraryFolder updated = *folder;
        if (updated.id == id)
            change(updated);
        else
            updated.items = updatingFolder(updated.items, id, change);
        result.append(LibraryNode::folder(std::move(updated)));
    }
    return result;
}

Library::Removal Library::removing(const QList<LibraryNode> &nodes, const LibraryNode::ID &id)
{
    Removal removal;
    removal.items.reserve(nodes.size());
    for (const LibraryNode &node : nodes) {
        // Once a node has been taken out, the rest is copied as it is; a second reference to the
        // same station stays.
        if (removal.removed) {
            removal.items.append(node);
        } else if (node.id() == id) {
            // The node is not appended to the result; a folder leaves together with all its
            // content.
            removal.removed = node;
        } else if (const LibraryFolder *folder = node.asFolder()) {
            Removal inner = removing(folder->items, id);
            LibraryFolder updated = *folder;
            updated.items = std::move(inner.items);
            // Still empty when the folder did not hold the node, and then the search goes on with
            // the next one.
            removal.removed = std::move(inner.removed);
            removal.items.append(LibraryNode::folder(std::move(updated)));
        } else {
            removal.items.append(node);
        }
    }
    return removal;
}

void Library::insert(const LibraryNode &node, const std::optional<QUuid> &folder, std::optional<qint64> index)
{
    // The index is clamped against the destination list itself, which for a folder is known only
    // inside the change.
    auto put = [&](QList<LibraryNode> &list) { list.insert(clampedIndex(index, list.size()), node); };
    if (!folder)
        put(items);
    else
        items = updatingFolder(items, *folder, [&](LibraryFolder &target) { put(target.items); });
}

std::optional<QUuid> Library::destination(const std::optional<QUuid> &folder) const
{
    if (folder && findFolder(items, *folder))
        return folder;
    return std::nullopt;
}

void Library::touch()
{
    modified = QDateTime::currentDateTimeUtc();
}

// --- edits ------------------------------------------------------------------------------------

void Library::add(const QString &stationID, const std::optional<QUuid> &folder, std::optional<qint64> index, const std::optional<Station> &record)
{
    // Replaces an earlier record, also when the station is already listed.
    if (record)
        stations.insert(stationID, *record);
    // Without a folder and index, a station already listed inside a folder moves to the end of the
    // top level.
    if (contains(stationID))
        move(LibraryNode::ID::station(stationID), folder, index);
    else
        insert(LibraryNode::station(stationID), destination(folder), index);
    touch();
}

void Library::move(const LibraryNode::ID &node, const std::optional<QUuid> &folder, std::optional<qint64> index)
{
    // Resolved while the tree is still whole; the checks below and the final insertion all rely on
    // the same target.
    const std::optional<QUuid> target = destination(folder);
    if (const QUuid *moved = node.asFolder(); moved && target) {
        if (*target == *moved)
            return;
        // Taking the folder out would take the target with it, and the insertion would then find
        // no place for the node.
        if (const LibraryFolder *movedFolder = findFolder(items, *moved); movedFolder && findFolder(movedFolder->items, *target))
            return;
    }
    const std::optional<Location> old = location(node);
    if (!old)
        return;
    Removal removal = removing(items, node);
    if (!removal.removed)
        return;
    items = std::move(removal.items);
    // Taking the node out shifts the later ones down by one. In A B C D, moving A to 3 becomes 2,
    // and B C D turns into B C A D: A stands before D, as asked. A move to a lower position or
    // another list needs no correction.
    if (index && old->parent == target && old->index < *index)
        *index -= 1;
    insert(*removal.removed, target, index);
    touch();
}

void Library::remove(const QString &stationID)
{
    items = removing(items, LibraryNode::ID::station(stationID)).items;
    // A tree read from a file may list a station twice; its record stays while it is listed.
    if (!contains(stationID)) {
        stations.remove(stationID);
        artwork.remove(stationID);
    }
    touch();
}

QUuid Library::addFolder(const QString &name, const std::optional<QUuid> &parent, std::optional<qint64> index)
{
    LibraryFolder folder{QUuid::createUuid(), name, {}};
    // Read before the folder is moved into its node.
    const QUuid id = folder.id;
    insert(LibraryNode::folder(std::move(folder)), destination(parent), index);
    touch();
    return id;
}

void Library::renameFolder(const QUuid &id, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    // The change runs before updatingFolder() returns, so capturing the local name by reference
    // holds.
    items = updatingFolder(items, id, [&](LibraryFolder &folder) { folder.name = trimmed; });
    touch();
}

void Library::removeFolder(const QUuid &id)
{
    // A copy, since the content is still needed after the folder has left the tree.
    const std::optional<LibraryFolder> removedFolder = folder(id);
    if (!removedFolder)
        return;
    // Must be found before the removal; afterwards the folder has no position.
    const std::optional<Location> place = location(LibraryNode::ID::folder(id));
    if (!place)
        return;
    items = removing(items, LibraryNode::ID::folder(id)).items;
    // A folder at index 2 holding X and Y leaves X at 2 and Y at 3, and the node that followed it
    // moves to 4. The parent is still in the tree, so each insertion finds it.
    for (qsizetype k = 0; k < removedFolder->items.size(); ++k)
        insert(removedFolder->items[k], place->parent, place->index + k);
    touch();
}

void Library::prune(const QSet<QString> &keep)
{
    // A station listed in the tree keeps its record even if the caller leaves it out of keep.
    // Neither the tree nor the modified time changes here.
    QSet<QString> kept = keep;
    for (const QString &id : stationIDs())
        kept.insert(id);
    stations.removeIf([&](const QHash<QString, Station>::iterator it) { return !kept.contains(it.key()); });
    artwork.removeIf([&](const QHash<QString, QString>::iterator it) { return !kept.contains(it.key()); });
}
