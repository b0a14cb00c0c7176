#pragma once

// The listening history, newest entry first, with the rules that open, close, reopen and rank
// its entries. At most one entry runs: the newest.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/Metadata/DateInterval.h"
#include "VelumoraCore/Metadata/PlayedTrack.h"
#include "VelumoraCore/Metadata/TrackDetails.h"
#include "VelumoraCore/TrackInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

struct TrackHistory {
    // The most entries kept after one is added.
    static constexpr qsizetype limit = 3000;
    // Seconds after its end within which the newest entry may be reopened.
    static constexpr qint64 samePlay = 900;

    struct ArtistRow {
        QString name;
        qint64 plays = 0;
        bool operator==(const ArtistRow &) const = default;
    };

    QList<PlayedTrack> tracks {}; // newest first; only ever inserted at the front

    bool operator==(const TrackHistory &) const = default;

    // The newest entry while it runs.
    [[nodiscard]] std::optional<PlayedTrack> current() const;

    // Opens an entry for a title now on air and returns it, or reopens the newest entry (same
    // station, same folded title, ended less than samePlay seconds ago) and returns none.
    std::optional<PlayedTrack> begin(const TrackInfo &track, const QString &stationID, const QString &stationName,
                                     const QDateTime &at, PlayedTrack::Source source, const std::optional<TrackDetails> &details);
    // Closes the newest entry if it runs, never before its start.
    void end(const QDateTime &at);
    // Replaces the details of the entry with that id.
    void setDetails(const TrackDetails &details, const QUuid &id);
    void remove(const QSet<QUuid> &ids);
    void clear();

    // Entries that started within the interval, both ends included, newest first.
    [[nodiscard]] QList<PlayedTrack> tracksIn(const DateInterval &interval) const;
    // Artists of those entries by number of plays (folded names group), then by name.
    [[nodiscard]] QList<ArtistRow> topArtists(const DateInterval &interval, qsizetype limit) const;

    // {"tracks": [...]} with ISO 8601 dates. All or nothing: one bad entry fails the whole record,
    // so that the caller can keep the file aside instead of saving an empty history over it.
    [[nodiscard]] static Expected<TrackHistory, JsonError> fromJson(const QJsonValue &json);
    [[nodiscard]] static Expected<TrackHistory, JsonError> fromData(const QByteArray &data);
    [[nodiscard]] QJsonObject toJson() const;
};
