#pragma once

// The one object that holds what the program shows and remembers while it runs: the library and
// the main window's selection, the station and title on air, history and statistics, recognition,
// recording, sound settings, the sleep timer, notification and hot-key settings, and the event
// log. It lives on the main thread; every view binds to its properties and every user action is
// one of its operations.
//
// Change rule: assigning a property its current value stores it and runs its side effect (a
// setting is written back every time) but announces nothing; any other assignment announces the
// change through the property's own signal after the side effect. sheet, history, stats and
// scheduledRuns announce every assignment.
//
// Everything the model hands out (engine and recorder callbacks, timers, queued work) holds it
// weakly and does nothing once it is gone.

#include "Platform/UserDefaults.h"
#include "Velumora/Audio/OutputDevice.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Listening.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recognition.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/Sleep.h"
#include "Velumora/Model/Parts/Sound.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/PlaybackState.h"
#include "Velumora/Model/Ports/AppModelServices.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/Ports/Prompter.h"
#include "Velumora/Model/Ports/Recorder.h"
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

class SpectrumMeter;

class AppModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the one model.")
    Q_MOC_INCLUDE("Velumora/Model/Parts/WorldSearch.h")

public:

    // The parts, each with its own state and operations.
    Q_PROPERTY(Player *player READ player CONSTANT)
    Q_PROPERTY(Listening *listening READ listening CONSTANT)
    Q_PROPERTY(EventLog *eventLog READ eventLog CONSTANT)
    Q_PROPERTY(Sound *sound READ sound CONSTANT)
    Q_PROPERTY(Sleep *sleep READ sleep CONSTANT)
    Q_PROPERTY(TrackFlow *trackFlow READ trackFlow CONSTANT)
    Q_PROPERTY(Recognition *recognition READ recognition CONSTANT)
    Q_PROPERTY(Recording *recording READ recording CONSTANT)
    Q_PROPERTY(SystemActions *systemActions READ systemActions CONSTANT)
    // The world-wide directory search, for the life of the model.
    Q_PROPERTY(WorldSearch *world READ world CONSTANT)
    Q_PROPERTY(std::optional<SidebarItem> selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(Library library READ library WRITE setLibrary NOTIFY libraryChanged)
    Q_PROPERTY(QSet<QUuid> collapsedFolders READ collapsedFolders WRITE setCollapsedFolders NOTIFY collapsedFoldersChanged)
    Q_PROPERTY(std::optional<AppSheet> sheet READ sheet WRITE setSheet NOTIFY sheetChanged)
    Q_PROPERTY(std::optional<Station> pendingRemoval READ pendingRemoval WRITE setPendingRemoval NOTIFY pendingRemovalChanged)
    Q_PROPERTY(std::optional<QUuid> renamingFolder READ renamingFolder WRITE setRenamingFolder NOTIFY renamingFolderChanged)
    Q_PROPERTY(bool trackJustCopied READ trackJustCopied WRITE setTrackJustCopied NOTIFY trackJustCopiedChanged)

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
        else if constexpr (std::is_same_v<Part, SystemActions>)
            return m_systemActions;
        else
            static_assert(sizeof(Part) == 0, "no such part of the model");
    }

    // --- observed properties ---
    [[nodiscard]] const std::optional<SidebarItem> &selection() const { return m_selection; }
    [[nodiscard]] const QString &searchText() const { return m_searchText; }
    [[nodiscard]] const Library &library() const { return m_library; }
    [[nodiscard]] const QSet<QUuid> &collapsedFolders() const { return m_collapsedFolders; }
    [[nodiscard]] const std::optional<AppSheet> &sheet() const { return m_sheet; }
    [[nodiscard]] const std::optional<Station> &pendingRemoval() const { return m_pendingRemoval; }
    [[nodiscard]] const std::optional<QUuid> &renamingFolder() const { return m_renamingFolder; }
    [[nodiscard]] bool trackJustCopied() const { return m_trackJustCopied; }


    void setSelection(const std::optional<SidebarItem> &value);
    void setSearchText(const QString &value);
    void setLibrary(const Library &value);
    void setCollapsedFolders(const QSet<QUuid> &value);
    void setSheet(const std::optional<AppSheet> &value);
    void setPendingRemoval(const std::optional<Station> &value);
    void setRenamingFolder(const std::optional<QUuid> &value);
    void setTrackJustCopied(bool value);

    // --- not observed ---
    [[nodiscard]] WidgetBridge *widget() const { return m_widget.get(); }
    void setWidget(std::shared_ptr<WidgetBridge> widget) { m_widget = std::move(widget); }
    [[nodiscard]] NowPlaying *nowPlaying() const { return m_nowPlaying.get(); }
    void setNowPlaying(std::shared_ptr<NowPlaying> nowPlaying) { m_nowPlaying = std::move(nowPlaying); }
    [[nodiscard]] const std::function<void()> &openMainWindow() const { return m_openMainWindow; }
    void setOpenMainWindow(std::function<void()> open) { m_openMainWindow = std::move(open); }
    [[nodiscard]] bool mainWindowIsKey() const { return m_mainWindowIsKey; }
    void setMainWindowIsKey(bool isKey) { m_mainWindowIsKey = isKey; }
    // Library pictures already read, by picture file name.
    [[nodiscard]] QHash<QString, QImage> &artworkCache() { return m_artworkCache; }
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



    // --- library: edits, favourites, catalog search, import, export, backup and drop ---
    // A folder of none is the top level; an index of none is the end, any other is clamped.

    // The one way to change the library: applies the change to a copy, prunes it (records and
    // pictures of stations no longer in the tree go, stored homepages and logos keep only web
    // addresses), publishes it, has the store save it, and deletes the picture files that nothing
    // names any more.
    void updateLibrary(const std::function<void(Library &)> &change);
    // Adds the station, or moves it when the tree holds it; its record is kept only when the
    // catalog does not have it.
    void addFavorite(const Station &station, const std::optional<QUuid> &folder = std::nullopt,
                     std::optional<qint64> index = std::nullopt);
    void removeFromLibrary(const Station &station);
    // The star: adds at the end of the top level, or removes; one of the user's own stations is
    // only put up for removal (pendingRemoval), which the main window confirms.
    void toggleFavorite(const Station &station);
    // A folder "Нова тека" at the end of the parent, which is expanded; the sidebar shows the
    // favourites with the new folder's name field open.
    QUuid newFolder(const std::optional<QUuid> &parent = std::nullopt);
    // A name of blanks only keeps the old one.
    void renameFolder(const QUuid &folder, const QString &name);
    // Its content takes its place in the parent.
    void deleteFolder(const QUuid &folder);
    void move(const LibraryNode::ID &node, const std::optional<QUuid> &folder, std::optional<qint64> index);
    // A station from the station editor: replaced where it is, or added at the end of the folder.
    void saveOwnStation(const Station &station, const std::optional<QUuid> &folder = std::nullopt);
    // The library's stations in tree order, twice when listed twice.
    [[nodiscard]] QList<Station> favorites() const;
    // The catalog's featured stations, then the favourites, each station once.
    [[nodiscard]] QList<Station> myStations() const;
    // The catalog's, the library's record, the current station, the world search's; its homepage
    // and logo only when they are web addresses.
    [[nodiscard]] std::optional<Station> station(const QString &id) const;
    // The user's picture of the station, a null image when it has none or there is no store.
    [[nodiscard]] QImage artwork(const Station &station);
    // Renders the picture to 512 by 512 and stores it; the station joins the library first when
    // it is not in it. Nothing without a store.
    void setArtwork(const QImage &image, const Station &station);
    void removeArtwork(const Station &station);
    // Catalog stations holding every word of searchText, those whose name holds them first.
    [[nodiscard]] QList<Station> searchResults() const;
    // The world search's stations by identifier, consulted last by station().
    void setWorldStations(std::function<std::optional<Station>(const QString &id)> lookup) { m_worldStations = std::move(lookup); }
    // What asks the user for files and shows the actions' messages; the stand-in asks nothing.
    void setPrompter(std::shared_ptr<Prompter> prompter) { m_prompter = std::move(prompter); }
    [[nodiscard]] Prompter &prompter() const { return *m_prompter; }

    // The name filter of the playlist files the import takes.
    [[nodiscard]] static QString playlistFilter();
    // Asks for playlist files, then imports them.
    void importPlaylists();
    // Each file becomes a new top-level folder named after it, holding the stations the library
    // does not have yet.
    void importPlaylists(const QStringList &files);
    // Asks for the other player's "user_library.json" and "favorites.json", then imports them.
    void importBlarevonMac();
    // Files of other names are ignored.
    void importBlarevonMac(const QStringList &files);
    // The other player's files are picked by the user, so the import is always offered.
    [[nodiscard]] static bool hasBlarevonMacLibrary() { return true; }
    // Asks for a file and writes the library with its pictures to it.
    void saveBackup();
    // Asks for a backup file and, once confirmed, replaces the library and its pictures with it.
    void restoreBackup();
    // Asks for a file and writes the folder's stations, subfolders included, as M3U.
    void exportFolder(const QUuid &folder);
    void exportStations(const QList<Station> &stations, const QString &suggestedName);
    // The favourites as M3U, suggested as "Улюблені Velumora".
    void exportFavorites();
    // Asks for an image file and makes it the station's picture.
    void chooseArtwork(const Station &station);
    // Dragged texts ("velumora-station:<id>", "velumora-folder:<UUID>") into a folder at a
    // position; whether any was carried out.
    bool drop(const QStringList &items, const std::optional<QUuid> &folder, std::optional<qint64> index);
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

    // What the now-playing views read beside the observed properties.
    // The engine's spectrum meter, polled by the live level views once a frame; none without an
    // engine or with a silent one (the views then show `levels`).
    [[nodiscard]] SpectrumMeter *meter() const;





Q_SIGNALS:
    void selectionChanged();
    void searchTextChanged();
    void libraryChanged();
    void collapsedFoldersChanged();
    void sheetChanged();
    void pendingRemovalChanged();
    void renamingFolderChanged();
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
    void readDataFiles();
    // Joins the parts to each other: what follows a new station, title and playback state.
    void wireParts();
    void wireEngine();
    [[nodiscard]] static Library migratedLibrary(const UserDefaults &defaults);
    void tick();

    // Now Playing, notifications, hot keys, outputs, equalizer and the device watcher.
    void setUpSystem();

    Player *m_player;
    // Made once the clock is known.
    Listening *m_listening = nullptr;
    EventLog *m_eventLog = nullptr;
    Sound *m_sound = nullptr;
    Sleep *m_sleep = nullptr;
    TrackFlow *m_trackFlow = nullptr;
    Recognition *m_recognition = nullptr;
    Recording *m_recording = nullptr;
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
    std::function<QDateTime()> m_now;

    std::optional<SidebarItem> m_selection = SidebarItem(SidebarItem::home);
    QString m_searchText;
    Library m_library;
    QSet<QUuid> m_collapsedFolders;
    std::optional<AppSheet> m_sheet;
    std::optional<Station> m_pendingRemoval;
    std::optional<QUuid> m_renamingFolder;
    bool m_trackJustCopied = false;

    std::shared_ptr<WidgetBridge> m_widget;
    std::shared_ptr<NowPlaying> m_nowPlaying;
    std::function<void()> m_openMainWindow;
    bool m_mainWindowIsKey = false;
    QHash<QString, QImage> m_artworkCache;
    QTimer m_scheduleTimer;
    QList<std::function<void()>> m_flushSteps;

    // --- library: edits, favourites, catalog search, import, export, backup and drop ---
    struct SearchEntry {
        Station station;
        // Folded: the name alone, and the name with tags, genre and country names.
        QString name;
        QString text;
    };
    // The record addFavorite keeps: none for a catalog station.
    [[nodiscard]] std::optional<Station> recordToKeep(const Station &station) const;
    // Removes the folder from collapsedFolders (and writes the setting).
    void expand(const QUuid &folder);
    // The imported folder without the stations the library holds, at the end of the top level,
    // with the new records; how many station nodes it brought.
    qint64 insertImported(const LibraryFolder &folder, const QHash<QString, Station> &records);
    void buildSearchIndex() const;

    std::shared_ptr<Prompter> m_prompter = std::make_shared<Prompter>();
    std::function<std::optional<Station>(const QString &id)> m_worldStations;
    // Built on the first search, one entry per catalog station in catalog order.
    mutable QList<SearchEntry> m_searchIndex;
    mutable bool m_searchIndexBuilt = false;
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

    // --- system ---
    std::shared_ptr<OutputDevices> m_outputDevices;
    bool m_languagePending = false;
};
