#include "Velumora/Model/AppModel.h"

#include "Platform/UserDefaults.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Listening.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recognition.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/Sleep.h"
#include "Velumora/Model/Parts/Sound.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/Parts/WorldSearch.h"
#include "Velumora/Model/Ports/CoverImages.h"
#include "Velumora/Model/Ports/HotKeyCenter.h"
#include "Velumora/Model/Ports/Notifier.h"
#include "Velumora/Model/Ports/NowPlaying.h"
#include "Velumora/Model/Ports/OutputDevices.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/Ports/RadioBrowserClient.h"
#include "Velumora/Model/Ports/Recognizer.h"
#include "Velumora/Model/Ports/Scrobbler.h"
#include "Velumora/Model/Ports/StreamTester.h"
#include "Velumora/Model/Ports/TrackDetailsLookup.h"
#include "Velumora/Model/Ports/WidgetBridge.h"
#include "Velumora/Model/Services/ServiceClock.h"
#include "VelumoraCore/PlaybackState.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

AppModel::AppModel(StationCatalog catalog, std::shared_ptr<UserDefaults> defaults, std::shared_ptr<PlaybackEngine> engine,
                   std::shared_ptr<LibraryStore> store, Services services, QObject *parent)
    : QObject(parent),
      m_catalog(std::move(catalog)),
      m_defaults(defaults ? std::move(defaults) : std::make_shared<UserDefaults>(UserDefaults::suitePath())),
      m_engine(std::move(engine)),
      m_store(std::move(store)),
      m_notifier(services.notifier ? std::move(services.notifier) : std::make_shared<Notifier>()),
      m_hotKeyCenter(services.hotKeyCenter ? std::move(services.hotKeyCenter) : std::make_shared<HotKeyCenter>()),
      m_recognizer(services.recognizer ? std::move(services.recognizer) : std::make_shared<Recognizer>()),
      m_lookup(services.lookup ? std::move(services.lookup) : std::make_shared<TrackDetailsLookup>()),
      m_images(services.images ? std::move(services.images) : std::make_shared<CoverImages>()),
      m_streamTester(services.streamTester ? std::move(services.streamTester) : std::make_shared<StreamTester>()),
      m_now(services.now ? std::move(services.now) : [] { return QDateTime::currentDateTimeUtc(); }),
      m_outputDevices(services.outputDevices ? std::move(services.outputDevices) : std::make_shared<OutputDevices>())
{
    // The initial values are the members' own; the steps below store what they read directly, so
    // no setting is written back and no side effect runs while the model is made.
    m_clock = services.clock ? services.clock : &ServiceClock::system();
    m_copyText = services.copyText;
    m_locale = services.locale ? services.locale : [] { return QLocale(); };
    m_eventLog = new EventLog([this] { return m_now(); }, [this] { return m_locale(); }, this);
    if (m_engine)
        m_directory = services.directory ? services.directory : std::make_shared<RadioBrowserClient>();
    m_player = new Player(m_engine.get(), m_directory.get(), m_catalog, this);
    m_listening = new Listening(*m_player, m_store.get(), m_now, *m_clock, this);
    // flush() credits the listening first; then the running entry ends, and the history is
    // written at once rather than a second later, when the program is gone.
    addFlushStep([this] {
        m_listening->endCurrentPlay(false);
        m_listening->flushHistory();
    });
    m_sleep = new Sleep(*m_player, m_engine.get(), m_now, *m_clock, this);
    m_sound = new Sound(*m_defaults, m_engine.get(), *m_outputDevices, this);
    m_recognition = new Recognition(*m_recognizer, m_engine.get(), *m_player, *m_listening, m_now, *m_defaults, this);
    m_navigation = new Navigation(*m_defaults, this);
    m_navigation->readSettings();
    const QPointer<AppModel> self(this);
    if (m_store)
        m_store->onLog = [self](const QString &line) {
            if (self)
                self->m_eventLog->addLog(line);
        };

    // The library, or the one the older settings describe.
    m_library = new StationLibrary(m_catalog, *m_defaults, m_store.get(), *m_player, *m_navigation, m_now, this);
    m_library->load();

    m_world = new WorldSearch(m_directory, *m_clock, this);
    m_library->setWorldStations([this](const QString &id) { return m_world->station(id); });

    m_recording = new Recording(m_engine.get(), *m_defaults, m_store.get(), *m_player, *m_library, m_now,
                                Recording::RunParts {services.makeSilentEngine, services.makeRecorder}, this);
    m_systemActions = new SystemActions(*m_defaults, m_engine.get(), *m_hotKeyCenter, *m_notifier, *m_player, *m_library,
                                        *m_recording, this);
    m_trackFlow = new TrackFlow(m_engine.get(), *m_defaults, *m_notifier, *m_lookup, *m_images, *m_player,
                                *m_listening, *m_systemActions, *m_recording, [this] { return m_mainWindowIsActive; }, this);
    addFlushStep([this] { m_trackFlow->clearNotificationPictures(); });
    wireParts();
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);

    readSettings();

    TrackHistory history;
    ListeningStats stats;
    if (m_store) {
        history = m_store->loadJSON(QString::fromLatin1(LibraryStore::historyFile), TrackHistory::fromJson).value_or(TrackHistory());
        stats = m_store->loadJSON(QString::fromLatin1(LibraryStore::listeningFile), ListeningStats::fromJson).value_or(ListeningStats());
    }

    std::optional<QString> queueFile;
    if (m_engine && m_store)
        queueFile = m_store->scrobbleQueuePath();
    m_lastFM = services.makeScrobbler ? services.makeScrobbler(queueFile) : nullptr;
    if (!m_lastFM)
        m_lastFM = std::make_shared<Scrobbler>();
    m_listening->restore(history, stats);

    if (m_engine) {
        m_sound->applyVolume();
        wireEngine();
        m_scheduleTimer.setInterval(services.tickInterval);
        connect(&m_scheduleTimer, &QTimer::timeout, this, &AppModel::tick);
        m_scheduleTimer.start();
        // After the program's start-up code has returned.
        QTimer::singleShot(0, this, [this] { m_recording->checkSchedule(); });
    }

    if (m_engine) {
        m_nowPlaying = std::move(services.nowPlaying);
        setUpSystem();
    }

    // A quit, from the menu or from a signal, writes what waits.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &AppModel::flush);
}

AppModel::~AppModel() = default;

void AppModel::readSettings()
{
    m_sound->readSettings();
    m_trackFlow->readSettings();
    m_recognition->readSettings();
    m_systemActions->readSettings();
}

void AppModel::wireEngine()
{
    const QPointer<AppModel> self(this);
    m_engine->setOnStatus([self](const PlaybackEngine::Status &status) {
        if (self)
            self->m_player->apply(status);
    });
    m_engine->setOnTrack([self](const std::optional<TrackInfo> &title) {
        if (self)
            self->m_player->takeTitle(title);
    });
    m_engine->setOnStreamInfo([self](const PlaybackEngine::StreamInfo &info) {
        if (self)
            self->m_player->setStreamInfo(info);
    });
    m_engine->setOnLog([self](const QString &line) {
        if (self)
            self->m_eventLog->addLog(line);
    });
}

void AppModel::updateNowPlaying()
{
    if (m_nowPlaying)
        m_nowPlaying->update();
}

void AppModel::wireParts()
{
    // What the parts log goes to the event log.
    connect(m_player, &Player::logLine, m_eventLog, &EventLog::addLog);
    connect(m_sleep, &Sleep::logLine, m_eventLog, &EventLog::addLog);
    connect(m_recognition, &Recognition::logLine, m_eventLog, &EventLog::addLog);
    connect(m_recording, &Recording::logLine, m_eventLog, &EventLog::addLog);
    connect(m_systemActions, &SystemActions::logLine, m_eventLog, &EventLog::addLog);
    connect(m_trackFlow, &TrackFlow::logLine, m_eventLog, &EventLog::addLog);
    // A new station shows on the desktop.
    connect(m_player, &Player::currentStationChanged, this, &AppModel::updateNowPlaying);
    // Another station: the listening time heard so far is the old one's. A play starting: the
    // output takes the sleep timer's fade.
    connect(m_player, &Player::stationLeaving, m_listening, &Listening::leaveStation);
    connect(m_player, &Player::playStarting, m_sleep, &Sleep::applyFade);
    // The sleep timer's end pauses the player; a recording started on a silent station plays it.
    connect(m_sleep, &Sleep::pauseDue, m_player, [this] { m_player->setState(PlaybackState::paused); });
    connect(m_recording, &Recording::playWanted, m_player, &Player::play);
    // A new title reaches the parts in one fixed order.
    connect(m_player, &Player::trackChanged, this, &AppModel::titleChanged);
    // A new state: the desktop's display, then the listening time and the running entry.
    connect(m_player, &Player::stateChanged, this, &AppModel::updateNowPlaying);
    connect(m_player, &Player::stateChanged, m_listening, &Listening::stateChanged);
    // A recognized title goes on air at once (the history opens its entry before its details
    // follow), and one that is not matched again goes. Its details are looked up by the title flow.
    connect(m_recognition, &Recognition::titleRecognized, m_player, &Player::showRecognizedTitle);
    connect(m_recognition, &Recognition::recognizedTitleUnmatched, m_player, &Player::dropRecognizedTitle);
    connect(m_recognition, &Recognition::songOnAir, m_trackFlow, &TrackFlow::lookUpDetails);
    // Details found for a play are kept in its history entry.
    connect(m_trackFlow, &TrackFlow::detailsKnown, m_listening, &Listening::setDetails);
    // A title's cover found, or none: the desktop's display shows it.
    connect(m_trackFlow, &TrackFlow::coverSettled, this, &AppModel::updateNowPlaying);
    // The library's edits move the main window: an own station's removal to confirm, a new folder
    // to name, a deleted folder left, imported stations shown, a folder dropped into expanded.
    connect(m_library, &StationLibrary::removalWanted, m_navigation, &Navigation::setPendingRemoval);
    connect(m_library, &StationLibrary::folderMade, m_navigation, &Navigation::showNewFolder);
    connect(m_library, &StationLibrary::folderDeleted, m_navigation, &Navigation::leaveFolder);
    connect(m_library, &StationLibrary::favoritesWanted, m_navigation, &Navigation::showFavorites);
    connect(m_library, &StationLibrary::droppedInto, m_navigation, &Navigation::expand);
    // An edited station on air shows its new record.
    connect(m_library, &StationLibrary::stationSaved, m_player, &Player::takeEditedStation);
    // What a hot key, a notification or a widget asks for.
    connect(m_systemActions, &SystemActions::playPauseWanted, m_player, &Player::togglePlayPause);
    connect(m_systemActions, &SystemActions::playWanted, m_player, &Player::play);
    connect(m_systemActions, &SystemActions::recognitionWanted, m_recognition, [this] { m_recognition->recognizeSong(true); });
    connect(m_systemActions, &SystemActions::songSaveWanted, m_recording, &Recording::saveCurrentSong);
    connect(m_systemActions, &SystemActions::recordingToggleWanted, m_recording, &Recording::toggleRecording);
    // Scheduled runs that start and finish are notified, when the user wants that.
    connect(m_recording, &Recording::scheduledRunStarted, m_systemActions, &SystemActions::notifyScheduled);
    connect(m_recording, &Recording::scheduledRunFinished, m_systemActions, &SystemActions::notifyScheduleFinished);
    // A hot key, a notification click or a widget brings the main window up.
    connect(m_systemActions, &SystemActions::mainWindowWanted, this, [this] {
        if (m_openMainWindow)
            m_openMainWindow();
    });
    // A new interface language: the directory's labels, then the hot keys, which the desktop lists
    // by their actions' titles.
    connect(this, &AppModel::languageChanged, m_world, &WorldSearch::refreshLabels);
    connect(this, &AppModel::languageChanged, m_systemActions, &SystemActions::applyHotKeys);
    // Plays that begin and end go to Last.fm, made after the parts.
    connect(m_listening, &Listening::playStarted, this, [this](const PlayedTrack &track) { m_lastFM->nowPlaying(track); });
    connect(m_listening, &Listening::playEnded, this,
            [this](const PlayedTrack &track, bool finished) { m_lastFM->trackEnded(track, finished); });
}

void AppModel::titleChanged()
{
    // The history opens the title's entry first: the details found for it are stored there. Then
    // the details and the notification, the desktop's display, and last the sleep timer, each
    // reading the title from the player.
    m_listening->titleChanged();
    m_trackFlow->titleChanged();
    updateNowPlaying();
    m_sleep->titleChanged();
}

void AppModel::tick()
{
    Q_ASSERT(QThread::currentThread() == thread());
    m_recording->checkSchedule();
    if (m_player->state() == PlaybackState::playing)
        m_listening->flushListening(m_now().toLocalTime().time().second() < 10);
    m_recognition->recognizeIfNeeded();
}

SpectrumMeter *AppModel::meter() const
{
    return m_engine ? m_engine->meter() : nullptr;
}

void AppModel::addFlushStep(std::function<void()> step)
{
    m_flushSteps.append(std::move(step));
}

void AppModel::flush()
{
    // The listening heard up to now is credited and written, not left for the next tick.
    m_listening->flushListening(true);
    for (const auto &step : std::as_const(m_flushSteps))
        step();
    if (m_store)
        m_store->flush();
    m_defaults->flush();
}
