/*
 * Paints one radial gradient that fades from the item's colour to nothing, on a texture smaller
 * than the item. The table in pools() gives each pool its place, reach, colour and opacity;
 * paint() takes only place and reach from it, while colorFor() and strength() hand out the rest
 * for the item's user to apply.
 */
#include "Velumora/Views/AmbientLayer.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

AmbientLayer::AmbientLayer(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Decoration: clicks and the pointer go to what lies beneath.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void AmbientLayer::setPool(int pool)
{
    pool = std::clamp(pool, 0, 1);
    if (m_pool == pool)
        return;
    m_pool = pool;
    Q_EMIT poolChanged();
    Q_EMIT strengthChanged();
    update();
}

void AmbientLayer::setColor(const QColor &colour)
{
    if (m_color == colour)
        return;
    m_color = colour;
    Q_EMIT colorChanged();
    update();
}

void AmbientLayer::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    // No repaint is needed: place and reach are the same in both appearances, and only the
    // strength differs.
    m_dark = dark;
    Q_EMIT darkChanged();
    Q_EMIT strengthChanged();
}

double AmbientLayer::strength() const
{
    // The opacity does not depend on the station, so an empty palette serves here.
    return pools(StationPalette(QString()), m_dark)[size_t(m_pool)].opacity;
}

std::array<AmbientLayer::Pool, 2> AmbientLayer::pools(const StationPalette &palette, bool dark)
{
    // The second pool is fainter: 0.8 * 0.24 = 0.192 when dark, 0.8 * 0.2 = 0.16 when light.
    const double k = strength(dark);
    return {Pool{QPointF(0.15, 0), 0.6, QColor::fromHsvF(float(palette.hue), 0.62f, 0.95f), k},
            Pool{QPointF(0.85, 0.05), 0.5, QColor::fromHsvF(float(palette.secondHue), 0.8f, 0.55f), 0.8 * k}};
}

QColor AmbientLayer::colorFor(const QString &stationID) const
{
    if (stationID.isEmpty())
        return Qt::transparent;
    return pools(StationPalette(stationID), m_dark)[size_t(m_pool)].colour;
}

void AmbientLayer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Rounded up and at least 1, so a small or empty item still has a valid texture: 1001 by 601
    // gives 251 by 151.
    setTextureSize(QSize(std::max(1, int(std::ceil(newGeometry.width() / textureScale))),
                         std::max(1, int(std::ceil(newGeometry.height() / textureScale)))));
}

void AmbientLayer::paint(QPainter *painter)
{
    const double w = width(), h = height();
    if (w <= 0 || h <= 0 || m_color.alpha() == 0)
        return;
    const Pool shape = pools(StationPalette(QString()), m_dark)[size_t(m_pool)];
    QColor outer = m_color;
    outer.setAlpha(0);
    // Both radii follow the width, so the pool stays a circle: pool 0 in 1000 by 600 has its
    // centre at (150, 0) and radius 600.
    QRadialGradient gradient(QPointF(shape.centre.x() * w, shape.centre.y() * h), shape.reach * w);
    gradient.setColorAt(0, m_color);
    gradient.setColorAt(1, outer);
    painter->setPen(Qt::NoPen);
    painter->fillRect(QRectF(0, 0, w, h), gradient);
}
