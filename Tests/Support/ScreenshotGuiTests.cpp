// The screenshot helper on a real X server: what it grabs is what the window shows, text in
// Cyrillic and flag emoji has glyphs, and the pixel checks measure what they say.
#include "Support/Screenshot.h"

#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

// Tests the screenshot helpers against scenes whose colours, sizes and texts are known beforehand.
// Most cases load a small QML root into a ScreenshotView, take() a picture and then measure it,
// after skipping themselves when there is no X display. The last case paints a QImage by hand and
// checks the pixel arithmetic alone, without a window.
VELUMORA_USES_X_DISPLAY();

namespace {

TEST(Screenshot, RunsOnAnXDisplay)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // Another platform plugin, such as offscreen, would let the later cases draw without testing
    // the X display.
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

TEST(Screenshot, GrabsWhatTheWindowShowsAndWritesIt)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(200, 100));
    const auto loaded = view.load(QByteArrayLiteral(R"(
        import QtQuick
        Rectangle {
            color: "#2040c0"
            Rectangle { x: 0; y: 0; width: 100; height: 100; color: "#e02020" }
        }
    )"));
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("ScreenshotHelperCheck"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_EQ(shot->size(), QSize(200, 100));
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    // Both regions stay 10 pixels away from the edges and from the line at x = 100 where the
    // colours meet, so each mean covers one fill.
    EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(10, 10, 80, 80)), QColor("#e02020")), 3);
    EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(110, 10, 80, 80)), QColor("#2040c0")), 3);
    // The red child covers the left 100 of 200 columns over all 100 rows. The exact count of 10000
    // holds at a device pixel ratio of 1.
    EXPECT_EQ(Screenshot::countNear(*shot, QRect(0, 0, 200, 100), QColor("#e02020"), 3), 100 * 100);
    EXPECT_TRUE(QFile::exists(Screenshot::folder() + QStringLiteral("/ScreenshotHelperCheck.png")));
}

TEST(Screenshot, AWindowRootIsGrabbedItself)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(120, 80));
    // The QML gives no size, so the 120 by 80 checked below comes from the resize that
    // ScreenshotView does on a window root.
    const auto loaded = view.load(QByteArrayLiteral("import QtQuick\nWindow { color: \"#10a040\" }\n"));
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("ScreenshotHelperWindow"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_EQ(shot->size(), QSize(120, 80));
    // Blank is the expected answer here: the window is one fill, and the next check shows that it
    // is the right one.
    EXPECT_TRUE(Screenshot::isBlank(*shot));
    EXPECT_LT(Screenshot::distance(shot->pixelColor(60, 40), QColor("#10a040")), 3);
}

TEST(Screenshot, CyrillicTextAndFlagsHaveGlyphs)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(360, 120));
    // Both compared rows have 20 characters at the same pixel size, so if the Cyrillic glyphs were
    // all missing boxes the two widths would come out equal. The row of boxes starts at x = 400,
    // outside the 360 pixel window, and so does not add to the counted pixels.
    const auto loaded = view.load(QByteArray(R"(
        import QtQuick
        Rectangle {
            color: "white"
            property alias cyrillicWidth: cyrillic.contentWidth
            property alias boxesWidth: boxes.contentWidth
            Text { id: cyrillic; x: 10; y: 10; text: "Привіт, світе — Їжак"; font.pixelSize: 24; color: "black" }
            // Characters no installed font has, for comparison: a row of identical boxes.
            Text { id: boxes; x: 400; text: "\uE000\uE001\uE002\uE003\uE004\uE005\uE006\uE007\uE008\uE009\uE00A\uE00B\uE00C\uE00D\uE00E\uE00F\uE010\uE011\uE012\uE013"; font.pixelSize: 24 }
            Text { x: 10; y: 60; text: "🇺🇦 🇵🇱"; font.pixelSize: 40 }
        }
    )"));
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("ScreenshotHelperText"));
    ASSERT_TRUE(shot) << shot.error();
    // Glyphs of a real font differ in width; boxes of a missing glyph are all one width.
    const double cyrillic = view.root()->property("cyrillicWidth").toDouble();
    EXPECT_GT(cyrillic, 150);
    EXPECT_NE(cyrillic, view.root()->property("boxesWidth").toDouble());
    // The tolerance of 60 takes in dark grey edge pixels of smoothed text as well as pure black.
    EXPECT_GT(Screenshot::countNear(*shot, QRect(10, 10, 340, 30), Qt::black, 60), 150) << "the Cyrillic line is drawn";
    // The flags are in colour: blue and yellow pixels of the Ukrainian flag.
    EXPECT_GT(Screenshot::countNear(*shot, QRect(0, 55, 360, 60), QColor(0x00, 0x57, 0xb7), 90), 50);
    EXPECT_GT(Screenshot::countNear(*shot, QRect(0, 55, 360, 60), QColor(0xff, 0xd7, 0x00), 90), 50);
}

TEST(Screenshot, PixelChecks)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    EXPECT_TRUE(Screenshot::isBlank(image));
    EXPECT_TRUE(Screenshot::isBlank(QImage()));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixelColor(x, y, Qt::black);
    EXPECT_FALSE(Screenshot::isBlank(image));
    // Half the pixels are 255 and half are 0, so the mean is 127.5, which may round either way;
    // hence the margin of 1.
    const QColor mean = Screenshot::meanColor(image, QRect(0, 0, 10, 10));
    EXPECT_NEAR(mean.red(), 128, 1);
    // Columns 0 to 4 are black, so the clipped region, columns 5 to 9, is pure white.
    EXPECT_EQ(Screenshot::meanColor(image, QRect(5, 0, 50, 50)), QColor(Qt::white)) << "clipped to the picture";
    EXPECT_FALSE(Screenshot::meanColor(image, QRect(20, 20, 5, 5)).isValid());
    EXPECT_EQ(Screenshot::countNear(image, image.rect(), Qt::black, 1), 50);
    EXPECT_NEAR(Screenshot::distance(Qt::black, Qt::white), 441.67, 0.01);
}

} // namespace
