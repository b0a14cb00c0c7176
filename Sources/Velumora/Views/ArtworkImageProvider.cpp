/*
 * Answers image requests by taking a finished picture from a keyed store or rendering one and
 * keeping it. A request flows from the address to a key, then on a miss through render(), which
 * picks the picture's source and hands it to ArtworkRenderer. The store and its counter are shared
 * between threads, so they are touched only under m_lock, while rendering and the owner's lookups
 * run outside it. The lookups themselves are not locked.
 */
#include "Velumora/Views/ArtworkImageProvider.h"

#include "Velumora/Model/Services/ImageCache.h"
#include "Velumora/Views/ArtworkRenderer.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPalette>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Kept pictures are found by station first, so that a change of one station lets its own go.
QString keyOf(const QString &stationID, const QString &id, const QSize &requestedSize, const QColor &primary)
{
    // The zero character ends the station's part, so dropping "ab" leaves the pictures of "abc"
    // alone. The whole id is in the key, so a new revision, radius or name misses the old entry,
    // as does a changed foreground colour.
    return stationID + QChar(0) + id + QStringLiteral("@%1x%2/").arg(requestedSize.width()).arg(requestedSize.height())
           + QString::number(primary.rgba(), 16);
}

} // namespace

ArtworkImageProvider::ArtworkImageProvider() : QQuickImageProvider(QQuickImageProvider::Image)
{
    connect(this, &ArtworkImageProvider::stationChanged, this, [this](const QString &stationID) {
        const QString prefix = stationID + QChar(0);
        const QMutexLocker locked(&m_lock);
        m_rendered.removeIf([&prefix](const QString &key) { return key.startsWith(prefix); });
    });
    connect(this, &ArtworkImageProvider::allChanged, this, [this] {
        const QMutexLocker locked(&m_lock);
        m_rendered.clear();
    });
}

qint64 ArtworkImageProvider::keptBytes() const
{
    const QMutexLocker locked(&m_lock);
    return m_rendered.bytes();
}

qsizetype ArtworkImageProvider::keptCount() const
{
    const QMutexLocker locked(&m_lock);
    return m_rendered.count();
}

qint64 ArtworkImageProvider::renderedCount() const
{
    const QMutexLocker locked(&m_lock);
    return m_renderedCount;
}

QImage ArtworkImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // Without a question mark this is -1, and left(-1) gives the whole id.
    const qsizetype mark = id.indexOf(u'?');
    const QString stationID = QUrl::fromPercentEncoding(id.left(mark).toUtf8());
    // The photo's hairline follows the appearance.
    const QColor primary = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    const QString key = keyOf(stationID, id, requestedSize, primary);
    std::optional<QImage> image;
    {
        const QMutexLocker locked(&m_lock);
        image = m_rendered.find(key);
    }
    if (!image) {
        // Not held during the rendering, the lock leaves other requests free to read the store;
        // two threads that miss the same key may both render it.
        image = render(stationID, id, requestedSize);
        const QMutexLocker locked(&m_lock);
        m_rendered.insert(key, *image);
        ++m_renderedCount;
    }
    if (size)
        *size = image->size();
    return *image;
}

QImage ArtworkImageProvider::render(const QString &stationID, const QString &id, const QSize &requestedSize) const
{
    const qsizetype mark = id.indexOf(u'?');
    const QUrlQuery query(mark < 0 ? QString() : id.mid(mark + 1));
    const auto value = [&query](const char *key) {
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };

    ArtworkRenderer::Frame frame;
    bool ok = false;
    const double points = value("size").toDouble(&ok);
    // A missing, unreadable or non-positive size becomes 40, which also keeps the division below
    // away from zero.
    frame.size = ok && points > 0 ? points : 40;
    const double radius = value("radius").toDouble(&ok);
    if (ok && radius >= 0)
        frame.cornerRadius = radius;
    const int pixels = std::max(requestedSize.width(), requestedSize.height());
    // The ratio is worked back from the pixels asked for: 80 pixels for 40 points give 2, and
    // Frame::pixels() returns to 80. With no requested size it is 1.
    frame.pixelRatio = pixels > 0 ? pixels / frame.size : 1;

    QImage own;
    if (const QString file = value("file"); !file.isEmpty()) {
        QImageReader reader(file);
        own = ImageCache::read(reader);
    }
    // A file that is absent or cannot be read falls through to the lookup.
    if (own.isNull() && m_pictures)
        own = m_pictures(stationID);

    std::optional<Logo> logo;
    if (own.isNull() && m_logos)
        logo = m_logos(stationID);

    QImage image;
    if (!own.isNull()) {
        const QColor primary = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
        image = ArtworkRenderer::photo(own, frame, primary);
    } else if (logo && !logo->image.isNull()) {
        image = ArtworkRenderer::logo(logo->image, logo->fills, frame);
    } else {
        ArtworkRenderer::Tile tile;
        tile.stationID = stationID;
        Station named;
        // A throwaway station, so that the monogram follows the same rule as Tile::of.
        named.name = value("name");
        tile.monogram = named.monogram();
        if (const QString tag = value("tag"); !tag.isEmpty())
            tile.primaryTag = tag;
        image = ArtworkRenderer::generated(tile, frame);
    }
    return image;
}
