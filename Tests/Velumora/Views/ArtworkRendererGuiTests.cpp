// The station picture's choices, as tables, and probes of the pixels they give.
#include "Support/QtPrinters.h"
#include "Velumora/Views/ArtworkRenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <QtMath>

#include <gtest/gtest.h>

namespace {

using Frame = ArtworkRenderer::Frame;
using Tile = ArtworkRenderer::Tile;

// The straight-line distance between two colours in RGB, from 0 for equal ones to about 442
// between black and white. Alpha does not count, so tests check transparency separately.
double distance(const QColor &a, const QColor &b)
{
    const double dr = a.red() - b.red(), dg = a.green() - b.green(), db = a.blue() - b.blue();
    return qSqrt(dr * dr + dg * dg + db * db);
}

// The background gradient runs along the diagonal: its colour at a pixel's centre.
QColor gradientAt(const StationPalette &palette, QPointF pixel, double side)
{
    // The half pixel moves from the pixel's corner to its centre. On a side of 100, pixel (0, 0)
    // lies at 0.005 of the diagonal and pixel (99, 99) at 0.995.
    const double t = (pixel.x() + 0.5 + pixel.y() + 0.5) / (2 * side);
    const QColor a = ArtworkRenderer::backgroundStart(palette), b = ArtworkRenderer::backgroundEnd(palette);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Goes through Station and Tile::of, so the monogram and the tag come from the program's own rules
// and not from values set by hand. Without a tag the station's list stays empty.
Tile tile(const char *id, const char *name, std::optional<QString> tag = std::nullopt)
{
    Station station;
    station.id = QString::fromUtf8(id);
    station.name = QString::fromUtf8(name);
    if (tag)
        station.tags = {*tag};
    return Tile::of(station);
}

TEST(ArtworkRenderer, DefaultCornerRadiusBySize)
{
    const struct {
        double size, radius;
    } cases[] = {{200, 10}, {56, 10}, {46, 10}, {40, 10}, {39.5, 6}, {26, 6}, {24, 6}, {23.5, 4}, {16, 4}, {1, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(ArtworkRenderer::defaultCornerRadius(c.size), c.radius) << c.size;
    // The extra brackets are needed: the commas inside the braces would otherwise split the
    // macro's arguments.
    EXPECT_EQ((Frame{46, 0.0, 1}.radius()), 0) << "a radius given, 0 included, is used as it is";
    EXPECT_EQ((Frame{46, std::nullopt, 1}.radius()), 10);
    EXPECT_EQ((Frame{46, std::nullopt, 2}.pixels()), 92);
    // The size is multiplied before it becomes whole: 23.5 × 2 is 47, while rounding first would
    // give 48.
    EXPECT_EQ((Frame{23.5, std::nullopt, 2}.pixels()), 47);
}

// An E with a combining accent is two code units but one character to the reader, so it gets the
// scale 0.5 of a single letter, and with a K after it the 0.36 of two. Three or more characters
// give 0.25, and an empty monogram counts as a single one.
TEST(ArtworkRenderer, MonogramSizeByCharactersTheReaderSees)
{
    const struct {
        const char *monogram;
        double scale;
    } cases[] = {
        {"", 0.5},      {"K", 0.5},    {"Ї", 0.5},         {"E\u0301", 0.5}, {"ХФ", 0.36},
        {"BB", 0.36},   {"E\u0301K", 0.36}, {"НРД", 0.25}, {"BBCR", 0.25},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ArtworkRenderer::monogramScale(QString::fromUtf8(c.monogram)), c.scale) << c.monogram;
}

// Start colours take the palette's first hue and end colours its second, each with a fixed
// saturation and brightness. The hue is a fraction of a turn and the comparison does not wrap
// round, so an id whose hue lies next to 0 or 1 would be a poor choice here.
TEST(ArtworkRenderer, ColoursComeFromThePalettesTwoHues)
{
    const StationPalette palette(QStringLiteral("hit-fm"));
    const struct {
        QColor colour;
        double hue, saturation, brightness;
    } cases[] = {
        {ArtworkRenderer::backgroundStart(palette), palette.hue, 0.62, 0.95},
        {ArtworkRenderer::backgroundEnd(palette), palette.secondHue, 0.80, 0.55},
        {ArtworkRenderer::glyphStart(palette), palette.hue, 0.48, 1.0},
        {ArtworkRenderer::glyphEnd(palette), palette.secondHue, 0.70, 0.66},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(c.colour.hsvHueF(), c.hue, 0.003);
        EXPECT_NEAR(c.colour.hsvSaturationF(), c.saturation, 0.003);
        EXPECT_NEAR(c.colour.valueF(), c.brightness, 0.003);
        EXPECT_EQ(c.colour.alpha(), 255);
    }
    // The colour passed in matters for photos alone. A generated tile gets white at 36 of 255,
    // about 14 %, although black is passed, and a logo gets black at 26, about 10 %, although
    // white is passed.
    EXPECT_EQ(ArtworkRenderer::borderColor(ArtworkRenderer::Look::generated, Qt::black), QColor(255, 255, 255, 36));
    EXPECT_EQ(ArtworkRenderer::borderColor(ArtworkRenderer::Look::logo, Qt::white), QColor(0, 0, 0, 26));
    EXPECT_EQ(ArtworkRenderer::borderColor(ArtworkRenderer::Look::photo, QColor(20, 20, 20)), QColor(20, 20, 20, 26));
}

// A tag without a symbol of its own, such as synthwave, gives the same default as no tag at all.
TEST(ArtworkRenderer, GlyphIsTheGenreSymbolOrTheDefault)
{
    EXPECT_EQ(ArtworkRenderer::glyphSymbol(tile("a", "A", QStringLiteral("rock"))), QStringLiteral("guitars"));
    EXPECT_EQ(ArtworkRenderer::glyphSymbol(tile("a", "A")), QStringLiteral("dot.radiowaves.left.and.right"));
    EXPECT_EQ(ArtworkRenderer::glyphSymbol(tile("a", "A", QStringLiteral("synthwave"))),
              QStringLiteral("dot.radiowaves.left.and.right"));
}

// The sizes cover all three default radii (16 gives 4, 26 gives 6, the rest 10), each at single
// and double density.
TEST(ArtworkRenderer, GeneratedTileProbesAtThePartsSizes)
{
    for (double size : {16.0, 26.0, 40.0, 46.0, 56.0, 120.0}) {
        for (double ratio : {1.0, 2.0}) {
            const Tile station = tile("probe-station", "Хіт FM", QStringLiteral("pop"));
            const Frame frame{size, std::nullopt, ratio};
            const QImage image = ArtworkRenderer::generated(station, frame);
            const int side = frame.pixels();
            // Stops here on a wrong size, because the probes below would read outside the image.
            ASSERT_EQ(image.size(), QSize(side, side)) << size << " × " << ratio;
            const StationPalette palette(station.stationID);
            // The rounded corner is cut away.
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << size;
            EXPECT_EQ(image.pixelColor(side - 1, side - 1).alpha(), 0) << size;
            // Away from the monogram and the glyph, the background gradient shows.
            for (QPointF at : {QPointF(0.16, 0.16), QPointF(0.86, 0.14), QPointF(0.14, 0.86)}) {
                // Rounded down to a whole pixel, since gradientAt adds the half pixel itself. At
                // 26 pixels, 0.16 becomes pixel 4 and 0.86 pixel 22.
                const QPointF pixel(std::floor(at.x() * side), std::floor(at.y() * side));
                EXPECT_LT(distance(image.pixelColor(pixel.toPoint()), gradientAt(palette, pixel, side)), 8)
                    << size << " × " << ratio << " at " << at.x() << "," << at.y();
            }
        }
    }
}

// Tests the outline alone, without drawing: points a little to either side of where the curve
// should run must fall inside and outside it.
TEST(ArtworkRenderer, ContinuousCornersMeetTheEdgesSmoothly)
{
    const QRectF square(0, 0, 100, 100);
    const QPainterPath path = ArtworkRenderer::continuousSquare(square, 10);
    EXPECT_EQ(path.boundingRect(), square);
    // The middle of the corner lies where a circular corner of that radius has it.
    const double middle = 10 * (1 - 1 / std::sqrt(2.0));
    // The middle is 10 × (1 − 0.7071) = 2.93, so the point at 3.53 is inside the shape and the one
    // at 2.33 is cut off.
    EXPECT_TRUE(path.contains(QPointF(middle + 0.6, middle + 0.6)));
    EXPECT_FALSE(path.contains(QPointF(middle - 0.6, middle - 0.6)));
    // The straight edge ends earlier than a circular corner's would: 1.6 × radius from the corner.
    EXPECT_FALSE(path.contains(QPointF(12, 0.05)));
    // The curve ends at 16 for a radius of 10. At 12 a circular corner would already be straight
    // and contain the point, so the check before this one tells the two shapes apart.
    EXPECT_TRUE(path.contains(QPointF(17, 0.05)));
    // Radius 0 is a plain square; a radius past half the side stays inside it.
    EXPECT_TRUE(ArtworkRenderer::continuousSquare(square, 0).contains(QPointF(0.01, 0.01)));
    EXPECT_EQ(ArtworkRenderer::continuousSquare(square, 80).boundingRect(), square);
}

// Four pixels per point make the half-point border two whole pixels wide, so it can be probed
// without blending.
TEST(ArtworkRenderer, SquareCornersStillCarryTheWhiteHairline)
{
    const Tile station = tile("square", "Square");
    const QImage image = ArtworkRenderer::generated(station, Frame{40, 0.0, 4});
    // Pixel (4, 4) lies just past the border and so near the corner that the gradient has hardly
    // moved, from 0.003 to 0.028 of the diagonal. The difference in lightness is therefore the
    // border's.
    const QColor corner = image.pixelColor(0, 0), inside = image.pixelColor(4, 4);
    EXPECT_EQ(corner.alpha(), 255);
    // 0.5 point at 4 pixels per point: two pixels of white at 14 % over the gradient.
    EXPECT_GT(corner.lightness(), inside.lightness());
    EXPECT_GT(image.pixelColor(1, 20).lightness(), image.pixelColor(4, 20).lightness());
}

// Counts the pixels within 40 of pure white, which takes in the lighter edge pixels of smoothed
// text. The area must lie inside the image.
int whitePixels(const QImage &image, const QRect &area)
{
    int count = 0;
    // QRect's bottom and right are the last row and column inside it, hence the inclusive loops: a
    // rectangle 7 wide from 0 covers columns 0 to 6.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += distance(image.pixelColor(x, y), Qt::white) < 40 ? 1 : 0;
    return count;
}

TEST(ArtworkRenderer, TheMonogramIsWhiteAndAnEmptyOneDrawsNoText)
{
    const Frame frame{80, std::nullopt, 1};
    const QRect middle(16, 16, 48, 48);
    const QImage named = ArtworkRenderer::generated(tile("same", "Радіо Рокс"), frame);
    EXPECT_GT(whitePixels(named, middle), 150);
    // A name of digits alone gives no letters to show. The zero below also proves that the glyph,
    // which is still drawn, does not count as white.
    const QImage nameless = ArtworkRenderer::generated(tile("same", "1234"), frame);
    EXPECT_EQ(whitePixels(nameless, middle), 0);
    // Longer monograms are smaller, and all stay 0.1 × size inside the edges.
    for (const char *name : {"K", "Kiss FM Ukraine", "BBC Radio Four Extra", "Шшшшшшшшшшшш"}) {
        const QImage image = ArtworkRenderer::generated(tile("edge", name), frame);
        EXPECT_GT(whitePixels(image, middle), 40) << name;
        EXPECT_EQ(whitePixels(image, QRect(0, 0, 7, 80)), 0) << name;
        // At 80 pixels the inset is 8, so the strips of 7 at either side must hold no text. This
        // one stops at row 49, short of the bottom right corner where the glyph sits.
        EXPECT_EQ(whitePixels(image, QRect(73, 0, 7, 50)), 0) << name;
    }
}

// Pictures are compared whole, so nothing random may enter the drawing. Another id with the same
// name and tag must differ, because the palette comes from the id.
TEST(ArtworkRenderer, TheSameStationAlwaysGivesTheSamePicture)
{
    const Frame frame{46, std::nullopt, 2};
    const QImage first = ArtworkRenderer::generated(tile("stable-id", "Ретро FM", QStringLiteral("retro")), frame);
    EXPECT_EQ(first, ArtworkRenderer::generated(tile("stable-id", "Ретро FM", QStringLiteral("retro")), frame));
    EXPECT_NE(first, ArtworkRenderer::generated(tile("other-id", "Ретро FM", QStringLiteral("retro")), frame));
    // The genre changes only the glyph, at the bottom right.
    const QImage jazz = ArtworkRenderer::generated(tile("stable-id", "Ретро FM", QStringLiteral("jazz")), frame);
    EXPECT_NE(first, jazz);
    // The image is 92 pixels wide, so this corner is clear of the glyph and must be identical for
    // both genres.
    EXPECT_EQ(first.copy(0, 0, 30, 30), jazz.copy(0, 0, 30, 30));
}

// A test picture with a sharp colour edge in the middle, which shows how a source was scaled and
// where it was cropped.
QImage halves(QSize size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), left);
    // The right half takes what is left, so an odd width leaves no column unpainted: 5 splits into
    // 2 and 3.
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    return image;
}

TEST(ArtworkRenderer, PhotosFillTheSquareCroppedAtTheCentre)
{
    // A wide picture: its middle fills the square, red on the left and blue on the right.
    const QImage picture = halves(QSize(300, 100), Qt::red, Qt::blue);
    // The source is 100 high, as is the square at double density, so it is not scaled and columns
    // 100 to 199 are kept. Pixel 10 then comes from column 110, in the red half, and pixel 90 from
    // column 190, in the blue.
    const QImage image = ArtworkRenderer::photo(picture, Frame{50, std::nullopt, 2}, Qt::black);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_LT(distance(image.pixelColor(10, 50), Qt::red), 3);
    EXPECT_LT(distance(image.pixelColor(90, 50), Qt::blue), 3);
    EXPECT_LT(distance(image.pixelColor(30, 3), Qt::red), 3) << "no margin: the picture covers the square";
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

// The second argument of logo() chooses between a logo fitted inside a margin and one that covers
// the square. Radius 0 and one pixel per point let the probes be read directly as points.
TEST(ArtworkRenderer, LogosSitOnWhiteInsideAMarginUnlessTheyFill)
{
    const QImage wide = halves(QSize(200, 100), Qt::red, Qt::red);
    const QImage inset = ArtworkRenderer::logo(wide, false, Frame{100, 0.0, 1});
    // Scaled to 76 wide inside the 12-point margin: 38 high, centred.
    EXPECT_LT(distance(inset.pixelColor(50, 50), Qt::red), 3);
    // The logo covers columns 12 to 87 and rows 31 to 68. Column 8 is therefore margin and column
    // 14 logo, and row 25 below is white above it.
    EXPECT_LT(distance(inset.pixelColor(8, 50), Qt::white), 20);
    EXPECT_LT(distance(inset.pixelColor(14, 50), Qt::red), 3);
    EXPECT_LT(distance(inset.pixelColor(50, 25), Qt::white), 3);
    // Covering the square, the 200 × 100 logo keeps its full height and loses its sides, so it is
    // red 3 pixels from the top and from the left.
    const QImage filling = ArtworkRenderer::logo(wide, true, Frame{100, 0.0, 1});
    EXPECT_LT(distance(filling.pixelColor(50, 3), Qt::red), 3);
    EXPECT_LT(distance(filling.pixelColor(3, 50), Qt::red), 3);
    // A missing logo leaves the white tile, with its dark hairline.
    const QImage empty = ArtworkRenderer::logo(QImage(), false, Frame{100, 0.0, 1});
    EXPECT_LT(distance(empty.pixelColor(50, 50), Qt::white), 1);
    // Column 0 is the border itself, which darkens the white a little.
    EXPECT_LT(empty.pixelColor(0, 50).lightness(), 255);
}

} // namespace
