#include "Support/QtPrinters.h"
#include "VelumoraCore/TrackInfo.h"

#include <gtest/gtest.h>

#include <QSet>

#include <string>

void PrintTo(const TrackInfo &track, std::ostream *out)
{
    *out << "TrackInfo(" << (track.artist ? '"' + track.artist->toStdString() + '"' : std::string("no artist")) << ", \""
         << track.title.toStdString() << "\")";
}

namespace {

struct TitleCase {
    const char *name;
    QString streamTitle;
    std::optional<QString> stationName;
    std::optional<TrackInfo> track;
};

std::ostream &operator<<(std::ostream &out, const TitleCase &c)
{
    return out << c.name;
}

const QString kyiv = QStringLiteral("Радіо Київ");

TrackInfo both(const char *artist, const char *title)
{
    return TrackInfo{QString::fromUtf8(artist), QString::fromUtf8(title)};
}

TrackInfo titleOnly(const char *title)
{
    return TrackInfo{std::nullopt, QString::fromUtf8(title)};
}

class TrackInfoFromStreamTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(TrackInfoFromStreamTitle, SplitsArtistAndTitle)
{
    const TitleCase &c = GetParam();
    EXPECT_EQ(TrackInfo::fromStreamTitle(c.streamTitle, c.stationName), c.track);
}

INSTANTIATE_TEST_SUITE_P(Table, TrackInfoFromStreamTitle, testing::Values(
    TitleCase{"Hyphen", QStringLiteral("Океан Ельзи - Обійми"), kyiv, both("Океан Ельзи", "Обійми")},
    TitleCase{"EnDash", QStringLiteral("Artist \u2013 Title"), std::nullopt, both("Artist", "Title")},
    TitleCase{"EmDash", QStringLiteral("Artist \u2014 Title"), std::nullopt, both("Artist", "Title")},
    TitleCase{"FirstHyphenSplits", QStringLiteral("A - B - C"), std::nullopt, both("A", "B - C")},
    TitleCase{"HyphenBeforeEmDashWherever", QStringLiteral("A \u2014 B - C"), std::nullopt, both("A \u2014 B", "C")},
    TitleCase{"HyphenWithoutBlanks", QStringLiteral("Jay-Z"), std::nullopt, titleOnly("Jay-Z")},
    TitleCase{"HyphenBlankOnOneSide", QStringLiteral("Artist -Title"), std::nullopt, titleOnly("Artist -Title")},
    TitleCase{"PartsTrimmedOfBlanks", QStringLiteral("Artist \t -  Title"), std::nullopt, both("Artist", "Title")},
    // The outer trim leaves "- Title", which holds no hyphen separator; the en dash splits.
    TitleCase{"LeadingDashIsNoSeparator", QStringLiteral(" - Title \u2013 More"), std::nullopt, both("- Title", "More")},
    TitleCase{"HyphenSplitKeepsALaterDash", QStringLiteral("x - \t\u2013 y"), std::nullopt, both("x", "\u2013 y")},
    TitleCase{"SurroundingWhiteSpaceAndZeros", QStringLiteral("\n  A - B \r\n\u0000"), std::nullopt, both("A", "B")},
    TitleCase{"ZerosInside", QStringLiteral("A\u0000B - C"), std::nullopt, both("AB", "C")},
    TitleCase{"NoSeparator", QStringLiteral("Morning Show"), std::nullopt, titleOnly("Morning Show")},
    TitleCase{"OnlyBlanksBreaksAndZeros", QStringLiteral(" \n\t\u0000 \r\n"), std::nullopt, std::nullopt},
    TitleCase{"Empty", QString(), std::nullopt, std::nullopt},
    TitleCase{"SingleHyphen", QStringLiteral(" - "), std::nullopt, std::nullopt},
    TitleCase{"StationNameInOtherCase", QStringLiteral("радіо КИЇВ"), kyiv, std::nullopt},
    TitleCase{"StationNameWithTrailingSpace", QStringLiteral("Радіо Київ "), kyiv, std::nullopt},
    TitleCase{"StationNameWithoutAccents", QStringLiteral("Cafe Radio"), QStringLiteral("Café Radio"), std::nullopt},
    TitleCase{"StationNameWithAccentsAdded", QStringLiteral("Café Radio"), QStringLiteral("Cafe Radio"), std::nullopt},
    TitleCase{"StationNameInFullWidth", QStringLiteral("ＲＡＤＩＯ"), QStringLiteral("radio"), std::nullopt},
    TitleCase{"StationNameWithoutStation", QStringLiteral("Радіо Київ"), std::nullopt, titleOnly("Радіо Київ")},
    TitleCase{"OtherThanStationName", QStringLiteral("Радіо Київ - Новини"), kyiv, both("Радіо Київ", "Новини")}),
    [](const testing::TestParamInfo<TitleCase> &info) { return std::string(info.param.name); });

TEST(TrackInfo, DisplayJoinsWithAnEmDash)
{
    EXPECT_EQ(both("Artist", "Title").display(), QStringLiteral("Artist \u2014 Title"));
    EXPECT_EQ(titleOnly("Title").display(), QStringLiteral("Title"));
    EXPECT_EQ((TrackInfo{QString(), QStringLiteral("Title")}).display(), QStringLiteral(" \u2014 Title"));
}

TEST(TrackInfo, AbsentArtistDiffersFromEmpty)
{
    const TrackInfo none{std::nullopt, QStringLiteral("T")};
    const TrackInfo empty{QString(), QStringLiteral("T")};
    EXPECT_NE(none, empty);
    EXPECT_EQ(none, titleOnly("T"));
    const QSet<TrackInfo> set{none, empty, both("A", "T"), both("A", "T")};
    EXPECT_EQ(set.size(), 3);
}

struct SameCase {
    QString a;
    QString b;
    bool same;
};

void PrintTo(const SameCase &c, std::ostream *out)
{
    *out << c.a.toStdString() << " | " << c.b.toStdString();
}

class TrackInfoSame : public testing::TestWithParam<SameCase> {};

TEST_P(TrackInfoSame, FoldsCaseAccentsWidthAndOuterBlanks)
{
    EXPECT_EQ(TrackInfo::same(GetParam().a, GetParam().b), GetParam().same) << GetParam().a.toStdString() << " / " << GetParam().b.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, TrackInfoSame, testing::Values(
    SameCase{QStringLiteral("Björk"), QStringLiteral("bjork"), true},
    SameCase{QStringLiteral("  Океан Ельзи\t"), QStringLiteral("океан ельзи"), true},
    SameCase{QStringLiteral("ＡＢＣ"), QStringLiteral("abc"), true},
    SameCase{QStringLiteral("Їжак"), QStringLiteral("іжак"), true},
    SameCase{QStringLiteral("Song A"), QStringLiteral("Song  A"), false},
    SameCase{QStringLiteral("Song A"), QStringLiteral("Song B"), false}));

} // namespace
