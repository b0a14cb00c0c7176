#pragma once

// One of the two soft pools of light in a station's colours behind the main window's content:
// pool 0 from near the top-left corner, pool 1 from near the top-right, their reach set by the
// width alone. The pool is drawn at full strength and the item's opacity (`strength`) makes it
// soft, so the faint gradient keeps all its steps. AmbientBackground.qml places both and animates
// their colours between stations; this item only draws.

#include "VelumoraCore/StationPalette.h"

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <array>

class AmbientLayer : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int pool
               READ pool
               WRITE setPool
               NOTIFY poolChanged)
    Q_PROPERTY(QColor color
               READ color
               WRITE setColor
               NOTIFY colorChanged)
    Q_PROPERTY(bool dark
               READ dark
               WRITE setDark
               NOTIFY darkChanged)
    Q_PROPERTY(double strength
               READ strength
               NOTIFY strengthChanged)

public:
    struct Pool {
        // In fractions of the width (x) and height (y), from the top left.
        QPointF centre;
        // Where it has faded out, as a fraction of the width.
        double reach = 0;
        QColor colour;
        double opacity = 0;
    };

    explicit AmbientLayer(QQuickItem *parent = nullptr);

    [[nodiscard]] int pool() const { return m_pool; }
    void setPool(int pool);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &colour);
    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    // The opacity of this pool in the current appearance.
    [[nodiscard]] double strength() const;

    // 0.24 in the dark appearance, 0.2 in the light one.
    [[nodiscard]] static double strength(bool dark) { return dark ? 0.24 : 0.2; }
    [[nodiscard]] static std::array<Pool, 2> pools(const StationPalette &palette, bool dark);
    // The opaque colour of this pool for a station; transparent without one.
    Q_INVOKABLE QColor colorFor(const QString &stationID) const;

    void paint(QPainter *painter) override;

    // The pool is drawn this many times smaller than the item and scaled up smoothly: a soft
    // gradient loses nothing by it, and the two window-sized pictures held about 10 MB of a
    // playing program's memory.
    static constexpr int textureScale = 4;

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

Q_SIGNALS:
    void poolChanged();
    void colorChanged();
    void darkChanged();
    void strengthChanged();

private:
    int m_pool = 0;
    QColor m_color = Qt::transparent;
    bool m_dark = false;
};
