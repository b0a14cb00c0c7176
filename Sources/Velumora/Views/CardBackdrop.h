#pragma once

// The face of a large card: a rounded rectangle filled with a diagonal gradient from its top-left
// to its bottom-right corner, with an optional soft light from the top-left corner. Decoration.
//
// It is drawn once for each size, scale and colour, in three strips: the top and bottom ones hold
// the rounded corners, the middle one is opaque where both colours are. Over an opaque strip the
// software renderer draws nothing that lies beneath (the window's ambient light, the card's
// shadow) when something on the card changes, such as the live spectrum at every frame; a shape
// item in its place was drawn again, path and gradients, over the whole card.

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class CardBackdrop : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor from
               READ from
               WRITE setFrom
               NOTIFY fromChanged)
    Q_PROPERTY(QColor to
               READ to
               WRITE setTo
               NOTIFY toChanged)
    Q_PROPERTY(double radius
               READ radius
               WRITE setRadius
               NOTIFY radiusChanged)
    // How far the white light from the top-left corner reaches; 0: no light.
    Q_PROPERTY(double lightReach
               READ lightReach
               WRITE setLightReach
               NOTIFY lightReachChanged)

public:
    struct Face {
        QColor from;
        QColor to;
        double radius = 0;
        double lightReach = 0;
        bool operator==(const Face &) const = default;
    };
    // The light's strength at the corner.
    static constexpr double lightAlpha = 0.22;

    // The rows of the middle strip in device pixels, [top, bottom): wholly inside the rounded
    // rectangle of that height in items at that scale; empty when the corners leave no room.
    struct Band {
        int top = 0;
        int bottom = 0;
        bool operator==(const Band &) const = default;
    };

    explicit CardBackdrop(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor from() const { return m_face.from; }
    void setFrom(const QColor &colour);
    [[nodiscard]] QColor to() const { return m_face.to; }
    void setTo(const QColor &colour);
    [[nodiscard]] double radius() const { return m_face.radius; }
    void setRadius(double radius);
    [[nodiscard]] double lightReach() const { return m_face.lightReach; }
    void setLightReach(double reach);

    [[nodiscard]] static Band band(double height, double radius, double scale);
    // The whole face at that size in items and scale (device pixels per item), premultiplied.
    [[nodiscard]] static QImage picture(QSizeF size, double scale, const Face &face);
    // Whether the middle strip can be drawn without blending: both colours opaque.
    [[nodiscard]] static bool opaqueMiddle(const Face &face) { return face.from.alpha() == 255 && face.to.alpha() == 255; }

Q_SIGNALS:
    void fromChanged();
    void toChanged();
    void radiusChanged();
    void lightReachChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void redraw();

    Face m_face;
    bool m_changed = true;
};
