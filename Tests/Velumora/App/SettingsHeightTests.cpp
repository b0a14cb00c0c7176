// The Settings window's height rule as a table, and its six tabs.
#include "Platform/Symbol.h"
#include "Velumora/App/Shell/SettingsHeight.h"
#include "Velumora/App/Shell/SettingsTab.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(SettingsHeight, ReportsAreRoundedUpAndOnlyHeightsAboveZeroCount)
{
    const struct {
        double reported;
        std::optional<int> stored;
    } cases[] = {
        {300.2, 301}, {300.0, 300}, {0.01, 1}, {0.0, std::nullopt}, {-4.0, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt}, {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    // Both sides are optionals, so a row with nullopt passes only when nothing is stored; a stored
    // 0 would fail it.
    for (const auto &c : cases)
        EXPECT_EQ(SettingsHeight::stored(c.reported), c.stored) << c.reported;
}

TEST(SettingsHeight, TheContentTakesTheHeightWithinTheScreenKeepingItsTopEdge)
{
    const QRect screen(0, 0, 1920, 1080);
    const struct {
        const char *name;
        int height;
        // Fractional, because the half-pixel rows depend on it: 259.5 against 260 differs by 0.5
        // and is left alone, 259.4 differs by 0.6 and is fitted.
        QRectF content;
        // Height the window's frame takes from the screen: 1080 less 80 leaves at most 1000 for
        // the content.
        int frame;
        QRect available;
        // No value means the content needs no new geometry.
        std::optional<QRect> fitted;
    } cases[] = {
        {"grows downwards", 480, QRectF(100, 200, 620, 260), 80, screen, QRect(100, 200, 620, 480)},
        {"shrinks upwards", 120, QRectF(100, 200, 620, 260), 80, screen, QRect(100, 200, 620, 120)},
        {"no change", 260, QRectF(100, 200, 620, 260), 80, screen, std::nullopt},
        {"half a pixel is no change", 260, QRectF(100, 200, 620, 259.5), 80, screen, std::nullopt},
        {"more than half a pixel is", 260, QRectF(100, 200, 620, 259.4), 80, screen, QRect(100, 200, 620, 260)},
        {"at most the screen less the frame", 5000, QRectF(100, 200, 620, 260), 80, screen, QRect(100, 80, 620, 1000)},
        {"moved up onto the bottom", 600, QRectF(100, 700, 620, 260), 80, screen, QRect(100, 480, 620, 600)},
        {"a screen with a panel", 900, QRectF(0, 300, 620, 260), 60, QRect(0, 32, 1920, 1048), QRect(0, 180, 620, 900)},
        {"no screen is 1440 by 900", 2000, QRectF(10, 100, 620, 260), 50, QRect(), QRect(10, 50, 620, 850)},
    };
    // The top edge moves only when the bottom would pass the screen's. In the panel row the screen
    // ends at 32 + 1048 = 1080, and 300 + 900 = 1200 is past it, so the top becomes 1080 - 900 =
    // 180.
    for (const auto &c : cases) {
        const auto fit = SettingsHeight::fit(c.height, c.content, c.frame, c.available);
        if (c.fitted) {
            // Stops the test before an empty result is dereferenced below.
            ASSERT_TRUE(fit) << c.name;
            EXPECT_EQ(fit->content, *c.fitted) << c.name;
        } else {
            EXPECT_FALSE(fit) << c.name;
        }
    }
}

TEST(SettingsTab, SixTabsInOrderWithTitlesAndSymbolsOfTheTable)
{
    const QStringList keys{QStringLiteral("general"), QStringLiteral("sound"), QStringLiteral("keys"),
                           QStringLiteral("recording"), QStringLiteral("tracks"), QStringLiteral("permissions")};
    // Ukrainian titles, so the test holds only while title() answers in that language.
    const QStringList titles{QStringLiteral("Загальні"), QStringLiteral("Звук"), QStringLiteral("Клавіші"),
                             QStringLiteral("Запис"), QStringLiteral("Треки"), QStringLiteral("Дозволи")};
    ASSERT_EQ(SettingsTabs::count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(SettingsTabs::key(i), keys.at(i));
        EXPECT_EQ(SettingsTabs::title(i), titles.at(i));
        // The key leads back to the index it came from.
        EXPECT_EQ(SettingsTabs::indexOf(keys.at(i)), i);
        EXPECT_TRUE(Symbol::contains(SettingsTabs::symbol(i))) << SettingsTabs::symbol(i).toStdString();
    }
    // Keys match by exact case: "general" is tab 0, "General" is unknown and gives -1, as a null
    // string does.
    EXPECT_EQ(SettingsTabs::indexOf(QStringLiteral("General")), -1);
    EXPECT_EQ(SettingsTabs::indexOf(QString()), -1);
    // Index 6 is one past the last tab and gives an empty title.
    EXPECT_TRUE(SettingsTabs::title(6).isEmpty());
}

} // namespace
