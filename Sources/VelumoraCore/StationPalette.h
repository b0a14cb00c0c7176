#pragma once

// Two stable hues from a station's identifier alone, so that a station without a picture looks
// the same everywhere, on every machine and every run.

#include <QString>

struct StationPalette {
    // Fractions of the colour circle, 0 <= hue < 1.
    double hue = 0;
    // 25 to 70 degrees away from hue, on either side.
    double secondHue = 0;

    explicit StationPalette(const QString &stationID);

    bool operator==(const StationPalette &) const = default;

private:
    // 64-bit FNV-1a over the identifier's UTF-8 bytes.
    [[nodiscard]] static quint64 fnv1a(const QString &text);
};
