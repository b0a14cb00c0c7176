#pragma once

// One entry of the library tree: a reference to a station by identifier, or a folder with its
// content. The station record itself lives elsewhere (the catalog, or the library's stations).

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/LibraryFolder.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <variant>

class LibraryNode {
public:
    // A node's identity: a station identifier (compared as case-sensitive text) or a folder's
    // UUID. A station identity never equals a folder identity.
    class ID {
    public:
        [[nodiscard]] static ID station(const QString &stationID) { return ID(stationID); }
        [[nodiscard]] static ID folder(const QUuid &folderID) { return ID(folderID); }

        [[nodiscard]] bool isStation() const { return m_value.index() == 0; }
        // The payload of the one case, or null for the other.
        [[nodiscard]] const QString *asStation() const { return std::get_if<QString>(&m_value); }
        [[nodiscard]] const QUuid *asFolder() const { return std::get_if<QUuid>(&m_value); }

        bool operator==(const ID &) const = default;

    private:
        explicit ID(QString stationID) : m_value(std::move(stationID)) {}
        explicit ID(QUuid folderID) : m_value(folderID) {}
        std::variant<QString, QUuid> m_value;
    };

    [[nodiscard]] static LibraryNode station(const QString &stationID) { return LibraryNode(stationID); }
    [[nodiscard]] static LibraryNode folder(LibraryFolder folder) { return LibraryNode(std::move(folder)); }

    [[nodiscard]] bool isStation() const { return m_value.index() == 0; }
    [[nodiscard]] const QString *asStation() const { return std::get_if<QString>(&m_value); }
    [[nodiscard]] const LibraryFolder *asFolder() const { return std::get_if<LibraryFolder>(&m_value); }
    [[nodiscard]] LibraryFolder *asFolder() { return std::get_if<LibraryFolder>(&m_value); }

    [[nodiscard]] ID id() const;

    bool operator==(const LibraryNode &) const = default;

    // {"station": id} or {"folder": {...}}; a non-null "station" wins over a "folder" beside it.
    [[nodiscard]] static Expected<LibraryNode, JsonError> fromJson(const QJsonValue &json);
    [[nodiscard]] QJsonObject toJson() const;

private:
    explicit LibraryNode(QString stationID) : m_value(std::move(stationID)) {}
    explicit LibraryNode(LibraryFolder folder) : m_value(std::move(folder)) {}
    std::variant<QString, LibraryFolder> m_value;
};

// The case first, then the payload.
[[nodiscard]] size_t qHash(const LibraryNode::ID &id, size_t seed = 0);
[[nodiscard]] size_t qHash(const LibraryNode &node, size_t seed = 0);
