/*
 * Draws a rounded gradient card with a lit corner as scene graph image strips. Setters, size
 * changes and screen changes go through redraw(), which marks the picture stale and asks for a
 * frame; updatePaintNode() then paints the face with picture() and cuts it into strips at the rows
 * band() gives. The rows between the rounded corners form a strip of their own, so that they can
 * be drawn as opaque where the face allows it.
 */
#include "Velumora/Views/CardBackdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGImageNode>
#include <QSGTransformNode>

#include <algorithm>
#include <cmath>

CardBackdrop::CardBackdrop(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag Qt Quick does not call updatePaintNode().
    setFlag(ItemHasContents);
}

void CardBackdrop::setFrom(const QColor &colour)
{
    if (m_face.from == colour)
        return;
    m_face.from = colour;
    Q_EMIT fromChanged();
    redraw();
}

void CardBackdrop::setTo(const QColor &colour)
{
    if (m_face.to == colour)
        return;
    m_face.to = colour;
    Q_EMIT toChanged();
    redraw();
}

void CardBackdrop::setRadius(double radius)
{
    // Clamped before the comparison, so one negative value after another does not signal a change.
    radius = std::max(0.0, radius);
    if (m_face.radius == radius)
        return;
    m_face.radius = radius;
    Q_EMIT radiusChanged();
    redraw();
}

void CardBackdrop::setLightReach(double reach)
{
    reach = std::max(0.0, reach);
    if (m_face.lightReach == reach)
        return;
    m_face.lightReach = reach;
    Q_EMIT lightReachChanged();
    redraw();
}

void CardBackdrop::redraw()
{
    // update() alone would not do: updatePaintNode() returns the old node unless this flag is set.
    m_changed = true;
    update();
}

void CardBackdrop::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the strips, since they are placed relative to the item.
    if (newGeometry.size() != oldGeometry.size())
        redraw();
}

void CardBackdrop::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Another screen may have another scale.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        redraw();
}

CardBackdrop::Band CardBackdrop::band(double height, double radius, double scale)
{
    if (height <= 0 || scale <= 0)
        return {};
    const double r = std::clamp(radius, 0.0, height / 2);
    // Rounded inwards, so no row touched by a corner counts as middle: height 60, radius 10.5 and
    // scale 1.5 give corner ends at 15.75 and 74.25, hence rows 16 to 74, the end not included.
    // When the corners meet, the band is empty.
    const int top = int(std::ceil(r * scale));
    const int bottom = int(std::floor((height - r) * scale));
    return bottom > top ? Band{top, bottom} : Band{};
}

QImage CardBackdrop::picture(QSizeF size, double scale, const Face &face)
{
    // Rounded up, so a partly covered last row or column still has pixels.
    const QSize pixels(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    if (pixels.isEmpty() || scale <= 0)
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter below work in item units while the image holds device pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double w = size.width(), h = size.height();
    const double r = std::clamp(face.radius, 0.0, std::min(w, h) / 2);
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, w, h), r, r);
    QLinearGradient fill(0, 0, w, h);
    fill.setColorAt(0, face.from);
    fill.setColorAt(1, face.to);
    painter.fillPath(card, fill);
    if (face.lightReach > 0) {
        // A triangle off the top-left corner, its light fading out at the reach.
        const double reach = face.lightReach;
        QPainterPath corner;
        corner.moveTo(0, 0);
        corner.lineTo(std::min(w, reach), 0);
        corner.lineTo(0, std::min(h, reach));
        corner.closeSubpath();
        QRadialGradient light(QPointF(0, 0), reach);
        light.setColorAt(0, QColor::fromRgbF(1, 1, 1, float(lightAlpha)));
        light.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        // Intersected with the card, so the light does not spill past the rounded corner.
        painter.fillPath(card.intersected(corner), light);
    }
    return image;
}

QSGNode *CardBackdrop::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    QQuickWindow *shownIn = window();
    const double scale = shownIn ? shownIn->effectiveDevicePixelRatio() : 1.0;
    const QSizeF size(width(), height());
    // With nothing to show, the old node is deleted here and null returned, so the scene graph
    // holds no stale pointer.
    if (!shownIn || size.isEmpty() || (m_face.from.alpha() == 0 && m_face.to.alpha() == 0)) {
        delete node;
        return nullptr;
    }
    // A missing node is built even when nothing has changed, as when an emptied card is shown
    // again.
    if (node && !m_changed)
        return node;
    m_changed = false;
    // A transform node, not a plain one: the software renderer places strips added later from
    // the state it keeps for transform nodes, and it keeps none for plain ones (the strips of a
    // new colour were drawn at the window's top-left corner).
    if (!node)
        node = new QSGTransformNode;
    while (QSGNode *child = node->firstChild()) {
        node->removeChildNode(child);
        delete child;
    }
    const QImage face = picture(size, scale, m_face);
    const Band middle = band(size.height(), m_face.radius, scale);
    const auto addStrip = [&](int top, int bottom, bool opaque) {
        if (bottom <= top)
            return;
        QImage strip = face.copy(0, top, face.width(), bottom - top);
        // RGB32 has no alpha channel, so the strip's texture needs no blending.
        if (opaque)
            strip = std::move(strip).convertToFormat(QImage::Format_RGB32);
        auto *image = shownIn->createImageNode();
        image->setTexture(shownIn->createTextureFromImage(strip));
        // The texture goes with its node, so deleting the old strips above frees theirs too.
        image->setOwnsTexture(true);
        image->setFiltering(QSGTexture::Nearest);
        // Sized from the image's pixels, not the item's width, so that each texel covers one
        // device pixel; nearest filtering then keeps it sharp and the joins between strips clean.
        image->setRect(QRectF(0, top / scale, face.width() / scale, (bottom - top) / scale));
        node->appendChildNode(image);
    };
    // Without a middle the whole face is one blended strip.
    if (middle == Band{}) {
        addStrip(0, face.height(), false);
    } else {
        addStrip(0, middle.top, false);
        addStrip(middle.top, middle.bottom, opaqueMiddle(m_face));
        addStrip(middle.bottom, face.height(), false);
    }
    return node;
}
