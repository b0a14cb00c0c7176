#pragma once

// The square picture of a station, drawn in C++ so that windows, notifications and the widget
// get the same pixels: the generated tile (a gradient of the station's two hues, its genre's
// glyph and its monogram), a logo on white, or a photo (the user's own picture, a track cover)
// cropped to fill. Every look is clipped to a rounded square and outlined by a hairline inside
// its edge. Sizes are in points; pictures come out at size × pixel ratio.

#include "VelumoraCore/Station.h"
#include "VelumoraCore/StationPalette.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>

class ArtworkRenderer {
public:
    enum class Look { photo, logo, generated };

    struct Frame {
        double size = 40;
        // Absent: the default for the size.
        std::optional<double> cornerRadius;
        double pixelRatio = 1;

        [[nodiscard]] double radius() const { return cornerRadius ? *cornerRadius : defaultCornerRadius(size); }
        [[nodiscard]] int pixels() const;
    };

    // What the generated tile shows of a station.
    struct Tile {
        QString stationID;
        QString monogram;
        std::optional<QString> primaryTag;

        [[nodiscard]] static Tile of(const Station &station);
    };

    // 10 points from a size of 40, 6 from 24, else 4.
    [[nodiscard]] static double defaultCornerRadius(double size);
    // The monogram's height as a fraction of the size: 0.5 for none or one character, 0.36 for
    // two, 0.25 for more; characters as the reader sees them.
    [[nodiscard]] static double monogramScale(const QString &monogram);
    [[nodiscard]] static int visibleLength(const QString &text);

    // The background runs from the first colour (top left) to the second (bottom right); the
    // glyph's own gradient likewise.
    [[nodiscard]] static QColor backgroundStart(const StationPalette &palette);
    [[nodiscard]] static QColor backgroundEnd(const StationPalette &palette);
    [[nodiscard]] static QColor glyphStart(const StationPalette &palette);
    [[nodiscard]] static QColor glyphEnd(const StationPalette &palette);
    // The hairline of each look; `primary` is the foreground colour of the appearance.
    [[nodiscard]] static QColor borderColor(Look look, const QColor &primary);
    // The symbol of the tile's glyph.
    [[nodiscard]] static QString glyphSymbol(const Tile &tile);

    // A rounded square with continuous corners: the corners ease out of the straight edges.
    [[nodiscard]] static QPainterPath continuousSquare(const QRectF &rect, double radius);

    [[nodiscard]] static QImage generated(const Tile &tile, const Frame &frame);
    // Scaled to fill the square, centred, the overflow cropped.
    [[nodiscard]] static QImage photo(const QImage &picture, const Frame &frame, const QColor &primary);
    // On white; a logo that fills a square fills the tile, any other sits 0.12 × size inside.
    [[nodiscard]] static QImage logo(const QImage &picture, bool fills, const Frame &frame);
};
