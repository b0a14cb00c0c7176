#pragma once

// One entry of the listening history: what was heard, on which station, from when to when,
// where the title came from and what was looked up about it.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/Metadata/JsonDate.h"
#include "VelumoraCore/Metadata/TrackDetails.h"
#include "VelumoraCore/TrackInfo.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

struct PlayedTrack {
    // Where the title came from; written as "stream" and "shazam".
    enum class Source { stream, shazam };

    QUuid id {};
    std::optional<QString> artist {};
    QString title {};
    QString stationID {};
    QString stationName {};
    QDateTime started {};
    std::optional<QDateTime> ended {}; // absent while the title is on air
    Source source = Source::stream;
    std::optional<TrackDetails> details {};

    PlayedTrack() = default;
    // A running entry (no end) for the track's artist and title.
    PlayedTrack(QUuid id, const TrackInfo &track, QString stationID, QString stationName, QDateTime started, Source source,
                std::optional<TrackDetails> details);

    bool operator==(const PlayedTrack &) const = default;

    [[nodiscard]] TrackInfo info() const;
    // "Artist — Title", or the title alone.
    [[nodiscard]] QString display() const;
    // Seconds listened: to the end, or to now while the entry runs; never negative.
    [[nodiscard]] double heard(const QDateTime &now) const;

    [[nodiscard]] static std::optional<Source> sourceFromText(const QString &text);
    [[nodiscard]] static QString sourceText(Source source);

    // Dates in the given form; "id", "title", "stationID", "stationName", "started" and "source"
    // are required, "artist", "ended" and "details" may be missing or null.
    [[nodiscard]] static Expected<PlayedTrack, JsonError> fromJson(const QJsonValue &json, JsonDate::Form dates);
    // The id in upper case; absent fields left out.
    [[nodiscard]] QJsonObject toJson(JsonDate::Form dates) const;
};

[[nodiscard]] size_t qHash(const PlayedTrack &track, size_t seed = 0);
