/*
 * Turns spectrum levels into three bars and paints them. Levels are reduced to three fractions,
 * which give the bar rectangles; their heights in rounded steps decide whether new levels need a
 * repaint. The comparison is with the last painted picture, not the last levels, so small changes
 * that add up are still drawn.
 */
#include "Velumora/Views/LevelBars.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

LevelBars::LevelBars(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LevelBars::setLevels(const QList<float> &levels)
{
    if (m_levels == levels)
        return;
    m_levels = levels;
    Q_EMIT levelsChanged();
    // A change too small to see draws nothing: neither the bars nor what lies under them.
    if (m_moving && steps(shown(), height(), scale()) != m_drawn)
        update();
}

void LevelBars::setSource(LiveLevels *source)
{
    if (m_source == source)
        return;
    // Otherwise the former source's frames would go on triggering reads of the new one.
    disconnect(m_sourceFrames);
    m_source = source;
    if (source) {
        m_sourceFrames = connect(source, &LiveLevels::levelsChanged, this, [this] {
            if (m_source)
                setLevels(m_source->levels());
        });
        // Shows the source's present levels without waiting for its next change.
        setLevels(source->levels());
    }
    Q_EMIT sourceChanged();
}

double LevelBars::scale() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

std::array<int, 3> LevelBars::steps(const Fractions &fractions, double height, double scale)
{
    std::array<int, 3> result{};
    const auto drawn = bars(fractions, height);
    // At height 20 and scale 1, fractions 0.5 and 0.51 give heights 10 and 10.2, both 20 steps, so
    // no repaint.
    for (size_t i = 0; i < 3; ++i)
        result[i] = int(std::lround(drawn[i].height() * scale * 2));
    return result;
}

void LevelBars::setMoving(bool moving)
{
    if (m_moving == moving)
        return;
    m_moving = moving;
    Q_EMIT movingChanged();
    update();
}

void LevelBars::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

LevelBars::Fractions LevelBars::summary(const QList<float> &levels)
{
    const qsizetype count = levels.size();
    if (count < 6)
        return {0, 0, 0};
    // With 20 levels the bounds are 6 and 13: low takes 1 to 5, middle 6 to 12, high 13 to 19.
    const qsizetype a = 3 * count / 10, b = 13 * count / 20;
    float low = 0, middle = 0, high = 0;
    for (qsizetype i = 1; i < count; ++i) {
        float &band = i < a ? low : (i < b ? middle : high);
        // Each part is as high as its loudest level, not the average.
        band = std::max(band, levels[i]);
    }
    // In single precision, as the meter's levels are.
    return {double(std::min(1.0f, low * 1.0f)), double(std::min(1.0f, middle * 1.15f)),
            double(std::min(1.0f, high * 1.45f))};
}

std::array<QRectF, 3> LevelBars::bars(const Fractions &fractions, double height)
{
    std::array<QRectF, 3> result;
    const double width = 0.22 * height, gap = 0.16 * height;
    for (size_t i = 0; i < 3; ++i) {
        // A NaN or negative value gives the shortest bar; none is taller than the frame.
        const double fraction = fractions[i] > 0 ? std::min(1.0, fractions[i]) : 0.0;
        const double barHeight = std::max(0.2 * height, fraction * height);
        // y grows downwards, so the top is the height less the bar's own. At height 20 the bars
        // start at 0, 7.6 and 15.2 and the last ends at 19.6, inside a square item.
        result[i] = QRectF(double(i) * (width + gap), height - barHeight, width, barHeight);
    }
    return result;
}

void LevelBars::paint(QPainter *painter)
{
    const double side = height();
    const Fractions fractions = shown();
    // Kept for setLevels to compare with. The initial -1 values match no real steps, so the first
    // levels while moving ask for a paint.
    m_drawn = steps(fractions, side, scale());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    const double radius = cornerRadius(side);
    for (const QRectF &bar : bars(fractions, side))
        painter->drawRoundedRect(bar, radius, radius);
}
