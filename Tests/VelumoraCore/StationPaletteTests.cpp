#include "Support/QtPrinters.h"
#include "VelumoraCore/StationPalette.h"

#include <gtest/gtest.h>

namespace {

TEST(StationPalette, KnownIdentifiers)
{
    const struct {
        const char *id;
        double hue;
        double secondHue;
    } cases[] = {
        // FNV-1a of "abc" is 0xe71fa2190541574b: 291 mod 360, offset -52 degrees.
        {"abc", 291.0 / 360.0, 239.0 / 360.0},
        // The offset basis: 77 mod 360, offset +49 degrees.
        {"", 77.0 / 360.0, 126.0 / 360.0},
    };
    for (const auto &c : cases) {
        const StationPalette palette(QString::fromUtf8(c.id));
        EXPECT_DOUBLE_EQ(palette.hue, c.hue) << c.id;
        EXPECT_DOUBLE_EQ(palette.secondHue, c.secondHue) << c.id;
    }
}

TEST(StationPalette, StableAndWithinTheRules)
{
    const char *ids[] = {"hromadske", "own:0b7e2c1a-1111-2222-3333-444455556666", "rb:9617a958-0601-11e8-ae97-52543be04c81",
                         "url:stream.example/live", "Радіо Промінь", "🎷", "a", "b", "somafm-groove-salad"};
    for (const char *id : ids) {
        const StationPalette palette(QString::fromUtf8(id));
        EXPECT_EQ(palette, StationPalette(QString::fromUtf8(id)));
        EXPECT_GE(palette.hue, 0.0);
        EXPECT_LT(palette.hue, 1.0);
        EXPECT_GE(palette.secondHue, 0.0);
        EXPECT_LT(palette.secondHue, 1.0);
        // The two hues lie 25 to 70 whole degrees apart around the circle.
        double degrees = std::fmod((palette.secondHue - palette.hue) * 360.0 + 720.0, 360.0);
        if (degrees > 180.0)
            degrees = 360.0 - degrees;
        EXPECT_GE(degrees, 25.0 - 1e-9) << id;
        EXPECT_LE(degrees, 70.0 + 1e-9) << id;
        EXPECT_NEAR(degrees, std::round(degrees), 1e-9) << id;
    }
}

TEST(StationPalette, HashesBytesNotCanonicalText)
{
    // Precomposed é against e with a combining accent: equal for a reader, not for the palette.
    EXPECT_NE(StationPalette(QString::fromUtf8("caf\u00E9")), StationPalette(QString::fromUtf8("cafe\u0301")));
}

} // namespace
