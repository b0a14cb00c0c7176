// The large card's face: its opaque middle strip, its picture, and the item on a real X server.
#include "AppearanceTest.h"
#include "Support/PeerTools.h"
#include "Support/Screenshot.h"
#include "Velumora/Views/CardBackdrop.h"
#include "Velumora/Views/ViewSetup.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

VELUMORA_USES_X_DISPLAY();

namespace {

const CardBackdrop::Face face{QColor(200, 80, 40), QColor(60, 10, 90), 10, 0};

TEST(CardBackdrop, TheMiddleStripLiesWhollyInsideTheRoundedCorners)
{
    struct Case {
        const char *name;
        double height;
        double radius;
        double scale;
        CardBackdrop::Band band;
    };
    const Case cases[] = {
        {"the hero at one pixel a point", 225, 10, 1, {10, 215}},
        {"at a quarter more: whole pixels inside", 225, 10, 1.25, {13, 268}},
        {"double density", 225, 10, 2, {20, 430}},
        {"square corners: all of it", 100, 0, 1, {0, 100}},
        {"corners meeting: none", 20, 10, 1, {}},
        {"a radius beyond half the height counts as half", 20, 40, 1, {}},
        {"no height", 0, 10, 1, {}},
        {"no scale", 100, 10, 0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardBackdrop::band(c.height, c.radius, c.scale), c.band) << c.name;
}

TEST(CardBackdrop, PictureIsTheGradientInsideRoundedCorners)
{
    for (const double scale : {1.0, 2.0}) {
        const QImage picture = CardBackdrop::picture(QSizeF(300, 120), scale, face);
        ASSERT_EQ(picture.size(), QSize(int(300 * scale), int(120 * scale)));
        EXPECT_EQ(picture.devicePixelRatio(), scale);
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "outside the top-left corner, at " << scale;
        EXPECT_EQ(qAlpha(picture.pixel(picture.width() - 1, picture.height() - 1)), 0) << "outside the bottom-right corner";
        const CardBackdrop::Band band = CardBackdrop::band(120, face.radius, scale);
        for (const int y : {band.top, (band.top + band.bottom) / 2, band.bottom - 1})
            for (const int x : {0, picture.width() / 2, picture.width() - 1})
                EXPECT_EQ(qAlpha(picture.pixel(x, y)), 255) << x << "," << y << " in the middle strip, at " << scale;
        // From the first colour at the top-left to the second at the bottom-right.
        const QColor topLeft = picture.pixelColor(int(12 * scale), int(12 * scale));
        const QColor bottomRight = picture.pixelColor(picture.width() - int(12 * scale), picture.height() - int(12 * scale));
        EXPECT_LT(Screenshot::distance(topLeft, face.from), 20);
        EXPECT_LT(Screenshot::distance(bottomRight, face.to), 20);
    }
    EXPECT_TRUE(CardBackdrop::picture(QSizeF(0, 120), 1, face).isNull());
    EXPECT_TRUE(CardBackdrop::picture(QSizeF(300, 120), 0, face).isNull());
}

TEST(CardBackdrop, TheLightBrightensOnlyTheTopLeftCornerWithinItsReach)
{
    CardBackdrop::Face lit = face;
    lit.lightReach = 100;
    const QImage plain = CardBackdrop::picture(QSizeF(300, 120), 1, face);
    const QImage bright = CardBackdrop::picture(QSizeF(300, 120), 1, lit);
    EXPECT_GT(QColor(bright.pixel(15, 15)).lightness(), QColor(plain.pixel(15, 15)).lightness() + 20) << "near the corner";
    EXPECT_EQ(bright.pixel(200, 60), plain.pixel(200, 60)) << "beyond the reach";
    EXPECT_EQ(bright.pixel(60, 60), plain.pixel(60, 60)) << "past the triangle's long side";
    EXPECT_EQ(qAlpha(bright.pixel(0, 0)), 0) << "the light keeps the rounded corner";
}

TEST(CardBackdrop, OnlyOpaqueColoursMakeAnOpaqueMiddle)
{
    EXPECT_TRUE(CardBackdrop::opaqueMiddle(face));
    CardBackdrop::Face seeThrough = face;
    seeThrough.to.setAlpha(128);
    EXPECT_FALSE(CardBackdrop::opaqueMiddle(seeThrough));
}

using CardBackdropView = AppearanceTest;

const QByteArray backdropWindow = QByteArrayLiteral(R"(
import QtQuick
import Velumora

Rectangle {
    color: "#202020"
    CardBackdrop {
        objectName: "card"
        x: 140; y: 70; width: 360; height: 160
        radius: 10
        lightReach: 200
        from: "#c85028"
        to: "#3c0a5a"
    }
}
)");

TEST_F(CardBackdropView, ShowsItsFaceAndFollowsItsColours)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(520, 250));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(backdropWindow);
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("CardBackdrop"));
    ASSERT_TRUE(shot) << shot.error();
    const QColor page(0x20, 0x20, 0x20);
    EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(140, 70, 2, 2)), page), 12) << "the rounded corner shows the page";
    EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(480, 210, 6, 6)), QColor(0x3c, 0x0a, 0x5a)), 20);
    EXPECT_GT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(320, 150, 6, 6)), page), 40) << "the face in the middle strip";
    // A new colour draws the face again, where the card is and nowhere else.
    QObject *card = view.root()->findChild<QObject *>(QStringLiteral("card"));
    ASSERT_NE(card, nullptr);
    card->setProperty("to", QColor(Qt::green));
    card->setProperty("from", QColor(Qt::green));
    const auto green = view.take(QStringLiteral("CardBackdropGreen"));
    ASSERT_TRUE(green) << green.error();
    for (const QPoint at : {QPoint(420, 73), QPoint(320, 150), QPoint(470, 223)})
        EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*green, QRect(at, QSize(6, 6))), QColor(Qt::green)), 12)
            << at.x() << "," << at.y() << ": each strip";
    for (const QPoint at : {QPoint(10, 10), QPoint(100, 50), QPoint(10, 200)})
        EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*green, QRect(at, QSize(6, 6))), page), 12)
            << at.x() << "," << at.y() << ": the page beside the card";
}

} // namespace
