/*
 * Counts, reads, writes and hashes a library folder, whose items are stations or further folders.
 * Reading and writing use the same three fields, "id", "name" and "items", and hand each item to
 * LibraryNode, so a change to one side has to be matched in the other.
 */
#include "VelumoraCore/LibraryFolder.h"

#include "VelumoraCore/JsonObjectReader.h"

#include <QHashFunctions>
#include <QJsonArray>

bool LibraryFolder::operator==(const LibraryFolder &other) const = default;

// Folders themselves add nothing: a station beside a subfolder of two gives 3. A station placed
// twice counts twice.
qint64 LibraryFolder::stationCount() const
{
    qint64 count = 0;
    for (const LibraryNode &node : items) {
        if (const LibraryFolder *folder = node.asFolder())
            count += folder->stationCount();
        else
            ++count;
    }
    return count;
}

std::optional<QUuid> LibraryFolder::parseUuid(const QString &text)
{
    // QUuid also reads other spellings, such as one in braces, so the plain 8-4-4-4-12 form is
    // checked by hand first.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

QString LibraryFolder::uuidText(const QUuid &id)
{
    // Written in upper case; parseUuid takes either case, so the text reads back to the same
    // identifier.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

Expected<LibraryFolder, JsonError> LibraryFolder::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    LibraryFolder folder;
    const QString idText = reader.requiredString("id");
    if (reader.ok()) {
        if (auto id = parseUuid(idText))
            folder.id = *id;
        else
            reader.fail("id", JsonError::Kind::invalidValue, QStringLiteral("not a UUID"));
    }
    folder.name = reader.requiredString("name");
    if (auto items = reader.array("items", true)) {
        // The loop ends at the first broken node, because its error makes the reader fail.
        for (qsizetype i = 0; i < items->size() && reader.ok(); ++i) {
            auto node = LibraryNode::fromJson(items->at(i));
            if (!node)
                reader.failInside(QStringLiteral("items[%1]").arg(i), node.error());
            else
                folder.items.append(std::move(*node));
        }
    }
    if (!reader.ok())
        return Unexpected(reader.error());
    return folder;
}

QJsonObject LibraryFolder::toJson() const
{
    QJsonArray nodes;
    for (const LibraryNode &node : items)
        nodes.append(node.toJson());
    return QJsonObject{
        {QLatin1String("id"), uuidText(id)},
        {QLatin1String("name"), name},
        {QLatin1String("items"), nodes},
    };
}

size_t qHash(const LibraryFolder &folder, size_t seed)
{
    seed = qHashMulti(seed, folder.id, folder.name, folder.items.size());
    // Each node's hash seeds the next, so the order of the items matters.
    for (const LibraryNode &node : folder.items)
        seed = qHash(node, seed);
    return seed;
}
