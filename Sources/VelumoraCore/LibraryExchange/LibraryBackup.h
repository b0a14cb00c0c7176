#pragma once

// One file that carries the user's whole library with the pictures chosen for its stations.
// Picture names in a backup are outside input and name files: only plain names of the form the
// library store writes are carried, read or restored.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/Library.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

struct LibraryBackup {
    enum class Failure {
        // Valid JSON of the right shape with another marker.
        notABackup,
        // Larger than any backup this program writes; refused before reading.
        tooLarge,
    };
    // The JSON reader's own error, or one of ours.
    using DecodeError = std::variant<JsonError, Failure>;

    // The marker every backup carries in "format".
    static constexpr char formatMarker[] = "velumora-library-backup";
    static constexpr qint64 maximumSize = qint64(256) * 1024 * 1024;

    QString format = QLatin1String(formatMarker);
    qint64 version = 1;
    QDateTime created;
    Library library;
    // Picture file name to the file's bytes.
    QHash<QString, QByteArray> artwork;

    // Version 1 with the marker. Pictures under names that are no plain picture file name are left out.
    LibraryBackup(Library library, QHash<QString, QByteArray> artwork, QDateTime created);

    bool operator==(const LibraryBackup &) const = default;

    // Pretty-printed JSON with sorted keys, dates in ISO 8601 to the second, pictures in Base64.
    [[nodiscard]] QByteArray encoded() const;
    // Any version is accepted; pictures and library artwork entries under names that are no plain
    // picture file name are dropped, and so are station homepages and logos that are no http or
    // https address.
    [[nodiscard]] static Expected<LibraryBackup, DecodeError> decode(const QByteArray &bytes);

    // A single file name as the library store writes them: letters, digits, ".", "_" and "-",
    // at most 128 characters, ending in ".png".
    [[nodiscard]] static bool isArtworkName(const QString &name);
    // The distinct picture names of the library that may be read from the Artwork folder, sorted.
    [[nodiscard]] static QStringList artworkNames(const Library &library);
    // The path of a picture inside the Artwork folder; none for a name that could lead elsewhere.
    [[nodiscard]] static std::optional<QString> artworkPath(const QString &artworkFolder, const QString &name);

private:
    LibraryBackup() = default;
};
