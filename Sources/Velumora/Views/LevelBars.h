#pragma once

// The three small bars that mark the station playing: low, middle and high parts of the spectrum
// when moving, a fixed pattern when still. Every size is a fraction of the item's height.

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <array>

class LevelBars : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QList<float> levels
               READ levels
               WRITE setLevels
               NOTIFY levelsChanged)
    Q_PROPERTY(bool moving
               READ moving
               WRITE setMoving
               NOTIFY movingChanged)
    Q_PROPERTY(QColor color
               READ color
               WRITE setColor
               NOTIFY colorChanged)

public:
    using Fractions = std::array<double, 3>;
    static constexpr Fractions still{0.55, 0.9, 0.4};

    explicit LevelBars(QQuickItem *parent = nullptr);

    [[nodiscard]] const QList<float> &levels() const { return m_levels; }
    void setLevels(const QList<float> &levels);
    [[nodiscard]] bool moving() const { return m_moving; }
    void setMoving(bool moving);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The low, middle and high values (0 to 1) of a frame's levels; all 0 below six levels. The
    // lowest band never counts.
    [[nodiscard]] static Fractions summary(const QList<float> &levels);
    // The three bars in a frame of that height, bottoms aligned: 0.22 × height wide, 0.16 × height
    // apart, at least 0.2 × height tall.
    [[nodiscard]] static std::array<QRectF, 3> bars(const Fractions &fractions, double height);
    [[nodiscard]] static double cornerRadius(double height) { return 0.06 * height; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void levelsChanged();
    void movingChanged();
    void colorChanged();

private:
    QList<float> m_levels;
    bool m_moving = false;
    QColor m_color = Qt::white;
};
