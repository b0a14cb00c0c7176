// The station pictures and the screen header in a window: an artwork sheet of twelve stations at
// the sizes the interface uses, in the light and the dark appearance; and the three kinds of
// picture (own, logo, generated) as the program's model gives them, a logo coming in late.
#include "AppearanceTest.h"
#include "Support/HttpFixture.h"
#include "Support/Screenshot.h"
#include "Support/TestCertificates.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/ManualServiceClock.h"
#include "Velumora/Model/ModelFakes.h"
#include "Velumora/Model/Services/ImageCache.h"
#include "Velumora/Model/Services/LogoBox.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ArtworkImageProvider.h"
#include "Velumora/Views/ArtworkRenderer.h"
#include "Velumora/Views/ViewSetup.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QQuickItem>
#include <QTemporaryDir>

#include <future>

#include <gtest/gtest.h>

VELUMORA_USES_X_DISPLAY();

namespace {

// One row for each station: its name and subtitle, its tile at the seven sizes, and a square tile
// of 40 that the test finds by its object name. The square has no rounded corners, so the pixels
// near its corner belong to the tile and not to the page behind. Only the station marked as own
// takes the picture, whose path the test passes in as a property.
const QByteArray sheet = QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Velumora

Rectangle {
    id: root
    color: Theme.page
    property string picture
    readonly property var sizes: [16, 24, 26, 40, 46, 56, 80]
    readonly property var stations: [
        { id: "hit-fm", name: "Хіт FM", tags: ["pop"], subtitle: "🇺🇦 Поп · 128 кбіт/с" },
        { id: "radio-roks", name: "Радіо Рокс", tags: ["rock"], subtitle: "🇺🇦 Рок · 192 кбіт/с" },
        { id: "jazz-24", name: "Jazz24", tags: ["jazz"], subtitle: "🇺🇸 Джаз · AAC" },
        { id: "bbc-world", name: "BBC World Service", tags: ["news"], subtitle: "🇬🇧 Новини" },
        { id: "deep-house-lounge", name: "Deep House Lounge", tags: ["deep house"], subtitle: "🇩🇪 Дип-хаус" },
        { id: "retro", name: "Ретро FM", tags: ["retro"], subtitle: "🇺🇦 Ретро" },
        { id: "klasyka", name: "Класика & Опера?", tags: ["classical"], subtitle: "🇵🇱 Класика" },
        { id: "somafm-space", name: "SomaFM Deep Space One", tags: ["ambient"], subtitle: "🇺🇸 Ембієнт" },
        { id: "kids", name: "Казка", tags: ["kids"], subtitle: "🇺🇦 Дитяче радіо" },
        { id: "no-tags", name: "Станція без жанру", tags: [], subtitle: "" },
        { id: "digits", name: "101.ru", tags: ["sport"], subtitle: "🇰🇿 Спорт" },
        { id: "own-picture", name: "Власна картинка", tags: ["rock"], subtitle: "🇺🇦 Рок", own: true }
    ]

    ScreenHeader {
        id: header
        x: 24; y: 16
        width: parent.width - 48
        title: "Обкладинки станцій"
        subtitle: "Дванадцять станцій у розмірах інтерфейсу"
    }
    Column {
        anchors { top: header.bottom; topMargin: 14; left: parent.left; leftMargin: 24 }
        spacing: 6
        Repeater {
            model: root.stations
            delegate: Row {
                id: row
                required property var modelData
                spacing: 10
                Column {
                    width: 220
                    anchors.verticalCenter: parent.verticalCenter
                    Label { text: row.modelData.name; textFormat: Text.PlainText; font: Typography.headlineFont; color: Theme.primary; width: parent.width; elide: Text.ElideRight }
                    Label { text: row.modelData.subtitle; textFormat: Text.PlainText; font: Typography.subheadlineFont; color: Theme.secondary }
                }
                Repeater {
                    model: root.sizes
                    delegate: StationArtwork {
                        required property int modelData
                        anchors.verticalCenter: parent.verticalCenter
                        station: row.modelData
                        size: modelData
                        picture: row.modelData.own ? "file://" + root.picture : ""
                    }
                }
                StationArtwork {
                    objectName: "square-" + row.modelData.id
                    anchors.verticalCenter: parent.verticalCenter
                    station: row.modelData
                    size: 40
                    cornerRadius: 0
                }
            }
        }
    }
}
)");

// Adds to the base's palette handling a picture file on disk that stands for one the user chose.
// The base's SetUp runs first, since it installs the Appearance that the QML theme follows and
// saves the palette that the tests start from.
class ArtworkScreenshot : public AppearanceTest {
protected:
    void SetUp() override
    {
        AppearanceTest::SetUp();
        // The user's own picture: a photo-like square of two colours.
        QImage photo(300, 200, QImage::Format_RGB32);
        photo.fill(QColor(0x2a, 0x6f, 0x4e));
        // Only the left 150 columns are painted over, so the border between the colours lies in
        // the middle of the photo and stays in the middle when both sides are cropped equally.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 150; ++x)
                photo.setPixelColor(x, y, QColor(0xe8, 0xc3, 0x4a));
        // The name has Cyrillic letters and a space on purpose: the path goes into a file URL
        // unescaped, and the picture has to load all the same.
        m_picture = m_folder.filePath(QStringLiteral("Мій знімок.png"));
        ASSERT_TRUE(photo.save(m_picture));
    }

    // Deletes the folder with the picture when the fixture is destroyed, so the path is good only
    // as long as the test runs.
    QTemporaryDir m_folder;
    QString m_picture;
};

TEST_F(ArtworkScreenshot, SheetOfTwelveStationsInBothAppearances)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    for (bool dark : {false, true}) {
        // Both rounds start from the palette saved in SetUp, not from the one the previous round
        // left. It is set before the view is made, so that the sheet is loaded in the right
        // appearance from the start.
        QGuiApplication::setPalette(Appearance::palette(dark, palette));
        ASSERT_EQ(appearance->dark(), dark);
        // Twelve rows of 80 with eleven gaps of 6 take 1026, which leaves 154 of the height for
        // the header and the margins. A station or a larger size added to the sheet needs a higher
        // window.
        ScreenshotView view(QSize(900, 1180));
        ViewSetup::prepare(view.engine());
        const auto loaded = view.load(sheet, {{QStringLiteral("picture"), m_picture}});
        ASSERT_TRUE(loaded) << loaded.error();
        const auto shot = view.take(dark ? QStringLiteral("ArtworkSheetDark") : QStringLiteral("ArtworkSheet"));
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_FALSE(Screenshot::isBlank(*shot));
        // The page follows the appearance.
        const QColor page = Screenshot::meanColor(*shot, QRect(880, 1160, 16, 16));
        EXPECT_EQ(page.lightness() < 128, dark);

        // The square tile of the first station: its top-left shows the palette's first colour,
        // drawn by the same renderer the notifications use.
        const auto *square = Screenshot::findItem(view.root(), QStringLiteral("square-hit-fm"));
        ASSERT_TRUE(square);
        // The scene position is used directly as a pixel position in the picture, which holds
        // while one unit of the scene is one pixel.
        const QPointF origin = square->mapToScene(QPointF(0, 0));
        // The frame repeats what the QML tile asks for, size 40 and radius 0, and the tile repeats
        // the first station's id and tag. Changing that station in the sheet means changing it
        // here too.
        const QImage expected = ArtworkRenderer::generated(ArtworkRenderer::Tile{QStringLiteral("hit-fm"),
                                                                                 QStringLiteral("ХФ"),
                                                                                 QStringLiteral("pop")},
                                                           ArtworkRenderer::Frame{40, 0.0, 1});
        // The same patch, 4 to 9 pixels in from the corner, is averaged in both pictures.
        // Comparing means tolerates small differences in drawing that a comparison pixel by pixel
        // would report.
        const QRect probe(int(origin.x()) + 4, int(origin.y()) + 4, 6, 6);
        EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*shot, probe),
                                       Screenshot::meanColor(expected, QRect(4, 4, 6, 6))),
                  6);
    }
}

TEST_F(ArtworkScreenshot, OwnPictureIsShownCroppedInPlaceOfTheTile)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(120, 120));
    ViewSetup::prepare(view.engine());
    // The tile covers 10 to 110 in both directions, which the pixel positions below rely on.
    const auto loaded = view.load(QByteArrayLiteral(R"(
        import QtQuick
        import Velumora
        Rectangle {
            color: "white"
            property string picture
            StationArtwork {
                x: 10; y: 10; size: 100
                station: ({ id: "own", name: "Власна", tags: [] })
                picture: "file://" + parent.picture
            }
        }
    )"),
                                  {{QStringLiteral("picture"), m_picture}});
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("ArtworkOwnPicture"));
    ASSERT_TRUE(shot) << shot.error();
    // The middle 200 × 200 of the 300 × 200 photo: yellow on the left half, green on the right.
    EXPECT_LT(Screenshot::distance(shot->pixelColor(35, 60), QColor(0xe8, 0xc3, 0x4a)), 4);
    // The tile shows two photo pixels per point, and the crop cuts 50 off the left. So 85 is 75
    // into the tile, 150 into the crop and 200 in the photo, past the border at 150. The point at
    // 35 comes out at 100, on the yellow side.
    EXPECT_LT(Screenshot::distance(shot->pixelColor(85, 60), QColor(0x2a, 0x6f, 0x4e)), 4);
}

TEST_F(ArtworkScreenshot, TheEnginesProviderTakesTheOwnersLookups)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(120, 120));
    // A new engine has no provider. ViewSetup::prepare adds it, so a lookup can be given only
    // after that call.
    EXPECT_FALSE(ViewSetup::artwork(view.engine()));
    ViewSetup::prepare(view.engine());
    ArtworkImageProvider *provider = ViewSetup::artwork(view.engine());
    ASSERT_TRUE(provider);
    QImage logo(50, 50, QImage::Format_RGB32);
    logo.fill(QColor(0x20, 0x90, 0x30));
    // Set before the scene is loaded, so that the tile's first request already finds the logo. The
    // lookup is asked by station id and answers with an empty optional when there is no logo for
    // it.
    provider->setLogoLookup([&logo](const QString &id) -> std::optional<ArtworkImageProvider::Logo> {
        if (id != u"with-logo")
            return std::nullopt;
        // The logo is square and opaque, yet with false here it is expected inside a white margin
        // and not filling the tile.
        return ArtworkImageProvider::Logo{logo, false};
    });
    const auto loaded = view.load(QByteArrayLiteral(R"(
        import QtQuick
        import Velumora
        Rectangle {
            color: "black"
            StationArtwork { x: 10; y: 10; size: 100; station: ({ id: "with-logo", name: "Логотип", tags: [] }) }
        }
    )"));
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("ArtworkLogo"));
    ASSERT_TRUE(shot) << shot.error();
    // The logo in the middle, the white margin around it.
    EXPECT_LT(Screenshot::distance(shot->pixelColor(60, 60), QColor(0x20, 0x90, 0x30)), 4);
    // This point is halfway across the tile and 6 below its top edge at 10, so it falls in the
    // margin above the logo.
    EXPECT_LT(Screenshot::distance(shot->pixelColor(60, 16), Qt::white), 4);
}

// Encodes the image in memory, so that the test server can answer with real PNG bytes without a
// file on disk.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

QImage filled(QSize size, const QColor &colour)
{
    // A new QImage has undefined pixels until it is filled. The format has no alpha, so the result
    // is opaque, which matters for a square logo that should fill its tile.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Orange for the user's picture and blue for the logos: far enough apart for a probe to tell which
// of them a tile shows.
const QColor ownColour(0xe0, 0x60, 0x20);
const QColor logoColour(0x20, 0x50, 0xd0);

// The tiles here set no picture, so what they show comes from the model by station id. The ids
// have to match those of the catalogue made in the fixture. Each row ends with a tile of 80, named
// after its station, for the colour probes.
const QByteArray kindsSheet = QByteArrayLiteral(R"qml(
import QtQuick
import QtQuick.Controls
import Velumora

Rectangle {
    id: root
    color: Theme.page
    readonly property var sizes: [16, 26, 46, 56]
    // Moved before a picture is taken, so that a window whose content has settled draws again.
    function nudge() { nudger.x = 1 - nudger.x }
    Rectangle { id: nudger; width: 1; height: 1; color: Theme.page }
    readonly property var stations: [
        { id: "own", name: "Власна картинка", tags: ["rock"], kind: "Власна картинка (і логотип)" },
        { id: "logo", name: "Логотип FM", tags: ["pop"], kind: "Завантажений логотип" },
        { id: "plain", name: "Без картинки", tags: ["jazz"], kind: "Згенерована плитка" }
    ]
    Column {
        x: 20; y: 16
        spacing: 12
        Repeater {
            model: root.stations
            delegate: Row {
                id: row
                required property var modelData
                spacing: 12
                Label {
                    width: 220
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.kind
                    font: Typography.headlineFont
                    color: Theme.primary
                }
                Repeater {
                    model: root.sizes
                    delegate: StationArtwork {
                        required property int modelData
                        anchors.verticalCenter: parent.verticalCenter
                        station: row.modelData
                        size: modelData
                    }
                }
                StationArtwork {
                    objectName: "probe-" + row.modelData.id
                    station: row.modelData
                    size: 80
                }
            }
        }
    }
}
)qml");

// The real model with a library store and a logo cache of its own, its logos on a loopback
// HTTPS server.
class ArtworkFromTheModel : public AppearanceTest {
protected:
    // The order matters: the server has to listen before the stations take their logo addresses
    // from it, and the model needs the finished catalogue and the cache before a view asks for
    // pictures.
    void SetUp() override
    {
        AppearanceTest::SetUp();
        VELUMORA_TRUST_TEST_CERTIFICATES();
        server = std::make_unique<HttpFixture>(HttpFixture::Options{HttpFixture::Security::tls, false});
        ASSERT_TRUE(server->isListening());
        // A wide logo (so it sits in a white margin), held back until the test lets it go.
        const QByteArray logo = png(filled(QSize(240, 120), logoColour));
        // The future is taken once, when the handler is made, because a promise gives out its
        // future only once. Sharing it makes the handler copyable and lets more than one request
        // wait for the same release.
        server->route("/logo.png", [logo, released = releaseLogo.get_future().share()](const HttpFixture::Request &) {
            // The wait is bounded, so a test that never lets the logo go cannot hold the handler
            // for ever.
            released.wait_for(std::chrono::seconds(20));
            return HttpFixture::Response::ok(logo, "image/png");
        });
        // This logo is answered at once: the test only needs to hold back the other one.
        server->route("/own-logo.png", HttpFixture::Response::ok(png(filled(QSize(128, 128), logoColour)), "image/png"));
        ImageCache::Options options;
        options.folder = QString();
        // Shorter than the 20 seconds the handler may wait, so a test that wants the held logo to
        // arrive has to let it go well within this time.
        options.timeout = std::chrono::seconds(5);
        cache = std::make_unique<ImageCache>(options);

        // The texts are UTF-8 literals with Cyrillic names, hence the explicit conversion. A null
        // logo leaves the station without one, which is the case that must end in a generated
        // tile.
        const auto station = [this](const char *id, const char *name, const char *tag, const char *logo) {
            Station made;
            made.id = QString::fromUtf8(id);
            made.name = QString::fromUtf8(name);
            made.tags = {QString::fromUtf8(tag)};
            made.featured = true;
            // The id at the end gives each station a stream address of its own. The model gets a
            // fake playback engine.
            made.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/") + made.id)};
            if (logo)
                made.logo = server->url(QString::fromUtf8(logo));
            return made;
        };
        // One station for each kind of picture: one with both an own picture and a logo, one with
        // only a logo, and one with neither.
        StationCatalog catalog(1, {station("own", "Власна картинка", "rock", "/own-logo.png"),
                                   station("logo", "Логотип FM", "pop", "/logo.png"),
                                   station("plain", "Без картинки", "jazz", nullptr)});
        // The store writes into a temporary folder, so the picture set below does not end up in a
        // real library.
        model = std::make_unique<AppModel>(std::move(catalog), settings.suite(), std::make_shared<FakePlaybackEngine>(),
                                           std::make_shared<LibraryStore>(data.path()));
        // The cache is passed as a bare pointer and stays owned by the fixture, so it has to
        // outlive the model.
        model->trackFlow()->setLogoCache(cache.get());
        model->library()->setArtwork(filled(QSize(300, 300), ownColour), *model->library()->station(QStringLiteral("own")));
        // Fails here if the library did not keep the picture, rather than later as a wrong colour
        // that is harder to explain.
        ASSERT_FALSE(model->library()->artwork(*model->library()->station(QStringLiteral("own"))).isNull());
    }
    void TearDown() override
    {
        // A test that stopped early may have left the handler waiting. Letting it go first spares
        // the teardown the rest of those 20 seconds.
        letTheLogoGo();
        // The model goes before the server its logos come from, while the cache it was given is
        // still alive. The base comes last and puts the palette back.
        model.reset();
        server.reset();
        AppearanceTest::TearDown();
    }

    // The colour in the middle of a probe tile and near its top-left corner.
    static std::pair<QColor, QColor> probe(const QImage &shot, ScreenshotView &view, const QString &id)
    {
        const QQuickItem *tile = Screenshot::findItem(view.root(), QStringLiteral("probe-") + id);
        // A missing tile gives two invalid colours, so the comparison is made with those and not
        // through a null pointer.
        if (!tile)
            return {};
        const QPoint origin = tile->mapToScene(QPointF(0, 0)).toPoint();
        // In a tile of 80 the first patch covers 36 to 43, the exact middle. The second covers 5
        // to 8, far enough in to miss the rounding of the corner.
        return {Screenshot::meanColor(shot, QRect(origin + QPoint(36, 36), QSize(8, 8))),
                Screenshot::meanColor(shot, QRect(origin + QPoint(5, 5), QSize(4, 4)))};
    }

    // A fresh picture of the window, drawn again though nothing in it moved by itself.
    static Expected<QImage, PeerError> grab(ScreenshotView &view)
    {
        // Calls the sheet's own function by name, which moves a one pixel rectangle between x 0
        // and 1. It has the page's colour, so the window is drawn again without looking different.
        QMetaObject::invokeMethod(view.root(), "nudge");
        return Screenshot::grab(view.window());
    }

    void letTheLogoGo()
    {
        // Setting a promise twice throws, and both the test and TearDown call this, so the flag
        // lets only the first call through.
        if (!logoReleased)
            releaseLogo.set_value();
        logoReleased = true;
    }

    // Declared before the server, so it is destroyed after the server whose handler waits on it.
    std::promise<void> releaseLogo;
    bool logoReleased = false;
    std::unique_ptr<HttpFixture> server;
    std::unique_ptr<ImageCache> cache;
    SettingsFile settings;
    QTemporaryDir data;
    // Declared last, so it is destroyed first: it uses the cache, the settings and the data folder
    // above.
    std::unique_ptr<AppModel> model;
};

TEST_F(ArtworkFromTheModel, OwnPictureElseTheLogoOnceLoadedElseTheGeneratedTile)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(640, 330));
    // Connects the tiles to the model's own pictures and logos, where the other tests only prepare
    // the engine.
    ViewSetup::connectModel(view.engine(), *model);
    const auto loaded = view.load(kindsSheet);
    ASSERT_TRUE(loaded) << loaded.error();
    // The expected tiles are drawn without a radius given, just as the probe tiles in the sheet
    // set none.
    const QImage generatedLogoTile = ArtworkRenderer::generated(
        ArtworkRenderer::Tile::of(*model->library()->station(QStringLiteral("logo"))), ArtworkRenderer::Frame{80, std::nullopt, 1});
    const QImage plainTile = ArtworkRenderer::generated(
        ArtworkRenderer::Tile::of(*model->library()->station(QStringLiteral("plain"))), ArtworkRenderer::Frame{80, std::nullopt, 1});

    // Before the logo has come: the generated tile in its place, its download under way.
    const auto early = Screenshot::grab(view.window());
    ASSERT_TRUE(early) << early.error();
    ASSERT_TRUE(Screenshot::save(*early, QStringLiteral("ArtworkSheetKindsEarly")));
    // The box holds the state of one logo. Its image stays null until the download is complete,
    // which is what the test waits for below.
    LogoBox *box = model->trackFlow()->logoBox(*model->library()->station(QStringLiteral("logo")));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->started());
    // The corner tells the two states apart: it has the generated tile's colour now and turns
    // white once the wide logo is in place.
    EXPECT_LT(Screenshot::distance(probe(*early, view, QStringLiteral("logo")).second,
                                   Screenshot::meanColor(generatedLogoTile, QRect(5, 5, 4, 4))),
              8);

    // The logo arrives and the tile follows, with nothing else happening.
    letTheLogoGo();
    // The download finishes in its own time, so the test polls. The request count in the message
    // tells a logo that was never asked for from one that failed to arrive.
    ASSERT_TRUE(eventually([&] { return !box->image().isNull(); })) << "requests: " << server->requestCount();
    const auto shot = grab(view);
    ASSERT_TRUE(shot) << shot.error();
    ASSERT_TRUE(Screenshot::save(*shot, QStringLiteral("ArtworkSheetKinds")));
    // The logo is twice as wide as high. Even at the full width of 80 it is only 40 high, from 20
    // to 60, so the middle patch lies on it and the corner patch lies above it in the margin.
    EXPECT_LT(Screenshot::distance(probe(*shot, view, QStringLiteral("logo")).first, logoColour), 8) << "the logo did not replace the tile";
    // Wider than high: fitted inside a white margin.
    EXPECT_LT(Screenshot::distance(probe(*shot, view, QStringLiteral("logo")).second, Qt::white), 8);
    // The own picture wins over its station's logo.
    EXPECT_LT(Screenshot::distance(probe(*shot, view, QStringLiteral("own")).first, ownColour), 8);
    // The corner has the picture's colour as well, so an own picture fills the tile without a
    // margin.
    EXPECT_LT(Screenshot::distance(probe(*shot, view, QStringLiteral("own")).second, ownColour), 8);
    // No logo at all: the generated tile.
    EXPECT_LT(Screenshot::distance(probe(*shot, view, QStringLiteral("plain")).first, Screenshot::meanColor(plainTile, QRect(36, 36, 8, 8))), 8);

    // Removing the own picture brings its logo (square and opaque: filling the tile).
    LogoBox *ownBox = model->trackFlow()->logoBox(*model->library()->station(QStringLiteral("own")));
    ASSERT_TRUE(ownBox);
    model->library()->removeArtwork(*model->library()->station(QStringLiteral("own")));
    // The box may have been filled already or may start only now, so the test waits for the image
    // itself and not for a change.
    ASSERT_TRUE(eventually([&] { return !ownBox->image().isNull(); }));
    const auto removed = grab(view);
    ASSERT_TRUE(removed) << removed.error();
    // Blue in the corner shows two things at once: the logo has replaced the picture, and a square
    // one gets no white margin, unlike the wide one.
    EXPECT_LT(Screenshot::distance(probe(*removed, view, QStringLiteral("own")).second, logoColour), 8)
        << "the logo did not take the removed picture's place";

    // Logos switched off: the generated tiles.
    model->trackFlow()->setShowLogos(false);
    const auto off = grab(view);
    ASSERT_TRUE(off) << off.error();
    // This logo had already been loaded and shown, so the switch has to take a picture back and
    // not merely prevent a download.
    EXPECT_LT(Screenshot::distance(probe(*off, view, QStringLiteral("logo")).second,
                                   Screenshot::meanColor(generatedLogoTile, QRect(5, 5, 4, 4))),
              8);
}

TEST_F(ArtworkScreenshot, HeaderShowsTheSubtitleOnlyWhenThereIsOne)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(520, 120));
    ViewSetup::prepare(view.engine());
    // Two headers of the same width that differ in having a subtitle, so their heights can be
    // compared directly.
    const auto loaded = view.load(QByteArrayLiteral(R"(
        import QtQuick
        import Velumora
        Rectangle {
            color: Theme.page
            Column {
                x: 24; y: 12; width: 472; spacing: 16
                ScreenHeader { objectName: "both"; width: parent.width; title: "Улюблені <b>станції</b>"; subtitle: "12 станцій" }
                ScreenHeader { objectName: "titleOnly"; width: parent.width; title: "Історія" }
            }
        }
    )"));
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("ScreenHeader"));
    ASSERT_TRUE(shot) << shot.error();
    const auto *both = view.root()->findChild<QQuickItem *>(QStringLiteral("both"));
    const auto *titleOnly = view.root()->findChild<QQuickItem *>(QStringLiteral("titleOnly"));
    ASSERT_TRUE(both && titleOnly);
    // The 10 points ask for the room of a real line of text, more than rounding or spacing alone
    // would give.
    EXPECT_GT(both->height(), titleOnly->height() + 10);
    const auto *subtitle = titleOnly->findChild<QQuickItem *>(QStringLiteral("screenSubtitle"));
    // The subtitle item exists even when there is no text for it. It has to be found first, so
    // that the check below is about a hidden item and not a missing one.
    ASSERT_TRUE(subtitle);
    EXPECT_FALSE(subtitle->isVisible());
    // Outside text stays text: the markup is shown, not applied.
    const auto *title = both->findChild<QQuickItem *>(QStringLiteral("screenTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Улюблені <b>станції</b>"));
    // The text property returns the raw string in any format, so the check above would pass even
    // if the title were drawn in bold. Only the format shows that the tags stay visible.
    EXPECT_EQ(title->property("textFormat").toInt(), 0) << "Text.PlainText";
}

} // namespace
