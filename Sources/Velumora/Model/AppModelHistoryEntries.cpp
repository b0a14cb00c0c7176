// Closing the running history entry and the deferred write of the history.

#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Scrobbler.h"

namespace {

// The quiet period before the history is written.
constexpr std::chrono::milliseconds historySaveDelay {1000};

} // namespace

void AppModel::endCurrentPlay(bool finished)
{
    if (!m_history.current())
        return;
    TrackHistory history = m_history;
    history.end(m_now());
    setHistory(history);
    if (!m_history.tracks.isEmpty())
        m_lastFM->trackEnded(m_history.tracks.first(), finished);
    m_currentPlayID.reset();
    saveHistory();
}

void AppModel::saveHistory()
{
    if (!m_store)
        return;
    if (!m_historyFlushAdded) {
        m_historyFlushAdded = true;
        m_historySave.setSingleShot(true);
        connect(&m_historySave, &QTimer::timeout, this, &AppModel::writePendingHistory);
        // A quit inside the quiet period still writes the last history.
        addFlushStep([this] { writePendingHistory(); });
    }
    // The file receives the history as it is now, after the last of a burst of changes.
    m_unsavedHistory = m_history;
    m_historySave.start(historySaveDelay);
}

void AppModel::writePendingHistory()
{
    m_historySave.stop();
    if (!m_unsavedHistory || !m_store)
        return;
    const TrackHistory history = *std::exchange(m_unsavedHistory, std::nullopt);
    m_store->saveJSON(history.toJson(), QString::fromLatin1(LibraryStore::historyFile));
}
