#include "Velumora/Model/Parts/Listening.h"

#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Services/ServiceClock.h"

#include <QTimeZone>

#include <algorithm>

Listening::Listening(const Player &player, LibraryStore *store, std::function<QDateTime()> now, ServiceClock &clock,
                     QObject *parent)
    : QObject(parent), m_player(player), m_store(store), m_now(std::move(now)), m_clock(clock),
      m_historySave(store, QString::fromLatin1(LibraryStore::historyFile), m_timings.historySaveDelay, clock, this),
      m_statsSave(store, QString::fromLatin1(LibraryStore::listeningFile), std::chrono::milliseconds(0), clock, this)
{
}

void Listening::setTimings(const Timings &timings)
{
    m_timings = timings;
    m_historySave.setDelay(timings.historySaveDelay);
}

void Listening::setHistory(const TrackHistory &value)
{
    m_history = value;
    Q_EMIT historyChanged();
}

void Listening::setStats(const ListeningStats &value)
{
    m_stats = value;
    Q_EMIT statsChanged();
}

void Listening::restore(const TrackHistory &history, const ListeningStats &stats)
{
    m_history = history;
    m_stats = stats;
    endPlayOfEarlierRun();
}

void Listening::titleChanged()
{
    const Player &player = m_player;
    const std::optional<Station> &station = player.currentStation();
    if (!station)
        return;
    if (!player.track()) {
        endCurrentPlay(true);
        return;
    }
    const std::optional<PlayedTrack> previous = m_history.current();
    // In place: the history is copied only when a waiting save still shares it.
    const std::optional<PlayedTrack> begun =
        m_history.begin(*player.track(), station->id, station->name, m_now(), player.trackSource(), std::nullopt);
    Q_EMIT historyChanged();
    // A new entry ended the one that ran; a reopened entry ends nothing.
    if (begun && previous)
        for (const PlayedTrack &entry : std::as_const(m_history.tracks))
            if (entry.id == previous->id) {
                Q_EMIT playEnded(entry, true);
                break;
            }
    const std::optional<PlayedTrack> current = m_history.current();
    if (!current)
        return;
    m_currentPlayID = current->id;
    saveHistory();
    Q_EMIT playStarted(*current);
}

void Listening::stateChanged()
{
    const Player &player = m_player;
    const PlaybackState &previous = player.previousState();
    if (player.state() == PlaybackState::playing) {
        if (!m_listeningSince) {
            m_listeningSince = m_now();
            m_listeningMark = m_clock.monotonic();
        }
        // Playback resumed by the engine alone (not through play()) while the title is still
        // shown: its entry runs again, reopened when it ended only a moment ago.
        const bool resumed = previous == PlaybackState::stopped || previous == PlaybackState::paused ||
                             previous.kind() == PlaybackState::failed;
        if (resumed && !m_history.current() && player.track() && player.currentStation()) {
            TrackHistory history = m_history;
            history.begin(*player.track(), player.currentStation()->id, player.currentStation()->name, m_now(),
                          player.trackSource(), std::nullopt);
            if (const auto current = history.current()) {
                setHistory(history);
                m_currentPlayID = current->id;
                saveHistory();
            }
        }
    } else {
        flushListening(true);
        m_listeningSince.reset();
        m_listeningMark.reset();
    }
    if (previous.isActive() && !player.state().isActive())
        endCurrentPlay(false);
}

void Listening::flushListening(bool save)
{
    const Player &player = m_player;
    if (!m_listeningSince || !player.currentStation())
        return;
    const QDateTime now = m_now();
    const std::chrono::milliseconds mark = m_clock.monotonic();
    // Counted on the monotonic clock, which stands still during a suspend and ignores changes of
    // the wall clock; one credit never exceeds the cap, so a stalled tick cannot credit hours.
    const qint64 heardMs = m_listeningMark ? (mark - *m_listeningMark).count() : m_listeningSince->msecsTo(now);
    const qint64 capMs = m_timings.creditCap.count();
    const double seconds = double(std::clamp<qint64>(heardMs, 0, capMs)) / 1000.0;
    ListeningStats stats = m_stats;
    stats.add(seconds, player.currentStation()->id, player.currentStation()->name, now, QTimeZone::systemTimeZone());
    if (player.state() == PlaybackState::playing) {
        m_listeningSince = now;
        m_listeningMark = mark;
    } else {
        m_listeningSince.reset();
        m_listeningMark.reset();
    }
    setStats(stats);
    if (save)
        m_statsSave.writeNow(m_stats.toJson());
}

void Listening::leaveStation()
{
    if (!m_listeningSince)
        return;
    flushListening(true);
    m_listeningSince.reset();
    m_listeningMark.reset();
}

void Listening::endPlayOfEarlierRun()
{
    for (const PlayedTrack &track : std::as_const(m_history.tracks))
        m_earlierPlays.insert(track.id);
    const std::optional<PlayedTrack> running = m_history.current();
    LibraryStore *store = m_store;
    if (!running || !store)
        return;
    // The program ended while the title ran (a crash, a power cut): it ends when the program was
    // last known to be alive, the last write of its history or of its listening time (each
    // minute while a station plays), not hours later when the next title closes it.
    QDateTime last = running->started;
    for (const char *name : {LibraryStore::historyFile, LibraryStore::listeningFile})
        if (const std::optional<QDateTime> written = store->lastWritten(QString::fromLatin1(name)))
            last = std::max(last, *written);
    last = std::min(last, m_now());
    m_history.end(last);
    Q_EMIT playEnded(m_history.tracks.first(), false);
    saveHistory();
}

void Listening::endCurrentPlay(bool finished)
{
    if (!m_history.current())
        return;
    TrackHistory history = m_history;
    history.end(m_now());
    setHistory(history);
    // An entry of an earlier run was handed over when it ended then: a reopened one is not again.
    if (!m_history.tracks.isEmpty() && !m_earlierPlays.contains(m_history.tracks.first().id))
        Q_EMIT playEnded(m_history.tracks.first(), finished);
    m_currentPlayID.reset();
    saveHistory();
}

void Listening::saveHistory()
{
    // The history is shared, not copied, until it is encoded when the save is written.
    m_historySave.schedule([history = m_history] { return QJsonValue(history.toJson()); });
}

void Listening::flushHistory()
{
    m_historySave.flush();
}

void Listening::removeFromHistory(const QSet<QUuid> &ids)
{
    TrackHistory history = m_history;
    history.remove(ids);
    setHistory(history);
    if (m_currentPlayID && ids.contains(*m_currentPlayID))
        m_currentPlayID.reset();
    saveHistory();
}

void Listening::clearHistory()
{
    TrackHistory history = m_history;
    history.clear();
    setHistory(history);
    m_currentPlayID.reset();
    saveHistory();
}

void Listening::clearStatistics()
{
    ListeningStats stats = m_stats;
    stats.clear();
    setStats(stats);
    m_statsSave.writeNow(m_stats.toJson());
}

void Listening::setDetails(const TrackDetails &details, const QUuid &playID)
{
    for (const PlayedTrack &track : std::as_const(m_history.tracks))
        if (track.id == playID) {
            TrackHistory history = m_history;
            history.setDetails(details, playID);
            setHistory(history);
            saveHistory();
            return;
        }
}
