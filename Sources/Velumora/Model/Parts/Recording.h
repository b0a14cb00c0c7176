#pragma once

// Recording: the main recorder's status, the list of finished recordings ("Recordings.json"),
// the schedule ("Schedule.json") and the scheduled runs in progress, the recording settings, and
// the actions on them: start and stop a continuous recording, save the song on air, delete and
// show recordings, edit the schedule and check it.
//
// A scheduled run has a silent engine and a recorder of its own, so it never touches what the
// listener hears or the main recorder's status. The schedule is checked by the model's tick on the
// main thread; every schedule edit checks it at once. Days and times of day are those of the
// user's time zone.
//
// A scheduled run that starts or finishes is announced, for the desktop's notifications.
//
// Main thread only. Change rule as the model's: a setting assigned its current value is written
// back but announces nothing.

#include "Platform/UserDefaults.h"
#include "Velumora/Model/Parts/ScheduledRun.h"
#include "Velumora/Model/Ports/FileShower.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/Ports/Recorder.h"
#include "VelumoraCore/Recording/RecordedTrack.h"
#include "VelumoraCore/Recording/RecordingFormat.h"
#include "VelumoraCore/Recording/ScheduledRecording.h"
#include "VelumoraCore/Station.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>

class LibraryStore;
class Player;
class StationLibrary;

class Recording final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes its parts.")

    Q_PROPERTY(bool isRecording READ isRecording NOTIFY recordingStatusChanged)
    Q_PROPERTY(bool isSavingSong READ isSavingSong NOTIFY recordingStatusChanged)
    Q_PROPERTY(bool isBusyRecording READ isBusyRecording NOTIFY isBusyRecordingChanged)
    Q_PROPERTY(QUrl recordingFolder READ recordingFolder WRITE setRecordingFolder NOTIFY recordingFolderChanged)
    Q_PROPERTY(QString recordingTemplate READ recordingTemplate WRITE setRecordingTemplate NOTIFY recordingTemplateChanged)
    Q_PROPERTY(bool splitRecordings READ splitRecordings WRITE setSplitRecordings NOTIFY splitRecordingsChanged)
    // The format's stored name: "original", "aac", "alac" or "flac".
    Q_PROPERTY(QString recordingFormatName READ recordingFormatName WRITE setRecordingFormatName NOTIFY recordingFormatChanged)

public:
    using ScheduledRuns = QHash<QUuid, std::shared_ptr<ScheduledRun>>;

    // What a scheduled run is made of; both are needed for a run to start.
    struct RunParts {
        std::function<std::shared_ptr<PlaybackEngine>()> makeSilentEngine;
        std::function<std::shared_ptr<Recorder>(bool scheduled)> makeRecorder;
    };

    // Reads the settings and, with a store, the two data files. With an engine it makes the main
    // recorder and attaches it to the engine's raw events; without one nothing records.
    Recording(PlaybackEngine *engine, UserDefaults &defaults, LibraryStore *store, const Player &player,
              const StationLibrary &library, std::function<QDateTime()> now, RunParts parts, QObject *parent);
    ~Recording() override;

    // The user's Music folder (or ~/Music) with the subfolder "Velumora".
    [[nodiscard]] static QUrl defaultRecordingFolder();

    // None without an engine.
    [[nodiscard]] Recorder *recorder() const { return m_recorder.get(); }

    [[nodiscard]] const Recorder::Status &recordingStatus() const { return m_recordingStatus; }
    [[nodiscard]] bool isRecording() const { return m_recordingStatus.isRecording; }
    [[nodiscard]] bool isSavingSong() const { return m_recordingStatus.isSavingSong; }
    // Newest first.
    [[nodiscard]] const QList<RecordedTrack> &recordings() const { return m_recordings; }
    [[nodiscard]] const QList<ScheduledRecording> &schedule() const { return m_schedule; }
    [[nodiscard]] const ScheduledRuns &scheduledRuns() const { return m_scheduledRuns; }
    [[nodiscard]] const QUrl &recordingFolder() const { return m_recordingFolder; }
    [[nodiscard]] const QString &recordingTemplate() const { return m_recordingTemplate; }
    [[nodiscard]] bool splitRecordings() const { return m_splitRecordings; }
    [[nodiscard]] RecordingFormat recordingFormat() const { return m_recordingFormat; }
    [[nodiscard]] QString recordingFormatName() const { return RecordingFormats::rawValue(m_recordingFormat); }
    // The main recorder records or saves a song, or a scheduled run is in progress.
    [[nodiscard]] bool isBusyRecording() const;

    void setRecordingStatus(const Recorder::Status &value);
    void setRecordings(const QList<RecordedTrack> &value);
    void setSchedule(const QList<ScheduledRecording> &value);
    void setScheduledRuns(const ScheduledRuns &value);
    void setRecordingFolder(const QUrl &value);
    void setRecordingTemplate(const QString &value);
    void setSplitRecordings(bool value);
    void setRecordingFormat(RecordingFormat value);
    // An unknown name keeps the format.
    void setRecordingFormatName(const QString &name);

    // The user's time zone, in which weekly runs and their times of day are read; the system's by
    // default.
    void setTimeZone(std::function<QTimeZone()> zone) { m_zone = std::move(zone); }
    [[nodiscard]] QTimeZone timeZone() const { return m_zone(); }
    // What shows a recording in the file manager; one that shows nothing by default.
    void setFileShower(std::shared_ptr<FileShower> shower) { m_shower = std::move(shower); }

    // --- the listener's recording ---

    // A current station, a title, an active state, and the main recorder neither recording nor
    // saving a song.
    [[nodiscard]] bool canSaveSong() const;
    // With no current station nothing; while recording it stops; otherwise it plays the current
    // station when it does not play, then starts recording it.
    Q_INVOKABLE void toggleRecording();
    // Saves the song on air from the audio kept since its title began, when canSaveSong.
    Q_INVOKABLE void saveCurrentSong();
    // The settings, and the station's picture from the library, for recording it.
    [[nodiscard]] Recorder::Options recordingOptions(const Station &station) const;
    // Closes every file, the main recorder's first, lists them and writes "Recordings.json" once;
    // no run is left afterwards. The program's end calls it; it waits for the recorders.
    void finishRecordings();

    // --- the list of recordings ---

    // Puts a finished recording first and writes "Recordings.json".
    void addRecording(const RecordedTrack &recording);
    // Moves the files to the trash. A record is dropped only when its file went there or was
    // already gone from its folder; any other one stays, and the log says why. Returns how many
    // records were dropped; `why`, when given, gets the reason of each one kept.
    qsizetype deleteRecordings(const QList<RecordedTrack> &tracks, QStringList *why = nullptr);
    // By identifier, for the views; false when it is not listed or was kept, and then the user is
    // told why.
    Q_INVOKABLE bool deleteRecording(const QString &id);
    // Opens the recording's file with the desktop's program for it, only when its extension is one
    // the recorder writes; false otherwise.
    Q_INVOKABLE bool openRecording(const QString &id);
    // Asks for another recordings folder, starting in the current one; a cancel changes nothing.
    Q_INVOKABLE void chooseRecordingFolder();
    // Drops the records whose file is missing from a folder that is there; a missing folder (a
    // disk not mounted) keeps its records. Nothing without an engine.
    Q_INVOKABLE void forgetMissingRecordings();
    // Shows the recording's file selected in the file manager, or its folder.
    Q_INVOKABLE void revealRecording(const QString &id);
    // Makes the recordings folder when it is missing and opens it.
    Q_INVOKABLE void openRecordingsFolder();
    [[nodiscard]] std::optional<RecordedTrack> recordingWithID(const QString &id) const;

    // --- the schedule ---

    // Adds the entry, or replaces the one with its id, sorts the schedule by next run, writes it
    // and checks it. A one-off entry that has wholly passed is not saved: false.
    bool saveSchedule(ScheduledRecording entry);
    // Removes the entry, writes the schedule and checks it; a run of it ends there.
    void removeSchedule(const QUuid &id);
    // Enables or disables the entry; nothing for an unknown id.
    void setSchedule(const QUuid &id, bool enabled);
    // Ends the runs that are over or no longer scheduled, starts those due, and removes one-off
    // entries that are over. Nothing without an engine.
    void checkSchedule();

Q_SIGNALS:
    void recordingStatusChanged();
    void recordingsChanged();
    void scheduleChanged();
    void scheduledRunsChanged();
    void recordingFolderChanged();
    void recordingTemplateChanged();
    void splitRecordingsChanged();
    void recordingFormatChanged();
    void isBusyRecordingChanged();
    // A scheduled run has started recording the station until then, or has finished.
    void scheduledRunStarted(const Station &station, const QDateTime &until);
    void scheduledRunFinished(const Station &station);
    // A recording is to start on a station that does not play: it is to play first.
    void playWanted(const Station &station);
    // A line for the event log.
    void logLine(const QString &line);

private:
    void readSettings();
    void readDataFiles();
    void attachRecorder();
    void writeRecordings();
    void writeSchedule();
    void endRun(const std::shared_ptr<ScheduledRun> &run);
    void startRun(const ScheduledRecording &entry, const DateInterval &interval);
    // Releases the ended runs whose stop has had time to be carried out.
    void releaseEndedRuns(bool all);
    [[nodiscard]] QString timeOfDay(const QDateTime &moment) const;

    PlaybackEngine *m_engine;
    UserDefaults &m_defaults;
    LibraryStore *m_store;
    const Player &m_player;
    const StationLibrary &m_library;
    std::function<QDateTime()> m_now;
    RunParts m_parts;
    std::shared_ptr<Recorder> m_recorder;
    std::shared_ptr<FileShower> m_shower = std::make_shared<FileShower>();
    std::function<QTimeZone()> m_zone = [] { return QTimeZone::systemTimeZone(); };

    Recorder::Status m_recordingStatus;
    QList<RecordedTrack> m_recordings;
    QList<ScheduledRecording> m_schedule;
    ScheduledRuns m_scheduledRuns;
    // Runs that ended, kept until their recorder has finished the file it was asked to stop:
    // releasing a recorder drops what waits on its queue.
    struct EndedRun {
        std::shared_ptr<ScheduledRun> run;
        QElapsedTimer since;
    };
    QList<EndedRun> m_endedRuns;
    QUrl m_recordingFolder;
    QString m_recordingTemplate;
    bool m_splitRecordings = true;
    RecordingFormat m_recordingFormat = RecordingFormat::original;
};
