#include "Velumora/Views/ArtworkImageProvider.h"

#include "Velumora/Model/Services/ImageCache.h"
#include "Velumora/Views/ArtworkRenderer.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPalette>
#include <QUrl>
#include <QUrlQuery>

ArtworkImageProvider::ArtworkImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage ArtworkImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype mark = id.indexOf(u'?');
    const QString stationID = QUrl::fromPercentEncoding(id.left(mark).toUtf8());
    const QUrlQuery query(mark < 0 ? QString() : id.mid(mark + 1));
    const auto value = [&query](const char *key) {
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };

    ArtworkRenderer::Frame frame;
    bool ok = false;
    const double points = value("size").toDouble(&ok);
    frame.size = ok && points > 0 ? points : 40;
    const double radius = value("radius").toDouble(&ok);
    if (ok && radius >= 0)
        frame.cornerRadius = radius;
    const int pixels = std::max(requestedSize.width(), requestedSize.height());
    frame.pixelRatio = pixels > 0 ? pixels / frame.size : 1;

    QImage own;
    if (const QString file = value("file"); !file.isEmpty()) {
        QImageReader reader(file);
        own = ImageCache::read(reader);
    }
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
        named.name = value("name");
        tile.monogram = named.monogram();
        if (const QString tag = value("tag"); !tag.isEmpty())
            tile.primaryTag = tag;
        image = ArtworkRenderer::generated(tile, frame);
    }
    if (size)
        *size = image.size();
    return image;
}
