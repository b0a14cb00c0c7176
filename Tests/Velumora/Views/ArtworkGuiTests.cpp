// The station pictures and the screen header in a window: an artwork sheet of twelve stations at
// the sizes the interface uses, in the light and the dark appearance.
#include "Velumora/Model/Appearance.h"
#include "Velumora/Model/ArtworkImageProvider.h"
#include "Velumora/Model/ArtworkRenderer.h"
#include "Velumora/Model/ViewSetup.h"
#include "Support/Screenshot.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

VELUMORA_USES_X_DISPLAY();

namespace {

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

class ArtworkScreenshot : public testing::Test {
protected:
    void SetUp() override
    {
        m_appearance = std::make_unique<Appearance>(nullptr);
        Appearance::setInstance(m_appearance.get());
        m_palette = QGuiApplication::palette();
        // The user's own picture: a photo-like square of two colours.
        QImage photo(300, 200, QImage::Format_RGB32);
        photo.fill(QColor(0x2a, 0x6f, 0x4e));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 150; ++x)
                photo.setPixelColor(x, y, QColor(0xe8, 0xc3, 0x4a));
        m_picture = m_folder.filePath(QStringLiteral("Мій знімок.png"));
        ASSERT_TRUE(photo.save(m_picture));
    }
    void TearDown() override
    {
        QGuiApplication::setPalette(m_palette);
        Appearance::setInstance(nullptr);
    }

    std::unique_ptr<Appearance> m_appearance;
    QPalette m_palette;
    QTemporaryDir m_folder;
    QString m_picture;
};

TEST_F(ArtworkScreenshot, SheetOfTwelveStationsInBothAppearances)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    for (bool dark : {false, true}) {
        QGuiApplication::setPalette(Appearance::palette(dark, m_palette));
        ASSERT_EQ(m_appearance->dark(), dark);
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
        const QPointF origin = square->mapToScene(QPointF(0, 0));
        const QImage expected = ArtworkRenderer::generated(ArtworkRenderer::Tile{QStringLiteral("hit-fm"),
                                                                                 QStringLiteral("ХФ"),
                                                                                 QStringLiteral("pop")},
                                                           ArtworkRenderer::Frame{40, 0.0, 1});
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
    EXPECT_LT(Screenshot::distance(shot->pixelColor(85, 60), QColor(0x2a, 0x6f, 0x4e)), 4);
}

TEST_F(ArtworkScreenshot, TheEnginesProviderTakesTheOwnersLookups)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(120, 120));
    EXPECT_FALSE(ViewSetup::artwork(view.engine()));
    ViewSetup::prepare(view.engine());
    ArtworkImageProvider *provider = ViewSetup::artwork(view.engine());
    ASSERT_TRUE(provider);
    QImage logo(50, 50, QImage::Format_RGB32);
    logo.fill(QColor(0x20, 0x90, 0x30));
    provider->setLogoLookup([&logo](const QString &id) -> std::optional<ArtworkImageProvider::Logo> {
        if (id != u"with-logo")
            return std::nullopt;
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
    EXPECT_LT(Screenshot::distance(shot->pixelColor(60, 16), Qt::white), 4);
}

TEST_F(ArtworkScreenshot, HeaderShowsTheSubtitleOnlyWhenThereIsOne)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(520, 120));
    ViewSetup::prepare(view.engine());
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
    EXPECT_GT(both->height(), titleOnly->height() + 10);
    const auto *subtitle = titleOnly->findChild<QQuickItem *>(QStringLiteral("screenSubtitle"));
    ASSERT_TRUE(subtitle);
    EXPECT_FALSE(subtitle->isVisible());
    // Outside text stays text: the markup is shown, not applied.
    const auto *title = both->findChild<QQuickItem *>(QStringLiteral("screenTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Улюблені <b>станції</b>"));
    EXPECT_EQ(title->property("textFormat").toInt(), 0) << "Text.PlainText";
}

} // namespace
