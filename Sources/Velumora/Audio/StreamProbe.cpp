/*
 * Runs a stream attempt on a serial queue of its own while the calling thread waits on a
 * semaphore. The attempt's handlers gather the answer, titles, notes and decoded time in m_result,
 * and whichever ending comes first, be it enough audio, the stream's end, a playlist, a timeout or
 * a cancel, sets m_done. The waiter then copies the result through the queue, so no handler writes
 * to it at the same time. A playlist answer starts a fresh probe for its first entry once the old
 * one is gone.
 */
#include "Velumora/Audio/StreamProbe.h"

#include "Platform/SerialQueue.h"
#include "Velumora/Audio/StandardEngineParts.h"
#include "Velumora/Audio/StreamAttempt.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/Stream/StreamCodec.h"
#include "VelumoraCore/UserAgent.h"

#include <QSemaphore>

#include <algorithm>
#include <cmath>
#include <limits>

struct StreamProbe::Signal {
    QSemaphore semaphore;
};

StreamProbe::Result StreamProbe::run(const QUrl &url, double seconds, int depth)
{
    return run(url, seconds, depth, std::make_shared<StandardEngineParts>(), Settings());
}

StreamProbe::Result StreamProbe::run(const QUrl &url, double seconds, int depth, std::shared_ptr<EngineParts> parts,
                                     Settings settings)
{
    // Whatever the seconds say, the wait stays a finite, non-negative time.
    const double extra = std::isfinite(seconds) ? std::max(0.0, seconds) * 1000.0 : 0.0;
    // With the default 15 s timeout, 10 seconds of audio give 15000 + 10000 = 25000 ms. The cap is
    // there because the semaphore takes its timeout as an int.
    const double total = std::min(double(settings.timeout.count()) + extra, double(std::numeric_limits<int>::max()));
    Result result;
    {
        // The inner scope ends this probe, its connection and its queue before a playlist entry is
        // tried.
        StreamProbe probe(url, seconds, parts);
        result = probe.start(std::chrono::milliseconds(qint64(total)), settings.cancel.get());
    }
    if (settings.cancel && settings.cancel->isCancelled())
        return result;
    // From depth 0 the entries are tried at depths 1 and 2; a playlist found at depth 2 is
    // returned unfollowed. Each level has its own full timeout.
    if (!result.playlist.isEmpty() && depth < 2) {
        Result inner = run(result.playlist.first(), seconds, depth + 1, parts, settings);
        inner.playlist = result.playlist;
        return inner;
    }
    return result;
}

StreamProbe::StreamProbe(const QUrl &url, double seconds, std::shared_ptr<EngineParts> parts)
    : m_parts(std::move(parts)),
      m_target(seconds),
      m_queue(std::make_unique<SerialQueue>(AppIdentity::qualified(".probe"))),
      m_signal(std::make_unique<Signal>())
{
    m_result.url = url;
}

StreamProbe::~StreamProbe()
{
    m_queue->sync([this] {
        cancelConnection();
        m_queue->stop();
    });
    m_queue.reset();
}

void StreamProbe::Cancel::cancel()
{
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    // Released under the lock, so watch(nullptr) cannot return halfway through and let the probe
    // destroy the semaphore.
    if (m_waiting)
        m_waiting->release();
}

bool StreamProbe::Cancel::isCancelled() const
{
    const std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool StreamProbe::Cancel::watch(QSemaphore *waiting)
{
    const std::lock_guard lock(m_mutex);
    // Check and registration share one lock: a cancel either came before and is reported here, or
    // comes later and finds the semaphore.
    m_waiting = m_cancelled ? nullptr : waiting;
    return !m_cancelled;
}

StreamProbe::Result StreamProbe::start(std::chrono::milliseconds timeout, Cancel *cancel)
{
    if (cancel && !cancel->watch(&m_signal->semaphore)) {
        m_result.error = QStringLiteral("cancelled");
        return m_result;
    }
    const QUrl url = m_result.url;
    m_queue->async([this, url] { open(url); });
    const bool ended = m_signal->semaphore.tryAcquire(1, int(timeout.count()));
    // From here on a cancel has nothing to wake.
    const bool cancelled = cancel && !cancel->watch(nullptr);
    if (!ended || cancelled) {
        m_queue->sync([this, cancelled] {
            // The test may have ended between the wait and this step; its own result then stands.
            if (m_done)
                return;
            // A timeout after some audio is no error of its own: 3 of 10 seconds decoded leaves
            // decodedSeconds at 3 and adds no message.
            if (cancelled)
                m_result.error = QStringLiteral("cancelled");
            else if (m_result.decodedSeconds == 0 && !m_result.error)
                m_result.error = QLatin1String(timedOut);
            m_done = true;
            cancelConnection();
        });
    }
    Result result;
    m_queue->sync([&] { result = m_result; });
    return result;
}

void StreamProbe::open(const QUrl &url)
{
    StreamAttempt::Handlers handlers;
    handlers.onAnswer = [this](const SourceEvent::Head &head) { handleHead(head); };
    handlers.onDecoded = [this](const EngineParts::Decoded &decoded) { handleDecoded(decoded); };
    handlers.onMetadata = [this](const QHash<QString, QString> &fields) {
        const QString title = fields.value(QStringLiteral("StreamTitle"));
        if (!title.isEmpty() && (m_result.titles.isEmpty() || m_result.titles.last() != title))
            m_result.titles << title;
    };
    handlers.onStreams = [this](const QList<QUrl> &urls) {
        m_result.playlist = urls;
        m_done = true;
        cancelConnection();
        m_signal->semaphore.release();
    };
    handlers.onHLS = [this](const QUrl &playlist) { m_result.url = playlist; };
    // The decoder may know the format before it makes a frame.
    handlers.onAudio = [this](const QByteArray &) {
        if (const auto format = m_stream->formatDescription())
            m_result.format = format;
    };
    handlers.onEnd = [this](const std::optional<StreamError> &error) {
        if (const auto format = m_stream->formatDescription())
            m_result.format = format;
        std::optional<QString> message;
        // A server that answered with an error status did answer.
        if (error && error->statusCode && !m_result.answer)
            m_result.answer = QStringLiteral("HTTP ") + QString::number(*error->statusCode);
        if (error) {
            message = error->description;
            if (!m_result.error)
                m_result.errorDetail = error->detail;
        } else if (m_result.decodedSeconds < m_target) {
            // A normal end is an error only when it falls short of the target, such as 8 of 10
            // seconds.
            message = QLatin1String(closedByServer);
        }
        finish(message);
    };
    handlers.onLog = [this](const QString &line) { m_result.notes << line; };
    m_stream = std::make_shared<StreamAttempt>(*m_parts, *m_queue, QLatin1String(UserAgent::probe), true, nullptr,
                                               std::move(handlers));
    // Started only after m_stream is set, since the handlers read the format through it.
    m_stream->start(url);
}

void StreamProbe::cancelConnection()
{
    // Empty after the first call, which moves the attempt away, so a repeat does nothing.
    if (!m_stream)
        return;
    m_stream->cancel();
    // Possibly inside one of its own handlers: it goes once they have returned.
    m_queue->async([stream = std::move(m_stream)] {});
}

void StreamProbe::handleHead(const SourceEvent::Head &head)
{
    if (m_done)
        return;
    m_result.url = head.url;
    m_result.answer = head.protocolName + QLatin1Char(' ') + QString::number(head.statusCode);
    m_result.contentType = head.contentType;
    m_result.bitrate = head.bitrate;
    m_result.serverName = head.icyName;
}

void StreamProbe::handleDecoded(const EngineParts::Decoded &decoded)
{
    if (m_done)
        return;
    m_frames += decoded.frames;
    m_result.format = m_stream->formatDescription();
    // At 44100 Hz, 441000 frames make 10 seconds. A zero target is met by the first report.
    if (decoded.sampleRate > 0)
        m_result.decodedSeconds = double(m_frames) / decoded.sampleRate;
    if (m_result.decodedSeconds >= m_target)
        finish(std::nullopt);
}

void StreamProbe::finish(const std::optional<QString> &error)
{
    if (m_done)
        return;
    m_done = true;
    if (!m_result.error)
        m_result.error = error;
    cancelConnection();
    // The woken thread fetches the result through the queue, so it waits until this handler has
    // returned.
    m_signal->semaphore.release();
}
