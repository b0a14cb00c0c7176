// The history screen's rules as tables, in Kyiv's time zone and the Ukrainian locale: the words
// of the search and what they match, the grouping by local day (a daylight-saving day included,
// and the limit of 60 days) and the titles of the days.
#include "Support/QtPrinters.h"
#include "Velumora/Model/ViewModels/HistoryDays.h"
#include "Velumora/Model/ViewModels/LocaleFormats.h"
#include "VelumoraCore/TextFolding.h"

#include <gtest/gtest.h>

namespace {

// Passed explicitly to the grouping, so the expected days do not depend on the zone of the machine
// that runs the tests.
const QTimeZone kyiv(QByteArrayLiteral("Europe/Kyiv"));
const QLocale ukrainian(QStringLiteral("uk_UA"));

// Takes wall-clock time in Kyiv and returns the moment in UTC: noon on 30 June 2025 becomes 09:00
// UTC, as summer time there is three hours ahead.
QDateTime local(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kyiv).toUTC();
}

// Tests that look only at text pass {} for the start, which gives an invalid time; those that
// group by day need a real one. Without an album the entry has no details at all, not details with
// an empty album.
PlayedTrack entry(const QDateTime &started, const char *title, const char *artist = nullptr, const char *station = "Радіо Рокс",
                  const char *album = nullptr)
{
    PlayedTrack track;
    track.id = QUuid::createUuid();
    track.title = QString::fromUtf8(title);
    if (artist)
        track.artist = QString::fromUtf8(artist);
    track.stationID = QStringLiteral("s");
    track.stationName = QString::fromUtf8(station);
    track.started = started;
    track.ended = started.addSecs(180);
    if (album)
        track.details = TrackDetails{std::nullopt, std::nullopt, QString::fromUtf8(album), std::nullopt};
    return track;
}

// Joins the steps of a search. The text must be folded like the words are, or "halo" would not be
// found in "Halo". A filter with no words lets everything pass and is decided here, before
// matches() is called.
bool passes(const PlayedTrack &track, const QString &filter)
{
    const QStringList words = HistoryDays::words(filter);
    return words.isEmpty() || HistoryDays::matches(TextFolding::fold(HistoryDays::searchText(track)), words);
}

TEST(HistoryDays, WordsAreTheFoldedPiecesBetweenBlanks)
{
    EXPECT_EQ(HistoryDays::words(QString()), QStringList());
    EXPECT_EQ(HistoryDays::words(QStringLiteral(" \t  \n")), QStringList());
    EXPECT_EQ(HistoryDays::words(QStringLiteral("  Океан   ЕЛЬЗИ ")), (QStringList{QStringLiteral("океан"), QStringLiteral("ельзи")}));
    // The separator here is the ideographic space U+3000, so blanks are more than the ASCII ones.
    // Folding also drops the accent and turns full-width letters into plain lower-case ones.
    EXPECT_EQ(HistoryDays::words(QStringLiteral("Beyoncé\u3000ＡＢＣ")), (QStringList{QStringLiteral("beyonce"), QStringLiteral("abc")}));
}

TEST(HistoryDays, SearchTextIsTheDisplayTheStationAndTheAlbum)
{
    EXPECT_EQ(HistoryDays::searchText(entry({}, "Обійми", "Океан Ельзи", "Хіт FM", "Земля")),
              QString::fromUtf8("Океан Ельзи — Обійми Хіт FM Земля"));
    // Without an artist there is no em dash, and without an album the blank before it remains at
    // the end.
    EXPECT_EQ(HistoryDays::searchText(entry({}, "Обійми", nullptr, "Хіт FM")), QString::fromUtf8("Обійми Хіт FM "));
}

struct MatchCase {
    const char *name;
    const char *filter;
    bool passes;
};

// Lets the test framework print a case by its name when it fails, instead of as raw bytes.
std::ostream &operator<<(std::ostream &out, const MatchCase &c)
{
    return out << c.name;
}

class HistoryDaysMatch : public testing::TestWithParam<MatchCase> {};

// Over "Beyoncé — Halo" on "Хіт FM" from the album "I Am… Sasha Fierce".
TEST_P(HistoryDaysMatch, EveryWordOccursSomewhere)
{
    const MatchCase &c = GetParam();
    // The start time is left invalid because matching reads only the text.
    EXPECT_EQ(passes(entry({}, "Halo", "Beyoncé", "Хіт FM", "I Am… Sasha Fierce"), QString::fromUtf8(c.filter)), c.passes);
}

// Words are looked for separately: "halo хіт" passes because one is in the title and the other in
// the station's name, though they are not neighbours. "yon" passes as a part of "beyonce", and
// "halo rock" fails because one of its two words is found nowhere.
INSTANTIATE_TEST_SUITE_P(Table, HistoryDaysMatch, testing::Values(
    MatchCase{"Empty", "", true},
    MatchCase{"BlanksOnly", "   ", true},
    MatchCase{"OtherCase", "HALO", true},
    MatchCase{"NoDiacritics", "beyonce", true},
    MatchCase{"FullWidth", "ＨＡＬＯ", true},
    MatchCase{"CyrillicCase", "хіт fm", true},
    MatchCase{"WordsInAnyOrder", "fm halo", true},
    MatchCase{"ArtistAndStation", "beyonce хіт", true},
    MatchCase{"Album", "sasha", true},
    MatchCase{"AcrossTheJoin", "halo хіт", true},
    MatchCase{"SubstringInsideAWord", "yon", true},
    MatchCase{"EmDash", "—", true},
    MatchCase{"OneWordMissing", "halo rock", false},
    MatchCase{"Nothing", "джаз", false}));

TEST(HistoryDays, TheEmDashMatchesOnlyEntriesWithAnArtist)
{
    EXPECT_TRUE(passes(entry({}, "Halo", "Beyoncé"), QString::fromUtf8("—")));
    // The dash is written only between an artist and a title, and the default station name has
    // none, so nothing here can match.
    EXPECT_FALSE(passes(entry({}, "Halo"), QString::fromUtf8("—")));
}

QList<QDate> dates(const HistoryDays::Grouping &grouping)
{
    QList<QDate> out;
    for (const HistoryDays::Day &day : grouping.days)
        out.append(day.date);
    return out;
}

TEST(HistoryDays, SixtyDaysAreListedAndTheRestCounted)
{
    // One entry a day over 61 days, the newest first.
    QList<PlayedTrack> tracks;
    // Entry 0 falls on 30 June and entry 60 on 1 May, so the list is one day over the limit.
    for (int i = 0; i < 61; ++i)
        tracks.append(entry(local(2025, 6, 30, 12).addDays(-i), "Пісня"));
    // A null predicate means that all entries pass.
    const HistoryDays::Grouping all = HistoryDays::group(tracks, nullptr, kyiv);
    ASSERT_EQ(all.days.size(), 60);
    EXPECT_EQ(all.hiddenDays, 1);
    EXPECT_EQ(all.days.first().date, QDate(2025, 6, 30));
    // The last listed day is 2 May; the day left out is the oldest, 1 May.
    EXPECT_EQ(all.days.last().date, QDate(2025, 6, 30).addDays(-59));

    // The limit counts only days with passing entries: the oldest passes when the newer do not.
    tracks.last().title = QStringLiteral("Давня");
    // The predicate is given an index into the tracks, not an entry, so it must look into the same
    // list that is being grouped.
    const HistoryDays::Grouping found = HistoryDays::group(tracks, [&](qsizetype i) { return passes(tracks.at(i), QStringLiteral("давня")); }, kyiv);
    EXPECT_EQ(dates(found), QList<QDate>{QDate(2025, 6, 30).addDays(-60)});
    EXPECT_EQ(found.hiddenDays, 0);

    // Exactly at the limit nothing is hidden, which pins the boundary between 60 and 61.
    const HistoryDays::Grouping sixty = HistoryDays::group(tracks.mid(0, 60), nullptr, kyiv);
    EXPECT_EQ(sixty.days.size(), 60);
    EXPECT_EQ(sixty.hiddenDays, 0);
}

TEST(HistoryDays, TheDaylightSavingDayIsOneDay)
{
    // Kyiv moved its clocks from 03:00 to 04:00 on 30 March 2025: that day lasts 23 hours.
    const QList<PlayedTrack> tracks{entry(local(2025, 3, 31, 0, 10), "Після"), entry(local(2025, 3, 30, 23, 50), "Пізно"),
                                    entry(local(2025, 3, 30, 4, 5), "Після переходу"), entry(local(2025, 3, 30, 2, 55), "До переходу"),
                                    entry(local(2025, 3, 30, 0, 0), "Опівночі"), entry(local(2025, 3, 29, 23, 59), "Напередодні")};
    // In UTC this day runs from 22:00 on 29 March to 21:00 on 30 March. Adding 24 hours to its
    // start would reach 01:00 on the 31st and take in the entry at 00:10.
    const HistoryDays::Grouping grouping = HistoryDays::group(tracks, nullptr, kyiv);
    ASSERT_EQ(dates(grouping), (QList<QDate>{QDate(2025, 3, 31), QDate(2025, 3, 30), QDate(2025, 3, 29)}));
    // The numbers are positions in the tracks passed in; the grouping refers to entries and does
    // not copy them.
    EXPECT_EQ(grouping.days.at(1).entries, (QList<qsizetype>{1, 2, 3, 4})) << "in the history's order";
    // The same moments in UTC fall on other days: the zone decides.
    EXPECT_EQ(HistoryDays::group(tracks, nullptr, QTimeZone::utc()).days.size(), 2);
}

TEST(HistoryDays, DaysAreNewestFirstAndKeepTheHistorysOrderWithin)
{
    // A clock set back made an older day's entry newer in the history.
    const QList<PlayedTrack> tracks{entry(local(2025, 5, 1, 9), "Б"), entry(local(2025, 5, 3, 9), "В"), entry(local(2025, 5, 1, 8), "А")};
    const HistoryDays::Grouping grouping = HistoryDays::group(tracks, nullptr, kyiv);
    ASSERT_EQ(dates(grouping), (QList<QDate>{QDate(2025, 5, 3), QDate(2025, 5, 1)}));
    // Entries 0 and 2 share 1 May although entry 1, of another day, stands between them: a day
    // collects its entries from the whole list, not just from a run of neighbours.
    EXPECT_EQ(grouping.days.at(1).entries, (QList<qsizetype>{0, 2}));
}

// The day is a plain date, already resolved to a zone; the locale is kept as a name and made into
// a QLocale in the test.
struct TitleCase {
    const char *name;
    QDate day;
    const char *locale;
    const char *title;
};

std::ostream &operator<<(std::ostream &out, const TitleCase &c)
{
    return out << c.name;
}

class HistoryDayTitles : public testing::TestWithParam<TitleCase> {};

TEST_P(HistoryDayTitles, TodayYesterdayOrTheDate)
{
    const TitleCase &c = GetParam();
    // Today is fixed at 31 March 2025, so the titles do not depend on when the tests run.
    EXPECT_EQ(HistoryDays::dayTitle(c.day, QDate(2025, 3, 31), QLocale(QString::fromLatin1(c.locale))), QString::fromUtf8(c.title));
}

// The Ukrainian dates have a narrow no-break space, U+202F, before the last word; an ordinary
// blank in the expected text would not compare equal.
INSTANTIATE_TEST_SUITE_P(Table, HistoryDayTitles, testing::Values(
    TitleCase{"Today", QDate(2025, 3, 31), "uk_UA", "Сьогодні"},
    TitleCase{"Yesterday", QDate(2025, 3, 30), "uk_UA", "Учора"},
    TitleCase{"TwoDaysAgo", QDate(2025, 3, 29), "uk_UA", "29 березня 2025\u202fр."},
    TitleCase{"LastYear", QDate(2024, 12, 1), "uk_UA", "1 грудня 2024\u202fр."},
    TitleCase{"English", QDate(2025, 3, 1), "en_US", "March 1, 2025"},
    TitleCase{"German", QDate(2025, 3, 1), "de_DE", "1. März 2025"}));

TEST(HistoryDays, AnEntryShortlyBeforeMidnightIsYesterdays)
{
    const QDateTime now = local(2025, 4, 2, 0, 20);
    const QList<PlayedTrack> tracks{entry(local(2025, 4, 2, 0, 5), "Сьогоднішня"), entry(local(2025, 4, 1, 23, 58), "Вчорашня"),
                                    entry(local(2025, 3, 31, 23, 58), "Давніша")};
    const HistoryDays::Grouping grouping = HistoryDays::group(tracks, nullptr, kyiv);
    // The moment is 21:20 UTC on 1 April, so taking the date without the conversion would name the
    // wrong day as today.
    const QDate today = now.toTimeZone(kyiv).date();
    QStringList titles;
    for (const HistoryDays::Day &day : grouping.days)
        titles.append(HistoryDays::dayTitle(day.date, today, ukrainian));
    // Calendar days count, not elapsed hours: 23:58 on 1 April is only 22 minutes before now and
    // still belongs to yesterday.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Сьогодні"), QStringLiteral("Учора"), QString::fromUtf8("31 березня 2025\u202fр.")}));
}

} // namespace
