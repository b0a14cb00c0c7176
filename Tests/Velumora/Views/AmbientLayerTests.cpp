/*
 * Checks the two pools of colour drawn for a station, first as plain values worked out from its
 * palette and then through a layer object whose setters choose the pool and the appearance.
 */
#include "Velumora/Views/AmbientLayer.h"

#include <gtest/gtest.h>

namespace {

TEST(AmbientLayer, PoolsFromThePalettesTwoHues)
{
    const StationPalette palette(QStringLiteral("radio-roks"));
    for (bool dark : {false, true}) {
        const auto pools = AmbientLayer::pools(palette, dark);
        const double k = dark ? 0.24 : 0.2;
        EXPECT_DOUBLE_EQ(pools[0].opacity, k);
        // With k at 0.2 this is 0.16, and at 0.24 it is 0.192, the strengths the next test expects
        // of the second pool.
        EXPECT_DOUBLE_EQ(pools[1].opacity, 0.8 * k);
        EXPECT_EQ(pools[0].centre, QPointF(0.15, 0));
        EXPECT_EQ(pools[1].centre, QPointF(0.85, 0.05));
        EXPECT_DOUBLE_EQ(pools[0].reach, 0.6);
        EXPECT_DOUBLE_EQ(pools[1].reach, 0.5);
        // The tolerance of 0.003 is about one degree of hue: QColor stores its components as
        // integers, so an exact match can't be asked for.
        EXPECT_NEAR(pools[0].colour.hsvHueF(), palette.hue, 0.003);
        EXPECT_NEAR(pools[0].colour.hsvSaturationF(), 0.62, 0.003);
        EXPECT_NEAR(pools[0].colour.valueF(), 0.95, 0.003);
        EXPECT_NEAR(pools[1].colour.hsvHueF(), palette.secondHue, 0.003);
        EXPECT_NEAR(pools[1].colour.hsvSaturationF(), 0.8, 0.003);
        EXPECT_NEAR(pools[1].colour.valueF(), 0.55, 0.003);
    }
    EXPECT_DOUBLE_EQ(AmbientLayer::strength(true), 0.24);
    EXPECT_DOUBLE_EQ(AmbientLayer::strength(false), 0.2);
}

TEST(AmbientLayer, EachPoolHasItsColourAndStrength)
{
    AmbientLayer layer;
    EXPECT_EQ(layer.colorFor(QString()).alpha(), 0) << "no station, no colour";
    const auto pools = AmbientLayer::pools(StationPalette(QStringLiteral("a")), false);
    EXPECT_EQ(layer.colorFor(QStringLiteral("a")), pools[0].colour);
    EXPECT_DOUBLE_EQ(layer.strength(), 0.2);
    layer.setPool(1);
    EXPECT_EQ(layer.colorFor(QStringLiteral("a")), pools[1].colour);
    EXPECT_DOUBLE_EQ(layer.strength(), 0.16);
    layer.setDark(true);
    EXPECT_DOUBLE_EQ(layer.strength(), 0.192);
    // The pools are 0 and 1, so an index of 5 must leave the layer on a pool that exists.
    layer.setPool(5);
    EXPECT_EQ(layer.pool(), 1);
}

} // namespace
