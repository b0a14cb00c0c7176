// Keeps a running stream audible and brings it back: prebuffering, the buffering monitor, and the
// wake and network watchers.

#include "Velumora/Audio/RadioEngine.h"

#include "Platform/NetworkWatcher.h"
#include "Platform/SerialQueue.h"
#include "Velumora/Audio/StreamAttempt.h"

#include <QObject>
#include <QTimer>

// The decoder has handed a buffer to the output; what is left is the engine's bookkeeping.
void RadioEngine::received(const EngineParts::Decoded &decoded)
{
    if (decoded.outputFailure) {
        fail(*decoded.outputFailure, currentCandidate());
        return;
    }
    EngineParts::Output &out = outputPart();
    // A new format (the next link of a chained Ogg stream) dropped the queue and stopped the
    // player: it fills and starts again like a new stream.
    if (decoded.renewed && isHeard()) {
        enter(Phase::buffering);
        log(QStringLiteral("The stream's format changed, refilling"));
    }
    const bool first = m_scheduledFrames == 0;
    m_gotAudio = true;
    m_scheduledFrames += decoded.frames;
    if (first && m_stream) {
        if (const auto description = m_stream->formatDescription())
            log(QStringLiteral("Decoding ") + *description);
    }
    if (!isHeard() && out.queuedSeconds() >= m_prebufferSeconds.load())
        enter(Phase::playing);
    // Held only once heard: a prebuffer longer than the read-ahead still fills.
    if (!m_readingHeld && isHeard() && out.queuedSeconds() > m_settings.readAheadSeconds)
        holdReading(true);
}

void RadioEngine::startMonitor()
{
    m_monitor.reset();
    if (m_silent)
        return;
    m_monitor = std::make_unique<QTimer>();
    m_monitor->setTimerType(Qt::PreciseTimer);
    m_monitor->setInterval(m_settings.monitorInterval);
    QObject::connect(m_monitor.get(), &QTimer::timeout, m_queue->context(), [this] { tick(); });
    m_monitor->start();
}

void RadioEngine::tick()
{
    if (!m_station)
        return;
    EngineParts::Output &out = outputPart();
    const double queued = out.queuedSeconds();
    if (m_readingHeld && queued < m_settings.readAheadSeconds)
        holdReading(false);
    if (isHeard()) {
        if (queued < m_settings.drySeconds) {
            enter(Phase::buffering);
            log(QStringLiteral("Buffer ran dry, refilling"));
        }
        return;
    }
    if (m_scheduledFrames > 0 && queued >= m_prebufferSeconds.load())
        enter(Phase::playing);
}

void RadioEngine::holdReading(bool hold)
{
    m_readingHeld = hold;
    if (m_stream)
        m_stream->setReadingPaused(hold);
}

void RadioEngine::watchSystem()
{
    // The wake-up arrives on the queue already; it is still queued as a job of its own, so it
    // never runs inside another step.
    m_wakeObserver = m_parts->watchWake(m_queue->context(), [this] { m_queue->async([this] { woke(); }); });
    m_pathMonitor = m_parts->watchNetwork();
    if (m_pathMonitor)
        m_pathMonitor->start(m_queue->context(), [this](bool usable) { networkChanged(usable); });
}

void RadioEngine::woke()
{
    if (!m_station)
        return;
    log(QStringLiteral("Woke from sleep: reconnecting"));
    m_round = 0;
    connect();
}

void RadioEngine::networkChanged(bool usable)
{
    if (!usable) {
        m_networkWasDown = true;
        return;
    }
    if (!m_networkWasDown)
        return;
    m_networkWasDown = false;
    if (!m_station)
        return;
    log(QStringLiteral("Network is back: reconnecting"));
    m_round = 0;
    connect();
}
