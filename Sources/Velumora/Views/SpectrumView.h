#pragma once

// One thin bar per spectrum band, lowest band on the left, each standing on the bottom edge and
// fading to 55 % of the tint at the bottom. A silent band still shows a small rounded square.

#include "Velumora/Views/LiveLevels.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class SpectrumView : public QQuickPaintedItem {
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
    Q_PROPERTY(QColor tint
               READ tint
               WRITE setTint
               NOTIFY tintChanged)

public:
    struct Bar {
        QRectF rect;
        double radius = 0;
        bool operator==(const Bar &) const = default;
    };

    explicit SpectrumView(QQuickItem *parent = nullptr);

    [[nodiscard]] const QList<float> &levels() const { return m_levels; }
    void setLevels(const QList<float> &levels);
    [[nodiscard]] LiveLevels *source() const { return m_source; }
    void setSource(LiveLevels *source);
    [[nodiscard]] QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);

    // The bars on a canvas of that size: at least 1 wide, 2 apart, as tall as the level (held to
    // 0...1) or at least as tall as wide.
    [[nodiscard]] static QList<Bar> bars(const QList<float> &levels, QSizeF canvas);

    // The bars' heights in steps of half a device pixel at that scale: levels with the same steps
    // draw the same picture, and a frame that changes none is not drawn again.
    [[nodiscard]] static QList<int> steps(const QList<float> &levels, QSizeF canvas, double scale);

    // Draws the bars on a painter whose canvas is that size, from `pieces` where it holds them:
    // each bar drawn once at each height it takes, then copied (the bars never overlap, so the
    // copy is the same picture as drawing it again). The pieces are held up to `piecesLimit`
    // bytes: music takes its bars through thousands of heights.
    struct Pieces {
        QColor tint;
        QSizeF canvas;
        double scale = 0;
        QHash<quint64, QImage> bars; // by band and height in steps
        qsizetype bytes = 0;
    };
    static constexpr qsizetype piecesLimit = 2 * 1024 * 1024;
    static void draw(QPainter &painter, const QList<float> &levels, QSizeF canvas, const QColor &tint, double scale, Pieces *pieces);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void levelsChanged();
    void sourceChanged();
    void tintChanged();

private:
    [[nodiscard]] double scale() const;

    QList<float> m_levels;
    QPointer<LiveLevels> m_source;
    QMetaObject::Connection m_sourceFrames;
    // What the last paint drew, in steps.
    QList<int> m_drawn;
    Pieces m_pieces;
    QColor m_tint = Qt::white;
};
