// What follows a change of the playback state: the desktop's display, the listening time and
// the history entry of the title on air; and the history's deferred save and edits.

#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/DeferredSave.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Ports/NowPlaying.h"
#include "Velumora/Model/Ports/Scrobbler.h"
#include "Velumora/Model/Services/ServiceClock.h"

#include <QTimeZone>

#include <algorithm>

void AppModel::playbackStateChanged()
{
    const PlaybackState &previous = m_player->previousState();
    if (m_nowPlaying)
        m_nowPlaying->update();
    if (m_player->state() == PlaybackState::playing) {
        if (!m_listeningSince) {
            m_listeningSince = m_now();
            m_listeningMark = m_clock->monotonic();
        }
        // Playback resumed by the engine alone (not through m_player->play()) while the title is still
        // shown: its entry runs again, reopened when it ended only a moment ago.
        const bool resumed = previous == PlaybackState::stopped || previous == PlaybackState::paused ||
                             previous.kind() == PlaybackState::failed;
        if (resumed && !m_history.current() && m_player->track() && m_player->currentStation()) {
            TrackHistory history = m_history;
            history.begin(*m_player->track(), m_player->currentStation()->id, m_player->currentStation()->name, m_now(), m_player->trackSource(), std::nullopt);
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
    if (previous.isActive() && !m_player->state().isActive())
        endCurrentPlay(false);
}

void AppModel::flushListening(bool save)
{
    if (!m_listeningSince || !m_player->currentStation())
        return;
    const QDateTime now = m_now();
    const std::chrono::milliseconds mark = m_clock->monotonic();
    // Counted on the monotonic clock, which stands still during a suspend and ignores changes of
    // the wall clock; one credit never exceeds the cap, so a stalled tick cannot credit hours.
    const qint64 heardMs = m_listeningMark ? (mark - *m_listeningMark).count() : m_listeningSince->msecsTo(now);
    const double seconds = double(std::clamp<qint64>(heardMs, 0, m_playbackTimings.listeningCreditCap.count())) / 1000.0;
    ListeningStats stats = m_stats;
    stats.add(seconds, m_player->currentStation()->id, m_player->currentStation()->name, now, QTimeZone::systemTimeZone());
    if (m_player->state() == PlaybackState::playing) {
        m_listeningSince = now;
        m_listeningMark = mark;
    } else {
        m_listeningSince.reset();
        m_listeningMark.reset();
    }
    setStats(stats);
    if (save)
        m_statsSave->writeNow(m_stats.toJson());
}

void AppModel::endPlayOfEarlierRun()
{
    for (const PlayedTrack &track : std::as_const(m_history.tracks))
        m_earlierPlays.insert(track.id);
    const std::optional<PlayedTrack> running = m_history.current();
    if (!running || !m_store)
        return;
    // The program ended while the title ran (a crash, a power cut): it ends when the program was
    // last known to be alive, the last write of its history or of its listening time (each
    // minute while a station plays), not hours later when the next title closes it.
    QDateTime last = running->started;
    for (const char *name : {LibraryStore::historyFile, LibraryStore::listeningFile})
        if (const std::optional<QDateTime> written = m_store->lastWritten(QString::fromLatin1(name)))
            last = std::max(last, *written);
    last = std::min(last, m_now());
    TrackHistory history = m_history;
    history.end(last);
    m_history = history;
    m_lastFM->trackEnded(m_history.tracks.first(), false);
    saveHistory();
}

void AppModel::endCurrentPlay(bool finished)
{
    if (!m_history.current())
        return;
    TrackHistory history = m_history;
    history.end(m_now());
    setHistory(history);
    // An entry of an earlier run was handed over when it ended then: a reopened one is not again.
    if (!m_history.tracks.isEmpty() && !m_earlierPlays.contains(m_history.tracks.first().id))
        m_lastFM->trackEnded(m_history.tracks.first(), finished);
    m_currentPlayID.reset();
    saveHistory();
}

void AppModel::saveHistory()
{
    // The history is shared, not copied, until it is encoded when the save is written.
    m_historySave->schedule([history = m_history] { return QJsonValue(history.toJson()); });
}

void AppModel::removeFromHistory(const QSet<QUuid> &ids)
{
    TrackHistory history = m_history;
    history.remove(ids);
    setHistory(history);
    if (m_currentPlayID && ids.contains(*m_currentPlayID))
        m_currentPlayID.reset();
    saveHistory();
}

void AppModel::clearHistory()
{
    TrackHistory history = m_history;
    history.clear();
    setHistory(history);
    m_currentPlayID.reset();
    saveHistory();
}

void AppModel::clearStatistics()
{
    ListeningStats stats = m_stats;
    stats.clear();
    setStats(stats);
    m_statsSave->writeNow(m_stats.toJson());
}
