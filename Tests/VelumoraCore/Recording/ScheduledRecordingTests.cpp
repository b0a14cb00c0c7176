/*
 * Checks how a recording schedule turns into actual times, how it is ordered and how it is stored
 * as JSON. Tables of RunCase rows feed one parameterised body, which asks an entry for the run in
 * progress and the next run at a given instant; the rows cover one-off entries, weekly ones and
 * days on which Kyiv or New York moves its clocks. Plain tests then take wall-clock conversion,
 * weekday numbers, length limits and sorting. The JSON half alters one well-formed object and ends
 * with files read and rewritten in a temporary folder. Zones and expected times are constants
 * initialised from top to bottom, so each must stand above its first use.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/Recording/ScheduledRecording.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <string>
#include <vector>

// Googletest finds this through the namespace of DateInterval, so it stands outside the unnamed
// namespace below. Inside it, the lookup would miss it and a failed comparison would not show the
// two times.
void PrintTo(const DateInterval &run, std::ostream *out)
{
    *out << run.start.toString(Qt::ISODate).toStdString() << " to " << run.end.toString(Qt::ISODate).toStdString();
}

namespace {

// Both zones are looked up by IANA name, so the expected times need a machine whose time zone data
// knows them.
const QTimeZone kyiv("Europe/Kyiv");
const QTimeZone newYork("America/New_York");

// Numbered from Sunday = 1 to Saturday = 7, unlike QDate::dayOfWeek(), where Monday is 1 and
// Sunday 7. The underlying type matches the elements of the weekday sets, so the names can be put
// straight into them.
enum Day : qint64 { sunday = 1, monday, tuesday, wednesday, thursday, friday, saturday };

// Expected instants around clock changes are written with this, so that they rest on no zone rule.
QDateTime utc(int y, int m, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), QTimeZone::utc());
}

// A wall-clock time that happens once in the zone.
QDateTime local(const QTimeZone &zone, int y, int m, int d, int h, int mi, int s = 0)
{
    // Converted to UTC because entries and expected runs are given as instants. For example, 02:30
    // on 1 March 2025 in New York (UTC-5) becomes 07:30 UTC.
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), zone).toUTC();
}

Station station(const QString &name)
{
    Station s;
    s.id = name.toLower();
    s.name = name;
    s.streams = {QUrl(QStringLiteral("http://127.0.0.1/") + name)};
    return s;
}

// The empty weekday set is what makes the entry a one-off: its start is then taken as an exact
// instant, date and seconds included.
ScheduledRecording once(const QDateTime &start, qint64 minutes, bool enabled = true)
{
    return ScheduledRecording{QUuid::createUuid(), station("Once"), {}, start, minutes, enabled};
}

// With weekdays set, the start supplies just an hour and a minute, read on the wall clock of the
// zone passed to run() and nextRun(). The tables therefore use start dates that lie before, on or
// after the week in question.
ScheduledRecording weekly(QSet<qint64> days, const QDateTime &start, qint64 minutes, bool enabled = true)
{
    return ScheduledRecording{QUuid::createUuid(), station("Weekly"), std::move(days), start, minutes, enabled};
}

// The end is exclusive: a run of 1800 seconds from 18:00 covers 18:29:59 but not 18:30, as the
// case "OverAtItsEnd" shows.
DateInterval span(const QDateTime &start, qint64 seconds)
{
    return DateInterval{start, start.addSecs(seconds)};
}

// ---- Which run is in progress, and which comes next

struct RunCase {
    // Becomes part of the test's name, so it must be unique within its table and made of letters
    // and digits.
    const char *name;
    ScheduledRecording entry;
    QTimeZone zone;
    // The instant at which both questions are put to the entry.
    QDateTime at;
    // The run that covers `at`, or nothing when none does.
    std::optional<DateInterval> run;
    // The first run that starts strictly after `at`. A run starting at that very instant belongs
    // in `run`, and the one after it goes here.
    std::optional<DateInterval> next;
};

// Without this, googletest would print a parameter as a dump of its bytes.
std::ostream &operator<<(std::ostream &out, const RunCase &c)
{
    return out << c.name;
}

// The instantiated suites carry a prefix, as in "Weekly/Runs", so they stay apart from the plain
// tests further down that also use the name Runs.
class Runs : public testing::TestWithParam<RunCase> {};

// Both answers are checked for each row, so a row for the run in progress also pins down what
// follows it, and the other way round.
TEST_P(Runs, AreFoundOnTheLocalCalendar)
{
    const RunCase &c = GetParam();
    EXPECT_EQ(c.entry.run(c.at, c.zone), c.run) << c.name;
    EXPECT_EQ(c.entry.nextRun(c.at, c.zone), c.next) << c.name;
}

// Monday 2 March 2026, 23:30 in Kyiv (UTC+2) is 21:30 UTC.
const QDateTime mondayLate = local(kyiv, 2026, 3, 2, 23, 30);
// Ends at 00:30 on Tuesday in Kyiv, so it crosses midnight. The weekly rows use it to show that a
// run must also be looked for on earlier days than today.
const DateInterval mondayRun = span(mondayLate, 3600);

// A one-off that has begun has no next run, so at most one of the two expected values is set in a
// row. Its start counts to the second: with 18:00:42 and 30 minutes, 18:00:41 is still ahead of it
// and the run lasts until 18:30:42. A length of 0 minutes counts as one, which keeps 18:00:59
// inside the run.
INSTANTIATE_TEST_SUITE_P(OneOff, Runs, testing::Values(
    RunCase{"ZeroMinutesRunsOneMinute", once(utc(2026, 3, 7, 18, 0), 0), kyiv, utc(2026, 3, 7, 18, 0, 59), span(utc(2026, 3, 7, 18, 0), 60), std::nullopt},
    RunCase{"InProgressAtItsStart", once(utc(2026, 3, 7, 18, 0), 30), kyiv, utc(2026, 3, 7, 18, 0), span(utc(2026, 3, 7, 18, 0), 1800), std::nullopt},
    RunCase{"OverAtItsEnd", once(utc(2026, 3, 7, 18, 0), 30), kyiv, utc(2026, 3, 7, 18, 30), std::nullopt, std::nullopt},
    RunCase{"AheadIsNext", once(utc(2026, 3, 7, 18, 0), 30), kyiv, utc(2026, 3, 7, 17, 59, 59), std::nullopt, span(utc(2026, 3, 7, 18, 0), 1800)},
    RunCase{"KeepsItsSeconds", once(utc(2026, 3, 7, 18, 0, 42), 30), kyiv, utc(2026, 3, 7, 18, 0, 41), std::nullopt, span(utc(2026, 3, 7, 18, 0, 42), 1800)},
    RunCase{"DisabledHasNoRun", once(utc(2026, 3, 7, 18, 0), 30, false), kyiv, utc(2026, 3, 7, 18, 10), std::nullopt, std::nullopt},
    RunCase{"DisabledHasNoNextRun", once(utc(2026, 3, 7, 18, 0), 30, false), kyiv, utc(2026, 3, 7, 17, 0), std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<RunCase> &info) { return std::string(info.param.name); });

// The start is turned back into wall-clock time before its hour and minute are used: 09:15 on 22
// April is 06:15 UTC, yet the run on 7 March is expected at 09:15 Kyiv time, which is 07:15 UTC.
// In the overlapping case, Friday 6 March lies in the week-long runs of both Monday 2 and Thursday
// 5 March; Thursday's is the answer, and Monday 9 March comes next. Weekday numbers outside 1 to 7
// are tolerated and match no day.
INSTANTIATE_TEST_SUITE_P(Weekly, Runs, testing::Values(
    // Monday 23:30 for an hour is still running at Tuesday 00:15, and not at 00:30.
    RunCase{"RunFromTheDayBefore", weekly({monday}, mondayLate, 60), kyiv, mondayLate.addSecs(45 * 60), mondayRun, span(mondayLate.addDays(7), 3600)},
    RunCase{"EndOfTheRunFromTheDayBefore", weekly({monday}, mondayLate, 60), kyiv, mondayLate.addSecs(60 * 60), std::nullopt, span(mondayLate.addDays(7), 3600)},
    // The weekday is the one the run starts on.
    RunCase{"TuesdayOnlyHasNoRunAfterMidnight", weekly({tuesday}, mondayLate, 60), kyiv, mondayLate.addSecs(45 * 60), std::nullopt, span(mondayLate.addDays(1), 3600)},
    RunCase{"SecondsOfTheStartAreIgnored", weekly({saturday}, local(kyiv, 2026, 3, 7, 18, 0, 42), 30), kyiv, local(kyiv, 2026, 3, 7, 18, 0, 10),
            span(local(kyiv, 2026, 3, 7, 18, 0), 1800), span(local(kyiv, 2026, 3, 14, 18, 0), 1800)},
    // Only the hour and minute of the start count: one that lies next month still runs this week.
    RunCase{"DateOfTheStartDoesNotLimit", weekly({saturday}, local(kyiv, 2026, 4, 22, 9, 15), 30), kyiv, local(kyiv, 2026, 3, 5, 12, 0),
            std::nullopt, span(local(kyiv, 2026, 3, 7, 9, 15), 1800)},
    RunCase{"NextAtItsStartIsTomorrow", weekly({1, 2, 3, 4, 5, 6, 7}, local(kyiv, 2026, 3, 1, 18, 0), 30), kyiv, local(kyiv, 2026, 3, 7, 18, 0),
            span(local(kyiv, 2026, 3, 7, 18, 0), 1800), span(local(kyiv, 2026, 3, 8, 18, 0), 1800)},
    RunCase{"NextBeforeItsStartIsToday", weekly({1, 2, 3, 4, 5, 6, 7}, local(kyiv, 2026, 3, 1, 18, 0), 30), kyiv, local(kyiv, 2026, 3, 7, 17, 59),
            std::nullopt, span(local(kyiv, 2026, 3, 7, 18, 0), 1800)},
    RunCase{"NextAfterTodaysIsAWeekOn", weekly({saturday}, local(kyiv, 2026, 3, 1, 18, 0), 30), kyiv, local(kyiv, 2026, 3, 7, 19, 0),
            std::nullopt, span(local(kyiv, 2026, 3, 14, 18, 0), 1800)},
    RunCase{"DisabledHasNeither", weekly({saturday}, local(kyiv, 2026, 3, 1, 18, 0), 30, false), kyiv, local(kyiv, 2026, 3, 7, 18, 10),
            std::nullopt, std::nullopt},
    RunCase{"WeekdaysOutOfRangeNeverRun", weekly({0, 8, 99, -1}, local(kyiv, 2026, 3, 1, 18, 0), 30), kyiv, local(kyiv, 2026, 3, 7, 18, 10),
            std::nullopt, std::nullopt},
    // A week long on Monday and Thursday: the one that began last wins where they overlap.
    RunCase{"OverlappingRunsTakeTheLatest", weekly({monday, thursday}, mondayLate, 7 * 24 * 60), kyiv, local(kyiv, 2026, 3, 6, 12, 0),
            span(local(kyiv, 2026, 3, 5, 23, 30), 7 * 86400), span(local(kyiv, 2026, 3, 9, 23, 30), 7 * 86400)},
    RunCase{"AWeekLongRunFoundSixDaysOn", weekly({monday}, mondayLate, 7 * 24 * 60), kyiv, local(kyiv, 2026, 3, 9, 12, 0),
            span(mondayLate, 7 * 86400), span(local(kyiv, 2026, 3, 9, 23, 30), 7 * 86400)}),
    [](const testing::TestParamInfo<RunCase> &info) { return std::string(info.param.name); });

// Kyiv moves its clocks at 03:00 (to 04:00 on 30 March 2025, back to 03:00 on 26 October 2025);
// New York at 02:00 (to 03:00 on 9 March 2025, back to 01:00 on 2 November 2025).
INSTANTIATE_TEST_SUITE_P(ClockChanges, Runs, testing::Values(
    // A time in the spring gap starts when the gap ends, and runs its full length.
    RunCase{"KyivSpringGap", weekly({sunday}, utc(2025, 3, 1, 1, 30), 60), kyiv, utc(2025, 3, 29, 12, 0), std::nullopt, span(utc(2025, 3, 30, 1, 0), 3600)},
    RunCase{"KyivSpringGapInProgress", weekly({sunday}, utc(2025, 3, 1, 1, 30), 60), kyiv, utc(2025, 3, 30, 1, 59), span(utc(2025, 3, 30, 1, 0), 3600),
            span(utc(2025, 4, 6, 0, 30), 3600)},
    RunCase{"NewYorkSpringGap", weekly({sunday}, local(newYork, 2025, 3, 1, 2, 30), 30), newYork, utc(2025, 3, 8, 12, 0), std::nullopt,
            span(utc(2025, 3, 9, 7, 0), 1800)},
    // A time that happens twice starts the first time.
    RunCase{"KyivAutumnRepeatedHour", weekly({sunday}, utc(2025, 10, 1, 0, 30), 60), kyiv, utc(2025, 10, 25, 12, 0), std::nullopt,
            span(utc(2025, 10, 26, 0, 30), 3600)},
    RunCase{"KyivAutumnSecondTimeIsNoNewRun", weekly({sunday}, utc(2025, 10, 1, 0, 30), 60), kyiv, utc(2025, 10, 26, 1, 45), std::nullopt,
            span(utc(2025, 11, 2, 1, 30), 3600)},
    RunCase{"NewYorkAutumnRepeatedHour", weekly({sunday}, local(newYork, 2025, 10, 1, 1, 30), 30), newYork, utc(2025, 11, 1, 12, 0), std::nullopt,
            span(utc(2025, 11, 2, 5, 30), 1800)},
    // A weekly time keeps to the wall clock across the change.
    RunCase{"KyivEveningAcrossTheSpringChange", weekly({saturday, sunday}, utc(2025, 3, 1, 16, 0), 60), kyiv, utc(2025, 3, 29, 19, 0), std::nullopt,
            span(utc(2025, 3, 30, 15, 0), 3600)},
    RunCase{"KyivMidnightRunOverTheAutumnChange", weekly({saturday}, utc(2025, 10, 1, 20, 30), 8 * 60), kyiv, utc(2025, 10, 26, 3, 59),
            span(utc(2025, 10, 25, 20, 30), 8 * 3600), span(utc(2025, 11, 1, 21, 30), 8 * 3600)}),
    [](const testing::TestParamInfo<RunCase> &info) { return std::string(info.param.name); });

// Tests the conversion beneath the weekly runs directly, over 2 × 1440 wall-clock minutes, so that
// the edges of the changed hours are covered along with their middles.
TEST(Moments, OfEachWallClockTimeAroundTheKyivChanges)
{
    // Every minute of both days, as the system's own conversion gives it where the time exists once.
    for (const QDate day : {QDate(2025, 3, 30), QDate(2025, 10, 26)})
        for (int minute = 0; minute < 24 * 60; ++minute) {
            // Minute 210, for instance, is 03:30.
            const QTime time(minute / 60, minute % 60);
            const std::optional<QDateTime> found = ScheduledRecording::moment(day, time, kyiv);
            // Stops the test here, since the comparisons below dereference the result.
            ASSERT_TRUE(found) << time.toString().toStdString();
            // On 30 March the minutes 180 to 239 do not exist in Kyiv. All sixty must give the
            // same instant, 01:00 UTC, when the clock jumps to 04:00.
            const bool gap = day.month() == 3 && minute >= 3 * 60 && minute < 4 * 60;
            // On 26 October the same sixty minutes happen twice, first at UTC+3 and then at UTC+2.
            // The first pass is wanted, so 03:30 must give 00:30 UTC and not 01:30.
            const bool twice = day.month() == 10 && minute >= 3 * 60 && minute < 4 * 60;
            // These two hours have expected values worked out by hand, so the test does not depend
            // on which instant the QDateTime constructor picks for a missing or repeated time.
            if (gap)
                EXPECT_EQ(*found, utc(2025, 3, 30, 1, 0)) << time.toString().toStdString();
            else if (twice)
                EXPECT_EQ(*found, QDateTime(day, time, QTimeZone::utc()).addSecs(-3 * 3600)) << time.toString().toStdString();
            else
                EXPECT_EQ(*found, QDateTime(day, time, kyiv).toUTC()) << time.toString().toStdString();
        }
    // A zone without clock changes passes the time through unchanged.
    EXPECT_EQ(ScheduledRecording::moment(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc()), utc(2025, 6, 1, 12, 0));
    // An invalid date gives no value, rather than an invalid QDateTime that the caller would have
    // to test for.
    EXPECT_EQ(ScheduledRecording::moment(QDate(), QTime(12, 0), kyiv), std::nullopt);
}

TEST(Runs, WeekdaysCountFromSunday)
{
    // QDate::dayOfWeek() gives 7, 1 and 6 for these three dates; the schedule's own numbers are 1,
    // 2 and 7.
    EXPECT_EQ(ScheduledRecording::weekday(QDate(2025, 3, 30)), qint64(sunday));
    EXPECT_EQ(ScheduledRecording::weekday(QDate(2026, 3, 2)), qint64(monday));
    EXPECT_EQ(ScheduledRecording::weekday(QDate(2026, 3, 7)), qint64(saturday));
}

TEST(Runs, OverOnlyOnceEndedForOneOffs)
{
    // Zero minutes count as one here too, so the entry is over at 18:01:00 and not a second
    // earlier.
    const ScheduledRecording zero = once(utc(2026, 3, 7, 18, 0), 0);
    EXPECT_FALSE(zero.isOver(utc(2026, 3, 7, 18, 0)));
    EXPECT_FALSE(zero.isOver(utc(2026, 3, 7, 18, 0, 59)));
    EXPECT_TRUE(zero.isOver(utc(2026, 3, 7, 18, 1)));
    // Disabled or not.
    EXPECT_TRUE(once(utc(2026, 3, 7, 18, 0), 30, false).isOver(utc(2026, 3, 7, 19, 0)));
    // A repeating entry does not expire, even ten years after its start date.
    EXPECT_FALSE(weekly({saturday}, utc(2020, 1, 1, 0, 0), 30).isOver(utc(2030, 1, 1, 0, 0)));
    // Having weekdays at all is what counts: 0 and 9 match no day, yet the entry is still treated
    // as repeating and not as a finished one-off.
    EXPECT_FALSE(weekly({0, 9}, utc(2020, 1, 1, 0, 0), 30).isOver(utc(2030, 1, 1, 0, 0)));
}

// The length is held between one minute and seven days. The limit has to be applied before minutes
// become seconds, because the largest qint64 times 60 would overflow.
TEST(Runs, HugeMinutesKeepToAWeek)
{
    ScheduledRecording entry = weekly({monday}, mondayLate, std::numeric_limits<qint64>::max());
    EXPECT_EQ(entry.durationSeconds(), 7 * 86400);
    // Thursday 23:30 still lies in the run that began on Monday, which shows that the limited
    // length is used for finding runs too.
    EXPECT_EQ(entry.run(mondayLate.addDays(3), kyiv), span(mondayLate, 7 * 86400));
    // The field itself accepts the extreme value; the limit takes effect when the length is asked
    // for.
    entry.minutes = std::numeric_limits<qint64>::min();
    EXPECT_EQ(entry.durationSeconds(), 60);
    EXPECT_EQ(once(utc(2026, 3, 7, 18, 0), -5).run(utc(2026, 3, 7, 18, 0, 30), kyiv), span(utc(2026, 3, 7, 18, 0), 60));
}

// ---- The schedule's order

TEST(Order, ByNextRunWithThoseWithoutLastInTheirOrder)
{
    // At this moment C is due today at 20:00 and B tomorrow at 09:00. A is disabled and D is
    // already running, so neither has a next run.
    const QDateTime now = local(kyiv, 2026, 3, 7, 12, 0); // a Saturday
    ScheduledRecording a = weekly({saturday}, local(kyiv, 2026, 3, 7, 20, 0), 30, false);
    a.station = station("A");
    ScheduledRecording b = once(local(kyiv, 2026, 3, 8, 9, 0), 30);
    b.station = station("B");
    ScheduledRecording c = weekly({saturday}, local(kyiv, 2026, 3, 1, 20, 0), 30);
    c.station = station("C");
    // Runs from 11:45 to 12:15 and so is in progress at noon. Sorting goes by the next run alone,
    // which puts it at the end and not at the front.
    ScheduledRecording d = once(local(kyiv, 2026, 3, 7, 11, 45), 30);
    d.station = station("D");
    // The list holds copies, so the four entries can be put in another order below.
    QList<ScheduledRecording> entries{a, b, c, d};
    ScheduledRecording::sortBySchedule(entries, now, kyiv);
    QStringList names;
    for (const ScheduledRecording &entry : entries)
        names.append(entry.station.name);
    EXPECT_EQ(names, (QStringList{"C", "B", "A", "D"}));

    // Those without a next run keep their order among themselves.
    entries = {d, a, b};
    // A now follows D in the input and must do so in the result, so the sort has to be stable for
    // entries that compare equal.
    ScheduledRecording::sortBySchedule(entries, now, kyiv);
    EXPECT_EQ(entries, (QList<ScheduledRecording>{b, d, a}));
}

// ---- "Schedule.json"

QJsonObject entryJson()
{
    // Already in the exact form that toJson() writes: the identifier in upper case, weekdays
    // ascending, the start in UTC without fractions. The round-trip tests compare whole objects,
    // so any other spelling here would fail them.
    return QJsonObject{
        {"id", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
        {"station", QJsonObject{{"id", "s1"}, {"name", "Station One"}, {"streams", QJsonArray{"http://127.0.0.1:8000/one"}}}},
        {"weekdays", QJsonArray{2, 4}},
        {"start", "2025-03-01T17:00:00Z"},
        {"minutes", 90},
        {"isEnabled", true},
    };
}

// Goes both ways: the object must come back unchanged from the entry, and the entry from the
// object.
TEST(ScheduleJson, RoundTripsWithTheSixKeys)
{
    const auto read = ScheduledRecording::fromJson(entryJson());
    ASSERT_TRUE(read) << read.error().message().toStdString();
    EXPECT_EQ(read->id, QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427")));
    EXPECT_EQ(read->station.name, QStringLiteral("Station One"));
    // The stored numbers 2 and 4 are Monday and Wednesday, because counting starts from Sunday =
    // 1.
    EXPECT_EQ(read->weekdays, (QSet<qint64>{monday, wednesday}));
    EXPECT_EQ(read->start, utc(2025, 3, 1, 17, 0));
    EXPECT_EQ(read->minutes, 90);
    EXPECT_TRUE(read->isEnabled);
    EXPECT_EQ(read->toJson(), entryJson());
    EXPECT_EQ(ScheduledRecording::fromJson(read->toJson()).value(), *read);
}

TEST(ScheduleJson, WritesTheIdInUpperCaseAndTheStartToTheSecond)
{
    // The 750 milliseconds must be dropped and not rounded: the expected text ends in 05Z.
    ScheduledRecording entry = once(QDateTime(QDate(2025, 3, 1), QTime(17, 0, 5, 750), QTimeZone::utc()), 30);
    entry.id = QUuid::fromString(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
    // A QSet has no order of its own, so the writer must sort the days; 7, 1, 4 is expected as 1,
    // 4, 7.
    entry.weekdays = {7, 1, 4};
    const QJsonObject json = entry.toJson();
    // QUuid::toString() gives lower-case digits, so the upper case has to be made on writing.
    EXPECT_EQ(json.value("id").toString(), QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    EXPECT_EQ(json.value("start").toString(), QStringLiteral("2025-03-01T17:00:05Z"));
    EXPECT_EQ(json.value("weekdays").toArray(), (QJsonArray{1, 4, 7}));
    // QJsonObject returns its keys sorted. This pins down which keys are written, not the order
    // they were inserted in.
    EXPECT_EQ(json.keys(), (QStringList{"id", "isEnabled", "minutes", "start", "station", "weekdays"}));
}

// One edit to a valid entry and what must come of it. Each row starts from a fresh object, so
// edits do not add up.
struct DecodeCase {
    const char *name;
    std::function<void(QJsonObject &)> change;
    std::function<void(const ScheduledRecording &)> check; // empty: the entry is rejected
};

std::ostream &operator<<(std::ostream &out, const DecodeCase &c)
{
    return out << c.name;
}

class ScheduleEntries : public testing::TestWithParam<DecodeCase> {};

TEST_P(ScheduleEntries, Decode)
{
    const DecodeCase &c = GetParam();
    QJsonObject json = entryJson();
    c.change(json);
    const auto read = ScheduledRecording::fromJson(json);
    // The rows for rejected entries pass {} for `check`, which leaves the std::function empty and
    // makes it test as false.
    if (!c.check) {
        EXPECT_FALSE(read) << c.name;
        return;
    }
    // Must stop the test on failure, as the next line dereferences the result.
    ASSERT_TRUE(read) << read.error().message().toStdString();
    c.check(*read);
}

// Values out of range are mended, while values of the wrong type are refused. Minutes of 0 and -40
// become 1, and 1e15 becomes 10080, which is 7 × 24 × 60; but 2.5 is rejected rather than rounded,
// and 1 does not pass for true. The identifier in braces needs a check of its own, since
// QUuid::fromString() accepts that form.
INSTANTIATE_TEST_SUITE_P(Keys, ScheduleEntries, testing::Values(
    DecodeCase{"RepeatedWeekdaysCollapse", [](QJsonObject &j) { j["weekdays"] = QJsonArray{2, 2, 4}; },
               [](const ScheduledRecording &e) { EXPECT_EQ(e.weekdays, (QSet<qint64>{2, 4})); }},
    DecodeCase{"NoWeekdaysIsOneOff", [](QJsonObject &j) { j["weekdays"] = QJsonArray{}; }, [](const ScheduledRecording &e) { EXPECT_FALSE(e.repeats()); }},
    DecodeCase{"OtherKeysIgnored", [](QJsonObject &j) { j["colour"] = "red"; }, [](const ScheduledRecording &e) { EXPECT_EQ(e.minutes, 90); }},
    DecodeCase{"ZeroMinutesReadAsOne", [](QJsonObject &j) { j["minutes"] = 0; }, [](const ScheduledRecording &e) { EXPECT_EQ(e.minutes, 1); }},
    DecodeCase{"NegativeMinutesReadAsOne", [](QJsonObject &j) { j["minutes"] = -40; }, [](const ScheduledRecording &e) { EXPECT_EQ(e.minutes, 1); }},
    DecodeCase{"HugeMinutesReadAsAWeek", [](QJsonObject &j) { j["minutes"] = 1e15; }, [](const ScheduledRecording &e) { EXPECT_EQ(e.minutes, 10080); }},
    DecodeCase{"DisabledEntry", [](QJsonObject &j) { j["isEnabled"] = false; }, [](const ScheduledRecording &e) { EXPECT_FALSE(e.isEnabled); }},
    DecodeCase{"MissingIsEnabled", [](QJsonObject &j) { j.remove("isEnabled"); }, {}},
    DecodeCase{"MissingId", [](QJsonObject &j) { j.remove("id"); }, {}},
    DecodeCase{"MissingStation", [](QJsonObject &j) { j.remove("station"); }, {}},
    DecodeCase{"MissingWeekdays", [](QJsonObject &j) { j.remove("weekdays"); }, {}},
    DecodeCase{"MissingStart", [](QJsonObject &j) { j.remove("start"); }, {}},
    DecodeCase{"MissingMinutes", [](QJsonObject &j) { j.remove("minutes"); }, {}},
    DecodeCase{"BracedId", [](QJsonObject &j) { j["id"] = "{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}"; }, {}},
    DecodeCase{"IdNotAUuid", [](QJsonObject &j) { j["id"] = "schedule-1"; }, {}},
    DecodeCase{"StationWithoutStreams", [](QJsonObject &j) { j["station"] = QJsonObject{{"id", "s"}, {"name", "S"}}; }, {}},
    DecodeCase{"WeekdayNotAnInteger", [](QJsonObject &j) { j["weekdays"] = QJsonArray{2, "Monday"}; }, {}},
    DecodeCase{"FractionalMinutes", [](QJsonObject &j) { j["minutes"] = 2.5; }, {}},
    DecodeCase{"StartNotADate", [](QJsonObject &j) { j["start"] = "tomorrow"; }, {}},
    DecodeCase{"StartAsNumber", [](QJsonObject &j) { j["start"] = 1000; }, {}},
    DecodeCase{"EnabledAsNumber", [](QJsonObject &j) { j["isEnabled"] = 1; }, {}}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

// A broken entry is left out and reported, and the entries around it keep their order.
TEST(ScheduleJson, OneBadEntryCostsOnlyItself)
{
    QJsonObject second = entryJson();
    second.remove("isEnabled");
    QJsonObject third = entryJson();
    third["id"] = "0E3A8CF4-0B0A-4B8C-9D70-5B0C2C6E0F11";
    const auto list = ScheduledRecording::listFromJson(QJsonArray{entryJson(), second, third});
    ASSERT_TRUE(list);
    ASSERT_EQ(list->entries.size(), 2);
    // The third object has moved up to index 1, as the broken one leaves no gap.
    EXPECT_EQ(list->entries[1].id, QUuid::fromString(QStringLiteral("0e3a8cf4-0b0a-4b8c-9d70-5b0c2c6e0f11")));
    ASSERT_EQ(list->skipped.size(), 1);
    // The index in the path is the position in the source array, not in the list of entries that
    // were read.
    EXPECT_EQ(list->skipped[0].path, QStringLiteral("[1].isEnabled"));
    EXPECT_EQ(list->skipped[0].kind, JsonError::Kind::missingKey);
    // An entry on its own is an object where an array is required, so here the whole reading fails
    // instead of skipping something.
    EXPECT_FALSE(ScheduledRecording::listFromJson(entryJson()));
    EXPECT_EQ(ScheduledRecording::listToJson(list->entries), (QJsonArray{entryJson(), third}));
}

// Writing the schedule back would lose the entry that could not be read, so the first write after
// such a read must save the old file under another name.
TEST(ScheduleJson, AFileWithABadEntryIsKeptAsideBeforeItIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QJsonObject bad = entryJson();
    bad["start"] = "yesterday";
    // Kept as bytes, because the copy set aside is compared with it exactly.
    const QByteArray original = QJsonDocument(QJsonArray{entryJson(), bad}).toJson();
    {
        // Lives in its own block so that the file is flushed and closed before it is read below.
        QFile file(dir.filePath("Schedule.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    QStringList log;
    // The same DataFile must serve for reading and for the later write, as it is through this
    // object that the write can know of the skipped entry.
    DataFile file(dir.filePath("Schedule.json"), [&log](const QString &line) { log.append(line); });
    const QList<ScheduledRecording> entries =
        RecordList<ScheduledRecording>::read(file, &ScheduledRecording::fromJson, [&log](const QString &line) { log.append(line); });
    ASSERT_EQ(entries.size(), 1);
    ASSERT_FALSE(log.isEmpty());
    // The line names the file, the entry's place in the array and the reason.
    EXPECT_EQ(log[0], QStringLiteral("Data file Schedule.json: an entry was skipped ([1].start: not an ISO 8601 date)"));

    ASSERT_TRUE(file.writeJson(ScheduledRecording::listToJson(entries)));
    // The pattern leaves the end of the name open; exactly one such file may exist.
    const QStringList aside = QDir(dir.path()).entryList({"Schedule.json.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original);
}

// Both cases give an empty list, but isRejected() tells them apart: a file that does not exist is
// an ordinary first start, while one that holds something else is marked as rejected.
TEST(ScheduleJson, AMissingOrForeignFileGivesAnEmptySchedule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DataFile missing(dir.filePath("Schedule.json"));
    // The empty callback shows that a caller may do without log lines.
    EXPECT_TRUE(RecordList<ScheduledRecording>::read(missing, &ScheduledRecording::fromJson, {}).isEmpty());
    EXPECT_FALSE(missing.isRejected());
    {
        QFile file(dir.filePath("Other.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"schedule": []})");
    }
    DataFile object(dir.filePath("Other.json"));
    EXPECT_TRUE(RecordList<ScheduledRecording>::read(object, &ScheduledRecording::fromJson, {}).isEmpty());
    EXPECT_TRUE(object.isRejected());
}

// Hash containers need equal keys to have equal hashes. The two sets are filled in different
// orders, so the hash must not depend on the order in which a QSet is walked.
TEST(ScheduleJson, EqualEntriesHashAlike)
{
    const ScheduledRecording a = weekly({2, 4, 6}, utc(2025, 3, 1, 17, 0), 30);
    ScheduledRecording b = a;
    b.weekdays = {6, 4, 2};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Just the inequality is checked after this change, because different entries may share a
    // hash.
    b.minutes = 31;
    EXPECT_NE(a, b);
}

} // namespace
