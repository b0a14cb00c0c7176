/*
 * Moves the owner's requests onto the engine queue and carries its reports back out. play, stop
 * and setOutput copy their arguments and return, so the work runs one job at a time in the order
 * asked and the playback fields need no lock. playNow resets the round and hands over to
 * connect(); stopNow lets the attempt go. Reports copy their callback under m_callbackMutex, then
 * post it to the main thread or, for raw events, run it in place.
 */
#include "Velumora/Audio/RadioEngine.h"

#include "Platform/NetworkWatcher.h"
#include "Platform/SerialQueue.h"
#include "Velumora/Audio/StandardEngineParts.h"
#include "Velumora/Audio/StreamAttempt.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/UserAgent.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace {

// Runs the callback with the value on the main thread. Posting to the one application object
// keeps the reports in the order they were made.
template <typename Value>
void postToMain(std::function<void(const Value &)> callback, Value value)
{
    // A report made with no callback set, or without an application object, is dropped, not kept
    // for later.
    QCoreApplication *application = QCoreApplication::instance();
    if (!callback || !application)
        return;
    QMetaObject::invokeMethod(
        application, [callback = std::move(callback), value = std::move(value)] { callback(value); },
        Qt::QueuedConnection);
}

} // namespace

RadioEngine::RadioEngine(bool silent) : RadioEngine(silent, Settings(), std::make_shared<StandardEngineParts>()) {}

RadioEngine::RadioEngine(bool silent, Settings settings, std::shared_ptr<EngineParts> parts)
    : m_silent(silent),
      m_settings(settings),
      m_parts(std::move(parts)),
      m_userAgent(UserAgent::standard()),
      m_prebufferSeconds(settings.prebufferSeconds),
      m_reconnectRounds(settings.reconnectRounds),
      m_queue(std::make_unique<SerialQueue>(AppIdentity::qualified(".radio")))
{
    // The owner sets the volume right after construction, so the graph exists before any play.
    if (!m_silent)
        m_output = m_parts->makeOutput();
    // The watchers are set up on the queue because their callbacks change the playback fields;
    // posted from the body, the job finds all members constructed.
    m_queue->async([this] { watchSystem(); });
}

RadioEngine::~RadioEngine()
{
    // Queued behind the work already asked for; after it the queue runs nothing more.
    m_queue->sync([this] {
        // The watchers go first so that no wake or network change can start a connect() after
        // release().
        m_wakeObserver.reset();
        m_pathMonitor.reset();
        release();
        m_queue->stop();
    });
    // Queued jobs capture this, so the queue goes before the fields they use.
    m_queue.reset();
}

void RadioEngine::setOnStatus(std::function<void(const Status &)> callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_onStatus = std::move(callback);
}

void RadioEngine::setOnTrack(std::function<void(const std::optional<TrackInfo> &)> callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_onTrack = std::move(callback);
}

void RadioEngine::setOnStreamInfo(std::function<void(const StreamInfo &)> callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_onStreamInfo = std::move(callback);
}

void RadioEngine::setOnLog(std::function<void(const QString &)> callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_onLog = std::move(callback);
}

void RadioEngine::setOnRaw(std::function<void(const RawEvent &)> callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_onRaw = std::move(callback);
}

void RadioEngine::play(const Station &station)
{
    m_queue->async([this, station] { playNow(station); });
}

void RadioEngine::stop()
{
    m_queue->async([this] { stopNow(); });
}

void RadioEngine::setOutput(const std::optional<OutputDevice> &device)
{
    if (m_silent)
        return;
    m_queue->async([this, device] { outputPart().setDevice(device); });
}

EngineParts::Output &RadioEngine::outputPart()
{
    // The owner's output() and a queue job may both get here first; the lock lets only one graph
    // be made. It does not cover later use of the returned reference.
    std::lock_guard lock(m_outputMutex);
    if (!m_output)
        m_output = m_parts->makeOutput();
    return *m_output;
}

AudioOutput *RadioEngine::output()
{
    return outputPart().audioOutput();
}

void RadioEngine::playNow(const Station &station)
{
    m_station = station;
    m_candidates.clear();
    // The station's own addresses start at 0 hops. If the first proves to be a playlist of two,
    // handleStreams puts those two in its place with 1 hop each.
    for (const QUrl &url : station.streams)
        m_candidates.append(Candidate{url, 0});
    m_candidateIndex = 0;
    m_round = 0;
    // Left in place, the old title would make handleMetadata drop the same title from the new
    // station as a repeat.
    m_lastTitle.reset();
    raw(RawStation{station});
    reportTrack(std::nullopt);
    connect();
}

void RadioEngine::stopNow()
{
    // Without a station, tick(), woke() and networkChanged() start nothing, so a stopped engine
    // stays stopped.
    m_station.reset();
    release();
    raw(RawStation{std::nullopt});
    enter(Phase::stopped);
}

void RadioEngine::report(const Status &status)
{
    std::function<void(const Status &)> callback;
    {
        std::lock_guard lock(m_callbackMutex);
        callback = m_onStatus;
    }
    postToMain(std::move(callback), status);
}

void RadioEngine::reportTrack(const std::optional<TrackInfo> &track)
{
    std::function<void(const std::optional<TrackInfo> &)> callback;
    {
        std::lock_guard lock(m_callbackMutex);
        callback = m_onTrack;
    }
    postToMain(std::move(callback), track);
}

void RadioEngine::reportStreamInfo(const StreamInfo &info)
{
    std::function<void(const StreamInfo &)> callback;
    {
        std::lock_guard lock(m_callbackMutex);
        callback = m_onStreamInfo;
    }
    postToMain(std::move(callback), info);
}

void RadioEngine::log(const QString &line)
{
    std::function<void(const QString &)> callback;
    {
        std::lock_guard lock(m_callbackMutex);
        callback = m_onLog;
    }
    postToMain(std::move(callback), line);
}

void RadioEngine::raw(const RawEvent &event)
{
    std::function<void(const RawEvent &)> callback;
    {
        std::lock_guard lock(m_callbackMutex);
        callback = m_onRaw;
    }
    // The lock is already released, so the callback may itself call setOnRaw without deadlock; the
    // engine's step waits until it returns.
    if (callback)
        callback(event);
}
