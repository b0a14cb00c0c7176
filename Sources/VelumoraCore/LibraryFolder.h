#pragma once

// A folder of the user's library with its whole content; folders nest to any depth.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class LibraryNode;

struct LibraryFolder {
    // Made at random when the folder is created and kept for its whole life.
    QUuid id {};
    // Any text, the empty one included; renaming trims it.
    QString name {};
    // The content in display order.
    QList<LibraryNode> items {};

    bool operator==(const LibraryFolder &other) const;

    // Station nodes in this folder and every folder inside it.
    [[nodiscard]] qint64 stationCount() const;

    // "id" (the 36-character UUID form, either case), "name" and "items" are all required.
    [[nodiscard]] static Expected<LibraryFolder, JsonError> fromJson(const QJsonValue &json);
    // Writes the UUID in upper case.
    [[nodiscard]] QJsonObject toJson() const;

    // The UUID of the 8-4-4-4-12 hexadecimal form with hyphens, in either case; nothing else.
    [[nodiscard]] static std::optional<QUuid> parseUuid(const QString &text);
    [[nodiscard]] static QString uuidText(const QUuid &id);
};

[[nodiscard]] size_t qHash(const LibraryFolder &folder, size_t seed = 0);

// A folder's items are nodes: whoever includes the folder gets the node too.
#include "VelumoraCore/LibraryNode.h"
