#pragma once

// The statistics chart: the bars of the statistics' chart as rounded columns filled with a
// gradient of the tint, the value levels as faint lines with their labels at the trailing edge,
// and the date marks with their labels under the bars. The numbers all come from the source; the
// item only lays them out in its own size.

#include "Velumora/Model/ViewModels/StatisticsModel.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class StatsChartItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(StatisticsModel *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY looksChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY looksChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY looksChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY looksChanged)
    Q_PROPERTY(int barCount READ barCount NOTIFY chartChanged)

public:
    explicit StatsChartItem(QQuickItem *parent = nullptr);

    [[nodiscard]] StatisticsModel *source() const { return m_source; }
    void setSource(StatisticsModel *source);
    [[nodiscard]] QColor tint() const { return m_tint; }
    void setTint(const QColor &color);
    [[nodiscard]] QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    [[nodiscard]] QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont &font);
    [[nodiscard]] int barCount() const;

    // Where each bar stands in a plot of that size: equal slots, the bar 0.7 of its slot (at least
    // one pixel), its height its share of the chart's top.
    [[nodiscard]] static QList<QRectF> barRects(const StatsChart &chart, const QRectF &plot);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void looksChanged();
    void chartChanged();

private:
    QPointer<StatisticsModel> m_source;
    QMetaObject::Connection m_connection;
    QColor m_tint = Qt::blue;
    QColor m_textColor = Qt::gray;
    QColor m_lineColor = Qt::lightGray;
    QFont m_font;
};
