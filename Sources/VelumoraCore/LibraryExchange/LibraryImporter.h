#pragma once

// Turns station lists from outside (an imported playlist file, the other player's library and
// favourites) into a library folder and the new stations it refers to. A stream the built-in
// catalog already has becomes a reference to the catalog station.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/LibraryExchange/PlaylistEntry.h"
#include "VelumoraCore/LibraryFolder.h"
#include "VelumoraCore/Station.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

struct LibraryImporter {
    struct ImportedStation {
        QString id;
        // Present only when a new station of the user's own was made.
        std::optional<Station> own;
        bool operator==(const ImportedStation &) const = default;
    };
    struct ImportedFolder {
        LibraryFolder folder;
        // The new stations the folder refers to, by identifier.
        QHash<QString, Station> stations;
        bool operator==(const ImportedFolder &) const = default;
    };

    // Stream key of each catalog stream to the catalog station that claims it first.
    QHash<QString, QString> catalogStreams;

    explicit LibraryImporter(const QList<Station> &catalog);

    // The catalog station of the first address whose stream key the catalog has.
    [[nodiscard]] std::optional<QString> catalogStation(const QList<QUrl> &streams) const;
    // The catalog match, else a new own station named by the trimmed name, the first host or "Radio".
    // A homepage that is no http or https address is left out.
    [[nodiscard]] ImportedStation station(const std::optional<QString> &name, const QList<QUrl> &streams,
                                          const std::optional<QUrl> &homepage) const;
    // One station node per entry; a catalog station is placed once. Addresses without a stream
    // key are left out, and so is an entry with none left.
    [[nodiscard]] ImportedFolder folder(const QString &name, const QList<PlaylistEntry> &entries) const;
    // The other player's "favorites.json" first, then "user_library.json" (its subfolders, then its
    // own stations). Absent files are no error; a present file of the wrong shape fails the whole import.
    [[nodiscard]] Expected<ImportedFolder, JsonError> blarevonMac(const std::optional<QByteArray> &library,
                                                                  const std::optional<QByteArray> &favorites,
                                                                  const QString &name) const;

private:
    [[nodiscard]] static Station ownStation(const std::optional<QString> &name, const QList<QUrl> &streams,
                                            const std::optional<QUrl> &homepage);
};
