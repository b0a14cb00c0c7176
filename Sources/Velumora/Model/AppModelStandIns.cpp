// Operations of the model whose full behaviour comes with the playback, title, recognition,
// recording and system work; until then each does the least that keeps the model consistent.

#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/PlaybackEngine.h"

#include <QTimeZone>

namespace {

constexpr qsizetype logLimit = 500;

} // namespace

void AppModel::addLog(const QString &line)
{
    QStringList lines = m_logLines;
    lines.append(line);
    if (lines.size() > logLimit)
        lines.remove(0, lines.size() - logLimit);
    setLogLines(lines);
}

void AppModel::apply(const RadioEngine::Status &status)
{
    switch (status.kind()) {
    case RadioEngine::Status::failed:
        setState(PlaybackState::failure(status.message()));
        break;
    case RadioEngine::Status::stopped:
        // A pause stops the engine but keeps the station.
        if (m_state != PlaybackState::paused)
            setState(PlaybackState::stopped);
        break;
    case RadioEngine::Status::connecting:
        setState(PlaybackState::connecting);
        break;
    case RadioEngine::Status::buffering:
        setState(PlaybackState::buffering);
        break;
    case RadioEngine::Status::playing:
        setState(PlaybackState::playing);
        break;
    }
}

void AppModel::trackChangedFrom(const std::optional<TrackInfo> &previous)
{
    (void)previous;
}

void AppModel::stateChangedFrom(const PlaybackState &previous)
{
    (void)previous;
    if (m_state == PlaybackState::playing) {
        if (!m_listeningSince)
            m_listeningSince = m_now();
        return;
    }
    flushListening(true);
    m_listeningSince.reset();
}

void AppModel::flushListening(bool save)
{
    if (!m_listeningSince || !m_currentStation)
        return;
    const QDateTime now = m_now();
    ListeningStats stats = m_stats;
    stats.add(double(m_listeningSince->msecsTo(now)) / 1000.0, m_currentStation->id, m_currentStation->name, now,
              QTimeZone::systemTimeZone());
    if (m_state == PlaybackState::playing)
        m_listeningSince = now;
    else
        m_listeningSince.reset();
    setStats(stats);
    if (save && m_store)
        m_store->saveJSON(m_stats.toJson(), QString::fromLatin1(LibraryStore::listeningFile));
}

void AppModel::checkSchedule()
{
}

void AppModel::recognizeIfNeeded()
{
}

void AppModel::addRecording(const QJsonObject &recording)
{
    QJsonArray recordings = m_recordings;
    recordings.prepend(recording);
    setRecordings(recordings);
    if (m_store)
        m_store->saveJSON(m_recordings, QString::fromLatin1(LibraryStore::recordingsFile));
}
