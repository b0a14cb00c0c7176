#pragma once

// The one object that holds what the program shows and remembers while it runs. It lives on the
// main thread and owns the parts that hold each concern: the library (`library`) and where the main
// window is (`navigation`), the station and title on air (`player`), history and statistics
// (`listening`), a title's details (`trackFlow`), recognition, recording, sound, the sleep timer,
// the system actions and the event log. Every view binds to its parts' properties and every user
// action is one of their operations.
//
// Change rule, for the root and its parts: assigning a property its current value stores it and
// runs its side effect (a setting is written back every time) but announces nothing; any other
// assignment announces the change through the property's own signal after the side effect. The
// listening's history and stats and the recording's scheduledRuns announce every assignment.
//
// Everything the model hands out (engine and recorder callbacks, timers, queued work) holds it
// weakly and does nothing once it is gone.

#include "Velumora/Model/Ports/AppModelServices.h"
#include "VelumoraCore/StationCatalog.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class CoverImages;
class EventLog;
class HotKeyCenter;
class LibraryStore;
class Listening;
class Navigation;
class Notifier;
class NowPlaying;
class OutputDevices;
class PlaybackEngine;
class Player;
class RadioBrowserClient;
class Recognition;
class Recognizer;
class Recording;
class Scrobbler;
class ServiceClock;
class Sleep;
class Sound;
class SpectrumMeter;
class StationLibrary;
class StreamTester;
class SystemActions;
class TrackDetailsLookup;
class TrackFlow;
class UserDefaults;
class WidgetBridge;
class WorldSearch;

class AppModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the one model.")
    // The parts' headers, for the properties below; the root itself only holds them.
    Q_MOC_INCLUDE("Velumora/Model/Parts/EventLog.h")
    Q_MOC_INCLUDE("Velumora/Model/Parts/Listening.h")
    Q_MOC_INCLUDE("Velumora/Model/Parts/Navigation.h")
    Q_MOC_INCLUDE("Velumora/Model/Parts/Player.h")
    Q_MOC_INCLUDE("Velumora/Model/Parts/Recognition.h")
    Q_MOC_INCLUDE("Velumora/Model/Parts/Recording.h")
    Q_MOC_INCLUDE("Velumora/Model/Parts/Sleep.h")
    Q_MOC_INCLUDE("Velumora/Model/Parts/Sound.h")
    Q_MOC_INCLUDE("Velumora/Model/Parts/StationLibrary.h")
    Q_MOC_INCLUDE("Velumora/Model/Parts/SystemActions.h")
    Q_MOC_INCLUDE("Velumora/Model/Parts/TrackFlow.h")
    Q_MOC_INCLUDE("Velumora/Model/Parts/WorldSearch.h")

public:
    // The parts, each with its own state and operations.
    Q_PROPERTY(Player *player READ player CONSTANT)
    Q_PROPERTY(Listening *listening READ listening CONSTANT)
    Q_PROPERTY(EventLog *eventLog READ eventLog CONSTANT)
    Q_PROPERTY(Sound *sound READ sound CONSTANT)
    Q_PROPERTY(Sleep *sleep READ sleep CONSTANT)
    Q_PROPERTY(Navigation *navigation READ navigation CONSTANT)
    Q_PROPERTY(StationLibrary *library READ library CONSTANT)
    Q_PROPERTY(TrackFlow *trackFlow READ trackFlow CONSTANT)
    Q_PROPERTY(Recognition *recognition READ recognition CONSTANT)
    Q_PROPERTY(Recording *recording READ recording CONSTANT)
    Q_PROPERTY(SystemActions *systemActions READ systemActions CONSTANT)
    // The world-wide directory search, for the life of the model.
    Q_PROPERTY(WorldSearch *world READ world CONSTANT)
    Q_PROPERTY(bool trackJustCopied READ trackJustCopied WRITE setTrackJustCopied NOTIFY trackJustCopiedChanged)

public:
    using Services = AppModelServices;

    // Makes the parts, which read the library (or migrate it from the older settings), the settings
    // and the data files, joins them to each other, wires the engine and starts the tick. Never fails: every unreadable input
    // gives its default. Without an engine nothing plays, records, ticks or hooks into the system;
    // without a store no data file is read or written.
    AppModel(StationCatalog catalog, std::shared_ptr<UserDefaults> defaults, std::shared_ptr<PlaybackEngine> engine,
             std::shared_ptr<LibraryStore> store, Services services = {}, QObject *parent = nullptr);
    ~AppModel() override;
    AppModel(const AppModel &) = delete;
    AppModel &operator=(const AppModel &) = delete;

    // --- constants ---
    [[nodiscard]] const StationCatalog &catalog() const { return m_catalog; }
    [[nodiscard]] UserDefaults &defaults() const { return *m_defaults; }
    [[nodiscard]] PlaybackEngine *engine() const { return m_engine.get(); }
    [[nodiscard]] LibraryStore *store() const { return m_store.get(); }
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
    // Shared with the checks under way, which may outlive a closed sheet by a moment.
    [[nodiscard]] std::shared_ptr<StreamTester> streamTester() const { return m_streamTester; }
    [[nodiscard]] QDateTime now() const { return m_now(); }
    // The interface language's locale, which dates and durations are written in.
    [[nodiscard]] QLocale locale() const { return m_locale(); }

    // --- parts ---
    [[nodiscard]] Player *player() const { return m_player; }
    [[nodiscard]] Listening *listening() const { return m_listening; }
    [[nodiscard]] EventLog *eventLog() const { return m_eventLog; }
    [[nodiscard]] Sound *sound() const { return m_sound; }
    [[nodiscard]] Sleep *sleep() const { return m_sleep; }
    [[nodiscard]] TrackFlow *trackFlow() const { return m_trackFlow; }
    [[nodiscard]] Recognition *recognition() const { return m_recognition; }
    [[nodiscard]] Recording *recording() const { return m_recording; }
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
        else if constexpr (std::is_same_v<Part, TrackFlow>)
            return m_trackFlow;
        else if constexpr (std::is_same_v<Part, Recognition>)
            return m_recognition;
        else if constexpr (std::is_same_v<Part, Recording>)
            return m_recording;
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
    [[nodiscard]] bool trackJustCopied() const { return m_trackJustCopied; }
    void setTrackJustCopied(bool value);

    // --- not observed ---
    [[nodiscard]] WidgetBridge *widget() const { return m_widget.get(); }
    void setWidget(std::shared_ptr<WidgetBridge> widget) { m_widget = std::move(widget); }
    [[nodiscard]] NowPlaying *nowPlaying() const { return m_nowPlaying.get(); }
    void setNowPlaying(std::shared_ptr<NowPlaying> nowPlaying) { m_nowPlaying = std::move(nowPlaying); }
    [[nodiscard]] const std::function<void()> &openMainWindow() const { return m_openMainWindow; }
    void setOpenMainWindow(std::function<void()> open) { m_openMainWindow = std::move(open); }
    [[nodiscard]] bool mainWindowIsActive() const { return m_mainWindowIsActive; }
    void setMainWindowIsActive(bool isActive) { m_mainWindowIsActive = isActive; }
    // True while the tick runs (a model with an engine).
    [[nodiscard]] bool isTicking() const { return m_scheduleTimer.isActive(); }

    // --- operations ---

    // Something to write when the program ends (a deferred save of a later part); flush() runs
    // them in the order given.
    void addFlushStep(std::function<void()> step);
    // Writes every pending deferred save now: the listening statistics, the steps above, then the
    // library. The program's end calls it, so that nothing changed before a quit is lost.
    void flush();

    // Puts the title on the clipboard and sets trackJustCopied for a moment.
    Q_INVOKABLE void copyTrack();
    // Remembers the playing station for the next launch, or forgets it when nothing plays.
    void rememberStationForRelaunch();
    // Plays the station remembered by the last launch, and forgets it.
    void resumeAfterRelaunch();

    // The engine's spectrum meter, polled by the live level views once a frame; none without an
    // engine or with a silent one (the views then show `levels`).
    [[nodiscard]] SpectrumMeter *meter() const;

Q_SIGNALS:
    void trackJustCopiedChanged();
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
    // Joins the parts to each other: what follows a new station, title and playback state.
    void wireParts();
    // The player's title changed: the parts that follow it, in order.
    void titleChanged();
    // The desktop's display reads the station, title, state and cover again.
    void updateNowPlaying();
    void wireEngine();
    void tick();

    // Now Playing, notifications, hot keys, outputs, equalizer and the device watcher.
    void setUpSystem();

    Player *m_player = nullptr;
    Listening *m_listening = nullptr;
    EventLog *m_eventLog = nullptr;
    Sound *m_sound = nullptr;
    Sleep *m_sleep = nullptr;
    TrackFlow *m_trackFlow = nullptr;
    Recognition *m_recognition = nullptr;
    Recording *m_recording = nullptr;
    Navigation *m_navigation = nullptr;
    StationLibrary *m_library = nullptr;
    SystemActions *m_systemActions = nullptr;

    const StationCatalog m_catalog;
    const std::shared_ptr<UserDefaults> m_defaults;
    const std::shared_ptr<PlaybackEngine> m_engine;
    const std::shared_ptr<LibraryStore> m_store;
    std::shared_ptr<Notifier> m_notifier;
    std::shared_ptr<HotKeyCenter> m_hotKeyCenter;
    std::shared_ptr<RadioBrowserClient> m_directory;
    WorldSearch *m_world = nullptr;
    std::shared_ptr<Scrobbler> m_lastFM;
    std::shared_ptr<Recognizer> m_recognizer;
    std::shared_ptr<TrackDetailsLookup> m_lookup;
    std::shared_ptr<CoverImages> m_images;
    std::shared_ptr<StreamTester> m_streamTester;
    std::function<QDateTime()> m_now;

    bool m_trackJustCopied = false;

    std::shared_ptr<WidgetBridge> m_widget;
    std::shared_ptr<NowPlaying> m_nowPlaying;
    std::function<void()> m_openMainWindow;
    bool m_mainWindowIsActive = false;
    QTimer m_scheduleTimer;
    QList<std::function<void()>> m_flushSteps;

    // The station a relaunch resumes for an identifier: the catalog's, else the library's record.
    [[nodiscard]] std::optional<Station> resumableStation(const QString &id) const;

    ServiceClock *m_clock = nullptr;
    // None puts the title on the system clipboard.
    std::function<void(const QString &)> m_copyText;
    std::function<QLocale()> m_locale;
    // Each copy is numbered; a wait that finds a newer number was cancelled.
    quint64 m_copies = 0;
    std::shared_ptr<OutputDevices> m_outputDevices;
    // A language change waits for the event loop, announced once.
    bool m_languagePending = false;
};
