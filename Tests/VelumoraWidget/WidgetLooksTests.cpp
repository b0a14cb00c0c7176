#include "Support/QtPrinters.h"
#include "VelumoraWidget/Views/WidgetLooks.h"

#include <gtest/gtest.h>

namespace {

using State = WidgetSnapshot::State;
using Item = WidgetSnapshot::Item;

WidgetSnapshot snapshot(const char *station, State state, const char *title = nullptr, const char *artist = nullptr)
{
    WidgetSnapshot s;
    s.appRunning = true;
    s.state = state;
    if (station)
        s.station = Item{"id", QString::fromUtf8(station), std::nullopt};
    if (title)
        s.title = QString::fromUtf8(title);
    if (artist)
        s.artist = QString::fromUtf8(artist);
    return s;
}

TEST(WidgetLooks, TheThreeLinesOfWhatPlays)
{
    struct Case {
        const char *label;
        WidgetSnapshot snapshot;
        const char *status;
        const char *title;
        const char *subtitle; // nullptr: no third line
    };
    const Case cases[] = {
        {"nothing known", WidgetSnapshot{}, "Velumora", "Нічого не грає", "Виберіть станцію"},
        {"no station whatever the state says", snapshot(nullptr, State::playing, "Song", "Band"), "Velumora",
         "Нічого не грає", "Виберіть станцію"},
        {"the program's last word", snapshot("Kyiv FM", State::stopped), "Пауза", "Kyiv FM", nullptr},
        {"paused", snapshot("Kyiv FM", State::paused, "Song"), "Пауза", "Song", "Kyiv FM"},
        {"playing without artist", snapshot("Kyiv FM", State::playing, "Song"), "Зараз в ефірі", "Song", "Kyiv FM"},
        {"playing with artist", snapshot("Kyiv FM", State::playing, "Song", "Band"), "Зараз в ефірі", "Song",
         "Band · Kyiv FM"},
        {"connecting keeps the track", snapshot("Kyiv FM", State::connecting, "Song"), "Підключення…", "Song", "Kyiv FM"},
        {"failed", snapshot("Kyiv FM", State::failed), "Станція не відповідає", "Kyiv FM", nullptr},
        {"an artist without a title is not shown", snapshot("Kyiv FM", State::playing, nullptr, "Band"), "Зараз в ефірі",
         "Kyiv FM", nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WidgetLooks::status(c.snapshot), QString::fromUtf8(c.status)) << c.label;
        EXPECT_EQ(WidgetLooks::title(c.snapshot), QString::fromUtf8(c.title)) << c.label;
        const std::optional<QString> subtitle = c.subtitle ? std::optional(QString::fromUtf8(c.subtitle)) : std::nullopt;
        EXPECT_EQ(WidgetLooks::subtitle(c.snapshot), subtitle) << c.label;
    }
}

TEST(WidgetLooks, SizesCornersAndHeaders)
{
    const std::pair<double, double> radii[] = {{23.9, 4}, {24, 6}, {39.9, 6}, {40, 10}, {50, 10}, {76, 10}, {10, 4}};
    for (const auto &[size, radius] : radii)
        EXPECT_EQ(WidgetLooks::artworkCornerRadius(size), radius) << size;
    const std::pair<double, double> subtitles[] = {{14, 11}, {17, 14}, {12, 11}};
    for (const auto &[title, subtitle] : subtitles)
        EXPECT_EQ(WidgetLooks::subtitleSize(title), subtitle) << title;
    WidgetSnapshot favourites;
    favourites.stationsAreFavorites = true;
    EXPECT_EQ(WidgetLooks::header(favourites), QStringLiteral("Улюблені"));
    EXPECT_EQ(WidgetLooks::header(WidgetSnapshot{}), QStringLiteral("Рекомендуємо"));
    EXPECT_EQ(WidgetLooks::noStations(), QStringLiteral("Тут з\u2019являться станції, позначені зірочкою."));
}

TEST(WidgetLooks, TheGeneratedTilesLetter)
{
    const std::pair<const char *, const char *> names[] = {
        {"radio", "R"}, {"9 FM", "9"}, {"", ""}, {"e\u0301te", "E\u0301"}, {"ґвара", "Ґ"}, {"🎵 Tunes", "🎵"},
    };
    for (const auto &[name, initial] : names)
        EXPECT_EQ(WidgetLooks::initial(QString::fromUtf8(name)), QString::fromUtf8(initial)) << name;
}

TEST(WidgetLooks, ColoursComeFromTheStationAloneOrAreFixed)
{
    const auto first = WidgetLooks::backgroundColors(Item{"abc", "One", std::nullopt});
    const auto again = WidgetLooks::backgroundColors(Item{"abc", "Another name", QStringLiteral("s-0000000000000000.png")});
    EXPECT_EQ(first, again);
    EXPECT_NE(first, WidgetLooks::backgroundColors(Item{"abd", "One", std::nullopt}));
    const auto fixed = WidgetLooks::backgroundColors(std::nullopt);
    EXPECT_EQ(fixed.first, QColor::fromHsvF(0.62f, 0.55f, 0.42f));
    EXPECT_EQ(fixed.second, QColor::fromHsvF(0.72f, 0.6f, 0.2f));
    EXPECT_EQ(WidgetLooks::tileColors(QStringLiteral("abc")), WidgetLooks::tileColors(QStringLiteral("abc")));
    EXPECT_GT(first.first.valueF(), first.second.valueF());
}

TEST(WidgetLooks, WhatTheButtonsRead)
{
    const std::pair<State, const char *> labels[] = {{State::playing, "Пауза"}, {State::connecting, "Пауза"},
                                                     {State::paused, "Слухати"}, {State::stopped, "Слухати"},
                                                     {State::failed, "Слухати"}};
    for (const auto &[state, label] : labels)
        EXPECT_EQ(WidgetLooks::playLabel(state), QString::fromUtf8(label));
    EXPECT_EQ(WidgetLooks::stationLabel(QStringLiteral("Jazz")), QStringLiteral("Слухати Jazz"));
    EXPECT_EQ(WidgetLooks::stepLabel(true), QStringLiteral("Наступна станція"));
    EXPECT_EQ(WidgetLooks::stepLabel(false), QStringLiteral("Попередня станція"));
}

} // namespace

#include "VelumoraCore/Localization.h"

namespace {

TEST(WidgetLooks, EveryTextHasItsEnglishForm)
{
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    EXPECT_EQ(WidgetLooks::status(snapshot("Kyiv FM", State::playing)), QStringLiteral("On air now"));
    EXPECT_EQ(WidgetLooks::title(WidgetSnapshot{}), QStringLiteral("Nothing is playing"));
    EXPECT_EQ(WidgetLooks::noStations(), QStringLiteral("Stations you star will appear here."));
    EXPECT_EQ(WidgetLooks::header(WidgetSnapshot{}), QStringLiteral("Recommended"));
    Localization::install(QStringLiteral("uk"));
}

} // namespace
