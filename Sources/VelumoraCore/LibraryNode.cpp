/*
 * Identifies, hashes and converts library tree entries to and from JSON, each function branching
 * on whether the entry holds a station or a folder. Folder content goes through LibraryFolder,
 * which holds further nodes, so nested folders are handled level by level.
 */
#include "VelumoraCore/LibraryNode.h"

#include "VelumoraCore/JsonObjectReader.h"

#include <QHashFunctions>

LibraryNode::ID LibraryNode::id() const
{
    if (const LibraryFolder *folder = asFolder())
        return ID::folder(folder->id);
    // The variant has just two alternatives, so an entry that is not a folder holds a station.
    return ID::station(*asStation());
}

Expected<LibraryNode, JsonError> LibraryNode::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    if (reader.has("station")) {
        auto id = reader.optionalString("station");
        if (!reader.ok())
            return Unexpected(reader.error());
        return station(*id);
    }
    auto folderObject = reader.objectMember("folder", true);
    if (!reader.ok())
        return Unexpected(reader.error());
    auto decoded = LibraryFolder::fromJson(*folderObject);
    if (!decoded)
        return Unexpected(decoded.error().inside(QStringLiteral("folder")));
    return folder(std::move(*decoded));
}

QJsonObject LibraryNode::toJson() const
{
    if (const LibraryFolder *folder = asFolder())
        return QJsonObject{{QLatin1String("folder"), folder->toJson()}};
    return QJsonObject{{QLatin1String("station"), *asStation()}};
}

size_t qHash(const LibraryNode::ID &id, size_t seed)
{
    // The leading 0 or 1 marks the case, so the two kinds feed different input into the hash.
    if (const QString *station = id.asStation())
        return qHashMulti(seed, 0, *station);
    return qHashMulti(seed, 1, *id.asFolder());
}

size_t qHash(const LibraryNode &node, size_t seed)
{
    if (const QString *station = node.asStation())
        return qHashMulti(seed, 0, *station);
    return qHashMulti(seed, 1, *node.asFolder());
}
