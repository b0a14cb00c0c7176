/*
 * Turns a list of levels into a row of rounded bars and repaints when a rounded bar height differs
 * from the last paint. Levels come in through setLevels, called directly or by the connected
 * source's signal. bars works out the geometry, steps rounds its heights, and paint stores those
 * steps so that the next setLevels compares against what was last painted, not against the
 * previous levels. draw keeps finished bar images in m_pieces and copies them on later frames.
 */
#include "Velumora/Views/SpectrumView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <QQuickWindow>

#include <algorithm>
#include <cmath>

SpectrumView::SpectrumView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SpectrumView::setLevels(const QList<float> &levels)
{
    if (m_levels == levels)
        return;
    m_levels = levels;
    Q_EMIT levelsChanged();
    // A change too small to see draws nothing: neither the bars nor what lies under them.
    if (steps(m_levels, size(), scale()) != m_drawn)
        update();
}

// The old connection is cut first, so a replaced source can no longer push levels. The new
// source's current levels are taken at once instead of waiting for its next signal. With a null
// source the last levels stay in place.
void SpectrumView::setSource(LiveLevels *source)
{
    if (m_source == source)
        return;
    disconnect(m_sourceFrames);
    m_source = source;
    if (source) {
        m_sourceFrames = connect(source, &LiveLevels::levelsChanged, this, [this] {
            if (m_source)
                setLevels(m_source->levels());
        });
        setLevels(source->levels());
    }
    Q_EMIT sourceChanged();
}

double SpectrumView::scale() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

// Doubling before rounding gives the half-pixel unit: a height of 10.3 at scale 2 is 41.2, hence
// step 41, or 20.5 device pixels.
QList<int> SpectrumView::steps(const QList<float> &levels, QSizeF canvas, double scale)
{
    QList<int> result;
    const QList<Bar> drawn = bars(levels, canvas);
    result.reserve(drawn.size());
    for (const Bar &bar : drawn)
        result.append(int(std::lround(bar.rect.height() * scale * 2)));
    return result;
}

void SpectrumView::setTint(const QColor &tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    Q_EMIT tintChanged();
    update();
}

QList<SpectrumView::Bar> SpectrumView::bars(const QList<float> &levels, QSizeF canvas)
{
    QList<Bar> result;
    const qsizetype count = levels.size();
    if (count == 0)
        return result;
    // The gaps are taken off before the width is shared out: 10 levels on a canvas 100 wide give
    // (100 - 18) / 10 = 8.2, so bars start every 10.2 and the last one ends at 100.
    const double width = std::max(1.0, (canvas.width() - 2.0 * double(count - 1)) / double(count));
    const double radius = std::min(1.5, width / 2);
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // A level at or below 0 counts as 0 (a NaN too), one above 1 as 1.
        const float level = levels[i];
        const double value = level > 0 ? std::min(1.0, double(level)) : 0.0;
        const double height = std::max(width, value * canvas.height());
        result.append(Bar{QRectF(double(i) * (width + 2), canvas.height() - height, width, height), radius});
    }
    return result;
}

namespace {

// The gradient starts at this bar's own top, so short and tall bars both begin at the full tint.
// The fade multiplies the tint's alpha, so a half-transparent tint of 0.5 ends at 0.275.
void drawBar(QPainter &painter, const SpectrumView::Bar &bar, double canvasHeight, const QColor &tint)
{
    QColor faded = tint;
    faded.setAlphaF(tint.alphaF() * 0.55f);
    QLinearGradient fill(0, bar.rect.top(), 0, canvasHeight);
    fill.setColorAt(0, tint);
    fill.setColorAt(1, faded);
    painter.setBrush(fill);
    painter.drawRoundedRect(bar.rect, bar.radius, bar.radius);
}

} // namespace

void SpectrumView::draw(QPainter &painter, const QList<float> &levels, QSizeF canvas, const QColor &tint, double scale, Pieces *pieces)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QList<Bar> drawn = bars(levels, canvas);
    // Without a store, or without a usable scale, the bars are painted directly as shapes.
    if (!pieces || scale <= 0) {
        for (const Bar &bar : drawn)
            drawBar(painter, bar, canvas.height(), tint);
        return;
    }
    // The key below holds just band and height, so images made for another tint, canvas or scale
    // have to go before any lookup.
    if (pieces->tint != tint || pieces->canvas != canvas || pieces->scale != scale) {
        pieces->bars.clear();
        pieces->bytes = 0;
        pieces->tint = tint;
        pieces->canvas = canvas;
        pieces->scale = scale;
    }
    const QList<int> heights = steps(levels, canvas, scale);
    // Where the painter's scale is the pieces' own, they are copied pixel for pixel: no smoothing
    // and no scale, the raster engine's plain copy (with them, every copy goes through its span
    // filler and wakes its worker threads).
    const QTransform world = painter.worldTransform();
    const bool oneToOne = world.type() <= QTransform::TxScale && qFuzzyCompare(world.m11(), scale) && qFuzzyCompare(world.m22(), scale);
    painter.save();
    if (oneToOne) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The offset stays but the scale goes, because the images and their positions are already
        // in device pixels.
        painter.setWorldTransform(QTransform::fromTranslate(world.dx(), world.dy()));
    }
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        // The bar's whole pixels, in device pixels, with its edges' shading.
        const QRectF rect = drawn[i].rect;
        // Rounding outwards keeps the partly covered edge pixels. The 1 comes off because a QRect
        // built from two points includes its last pixel: edges 10.2 and 18.4 at scale 2 become
        // 20.4 and 36.8, so pixels 20 to 36.
        const QRect area(QPoint(int(std::floor(rect.left() * scale)), int(std::floor(rect.top() * scale))),
                         QPoint(int(std::ceil(rect.right() * scale)) - 1, int(std::ceil(rect.bottom() * scale)) - 1));
        // Band in the upper 32 bits, height step in the lower, so equal heights in two bands stay
        // separate entries.
        const quint64 key = (quint64(i) << 32) | quint32(heights[i]);
        auto piece = pieces->bars.constFind(key);
        if (piece == pieces->bars.cend()) {
            QImage image(area.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter onPiece(&image);
            onPiece.setRenderHint(QPainter::Antialiasing);
            onPiece.setPen(Qt::NoPen);
            // The painter applies the later call first: the bar is scaled to device pixels, then
            // moved so that its area starts at the image's corner. Swapped, the offset would be
            // scaled too.
            onPiece.translate(-area.left(), -area.top());
            onPiece.scale(scale, scale);
            drawBar(onPiece, drawn[i], canvas.height(), tint);
            onPiece.end();
            // The whole store is emptied when the next image would pass the limit, and the bars
            // still needed are drawn afresh as they come up.
            if (pieces->bytes + image.sizeInBytes() > piecesLimit) {
                pieces->bars.clear();
                pieces->bytes = 0;
            }
            pieces->bytes += image.sizeInBytes();
            // A copy: the painted picture keeps its paint engine, a kilobyte and more a piece.
            piece = pieces->bars.insert(key, image.copy());
        }
        if (oneToOne)
            painter.drawImage(area.topLeft(), *piece);
        else
            painter.drawImage(QRectF(area.left() / scale, area.top() / scale, area.width() / scale, area.height() / scale), *piece);
    }
    painter.restore();
}

void SpectrumView::paint(QPainter *painter)
{
    const QSizeF canvas(width(), height());
    // Recorded from the same levels, canvas and scale that are drawn next, since setLevels skips
    // its update when the steps match these.
    m_drawn = steps(m_levels, canvas, scale());
    draw(*painter, m_levels, canvas, m_tint, scale(), &m_pieces);
}
