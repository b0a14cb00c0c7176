#pragma once

// The one object that holds what the program shows and remembers while it runs: the library
// (its part `library`) and where the main window is (`navigation`), the station and title on air,
// history and statistics, recognition,
// recording settings and status, sound settings, the sleep timer, notification and hot-key
// settings, and the event log. It lives on the main thread; every view binds to its properties
// and every user action is one of its operations.
//
// Change rule: assigning a property its current value stores it and runs its side effect (a
// setting is written back every time) but announces nothing; any other assignment announces the
// change through the property's own signal after the side effect. history, stats and
// scheduledRuns announce every assignment.
//
// Everything the model hands out (engine and recorder callbacks, timers, queued work) holds it
// weakly and does nothing once it is gone.

#include "Platform/UserDefaults.h"
#include "Velumora/Audio/OutputDevice.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Listening.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Sleep.h"
#include "Velumora/Model/Parts/Sound.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "VelumoraCore/PlaybackState.h"
#include "Velumora/Model/Ports/AppModelServices.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/Ports/Prompter.h"
#include "Velumora/Model/Ports/Recorder.h"
#include "Velumora/Model/RecognitionResult.h"
#include "Velumora/Model/RecognitionTrouble.h"
#include "Velumora/Model/SidebarItem.h"
#include "Velumora/Model/SleepTimer.h"
#include "Velumora/System/HotKey.h"
#include "Velumora/System/HotKeyAction.h"
#include "VelumoraCore/EqualizerPreset.h"
#include "VelumoraCore/Library.h"
#include "VelumoraCore/Metadata/ListeningStats.h"
#include "VelumoraCore/Metadata/PlayedTrack.h"
#include "VelumoraCore/Metadata/TrackDetails.h"
#include "VelumoraCore/Metadata/TrackHistory.h"
#include "VelumoraCore/Recording/RecordingFormat.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/StationCatalog.h"
#include "VelumoraCore/TrackInfo.h"
#include "VelumoraCore/WidgetCommand.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class CoverImages;
class DeferredSave;
class HotKeyCenter;
class LibraryStore;
class NowPlaying;
class Notifier;
class OutputDevices;
class PlaybackEngine;
class RadioBrowserClient;
class WorldSearch;
class Recognizer;
class Scrobbler;
class TrackDetailsLookup;
class WidgetBridge;

// Titles, details, notifications and song recognition.
class ImageCache;
class LogoBox;
class NotificationPictures;
class SpectrumMeter;

class AppModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the one model.")
    Q_MOC_INCLUDE("Velumora/Model/Parts/WorldSearch.h")

public:
    // Scheduled recordings in progress, by schedule entry; each runs its own recorder.
    using ScheduledRuns = QHash<QUuid, std::shared_ptr<Recorder>>;

    // The parts, each with its own state and operations.
    Q_PROPERTY(Player *player READ player CONSTANT)
    Q_PROPERTY(Listening *listening READ listening CONSTANT)
    Q_PROPERTY(EventLog *eventLog READ eventLog CONSTANT)
    Q_PROPERTY(Sound *sound READ sound CONSTANT)
    Q_PROPERTY(Sleep *sleep READ sleep CONSTANT)
    Q_PROPERTY(Navigation *navigation READ navigation CONSTANT)
    Q_PROPERTY(StationLibrary *library READ library CONSTANT)
    Q_PROPERTY(SystemActions *systemActions READ systemActions CONSTANT)
    // The world-wide directory search, for the life of the model.
    Q_PROPERTY(WorldSearch *world READ world CONSTANT)
    Q_PROPERTY(std::optional<TrackDetails> trackDetails READ trackDetails WRITE setTrackDetails NOTIFY trackDetailsChanged)
    Q_PROPERTY(QImage trackCover READ trackCover WRITE setTrackCover NOTIFY trackCoverChanged)
    Q_PROPERTY(std::optional<RecognitionResult> recognition READ recognition WRITE setRecognition NOTIFY recognitionChanged)
    Q_PROPERTY(bool isRecognizing READ isRecognizing WRITE setIsRecognizing NOTIFY isRecognizingChanged)
    Q_PROPERTY(std::optional<RecognitionTrouble> recognitionTrouble READ recognitionTrouble WRITE setRecognitionTrouble NOTIFY recognitionTroubleChanged)
    Q_PROPERTY(bool lookUpCovers READ lookUpCovers WRITE setLookUpCovers NOTIFY lookUpCoversChanged)
    Q_PROPERTY(bool showLogos READ showLogos WRITE setShowLogos NOTIFY showLogosChanged)
    Q_PROPERTY(bool recognizeAutomatically READ recognizeAutomatically WRITE setRecognizeAutomatically NOTIFY recognizeAutomaticallyChanged)
    // A recognition service is set up (the listener gave a token for it).
    Q_PROPERTY(bool recognitionConfigured READ recognitionConfigured NOTIFY recognitionConfiguredChanged)
    Q_PROPERTY(Recorder::Status recordingStatus READ recordingStatus WRITE setRecordingStatus NOTIFY recordingStatusChanged)
    Q_PROPERTY(QJsonArray recordings READ recordings WRITE setRecordings NOTIFY recordingsChanged)
    Q_PROPERTY(QJsonArray schedule READ schedule WRITE setSchedule NOTIFY scheduleChanged)
    Q_PROPERTY(ScheduledRuns scheduledRuns READ scheduledRuns WRITE setScheduledRuns NOTIFY scheduledRunsChanged)
    Q_PROPERTY(QUrl recordingFolder READ recordingFolder WRITE setRecordingFolder NOTIFY recordingFolderChanged)
    Q_PROPERTY(QString recordingTemplate READ recordingTemplate WRITE setRecordingTemplate NOTIFY recordingTemplateChanged)
    Q_PROPERTY(bool splitRecordings READ splitRecordings WRITE setSplitRecordings NOTIFY splitRecordingsChanged)
    Q_PROPERTY(RecordingFormat recordingFormat READ recordingFormat WRITE setRecordingFormat NOTIFY recordingFormatChanged)
    Q_PROPERTY(bool trackJustCopied READ trackJustCopied WRITE setTrackJustCopied NOTIFY trackJustCopiedChanged)
    Q_PROPERTY(bool isBusyRecording READ isBusyRecording NOTIFY isBusyRecordingChanged)

public:
    using Services = AppModelServices;

    // Reads the library (or migrates it from the older settings), the settings and the data files,
    // makes the services, wires the engine and starts the tick. Never fails: every unreadable input
    // gives its default. Without an engine nothing plays, records, ticks or hooks into the system;
    // without a store no data file is read or written.
    AppModel(StationCatalog catalog, std::shared_ptr<UserDefaults> defaults, std::shared_ptr<PlaybackEngine> engine,
             std::shared_ptr<LibraryStore> store, Services services = {}, QObject *parent = nullptr);
    ~AppModel() override;
    AppModel(const AppModel &) = delete;
    AppModel &operator=(const AppModel &) = delete;

    // The user's Music folder (or ~/Music) with the subfolder "Velumora".
    [[nodiscard]] static QUrl defaultRecordingFolder();

    // --- constants ---
    [[nodiscard]] const StationCatalog &catalog() const { return m_catalog; }
    [[nodiscard]] UserDefaults &defaults() const { return *m_defaults; }
    [[nodiscard]] PlaybackEngine *engine() const { return m_engine.get(); }
    [[nodiscard]] LibraryStore *store() const { return m_store.get(); }
    [[nodiscard]] Recorder *recorder() const { return m_recorder.get(); }
    [[nodiscard]] Notifier &notifier() const { return *m_notifier; }
    [[nodiscard]] HotKeyCenter &hotKeyCenter() const { return *m_hotKeyCenter; }
    // None for a model without an engine.
    [[nodiscard]] RadioBrowserClient *directory() const { return m_directory.get(); }
    // Searches only with a directory client (a model with an engine).
    [[nodiscard]] WorldSearch *world() const { return m_world; }
    [[nodiscard]] Scrobbler &lastFM() const { return *m_lastFM; }
    [[nodiscard]] Recognizer &recognizer() const { return *m_recognizer; }
    [[nodiscard]] TrackDetailsLookup &lookup() const { return *m_lookup; }
    [[nodiscard]] CoverImages &images() const { return *m_images; }
    [[nodiscard]] QDateTime now() const { return m_now(); }
    // The interface language's locale, which dates and durations are written in.
    [[nodiscard]] QLocale locale() const { return m_locale(); }

    // --- parts ---
    [[nodiscard]] Player *player() const { return m_player; }
    [[nodiscard]] Listening *listening() const { return m_listening; }
    [[nodiscard]] EventLog *eventLog() const { return m_eventLog; }
    [[nodiscard]] Sound *sound() const { return m_sound; }
    [[nodiscard]] Sleep *sleep() const { return m_sleep; }
    [[nodiscard]] Navigation *navigation() const { return m_navigation; }
    [[nodiscard]] StationLibrary *library() const { return m_library; }
    [[nodiscard]] SystemActions *systemActions() const { return m_systemActions; }
    // The model itself or one of its parts, by type: what a view model follows.
    template <typename Part>
    [[nodiscard]] Part *part()
    {
        if constexpr (std::is_same_v<Part, AppModel>)
            return this;
        else if constexpr (std::is_same_v<Part, Player>)
            return m_player;
        else if constexpr (std::is_same_v<Part, Listening>)
            return m_listening;
        else if constexpr (std::is_same_v<Part, EventLog>)
            return m_eventLog;
        else if constexpr (std::is_same_v<Part, Sound>)
            return m_sound;
        else if constexpr (std::is_same_v<Part, Sleep>)
            return m_sleep;
        else if constexpr (std::is_same_v<Part, Navigation>)
            return m_navigation;
        else if constexpr (std::is_same_v<Part, StationLibrary>)
            return m_library;
        else if constexpr (std::is_same_v<Part, SystemActions>)
            return m_systemActions;
        else
            static_assert(sizeof(Part) == 0, "no such part of the model");
    }

    // --- observed properties ---
    [[nodiscard]] const std::optional<TrackDetails> &trackDetails() const { return m_trackDetails; }
    [[nodiscard]] const QImage &trackCover() const { return m_trackCover; }
    [[nodiscard]] const std::optional<RecognitionResult> &recognition() const { return m_recognition; }
    [[nodiscard]] bool isRecognizing() const { return m_isRecognizing; }
    [[nodiscard]] const std::optional<RecognitionTrouble> &recognitionTrouble() const { return m_recognitionTrouble; }
    [[nodiscard]] bool lookUpCovers() const { return m_lookUpCovers; }
    [[nodiscard]] bool showLogos() const { return m_showLogos; }
    [[nodiscard]] bool recognizeAutomatically() const { return m_recognizeAutomatically; }
    [[nodiscard]] const Recorder::Status &recordingStatus() const { return m_recordingStatus; }
    [[nodiscard]] const QJsonArray &recordings() const { return m_recordings; }
    [[nodiscard]] const QJsonArray &schedule() const { return m_schedule; }
    [[nodiscard]] const ScheduledRuns &scheduledRuns() const { return m_scheduledRuns; }
    [[nodiscard]] const QUrl &recordingFolder() const { return m_recordingFolder; }
    [[nodiscard]] const QString &recordingTemplate() const { return m_recordingTemplate; }
    [[nodiscard]] bool splitRecordings() const { return m_splitRecordings; }
    [[nodiscard]] RecordingFormat recordingFormat() const { return m_recordingFormat; }
    [[nodiscard]] bool trackJustCopied() const { return m_trackJustCopied; }

    [[nodiscard]] bool isBusyRecording() const;

    void setTrackDetails(const std::optional<TrackDetails> &value);
    void setTrackCover(const QImage &value);
    void setRecognition(const std::optional<RecognitionResult> &value);
    void setIsRecognizing(bool value);
    void setRecognitionTrouble(const std::optional<RecognitionTrouble> &value);
    void setLookUpCovers(bool value);
    void setShowLogos(bool value);
    void setRecognizeAutomatically(bool value);
    void setRecordingStatus(const Recorder::Status &value);
    void setRecordings(const QJsonArray &value);
    void setSchedule(const QJsonArray &value);
    void setScheduledRuns(const ScheduledRuns &value);
    void setRecordingFolder(const QUrl &value);
    void setRecordingTemplate(const QString &value);
    void setSplitRecordings(bool value);
    void setRecordingFormat(RecordingFormat value);
    void setTrackJustCopied(bool value);

    // --- not observed ---
    [[nodiscard]] const std::optional<QUuid> &notifiedPlayID() const { return m_notifiedPlayID; }
    void setNotifiedPlayID(const std::optional<QUuid> &id) { m_notifiedPlayID = id; }
    [[nodiscard]] WidgetBridge *widget() const { return m_widget.get(); }
    void setWidget(std::shared_ptr<WidgetBridge> widget) { m_widget = std::move(widget); }
    [[nodiscard]] const QDateTime &lastRecognitionAttempt() const { return m_lastRecognitionAttempt; }
    void setLastRecognitionAttempt(const QDateTime &at) { m_lastRecognitionAttempt = at; }
    [[nodiscard]] NowPlaying *nowPlaying() const { return m_nowPlaying.get(); }
    void setNowPlaying(std::shared_ptr<NowPlaying> nowPlaying) { m_nowPlaying = std::move(nowPlaying); }
    [[nodiscard]] const std::function<void()> &openMainWindow() const { return m_openMainWindow; }
    void setOpenMainWindow(std::function<void()> open) { m_openMainWindow = std::move(open); }
    [[nodiscard]] bool mainWindowIsKey() const { return m_mainWindowIsKey; }
    void setMainWindowIsKey(bool isKey) { m_mainWindowIsKey = isKey; }
    // True while the tick runs (a model with an engine).
    [[nodiscard]] bool isTicking() const { return m_scheduleTimer.isActive(); }

    // --- operations ---


    // Something to write when the program ends (a deferred save of a later part); flush() runs
    // them in the order given.
    void addFlushStep(std::function<void()> step);
    // Writes every pending deferred save now: the listening statistics, the steps above, then the
    // library. The program's
    // end calls it, so that nothing changed before a quit is lost.
    void flush();


    // Starts due scheduled recordings and stops those that ended; nothing without an engine.
    void checkSchedule();
    // Automatic song recognition when a station sends no titles.
    void recognizeIfNeeded();
    // Puts a finished recording first in recordings and writes "Recordings.json".
    void addRecording(const QJsonObject &recording);

    // --- playback, event log, history, listening time and sleep timer ---

    // The waits and intervals of playback, the log, the history and the sleep timer; tests
    // shorten them.
    struct PlaybackTimings {
        // How long trackJustCopied stays true after the last copy.
        std::chrono::milliseconds copiedReset {1600};
        // The quiet period before the history is written.
        std::chrono::milliseconds historySaveDelay {1000};
        // The most one credit of listening time may bring. The tick credits every 10 s, so more
        // means a suspend, a stalled main thread or a changed clock, and is not listening.
        std::chrono::milliseconds listeningCreditCap {20000};
        // The sleep ticker, and its pace while the volume fades.
        std::chrono::milliseconds sleepTick {1000};
        std::chrono::milliseconds sleepFastTick {100};
        // The fade before a timer of minutes pauses.
        std::chrono::milliseconds sleepFade {30000};
        // After this track: the least wait once the title changed, and the longest fade.
        std::chrono::milliseconds afterTrackDelay {2000};
        std::chrono::milliseconds afterTrackFade {5000};
    };
    [[nodiscard]] const PlaybackTimings &playbackTimings() const { return m_playbackTimings; }
    void setPlaybackTimings(const PlaybackTimings &timings);



    // Puts the title on the clipboard and sets trackJustCopied for a moment.
    Q_INVOKABLE void copyTrack();
    // Remembers the playing station for the next launch, or forgets it when nothing plays.
    void rememberStationForRelaunch();
    // Plays the station remembered by the last launch, and forgets it.
    void resumeAfterRelaunch();

    // --- titles, details, notifications and song recognition ---

    // The waits and intervals of the title and recognition work; tests shorten them.
    struct TrackTimings {
        // How long a title's notification waits for its details and cover.
        std::chrono::milliseconds notificationWait {4000};
        // A recognition that has not answered by then ends as failed, so that the next can run.
        std::chrono::milliseconds recognitionTimeout {30000};
        // A request of the user without enough heard audio looks again at every step, so long.
        std::chrono::milliseconds soundStep {500};
        std::chrono::milliseconds soundWait {20000};
        // Automatic recognition: the least time since the last attempt, without a title and over
        // a recognized one.
        std::chrono::seconds untitledInterval {30};
        std::chrono::seconds recognizedInterval {90};
        // The extra wait of automatic recognition after a failure.
        std::chrono::seconds failureBackOff {600};
        // A recognized title that the next attempt does not match is dropped once on this long.
        std::chrono::seconds unmatchedDrop {180};
    };
    [[nodiscard]] const TrackTimings &trackTimings() const { return m_trackTimings; }
    void setTrackTimings(const TrackTimings &timings) { m_trackTimings = timings; }
    // Where title notifications keep their pictures; the user's runtime folder, made at the first
    // picture, when none is set.
    void setNotificationPictures(std::shared_ptr<NotificationPictures> pictures);
    // A station's own picture at a size in points, for a notification without a cover; by default
    // the station's downloaded logo.
    void setStationPicture(std::function<QImage(const Station &station, int size)> picture);
    // Whether this program is the active one; by default the GUI application's state.
    void setApplicationIsActive(std::function<bool()> isActive);

    // Finds the album, links and cover of a play's title (online only when allowed and the title
    // has an artist) and takes the notification decision; returns at once. Results reach the
    // title's details and cover only while the play is the current one.
    void lookUpDetails(const TrackInfo &track, const QUuid &playID, const std::optional<TrackDetails> &known);
    // Decides once per play whether the title is notified; a null cover is none.
    void notifyTrackIfNeeded(const QUuid &playID, const QImage &cover);
    // The one logo box of the station's logo address, made and loaded on first request; none with
    // logos switched off or without a logo.
    [[nodiscard]] LogoBox *logoBox(const Station &station);
    // The image cache that new logo boxes load through; the process's one when unset.
    void setLogoCache(ImageCache *cache) { m_logoCache = cache; }

    // What the now-playing views read beside the observed properties.
    // The engine's spectrum meter, polled by the live level views once a frame; none without an
    // engine or with a silent one (the views then show `levels`).
    [[nodiscard]] SpectrumMeter *meter() const;

    // Recognizes the song on air: manual for a request of the user, which waits for enough heard
    // audio and is never held back by earlier failures.
    Q_INVOKABLE void recognizeSong(bool manual);
    [[nodiscard]] bool recognitionConfigured() const;
    // Where the listener gets a token for the recognition service; empty when there is none to get.
    [[nodiscard]] QUrl recognitionTokenPage() const;
    // Hands the listener's token to the recognizer, which keeps it in the secret store (empty
    // forgets it); false when the text cannot be a token.
    Q_INVOKABLE bool setRecognitionToken(const QString &token);
    void startRecognition(const QList<float> &samples, double sampleRate, const QString &stationID, bool manual);
    // Waits for enough heard audio, then recognizes; "no sound" when none comes in time.
    void waitForSound(const QString &stationID);
    // Applies a recognition's result to the station it was made for, while it still plays.
    void finishRecognition(const RecognitionResult &result, const QString &stationID, bool manual);


    // --- stand-ins for the actions of other parts that the system actions use
    // (AppModelSystemStandIns.cpp); each goes when the real one arrives ---
    // Recording's: false while the recorder is a stand-in, which records nothing; the record and
    // save-song controls are disabled then and show recorderUnavailableText() as the reason.
    [[nodiscard]] bool recorderAvailable() const;
    [[nodiscard]] static QString recorderUnavailableText();
    [[nodiscard]] bool canSaveSong() const;
    void saveCurrentSong();
    void toggleRecording();
    void finishRecordings();

Q_SIGNALS:
    void trackDetailsChanged();
    void trackCoverChanged();
    void recognitionChanged();
    void isRecognizingChanged();
    void recognitionTroubleChanged();
    void lookUpCoversChanged();
    void showLogosChanged();
    void recognizeAutomaticallyChanged();
    void recognitionConfiguredChanged();
    void recordingStatusChanged();
    void recordingsChanged();
    void scheduleChanged();
    void scheduledRunsChanged();
    void recordingFolderChanged();
    void recordingTemplateChanged();
    void splitRecordingsChanged();
    void recordingFormatChanged();
    void trackJustCopiedChanged();
    void isBusyRecordingChanged();
    // The interface language changed and its translations are in: texts made in C++ read again.
    void languageChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Stores the value; whether it differs from the one held before.
    template <typename T>
    static bool assign(T &field, const T &value)
    {
        const bool changed = !(field == value);
        field = value;
        return changed;
    }

    void readSettings();
    void readDataFiles();
    // Joins the parts to each other: what follows a new station, title and playback state.
    void wireParts();
    void wireEngine();
    // The details and the desktop's display of a new title.
    void titleChanged();
    void tick();

    // Now Playing, notifications, hot keys, outputs, equalizer and the device watcher.
    void setUpSystem();

    Player *m_player;
    // Made once the clock is known.
    Listening *m_listening = nullptr;
    EventLog *m_eventLog = nullptr;
    Sound *m_sound = nullptr;
    Sleep *m_sleep = nullptr;
    Navigation *m_navigation = nullptr;
    StationLibrary *m_library = nullptr;
    SystemActions *m_systemActions = nullptr;

    const StationCatalog m_catalog;
    const std::shared_ptr<UserDefaults> m_defaults;
    const std::shared_ptr<PlaybackEngine> m_engine;
    const std::shared_ptr<LibraryStore> m_store;
    std::shared_ptr<Notifier> m_notifier;
    std::shared_ptr<HotKeyCenter> m_hotKeyCenter;
    std::shared_ptr<Recorder> m_recorder;
    std::shared_ptr<RadioBrowserClient> m_directory;
    WorldSearch *m_world = nullptr;
    std::shared_ptr<Scrobbler> m_lastFM;
    std::shared_ptr<Recognizer> m_recognizer;
    std::shared_ptr<TrackDetailsLookup> m_lookup;
    std::shared_ptr<CoverImages> m_images;
    std::function<QDateTime()> m_now;
    std::function<std::shared_ptr<Recorder>()> m_makeRecorder;

    std::optional<TrackDetails> m_trackDetails;
    QImage m_trackCover;
    std::optional<RecognitionResult> m_recognition;
    bool m_isRecognizing = false;
    std::optional<RecognitionTrouble> m_recognitionTrouble;
    bool m_lookUpCovers = true;
    bool m_showLogos = true;
    bool m_recognizeAutomatically = true;
    Recorder::Status m_recordingStatus;
    QJsonArray m_recordings;
    QJsonArray m_schedule;
    ScheduledRuns m_scheduledRuns;
    QUrl m_recordingFolder;
    QString m_recordingTemplate;
    bool m_splitRecordings = true;
    RecordingFormat m_recordingFormat = RecordingFormat::original;
    bool m_trackJustCopied = false;

    std::optional<QUuid> m_notifiedPlayID;
    std::shared_ptr<WidgetBridge> m_widget;
    QDateTime m_lastRecognitionAttempt = QDateTime::fromSecsSinceEpoch(-62135596800LL, Qt::UTC);
    std::shared_ptr<NowPlaying> m_nowPlaying;
    std::function<void()> m_openMainWindow;
    bool m_mainWindowIsKey = false;
    QTimer m_scheduleTimer;
    QList<std::function<void()>> m_flushSteps;

    // --- playback, event log, history, listening time and sleep timer ---
    void setUpPlayback(const Services &services);
    // The station a relaunch resumes for an identifier: the catalog's, else the library's record.
    [[nodiscard]] std::optional<Station> resumableStation(const QString &id) const;

    ServiceClock *m_clock = nullptr;
    std::function<void(const QString &)> m_copyText;
    std::function<QLocale()> m_locale;
    PlaybackTimings m_playbackTimings;
    // Each copy is numbered; a wait that finds a newer number was cancelled.
    quint64 m_copies = 0;
    // "Recordings.json", written at once.
    std::unique_ptr<DeferredSave> m_recordingsSave;
    void detailsFound(const QUuid &playID, const std::optional<TrackDetails> &details);
    void coverFound(const QUuid &playID, const QImage &cover);
    // The picture file of a notification: the cover, else the station's picture.
    [[nodiscard]] std::optional<QString> notificationPicture(const QImage &cover);
    void checkForSound(const QString &stationID, std::chrono::steady_clock::time_point deadline);
    void recognitionAnswered(quint64 request, const RecognitionResult &result, const QString &stationID, bool manual);
    // A token given or forgotten: a refusal of the last one no longer holds.
    void recognitionConfigurationChanged();

    TrackTimings m_trackTimings;
    QHash<QUrl, LogoBox *> m_logoBoxes;
    ImageCache *m_logoCache = nullptr;
    std::shared_ptr<NotificationPictures> m_notificationPictures;
    bool m_picturesClearedAtQuit = false;
    std::function<QImage(const Station &, int)> m_stationPicture;
    std::function<bool()> m_applicationIsActive;
    // Recognitions are numbered; only the one under way may answer, and only once.
    quint64 m_recognitionRequests = 0;
    std::optional<quint64> m_pendingRecognition;

    // --- system ---
    std::shared_ptr<OutputDevices> m_outputDevices;
    bool m_languagePending = false;
};
