/*
 * Checks how light or dark and reduced motion are decided, and what palettes are made for each.
 * Most of it calls static functions that take their inputs as arguments, so tables of cases need
 * neither a desktop nor a window. The last test builds an object without a desktop source and
 * drives it through its setter. An empty optional stands for a desktop that gave no answer.
 */
#include "Velumora/Views/Appearance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Scheme = DesktopAppearance::ColorScheme;

TEST(Appearance, TheDesktopsChoiceWinsOverThePalette)
{
    // For a grey the lightness is its channel over 255, about 0.94 and 0.19 here, well to either
    // side of the limit of 0.5.
    const QColor lightWindow(0xef, 0xef, 0xef), darkWindow(0x30, 0x30, 0x30);
    const struct {
        std::optional<Scheme> desktop;
        QColor window;
        bool dark;
    } cases[] = {
        {Scheme::dark, lightWindow, true},
        {Scheme::light, darkWindow, false},
        {Scheme::noPreference, darkWindow, true},
        {Scheme::noPreference, lightWindow, false},
        {std::nullopt, darkWindow, true},
        {std::nullopt, lightWindow, false},
        // Lightness exactly in the middle counts as light.
        {std::nullopt, QColor::fromHslF(0.5, 0.2, 0.5), false},
        {std::nullopt, QColor::fromHslF(0.5, 0.2, 0.49), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Appearance::isDark(c.desktop, c.window), c.dark) << c.window.name().toStdString();
}

TEST(Appearance, ReduceMotionFollowsTheDesktopElseOurSetting)
{
    // The desktop's value tells whether animations are enabled, so it counts the other way round
    // from our own setting: false asks for less motion.
    EXPECT_TRUE(Appearance::reducesMotion(false, false));
    EXPECT_FALSE(Appearance::reducesMotion(true, true));
    EXPECT_TRUE(Appearance::reducesMotion(std::nullopt, true));
    EXPECT_FALSE(Appearance::reducesMotion(std::nullopt, false));
}

TEST(Appearance, PalettesOfEitherKindKeepTheAccent)
{
    QPalette from;
    // A colour set by hand, so that the last check can tell a kept accent from a default one.
    from.setColor(QPalette::Highlight, QColor(0x12, 0x80, 0xe0));
    for (bool dark : {true, false}) {
        const QPalette made = Appearance::palette(dark, from);
        EXPECT_EQ(made.color(QPalette::Window).lightnessF() < 0.5, dark);
        EXPECT_EQ(made.color(QPalette::WindowText).lightnessF() < 0.5, !dark) << "text stands out from the window";
        EXPECT_EQ(made.color(QPalette::Highlight), QColor(0x12, 0x80, 0xe0));
    }
}

// Every surface a control paints is of the palette's kind, and every text contrasts with the
// surface it is drawn on, in each colour group: a button face of the wrong kind draws dark labels
// on a dark face in the light appearance.
TEST(Appearance, PalettesPaintEverySurfaceOfTheirKind)
{
    const QPalette from;
    struct Pair {
        QPalette::ColorRole foreground;
        QPalette::ColorRole background;
    };
    // Button text is also paired with the Light and Midlight roles, which the made palette must
    // keep readable under it.
    const Pair pairs[] = {
        {QPalette::WindowText, QPalette::Window}, {QPalette::ButtonText, QPalette::Button},
        {QPalette::Text, QPalette::Base},         {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::ButtonText, QPalette::Light},  {QPalette::ButtonText, QPalette::Midlight},
        {QPalette::HighlightedText, QPalette::Highlight},
    };
    const QPalette::ColorRole surfaces[] = {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::Light,
                                            QPalette::Midlight, QPalette::Mid, QPalette::AlternateBase};
    for (bool dark : {false, true}) {
        const QPalette made = Appearance::palette(dark, from);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (QPalette::ColorRole surface : surfaces)
                EXPECT_EQ(made.color(group, surface).lightnessF() < 0.5, dark)
                    << (dark ? "dark" : "light") << " group " << group << " surface " << surface;
            for (const Pair &pair : pairs) {
                const double contrast = std::abs(made.color(group, pair.foreground).lightnessF() -
                                                 made.color(group, pair.background).lightnessF());
                // Contrast here is the difference in lightness on a scale of 0 to 1: text at 0.1
                // on a face at 0.6 gives 0.5 and passes. Disabled text may be fainter, so half the
                // distance is enough for it.
                EXPECT_GT(contrast, group == QPalette::Disabled ? 0.2 : 0.4)
                    << (dark ? "dark" : "light") << " group " << group << " text " << pair.foreground << " on " << pair.background;
            }
        }
        // Disabled text is fainter than enabled text.
        EXPECT_NE(made.color(QPalette::Disabled, QPalette::ButtonText), made.color(QPalette::Active, QPalette::ButtonText));
    }
}

TEST(Appearance, WithoutADesktopOurOwnSettingDecides)
{
    Appearance appearance(nullptr);
    EXPECT_FALSE(appearance.reduceMotion());
    int changes = 0;
    QObject::connect(&appearance, &Appearance::reduceMotionChanged, [&] { ++changes; });
    appearance.setOwnReduceMotion(true);
    EXPECT_TRUE(appearance.reduceMotion());
    // Setting the value it already has must not signal again, so the count stays at one.
    appearance.setOwnReduceMotion(true);
    EXPECT_EQ(changes, 1);
}

} // namespace
