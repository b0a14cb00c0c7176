/*
 * Runs one attempt as a chain: a source delivers events to handle(), which passes them to the
 * owner's handlers and, when decoding, feeds the audio to a decoder. An HLS playlist answer swaps
 * the source for a second one without ending the attempt. Two flags stop late calls: m_cancelled
 * ends the whole attempt, while a shared flag per source silences just that source. A handler may
 * cancel the attempt, so code that goes on after calling one looks at m_cancelled again.
 */
#include "Velumora/Audio/StreamAttempt.h"

#include "VelumoraCore/Overloaded.h"

StreamAttempt::StreamAttempt(EngineParts &parts, SerialQueue &queue, QString userAgent, bool decode, EngineParts::Output *output,
                             Handlers handlers)
    : m_parts(parts), m_queue(queue), m_userAgent(std::move(userAgent)), m_decode(decode), m_output(output),
      m_handlers(std::move(handlers))
{
}

StreamAttempt::~StreamAttempt()
{
    // The callbacks given to the source and the decoder hold a bare this, so both must be silenced
    // before the members go.
    cancel();
}

void StreamAttempt::start(const QUrl &url)
{
    open([&](EngineParts::SourceCallback onEvent) {
        return m_parts.openStream(url, m_userAgent, m_queue, std::move(onEvent), [this](const QString &line) {
            if (!m_cancelled && m_handlers.onLog)
                m_handlers.onLog(line);
        });
    });
}

void StreamAttempt::cancel()
{
    // Set before anything is let go of, so an event or buffer that arrives during the teardown
    // already finds the attempt over.
    m_cancelled = true;
    letGoOfSource();
    if (m_decoder) {
        // A feed in progress holds its own reference, so reset() alone may not destroy the
        // decoder; it is detached first for that case.
        m_decoder->detach();
        m_decoder.reset();
    }
}

void StreamAttempt::setReadingPaused(bool paused)
{
    // Remembered even when there is no source yet: open() applies it to the next one.
    m_paused = paused;
    if (m_source && !m_cancelled)
        m_source->setReadingPaused(paused);
}

std::optional<QString> StreamAttempt::formatDescription() const
{
    return m_decoder ? m_decoder->formatDescription() : std::nullopt;
}

void StreamAttempt::open(const std::function<std::unique_ptr<AudioSource>(EngineParts::SourceCallback)> &make)
{
    // Each source gets a flag of its own. After the change to HLS the old connection's flag is
    // false and the client's is true, which m_cancelled alone could not tell apart.
    auto live = std::make_shared<bool>(true);
    m_source = make([this, live](const SourceEvent &event) {
        if (*live)
            handle(event);
    });
    m_sourceLive = live;
    if (!m_source)
        return;
    m_source->start();
    if (m_paused)
        m_source->setReadingPaused(true);
}

void StreamAttempt::letGoOfSource()
{
    // The flag falls before the source is cancelled, so whatever cancel() might still deliver is
    // dropped. The callbacks share ownership of the flag and can read it after this object has let
    // go of it.
    if (m_sourceLive) {
        *m_sourceLive = false;
        m_sourceLive.reset();
    }
    if (m_source) {
        m_source->cancel();
        m_source.reset();
    }
}

void StreamAttempt::handle(const SourceEvent &event)
{
    if (m_cancelled)
        return;
    std::visit(Overloaded{
                   [&](const SourceEvent::Head &head) { handleHead(head); },
                   [&](const SourceEvent::Audio &audio) { handleAudio(audio.bytes); },
                   [&](const SourceEvent::Metadata &metadata) {
                       if (m_handlers.onMetadata)
                           m_handlers.onMetadata(metadata.fields);
                   },
                   [&](const SourceEvent::Streams &streams) {
                       if (m_handlers.onStreams)
                           m_handlers.onStreams(streams.urls);
                   },
                   [&](const SourceEvent::HLSPlaylist &playlist) {
                       if (m_handlers.onHLS)
                           m_handlers.onHLS(playlist.url);
                       // onHLS may have cancelled the attempt; opening the client now would start
                       // a source that nobody stops.
                       if (m_cancelled)
                           return;
                       // The stream connection is done with; the client carries on for this attempt.
                       letGoOfSource();
                       open([&](EngineParts::SourceCallback onEvent) {
                           return m_parts.openHLS(playlist.url, playlist.text, m_userAgent, m_queue, std::move(onEvent));
                       });
                   },
                   [&](const SourceEvent::End &end) {
                       if (!m_handlers.onEnd)
                           return;
                       // An empty error means a normal end. Otherwise the source's error is
                       // flattened into a StreamError: a status code is filled in only for a
                       // status failure, so a network error leaves it unset.
                       std::optional<StreamError> error;
                       if (end.error) {
                           const StreamFailure *failure = end.error->get<StreamFailure>();
                           error = StreamError{};
                           error->description = end.error->description();
                           error->insecureRedirect = failure && failure->kind == StreamFailure::Kind::insecureRedirect;
                           if (failure && failure->kind == StreamFailure::Kind::status)
                               error->statusCode = failure->statusCode;
                           error->detail = end.error->detail();
                       }
                       m_handlers.onEnd(error);
                   },
               },
               event.value);
}

void StreamAttempt::handleHead(const SourceEvent::Head &head)
{
    if (m_handlers.onAnswer) {
        m_handlers.onAnswer(head);
        if (m_cancelled)
            return;
    }
    // The codec named by the head wins; the content type and address are consulted for a guess
    // only in its absence.
    const StreamCodec codec = head.codec.value_or(StreamCodec::guess(head.contentType, head.url));
    if (m_decode) {
        const std::shared_ptr<bool> live = m_sourceLive;
        auto decoder = m_parts.makeDecoder(codec, m_output, [this, live](const EngineParts::Decoded &decoded) {
            if (*live && !m_cancelled && m_handlers.onDecoded)
                m_handlers.onDecoded(decoded);
        });
        // The attempt ends here without onHead, so the owner never hears of a head whose audio
        // cannot be decoded.
        if (!decoder) {
            if (m_handlers.onEnd)
                m_handlers.onEnd(decoder.error());
            return;
        }
        m_decoder = std::move(*decoder);
    }
    if (m_handlers.onHead)
        m_handlers.onHead(head, codec);
}

void StreamAttempt::handleAudio(const QByteArray &bytes)
{
    if (m_handlers.onAudio)
        m_handlers.onAudio(bytes);
    // onAudio may have cancelled the attempt. Without a decoder, as in a silent engine, the bytes
    // have now gone as far as they go.
    if (m_cancelled || !m_decoder)
        return;
    // The decoder's buffers may end the attempt, which lets go of the decoder while it still
    // works: it stays alive until feed returns, and a failure it reports afterwards is ignored.
    const std::shared_ptr<EngineParts::Decoder> decoder = m_decoder;
    const auto fed = decoder->feed(bytes);
    if (!fed && !m_cancelled && m_handlers.onEnd)
        m_handlers.onEnd(fed.error());
}
