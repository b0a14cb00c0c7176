// The artwork provider's addresses as StationArtwork writes them, and the order of its looks.
#include "Velumora/Views/ArtworkImageProvider.h"
#include "Velumora/Views/ArtworkRenderer.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// What StationArtwork puts after "image://artwork/": encodeURIComponent of each value.
QString address(const QString &id, double size, double radius, const QString &name, const QString &tag,
                const QString &file = {})
{
    // The encoding also escapes separators, so "a&b?c=d/e" becomes "a%26b%3Fc%3Dd%2Fe" and cannot
    // be split in the wrong place.
    const auto encoded = [](const QString &text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); };
    // Both numbers are filled in before the encoded name is appended. Otherwise arg() could take
    // an escape such as %26 for a place marker.
    QString result = encoded(id) + QStringLiteral("?size=%1&radius=%2&name=").arg(size).arg(radius) + encoded(name) +
                     QStringLiteral("&tag=") + encoded(tag);
    // Without a file the key is left out altogether, not written with an empty value.
    if (!file.isEmpty())
        result += QStringLiteral("&file=") + encoded(file);
    return result;
}

// Draws the expected tile straight through the renderer, so a test can compare whole images. An
// empty tag leaves primaryTag unset, which is what an address with an empty tag must lead to.
QImage tile(const QString &id, const QString &name, const QString &tag, ArtworkRenderer::Frame frame)
{
    ArtworkRenderer::Tile station{id, QString(), std::nullopt};
    Station named;
    named.name = name;
    station.monogram = named.monogram();
    if (!tag.isEmpty())
        station.primaryTag = tag;
    return ArtworkRenderer::generated(station, frame);
}

TEST(ArtworkImageProvider, AddressesCarryTheStationAndTheFrame)
{
    ArtworkImageProvider provider;
    // A radius of -1 stands for no radius given, while 0 is a real radius. The scale is the
    // requested width over the size: 92 / 46 = 2. An empty requested size gives scale 1.
    const struct {
        const char *id, *name, *tag;
        double size, radius;
        QSize requested;
        ArtworkRenderer::Frame frame;
    } cases[] = {
        {"hit-fm", "Хіт FM", "pop", 46, -1, QSize(92, 92), {46, std::nullopt, 2}},
        {"a&b?c=d/e", "Класика & Опера? #1", "deep house", 26, 0, QSize(26, 26), {26, 0.0, 1}},
        {"x", "", "", 40, 3, QSize(), {40, 3.0, 1}},
    };
    for (const auto &c : cases) {
        QSize size;
        const QImage got = provider.requestImage(address(QString::fromUtf8(c.id), c.size, c.radius,
                                                         QString::fromUtf8(c.name), QString::fromUtf8(c.tag)),
                                                 &size, c.requested);
        EXPECT_EQ(size, got.size()) << c.id;
        EXPECT_EQ(got, tile(QString::fromUtf8(c.id), QString::fromUtf8(c.name), QString::fromUtf8(c.tag), c.frame))
            << c.id;
    }
}

TEST(ArtworkImageProvider, OwnPictureThenLogoThenTile)
{
    ArtworkImageProvider provider;
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Both lookups capture these flags by reference, so flipping one takes a source away without
    // installing a new lookup.
    bool hasPicture = true, hasLogo = true;
    provider.setPictureLookup([&](const QString &id) { return hasPicture && id == u"s" ? red : QImage(); });
    provider.setLogoLookup([&](const QString &id) -> std::optional<ArtworkImageProvider::Logo> {
        if (!hasLogo || id != u"s")
            return std::nullopt;
        return ArtworkImageProvider::Logo{blue, true};
    });
    const QString station = address(QStringLiteral("s"), 40, -1, QStringLiteral("Станція"), QString());
    const QSize pixels(40, 40);
    // The middle of the 40 by 40 image is read, well away from corners that may be rounded.
    EXPECT_EQ(provider.requestImage(station, nullptr, pixels).pixelColor(20, 20), QColor(Qt::red));
    hasPicture = false;
    // The address has not changed since the red answer, so the lookups must be asked again for
    // this request.
    EXPECT_EQ(provider.requestImage(station, nullptr, pixels).pixelColor(20, 20), QColor(Qt::blue));
    hasLogo = false;
    EXPECT_EQ(provider.requestImage(station, nullptr, pixels),
              tile(QStringLiteral("s"), QStringLiteral("Станція"), QString(), {40, std::nullopt, 1}));

    // A file given in the address wins; one that cannot be read does not count.
    QTemporaryDir folder;
    // The space, the ampersand and the Cyrillic letters make the path depend on correct encoding
    // and decoding.
    const QString file = folder.filePath(QStringLiteral("Мій & знімок.png"));
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(file));
    hasLogo = true;
    const QString withFile = address(QStringLiteral("s"), 40, -1, QStringLiteral("Станція"), QString(), file);
    EXPECT_EQ(provider.requestImage(withFile, nullptr, pixels).pixelColor(20, 20), QColor(Qt::green));
    // The own picture is still switched off and the logo is back on, so an unreadable file falls
    // through to blue.
    const QString missing =
        address(QStringLiteral("s"), 40, -1, QStringLiteral("Станція"), QString(), folder.filePath(QStringLiteral("none.png")));
    EXPECT_EQ(provider.requestImage(missing, nullptr, pixels).pixelColor(20, 20), QColor(Qt::blue));
}

} // namespace
