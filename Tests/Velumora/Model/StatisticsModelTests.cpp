// The statistics screen's figures over the real model, in Kyiv's time zone and the Ukrainian
// locale: the listening time's format, the bars of each period, the chart's marks and levels,
// the top lists, the empty state, and the screen's actions (the credit on appearing, the reset).
#include "PlaybackModelHarness.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/ViewModels/StatisticsModel.h"
#include "Velumora/Model/ViewModels/StatsChart.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The test dates, the days that heard() credits and the screen's bars share this zone, so they
// break at the same midnight.
const QTimeZone kyiv(QByteArrayLiteral("Europe/Kyiv"));

// Gives the UTC instant of a Kyiv wall-clock time: local(2025, 6, 15, 14) is 11:00 UTC in summer
// time, while midnight on 30 March 2025 is still 22:00 UTC of the day before. QDateTime compares
// instants, so a bar's start may be held in either zone.
QDateTime local(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kyiv).toUTC();
}

struct DurationCase {
    double seconds;
    const char *locale;
    const char *text;
};

// GoogleTest uses this to print the parameter; without it a failed case would show up as raw
// bytes.
std::ostream &operator<<(std::ostream &out, const DurationCase &c)
{
    return out << c.seconds << " s in " << c.locale;
}

class StatisticsDuration : public testing::TestWithParam<DurationCase> {};

TEST_P(StatisticsDuration, SecondsBelowAMinuteElseHoursAndMinutes)
{
    const DurationCase &c = GetParam();
    EXPECT_EQ(StatisticsModel::duration(c.seconds, QLocale(QString::fromLatin1(c.locale))), QString::fromUtf8(c.text));
}

// Parts of a unit are cut off, not rounded: 59.9 stays 59 seconds, and 5459, which is 1 h 30 min
// 59 s, loses its 59 seconds. Hours are the largest unit, so 90000 seconds are 25 hours, and a
// negative time reads as zero.
INSTANTIATE_TEST_SUITE_P(Table, StatisticsDuration, testing::Values(
    DurationCase{0, "uk_UA", "0 с"},
    DurationCase{0.4, "uk_UA", "0 с"},
    DurationCase{45, "uk_UA", "45 с"},
    DurationCase{59.9, "uk_UA", "59 с"},
    DurationCase{60, "uk_UA", "1 хв"},
    DurationCase{119.9, "uk_UA", "1 хв"},
    DurationCase{600, "uk_UA", "10 хв"},
    DurationCase{3600, "uk_UA", "1 год"},
    DurationCase{5400, "uk_UA", "1 год і 30 хв"},
    DurationCase{5459, "uk_UA", "1 год і 30 хв"},
    DurationCase{90000, "uk_UA", "25 год"},
    DurationCase{-5, "uk_UA", "0 с"},
    DurationCase{59.9, "en_US", "59 sec"},
    DurationCase{60, "en_US", "1 min"},
    DurationCase{3600, "en_US", "1 hr"},
    DurationCase{5400, "en_US", "1 hr, 30 min"}));

TEST(StatsChart, StepsAreRoundAndReachTheTallestBar)
{
    // The expected steps are 1, 2 or 5 times a power of ten, each the smallest whose five steps
    // reach the bar. For 12 a step of 2 ends at 10 and falls short, so it is 5; for 10 a step of 2
    // just reaches. Zero and negative heights get a step of 1, which keeps the scale from
    // collapsing.
    struct Case {
        double tallest;
        double step;
    };
    for (const Case &c : {Case{0, 1}, Case{-3, 1}, Case{0.3, 0.1}, Case{1, 0.2}, Case{4, 1}, Case{7, 2}, Case{10, 2}, Case{12, 5},
                          Case{45, 10}, Case{180, 50}, Case{1000, 200}}) {
        EXPECT_DOUBLE_EQ(StatsChart::step(c.tallest), c.step) << c.tallest;
        EXPECT_LE(c.tallest, 5 * StatsChart::step(c.tallest)) << c.tallest;
    }
}

// These two are the stations the model knows. Listening credited to another id, such as own:0,
// still counts in the figures, but its row can't be played.
StationCatalog catalog()
{
    return StationCatalog(1, {makeStation(QStringLiteral("ua.rocks"), QStringLiteral("Радіо Рокс")),
                              makeStation(QStringLiteral("ua.jazz"), QStringLiteral("Джаз Київ"))});
}

class StatisticsModelTest : public PlaybackModelTest {
protected:
    void SetUp() override
    {
        // The base class comes first, as the clock and makeModel belong to it. The clock is then
        // moved by the difference to the wanted time, so the date it starts with doesn't matter.
        PlaybackModelTest::SetUp();
        // 15 June 2025, 14:00 in Kyiv.
        clock.shiftWall(std::chrono::milliseconds(clock.now().msecsTo(local(2025, 6, 15, 14))));
        model = makeModel(false, false, catalog());
        stats.setModel(model.get());
        stats.setTimeZone(kyiv);
    }

    void heard(double seconds, const char *id, const char *name, const QDateTime &on)
    {
        // The figures are copied out, added to and set again, so calls pile up within a test and
        // the change reaches the screen through the model's own setter.
        ListeningStats figures = model->listening()->stats();
        figures.add(seconds, QString::fromLatin1(id), QString::fromUtf8(name), on, kyiv);
        model->listening()->setStats(figures);
    }
    void played(const char *artist, const char *title, const QDateTime &at)
    {
        // Begins a track and ends it 200 seconds later, on ua.rocks whatever the test is about. A
        // null artist becomes none, which is not the same as an empty name.
        TrackHistory history = model->listening()->history();
        history.begin(TrackInfo{artist ? std::optional<QString>(QString::fromUtf8(artist)) : std::nullopt, QString::fromUtf8(title)},
                      QStringLiteral("ua.rocks"), QStringLiteral("Радіо Рокс"), at, PlayedTrack::Source::stream, std::nullopt);
        history.end(at.addSecs(200));
        model->listening()->setHistory(history);
    }
    // Reads one role of each row through the item model's data(), as a view does. Numbers come out
    // as text, which is why positions are compared with "1" and "2".
    QStringList column(StatsRowsModel *rows, int role)
    {
        QStringList out;
        for (int i = 0; i < rows->rowCount(); ++i)
            out.append(rows->data(rows->index(i), role).toString());
        return out;
    }

    // Declared before stats, so it is destroyed after it: the screen holds a plain pointer to this
    // model.
    std::unique_ptr<AppModel> model;
    StatisticsModel stats;
};

TEST_F(StatisticsModelTest, EachPeriodHasItsBars)
{
    // Ten minutes last November set where all time begins, and twenty minutes today fill the last
    // bar of each period.
    heard(600, "ua.rocks", "Радіо Рокс", local(2024, 11, 10, 20));
    heard(1200, "ua.rocks", "Радіо Рокс", local(2025, 6, 15, 9));
    // The periods end on 15 June 2025. The month is 30 days, 15 of May from the 17th and 15 of
    // June; the year runs from July to June; all time runs from November to June, which is 8
    // months.
    struct Case {
        StatsPeriod period;
        qsizetype bars;
        QDateTime firstBar;
        const char *title;
    };
    for (const Case &c : {Case{StatsPeriod::week, 7, local(2025, 6, 9, 0), "Хвилин на день"},
                          Case{StatsPeriod::month, 30, local(2025, 5, 17, 0), "Хвилин на день"},
                          Case{StatsPeriod::year, 12, local(2024, 7, 1, 0), "Годин на місяць"},
                          Case{StatsPeriod::all, 8, local(2024, 11, 1, 0), "Годин на місяць"}}) {
        stats.setPeriod(c.period);
        // An empty chart must stop the test here, because first() and last() need at least one
        // bar.
        ASSERT_EQ(stats.chart().bars.size(), c.bars) << c.period.rawValue().toStdString();
        EXPECT_EQ(stats.chart().bars.first().start, c.firstBar) << c.period.rawValue().toStdString();
        EXPECT_EQ(stats.chartTitle(), QString::fromUtf8(c.title));
        // Daily bars count minutes and monthly bars hours, so the same 1200 seconds are 20 in one
        // and a third in the other.
        EXPECT_EQ(stats.chart().bars.last().value, c.period.bucket() == CalendarUnit::day ? 20.0 : 20.0 / 60) << "minutes or hours";
    }
}

TEST_F(StatisticsModelTest, AllTimeReachesBackAtLeastAWeek)
{
    // Bars are months, and the span covers at least the last week even when listening began later.
    // On 3 June with a first day of 2 June, the week reaches back into May and makes 2 bars; on 15
    // June it stays within June and makes 1. From June 2023 to June 2025 there are 25.
    struct Case {
        QDateTime now;
        std::optional<QDateTime> first;
        qsizetype bars;
    };
    for (const Case &c : {Case{local(2025, 6, 15, 14), std::nullopt, 1}, Case{local(2025, 3, 3, 14), std::nullopt, 2},
                          Case{local(2025, 6, 15, 14), local(2025, 6, 14, 10), 1}, Case{local(2025, 6, 3, 14), local(2025, 6, 2, 10), 2},
                          Case{local(2025, 6, 15, 14), local(2023, 6, 30, 10), 25}}) {
        clock.shiftWall(std::chrono::milliseconds(clock.now().msecsTo(c.now)));
        // Without this, the day heard in an earlier row would remain the first day and stretch the
        // later rows.
        model->listening()->setStats({});
        if (c.first)
            heard(60, "ua.rocks", "Радіо Рокс", *c.first);
        stats.setPeriod(StatsPeriod::all);
        EXPECT_EQ(stats.chart().bars.size(), c.bars) << c.now.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(StatisticsModelTest, TheWeekOfTheClockChangeHasSevenDays)
{
    // Kyiv moved its clocks forward on 30 March 2025.
    clock.shiftWall(std::chrono::milliseconds(clock.now().msecsTo(local(2025, 4, 2, 10))));
    // Half past eleven at night falls in the last hour of a day with only 23 hours. It must count
    // for 30 March, which is bar 3 of the week from 27 March to 2 April.
    heard(3600, "ua.rocks", "Радіо Рокс", local(2025, 3, 30, 23, 30));
    // The screen starts on the week, so going through the month makes this a real change of period
    // after the clock was moved.
    stats.setPeriod(StatsPeriod::month);
    stats.setPeriod(StatsPeriod::week);
    ASSERT_EQ(stats.chart().bars.size(), 7);
    EXPECT_EQ(stats.chart().bars.at(3).start, local(2025, 3, 30, 0));
    EXPECT_EQ(stats.chart().bars.at(3).value, 60);
    // Days are stepped by the calendar: 24 hours after midnight on 30 March it is already 01:00 on
    // the 31st.
    EXPECT_EQ(stats.chart().bars.at(4).start, local(2025, 3, 31, 0));
    // The year and its abbreviation are joined by a narrow no-break space, written as an escape
    // because it would look like a plain space here.
    EXPECT_EQ(stats.subtitle(), QString::fromUtf8("27 бер. 2025\u202fр. – 2 квіт. 2025\u202fр."));
}

TEST_F(StatisticsModelTest, MarksFollowThePeriodsStride)
{
    heard(3000, "ua.rocks", "Радіо Рокс", local(2025, 6, 14, 9));
    // The bars field lists which bars carry a mark: each day of the week, each fifth day of the
    // month, each month of the year. In the month the next mark would be bar 30, past the last
    // index, 29.
    struct Case {
        StatsPeriod period;
        QList<qsizetype> bars;
        const char *firstLabel;
    };
    for (const Case &c : {Case{StatsPeriod::week, {0, 1, 2, 3, 4, 5, 6}, "9 черв."},
                          Case{StatsPeriod::month, {0, 5, 10, 15, 20, 25}, "17 трав."},
                          Case{StatsPeriod::year, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "лип"}}) {
        stats.setPeriod(c.period);
        QList<qsizetype> bars;
        for (const StatsChart::Mark &mark : stats.chart().marks)
            bars.append(mark.bar);
        EXPECT_EQ(bars, c.bars) << c.period.rawValue().toStdString();
        EXPECT_EQ(stats.chart().marks.first().label, QString::fromUtf8(c.firstLabel));
    }
    // 50 minutes on one day: levels of 10 minutes up to 50.
    stats.setPeriod(StatsPeriod::week);
    // Fifty minutes give a step of 10, since five of them just reach the bar; with the zero line
    // that makes six levels.
    QStringList levels;
    for (const StatsChart::Level &level : stats.chart().levels)
        levels.append(level.label);
    EXPECT_EQ(levels, (QStringList{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40"),
                                   QStringLiteral("50")}));
    EXPECT_DOUBLE_EQ(stats.chart().top, 50);
}

TEST_F(StatisticsModelTest, NothingHeardAndNoTrackIsTheEmptyState)
{
    EXPECT_TRUE(stats.isEmpty());
    // The limit applies to the sum, not to one entry: the first half second leaves the screen
    // empty, and the second brings the total to exactly one second.
    heard(0.5, "ua.rocks", "Радіо Рокс", local(2025, 6, 15, 9));
    EXPECT_TRUE(stats.isEmpty()) << "under a second";
    heard(0.5, "ua.rocks", "Радіо Рокс", local(2025, 6, 15, 9));
    EXPECT_FALSE(stats.isEmpty()) << "a second in all";
    EXPECT_EQ(stats.total(), QStringLiteral("1 с"));

    // Tracks without listening time (after a reset, the history stays) show the figures.
    model->listening()->setStats({});
    played("Гурт", "Пісня", local(2025, 6, 14, 9));
    EXPECT_FALSE(stats.isEmpty());
    EXPECT_EQ(stats.total(), QStringLiteral("0 с"));
    EXPECT_EQ(stats.stationCount(), QStringLiteral("0"));
    EXPECT_EQ(stats.trackCount(), QStringLiteral("1"));
    EXPECT_EQ(stats.stations()->count(), 0);
    // A track of last month is outside the week.
    model->listening()->setHistory({});
    // 1 May lies before 17 May, where the 30-day month begins, but well inside the year, which
    // begins in July 2024.
    played("Гурт", "Пісня", local(2025, 5, 1, 9));
    EXPECT_TRUE(stats.isEmpty());
    stats.setPeriod(StatsPeriod::month);
    EXPECT_TRUE(stats.isEmpty()) << "the month is the last 30 days";
    stats.setPeriod(StatsPeriod::year);
    EXPECT_FALSE(stats.isEmpty());
}

TEST_F(StatisticsModelTest, TopStationsAreTheEightHeardLongestWithTheirShare)
{
    // Nine stations; two of equal time are ordered by the stored name.
    const char *names[] = {"Я", "Б", "В", "Г", "Ґ", "Д", "Е", "Є", "Ж"};
    // The nine get 900 seconds down to 100, so Д, the sixth, has 400, the same as ua.rocks below.
    // Д comes before the stored name Стара назва, which puts ua.rocks at index 6, Е last at index
    // 7, and leaves Є and Ж off the list.
    for (int i = 0; i < 9; ++i)
        heard(100.0 * (9 - i), QStringLiteral("own:%1").arg(i).toLatin1().constData(), names[i], local(2025, 6, 14, 9));
    heard(400, "ua.rocks", "Стара назва", local(2025, 6, 13, 9));
    const QStringList shown = column(stats.stations(), StatsRowsModel::NameRole);
    ASSERT_EQ(shown.size(), 8);
    EXPECT_EQ(shown.mid(0, 7), (QStringList{QStringLiteral("Я"), QStringLiteral("Б"), QStringLiteral("В"), QStringLiteral("Г"), QStringLiteral("Ґ"),
                                            QStringLiteral("Д"), QString::fromUtf8("Радіо Рокс")}))
        << "the catalog's name, not the stored one; equal times by the stored name";
    EXPECT_EQ(column(stats.stations(), StatsRowsModel::ValueRole).first(), QStringLiteral("15 хв"));
    EXPECT_DOUBLE_EQ(stats.stations()->rows().first().share, 1);
    // The share is measured against the station heard longest, not against the total, so the first
    // row is always full.
    EXPECT_DOUBLE_EQ(stats.stations()->rows().at(1).share, 800.0 / 900);
    EXPECT_FALSE(stats.stations()->rows().first().canPlay) << "not known to the model";
    EXPECT_TRUE(stats.stations()->rows().at(6).canPlay);
    EXPECT_EQ(stats.stationCount(), QStringLiteral("10"));
    // The total and the station count include those that didn't make the list: 4500 and 400
    // seconds are 81 minutes and 40 seconds over ten stations.
    EXPECT_EQ(stats.total(), QStringLiteral("1 год і 21 хв"));
}

TEST_F(StatisticsModelTest, ShareIsOfAtLeastOneSecond)
{
    heard(0.5, "ua.rocks", "Радіо Рокс", local(2025, 6, 14, 9));
    heard(0.25, "ua.jazz", "Джаз Київ", local(2025, 6, 14, 9));
    // Only 0.75 seconds were heard, too little to leave the empty state; this track does it.
    played(nullptr, "Пісня", local(2025, 6, 14, 9));
    ASSERT_EQ(stats.stations()->count(), 2);
    // Divided by the longest time, 0.5, this share would be 1. The divisor never goes below one
    // second, so a moment's listening doesn't draw a full bar.
    EXPECT_DOUBLE_EQ(stats.stations()->rows().at(0).share, 0.5);
    EXPECT_DOUBLE_EQ(stats.stations()->rows().at(1).share, 0.25);
}

TEST_F(StatisticsModelTest, TopArtistsAreThoseOfThePeriod)
{
    // The newest form names the artist.
    played("ОКЕАН ЕЛЬЗИ", "Без бою", local(2025, 6, 14, 9));
    played("Океан Ельзи", "Обійми", local(2025, 6, 14, 10));
    played("Jamala", "1944", local(2025, 6, 14, 11));
    played(nullptr, "Без виконавця", local(2025, 6, 14, 12));
    played("Давній", "Пісня", local(2025, 1, 14, 12));
    // The two spellings of Океан Ельзи count as one artist, shown as last played. The January
    // track is outside the week, and the one without an artist gets no row, though it is among the
    // 4 tracks counted below.
    EXPECT_EQ(column(stats.artists(), StatsRowsModel::NameRole), (QStringList{QStringLiteral("Океан Ельзи"), QStringLiteral("Jamala")}));
    EXPECT_EQ(column(stats.artists(), StatsRowsModel::PositionRole), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(column(stats.artists(), StatsRowsModel::ValueRole), (QStringList{QStringLiteral("2 рази"), QStringLiteral("1 раз")}));
    EXPECT_EQ(stats.trackCount(), QStringLiteral("4"));
}

TEST_F(StatisticsModelTest, ResetEmptiesTheListeningTimeAndKeepsTheHistory)
{
    heard(600, "ua.rocks", "Радіо Рокс", local(2025, 6, 14, 9));
    played("Гурт", "Пісня", local(2025, 6, 14, 9));
    stats.reset();
    EXPECT_TRUE(model->listening()->stats().days.isEmpty());
    EXPECT_EQ(model->listening()->history().tracks.size(), 1);
    EXPECT_EQ(stats.total(), QStringLiteral("0 с"));
}

TEST_F(StatisticsModelTest, DoubleClickedRowsPlayOnlyStationsWithAStream)
{
    // This local hides the fixture's played() helper, and the test uses its own screen in place of
    // stats.
    auto played = makeModel(true, false, catalog());
    StatisticsModel screen;
    screen.setModel(played.get());
    screen.playStation(QStringLiteral("own:gone"));
    EXPECT_TRUE(engine->played.isEmpty());
    screen.playStation(QStringLiteral("ua.jazz"));
    ASSERT_EQ(engine->played.size(), 1);
    EXPECT_EQ(engine->played.first().id, QStringLiteral("ua.jazz"));
}

class StatisticsAppearing : public PlaybackModelTest {};

TEST_F(StatisticsAppearing, AppearingCreditsTheTimeHeardWithoutWritingTheFile)
{
    auto model = makeModel(true, true, catalog());
    const Station station = *model->library()->station(QStringLiteral("ua.rocks"));
    model->player()->play(station);
    engine->onStatus(PlaybackEngine::Status::playing);
    advance(4s);
    // Counted before the screen appears, so writes made during playback don't matter. Events are
    // processed before the second count, so that a write merely queued by appear() would show as
    // well.
    const int writes = writesOf(QStringLiteral("Listening.json"));
    StatisticsModel screen;
    screen.setModel(model.get());
    screen.appear();
    // The four seconds are credited while the station is still playing; the screen doesn't have to
    // wait for a stop.
    EXPECT_DOUBLE_EQ(credited(*model, station.id), 4);
    EXPECT_EQ(screen.stationCount(), QStringLiteral("1"));
    EXPECT_EQ(screen.total(), QStringLiteral("4 с"));
    QCoreApplication::processEvents();
    EXPECT_EQ(writesOf(QStringLiteral("Listening.json")), writes);
}

} // namespace
