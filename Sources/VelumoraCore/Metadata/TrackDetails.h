#pragma once

// What was found out about a track: its cover, its Apple Music page, its album and its length.
// Kept in the history, the lookup cache and the scrobble queue.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

struct TrackDetails {
    std::optional<QUrl> artwork {};
    std::optional<QUrl> appleMusic {};
    std::optional<QString> album {};
    std::optional<double> duration {}; // seconds

    bool operator==(const TrackDetails &) const = default;

    // "artwork", "appleMusic", "album", "duration"; a missing key and null are both absent, a
    // value of another type or an address that does not parse fails the whole record.
    [[nodiscard]] static Expected<TrackDetails, JsonError> fromJson(const QJsonValue &json);
    // Absent fields are left out.
    [[nodiscard]] QJsonObject toJson() const;
};

[[nodiscard]] size_t qHash(const TrackDetails &details, size_t seed = 0);
