#include "Velumora/Audio/StreamProbe.h"

#include "VelumoraCore/Overloaded.h"
#include "Platform/SerialQueue.h"
#include "Velumora/Audio/StandardEngineParts.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/UserAgent.h"
#include "VelumoraCore/Stream/StreamCodec.h"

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
    const double total = std::min(double(settings.timeout.count()) + extra, double(std::numeric_limits<int>::max()));
    Result result;
    {
        StreamProbe probe(url, seconds, parts);
        result = probe.start(std::chrono::milliseconds(qint64(total)));
    }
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
        m_decoder.reset();
        m_queue->stop();
    });
    m_queue.reset();
}

StreamProbe::Result StreamProbe::start(std::chrono::milliseconds timeout)
{
    const QUrl url = m_result.url;
    m_queue->async([this, url] {
        open([&](EngineParts::SourceCallback onEvent) {
            return m_parts->openStream(url, QLatin1String(UserAgent::probe), *m_queue, std::move(onEvent),
                                       [this](const QString &line) { m_result.notes << line; });
        });
    });
    if (!m_signal->semaphore.tryAcquire(1, int(timeout.count()))) {
        m_queue->sync([this] {
            if (m_result.decodedSeconds == 0 && !m_result.error)
                m_result.error = QStringLiteral("timeout");
            m_done = true;
            cancelConnection();
        });
    }
    Result result;
    m_queue->sync([&] { result = m_result; });
    return result;
}

void StreamProbe::open(const std::function<std::unique_ptr<AudioSource>(EngineParts::SourceCallback)> &make)
{
    auto live = std::make_shared<bool>(true);
    m_connection = make([this, live](const SourceEvent &event) {
        if (*live)
            handle(event);
    });
    m_connectionLive = live;
    if (m_connection)
        m_connection->start();
}

void StreamProbe::cancelConnection()
{
    if (m_connection)
        m_connection->cancel();
    if (m_connectionLive)
        *m_connectionLive = false;
    m_connectionLive.reset();
    m_connection.reset();
}

void StreamProbe::handle(const SourceEvent &event)
{
    if (m_done)
        return;
    std::visit(Overloaded{
                   [&](const SourceEvent::Head &head) { handleHead(head); },
                   [&](const SourceEvent::Audio &audio) { handleAudio(audio.bytes); },
                   [&](const SourceEvent::Metadata &metadata) {
                       const QString title = metadata.fields.value(QStringLiteral("StreamTitle"));
                       if (!title.isEmpty() && (m_result.titles.isEmpty() || m_result.titles.last() != title))
                           m_result.titles << title;
                   },
                   [&](const SourceEvent::Streams &streams) {
                       m_result.playlist = streams.urls;
                       m_done = true;
                       cancelConnection();
                       m_signal->semaphore.release();
                   },
                   [&](const SourceEvent::HLSPlaylist &playlist) {
                       m_result.url = playlist.url;
                       cancelConnection();
                       open([&](EngineParts::SourceCallback onEvent) {
                           return m_parts->openHLS(playlist.url, playlist.text, QLatin1String(UserAgent::probe), *m_queue,
                                                   std::move(onEvent));
                       });
                   },
                   [&](const SourceEvent::End &end) {
                       std::optional<QString> message;
                       if (end.error)
                           message = end.error->description();
                       else if (m_result.decodedSeconds < m_target)
                           message = QStringLiteral("closed by server");
                       finish(message);
                   },
               },
               event.value);
}

void StreamProbe::handleHead(const SourceEvent::Head &head)
{
    m_result.url = head.url;
    m_result.answer = head.protocolName + QLatin1Char(' ') + QString::number(head.statusCode);
    m_result.contentType = head.contentType;
    m_result.bitrate = head.bitrate;
    m_result.serverName = head.icyName;
    const StreamCodec codec = head.codec.value_or(StreamCodec::guess(head.contentType, head.url));
    // Decoded and dropped: no output.
    auto decoder = m_parts->makeDecoder(codec, nullptr, [this](const EngineParts::Decoded &decoded) {
        m_sampleRate = decoded.sampleRate;
    });
    if (!decoder) {
        finish(decoder.error().description);
        return;
    }
    m_decoder = std::move(*decoder);
}

void StreamProbe::handleAudio(const QByteArray &bytes)
{
    if (!m_decoder)
        return; // audio before any head
    const auto fed = m_decoder->feed(bytes);
    if (!fed) {
        finish(fed.error().description);
        return;
    }
    m_result.format = m_decoder->formatDescription();
    if (m_sampleRate > 0)
        m_result.decodedSeconds = double(m_decoder->decodedFrames()) / m_sampleRate;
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
    m_signal->semaphore.release();
}
