// What the engine does with each event of its running source.

#include "Velumora/Audio/RadioEngine.h"

#include "VelumoraCore/Localization.h"
#include "VelumoraCore/Overloaded.h"

void RadioEngine::handle(const SourceEvent &event, const QUrl &candidate)
{
    std::visit(Overloaded{
                   [&](const SourceEvent::Head &head) { handleHead(head, candidate); },
                   [&](const SourceEvent::Audio &audio) { handleAudio(audio.bytes, candidate); },
                   [&](const SourceEvent::Metadata &metadata) { handleMetadata(metadata.fields); },
                   [&](const SourceEvent::Streams &streams) { handleStreams(streams.urls, candidate); },
                   [&](const SourceEvent::HLSPlaylist &playlist) { handleHLS(playlist, candidate); },
                   [&](const SourceEvent::End &end) { handleEnd(end.error, candidate); },
               },
               event.value);
}

void RadioEngine::handleHead(const SourceEvent::Head &head, const QUrl &candidate)
{
    m_codec = head.codec.value_or(StreamCodec::guess(head.contentType, head.url));
    if (!m_silent) {
        const quint64 attempt = m_attempt;
        auto decoder = m_parts->makeDecoder(m_codec, &outputPart(), [this, attempt](const EngineParts::Decoded &decoded) {
            if (m_attempt == attempt)
                received(decoded);
        });
        if (!decoder) {
            fail(decoder.error(), candidate);
            return;
        }
        m_decoder = std::move(*decoder);
    }
    const StreamInfo info{head.url, std::nullopt, head.bitrate, head.stationName};
    raw(RawStream{m_codec, info});
    reportStreamInfo(info);
    log(QStringLiteral("Answered ") + head.protocolName + QLatin1Char(' ') + QString::number(head.statusCode)
        + QStringLiteral(", ") + head.contentType.value_or(QStringLiteral("no type")) + QStringLiteral(", metaint ")
        + (head.metaInterval ? QString::number(*head.metaInterval) : QStringLiteral("none")));
}

void RadioEngine::handleAudio(const QByteArray &bytes, const QUrl &candidate)
{
    raw(RawAudio{bytes});
    if (m_silent) {
        // Nothing is decoded: received audio counts as heard.
        m_gotAudio = true;
        if (!isHeard())
            enter(Phase::playing);
        return;
    }
    if (!m_decoder)
        return;
    // The decoder's buffers may fail the stream, which lets go of the decoder while it still
    // works: it stays alive until feed returns, and a failure it reports afterwards is ignored.
    const std::shared_ptr<EngineParts::Decoder> decoder = m_decoder;
    const quint64 attempt = m_attempt;
    const auto fed = decoder->feed(bytes);
    if (!fed && m_attempt == attempt)
        fail(fed.error(), candidate);
}

void RadioEngine::handleMetadata(const QHash<QString, QString> &fields)
{
    const auto title = fields.constFind(QStringLiteral("StreamTitle"));
    if (title == fields.constEnd())
        return;
    if (m_lastTitle && *m_lastTitle == *title)
        return;
    m_lastTitle = *title;
    const std::optional<QString> stationName = m_station ? std::optional<QString>(m_station->name) : std::nullopt;
    const std::optional<TrackInfo> track = TrackInfo::fromStreamTitle(*title, stationName);
    raw(RawTrack{track});
    reportTrack(track);
}

void RadioEngine::handleStreams(const QList<QUrl> &urls, const QUrl &candidate)
{
    log(QStringLiteral("Playlist ") + candidate.toString(QUrl::FullyEncoded) + QStringLiteral(" \u2192 ") + QString::number(urls.size())
        + QStringLiteral(" streams"));
    if (m_candidateIndex >= m_candidates.size())
        return;
    // A playlist naming itself, a cycle of playlists or a web page read as one would otherwise
    // be followed for ever.
    const int hops = m_candidates.at(m_candidateIndex).hops + 1;
    if (hops > m_settings.playlistHops || m_candidates.size() - 1 + urls.size() > m_settings.roundCandidates) {
        fail(StreamError{Localization::text("За адресою немає звуку")}, candidate);
        return;
    }
    m_candidates.removeAt(m_candidateIndex);
    for (qsizetype i = 0; i < urls.size(); ++i)
        m_candidates.insert(m_candidateIndex + i, Candidate{urls.at(i), hops});
    connect();
}

void RadioEngine::handleHLS(const SourceEvent::HLSPlaylist &playlist, const QUrl &candidate)
{
    log(QStringLiteral("HLS ") + playlist.url.toString(QUrl::FullyEncoded));
    // The stream connection is done; the client carries on for the same candidate, with the
    // monitor and the output as they are.
    ++m_attempt;
    if (m_connection)
        m_connection->cancel();
    openSource(candidate, [&](EngineParts::SourceCallback onEvent) {
        return m_parts->openHLS(playlist.url, playlist.text, m_userAgent, *m_queue, std::move(onEvent));
    });
}

void RadioEngine::handleEnd(const std::optional<SourceError> &error, const QUrl &candidate)
{
    if (error) {
        fail(StreamError{error->description()}, candidate);
        return;
    }
    log(QStringLiteral("Stream ended: ") + candidate.toString(QUrl::FullyEncoded));
    if (!m_gotAudio) {
        ++m_candidateIndex;
        connect();
        return;
    }
    // A server that closes after every short burst is not called again at once.
    release();
    retryAfter(m_settings.retryAfterAudio);
}
