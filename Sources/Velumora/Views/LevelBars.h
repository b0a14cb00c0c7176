#pragma once

// The three small bars that mark the station playing: low, middle and high parts of the spectrum
// when moving, a fixed pattern when still. Every size is a fraction of the item's height.

#include "Velumora/Views/LiveLevels.h"

#include <QColor>
#include <QList>
#include <QPointer>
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
    // Where the levels come from, read in C++ at every frame (instead of binding `levels`).
    Q_PROPERTY(LiveLevels *source
               READ source
               WRITE setSource
               NOTIFY sourceChanged)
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
    [[nodiscard]] LiveLevels *source() const { return m_source; }
    void setSource(LiveLevels *source);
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
    // The bars' heights in steps of half a device pixel at that scale: fractions with the same
    // steps draw the same picture, and a frame that changes none is not drawn again.
    [[nodiscard]] static std::array<int, 3> steps(const Fractions &fractions, double height, double scale);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void levelsChanged();
    void sourceChanged();
    void movingChanged();
    void colorChanged();

private:
    [[nodiscard]] Fractions shown() const { return m_moving ? summary(m_levels) : still; }
    [[nodiscard]] double scale() const;

    QList<float> m_levels;
    QPointer<LiveLevels> m_source;
    QMetaObject::Connection m_sourceFrames;
    // What the last paint drew, in steps.
    std::array<int, 3> m_drawn{-1, -1, -1};
    bool m_moving = false;
    QColor m_color = Qt::white;
};
