/*
 * Checks how StationFilter picks stations by country, genre and minimum bitrate, and how it
 * derives from a list the choices that go with it. Many cases run over the fixed list from
 * screen(), and ids() reduces the answers to identifiers in their original order, so repeats and
 * order are compared too. The later tests cover bitrate steps and the equality and hashing that a
 * QSet relies on.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/StationFilter.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

Station station(const char *id, std::optional<QString> country, QStringList tags, std::optional<qint64> bitrate)
{
    Station s{QString::fromUtf8(id), QStringLiteral("Name"), {}};
    s.countryCode = std::move(country);
    s.tags = std::move(tags);
    s.bitrate = bitrate;
    return s;
}

QStringList ids(const QList<Station> &stations)
{
    QStringList result;
    for (const Station &s : stations)
        result.append(s.id);
    return result;
}

// "a" is listed twice, "b" has no known bitrate and "e" has neither country nor tags, so repeats
// and gaps reach the filter. The list is built once and shared, so a test that needs another order
// works on a copy.
const QList<Station> &screen()
{
    static const QList<Station> stations{
        station("a", QStringLiteral("UA"), {"rock", "indie"}, 128),
        station("b", QStringLiteral("UA"), {"pop"}, std::nullopt),
        station("c", QStringLiteral("PL"), {"rock"}, 320),
        station("d", QStringLiteral("DE"), {"jazz", "rock"}, 64),
        station("e", std::nullopt, {}, 256),
        station("a", QStringLiteral("UA"), {"rock", "indie"}, 128),
    };
    return stations;
}

TEST(StationFilter, KeepsTheStationsEveryCriterionAllows)
{
    // Each filter gives country, genre and minimum bitrate in that order. The minimum is
    // inclusive: 128 keeps "a" (128), "c" (320) and "e" (256), and drops "d" (64) and "b", whose
    // bitrate is unknown.
    const struct {
        const char *what;
        StationFilter filter;
        QStringList expected;
    } cases[] = {
        {"inactive: the very list", {}, {"a", "b", "c", "d", "e", "a"}},
        {"country", {QStringLiteral("UA"), std::nullopt, std::nullopt}, {"a", "b", "a"}},
        {"country compared exactly", {QStringLiteral("ua"), std::nullopt, std::nullopt}, {}},
        {"genre", {std::nullopt, QStringLiteral("rock"), std::nullopt}, {"a", "c", "d", "a"}},
        {"genre compared exactly", {std::nullopt, QStringLiteral("Rock"), std::nullopt}, {}},
        {"minimum 0 keeps all", {std::nullopt, std::nullopt, 0}, {"a", "b", "c", "d", "e", "a"}},
        {"minimum 128 drops the unknown", {std::nullopt, std::nullopt, 128}, {"a", "c", "e", "a"}},
        {"minimum 321", {std::nullopt, std::nullopt, 321}, {}},
        {"all three", {QStringLiteral("UA"), QStringLiteral("indie"), 128}, {"a", "a"}},
        {"all three, none left", {QStringLiteral("PL"), QStringLiteral("indie"), 128}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids(c.filter.apply(screen())), c.expected) << c.what;
    // A criterion counts as active once it holds a value, even a minimum of 0, which still lets a
    // station of unknown bitrate through.
    EXPECT_FALSE(StationFilter().isActive());
    EXPECT_TRUE((StationFilter{std::nullopt, std::nullopt, 0}).isActive());
    EXPECT_TRUE((StationFilter{QString(), std::nullopt, std::nullopt}).isActive());
    EXPECT_TRUE((StationFilter{std::nullopt, std::nullopt, 0}).matches(station("x", std::nullopt, {}, std::nullopt)));
}

TEST(StationFilter, RankedChoices)
{
    // The most frequent come first and ties go alphabetically: UA counts 3, DE and PL 1 each; rock
    // counts 4, indie 2, jazz and pop 1 each.
    EXPECT_EQ(StationFilter::countries(screen()), (QStringList{"UA", "DE", "PL"}));
    EXPECT_EQ(StationFilter::genres(screen()), (QStringList{"rock", "indie", "jazz", "pop"}));
    // Ties must not be settled by the order of the input.
    QList<Station> reversed = screen();
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(StationFilter::countries(reversed), StationFilter::countries(screen()));
    EXPECT_EQ(StationFilter::genres(reversed), StationFilter::genres(screen()));
    EXPECT_TRUE(StationFilter::genres({station("x", QStringLiteral("UA"), {}, 1)}).isEmpty());
    EXPECT_TRUE(StationFilter::countries({}).isEmpty());
    // A station listing a tag twice counts twice.
    EXPECT_EQ(StationFilter::genres({station("x", std::nullopt, {"b", "a", "b"}, 1), station("y", std::nullopt, {"a"}, 1),
                                     station("z", std::nullopt, {"c", "c", "c"}, 1)}),
              (QStringList{"c", "a", "b"}));
}

TEST(StationFilter, BitrateStepsThatNarrowTheList)
{
    auto at = [](std::initializer_list<std::optional<qint64>> bitrates) {
        QList<Station> stations;
        for (const auto &bitrate : bitrates)
            stations.append(station("s", std::nullopt, {}, bitrate));
        return stations;
    };
    const QList<qint64> bar{128, 256};
    // A step stays only if it drops at least one station and leaves at least one. With 64 and 128,
    // step 128 drops the first and keeps the second, while 256 would leave none.
    const struct {
        const char *what;
        QList<Station> stations;
        QList<qint64> steps;
        QList<qint64> expected;
    } cases[] = {
        {"64 and 128", at({64, 128}), bar, {128}},
        {"all 320", at({320, 320}), bar, {}},
        {"empty", {}, bar, {}},
        {"unknown counts as 0", at({std::nullopt, 256}), bar, {128, 256}},
        {"order of the steps kept", at({64, 128, 320}), {256, 128}, {256, 128}},
        {"one station never narrows", at({128}), bar, {}},
        {"all below", at({32, 64}), bar, {}},
        {"step 0 keeps all", at({0, 64}), {0, 64}, {64}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StationFilter::bitrateSteps(c.stations, c.steps), c.expected) << c.what;
}

TEST(StationFilter, EqualityAndHashing)
{
    const StationFilter a{QStringLiteral("UA"), std::nullopt, 128};
    const StationFilter b{QStringLiteral("UA"), std::nullopt, 128};
    // An optional holding a null QString is not an empty optional, so c stays apart from a and b
    // in the set below.
    const StationFilter c{QStringLiteral("UA"), QString(), 128};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(qHash(a, 1), qHash(b, 1));
    EXPECT_EQ((QSet<StationFilter>{a, b, c, StationFilter()}).size(), 3);
}

} // namespace
