/*
 * Checks how listening seconds are filed under local calendar dates and read back as station
 * totals, buckets and JSON. Seconds enter through add, or straight into the days map when a test
 * needs a key or a nameless station that add would not produce, and come out through stations,
 * firstDay and series. StatsPeriod turns the current moment and the first day with statistics into
 * an interval, and names the bucket unit that series then cuts it by. The time zone is an argument
 * of each of these calls; the tests pass Kyiv's, so its daylight-saving changes fall inside the
 * tables.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/Metadata/ListeningStats.h"
#include "VelumoraCore/Metadata/StatsPeriod.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <cmath>
#include <limits>

// GoogleTest finds this overload through the namespace of QDateTime, so it has to stand in the
// global namespace and not in the unnamed one below. Printing in UTC makes moments from different
// zones comparable by eye. ISODate drops milliseconds, so two moments less than a second apart can
// print alike.
void PrintTo(const QDateTime &moment, std::ostream *out)
{
    *out << moment.toUTC().toString(Qt::ISODate).toStdString();
}

void PrintTo(const ListeningStats::StationTime &entry, std::ostream *out)
{
    *out << '(' << entry.id.toStdString() << ", " << entry.name.toStdString() << ", " << entry.seconds << ')';
}

namespace {

// The tables below build their moments from this zone before a test body runs, so a system without
// the zone's data shows up as an invalid zone inside the tests, where it is asserted.
const QTimeZone kyiv("Europe/Kyiv");

// A moment given in Kyiv's local time.
QDateTime local(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kyiv);
}

// Names an instant without going through local time, which matters near the autumn change, when
// one local hour occurs twice.
QDateTime utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

class ListeningStatsTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running. The parameterised suites do not
    // derive from this fixture, so they repeat the check in their bodies.
    void SetUp() override { ASSERT_TRUE(kyiv.isValid()) << "tzdata lacks Europe/Kyiv"; }
};

struct KeyCase {
    const char *name;
    QDateTime moment;
    const char *key;
};

// GoogleTest prints a failing parameter through this operator; without it the output would be a
// dump of the struct's bytes.
std::ostream &operator<<(std::ostream &out, const KeyCase &c)
{
    return out << c.name;
}

class ListeningStatsKey : public testing::TestWithParam<KeyCase> {};

// Kyiv moves to summer time on 30 March 2025 (03:00 → 04:00) and back on 26 October (04:00 → 03:00).
TEST_P(ListeningStatsKey, IsTheLocalDate)
{
    ASSERT_TRUE(kyiv.isValid());
    EXPECT_EQ(ListeningStats::key(GetParam().moment, kyiv), QString::fromLatin1(GetParam().key));
}

// The expected dates hold only if the offset is taken for the moment itself. 22:30 UTC on 29 March
// is 00:30 on the 30th at +2, while 21:00 UTC on 30 March is already midnight of the 31st at +3; a
// fixed +2 would leave it at 23:00 on the 30th. Years are padded to four digits, so 987 becomes
// 0987.
INSTANTIATE_TEST_SUITE_P(Table, ListeningStatsKey, testing::Values(
    KeyCase{"WinterJustAfterMidnight", utc(2025, 3, 29, 22, 30), "2025-03-30"},
    KeyCase{"SpringChangeDayLateEvening", utc(2025, 3, 30, 20, 59), "2025-03-30"},
    KeyCase{"SummerJustAfterMidnight", utc(2025, 3, 30, 21, 0), "2025-03-31"},
    KeyCase{"SummerJustBeforeMidnight", utc(2025, 10, 25, 20, 59), "2025-10-25"},
    KeyCase{"AutumnChangeDayStart", utc(2025, 10, 25, 21, 0), "2025-10-26"},
    KeyCase{"AutumnChangeDayLateEvening", utc(2025, 10, 26, 21, 59), "2025-10-26"},
    KeyCase{"WinterAgainAfterMidnight", utc(2025, 10, 26, 22, 0), "2025-10-27"},
    KeyCase{"LeadingZeros", utc(987, 1, 5, 12), "0987-01-05"}));

struct DateCase {
    const char *name;
    const char *key;
    // Empty when the key must be refused.
    std::optional<QDate> date;
};

std::ostream &operator<<(std::ostream &out, const DateCase &c)
{
    return out << c.name;
}

class ListeningStatsDate : public testing::TestWithParam<DateCase> {};

TEST_P(ListeningStatsDate, ReadsExactlyThreeNumbers)
{
    ASSERT_TRUE(kyiv.isValid());
    const DateCase &c = GetParam();
    const std::optional<QDateTime> start = ListeningStats::date(QString::fromLatin1(c.key), kyiv);
    if (!c.date) {
        EXPECT_FALSE(start);
        return;
    }
    ASSERT_TRUE(start);
    // A key stands for the first moment of its day in the given zone, not for midnight UTC.
    EXPECT_EQ(*start, c.date->startOfDay(kyiv));
}

// Pieces between hyphens that are empty or not numbers are dropped before counting, and exactly
// three must remain. "-2025--03-30-" therefore still reads, while in "2025-03- 30" the blank
// spoils the last piece and leaves two. Three numbers are not enough if the calendar has no such
// day, as with 30 February.
INSTANTIATE_TEST_SUITE_P(Table, ListeningStatsDate, testing::Values(
    DateCase{"Plain", "2025-03-30", QDate(2025, 3, 30)},
    DateCase{"WithoutZeros", "2025-3-5", QDate(2025, 3, 5)},
    DateCase{"EmptyPiecesDropped", "-2025--03-30-", QDate(2025, 3, 30)},
    DateCase{"NonNumberPieceDropped", "2025-x-03-30", QDate(2025, 3, 30)},
    DateCase{"TwoNumbers", "2025-03", std::nullopt},
    DateCase{"FourNumbers", "2025-03-30-1", std::nullopt},
    DateCase{"NoDigits", "yesterday", std::nullopt},
    DateCase{"Empty", "", std::nullopt},
    DateCase{"BlankInsideAPiece", "2025-03- 30", std::nullopt},
    DateCase{"NoSuchDay", "2025-02-30", std::nullopt}));

TEST_F(ListeningStatsTest, AddSumsPositiveSecondsAndKeepsTheLatestName)
{
    ListeningStats stats;
    const QDateTime noon = local(2025, 3, 30);
    // Refused seconds must leave no trace, neither a day nor a name. NaN needs its own case
    // because it is false in comparisons with zero, so a guard written as "less than or equal to
    // zero" would let it in.
    for (double ignored : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()})
        stats.add(ignored, "s", "Never", noon, kyiv);
    EXPECT_EQ(stats, ListeningStats());

    stats.add(60, "s", "Old", noon, kyiv);
    stats.add(30.5, "s", "New", noon.addSecs(3600), kyiv);
    // The refused call also must not replace the stored name, which the check on names below would
    // reveal.
    stats.add(-1, "s", "Ignored", noon, kyiv);
    stats.add(10, "s", "New", local(2025, 3, 31), kyiv);
    EXPECT_EQ(stats.days.value("2025-03-30").value("s"), 90.5);
    EXPECT_EQ(stats.days.value("2025-03-31").value("s"), 10.0);
    EXPECT_EQ(stats.names, (QHash<QString, QString>{{"s", "New"}}));
    const QList<ListeningStats::StationTime> all = stats.stations({local(2025, 3, 1), local(2025, 4, 1)}, kyiv);
    EXPECT_EQ(all, (QList<ListeningStats::StationTime>{{"s", "New", 100.5}}));

    stats.clear();
    EXPECT_EQ(stats, ListeningStats());
}

TEST_F(ListeningStatsTest, SecondsFlushedJustAfterMidnightCountForTheNewDay)
{
    ListeningStats stats;
    // The whole amount goes to the date of the given moment and is not split at midnight. If the
    // 120 seconds ended at 00:00:05, then 115 of them belonged to the 26th, yet only the 27th gets
    // a key.
    stats.add(120, "s", "S", local(2025, 10, 27, 0, 0).addSecs(5), kyiv);
    EXPECT_EQ(stats.days.keys(), QStringList{"2025-10-27"});
}

TEST_F(ListeningStatsTest, StationsSortBySecondsThenNameAndFallBackToTheIdentifier)
{
    ListeningStats stats;
    const QDateTime day = local(2025, 6, 10);
    stats.add(100, "z", "Zeta", day, kyiv);
    stats.add(100, "a", "Alpha", day, kyiv);
    stats.add(300, "m", "mu", day, kyiv);
    // Written past add, so no name is stored and stations has to show the identifier instead.
    stats.days["2025-06-11"]["nameless"] = 50;
    stats.days["2025-06-12"]["a"] = 1000; // outside the interval
    stats.days["garbage"]["a"] = 1000;    // never read
    // Alpha and Zeta tie at 100 seconds, so the name decides between them. Alpha stays at 100
    // because its 1000 seconds on the 12th lie beyond an interval that ends as that day begins.
    const QList<ListeningStats::StationTime> expected{{"m", "mu", 300}, {"a", "Alpha", 100}, {"z", "Zeta", 100}, {"nameless", "nameless", 50}};
    // The interval starts in the middle of the 10th: that whole day counts.
    EXPECT_EQ(stats.stations({local(2025, 6, 10, 18), local(2025, 6, 12, 0)}, kyiv), expected);
    EXPECT_TRUE(stats.stations({local(2025, 7, 1), local(2025, 7, 2)}, kyiv).isEmpty());
}

TEST_F(ListeningStatsTest, FirstDaySkipsKeysThatDoNotRead)
{
    ListeningStats stats;
    EXPECT_FALSE(stats.firstDay(kyiv));
    // Has three numbers but no valid month, so it is skipped just like the plain text key.
    stats.days["2025-13-01"]["a"] = 1;
    stats.days["x"]["a"] = 1;
    EXPECT_FALSE(stats.firstDay(kyiv));
    stats.days["2025-06-11"]["a"] = 1;
    stats.days["2024-12-31"]["a"] = 1;
    // The earliest date wins although it was inserted last, and it comes back as the start of that
    // local day.
    EXPECT_EQ(stats.firstDay(kyiv), local(2024, 12, 31, 0));
}

// Periods across both daylight-saving changes.

struct PeriodCase {
    const char *name;
    StatsPeriod period;
    QDateTime now;
    // Start of the recorded statistics; only the "all" cases supply it.
    std::optional<QDateTime> first;
    QDate start; // local dates; the interval runs from the start of start to the start of end
    QDate end;
    qsizetype buckets;
};

std::ostream &operator<<(std::ostream &out, const PeriodCase &c)
{
    return out << c.name;
}

class StatsPeriodInterval : public testing::TestWithParam<PeriodCase> {};

TEST_P(StatsPeriodInterval, CoversCalendarDaysAndMonths)
{
    ASSERT_TRUE(kyiv.isValid());
    const PeriodCase &c = GetParam();
    const DateInterval interval = c.period.interval(c.now, c.first, kyiv);
    EXPECT_EQ(interval.start, c.start.startOfDay(kyiv)) << interval.start.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(interval.end, c.end.startOfDay(kyiv)) << interval.end.toString(Qt::ISODate).toStdString();

    // Statistics are empty here, so this checks the bucket edges alone: silent days and months
    // still get a bucket with zero seconds.
    const QList<ListeningStats::Bucket> series = ListeningStats().series(interval, c.period.bucket(), kyiv);
    ASSERT_EQ(series.size(), c.buckets);
    // Month buckets begin on the first even if the interval starts later. An interval from 27
    // March has its first bucket at 1 March.
    QDate expected = c.period.bucket() == CalendarUnit::day ? c.start : QDate(c.start.year(), c.start.month(), 1);
    for (const ListeningStats::Bucket &bucket : series) {
        EXPECT_EQ(bucket.start, expected.startOfDay(kyiv));
        EXPECT_EQ(bucket.seconds, 0.0);
        // Stepping by calendar units keeps the expected edges at local midnight across the days of
        // 23 and 25 hours, where adding 86400 seconds would drift.
        expected = c.period.bucket() == CalendarUnit::day ? expected.addDays(1) : expected.addMonths(1);
    }
}

// The end is the start of tomorrow, so today counts in full: a week on 2 April runs from 27 March
// up to 3 April. A year starts on the first of the month eleven months back, which gives twelve
// buckets. "All" starts at the earlier of the first statistics and the week's start, so a recent
// or future first day still shows a week; a first day of 23 December gives five months, December
// to April.
INSTANTIATE_TEST_SUITE_P(Table, StatsPeriodInterval, testing::Values(
    PeriodCase{"WeekOverSpringChange", StatsPeriod::week, local(2025, 4, 2, 23, 59), std::nullopt, QDate(2025, 3, 27), QDate(2025, 4, 3), 7},
    PeriodCase{"WeekOverAutumnChange", StatsPeriod::week, local(2025, 10, 28, 0, 1), std::nullopt, QDate(2025, 10, 22), QDate(2025, 10, 29), 7},
    PeriodCase{"WeekOnSpringChangeDay", StatsPeriod::week, utc(2025, 3, 30, 1, 30), std::nullopt, QDate(2025, 3, 24), QDate(2025, 3, 31), 7},
    PeriodCase{"MonthIsThirtyDays", StatsPeriod::month, local(2025, 4, 15), std::nullopt, QDate(2025, 3, 17), QDate(2025, 4, 16), 30},
    PeriodCase{"MonthOverAutumnChange", StatsPeriod::month, local(2025, 11, 10), std::nullopt, QDate(2025, 10, 12), QDate(2025, 11, 11), 30},
    PeriodCase{"YearOnFirstDayOfMonth", StatsPeriod::year, local(2025, 11, 1, 10), std::nullopt, QDate(2024, 12, 1), QDate(2025, 11, 2), 12},
    PeriodCase{"YearAtEndOfMonth", StatsPeriod::year, local(2025, 3, 31, 23, 30), std::nullopt, QDate(2024, 4, 1), QDate(2025, 4, 1), 12},
    PeriodCase{"AllWithoutStatistics", StatsPeriod::all, local(2025, 4, 2), std::nullopt, QDate(2025, 3, 27), QDate(2025, 4, 3), 2},
    PeriodCase{"AllFirstThreeDaysAgo", StatsPeriod::all, local(2025, 4, 2), local(2025, 3, 30, 15), QDate(2025, 3, 27), QDate(2025, 4, 3), 2},
    PeriodCase{"AllFirstHundredDaysAgo", StatsPeriod::all, local(2025, 4, 2), local(2024, 12, 23, 8), QDate(2024, 12, 23), QDate(2025, 4, 3), 5},
    PeriodCase{"AllFirstInTheFuture", StatsPeriod::all, local(2025, 4, 2), local(2025, 5, 1), QDate(2025, 3, 27), QDate(2025, 4, 3), 2}));

TEST_F(ListeningStatsTest, WeekSeriesPutsEachDayInItsLocalBucket)
{
    ListeningStats stats;
    // Late on the spring change day (already summer time) and early on the autumn change day.
    stats.add(100, "a", "A", utc(2025, 3, 30, 20, 30), kyiv);
    stats.add(50, "b", "B", utc(2025, 3, 30, 21, 30), kyiv); // 00:30 on the 31st
    stats.add(7, "a", "A", local(2025, 4, 2, 9), kyiv);
    stats.add(1000, "a", "A", local(2025, 3, 26, 23, 59), kyiv); // the day before the week
    const DateInterval week = StatsPeriod(StatsPeriod::week).interval(local(2025, 4, 2, 18), std::nullopt, kyiv);
    const QList<ListeningStats::Bucket> series = stats.series(week, CalendarUnit::day, kyiv);
    ASSERT_EQ(series.size(), 7);
    QList<double> seconds;
    for (const ListeningStats::Bucket &bucket : series)
        seconds.append(bucket.seconds);
    // The first bucket is 27 March, so 30 March is at index 3 and 31 March at index 4. The 1000
    // seconds of 26 March appear nowhere.
    EXPECT_EQ(seconds, (QList<double>{0, 0, 0, 100, 50, 0, 7}));
    EXPECT_EQ(series.last().start, local(2025, 4, 2, 0));
}

TEST_F(ListeningStatsTest, YearSeriesOnTheFirstOfAMonthEndsWithTodayAlone)
{
    ListeningStats stats;
    stats.add(10, "a", "A", local(2025, 11, 1, 8), kyiv);
    // Either reading of this ambiguous time falls on the same date, so the result does not depend
    // on which one Qt picks.
    stats.add(20, "a", "A", local(2025, 10, 26, 3, 30), kyiv); // the repeated hour of the autumn change
    stats.add(30, "a", "A", local(2025, 10, 1, 0, 0), kyiv);
    stats.add(40, "a", "A", local(2024, 12, 1, 0, 0), kyiv);
    stats.add(99, "a", "A", local(2024, 11, 30, 23, 59), kyiv); // before the period
    const StatsPeriod year(StatsPeriod::year);
    const QList<ListeningStats::Bucket> series = stats.series(year.interval(local(2025, 11, 1, 10), std::nullopt, kyiv), year.bucket(), kyiv);
    ASSERT_EQ(series.size(), 12);
    EXPECT_EQ(series.first().start, local(2024, 12, 1, 0));
    EXPECT_EQ(series.first().seconds, 40.0);
    EXPECT_EQ(series[10].start, local(2025, 10, 1, 0));
    // The 20 seconds of the 26th and the 30 of the 1st share the October bucket.
    EXPECT_EQ(series[10].seconds, 50.0);
    EXPECT_EQ(series.last().start, local(2025, 11, 1, 0));
    EXPECT_EQ(series.last().seconds, 10.0);
}

TEST_F(ListeningStatsTest, SeriesOfAnEmptyIntervalIsEmpty)
{
    const QDateTime day = local(2025, 5, 5, 0);
    // The end is exclusive, so equal ends give no bucket at all instead of one with zero seconds.
    EXPECT_TRUE(ListeningStats().series({day, day}, CalendarUnit::day, kyiv).isEmpty());
}

TEST(StatsPeriod, RawValuesCasesAndBuckets)
{
    QStringList raw;
    for (StatsPeriod period : StatsPeriod::allCases())
        raw.append(period.rawValue());
    EXPECT_EQ(raw, (QStringList{"week", "month", "year", "all"}));
    EXPECT_EQ(StatsPeriod::fromRawValue("year"), StatsPeriod(StatsPeriod::year));
    EXPECT_EQ(StatsPeriod(StatsPeriod::all).id(), QStringLiteral("all"));
    // Raw values match by exact letter case.
    EXPECT_FALSE(StatsPeriod::fromRawValue("Week"));
    EXPECT_FALSE(StatsPeriod::fromRawValue("day"));
    EXPECT_EQ(StatsPeriod(StatsPeriod::week).bucket(), CalendarUnit::day);
    EXPECT_EQ(StatsPeriod(StatsPeriod::month).bucket(), CalendarUnit::day);
    EXPECT_EQ(StatsPeriod(StatsPeriod::year).bucket(), CalendarUnit::month);
    EXPECT_EQ(StatsPeriod(StatsPeriod::all).bucket(), CalendarUnit::month);
}

// File form

TEST(ListeningStatsJson, RoundTripsThroughTheFileForm)
{
    ListeningStats stats;
    stats.days["2025-03-30"] = {{"a", 90.5}, {"b", 12}};
    stats.days["garbage"] = {{"a", 3}}; // kept as stored
    stats.names = {{"a", "Радіо A"}, {"b", "B"}};
    const QByteArray written = QJsonDocument(stats.toJson()).toJson(QJsonDocument::Compact);
    // Comparing bytes is reliable because QJsonObject keeps its keys sorted, whatever the order of
    // the hash that holds the names.
    EXPECT_EQ(written, QByteArray(R"({"days":{"2025-03-30":{"a":90.5,"b":12},"garbage":{"a":3}},"names":{"a":"Радіо A","b":"B"}})"));
    auto read = ListeningStats::fromData(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, stats);
    EXPECT_EQ(ListeningStats().toJson(), (QJsonObject{{"days", QJsonObject()}, {"names", QJsonObject()}}));
}

TEST(ListeningStatsJson, RejectsTheWholeFileOnOneBadValue)
{
    // Both members are required and must be objects, days must hold objects of numbers, and names
    // must hold strings. Number text such as "60" is not converted. Unknown members are ignored,
    // as the last check shows.
    for (const char *bad : {R"({"days":{}})", R"({"names":{}})", R"({"days":[],"names":{}})", R"({"days":{"2025-01-01":{"a":"60"}},"names":{}})",
                            R"({"days":{"2025-01-01":5},"names":{}})", R"({"days":{},"names":{"a":1}})", R"({"days":null,"names":{}})", "[]", "{"}) {
        EXPECT_FALSE(ListeningStats::fromData(bad)) << bad;
    }
    EXPECT_TRUE(ListeningStats::fromData(R"({"days":{},"names":{},"extra":1})"));
}

} // namespace
