/*
 * Keeps the list of finished recordings, the schedule and the recording settings, and drives one
 * main recorder plus a separate engine and recorder for each scheduled run. Settings and data
 * files are read at construction, before the main recorder is attached to the engine. Recorders
 * report back through callbacks, and a finished track goes through addRecording into the list and
 * its file. Schedule edits are written and then pass through checkSchedule, which moves runs from
 * startRun to endRun and later releases them. Changes to the lists go through setters that signal
 * them; writing to disk is a separate step after the setter.
 */
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/StoredSetting.h"

#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/Recording/RecordingName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

namespace {

// These strings name the stored settings. Renaming one makes readSettings miss the value saved
// under the old name and fall back to its default.
const QString recordingFolderKey = QStringLiteral("recordingFolder");
const QString recordingTemplateKey = QStringLiteral("recordingTemplate");
const QString splitRecordingsKey = QStringLiteral("splitRecordings");
const QString recordingFormatKey = QStringLiteral("recordingFormat");

// An ended run's stop is a request on its recorder's queue, carried out in moments; the run is
// kept this long before it may be released.
constexpr qint64 endedRunKeepMs = 30000;

} // namespace

Recording::Recording(PlaybackEngine *engine, UserDefaults &defaults, LibraryStore *store, const Player &player,
                     const StationLibrary &library, std::function<QDateTime()> now, RunParts parts, QObject *parent)
    : QObject(parent),
      m_engine(engine),
      m_defaults(defaults),
      m_store(store),
      m_player(player),
      m_library(library),
      m_now(std::move(now)),
      m_parts(std::move(parts))
{
    // The saved list has to be loaded before a recorder can report a track: addRecording writes
    // the whole list, so an unloaded one would replace the file with the new track alone.
    readSettings();
    readDataFiles();
    if (m_engine) {
        // The argument false marks the main recorder as not scheduled. Without a factory, or when
        // it returns null, a plain Recorder is used; startRun has no such fallback.
        m_recorder = m_parts.makeRecorder ? m_parts.makeRecorder(false) : nullptr;
        if (!m_recorder)
            m_recorder = std::make_shared<Recorder>();
        attachRecorder();
    }
}

Recording::~Recording()
{
    // Whatever still runs is closed by finishRecordings at the program's end; here the runs only
    // let go of their engines.
    m_scheduledRuns.clear();
    m_endedRuns.clear();
}

QUrl Recording::defaultRecordingFolder()
{
    // Where the platform gives no Music folder of its own, this can be empty or the home folder
    // itself. With home at /home/u the result is then /home/u/Music/Velumora, not
    // /home/u/Velumora.
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty() || music == QDir::homePath())
        music = QDir::homePath() + QStringLiteral("/Music");
    return QUrl::fromLocalFile(music + QStringLiteral("/Velumora"));
}

// Fills the members directly instead of through the setters, so reading neither writes the values
// back nor emits change signals.
void Recording::readSettings()
{
    const UserDefaults &defaults = m_defaults;
    const auto folder = defaults.string(recordingFolderKey);
    // The folder is stored as a local path, not as a URL, to match what setRecordingFolder writes.
    m_recordingFolder = folder ? QUrl::fromLocalFile(*folder) : defaultRecordingFolder();
    m_recordingTemplate = defaults.string(recordingTemplateKey).value_or(QString::fromLatin1(RecordingName::defaultTemplate));
    m_splitRecordings = defaults.boolean(splitRecordingsKey).value_or(true);
    const auto format = defaults.string(recordingFormatKey);
    // A missing setting and a stored name that no format has both end as nullopt here, and so both
    // give the original format.
    m_recordingFormat = (format ? RecordingFormats::fromRawValue(*format) : std::nullopt).value_or(RecordingFormat::original);
}

void Recording::readDataFiles()
{
    LibraryStore *store = m_store;
    if (!store)
        return;
    m_recordings = store->loadRecords<RecordedTrack>(QString::fromLatin1(LibraryStore::recordingsFile), &RecordedTrack::fromJson);
    m_schedule = store->loadRecords<ScheduledRecording>(QString::fromLatin1(LibraryStore::scheduleFile), &ScheduledRecording::fromJson);
}

void Recording::attachRecorder()
{
    // The engine's callback holds only a weak reference, so it does not prolong the recorder's
    // life. The lock keeps the recorder alive while one event is handled, and events after its
    // release are dropped.
    const std::weak_ptr<Recorder> recorder = m_recorder;
    m_engine->setOnRaw([recorder](const PlaybackEngine::RawEvent &event) {
        if (const auto alive = recorder.lock())
            alive->handle(event);
    });
    // The pointer becomes null when this object is destroyed, so a recorder that reports later
    // than that calls nothing.
    const QPointer<Recording> self(this);
    m_recorder->onStatus = [self](const Recorder::Status &status) {
        if (self)
            self->setRecordingStatus(status);
    };
    m_recorder->onFinished = [self](const RecordedTrack &recording) {
        if (self)
            self->addRecording(recording);
    };
    m_recorder->onLog = [self](const QString &line) {
        if (self)
            Q_EMIT self->logLine(line);
    };
}

// Writes the whole list, not a change to it, so it must follow setRecordings. Without a store the
// list lives in memory only.
void Recording::writeRecordings()
{
    if (LibraryStore *store = m_store)
        store->saveJSON(RecordedTrack::listToJson(m_recordings), QString::fromLatin1(LibraryStore::recordingsFile));
}

void Recording::writeSchedule()
{
    if (LibraryStore *store = m_store)
        store->saveJSON(ScheduledRecording::listToJson(m_schedule), QString::fromLatin1(LibraryStore::scheduleFile));
}

bool Recording::isBusyRecording() const
{
    return m_recordingStatus.isRecording || m_recordingStatus.isSavingSong || !m_scheduledRuns.isEmpty();
}

// --- setters ---

void Recording::setRecordingStatus(const Recorder::Status &value)
{
    // Busy is computed from the status and the scheduled runs, so it must be read before the
    // status changes. Going from recording to saving a song, for example, announces a new status
    // but no change of busy.
    const bool wasBusy = isBusyRecording();
    if (!assign(m_recordingStatus, value))
        return;
    Q_EMIT recordingStatusChanged();
    if (isBusyRecording() != wasBusy)
        Q_EMIT isBusyRecordingChanged();
}

void Recording::setRecordings(const QList<RecordedTrack> &value)
{
    if (assign(m_recordings, value))
        Q_EMIT recordingsChanged();
}

void Recording::setSchedule(const QList<ScheduledRecording> &value)
{
    if (assign(m_schedule, value))
        Q_EMIT scheduleChanged();
}

// Does not compare the old and new runs: each call announces scheduledRunsChanged, even when an
// empty set replaces an empty one. The busy signal is still sent only on a real change, so a
// second run beside a first one does not send it.
void Recording::setScheduledRuns(const ScheduledRuns &value)
{
    const bool wasBusy = isBusyRecording();
    m_scheduledRuns = value;
    Q_EMIT scheduledRunsChanged();
    if (isBusyRecording() != wasBusy)
        Q_EMIT isBusyRecordingChanged();
}

void Recording::setRecordingFolder(const QUrl &value)
{
    storeSetting(this, m_recordingFolder, value, m_defaults, recordingFolderKey, value.toLocalFile(), &Recording::recordingFolderChanged);
}

void Recording::setRecordingTemplate(const QString &value)
{
    storeSetting(this, m_recordingTemplate, value, m_defaults, recordingTemplateKey, &Recording::recordingTemplateChanged);
}

void Recording::setSplitRecordings(bool value)
{
    storeSetting(this, m_splitRecordings, value, m_defaults, splitRecordingsKey, &Recording::splitRecordingsChanged);
}

void Recording::setRecordingFormat(RecordingFormat value)
{
    // The setting is stored as the format's name, the same text readSettings turns back with
    // fromRawValue.
    storeSetting(this, m_recordingFormat, value, m_defaults, recordingFormatKey, RecordingFormats::rawValue(value), &Recording::recordingFormatChanged);
}

void Recording::setRecordingFormatName(const QString &name)
{
    if (const auto format = RecordingFormats::fromRawValue(name))
        setRecordingFormat(*format);
}

// --- the listener's recording ---

bool Recording::canSaveSong() const
{
    const Player &player = m_player;
    return player.currentStation() && player.track() && player.state().isActive() && !m_recordingStatus.isRecording
           && !m_recordingStatus.isSavingSong;
}

void Recording::toggleRecording()
{
    const Player &player = m_player;
    if (!player.currentStation())
        return;
    // The choice rests on the status last reported through onStatus. A scheduled run does not set
    // it, so the listener can start a recording while one is in progress.
    if (m_recordingStatus.isRecording) {
        if (m_recorder)
            m_recorder->stop();
        return;
    }
    // A copy: playing may replace the current station's record.
    const Station station = *player.currentStation();
    // A directly connected receiver handles this signal before the next statement runs, so
    // playback has been asked for by the time the recorder starts.
    if (!player.state().isActive())
        Q_EMIT playWanted(station);
    if (m_recorder)
        m_recorder->start(recordingOptions(station), station);
}

void Recording::saveCurrentSong()
{
    // This check also guarantees the current station that is dereferenced below.
    if (!canSaveSong())
        return;
    if (m_recorder)
        m_recorder->saveSong(recordingOptions(*m_player.currentStation()));
}

// Reads the current settings at each call, so a changed folder, template or format is used from
// the next start or saved song on.
Recorder::Options Recording::recordingOptions(const Station &station) const
{
    Recorder::Options options;
    options.folder = m_recordingFolder.toLocalFile();
    options.templateText = m_recordingTemplate;
    options.splitByTrack = m_splitRecordings;
    options.format = m_recordingFormat;
    const auto name = m_library.tree().artwork.constFind(station.id);
    // The picture is optional: with no store, no artwork entry, no path or an unreadable file, the
    // options are returned without it and the recording can still go ahead.
    if (LibraryStore *store = m_store; store && name != m_library.tree().artwork.constEnd())
        if (const std::optional<QString> path = store->artworkPath(*name)) {
            QFile file(*path);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                // readAll can return the part read before an error, so the error state is checked
                // as well as the size; a cut-off picture is not used.
                if (file.error() == QFileDevice::NoError && !bytes.isEmpty())
                    options.artwork = bytes;
            }
        }
    return options;
}

// The order matters: close the recorders, deliver the reports they posted, release the ended runs,
// and only then merge and write the list.
void Recording::finishRecordings()
{
    QList<RecordedTrack> collected;
    if (m_recorder)
        collected += m_recorder->finishAll();
    // Each recorder is closed before its engine is stopped. The runs are removed from the member
    // after the loop, because the loop iterates over it.
    for (const auto &run : std::as_const(m_scheduledRuns)) {
        collected += run->recorder().finishAll();
        run->engine().stop();
    }
    // An ended run's stop has run once its queue has; the file it finished is reported below.
    for (const EndedRun &ended : std::as_const(m_endedRuns))
        collected += ended.run->recorder().finishAll();
    setScheduledRuns({});
    // What the recorders reported while they were closed (the ended runs' files) is delivered first.
    if (QCoreApplication *application = QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(application, QEvent::MetaCall);
    // Must come after the reports are delivered, since releasing a recorder drops what still waits
    // on its queue.
    m_endedRuns.clear();
    // Tracks delivered as reports were already listed and written by addRecording, so with nothing
    // collected there is nothing left to save.
    if (collected.isEmpty())
        return;
    // Collected tracks go in front of the list as it stands after the delivery. With A collected,
    // B just reported and C from before, the result is A, B, C.
    setRecordings(collected + m_recordings);
    writeRecordings();
}

// --- the list of recordings ---

void Recording::addRecording(const RecordedTrack &recording)
{
    // The change is made on a copy because setRecordings compares it with the member; prepending
    // to the member itself would leave no difference and no signal.
    QList<RecordedTrack> recordings = m_recordings;
    recordings.prepend(recording);
    setRecordings(recordings);
    writeRecordings();
}

qsizetype Recording::deleteRecordings(const QList<RecordedTrack> &tracks, QStringList *why)
{
    // Files are moved first and the identifiers of the successful moves gathered, so the list is
    // changed and written once for the whole batch.
    QSet<QUuid> dropped;
    for (const RecordedTrack &track : tracks) {
        const Expected<void, QString> moved = track.moveToTrash();
        if (moved)
            dropped.insert(track.id);
        else {
            Q_EMIT logLine(QStringLiteral("Recording %1 was kept: %2").arg(QDir::toNativeSeparators(track.path), moved.error()));
            if (why)
                why->append(moved.error());
        }
    }
    if (dropped.isEmpty())
        return 0;
    QList<RecordedTrack> kept;
    for (const RecordedTrack &track : std::as_const(m_recordings))
        if (!dropped.contains(track.id))
            kept.append(track);
    // Counts records that left the list, not files moved. From a list of 5, with 3 tracks given
    // and one move failing, 3 records are kept and 2 is returned; a moved track that was not
    // listed adds nothing.
    const qsizetype count = m_recordings.size() - kept.size();
    setRecordings(kept);
    writeRecordings();
    return count;
}

std::optional<RecordedTrack> Recording::recordingWithID(const QString &id) const
{
    // Text that is not a valid identifier parses to a null one and is turned away here, so it
    // cannot match a record whose own identifier is null. The match is returned as a copy, which
    // stays valid when the list changes.
    const QUuid uuid(id);
    if (uuid.isNull())
        return std::nullopt;
    for (const RecordedTrack &track : m_recordings)
        if (track.id == uuid)
            return track;
    return std::nullopt;
}

bool Recording::deleteRecording(const QString &id)
{
    const std::optional<RecordedTrack> track = recordingWithID(id);
    if (!track)
        return false;
    QStringList why;
    // The track was just found in the list, so a successful move gives a count above zero. Zero
    // means the move failed, and the reason is in the list shown below.
    if (deleteRecordings({*track}, &why) > 0)
        return true;
    m_library.prompter().alert(Localization::text("Запис не перенесено в Кошик"),
                                        QDir::toNativeSeparators(track->path) + QStringLiteral(": ") + why.join(QStringLiteral("; ")));
    return false;
}

bool Recording::openRecording(const QString &id)
{
    const std::optional<RecordedTrack> track = recordingWithID(id);
    if (!track)
        return false;
    // A stored path from a file anyone could edit: only a file of the kinds the recorder makes is
    // handed to the desktop, never a program or a document that runs something.
    if (!RecordingFormats::writtenExtensions().contains(QFileInfo(track->path).suffix().toLower())) {
        Q_EMIT logLine(QStringLiteral("Recording %1 was not opened: not a kind of file the recorder writes")
                                       .arg(QDir::toNativeSeparators(track->path)));
        return false;
    }
    const QPointer<Recording> self(this);
    m_shower->open(track->path, [self](const QString &line) {
        if (self)
            Q_EMIT self->logLine(line);
    });
    // True means the file was handed over. What the shower has to report about it goes to the log,
    // not into this result.
    return true;
}

void Recording::chooseRecordingFolder()
{
    const std::optional<QString> chosen = m_library.prompter().chooseFolder(
        Localization::text("Куди зберігати записи."), Localization::text("Вибрати"), m_recordingFolder.toLocalFile());
    // cleanPath drops doubled and trailing separators, so "/a//b/" is stored as "/a/b". A
    // cancelled choice and an empty path both keep the current folder.
    if (chosen && !chosen->isEmpty())
        setRecordingFolder(QUrl::fromLocalFile(QDir::cleanPath(*chosen)));
}

void Recording::forgetMissingRecordings()
{
    if (!m_engine)
        return;
    QList<RecordedTrack> kept;
    for (const RecordedTrack &track : std::as_const(m_recordings))
        if (!track.isGone())
            kept.append(track);
    // Records are only left out, not altered or reordered, so equal sizes mean equal lists and the
    // file need not be written.
    if (kept.size() == m_recordings.size())
        return;
    setRecordings(kept);
    writeRecordings();
}

void Recording::revealRecording(const QString &id)
{
    const std::optional<RecordedTrack> track = recordingWithID(id);
    if (!track)
        return;
    const QPointer<Recording> self(this);
    m_shower->reveal(track->path, [self](const QString &line) {
        if (self)
            Q_EMIT self->logLine(line);
    });
}

void Recording::openRecordingsFolder()
{
    const QString folder = m_recordingFolder.toLocalFile();
    // The path is empty when the folder's URL is not a local file; there is then nothing to make
    // or open.
    if (folder.isEmpty())
        return;
    // mkpath also makes missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(folder);
    const QPointer<Recording> self(this);
    m_shower->openFolder(folder, [self](const QString &line) {
        if (self)
            Q_EMIT self->logLine(line);
    });
}

// --- the schedule ---

bool Recording::saveSchedule(ScheduledRecording entry)
{
    // One reading of the clock serves both the check for a passed entry and the sort, so they
    // agree.
    const QDateTime now = m_now();
    // The entry is taken by value, so limiting its length changes this copy and not the caller's.
    entry.minutes = std::clamp(entry.minutes, ScheduledRecording::minMinutes, ScheduledRecording::maxMinutes);
    // A one-off entry whose time has passed would only be deleted by the next check.
    if (!entry.repeats() && entry.isEnabled && entry.isOver(now))
        return false;
    QList<ScheduledRecording> schedule = m_schedule;
    // A matching identifier means an edit: the entry is replaced, not added twice. The sort below
    // then moves it to its new place.
    const auto same = std::find_if(schedule.begin(), schedule.end(), [&](const ScheduledRecording &e) { return e.id == entry.id; });
    if (same != schedule.end())
        *same = entry;
    else
        schedule.append(entry);
    ScheduledRecording::sortBySchedule(schedule, now, timeZone());
    setSchedule(schedule);
    writeSchedule();
    // Comes last because it works on the stored schedule. An entry for 20:00 lasting 60 minutes,
    // saved at 20:10, can thus start its run at once instead of at the next tick.
    checkSchedule();
    return true;
}

void Recording::removeSchedule(const QUuid &id)
{
    QList<ScheduledRecording> schedule = m_schedule;
    schedule.removeIf([&](const ScheduledRecording &entry) { return entry.id == id; });
    setSchedule(schedule);
    writeSchedule();
    // A run of the removed entry ends here: the check no longer finds its identifier in the
    // schedule.
    checkSchedule();
}

void Recording::setSchedule(const QUuid &id, bool enabled)
{
    const auto found = std::find_if(m_schedule.cbegin(), m_schedule.cend(), [&](const ScheduledRecording &e) { return e.id == id; });
    if (found == m_schedule.cend())
        return;
    // A copy is needed because saveSchedule replaces the list that the iterator points into. Going
    // through it also sorts, writes and checks the schedule.
    ScheduledRecording copy = *found;
    copy.isEnabled = enabled;
    // Disabling never fails; enabling a one-off entry that has passed leaves it as it was.
    saveSchedule(copy);
}

QString Recording::timeOfDay(const QDateTime &moment) const
{
    // The moment is converted to the user's zone before its time is taken: 19:30 UTC reads as
    // 21:30 in a zone two hours ahead, in the locale's short form.
    return QLocale().toString(moment.toTimeZone(timeZone()).time(), QLocale::ShortFormat);
}

// Works in a fixed order: stop, start, clean up. Because stopping comes first, an entry whose time
// was changed can lose its old run and get a new one in the same pass.
void Recording::checkSchedule()
{
    if (!m_engine)
        return;
    // The time and zone are read once, so the three steps judge the entries by the same moment.
    const QDateTime now = m_now();
    const QTimeZone zone = timeZone();
    releaseEndedRuns(false);

    // Stop: runs over, and runs whose entry went, was disabled or now runs at another time.
    const ScheduledRuns runs = m_scheduledRuns;
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        const std::shared_ptr<ScheduledRun> &run = it.value();
        // The end is exclusive: a run from 20:00 to 21:00 ends at a check made exactly at 21:00.
        bool ends = now >= run->interval().end;
        if (!ends) {
            const auto entry = std::find_if(m_schedule.cbegin(), m_schedule.cend(), [&](const ScheduledRecording &e) { return e.id == it.key(); });
            const std::optional<DateInterval> current = entry != m_schedule.cend() ? entry->run(now, zone) : std::nullopt;
            // Only the starts are compared. Moving an entry from 20:00 to 20:15 ends its run,
            // while a new length alone does not make the starts differ.
            ends = !current || current->start != run->interval().start;
        }
        if (ends)
            endRun(run);
    }

    // Start: entries in progress without a run.
    const QList<ScheduledRecording> schedule = m_schedule;
    for (const ScheduledRecording &entry : schedule) {
        // Keeps to one run for each entry. Without it, each check during the entry's time would
        // start another.
        if (m_scheduledRuns.contains(entry.id))
            continue;
        if (const std::optional<DateInterval> interval = entry.run(now, zone))
            startRun(entry, *interval);
    }

    // Clean up: one-off entries that are over and not running.
    QList<ScheduledRecording> kept;
    for (const ScheduledRecording &entry : std::as_const(m_schedule))
        if (!entry.isOver(now) || m_scheduledRuns.contains(entry.id))
            kept.append(entry);
    if (kept.size() != m_schedule.size()) {
        setSchedule(kept);
        writeSchedule();
    }
}

void Recording::endRun(const std::shared_ptr<ScheduledRun> &run)
{
    // Only asks the recorder to stop; the file is finished later on the recorder's own queue,
    // which is why the run is kept below instead of released.
    run->recorder().stop();
    run->engine().stop();
    ScheduledRuns runs = m_scheduledRuns;
    runs.remove(run->entryID());
    // The age is measured by an elapsed timer instead of m_now, so it does not depend on the clock
    // that the schedule is read by.
    QElapsedTimer since;
    since.start();
    m_endedRuns.append({run, since});
    setScheduledRuns(runs);
    Q_EMIT logLine(QStringLiteral("Schedule: ") + run->station().name + QStringLiteral(" finished"));
    Q_EMIT scheduledRunFinished(run->station());
}

void Recording::startRun(const ScheduledRecording &entry, const DateInterval &interval)
{
    // Returning without a run leaves the entry unmarked, so the next check tries again while its
    // time lasts.
    if (!m_parts.makeSilentEngine || !m_parts.makeRecorder)
        return;
    std::shared_ptr<PlaybackEngine> engine = m_parts.makeSilentEngine();
    std::shared_ptr<Recorder> recorder = m_parts.makeRecorder(true);
    if (!engine || !recorder)
        return;
    const auto run = std::make_shared<ScheduledRun>(entry.id, entry.station, interval, std::move(engine), std::move(recorder));
    // The callbacks hold this guarded pointer and not the run itself; capturing the run in its own
    // recorder would form a cycle that keeps it from being released.
    const QPointer<Recording> self(this);
    const QString prefix = QStringLiteral("Schedule, ") + entry.station.name + QStringLiteral(": ");
    const auto log = [self, prefix](const QString &line) {
        if (self)
            Q_EMIT self->logLine(prefix + line);
    };
    run->recorder().onFinished = [self](const RecordedTrack &recording) {
        if (self)
            self->addRecording(recording);
    };
    run->recorder().onLog = log;
    run->engine().setOnLog(log);
    // The recorder starts before the engine plays, so it is ready when the first audio arrives.
    run->recorder().start(recordingOptions(entry.station), entry.station);
    run->engine().play(entry.station);
    ScheduledRuns runs = m_scheduledRuns;
    // Listing the run gives it an owner beyond this method; until then only the local pointer
    // holds it. The entry's identifier is the key checkSchedule looks for.
    runs.insert(entry.id, run);
    setScheduledRuns(runs);
    Q_EMIT logLine(QStringLiteral("Schedule: recording ") + entry.station.name + QStringLiteral(" until ")
                               + timeOfDay(interval.end));
    Q_EMIT scheduledRunStarted(entry.station, interval.end);
}

void Recording::releaseEndedRuns(bool all)
{
    // With all false, a run goes once its age reaches the limit: at 29 seconds it is kept, at 30
    // it is released. Release happens only when a check comes by, so it may be later than that.
    m_endedRuns.removeIf([all](const EndedRun &ended) { return all || ended.since.elapsed() >= endedRunKeepMs; });
}
