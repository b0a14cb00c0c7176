// The adaptive grids' geometry as a table: the columns that fit, the card width, and margins that
// let a GridView (which lays out whole cells, each card with the gap after it) show every column.
#include "Velumora/Views/AdaptiveGrid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Case {
    const char *name;
    AdaptiveGrid::Input input;
    int columns;
    double itemWidth;
    double leftMargin;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class AdaptiveGridLayout : public testing::TestWithParam<Case> {};

TEST_P(AdaptiveGridLayout, FitsTheColumnsAndTheViewShowsThemAll)
{
    const Case &c = GetParam();
    const AdaptiveGrid::Layout layout = AdaptiveGrid::lay(c.input);
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_NEAR(layout.itemWidth, c.itemWidth, 0.01);
    EXPECT_NEAR(layout.leftMargin, c.leftMargin, 0.01);
    EXPECT_NEAR(layout.cellWidth, layout.itemWidth + c.input.gap, 0.01);
    // The view's room holds exactly the columns, as a GridView counts them.
    const double room = c.input.width - layout.leftMargin - layout.rightMargin;
    EXPECT_EQ(std::max(1, int(std::floor(room / layout.cellWidth))), c.columns) << "room " << room;
    // The cards end inside the page padding; centred ones leave the same room on both sides.
    const double cardsEnd = layout.leftMargin + c.columns * layout.itemWidth + (c.columns - 1) * c.input.gap;
    if (c.input.width > 2 * c.input.padding) {
        EXPECT_LE(cardsEnd, c.input.width - c.input.padding + 0.01);
        if (c.input.centred) {
            EXPECT_NEAR(layout.leftMargin, c.input.width - cardsEnd, 0.01);
        }
    }
}

// Station cards 156…176 wide with 22 between them, genre tiles 170…240 with 14, country cards
// 200…280 with 12, each in a page padded 28 on both sides.
INSTANTIATE_TEST_SUITE_P(
    Grids, AdaptiveGridLayout,
    testing::Values(
        // 946 wide (a 1180 window): 890 of content fits five cards of 160.4 and four gaps.
        Case{"StationsAt946", {946, 28, 156, 176, 22, false}, 5, 160.4, 28},
        // Exactly five at their smallest: 5 * 156 + 4 * 22.
        Case{"StationsJustFittingFive", {868 + 56, 28, 156, 176, 22, false}, 5, 156, 28},
        Case{"StationsOnePointShortOfFive", {867 + 56, 28, 156, 176, 22, false}, 4, 176, 28},
        Case{"StationsWide", {1500, 28, 156, 176, 22, false}, 8, (1444 - 154) / 8.0, 28},
        Case{"StationsNarrowerThanOneCard", {150, 28, 156, 176, 22, false}, 1, 94, 28},
        Case{"NoWidth", {0, 28, 156, 176, 22, false}, 1, 0, 28},
        Case{"GenresAt946", {946, 28, 170, 240, 14, true}, 4, (890 - 42) / 4.0, 28},
        Case{"GenresWide", {1600, 28, 170, 240, 14, true}, 8, (1544 - 98) / 8.0, 28},
        // One tile at its largest, centred in 300: 30 on either side.
        Case{"GenresCentredAtTheirLargest", {356, 28, 170, 240, 14, true}, 1, 240, 58},
        Case{"CountriesAt946", {946, 28, 200, 280, 12, true}, 4, (890 - 36) / 4.0, 28},
        Case{"CountriesWide", {1500, 28, 200, 280, 12, true}, 6, (1444 - 60) / 6.0, 28},
        Case{"CountriesCentredAtTheirLargest", {356, 28, 200, 280, 12, true}, 1, 280, 38},
        // Without padding (the home screen's tiles sit in a padded column of their own).
        Case{"TilesWithoutPadding", {890, 0, 170, 240, 14, false}, 4, (890 - 42) / 4.0, 0}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(AdaptiveGrid, TellsItsViewWhenTheWidthChanges)
{
    AdaptiveGrid grid;
    grid.setPadding(28);
    grid.setMinimum(156);
    grid.setMaximum(176);
    grid.setGap(22);
    int changes = 0;
    QObject::connect(&grid, &AdaptiveGrid::changed, [&] { ++changes; });
    grid.setWidth(946);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid.columns(), 5);
    grid.setWidth(946);
    EXPECT_EQ(changes, 1) << "the same width changes nothing";
    grid.setWidth(700);
    EXPECT_EQ(grid.columns(), 3);
}

} // namespace
