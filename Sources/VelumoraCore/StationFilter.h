#pragma once

// The criteria of the filter bar above a station grid, and the choices the bar offers for the
// stations on screen.

#include "VelumoraCore/Station.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct StationFilter {
    // Compared exactly, without case folding.
    std::optional<QString> countryCode {};
    std::optional<QString> genre {};
    // A station without a bitrate counts as 0.
    std::optional<qint64> minimumBitrate {};

    bool operator==(const StationFilter &) const = default;

    [[nodiscard]] bool isActive() const;
    [[nodiscard]] bool matches(const Station &station) const;
    // The very list it is given when inactive.
    [[nodiscard]] QList<Station> apply(const QList<Station> &stations) const;

    // Country codes present, most frequent first, then by code.
    [[nodiscard]] static QStringList countries(const QList<Station> &stations);
    // Tags present (a tag listed twice by a station counts twice), most frequent first.
    [[nodiscard]] static QStringList genres(const QList<Station> &stations);
    // The steps, in their order, that would remove some stations but not all.
    [[nodiscard]] static QList<qint64> bitrateSteps(const QList<Station> &stations, const QList<qint64> &steps);

private:
    [[nodiscard]] static QStringList ranked(const QStringList &texts);
};

[[nodiscard]] size_t qHash(const StationFilter &filter, size_t seed = 0);
