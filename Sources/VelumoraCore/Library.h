#pragma once

// The user's own collection: an ordered tree of station references and folders, the station
// records the library keeps for itself, the pictures chosen for stations and the time of the last
// change. A plain value with no input or output of its own; its owner saves it as JSON.
//
// Every query and edit walks the tree in pre-order (a folder before its content, its content
// before the nodes after it) and acts on the first occurrence of an identity.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/LibraryFolder.h"
#include "VelumoraCore/LibraryNode.h"
#include "VelumoraCore/Station.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

struct Library {
    static constexpr qint64 currentVersion = 1;
    // Identifiers of the user's own stations begin with it.
    static constexpr char ownPrefix[] = "own:";

    qint64 version = currentVersion;
    QList<LibraryNode> items;
    // Records of the library's stations that the built-in catalog does not hold.
    QHash<QString, Station> stations;
    // Station identifier to the name of the picture file the user chose for it.
    QHash<QString, QString> artwork;
    QDateTime modified;

    // A library of the current version.
    explicit Library(QList<LibraryNode> items = {}, QHash<QString, Station> stations = {}, QHash<QString, QString> artwork = {},
                     QDateTime modified = QDateTime::currentDateTimeUtc());

    bool operator==(const Library &) const = default;

    // Every member is optional when reading: no version is 1, no "modified" the moment of reading.
    // Dates are ISO 8601; a broken node, folder or station fails the whole library.
    [[nodiscard]] static Expected<Library, JsonError> fromJson(const QJsonValue &json);
    // Writes all five members, the date as ISO 8601 in UTC to the second.
    [[nodiscard]] QJsonObject toJson() const;

    // The one date form of the library and its backup: "2024-05-01T10:00:00Z".
    [[nodiscard]] static QString dateText(const QDateTime &date);
    // That form, or one with a numeric zone ("+02:00"), in UTC; none for anything else (no zone,
    // a date alone, fractions of a second).
    [[nodiscard]] static std::optional<QDateTime> parseDate(const QString &text);

    // --- queries ---

    struct FolderEntry {
        LibraryFolder folder;
        // 0 at the top level, one more for each folder around it.
        qint64 depth = 0;
        bool operator==(const FolderEntry &) const = default;
    };
    struct Location {
        // The folder whose items hold the node; absent for the top level.
        std::optional<QUuid> parent;
        qint64 index = 0;
        bool operator==(const Location &) const = default;
    };

    // Every station identifier of the tree, twice when it occurs twice.
    [[nodiscard]] QStringList stationIDs() const;
    [[nodiscard]] bool contains(const QString &stationID) const;
    // A copy of the first folder with the identifier, at any depth.
    [[nodiscard]] std::optional<LibraryFolder> folder(const QUuid &id) const;
    [[nodiscard]] QList<FolderEntry> folders() const;
    [[nodiscard]] std::optional<Location> location(const LibraryNode::ID &id) const;

    [[nodiscard]] static bool isOwn(const QString &stationID);
    // "own:" and a new random UUID in lower case.
    [[nodiscard]] static QString newOwnID();

    // --- edits ---
    // An index counts positions in the destination list: absent is the end, it is clamped to the
    // list. A destination folder that the tree does not hold stands for the top level, so that no
    // edit loses a node.

    // Stores the record when one is given, then inserts the station, or moves it when the tree
    // already holds it (a station is never listed twice).
    void add(const QString &stationID, const std::optional<QUuid> &folder = std::nullopt, std::optional<qint64> index = std::nullopt,
             const std::optional<Station> &record = std::nullopt);
    // Moves the first occurrence; the index counts positions as they were before the node was
    // taken out. A folder never moves into itself or into a folder inside it.
    void move(const LibraryNode::ID &node, const std::optional<QUuid> &folder, std::optional<qint64> index);
    // Takes out the first reference; the record and artwork go once no reference is left.
    void remove(const QString &stationID);
    [[nodiscard]] QUuid addFolder(const QString &name, const std::optional<QUuid> &parent = std::nullopt,
                                  std::optional<qint64> index = std::nullopt);
    // Trims the name; a name of white space only changes nothing.
    void renameFolder(const QUuid &id, const QString &name);
    // The folder's content takes its place in the parent, in its own order.
    void removeFolder(const QUuid &id);
    // Drops the records and artwork of stations that are neither in the tree nor in keep.
    void prune(const QSet<QString> &keep);

private:
    using FolderChange = std::function<void(LibraryFolder &)>;
    struct Removal {
        QList<LibraryNode> items;
        std::optional<LibraryNode> removed;
    };

    [[nodiscard]] static QList<LibraryNode> updatingFolder(const QList<LibraryNode> &nodes, const QUuid &id, const FolderChange &change);
    [[nodiscard]] static Removal removing(const QList<LibraryNode> &nodes, const LibraryNode::ID &id);
    void insert(const LibraryNode &node, const std::optional<QUuid> &folder, std::optional<qint64> index);
    // The destination as the edits use it: an unknown folder is the top level.
    [[nodiscard]] std::optional<QUuid> destination(const std::optional<QUuid> &folder) const;
    void touch();
};
