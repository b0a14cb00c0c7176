// The artwork provider's addresses as StationArtwork writes them, and the order of its looks.
#include "Velumora/Views/ArtworkImageProvider.h"
#include "Velumora/Views/ArtworkRenderer.h"

#include <QMap>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// What StationArtwork puts after "image://artwork/": encodeURIComponent of each value.
QString address(const QString &id, double size, double radius, const QString &name, const QString &tag,
                const QString &file = {})
{
    // Percent-encoding turns an id such as a&b?c=d/e into a%26b%3Fc%3Dd%2Fe, so its own signs
    // cannot be taken for the separators of the address. The first bare question mark therefore
    // ends the id.
    const auto encoded = [](const QString &text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); };
    // The two numbers go through arg() before the encoded name and tag are joined on. An encoded
    // text holds sequences such as %20, which arg() would take for place markers. For 46 and -1
    // this gives "?size=46&radius=-1&name=".
    QString result = encoded(id) + QStringLiteral("?size=%1&radius=%2&name=").arg(size).arg(radius) + encoded(name) +
                     QStringLiteral("&tag=") + encoded(tag);
    // Without a file the key is left out altogether, not written with an empty value.
    if (!file.isEmpty())
        result += QStringLiteral("&file=") + encoded(file);
    return result;
}

// The picture the provider is expected to give when it has neither a picture nor a logo. It is
// drawn directly with the renderer, so tests can compare whole images pixel for pixel.
QImage tile(const QString &id, const QString &name, const QString &tag, ArtworkRenderer::Frame frame)
{
    // The monogram starts empty and is filled in below from Station::monogram(), so the expected
    // tile follows the same rule as a real station's.
    ArtworkRenderer::Tile station{id, QString(), std::nullopt};
    Station named;
    named.name = name;
    station.monogram = named.monogram();
    // An empty tag in the address means no tag, so the optional stays unset and does not hold an
    // empty string.
    if (!tag.isEmpty())
        station.primaryTag = tag;
    return ArtworkRenderer::generated(station, frame);
}

// Each case goes through address(), is read back by the provider and must equal the tile drawn
// from the plain values. The frame column is what the provider has to work out: 92 pixels for 46
// points is a ratio of 2, a radius of -1 means none was given, 0 stays a real radius, and an
// invalid requested size means a ratio of 1.
TEST(ArtworkImageProvider, AddressesCarryTheStationAndTheFrame)
{
    ArtworkImageProvider provider;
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
        // Starts out invalid, so the check below also fails if the provider leaves the reported
        // size unwritten.
        QSize size;
        const QImage got = provider.requestImage(address(QString::fromUtf8(c.id), c.size, c.radius,
                                                         QString::fromUtf8(c.name), QString::fromUtf8(c.tag)),
                                                 &size, c.requested);
        EXPECT_EQ(size, got.size()) << c.id;
        EXPECT_EQ(got, tile(QString::fromUtf8(c.id), QString::fromUtf8(c.name), QString::fromUtf8(c.tag), c.frame))
            << c.id;
    }
}

// One address is asked for again and again while its sources are taken away one by one, then once
// more with a file in it. The colour at the centre tells which source was drawn.
TEST(ArtworkImageProvider, OwnPictureThenLogoThenTile)
{
    ArtworkImageProvider provider;
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Both lookups hold these by reference, so flipping one changes the next answer without
    // setting the lookup again.
    bool hasPicture = true, hasLogo = true;
    provider.setPictureLookup([&](const QString &id) { return hasPicture && id == u"s" ? red : QImage(); });
    provider.setLogoLookup([&](const QString &id) -> std::optional<ArtworkImageProvider::Logo> {
        // No value means that there is no logo, which sends the provider on to the generated tile.
        if (!hasLogo || id != u"s")
            return std::nullopt;
        return ArtworkImageProvider::Logo{blue, true};
    });
    const QString station = address(QStringLiteral("s"), 40, -1, QStringLiteral("Станція"), QString());
    // One pixel per point for the 40-point tile. The probe at (20, 20) is its centre, away from
    // the rounded corners and the border.
    const QSize pixels(40, 40);
    EXPECT_EQ(provider.requestImage(station, nullptr, pixels).pixelColor(20, 20), QColor(Qt::red));
    // Each change is announced, as the owner does.
    hasPicture = false;
    // The provider keeps what it has rendered. Without this signal the same address would give the
    // red picture again, so the flag has to change first and the signal follow.
    Q_EMIT provider.stationChanged(QStringLiteral("s"));
    EXPECT_EQ(provider.requestImage(station, nullptr, pixels).pixelColor(20, 20), QColor(Qt::blue));
    hasLogo = false;
    Q_EMIT provider.stationChanged(QStringLiteral("s"));
    // With both sources gone the whole image is compared, not one pixel, because the tile has no
    // single colour to probe.
    EXPECT_EQ(provider.requestImage(station, nullptr, pixels),
              tile(QStringLiteral("s"), QStringLiteral("Станція"), QString(), {40, std::nullopt, 1}));

    // A file given in the address wins; one that cannot be read does not count.
    QTemporaryDir folder;
    // Cyrillic letters, spaces and an ampersand in one name: unencoded, the ampersand would end
    // the file's value in the address.
    const QString file = folder.filePath(QStringLiteral("Мій & знімок.png"));
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(file));
    // The logo comes back while the user's picture stays off. Green below then shows that the file
    // beats a logo, and blue that an unreadable file falls back to it.
    hasLogo = true;
    Q_EMIT provider.stationChanged(QStringLiteral("s"));
    const QString withFile = address(QStringLiteral("s"), 40, -1, QStringLiteral("Станція"), QString(), file);
    EXPECT_EQ(provider.requestImage(withFile, nullptr, pixels).pixelColor(20, 20), QColor(Qt::green));
    const QString missing =
        address(QStringLiteral("s"), 40, -1, QStringLiteral("Станція"), QString(), folder.filePath(QStringLiteral("none.png")));
    EXPECT_EQ(provider.requestImage(missing, nullptr, pixels).pixelColor(20, 20), QColor(Qt::blue));
}

// Both the image and the reported size must match what the view asked for, whether the picture is
// a generated tile or comes from a file.
TEST(ArtworkImageProvider, RendersAtTheRequestedSize)
{
    ArtworkImageProvider provider;
    QTemporaryDir folder;
    // A large photo of the user's own: rendered at the view's size, not kept at its own.
    const QString file = folder.filePath(QStringLiteral("large.png"));
    // Neither square nor near the sizes asked for, so the square results below need both scaling
    // and cropping.
    QImage large(2000, 1500, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    ASSERT_TRUE(large.save(file));
    const struct {
        const char *name;
        QString address;
        QSize requested;
        QSize expected;
    } cases[] = {
        {"a sidebar row's tile", address(QStringLiteral("a"), 26, -1, QStringLiteral("А"), QString()), QSize(26, 26), QSize(26, 26)},
        {"a card at double density", address(QStringLiteral("a"), 46, -1, QStringLiteral("А"), QString()), QSize(92, 92), QSize(92, 92)},
        {"no size asked: the points", address(QStringLiteral("a"), 40, -1, QStringLiteral("А"), QString()), QSize(), QSize(40, 40)},
        {"a large photo in a row", address(QStringLiteral("a"), 26, -1, QStringLiteral("А"), QString(), file), QSize(26, 26), QSize(26, 26)},
        {"a large photo on a card", address(QStringLiteral("a"), 100, -1, QStringLiteral("А"), QString(), file), QSize(100, 100), QSize(100, 100)},
    };
    for (const auto &c : cases) {
        QSize size;
        const QImage got = provider.requestImage(c.address, &size, c.requested);
        EXPECT_EQ(got.size(), c.expected) << c.name;
        EXPECT_EQ(size, c.expected) << c.name;
    }
}

// The picture lookup stands in as a counter of renderings: it is asked when a picture has to be
// made and not when a kept one is given out. It returns a null image, so the generated tile is
// what gets kept.
TEST(ArtworkImageProvider, KeepsRenderedPicturesUntilTheirStationChanges)
{
    ArtworkImageProvider provider;
    QMap<QString, int> asked;
    provider.setPictureLookup([&](const QString &id) {
        ++asked[id];
        return QImage();
    });
    const QString first = address(QStringLiteral("first"), 40, -1, QStringLiteral("Перша"), QString());
    const QString second = address(QStringLiteral("second"), 40, -1, QStringLiteral("Друга"), QString());
    const QSize pixels(40, 40);
    const QImage drawn = provider.requestImage(first, nullptr, pixels);
    EXPECT_EQ(provider.requestImage(first, nullptr, pixels), drawn);
    EXPECT_EQ(asked.value(QStringLiteral("first")), 1) << "shown again: the kept picture, not a new rendering";
    EXPECT_EQ(provider.keptCount(), 1);
    // With one picture kept, the total must be exactly that picture's cost.
    EXPECT_EQ(provider.keptBytes(), ImageCacheMemory::cost(drawn));

    // Another size is another picture.
    EXPECT_EQ(provider.requestImage(first, nullptr, QSize(80, 80)).size(), QSize(80, 80));
    // The 80-pixel request missed the kept 40-pixel picture, so the lookup was asked a second
    // time.
    EXPECT_EQ(asked.value(QStringLiteral("first")), 2);
    (void)provider.requestImage(second, nullptr, pixels);
    // The first station at 40 and at 80 pixels, and the second at 40.
    EXPECT_EQ(provider.keptCount(), 3);

    // A change of one station lets its pictures go, not the others'.
    Q_EMIT provider.stationChanged(QStringLiteral("first"));
    // Both sizes of the first station went, and the second station's picture stayed.
    EXPECT_EQ(provider.keptCount(), 1);
    (void)provider.requestImage(first, nullptr, pixels);
    (void)provider.requestImage(second, nullptr, pixels);
    // The first station had to be rendered again, while the second was served from what was kept
    // and still counts 1.
    EXPECT_EQ(asked.value(QStringLiteral("first")), 3);
    EXPECT_EQ(asked.value(QStringLiteral("second")), 1);

    // A change of every station's picture (logos switched off) lets all go.
    Q_EMIT provider.allChanged();
    EXPECT_EQ(provider.keptCount(), 0);
    EXPECT_EQ(provider.keptBytes(), 0);
    (void)provider.requestImage(second, nullptr, pixels);
    EXPECT_EQ(asked.value(QStringLiteral("second")), 2);
}

// Different ids give different addresses, so none of the 500 requests can be met by an earlier one
// and the limit has to push pictures out.
TEST(ArtworkImageProvider, KeepsNoMoreThanItsBytes)
{
    ArtworkImageProvider provider;
    // 500 pictures of 100 × 100 pixels would be 20 MB.
    for (int i = 0; i < 500; ++i)
        (void)provider.requestImage(address(QStringLiteral("s%1").arg(i), 100, -1, QStringLiteral("С"), QString()), nullptr,
                                    QSize(100, 100));
    EXPECT_LE(provider.keptBytes(), ArtworkImageProvider::renderedBytes);
    // A lower bound as well, so that a provider keeping next to nothing cannot pass. At 40 000
    // bytes each, more than 100 pictures is over 4 MB.
    EXPECT_GT(provider.keptCount(), 100);
    EXPECT_LT(provider.keptCount(), 500);
}

} // namespace
