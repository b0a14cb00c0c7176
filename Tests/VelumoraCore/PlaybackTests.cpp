#include "Support/QtPrinters.h"
#include "VelumoraCore/EqualizerPreset.h"
#include "VelumoraCore/SleepFade.h"
#include "VelumoraCore/StationStep.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using Gains = EqualizerPreset::Gains;

TEST(EqualizerPreset, BandsAndRange)
{
    EXPECT_EQ(EqualizerPreset::frequencies, (std::array<float, 10>{32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000}));
    EXPECT_EQ(EqualizerPreset::range.lowerBound, -12.0F);
    EXPECT_EQ(EqualizerPreset::range.upperBound, 12.0F);
}

TEST(EqualizerPreset, BuiltInPresetsInMenuOrder)
{
    const struct {
        const char *id;
        Gains gains;
    } expected[] = {
        {"flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"bass", {6, 5, 4, 2, 0, 0, 0, 0, 0, 0}},
        {"treble", {0, 0, 0, 0, 0, 1, 2, 4, 5, 6}},
        {"voice", {-4, -3, -1, 1, 3, 4, 3, 1, 0, -2}},
        {"rock", {5, 4, 2, 0, -1, -1, 1, 3, 4, 5}},
        {"pop", {-1, 0, 2, 3, 4, 3, 1, 0, -1, -1}},
        {"jazz", {3, 2, 1, 2, -1, -1, 0, 1, 2, 3}},
        {"electronic", {5, 4, 1, 0, -2, 1, 0, 1, 4, 5}},
        {"classical", {4, 3, 2, 1, -1, -1, 0, 2, 3, 4}},
        {"night", {6, 4, 2, 0, -1, -1, 0, 2, 3, 4}},
    };
    const QList<EqualizerPreset> &all = EqualizerPreset::all();
    ASSERT_EQ(all.size(), 10);
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id(), QString::fromUtf8(expected[i].id));
        EXPECT_EQ(all[i].gains(), expected[i].gains) << expected[i].id;
        EXPECT_EQ(all[i].isFlat(), i == 0) << expected[i].id;
        for (float gain : all[i].gains())
            EXPECT_TRUE(EqualizerPreset::range.contains(gain));
    }
    EXPECT_EQ(EqualizerPreset::flat(), all.front());
    EXPECT_TRUE(EqualizerPreset::flat().isFlat());
}

TEST(EqualizerPreset, LookUpIsExact)
{
    const struct {
        const char *id;
        std::optional<Gains> gains;
    } cases[] = {
        {"rock", Gains{5, 4, 2, 0, -1, -1, 1, 3, 4, 5}},
        {"night", Gains{6, 4, 2, 0, -1, -1, 0, 2, 3, 4}},
        {"Rock", std::nullopt},
        {"ROCK", std::nullopt},
        {" rock", std::nullopt},
        {"", std::nullopt},
        {"custom", std::nullopt},
    };
    for (const auto &c : cases) {
        auto preset = EqualizerPreset::preset(QString::fromUtf8(c.id));
        ASSERT_EQ(preset.has_value(), c.gains.has_value()) << c.id;
        if (preset) {
            EXPECT_EQ(preset->gains(), *c.gains) << c.id;
        }
    }
}

TEST(EqualizerPreset, GainsAreClampedToTheRange)
{
    const EqualizerPreset preset(QStringLiteral("custom"), {15, -20, 12, -12, 12.5F, -12.01F, 0.5F, 0, 100, -100});
    EXPECT_EQ(preset.gains(), (Gains{12, -12, 12, -12, 12, -12, 0.5F, 0, 12, -12}));
    EXPECT_FALSE(preset.isFlat());
    EXPECT_TRUE(EqualizerPreset(QStringLiteral("zero"), Gains{}).isFlat());
    EXPECT_FALSE(EqualizerPreset(QStringLiteral("tiny"), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0.01F}).isFlat());
}

TEST(EqualizerPreset, FromListNeedsExactlyTenGains)
{
    EXPECT_FALSE(EqualizerPreset::fromList(QStringLiteral("x"), {}).has_value());
    EXPECT_FALSE(EqualizerPreset::fromList(QStringLiteral("x"), QList<float>(9, 1.0F)).has_value());
    EXPECT_FALSE(EqualizerPreset::fromList(QStringLiteral("x"), QList<float>(11, 1.0F)).has_value());
    auto preset = EqualizerPreset::fromList(QStringLiteral("x"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 30});
    ASSERT_TRUE(preset.has_value());
    EXPECT_EQ(preset->gainList(), (QList<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 12}));
}

TEST(EqualizerPreset, EqualityAndHashCoverIdentifierAndGains)
{
    const EqualizerPreset rock = *EqualizerPreset::preset(QStringLiteral("rock"));
    const EqualizerPreset renamed(QStringLiteral("mine"), rock.gains());
    const EqualizerPreset retuned(QStringLiteral("rock"), {5, 4, 2, 0, -1, -1, 1, 3, 4, 4});
    EXPECT_NE(rock, renamed);
    EXPECT_NE(rock, retuned);
    EXPECT_EQ(rock, EqualizerPreset(QStringLiteral("rock"), rock.gains()));
    EXPECT_EQ(qHash(rock, 3), qHash(EqualizerPreset(QStringLiteral("rock"), rock.gains()), 3));
    EXPECT_EQ((QSet<EqualizerPreset>{rock, renamed, retuned, rock}).size(), 3);
}

TEST(StationStep, Neighbour)
{
    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const QStringList twice{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")};
    const QStringList one{QStringLiteral("a")};
    const struct {
        const char *what;
        std::optional<QString> current;
        QStringList ids;
        bool forward;
        std::optional<QString> expected;
    } cases[] = {
        {"empty list", QStringLiteral("a"), {}, true, std::nullopt},
        {"empty list, no current", std::nullopt, {}, false, std::nullopt},
        {"next", QStringLiteral("a"), abc, true, QStringLiteral("b")},
        {"previous", QStringLiteral("b"), abc, false, QStringLiteral("a")},
        {"wraps forward", QStringLiteral("c"), abc, true, QStringLiteral("a")},
        {"wraps backward", QStringLiteral("a"), abc, false, QStringLiteral("c")},
        {"no current", std::nullopt, abc, true, QStringLiteral("a")},
        {"no current, backward", std::nullopt, abc, false, QStringLiteral("a")},
        {"not in list, backward", QStringLiteral("z"), abc, false, QStringLiteral("a")},
        {"case counts", QStringLiteral("B"), abc, true, QStringLiteral("a")},
        {"one station", QStringLiteral("a"), one, true, QStringLiteral("a")},
        {"one station, backward", QStringLiteral("a"), one, false, QStringLiteral("a")},
        {"listed twice steps from the first", QStringLiteral("a"), twice, true, QStringLiteral("b")},
        {"listed twice, backward", QStringLiteral("a"), twice, false, QStringLiteral("c")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StationStep::neighbour(c.current, c.ids, c.forward), c.expected) << c.what;
}

TEST(SleepFade, FactorIsTheSquareOfTheRemainingFraction)
{
    const struct {
        double remaining;
        double fade;
        float factor;
    } cases[] = {
        {30, 20, 1.0F},
        {20, 20, 1.0F},
        {10, 20, 0.25F},
        {5, 20, 0.0625F},
        {19.999, 20, static_cast<float>(19.999 / 20) * static_cast<float>(19.999 / 20)},
        {0.001, 20, static_cast<float>(0.001 / 20) * static_cast<float>(0.001 / 20)},
        {0, 20, 0.0F},
        {-3, 20, 0.0F},
        {5, 0, 1.0F},
        {0, 0, 1.0F},
        {-0.5, 0, 0.0F},
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(SleepFade::factor(c.remaining, c.fade), c.factor) << c.remaining << " of " << c.fade;
}

TEST(SleepFade, NeverRisesAsTheEndComesNearer)
{
    float previous = 1.0F;
    for (double remaining = 25; remaining >= -1; remaining -= 0.125) {
        const float factor = SleepFade::factor(remaining, 20);
        EXPECT_LE(factor, previous) << remaining;
        EXPECT_GE(factor, 0.0F);
        previous = factor;
    }
    EXPECT_EQ(previous, 0.0F);
}

} // namespace
