#pragma once

// What was heard: the play history with its running entry, and the seconds listened per day and
// station. It follows the player (a new title opens or closes an entry, a new state starts or
// stops the listening time) through the connections the model makes, announces the plays that
// begin and end (for Last.fm), and writes "History.json" after a quiet period and "Listening.json"
// at once.

#include "Velumora/Model/DeferredSave.h"
#include "VelumoraCore/Metadata/ListeningStats.h"
#include "VelumoraCore/Metadata/PlayedTrack.h"
#include "VelumoraCore/Metadata/TrackDetails.h"
#include "VelumoraCore/Metadata/TrackHistory.h"

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class LibraryStore;
class Player;
class ServiceClock;

class Listening final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes its parts.")

    Q_PROPERTY(TrackHistory history READ history WRITE setHistory NOTIFY historyChanged)
    Q_PROPERTY(ListeningStats stats READ stats WRITE setStats NOTIFY statsChanged)

public:
    struct Timings {
        // The quiet period before the history is written.
        std::chrono::milliseconds historySaveDelay {1000};
        // The most one credit of listening time may bring. The tick credits every 10 s, so more
        // means a suspend, a stalled main thread or a changed clock, and is not listening.
        std::chrono::milliseconds creditCap {20000};
    };

    // Without a store (the self tests) nothing is written.
    Listening(const Player &player, LibraryStore *store, std::function<QDateTime()> now, ServiceClock &clock,
              QObject *parent);

    [[nodiscard]] const Timings &timings() const { return m_timings; }
    void setTimings(const Timings &timings);

    [[nodiscard]] const TrackHistory &history() const { return m_history; }
    [[nodiscard]] const ListeningStats &stats() const { return m_stats; }
    // Announced at every assignment.
    void setHistory(const TrackHistory &value);
    void setStats(const ListeningStats &value);

    // The history entry of the title being heard (not observed).
    [[nodiscard]] const std::optional<QUuid> &currentPlayID() const { return m_currentPlayID; }
    void setCurrentPlayID(const std::optional<QUuid> &id) { m_currentPlayID = id; }
    // The start of the listening not yet credited to the statistics (not observed).
    [[nodiscard]] const std::optional<QDateTime> &listeningSince() const { return m_listeningSince; }
    void setListeningSince(const std::optional<QDateTime> &since) { m_listeningSince = since; }

    // The files read at start, stored without announcing; then the entry an earlier run left
    // running is ended.
    void restore(const TrackHistory &history, const ListeningStats &stats);

    // Credits the listening time since listeningSince to the statistics; writes them when save.
    void flushListening(bool save);
    // Credits the listening to the station being left and stops counting.
    void leaveStation();
    // Closes the running history entry; finished when the title ran out by itself.
    void endCurrentPlay(bool finished);
    // Writes the history after the quiet period, replacing a write still pending.
    void saveHistory();
    // Writes a waiting history save now.
    void flushHistory();
    void removeFromHistory(const QSet<QUuid> &ids);
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void clearStatistics();
    // Stores what was found for a play in its entry, while the history holds it.
    void setDetails(const TrackDetails &details, const QUuid &playID);

    // The player's title changed: the new title's entry opens (or one that ended a moment ago
    // reopens), the one before ends and goes to Last.fm; no title ends the running entry.
    void titleChanged();
    // The player's state changed: listening is timed while playing, and a stop ends the entry.
    void stateChanged();

Q_SIGNALS:
    void historyChanged();
    void statsChanged();
    // A play began (or reopened) as the running entry.
    void playStarted(const PlayedTrack &track);
    // A play ended; finished when its title ran out by itself.
    void playEnded(const PlayedTrack &track, bool finished);

private:
    void endPlayOfEarlierRun();

    const Player &m_player;
    LibraryStore *m_store;
    std::function<QDateTime()> m_now;
    ServiceClock &m_clock;
    Timings m_timings;
    TrackHistory m_history;
    ListeningStats m_stats;
    std::optional<QUuid> m_currentPlayID;
    // The history entries read at start, which Last.fm had when they ended in that run.
    QSet<QUuid> m_earlierPlays;
    std::optional<QDateTime> m_listeningSince;
    // Where listeningSince stands on the monotonic clock, which does not run during a suspend.
    std::optional<std::chrono::milliseconds> m_listeningMark;
    DeferredSave m_historySave;
    DeferredSave m_statsSave;
};
