#pragma once

// Plays one station at a time for one owner: tries the station's addresses in order, follows
// playlists and HLS, decodes, prebuffers and plays, fails over between mirrors in rounds and
// reconnects after sleep and network loss. All of its state lives on its own serial queue; the
// owner hears back through callbacks: status, track, stream facts and log lines on the main
// thread, in the order they happened, and raw stream events (for recorders) on the engine queue.

#include "Velumora/Audio/EngineParts.h"
#include "Velumora/Audio/RadioEngineReports.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/Stream/StreamCodec.h"
#include "VelumoraCore/TrackInfo.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

class AudioOutput;
class StreamAttempt;
class NetworkWatcher;
class QObject;
class QTimer;
class SerialQueue;

class RadioEngine {
public:
    using Status = RadioEngineReports::Status;
    using StreamInfo = RadioEngineReports::StreamInfo;
    using RawStation = RadioEngineReports::RawStation;
    using RawStream = RadioEngineReports::RawStream;
    using RawAudio = RadioEngineReports::RawAudio;
    using RawTrack = RadioEngineReports::RawTrack;
    using RawEvent = RadioEngineReports::RawEvent;

    // Every wait and limit of the engine; tests shorten the waits.
    struct Settings {
        double prebufferSeconds = 1.5; // queued audio needed before playback starts or resumes
        int reconnectRounds = 3; // passes over the addresses before the station fails
        double drySeconds = 0.05; // less queued audio than this while playing means it ran dry
        std::chrono::milliseconds retryBeforeAudio{200}; // after an address failed having played nothing
        std::chrono::milliseconds retryAfterAudio{1000}; // after an address broke having played audio
        std::chrono::milliseconds roundWaitUnit{1000}; // the wait before pass n+1 is 2^n units
        std::chrono::milliseconds monitorInterval{250}; // the buffering monitor's tick
        // A source faster than real time is read no further ahead than this much queued audio.
        double readAheadSeconds = 10;
        // Playlists that name playlists end somewhere: an address reached through more hops than
        // this, or a round grown past this many addresses, counts as failed.
        int playlistHops = 5;
        int roundCandidates = 32;
    };

    // A silent engine connects, fails over and hands out raw events like an audible one, but
    // decodes nothing, plays nothing and counts received bytes as played audio.
    explicit RadioEngine(bool silent);
    // With other waits, or other parts (tests).
    RadioEngine(bool silent, Settings settings, std::shared_ptr<EngineParts> parts);
    // Runs no stop sequence and reports nothing; work already asked for (play, stop) still runs.
    ~RadioEngine();
    RadioEngine(const RadioEngine &) = delete;
    RadioEngine &operator=(const RadioEngine &) = delete;

    // The callbacks may be set from any thread at any time; each report carries the callback that
    // was set when it was made.
    void setOnStatus(std::function<void(const Status &)> callback);
    void setOnTrack(std::function<void(const std::optional<TrackInfo> &)> callback);
    void setOnStreamInfo(std::function<void(const StreamInfo &)> callback);
    void setOnLog(std::function<void(const QString &)> callback);
    // Called on the engine queue, in the middle of the engine's step: keep it short.
    void setOnRaw(std::function<void(const RawEvent &)> callback);

    [[nodiscard]] bool isSilent() const { return m_silent; }
    [[nodiscard]] double prebufferSeconds() const { return m_prebufferSeconds.load(); }
    void setPrebufferSeconds(double seconds) { m_prebufferSeconds.store(seconds); }
    [[nodiscard]] int reconnectRounds() const { return m_reconnectRounds.load(); }
    void setReconnectRounds(int rounds) { m_reconnectRounds.store(rounds); }
    [[nodiscard]] const QString &userAgent() const { return m_userAgent; }

    // Starts the station, replacing whatever played. Returns at once.
    void play(const Station &station);
    // Stops playback. Returns at once.
    void stop();

    // Moves the output graph to the device (absent: the system's default). A silent engine
    // ignores it.
    void setOutput(const std::optional<OutputDevice> &device);
    // The output graph, made on first use, for volume, equalizer and meter; a silent engine never
    // feeds it. None only with parts that stand in for the real output.
    [[nodiscard]] AudioOutput *output();

private:
    struct Candidate {
        QUrl url;
        int hops = 0; // playlists followed from the station's own address to this one
    };

    // Where playback stands. Entering a phase reports its status (waiting reports none: the last
    // status stands until the next attempt) and does to the output what the phase asks.
    enum class Phase {
        stopped,    // no station
        connecting, // a source is open and the first prebuffer fills
        buffering,  // it ran dry (or changed its format) and refills, paused
        playing,    // heard
        waiting,    // an attempt is over; the next one comes after a wait
        failed,     // every round failed; a wake or the network's return starts new rounds
    };

    // All of these run on the engine queue.
    void playNow(const Station &station);
    void stopNow();
    void enter(Phase phase, const std::optional<QString> &failure = std::nullopt);
    // Lets go of the source and the decoder and empties the output; their late events are stale.
    void release();
    // Opens the current candidate, or goes on to the next round or gives up when none is left.
    void connect();
    void openNext();
    void startNextRound();
    void giveUp();
    void fail(const StreamError &error, const std::optional<QUrl> &url);
    void retryAfter(std::chrono::milliseconds wait);
    // Runs the work on the queue after the wait unless the engine has moved on by then.
    void afterWait(std::chrono::milliseconds wait, std::function<void()> work);
    // What the engine does with each step of its running attempt.
    void handleHead(const SourceEvent::Head &head, StreamCodec codec);
    void handleAudio(const QByteArray &bytes);
    void handleMetadata(const QHash<QString, QString> &fields);
    void handleStreams(const QList<QUrl> &urls, const QUrl &candidate);
    void handleEnd(const std::optional<StreamError> &error, const QUrl &candidate);
    void received(const EngineParts::Decoded &decoded);
    void startMonitor();
    void tick();
    void holdReading(bool hold);
    void watchSystem();
    void woke();
    void networkChanged(bool usable);
    [[nodiscard]] std::optional<QUrl> currentCandidate() const;
    [[nodiscard]] EngineParts::Output &outputPart();
    [[nodiscard]] bool isHeard() const { return m_phase == Phase::playing; }

    void report(const Status &status);
    void reportTrack(const std::optional<TrackInfo> &track);
    void reportStreamInfo(const StreamInfo &info);
    void log(const QString &line);
    void raw(const RawEvent &event);

    const bool m_silent;
    const Settings m_settings;
    const std::shared_ptr<EngineParts> m_parts;
    const QString m_userAgent;
    std::atomic<double> m_prebufferSeconds;
    std::atomic<int> m_reconnectRounds;

    std::mutex m_callbackMutex; // guards the five callbacks; never held while one runs
    std::function<void(const Status &)> m_onStatus;
    std::function<void(const std::optional<TrackInfo> &)> m_onTrack;
    std::function<void(const StreamInfo &)> m_onStreamInfo;
    std::function<void(const QString &)> m_onLog;
    std::function<void(const RawEvent &)> m_onRaw;

    std::mutex m_outputMutex; // guards the making of m_output
    std::unique_ptr<EngineParts::Output> m_output;

    std::unique_ptr<SerialQueue> m_queue;

    // Engine queue only.
    std::optional<Station> m_station;
    Phase m_phase = Phase::stopped;
    QList<Candidate> m_candidates;
    qsizetype m_candidateIndex = 0;
    int m_round = 0;
    // The one staleness guard: raised whenever the engine lets go of its attempt or moves on, so
    // that waits made before are dropped (the attempt itself reports nothing once let go of).
    quint64 m_attempt = 0;
    std::shared_ptr<StreamAttempt> m_stream; // the running attempt
    StreamCodec m_codec = StreamCodec::unknown;
    bool m_readingHeld = false; // the source is told to wait while the output holds enough
    bool m_gotAudio = false; // the current attempt delivered audio
    bool m_lastInsecure = false; // the last failure was a refused redirect to plain http
    qint64 m_scheduledFrames = 0; // decoded frames the current attempt handed to the output
    std::optional<QString> m_lastTitle;
    std::unique_ptr<QTimer> m_monitor;
    std::unique_ptr<NetworkWatcher> m_pathMonitor;
    bool m_networkWasDown = false;
    std::unique_ptr<QObject> m_wakeObserver;
};
