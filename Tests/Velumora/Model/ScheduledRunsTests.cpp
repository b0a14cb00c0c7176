// The schedule as the model keeps and runs it, on a clock the test sets in Kyiv: saving and
// sorting entries, what cannot be saved, the check that starts and ends runs on silent engines of
// their own, its log lines, removing one-off entries that are over, and finishing at quit.

#include "RecordingHarness.h"

#include "Velumora/Model/Parts/SystemActions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

// The empty set of weekdays makes this a one-off entry, enabled from the start. Each call makes a
// new id, so a test that edits an entry has to copy it instead of calling this again.
ScheduledRecording once(const QDateTime &start, qint64 minutes, const Station &station = radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь")))
{
    return ScheduledRecording{QUuid::createUuid(), station, {}, start, minutes, true};
}

// For a repeating entry, start gives the time of day and the days say when it applies. The tests
// therefore pass dates in January and still expect runs in March or October.
ScheduledRecording weekly(QSet<qint64> days, const QDateTime &start, qint64 minutes,
                          const Station &station = radio(QStringLiteral("ua.kultura"), QStringLiteral("Культура")))
{
    return ScheduledRecording{QUuid::createUuid(), station, std::move(days), start, minutes, true};
}

// Reads the file's bytes back through the same JSON reader the entries have. Bytes that do not
// parse give an empty list, the same as an empty schedule.
QList<ScheduledRecording> scheduleOnDisk(const QByteArray &bytes)
{
    const auto read = ScheduledRecording::listFromJson(QJsonDocument::fromJson(bytes).array());
    return read ? read->entries : QList<ScheduledRecording>();
}

// ---- saving

TEST_F(RecordingTest, SavingSortsByNextRunWritesAndChecks)
{
    auto model = makeModel();
    // The model posts its first check to the event loop. Running it here keeps it from falling
    // between the steps below.
    QCoreApplication::processEvents();
    const ScheduledRecording tomorrow = once(inKyiv(2026, 3, 3, 9, 0), 60);
    ScheduledRecording disabled = once(inKyiv(2026, 3, 2, 15, 0), 60);
    disabled.isEnabled = false;
    const ScheduledRecording tonight = weekly({2}, inKyiv(2026, 1, 1, 20, 0), 60); // Monday, today
    EXPECT_TRUE(model->recording()->saveSchedule(disabled));
    EXPECT_TRUE(model->recording()->saveSchedule(tomorrow));
    EXPECT_TRUE(model->recording()->saveSchedule(tonight));
    // The weekly entry runs today at 20:00 and the one-off tomorrow at 09:00. The disabled one
    // comes last although its 15:00 would be the earliest, since it has no next run to sort by.
    EXPECT_EQ(model->recording()->schedule(), (QList<ScheduledRecording>{tonight, tomorrow, disabled}));
    EXPECT_EQ(scheduleOnDisk(fileBytes(QStringLiteral("Schedule.json"))), model->recording()->schedule());

    // An edit keeps the identity and the place its run gives it.
    ScheduledRecording earlier = tomorrow;
    // Moving the start from tomorrow to 18:00 today puts the entry ahead of the one at 20:00. The
    // copy keeps its id, so it replaces the old entry and the count stays at three.
    earlier.start = inKyiv(2026, 3, 2, 18, 0);
    EXPECT_TRUE(model->recording()->saveSchedule(earlier));
    EXPECT_EQ(model->recording()->schedule(), (QList<ScheduledRecording>{earlier, tonight, disabled}));

    // Removing keeps the others' order; an unknown identifier changes nothing.
    model->recording()->removeSchedule(tonight.id);
    EXPECT_EQ(model->recording()->schedule(), (QList<ScheduledRecording>{earlier, disabled}));
    // The spy is made after the removal, so it counts just the call with the unknown id.
    QSignalSpy changed(model->recording(), &Recording::scheduleChanged);
    model->recording()->setSchedule(QUuid::createUuid(), false);
    EXPECT_EQ(changed.count(), 0);
    model->recording()->setSchedule(earlier.id, false);
    EXPECT_FALSE(model->recording()->schedule().last().isEnabled) << "a disabled entry has no next run";
}

TEST_F(RecordingTest, WhatCannotRunIsNotSavedAsIfItWould)
{
    auto model = makeModel();
    // Wholly past: it would never run.
    EXPECT_FALSE(model->recording()->saveSchedule(once(now.addSecs(-3600), 30)));
    // A refused entry leaves no trace, neither in the list nor as a file on disk.
    EXPECT_TRUE(model->recording()->schedule().isEmpty());
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("Schedule.json"))));
    // Begun but not over: saved, and it runs at once for the rest.
    EXPECT_TRUE(model->recording()->saveSchedule(once(now.addSecs(-600), 30)));
    EXPECT_EQ(model->recording()->scheduledRuns().size(), 1);

    // Minutes are kept within one and a week, so the end never overflows.
    const struct {
        qint64 minutes;
        qint64 kept;
    } lengths[] = {{0, 1}, {-5, 1}, {std::numeric_limits<qint64>::max(), 10080}, {std::numeric_limits<qint64>::min(), 1}, {720, 720}};
    // The upper bound is 7 × 24 × 60 = 10080 minutes. The largest qint64 would overflow as soon as
    // it was turned into seconds, so the length has to be cut before the end is worked out. A
    // length out of range is corrected and saved, not refused.
    for (const auto &length : lengths) {
        // The start is a day ahead, so no run begins while the lengths are checked.
        ScheduledRecording entry = once(now.addDays(1), length.minutes);
        ASSERT_TRUE(model->recording()->saveSchedule(entry)) << length.minutes;
        // Looked up by id because the entries of the earlier rounds are still in the schedule.
        const auto saved = std::find_if(model->recording()->schedule().cbegin(), model->recording()->schedule().cend(),
                                        [&](const ScheduledRecording &e) { return e.id == entry.id; });
        ASSERT_NE(saved, model->recording()->schedule().cend());
        EXPECT_EQ(saved->minutes, length.kept) << length.minutes;
    }
}

// ---- the check

TEST_F(RecordingTest, ARunStartsWithinTenSecondsLogsAndEndsAndItsOneOffEntryGoes)
{
    // Seven seconds before the start, so ten-second ticks miss the full minute: the first one
    // comes at 18:00:03 and starts the run three seconds late.
    now = inKyiv(2026, 3, 2, 17, 59, 53);
    auto model = makeModel();
    QCoreApplication::processEvents();
    const Station promin = radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь"));
    const ScheduledRecording entry = once(inKyiv(2026, 3, 2, 18, 0), 30, promin);
    ASSERT_TRUE(model->recording()->saveSchedule(entry));
    // The model's tick every ten seconds, from a moment that is not on the minute.
    QDateTime started;
    // The loop stops at the first tick that finds a run and gives up after a minute, so a run that
    // does not start fails the ASSERT below instead of looping on.
    for (int tick = 0; tick < 6 && !started.isValid(); ++tick) {
        now = now.addSecs(10);
        model->recording()->checkSchedule();
        if (!model->recording()->scheduledRuns().isEmpty())
            started = now;
    }
    ASSERT_TRUE(started.isValid());
    EXPECT_GE(started, entry.start);
    EXPECT_LT(entry.start.secsTo(started), 10) << "at most ten seconds late";
    // The sizes are asserted first because the checks below call first() on these lists.
    ASSERT_EQ(runEngines.size(), 1);
    ASSERT_EQ(runRecorders.size(), 1);
    EXPECT_TRUE(runEngines.first()->silent);
    EXPECT_EQ(runEngines.first()->played, QList<Station>{promin});
    ASSERT_EQ(runRecorders.first()->starts.size(), 1);
    EXPECT_EQ(runRecorders.first()->starts.first().second, promin);
    EXPECT_TRUE(engine->played.isEmpty()) << "the listener's engine is left alone";
    EXPECT_TRUE(model->recording()->isBusyRecording());
    // The time is formatted as the log does it, since the short format depends on the default
    // locale: 18:30 in one, 6:30 PM in another.
    const QString until = QLocale().toString(QTime(18, 30), QLocale::ShortFormat);
    EXPECT_EQ(logged(*model, QStringLiteral("Schedule: recording Промінь until ") + until).size(), 1) << model->eventLog()->logLines().join(u'\n').toStdString();

    // Its engine's and recorder's lines are the run's own.
    runEngines.first()->onLog(QStringLiteral("Connected"));
    runRecorders.first()->onLog(QStringLiteral("Recording a.mp3"));
    EXPECT_EQ(logged(*model, QStringLiteral("Schedule, Промінь: Connected")).size(), 1);
    EXPECT_EQ(logged(*model, QStringLiteral("Schedule, Промінь: Recording a.mp3")).size(), 1);
    // Its files are listed as scheduled ones.
    RecordedTrack file{QUuid::createUuid(), QStringLiteral("/srv/a.mp3"), promin.id, promin.name, std::nullopt, std::nullopt, now, 1, 1, true};
    // The test calls the fake recorder's callback as a finished file would. The record must go
    // into the one list that the listener's own files share, while the listener's recording status
    // stays untouched.
    runRecorders.first()->onFinished(file);
    EXPECT_EQ(model->recording()->recordings(), QList<RecordedTrack>{file});
    EXPECT_FALSE(model->recording()->recordingStatus().isRecording) << "the listener's status stays";

    // Before its end it goes on.
    now = inKyiv(2026, 3, 2, 18, 29, 59);
    // One second before the end, which is 18:00 plus 30 minutes, even though the run itself began
    // late.
    model->recording()->checkSchedule();
    EXPECT_EQ(runRecorders.first()->stops, 0);
    // The first check at its end ends it, and the same check removes the entry.
    now = inKyiv(2026, 3, 2, 18, 30, 4);
    model->recording()->checkSchedule();
    EXPECT_EQ(runRecorders.first()->stops, 1);
    EXPECT_EQ(runEngines.first()->stops, 1);
    EXPECT_TRUE(model->recording()->scheduledRuns().isEmpty());
    EXPECT_FALSE(model->recording()->isBusyRecording());
    EXPECT_EQ(logged(*model, QStringLiteral("Schedule: Промінь finished")).size(), 1);
    EXPECT_TRUE(model->recording()->schedule().isEmpty());
    // The entry has to go from the file as well, or the next start would read it again.
    EXPECT_TRUE(scheduleOnDisk(fileBytes(QStringLiteral("Schedule.json"))).isEmpty());
    // Ending and starting happen in the same check, so an ended run must not be taken for one that
    // is due.
    EXPECT_EQ(runEngines.size(), 1) << "nothing starts again";
}

TEST_F(RecordingTest, ARunsStartAndEndAreNotifiedOnlyWhenAskedFor)
{
    const Station promin = radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь"));
    // The notifier belongs to the fixture and outlives each round's model, so its posts are
    // cleared before the next round.
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "notifications asked for" : "notifications off");
        now = inKyiv(2026, 3, 2, 12, 0);
        notifier->posts.clear();
        auto model = makeModel();
        // Set before the entry is saved, because saving starts the run at once and with it the
        // first notification.
        model->systemActions()->setNotifySchedule(asked);
        // Begun ten minutes ago: it runs at once for the rest.
        const ScheduledRecording entry = once(now.addSecs(-600), 30, promin);
        ASSERT_TRUE(model->recording()->saveSchedule(entry));
        ASSERT_EQ(model->recording()->scheduledRuns().size(), 1);
        // The entry began at 11:50 for 30 minutes, so this is 12:20:01, one second past its end.
        now = entry.start.addSecs(30 * 60 + 1);
        model->recording()->checkSchedule();
        ASSERT_TRUE(model->recording()->scheduledRuns().isEmpty());

        const QString until = QLocale().toString(entry.start.addSecs(30 * 60).toLocalTime().time(), QLocale::ShortFormat);
        using Posts = QList<std::pair<QString, QString>>;
        const Posts expected {
            {QStringLiteral("Почався запис за розкладом"), QStringLiteral("Промінь, до ") + until},
            {QStringLiteral("Завершився запис за розкладом"), QStringLiteral("Промінь")},
        };
        EXPECT_EQ(notifier->posts, asked ? expected : Posts());
        // The model goes first and the lists of fakes are emptied after it, so the next round
        // counts its engines and recorders from zero.
        model.reset();
        runEngines.clear();
        runRecorders.clear();
    }
}

TEST_F(RecordingTest, ADisabledEntryNeverStarts)
{
    auto model = makeModel();
    ScheduledRecording entry = once(now.addSecs(60), 30);
    entry.isEnabled = false;
    ASSERT_TRUE(model->recording()->saveSchedule(entry));
    // Twelve ticks make two minutes. The entry's time begins after one, so an enabled entry would
    // have started halfway through.
    for (int tick = 0; tick < 12; ++tick) {
        now = now.addSecs(10);
        model->recording()->checkSchedule();
    }
    EXPECT_TRUE(runEngines.isEmpty());
    EXPECT_TRUE(logged(*model, QStringLiteral("Schedule:")).isEmpty());
    // Once its time has passed it goes too.
    now = now.addSecs(3600);
    model->recording()->checkSchedule();
    EXPECT_TRUE(model->recording()->schedule().isEmpty());
}

TEST_F(RecordingTest, AtOpenARunInProgressStartsAndOneThatPassedIsRemoved)
{
    // With the clock at 12:00, the first entry ended at 10:00, the second runs from 11:30 to 12:30
    // and the third is still to come. They are written to the file before the model is made, so it
    // meets them while opening and not through saveSchedule().
    const ScheduledRecording missed = once(inKyiv(2026, 3, 2, 9, 0), 60);
    const ScheduledRecording running = once(inKyiv(2026, 3, 2, 11, 30), 60);
    const ScheduledRecording later = once(inKyiv(2026, 3, 2, 15, 0), 60);
    writeData(QStringLiteral("Schedule.json"), QJsonDocument(ScheduledRecording::listToJson({missed, running, later})).toJson());
    auto model = makeModel();
    EXPECT_TRUE(model->recording()->scheduledRuns().isEmpty()) << "the check comes right after the start";
    QCoreApplication::processEvents();
    ASSERT_EQ(model->recording()->scheduledRuns().size(), 1);
    // The interval begins at 11:30 although the recording begins at 12:00. The run is known by its
    // scheduled start, which later checks and edits compare with.
    EXPECT_EQ(model->recording()->scheduledRuns().value(running.id)->interval().start, running.start)
        << "the run keeps its scheduled start";
    EXPECT_EQ(model->recording()->schedule(), (QList<ScheduledRecording>{running, later}));
}

TEST_F(RecordingTest, WithoutAnEngineNoRunEverStarts)
{
    // The model is made without an engine. An entry already in progress can still be saved, but
    // neither the saving, the posted check nor the direct one may start it.
    auto model = makeModel(false);
    ASSERT_TRUE(model->recording()->saveSchedule(once(now.addSecs(-60), 30)));
    QCoreApplication::processEvents();
    model->recording()->checkSchedule();
    EXPECT_TRUE(model->recording()->scheduledRuns().isEmpty());
    EXPECT_TRUE(runEngines.isEmpty());
}

TEST_F(RecordingTest, TwoOverlappingEntriesRecordAtOnceOnTheirOwnEngines)
{
    auto model = makeModel();
    // The listener's station plays on the main engine, which the two runs must leave alone.
    model->player()->play(radio(QStringLiteral("ua.jazz"), QStringLiteral("Джаз")));
    const Station promin = radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь"));
    const Station kultura = radio(QStringLiteral("ua.kultura"), QStringLiteral("Культура"));
    ASSERT_TRUE(model->recording()->saveSchedule(once(now.addSecs(60), 30, promin)));
    ASSERT_TRUE(model->recording()->saveSchedule(once(now.addSecs(120), 30, kultura)));
    // The entries begin after 60 and 120 seconds, so at 125 both are due and a single check has to
    // start the two of them.
    now = now.addSecs(125);
    model->recording()->checkSchedule();
    ASSERT_EQ(runEngines.size(), 2);
    // Collected in a set because the order in which one check starts its runs does not matter
    // here.
    QSet<QString> played;
    for (const auto &run : runEngines) {
        ASSERT_EQ(run->played.size(), 1);
        played.insert(run->played.first().id);
    }
    EXPECT_EQ(played, (QSet<QString>{promin.id, kultura.id}));
    EXPECT_EQ(engine->played.size(), 1) << "the listener still hears the third";
    EXPECT_EQ(engine->stops, 0);
}

TEST_F(RecordingTest, DisablingARunningEntryEndsItAndEnablingStartsAnotherFile)
{
    auto model = makeModel();
    const ScheduledRecording entry = once(now.addSecs(-60), 30);
    ASSERT_TRUE(model->recording()->saveSchedule(entry));
    ASSERT_EQ(runRecorders.size(), 1);
    // Switching the entry off ends the run in the same call, without waiting for a check.
    model->recording()->setSchedule(entry.id, false);
    EXPECT_EQ(runRecorders.first()->stops, 1);
    EXPECT_TRUE(model->recording()->scheduledRuns().isEmpty());
    // The entry's time is not over, so switching it on starts a run at once. The ended recorder is
    // not used again, yet the new run's interval has the entry's start and not the moment of
    // switching on.
    model->recording()->setSchedule(entry.id, true);
    ASSERT_EQ(runRecorders.size(), 2) << "a new recorder, a new file";
    EXPECT_EQ(model->recording()->scheduledRuns().value(entry.id)->interval().start, entry.start);

    // Deleting it ends the run in the same action.
    model->recording()->removeSchedule(entry.id);
    EXPECT_EQ(runRecorders.at(1)->stops, 1);
    EXPECT_TRUE(model->recording()->scheduledRuns().isEmpty());
}

TEST_F(RecordingTest, AnEditThatMovesTheRunEndsItAndOneThatKeepsItsStartDoesNot)
{
    now = inKyiv(2026, 3, 2, 20, 10); // Monday
    auto model = makeModel();
    // Mondays and Wednesdays at 20:00 for an hour, so at 20:10 the Monday run is in progress as
    // soon as the entry is saved.
    ScheduledRecording entry = weekly({2, 4}, inKyiv(2026, 1, 1, 20, 0), 60);
    ASSERT_TRUE(model->recording()->saveSchedule(entry));
    ASSERT_EQ(runRecorders.size(), 1);
    // Another station and length: the run goes on with what it started with.
    entry.station = radio(QStringLiteral("ua.jazz"), QStringLiteral("Джаз"));
    entry.minutes = 90;
    ASSERT_TRUE(model->recording()->saveSchedule(entry));
    EXPECT_EQ(runRecorders.first()->stops, 0);
    EXPECT_EQ(model->recording()->scheduledRuns().value(entry.id)->station().id, QStringLiteral("ua.kultura"));
    // Another time of day: it ends, and the moved run is not in progress.
    entry.start = inKyiv(2026, 1, 1, 21, 0);
    ASSERT_TRUE(model->recording()->saveSchedule(entry));
    EXPECT_EQ(runRecorders.first()->stops, 1);
    EXPECT_TRUE(model->recording()->scheduledRuns().isEmpty());
}

TEST_F(RecordingTest, WeeklyRunsFollowKyivsClockAcrossBothChanges)
{
    struct Case {
        const char *name;
        QSet<qint64> days;
        QTime at;
        QDateTime checked; // a check at this moment
        std::optional<QDateTime> runStart;
    };
    // Moments around the two changes are given in UTC, since 03:30 in Kyiv does not exist on one
    // of those days and comes twice on the other. In spring the missing 03:30 moves to the end of
    // the gap, 04:00 or 01:00 UTC. In autumn the first 03:30 is 00:30 UTC and the second 01:30
    // UTC. The run from the first lasts until 02:30 UTC, so the second falls inside it and must
    // not begin a run of its own.
    const Case cases[] = {
        // 29 March 2026: at 01:00 UTC the clocks go from 03:00 to 04:00; 03:30 is not on them that day.
        {"spring gap, at 04:00", {1}, QTime(3, 30), QDateTime(QDate(2026, 3, 29), QTime(1, 0, 5), QTimeZone::utc()),
         QDateTime(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc())},
        {"spring gap, before", {1}, QTime(3, 30), QDateTime(QDate(2026, 3, 29), QTime(0, 59, 50), QTimeZone::utc()), std::nullopt},
        {"the day after the gap", {2}, QTime(3, 30), inKyiv(2026, 3, 30, 3, 30, 5), inKyiv(2026, 3, 30, 3, 30)},
        // 25 October 2026: at 01:00 UTC the clocks go back from 04:00 to 03:00; the first 03:30 counts.
        {"autumn repeat, first", {1}, QTime(3, 30), QDateTime(QDate(2026, 10, 25), QTime(0, 30, 5), QTimeZone::utc()),
         QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc())},
        {"autumn repeat, second is in the first's run", {1}, QTime(3, 30), QDateTime(QDate(2026, 10, 25), QTime(1, 30, 5), QTimeZone::utc()),
         QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc())},
        {"across midnight", {2}, QTime(23, 30), inKyiv(2026, 3, 3, 0, 15), inKyiv(2026, 3, 2, 23, 30)},
        {"across midnight, over", {2}, QTime(23, 30), inKyiv(2026, 3, 3, 1, 30), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own fakes, engine and store. The last round's model is already gone
        // by now, and the clock is set before the new one is made.
        runEngines.clear();
        runRecorders.clear();
        engine.reset();
        store.reset();
        now = c.checked;
        auto model = makeModel(true, false);
        // 120 minutes: the autumn run holds both 03:30s.
        const ScheduledRecording entry = weekly(c.days, QDateTime(QDate(2026, 1, 5), c.at, kyiv()), 120);
        model->recording()->saveSchedule(entry);
        // A case without a start expects no run at the moment of the check.
        if (!c.runStart) {
            EXPECT_TRUE(model->recording()->scheduledRuns().isEmpty());
            continue;
        }
        ASSERT_EQ(model->recording()->scheduledRuns().size(), 1);
        const DateInterval run = model->recording()->scheduledRuns().value(entry.id)->interval();
        EXPECT_EQ(run.start, *c.runStart);
        // Measured in real seconds, so an hour skipped or repeated by the clocks neither shortens
        // nor stretches the recording.
        EXPECT_EQ(run.start.secsTo(run.end), 7200) << "the length is the same on any day";
    }
}

// ---- the end of the program

TEST_F(RecordingTest, QuittingFinishesEveryFileListsThemMainFirstAndWritesOnce)
{
    auto model = makeModel();
    const Station promin = radio(QStringLiteral("ua.promin"), QStringLiteral("Промінь"));
    ASSERT_TRUE(model->recording()->saveSchedule(once(now.addSecs(-60), 30, promin)));
    ASSERT_EQ(runRecorders.size(), 1);
    // All three records share the same start, so the order expected below cannot come from sorting
    // by time. It comes from finishing the main recorder first and putting the new files before
    // the older ones.
    const RecordedTrack older{QUuid::createUuid(), QStringLiteral("/srv/old.mp3"), promin.id, promin.name, std::nullopt, std::nullopt, now, 1, 1, false};
    model->recording()->setRecordings({older});
    const RecordedTrack mainFile{QUuid::createUuid(), QStringLiteral("/srv/main.mp3"), promin.id, promin.name, std::nullopt, std::nullopt, now, 1, 1, false};
    const RecordedTrack runFile{QUuid::createUuid(), QStringLiteral("/srv/run.mp3"), promin.id, promin.name, std::nullopt, std::nullopt, now, 1, 1, true};
    // These are the files each fake recorder still has open and hands over when it is finished.
    mainRecorders.first()->open = {mainFile};
    runRecorders.first()->open = {runFile};

    // Made after the list is filled, so the spy counts what finishing writes. Two files from two
    // recorders must go to disk in one write, not one each.
    QSignalSpy written(store.get(), &LibraryStore::fileWritten);
    model->recording()->finishRecordings();
    EXPECT_EQ(model->recording()->recordings(), (QList<RecordedTrack>{mainFile, runFile, older}));
    EXPECT_TRUE(model->recording()->scheduledRuns().isEmpty());
    EXPECT_EQ(runEngines.first()->stops, 1);
    EXPECT_EQ(written.count(), 1);
    EXPECT_EQ(written.first().first().toString(), QStringLiteral("Recordings.json"));

    // With nothing left, nothing is written.
    written.clear();
    model->recording()->finishRecordings();
    EXPECT_EQ(written.count(), 0);
}

} // namespace
