// The recordings page's rules and lists over the real model, in Kyiv's time zone: the lengths and
// sizes as the rows show them, the schedule's summary in Ukrainian (Monday first) and US English
// (Sunday first), the blank entry of a new schedule, the editor's length steps, the running
// recordings (a song being saved has no stop), and the finished files by day.
#include "RecordingHarness.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/ViewModels/ActiveRecordingsModel.h"
#include "Velumora/Model/ViewModels/RecordingTexts.h"
#include "Velumora/Model/ViewModels/RecordingsModel.h"
#include "Velumora/Model/ViewModels/ScheduleRowsModel.h"
#include "Velumora/Model/ViewModels/ScheduleTexts.h"

#include "VelumoraCore/Localization.h"

#include <QAbstractItemModelTester>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Both locales live for the whole program, so the case tables below can hold plain pointers to
// them, as the summary test's table does.
const QLocale ukrainian(QStringLiteral("uk_UA"));
const QLocale american(QStringLiteral("en_US"));

// Counted texts in their Ukrainian forms while it lives ("1 запис", "3 записи").
struct UkrainianForms {
    UkrainianForms() { Localization::install(QStringLiteral("uk")); }
    // The undoing sits in the destructor, so a test that an ASSERT leaves early still passes no
    // Ukrainian forms on to the tests after it.
    ~UkrainianForms() { Localization::install(QString()); }
};

// Weekday numbers: 1 = Sunday … 7 = Saturday.
constexpr qint64 sunday = 1, monday = 2, wednesday = 4, friday = 6;

TEST(RecordingTexts, ALengthIsRoundedBeforeItsPatternIsChosen)
{
    struct Case {
        double seconds;
        const char *text;
    };
    // The seconds are rounded first and the pattern is picked from the result: 3599.4 becomes 3599
    // and reads "59:59", while 3599.5 becomes 3600 and needs the pattern with hours. Picking the
    // pattern first would show it as "60:00". 7325 is 2 h, 2 min and 5 s, and the last case,
    // 360001 s, shows that hours are not wrapped into days. A negative or NaN length reads as
    // zero.
    for (const Case &c : {Case{0, "0:00"}, Case{59.4, "0:59"}, Case{59.5, "1:00"}, Case{3599.4, "59:59"}, Case{3599.5, "1:00:00"},
                          Case{3600, "1:00:00"}, Case{7325, "2:02:05"}, Case{-3, "0:00"}, Case{std::nan(""), "0:00"},
                          Case{36000 * 10 + 1, "100:00:01"}})
        EXPECT_EQ(RecordingTexts::duration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    // The running rows' timer reads the same rule from two clock readings.
    EXPECT_EQ(ActiveRecordingsModel::elapsed(1000, 1000 + 3599500), QStringLiteral("1:00:00"));
    // A start of -1 is the mark for "no start", the same value StartedRole gives for a song being
    // saved. It yields an empty text, not the 5.001 seconds that a plain subtraction would give.
    EXPECT_EQ(ActiveRecordingsModel::elapsed(-1, 5000), QString());
}

TEST(RecordingTexts, SizesBadgesAndSecondLines)
{
    // The subtitles at the end of this test count records, and their Ukrainian plural forms need
    // this object alive.
    const UkrainianForms forms;
    struct Case {
        qint64 bytes;
        const char *english;
        const char *ukrainian;
    };
    // Units step by 1000, not 1024. Kilobytes are whole, megabytes show up to one decimal and
    // gigabytes up to two, without trailing zeros. The unit is settled after rounding: 999'600
    // bytes would be 1000 KB, so it reads "1 MB".
    for (const Case &c : {Case{999, "999 bytes", "999 байт"}, Case{1000, "1 KB", "1 КБ"}, Case{15'400, "15 KB", "15 КБ"},
                          Case{1'500'000, "1.5 MB", "1,5 МБ"}, Case{2'000'000, "2 MB", "2 МБ"}, Case{999'600, "1 MB", "1 МБ"},
                          Case{3'250'000'000, "3.25 GB", "3,25 ГБ"}}) {
        // The locale argument decides the unit and the decimal sign. The English text is expected
        // although the Ukrainian forms are installed at this point.
        EXPECT_EQ(RecordingTexts::fileSize(c.bytes, american), QString::fromUtf8(c.english)) << c.bytes;
        EXPECT_EQ(RecordingTexts::fileSize(c.bytes, ukrainian), QString::fromUtf8(c.ukrainian)) << c.bytes;
    }
    // The badge is the file name's suffix in capitals; a name without a suffix gives an empty
    // badge.
    EXPECT_EQ(RecordingTexts::badge(QStringLiteral("/m/a b/Song.m4a")), QStringLiteral("M4A"));
    EXPECT_EQ(RecordingTexts::badge(QStringLiteral("/m/no extension")), QString());

    // The line is built up field by field on one record. With no title it is a recording of the
    // broadcast, whatever the station is called; with a title it becomes artist, separator and
    // station.
    RecordedTrack track;
    track.stationName = QStringLiteral("Промінь");
    EXPECT_EQ(RecordingTexts::secondLine(track), QStringLiteral("Запис ефіру"));
    track.title = QStringLiteral("Обійми");
    EXPECT_EQ(RecordingTexts::secondLine(track), QStringLiteral("Промінь")) << "no artist, no separator";
    // The artist is optional, and an empty string counts as present, unlike the unset value
    // before. That is why the separator now appears with nothing in front of it.
    track.artist = QString();
    EXPECT_EQ(RecordingTexts::secondLine(track), QStringLiteral(" · Промінь")) << "an empty artist stays";
    track.artist = QStringLiteral("Океан Ельзи");
    EXPECT_EQ(RecordingTexts::secondLine(track), QStringLiteral("Океан Ельзи · Промінь"));

    EXPECT_EQ(RecordingTexts::homeAbbreviated(QDir::homePath() + QStringLiteral("/Music/Velumora")), QStringLiteral("~/Music/Velumora"));
    EXPECT_EQ(RecordingTexts::homeAbbreviated(QStringLiteral("/srv/rec")), QStringLiteral("/srv/rec"));
    // The subtitle adds up the sizes, so three copies of this 1.5 MB record give 4.5 MB. With no
    // records it shows the folder instead, shortened in the same way as above.
    track.bytes = 1'500'000;
    EXPECT_EQ(RecordingTexts::subtitle({track}, QString(), ukrainian), QStringLiteral("1 запис · 1,5 МБ"));
    EXPECT_EQ(RecordingTexts::subtitle({track, track, track}, QString(), ukrainian), QStringLiteral("3 записи · 4,5 МБ"));
    EXPECT_EQ(RecordingTexts::subtitle({}, QDir::homePath() + QStringLiteral("/Music"), ukrainian), QStringLiteral("~/Music"));
}

// Builds an entry with a new identifier on each call, so two entries never replace each other when
// saved. An empty set of weekdays makes it a one-off. isEnabled keeps the type's default, and the
// list tests below count on that being on.
ScheduledRecording entry(QSet<qint64> weekdays, const QDateTime &start, qint64 minutes)
{
    ScheduledRecording e;
    e.id = QUuid::createUuid();
    e.station = radio(QStringLiteral("s"), QStringLiteral("Промінь"));
    e.weekdays = std::move(weekdays);
    e.start = start;
    e.minutes = minutes;
    return e;
}

TEST(ScheduleTexts, TheWeekStartsOnTheLocalesFirstDay)
{
    // These numbers differ from Qt's, where Monday is 1 and Sunday is 7. A first day taken from
    // QLocale has to be converted, Monday from 1 to 2 and Sunday from 7 to 1, before the week can
    // be laid out.
    EXPECT_EQ(ScheduleTexts::weekOrder(ukrainian), (QList<qint64>{2, 3, 4, 5, 6, 7, 1}));
    EXPECT_EQ(ScheduleTexts::weekOrder(american), (QList<qint64>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ScheduleTexts::weekOrder(QLocale(QStringLiteral("ar_EG"))).first(), 7) << "Saturday first";
    EXPECT_EQ(ScheduleTexts::shortWeekday(monday, ukrainian), QStringLiteral("Пн"));
    EXPECT_EQ(ScheduleTexts::weekdayName(monday, ukrainian), QStringLiteral("понеділок"));
    EXPECT_EQ(ScheduleTexts::shortWeekday(sunday, american), QStringLiteral("Sun"));
}

TEST(ScheduleTexts, TheSummaryNamesTheDaysInWeekOrderThenTheTimes)
{
    // Monday 2 March 2026 in Kyiv.
    struct Case {
        // A QSet has no order of its own, so the order of the days in the summary has to come from
        // the locale's week. Sunday and Monday read "Пн, Нд" in Ukrainian but "Sun, Mon" in US
        // English.
        QSet<qint64> days;
        int hour, minute;
        qint64 minutes;
        const QLocale *locale;
        const char *summary;
    };
    // The end is the start plus the minutes: 21:15 and 90 minutes give 10:45 PM. All seven days
    // collapse into one word, and an empty set means a one-off, which names its date instead of
    // weekdays.
    const QList<Case> cases = {
        {{wednesday, monday}, 9, 0, 60, &ukrainian, "Пн, Ср · 09:00–10:00"},
        {{sunday, monday}, 9, 0, 60, &ukrainian, "Пн, Нд · 09:00–10:00"},
        {{sunday, monday}, 9, 0, 60, &american, "Sun, Mon · 9:00 AM–10:00 AM"},
        {{monday, wednesday}, 21, 15, 90, &american, "Mon, Wed · 9:15 PM–10:45 PM"},
        {{1, 2, 3, 4, 5, 6, 7}, 7, 0, 30, &ukrainian, "Щодня · 07:00–07:30"},
        // The end on the next day shows only its time.
        {{friday}, 23, 30, 30, &ukrainian, "Пт · 23:30–00:00"},
        {{friday}, 23, 30, 60, &ukrainian, "Пт · 23:30–00:30"},
        // Once: the day and the full month.
        {{}, 14, 0, 60, &ukrainian, "2 березня · 14:00–15:00"},
        {{}, 14, 0, 60, &american, "March 2 · 2:00 PM–3:00 PM"},
    };
    for (const Case &c : cases) {
        // Every case gets the same start date, Monday 2 March, even the Friday ones. For a
        // repeating entry just the time of day is used, so the date shows in the one-off cases
        // alone. The zone is passed in, which keeps the result apart from the machine's own.
        const QString summary = ScheduleTexts::summary(entry(c.days, inKyiv(2026, 3, 2, c.hour, c.minute), c.minutes), *c.locale, kyiv());
        // Qt may write a narrow no-break space before the day period.
        EXPECT_EQ(QString(summary).replace(QChar(0x202F), QLatin1Char(' ')), QString::fromUtf8(c.summary));
    }
}

TEST(ScheduleTexts, ANewEntryStartsAtTheNextFullHour)
{
    struct Case {
        QDateTime now;
        QDateTime start;
    };
    // The start is strictly later than now: 14:00:00 gives 15:00, not 14:00. From 23:30 it moves
    // to the next day, and from 02:30 on 29 March it lands on 04:00 because 03:00 does not exist
    // that day.
    for (const Case &c : {Case{inKyiv(2026, 3, 2, 14, 0, 0), inKyiv(2026, 3, 2, 15, 0)}, Case{inKyiv(2026, 3, 2, 14, 59, 59), inKyiv(2026, 3, 2, 15, 0)},
                          Case{inKyiv(2026, 3, 2, 23, 30), inKyiv(2026, 3, 3, 0, 0)},
                          // The clock goes from 03:00 to 04:00 on 29 March.
                          Case{inKyiv(2026, 3, 29, 2, 30), inKyiv(2026, 3, 29, 4, 0)}}) {
        // Without a station the draft carries a placeholder with the id "none" and no streams, so
        // the editor has an entry to show before a station is picked.
        const ScheduledRecording draft = ScheduleTexts::draft(std::nullopt, c.now, kyiv());
        EXPECT_EQ(draft.start, c.start) << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(draft.minutes, 60);
        EXPECT_TRUE(draft.weekdays.isEmpty());
        EXPECT_TRUE(draft.isEnabled);
        EXPECT_FALSE(draft.id.isNull());
        EXPECT_EQ(draft.station.id, QStringLiteral("none"));
        EXPECT_TRUE(draft.station.streams.isEmpty());
    }
    // Two drafts made at the same moment still differ in id. Saving replaces the entry with the
    // same id, so a shared one would let the second new entry overwrite the first.
    EXPECT_NE(ScheduleTexts::draft(std::nullopt, inKyiv(2026, 3, 2, 1, 0), kyiv()).id,
              ScheduleTexts::draft(std::nullopt, inKyiv(2026, 3, 2, 1, 0), kyiv()).id);
}

TEST(ScheduleTexts, TheLengthStepsByAQuarterHourFrom15To720)
{
    struct Case {
        qint64 minutes;
        int direction;
        qint64 next;
    };
    // A length off the quarter-hour grid goes to the nearest step in the given direction: 50
    // becomes 60 upwards and 45 downwards, not 65 or 35. The result is held within 15 and 720, so
    // 1000 comes down to 720 in one step.
    for (const Case &c : {Case{15, -1, 15}, Case{15, 1, 30}, Case{60, -1, 45}, Case{60, 1, 75}, Case{705, 1, 720}, Case{720, 1, 720},
                          Case{50, 1, 60}, Case{50, -1, 45}, Case{1, 1, 15}, Case{1000, -1, 720}})
        EXPECT_EQ(ScheduleTexts::stepped(c.minutes, c.direction), c.next) << c.minutes << " " << c.direction;
    EXPECT_EQ(ScheduleTexts::durationText(90, ukrainian), QStringLiteral("1 год і 30 хв"));
    EXPECT_EQ(ScheduleTexts::durationText(15, american), QStringLiteral("15 min"));
}

// ---- the lists over the model

class RecordingLists : public RecordingTest {
protected:
    // The base's SetUp runs first, so nothing it sets can replace this locale, and the test bodies
    // call makeModel() after both.
    void SetUp() override
    {
        RecordingTest::SetUp();
        locale = ukrainian;
    }
};

TEST_F(RecordingLists, ASongBeingSavedListsTheStationWithoutATimerOrAStop)
{
    auto model = makeModel();
    ActiveRecordingsModel rows;
    // The tester listens to the model's signals for the rest of the test and aborts on an
    // inconsistent insert, removal or index. It is attached before setModel() so that the first
    // filling is watched as well, and it is declared after the rows so that it goes before them.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rows.setModel(model.get());
    EXPECT_EQ(rows.count(), 0);
    model->player()->play(radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь")));

    // Not recording, no start, no file, but a song being saved: that last flag alone is enough for
    // a "main" row.
    model->recording()->setRecordingStatus(Recorder::Status{false, std::nullopt, std::nullopt, true});
    ASSERT_EQ(rows.keys(), QStringList{QStringLiteral("main")});
    // This index is good just until the model changes, so the checks after the next status ask for
    // the row again.
    const QModelIndex main = rows.index(0);
    EXPECT_EQ(main.data(ActiveRecordingsModel::DetailRole).toString(), QStringLiteral("Зберігається пісня, що грає"));
    EXPECT_EQ(main.data(ActiveRecordingsModel::StartedRole).toDouble(), -1.0);
    EXPECT_FALSE(main.data(ActiveRecordingsModel::CanStopRole).toBool());
    // Its stop would have started a recording: it does nothing.
    rows.stop(QStringLiteral("main"));
    // The recorder must exist before first() is used, as first() on an empty list is undefined.
    ASSERT_EQ(mainRecorders.size(), 1);
    EXPECT_EQ(mainRecorders.first()->starts.size(), 0);
    EXPECT_EQ(mainRecorders.first()->stops, 0);

    // Recording, before its first file is open: no detail line; then the file's name.
    const QDateTime started = now.addSecs(-65);
    model->recording()->setRecordingStatus(Recorder::Status{true, started, std::nullopt, false});
    EXPECT_EQ(rows.index(0).data(ActiveRecordingsModel::DetailRole).toString(), QString());
    EXPECT_TRUE(rows.index(0).data(ActiveRecordingsModel::CanStopRole).toBool());
    // The start travels as milliseconds since 1970 in a double: too large for a 32-bit int, yet
    // held exactly.
    EXPECT_EQ(rows.index(0).data(ActiveRecordingsModel::StartedRole).toDouble(), double(started.toMSecsSinceEpoch()));
    model->recording()->setRecordingStatus(Recorder::Status{true, started, QStringLiteral("12-00 Пісня.mp3"), false});
    EXPECT_EQ(rows.index(0).data(ActiveRecordingsModel::DetailRole).toString(), QStringLiteral("12-00 Пісня.mp3"));
    // The same call that did nothing above now reaches the recorder, because a recording is under
    // way.
    rows.stop(QStringLiteral("main"));
    EXPECT_EQ(mainRecorders.first()->stops, 1);
}

TEST_F(RecordingLists, ScheduledRunsComeEarliestFirstAndStopByDisablingTheirEntry)
{
    auto model = makeModel();
    ActiveRecordingsModel rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rows.setModel(model.get());
    // The clock stands at 12:00. This entry began at 11:59 for 60 minutes and ends at 12:59; the
    // next began at 11:50 for 30 and ends at 12:20. Both are in progress, so saving starts them at
    // once. The later one is saved first, so the expected order cannot come from the order of
    // saving.
    const ScheduledRecording late = entry({}, now.addSecs(-60), 60);
    const ScheduledRecording early = entry({}, now.addSecs(-600), 30);
    ASSERT_TRUE(model->recording()->saveSchedule(late));
    ASSERT_TRUE(model->recording()->saveSchedule(early));
    // A scheduled row's key is its entry's id without braces, which cannot clash with the
    // listener's own "main" row.
    ASSERT_EQ(rows.keys(), (QStringList{early.id.toString(QUuid::WithoutBraces), late.id.toString(QUuid::WithoutBraces)}));
    EXPECT_EQ(rows.index(0).data(ActiveRecordingsModel::DetailRole).toString(), QStringLiteral("За розкладом, до 12:20"));
    EXPECT_EQ(rows.index(1).data(ActiveRecordingsModel::DetailRole).toString(), QStringLiteral("За розкладом, до 12:59"));

    // Stopping has to disable the entry as well. Its time is not over, so the next check would
    // otherwise start the run again.
    rows.stop(early.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(rows.keys(), QStringList{late.id.toString(QUuid::WithoutBraces)});
    // The entry stays in the schedule, switched off, because its time has not passed yet. It is
    // looked up by id, as a disabled entry may have moved in the order.
    const auto stopped = std::find_if(model->recording()->schedule().cbegin(), model->recording()->schedule().cend(),
                                      [&](const ScheduledRecording &e) { return e.id == early.id; });
    ASSERT_NE(stopped, model->recording()->schedule().cend());
    EXPECT_FALSE(stopped->isEnabled);
}

TEST_F(RecordingLists, FilesAreListedByDayNewestFirstAndANewScheduleStartsFromTheListenersStation)
{
    const UkrainianForms forms;
    auto model = makeModel();
    RecordingsModel files;
    QAbstractItemModelTester tester(&files, QAbstractItemModelTester::FailureReportingMode::Fatal);
    files.setModel(model.get());
    // Each record has 500'000 bytes, which makes the subtitle's 2 MB for four. The station's name
    // is stored in the record itself, and the row is expected to show it.
    const auto recorded = [](const QDateTime &started, const char *title) {
        RecordedTrack track;
        track.id = QUuid::createUuid();
        track.path = QStringLiteral("/srv/rec/") + QString::fromUtf8(title) + QStringLiteral(".mp3");
        track.stationID = QStringLiteral("gone");
        track.stationName = QStringLiteral("Зникла");
        track.title = QString::fromUtf8(title);
        track.started = started;
        track.bytes = 500'000;
        return track;
    };
    // Today 12:00 in Kyiv: one just after midnight, one of the morning, yesterday's, a week ago's.
    const RecordedTrack midnight = recorded(inKyiv(2026, 3, 2, 0, 5), "a");
    // The records just after midnight and at 23:55 are ten minutes apart but belong to different
    // days. In UTC both fall on 1 March, so days counted there would put them under one title.
    const RecordedTrack morning = recorded(inKyiv(2026, 3, 2, 9, 0), "b");
    const RecordedTrack yesterday = recorded(inKyiv(2026, 3, 1, 23, 55), "c");
    const RecordedTrack weekAgo = recorded(inKyiv(2026, 2, 23, 10, 0), "d");
    // The list is handed over out of order; the view model sorts it by start, newest first.
    model->recording()->setRecordings({midnight, weekAgo, morning, yesterday});
    EXPECT_EQ(files.shownIDs(), (QList<QUuid>{morning.id, midnight.id, yesterday.id, weekAgo.id}));
    QStringList days;
    for (int i = 0; i < files.count(); ++i)
        days.append(files.index(i).data(RecordingsModel::DayTitleRole).toString().replace(QChar(0x202F), QLatin1Char(' ')));
    // Today and yesterday get words, older days the full date, even where the weekday is the same
    // as today's: 23 February is a Monday too.
    EXPECT_EQ(days, (QStringList{QStringLiteral("Сьогодні"), QStringLiteral("Сьогодні"), QStringLiteral("Учора"), QStringLiteral("23 лютого 2026 р.")}));
    EXPECT_EQ(files.subtitle(), QStringLiteral("4 записи · 2 МБ"));
    EXPECT_EQ(files.index(0).data(RecordingsModel::StationRole).toMap().value(QStringLiteral("name")), QStringLiteral("Зникла"));

    // A record dropped and one added: the rest keep their rows.
    model->recording()->setRecordings({recorded(inKyiv(2026, 3, 2, 11, 0), "e"), midnight, morning, yesterday});
    EXPECT_EQ(files.count(), 4);
    // The week-old record is gone and the one from 11:00 takes the first row, so the count stays
    // at four and the other three are compared from the second row on.
    EXPECT_EQ(files.shownIDs().mid(1), (QList<QUuid>{morning.id, midnight.id, yesterday.id}));

    // The new entry's station: the current one, else the first favourite, else a featured one.
    files.newSchedule();
    ASSERT_TRUE(model->navigation()->sheet());
    ASSERT_TRUE(model->navigation()->sheet()->scheduleEntry());
    EXPECT_EQ(model->navigation()->sheet()->scheduleEntry()->station.id, QStringLiteral("none"));
    // The clock is at exactly 12:00, and a draft starts at the next full hour, not the current
    // one.
    EXPECT_EQ(model->navigation()->sheet()->scheduleEntry()->start, inKyiv(2026, 3, 2, 13, 0));
    model->player()->play(radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь")));
    // The second call puts a new draft in place of the open one without the first sheet being
    // closed.
    files.newSchedule();
    EXPECT_EQ(model->navigation()->sheet()->scheduleEntry()->station.id, QStringLiteral("ua.promin"));
    EXPECT_TRUE(model->navigation()->sheet()->id().startsWith(QStringLiteral("schedule-")));
}

TEST_F(RecordingLists, ScheduleRowsFollowTheScheduleAndItsRuns)
{
    auto model = makeModel();
    ScheduleRowsModel rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rows.setModel(model.get());
    // Monday's run of this entry lasted from 09:00 to 10:00 and is over at 12:00, so its row must
    // not show a recording while the one-off's does.
    const ScheduledRecording weekly = entry({monday, wednesday}, inKyiv(2026, 3, 2, 9, 0), 60);
    const ScheduledRecording running = entry({}, now.addSecs(-60), 30);
    ASSERT_TRUE(model->recording()->saveSchedule(weekly));
    ASSERT_TRUE(model->recording()->saveSchedule(running));
    ASSERT_EQ(rows.count(), 2);
    // Rows are found by id because the schedule is sorted by next run, and switching an entry off
    // can move its row. An entry without a row gives an invalid index, which the last check of
    // this test looks for.
    const auto rowOf = [&](const ScheduledRecording &e) {
        for (int i = 0; i < rows.count(); ++i)
            if (rows.index(i).data(ScheduleRowsModel::IdRole).toString() == e.id.toString(QUuid::WithoutBraces))
                return rows.index(i);
        return QModelIndex();
    };
    EXPECT_EQ(rowOf(weekly).data(ScheduleRowsModel::SummaryRole).toString(), QStringLiteral("Пн, Ср · 09:00–10:00"));
    EXPECT_TRUE(rowOf(running).data(ScheduleRowsModel::RecordingRole).toBool());
    EXPECT_FALSE(rowOf(weekly).data(ScheduleRowsModel::RecordingRole).toBool());

    rows.setEnabled(weekly.id.toString(QUuid::WithoutBraces), false);
    EXPECT_FALSE(rowOf(weekly).data(ScheduleRowsModel::EnabledRole).toBool());
    // The editor gets the entry with its own id, so saving there replaces this entry and does not
    // add a second one.
    rows.edit(weekly.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(model->navigation()->sheet() && model->navigation()->sheet()->scheduleEntry());
    EXPECT_EQ(model->navigation()->sheet()->scheduleEntry()->id, weekly.id);
    rows.remove(weekly.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(rows.count(), 1);
    EXPECT_FALSE(rowOf(weekly).isValid());
}

} // namespace
