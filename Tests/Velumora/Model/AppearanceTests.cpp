/*
 * Checks how dark mode and reduced motion are settled when the desktop may or may not state a
 * preference. The rule functions are called directly with plain values, with an empty optional
 * standing for a desktop that says nothing, so the fallback can be tested without one. The last
 * test instead builds an Appearance with no desktop and follows its own setting through to the
 * change signal.
 */
#include "Velumora/Model/Appearance.h"

#include <gtest/gtest.h>

namespace {

using Scheme = DesktopAppearance::ColorScheme;

TEST(Appearance, TheDesktopsChoiceWinsOverThePalette)
{
    // The first two rows pair each desktop choice with a window of the opposite lightness, so an
    // answer taken from the palette would fail there.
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
    // The two arguments have opposite senses: false from the desktop means motion is to be
    // reduced, while true in our own setting means the same.
    EXPECT_TRUE(Appearance::reducesMotion(false, false));
    EXPECT_FALSE(Appearance::reducesMotion(true, true));
    EXPECT_TRUE(Appearance::reducesMotion(std::nullopt, true));
    EXPECT_FALSE(Appearance::reducesMotion(std::nullopt, false));
}

TEST(Appearance, PalettesOfEitherKindKeepTheAccent)
{
    QPalette from;
    from.setColor(QPalette::Highlight, QColor(0x12, 0x80, 0xe0));
    for (bool dark : {true, false}) {
        const QPalette made = Appearance::palette(dark, from);
        EXPECT_EQ(made.color(QPalette::Window).lightnessF() < 0.5, dark);
        EXPECT_EQ(made.color(QPalette::WindowText).lightnessF() < 0.5, !dark) << "text stands out from the window";
        EXPECT_EQ(made.color(QPalette::Highlight), QColor(0x12, 0x80, 0xe0));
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
    // Writing the value already held must stay silent, so the count remains 1.
    appearance.setOwnReduceMotion(true);
    EXPECT_EQ(changes, 1);
}

} // namespace
