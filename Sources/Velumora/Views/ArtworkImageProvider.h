#pragma once

// "image://artwork/<station id>?size=<points>&radius=<points>&name=<name>&tag=<first tag>&file=<path>&revision=<n>"
// for StationArtwork: the user's own picture (a file given, or one the owner's lookup knows),
// else the station's downloaded logo (when the owner's lookup has one), else the generated tile. Values are percent-encoded; radius < 0 or absent means
// the default for the size; the pixel size comes from the view's sourceSize.
//
// Views load these synchronously, so the lookup runs on the main thread. A view reloads its
// picture when the owner announces a change of the station's (or every station's) picture.

#include <QImage>
#include <QQuickImageProvider>

#include <functional>
#include <optional>

class ArtworkImageProvider : public QQuickImageProvider {
    Q_OBJECT

public:
    static constexpr char providerName[] = "artwork";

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

Q_SIGNALS:
    // Said by the owner: what the lookups give for the station (or for any station) changed.
    void stationChanged(const QString &stationID);
    void allChanged();

private:
    PictureLookup m_pictures;
    LogoLookup m_logos;
};
