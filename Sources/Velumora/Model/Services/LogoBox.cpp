/*
 * Loads one logo through the image cache and publishes it with its fill flag. The first load()
 * calls request(), which the single-shot timer calls again only after a passing failure; a picture
 * or a lasting miss ends the cycle.
 */
#include "Velumora/Model/Services/LogoBox.h"

#include "Velumora/Model/Services/ImageCache.h"

#include <QPainter>

LogoBox::LogoBox(QObject *parent) : LogoBox(ImageCache::shared(), firstRetry, parent)
{
}

LogoBox::LogoBox(ImageCache &cache, std::chrono::milliseconds firstRetry, QObject *parent)
    : QObject(parent), m_cache(cache), m_nextRetry(firstRetry)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &LogoBox::request);
}

void LogoBox::load(const QUrl &address)
{
    if (m_started)
        return;
    m_started = true;
    m_address = address;
    request();
}

void LogoBox::request()
{
    m_cache.load(m_address, minimumPixels, this, [this](ImageCache::Answer answer) {
        m_answered = true;
        if (answer.image) {
            // Set before the image, so a listener to imageChanged already reads the matching flag.
            setFills(fillsSquare(*answer.image));
            setImage(*answer.image);
            return;
        }
        if (!answer.retryLater)
            return; // missing, unusable or too small: stays without a picture
        m_retry.start(m_nextRetry);
        // By default the waits are 30, 60, 120, 240, 480 and 960 seconds, then 1800 for good.
        m_nextRetry = std::min(m_nextRetry * 2, longestRetry);
    });
}

void LogoBox::setImage(const QImage &image)
{
    // A picture is the same only when it is the same object.
    if (!m_image.isNull() && m_image.cacheKey() == image.cacheKey())
        return;
    m_image = image;
    Q_EMIT imageChanged();
}

void LogoBox::setFills(bool fills)
{
    if (m_fills == fills)
        return;
    m_fills = fills;
    Q_EMIT fillsChanged();
}

bool LogoBox::fillsSquare(const QImage &picture)
{
    if (picture.isNull())
        return false;
    const double aspect = double(picture.width()) / double(picture.height() == 0 ? 1 : picture.height());
    // 105 by 100 passes; 110 by 100 is exactly 1.1 and does not.
    if (!(aspect > 0.9 && aspect < 1.1))
        return false;
    QImage tile(8, 8, QImage::Format_RGBA8888_Premultiplied);
    // Eight pixels of four bytes make 32 per row; the indexing below relies on rows without
    // padding.
    if (tile.isNull() || tile.bytesPerLine() != 32)
        return false;
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.drawImage(QRect(0, 0, 8, 8), picture);
    }
    const uchar *pixels = tile.constBits();
    // The corners of the 8 by 8 tile, as row * 8 + column; byte 3 of a pixel is its alpha.
    for (const int index : {0, 7, 56, 63})
        if (pixels[index * 4 + 3] <= 240)
            return false;
    return true;
}
