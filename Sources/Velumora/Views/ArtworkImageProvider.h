#pragma once

// "image://artwork/<station id>?size=<points>&radius=<points>&name=<name>&tag=<first tag>&file=<path>&revision=<n>"
// for StationArtwork: the user's own picture (a file given, or one the owner's lookup knows),
// else the station's downloaded logo (when the owner's lookup has one), else the generated tile. Values are percent-encoded; radius < 0 or absent means
// the default for the size; the pixel size comes from the view's sourceSize.
//
// Views load these synchronously, so the lookup runs on the main thread. A view reloads its
// picture when the owner announces a change of the station's (or every station's) picture.
//
// A picture is rendered when a row or tile first asks for it, at the pixel size it shows at, and
// kept in memory (bounded by bytes, the least recently used going first) for the next view that
// shows it at that size; a change announced for a station lets its pictures go.

#include "Velumora/Model/Services/ImageCacheMemory.h"

#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>

#include <functional>
#include <optional>

class ArtworkImageProvider : public QQuickImageProvider {
    Q_OBJECT

public:
    static constexpr char providerName[] = "artwork";
    // Bytes of rendered pictures kept: some 250 tiles of 64 pixels, or 40 cards of 156.
    static constexpr qint64 renderedBytes = 4 * 1024 * 1024;

    // The user's own picture of a station by its identifier; a null image when there is none.
    using PictureLookup = std::function<QImage(const QString &stationID)>;
    // The station's logo, once downloaded, and whether it fills a square by itself.
    struct Logo {
        QImage image;
        bool fills = false;
    };
    using LogoLookup = std::function<std::optional<Logo>(const QString &stationID)>;

    ArtworkImageProvider();

    void setPictureLookup(PictureLookup lookup) { m_pictures = std::move(lookup); }
    void setLogoLookup(LogoLookup lookup) { m_logos = std::move(lookup); }

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The rendered pictures kept now, in bytes, and how many; how many were rendered in all.
    // For tests and benchmarks.
    [[nodiscard]] qint64 keptBytes() const;
    [[nodiscard]] qsizetype keptCount() const;
    [[nodiscard]] qint64 renderedCount() const;

Q_SIGNALS:
    // Said by the owner: what the lookups give for the station (or for any station) changed.
    void stationChanged(const QString &stationID);
    void allChanged();

private:
    [[nodiscard]] QImage render(const QString &stationID, const QString &id, const QSize &requestedSize) const;

    PictureLookup m_pictures;
    LogoLookup m_logos;
    // A loading thread may ask too, when a view loads asynchronously.
    mutable QMutex m_lock;
    ImageCacheMemory m_rendered{renderedBytes};
    qint64 m_renderedCount = 0;
};
