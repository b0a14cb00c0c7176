/*
 * Draws an in-memory image through ArtworkRenderer::photo, afresh at each paint, so nothing
 * rendered is kept between paints. The setters signal and ask for a repaint only on a real change.
 */
#include "Velumora/Views/ArtworkPhoto.h"

#include "Velumora/Views/ArtworkRenderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QQuickWindow>

ArtworkPhoto::ArtworkPhoto(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ArtworkPhoto::setImage(const QImage &image)
{
    if (image == m_image)
        return;
    m_image = image;
    Q_EMIT imageChanged();
    update();
}

void ArtworkPhoto::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    Q_EMIT cornerRadiusChanged();
    update();
}

void ArtworkPhoto::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0)
        return;
    ArtworkRenderer::Frame frame;
    // In an item that is not square the picture takes the shorter side and sits at the top left.
    frame.size = std::min(width(), height());
    if (m_cornerRadius >= 0)
        frame.cornerRadius = m_cornerRadius;
    frame.pixelRatio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QColor primary = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    const QImage picture = ArtworkRenderer::photo(m_image, frame, primary);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is measured in device pixels, so the target rectangle in item units brings it
    // back to size.
    painter->drawImage(QRectF(0, 0, frame.size, frame.size), picture);
}
