/*
 * Paints station pictures in two stages: each look first fills a plain square of pixels, then
 * finish() clips that to the rounded outline and strokes the hairline. The generated tile is
 * layered from background to glyph, blurred shadow and monogram, while photos and filling logos
 * share covering(). Frame turns points into a whole number of pixels, and the drawing measures
 * follow from that number. The functions keep no state between calls; they read only their
 * arguments, the application font and the bundled symbols.
 */
#include "Velumora/Views/ArtworkRenderer.h"

#include "Platform/Symbol.h"
#include "Velumora/Model/Genre.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// In points; finish() scales it to pixels.
constexpr double borderWidth = 0.5;

QColor hsb(double hue, double saturation, double brightness, double opacity = 1)
{
    return QColor::fromHsvF(float(hue), float(saturation), float(brightness), float(opacity));
}

QImage blankPicture(const ArtworkRenderer::Frame &frame)
{
    const int pixels = frame.pixels();
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(1);
    return image;
}

// The rounded square in pixels, inset by `inset` points.
QPainterPath roundedSquare(const ArtworkRenderer::Frame &frame, double inset)
{
    // Taken from the rounded pixel count, not from pixelRatio, so the outline meets the image's
    // edges: 33 points at 1.25 give 41 pixels and a scale of 41 / 33, about 1.242.
    const double scale = double(frame.pixels()) / frame.size;
    const double side = frame.size - 2 * inset;
    // The radius shrinks with the inset, so an inner outline runs parallel to the outer one.
    const double radius = std::max(0.0, frame.radius() - inset);
    return ArtworkRenderer::continuousSquare(QRectF(inset * scale, inset * scale, side * scale, side * scale),
                                             radius * scale);
}

// Clips what is drawn to the rounded square and lays the hairline inside its edge.
QImage finish(const QImage &content, const ArtworkRenderer::Frame &frame, const QColor &border)
{
    QImage image = blankPicture(frame);
    const double scale = double(frame.pixels()) / frame.size;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipPath(roundedSquare(frame, 0));
    painter.drawImage(0, 0, content);
    // The clip must go before the stroke, or its edge would cut into the hairline's outer side.
    painter.setClipping(false);
    painter.setPen(QPen(border, borderWidth * scale));
    painter.setBrush(Qt::NoBrush);
    // A pen paints half its width to each side of the path, so insetting by half the width puts
    // the line from 0 to 0.5 points inside the edge. At 40 points and 80 pixels it is one pixel
    // wide.
    painter.drawPath(roundedSquare(frame, borderWidth / 2));
    return image;
}

// A box blur of the alpha, run twice each way: close enough to a soft shadow at these sizes.
QImage blurred(const QImage &source, int radius)
{
    if (radius < 1)
        return source;
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width(), height = image.height();
    std::vector<int> line(size_t(std::max(width, height)));
    const auto pass = [&](bool horizontal) {
        const int length = horizontal ? width : height, lines = horizontal ? height : width;
        for (int l = 0; l < lines; ++l) {
            const auto at = [&](int i) -> QRgb & {
                return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(l))[i]
                                  : reinterpret_cast<QRgb *>(image.scanLine(i))[l];
            };
            // The alphas are copied out first, because the loop below overwrites pixels that later
            // windows still need.
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = qAlpha(at(i));
            int sum = 0;
            // The first window is centred on pixel 0; places outside the image count as
            // transparent, so the blur fades at the edges.
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
            for (int i = 0; i < length; ++i) {
                // With a radius of 1 the window is 3 wide: alphas 0, 90, 0 become 30, 30, 30.
                // Colour is dropped, so the result is black whatever the source was, and black is
                // valid premultiplied at any alpha.
                const int alpha = sum / (2 * radius + 1);
                at(i) = qRgba(0, 0, 0, alpha);
                const int out = i - radius, in = i + radius + 1;
                // Slides the window by one: the pixel leaving on the left is taken off and the one
                // entering on the right is added, so the cost does not grow with the radius.
                sum -= (out >= 0) ? line[size_t(out)] : 0;
                sum += (in < length) ? line[size_t(in)] : 0;
            }
        }
    };
    pass(true);
    pass(false);
    pass(true);
    pass(false);
    return image;
}

// The monogram's font: the heaviest weight of the interface font.
QFont monogramFont(double pixelSize)
{
    QFont font = QGuiApplication::font();
    font.setWeight(QFont::Black);
    // Qt wants a whole pixel size above zero, so the size in use can differ from the one asked
    // for.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The picture scaled to cover a square of that many pixels, centred, the overflow cut off.
QImage covering(const QImage &picture, int pixels, QRectF target)
{
    QImage content(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    if (picture.isNull())
        return content;
    QSizeF drawn = picture.size();
    // A 200 × 100 picture for an 80 × 80 target becomes 160 × 80 and is placed at x = -40, losing
    // 40 pixels on each side.
    drawn.scale(target.size(), Qt::KeepAspectRatioByExpanding);
    QPainter painter(&content);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipRect(target);
    const QRectF placed(target.center().x() - drawn.width() / 2, target.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height());
    painter.drawImage(placed, picture);
    return content;
}

} // namespace

QPainterPath ArtworkRenderer::continuousSquare(const QRectF &rect, double radius)
{
    QPainterPath path;
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    // Each corner is one cubic that leaves the straight edge 1.6 × radius before the corner, with
    // its handles close to the corner: the curvature grows from almost nothing instead of jumping
    // to 1 / radius, and the corner's middle lies where a circular corner's would.
    const double reach = std::min(1.6 * radius, std::min(rect.width(), rect.height()) / 2);
    const double handle = 0.155 * reach;
    const double left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    path.moveTo(left + reach, top);
    path.lineTo(right - reach, top);
    path.cubicTo(right - handle, top, right, top + handle, right, top + reach);
    path.lineTo(right, bottom - reach);
    path.cubicTo(right, bottom - handle, right - handle, bottom, right - reach, bottom);
    path.lineTo(left + reach, bottom);
    path.cubicTo(left + handle, bottom, left, bottom - handle, left, bottom - reach);
    path.lineTo(left, top + reach);
    path.cubicTo(left, top + handle, left + handle, top, left + reach, top);
    path.closeSubpath();
    return path;
}

int ArtworkRenderer::Frame::pixels() const
{
    // At least one pixel, since an image of size zero would be null and could not be painted on.
    return std::max(1, int(std::lround(size * pixelRatio)));
}

ArtworkRenderer::Tile ArtworkRenderer::Tile::of(const Station &station)
{
    return Tile{station.id, station.monogram(), station.primaryTag()};
}

double ArtworkRenderer::defaultCornerRadius(double size)
{
    if (size >= 40)
        return 10;
    if (size >= 24)
        return 6;
    return 4;
}

int ArtworkRenderer::visibleLength(const QString &text)
{
    int count = 0;
    // Counts graphemes rather than QChars: a letter with a combining accent, or an emoji made of
    // several code units, is one. The finder returns -1 past the end, so empty text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

double ArtworkRenderer::monogramScale(const QString &monogram)
{
    const int length = visibleLength(monogram);
    if (length <= 1)
        return 0.5;
    if (length == 2)
        return 0.36;
    return 0.25;
}

QColor ArtworkRenderer::backgroundStart(const StationPalette &palette)
{
    return hsb(palette.hue, 0.62, 0.95);
}

QColor ArtworkRenderer::backgroundEnd(const StationPalette &palette)
{
    return hsb(palette.secondHue, 0.80, 0.55);
}

QColor ArtworkRenderer::glyphStart(const StationPalette &palette)
{
    return hsb(palette.hue, 0.48, 1.0);
}

QColor ArtworkRenderer::glyphEnd(const StationPalette &palette)
{
    return hsb(palette.secondHue, 0.70, 0.66);
}

QColor ArtworkRenderer::borderColor(Look look, const QColor &primary)
{
    // Only the photo look uses `primary`; the other two pass an empty colour. The alphas are out
    // of 255, so 26 is about a tenth.
    switch (look) {
    case Look::photo: {
        QColor faint = primary;
        faint.setAlpha(26);
        return faint;
    }
    case Look::logo:
        return QColor(0, 0, 0, 26);
    case Look::generated:
        return QColor(255, 255, 255, 36);
    }
    return {};
}

QString ArtworkRenderer::glyphSymbol(const Tile &tile)
{
    return Genre::symbol(tile.primaryTag);
}

QImage ArtworkRenderer::generated(const Tile &tile, const Frame &frame)
{
    const StationPalette palette(tile.stationID);
    const int pixels = frame.pixels();
    const double side = pixels;
    QImage content(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    QPainter painter(&content);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, side, side);
    background.setColorAt(0, backgroundStart(palette));
    background.setColorAt(1, backgroundEnd(palette));
    painter.fillRect(content.rect(), background);

    // The genre glyph, in its own gradient, pushed towards the bottom-right corner.
    const int glyphPixels = std::max(1, int(std::lround(0.62 * side)));
    // The symbol's white does not show: the mask only lends its alpha to the gradient below.
    const QImage mask = Symbol::image(glyphSymbol(tile), QSize(glyphPixels, glyphPixels), Qt::white,
                                      Symbol::Source::bundledOnly);
    if (!mask.isNull()) {
        QImage glyph(mask.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&glyph);
        QLinearGradient gradient(0, 0, glyph.width(), glyph.height());
        gradient.setColorAt(0, glyphStart(palette));
        gradient.setColorAt(1, glyphEnd(palette));
        tint.fillRect(glyph.rect(), gradient);
        // DestinationIn keeps the gradient already painted and multiplies it by the mask's alpha,
        // cutting the glyph out of it.
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, mask);
        tint.end();
        // On an 80 pixel tile the glyph is 50 wide and centred at x = 59.2, so it spans 34.2 to
        // 84.2 and its right end is cut off by the tile.
        const QPointF centre(side / 2 + 0.24 * side, side / 2 + 0.22 * side);
        painter.drawImage(QPointF(centre.x() - glyph.width() / 2.0, centre.y() - glyph.height() / 2.0), glyph);
    }

    // The monogram: white, heavy, on one line, shrunk (to half at most) to stay 0.1 × size inside.
    if (!tile.monogram.isEmpty()) {
        double fontPixels = monogramScale(tile.monogram) * side;
        const double room = 0.8 * side;
        QFont font = monogramFont(fontPixels);
        const double width = QFontMetricsF(font).horizontalAdvance(tile.monogram);
        if (width > room) {
            // On an 80 pixel tile the room is 64. Three letters start at 20 pixels; if they
            // measure 80 wide the font drops to 16. Text more than twice as wide as the room stops
            // at half size and still overflows.
            fontPixels = std::max(fontPixels / 2, fontPixels * room / width);
            font = monogramFont(fontPixels);
        }
        QPainterPath text;
        const QFontMetricsF metrics(font);
        // Measured again even when nothing shrank, because the font may have changed and its size
        // is rounded to whole pixels.
        const double textWidth = metrics.horizontalAdvance(tile.monogram);
        // Centred on the cap height, which is what the eye reads as the middle of capitals.
        const double baseline = side / 2 + metrics.capHeight() / 2;
        text.addText(QPointF((side - textWidth) / 2, baseline), font, tile.monogram);

        QImage shadow(content.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        {
            // The inner scope ends this painter before blurred() reads the shadow.
            QPainter shade(&shadow);
            shade.setRenderHint(QPainter::Antialiasing);
            shade.translate(0, 0.01 * side);
            shade.fillPath(text, QColor(0, 0, 0, 46));
        }
        // The radius rounds to 1 at 80 pixels but to 0 below 50, where blurred() returns the
        // shadow as it is.
        painter.drawImage(0, 0, blurred(shadow, int(std::lround(0.02 * side / 2))));
        painter.fillPath(text, Qt::white);
    }
    // Painting on the content has to end before finish() draws from it.
    painter.end();
    return finish(content, frame, borderColor(Look::generated, {}));
}

QImage ArtworkRenderer::photo(const QImage &picture, const Frame &frame, const QColor &primary)
{
    const int pixels = frame.pixels();
    return finish(covering(picture, pixels, QRectF(0, 0, pixels, pixels)), frame, borderColor(Look::photo, primary));
}

QImage ArtworkRenderer::logo(const QImage &picture, bool fills, const Frame &frame)
{
    const int pixels = frame.pixels();
    QImage content(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // The white shows through transparent logos, and a null picture leaves a plain white tile.
    content.fill(Qt::white);
    if (!picture.isNull()) {
        QPainter painter(&content);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        if (fills) {
            painter.drawImage(0, 0, covering(picture, pixels, QRectF(0, 0, pixels, pixels)));
        } else {
            const double inset = 0.12 * pixels;
            const QRectF box(inset, inset, pixels - 2 * inset, pixels - 2 * inset);
            QSizeF drawn = picture.size();
            // An 80 pixel tile has an inset of 9.6 and a box of 60.8, so a 200 × 100 logo is drawn
            // at 60.8 × 30.4, centred.
            drawn.scale(box.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2,
                                     drawn.width(), drawn.height()),
                              picture);
        }
    }
    return finish(content, frame, borderColor(Look::logo, {}));
}
