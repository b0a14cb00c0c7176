/*
 * Lays out and paints the chart of a StatisticsModel in the item's own size. The source's changed
 * signal schedules a repaint and announces chartChanged, which makes bindings read barCount again.
 * paint first measures the labels to find the room left for the plot, then draws levels, date
 * marks and bars in that order, so the bars lie over the lines. barRects supplies both the columns
 * and the centres on which the marks stand.
 */
#include "Velumora/Views/StatsChartItem.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

StatsChartItem::StatsChartItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// The stored connection is cut before the switch, so the former source no longer triggers
// repaints. chartChanged is sent here as well, because another source can mean another number of
// bars.
void StatsChartItem::setSource(StatisticsModel *source)
{
    if (source == m_source)
        return;
    QObject::disconnect(m_connection);
    m_source = source;
    if (source)
        m_connection = connect(source, &StatisticsModel::changed, this, [this] {
            update();
            Q_EMIT chartChanged();
        });
    update();
    Q_EMIT sourceChanged();
    Q_EMIT chartChanged();
}

// This and the three setters below share looksChanged, and an equal value returns early without a
// repaint or a signal.
void StatsChartItem::setTint(const QColor &color)
{
    if (color == m_tint)
        return;
    m_tint = color;
    update();
    Q_EMIT looksChanged();
}

void StatsChartItem::setTextColor(const QColor &color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    update();
    Q_EMIT looksChanged();
}

void StatsChartItem::setLineColor(const QColor &color)
{
    if (color == m_lineColor)
        return;
    m_lineColor = color;
    update();
    Q_EMIT looksChanged();
}

void StatsChartItem::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    update();
    Q_EMIT looksChanged();
}

int StatsChartItem::barCount() const
{
    return m_source ? int(m_source->chart().bars.size()) : 0;
}

// Four bars in a plot 100 wide get slots of 25 and columns of 17.5, the first starting at 3.75 so
// that it is centred in its slot. A value of 30 under a top of 40 fills 0.75 of the height. A top
// of 0 gives columns of height 0 rather than a division by zero.
QList<QRectF> StatsChartItem::barRects(const StatsChart &chart, const QRectF &plot)
{
    QList<QRectF> rects;
    if (chart.bars.isEmpty() || plot.width() <= 0 || plot.height() <= 0)
        return rects;
    const double slot = plot.width() / double(chart.bars.size());
    const double width = std::max(1.0, slot * 0.7);
    for (qsizetype i = 0; i < chart.bars.size(); ++i) {
        const double share = chart.top > 0 ? std::clamp(chart.bars.at(i).value / chart.top, 0.0, 1.0) : 0.0;
        const double height = plot.height() * share;
        rects.append(QRectF(plot.left() + slot * double(i) + (slot - width) / 2, plot.bottom() - height, width, height));
    }
    return rects;
}

void StatsChartItem::paint(QPainter *painter)
{
    if (!m_source)
        return;
    const StatsChart &chart = m_source->chart();
    painter->setFont(m_font);
    const QFontMetricsF metrics(m_font);
    double labelWidth = 0;
    for (const StatsChart::Level &level : chart.levels)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(level.label));
    const double lineHeight = metrics.height();
    // Half a line above leaves room for the top level's label, which is centred on its line. With
    // a line height of 16 and an item 200 high, the plot runs from 8 to 178, and the date labels
    // take 184 to 200.
    const QRectF plot(0, lineHeight / 2, std::max(0.0, width() - labelWidth - 8), std::max(0.0, height() - lineHeight * 1.5 - 6));

    // Value levels: a faint line each, the label at the trailing edge.
    QPen line(m_lineColor, 1);
    line.setDashPattern({2, 3});
    for (const StatsChart::Level &level : chart.levels) {
        const double y = plot.bottom() - (chart.top > 0 ? plot.height() * level.value / chart.top : 0);
        // The zero level gets a solid line as the chart's base, the others the dashed pen.
        painter->setPen(level.value == 0 ? QPen(m_lineColor, 1) : line);
        painter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter->setPen(m_textColor);
        painter->drawText(QRectF(plot.right() + 8, y - lineHeight / 2, labelWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, level.label);
    }

    // Date marks: a faint line through the bar's slot, the label under it.
    const QList<QRectF> rects = barRects(chart, plot);
    for (const StatsChart::Mark &mark : chart.marks) {
        // Also skips the marks when the plot has no room, since rects is then empty.
        if (mark.bar < 0 || mark.bar >= rects.size())
            continue;
        const double x = rects.at(mark.bar).center().x();
        painter->setPen(line);
        painter->drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter->setPen(m_textColor);
        // Keeps the label inside the item. The inner max stops the upper bound from falling below
        // 0 when the label is wider than the item, as std::clamp needs ordered bounds.
        const double labelX = std::clamp(x - metrics.horizontalAdvance(mark.label) / 2, 0.0,
                                         std::max(0.0, width() - metrics.horizontalAdvance(mark.label)));
        painter->drawText(QPointF(labelX, plot.bottom() + 6 + metrics.ascent()), mark.label);
    }

    // The bars, rounded at radius 3, the tint lighter at their top.
    painter->setPen(Qt::NoPen);
    for (const QRectF &rect : rects) {
        if (rect.height() <= 0)
            continue;
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        QColor top = m_tint;
        top.setAlphaF(0.75F);
        gradient.setColorAt(0, m_tint);
        gradient.setColorAt(1, top);
        QPainterPath path;
        // Half the shorter side limits the rounding, so a column 2 high gets radius 1.
        const double radius = std::min({3.0, rect.width() / 2, rect.height() / 2});
        path.addRoundedRect(rect, radius, radius);
        painter->fillPath(path, gradient);
    }
}
