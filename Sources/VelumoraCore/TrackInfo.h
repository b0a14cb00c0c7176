#pragma once

// A track as a station announces it: an optional artist and a title.

#include <QString>

#include <optional>

struct TrackInfo {
    std::optional<QString> artist; // absent differs from empty
    QString title;                 // never empty when made from a stream title

    bool operator==(const TrackInfo &) const = default;

    // From an in-stream title such as "Artist - Title", with the current station's name. None when
    // the title carries no track: empty, "-", or the station's own name.
    [[nodiscard]] static std::optional<TrackInfo> fromStreamTitle(const QString &streamTitle, const std::optional<QString> &stationName);

    // "Artist — Title", or the title alone; wherever a track is shown or copied.
    [[nodiscard]] QString display() const;

    // Whether two texts name the same thing here: equal after folding case, accents and width and
    // trimming blanks.
    [[nodiscard]] static bool same(const QString &a, const QString &b);
};

[[nodiscard]] size_t qHash(const TrackInfo &track, size_t seed = 0);
