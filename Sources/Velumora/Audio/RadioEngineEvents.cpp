// What the engine does with each event of its running source.

#include "Velumora/Audio/RadioEngine.h"

#include "VelumoraCore/Localization.h"
#include "VelumoraCore/PublicAddress.h"

void RadioEngine::handleHead(const SourceEvent::Head &head, StreamCodec codec)
{
    m_codec = codec;
    const StreamInfo info{head.url, std::nullopt, head.bitrate, head.stationName};
    raw(RawStream{m_codec, info});
    reportStreamInfo(info);
    log(QStringLiteral("Answered ") + head.protocolName + QLatin1Char(' ') + QString::number(head.statusCode)
        + QStringLiteral(", ") + head.contentType.value_or(QStringLiteral("no type")) + QStringLiteral(", metaint ")
        + (head.metaInterval ? QString::number(*head.metaInterval) : QStringLiteral("none")));
}

void RadioEngine::handleAudio(const QByteArray &bytes)
{
    raw(RawAudio{bytes});
    if (!m_silent)
        return; // the attempt decodes it; received() hears of the buffers
    // Nothing is decoded: received audio counts as heard.
    m_gotAudio = true;
    if (!isHeard())
        enter(Phase::playing);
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
    log(QStringLiteral("Playlist ") + PublicAddress::text(candidate) + QStringLiteral(" \u2192 ") + QString::number(urls.size())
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

void RadioEngine::handleEnd(const std::optional<StreamError> &error, const QUrl &candidate)
{
    if (error) {
        fail(*error, candidate);
        return;
    }
    log(QStringLiteral("Stream ended: ") + PublicAddress::text(candidate));
    if (!m_gotAudio) {
        ++m_candidateIndex;
        connect();
        return;
    }
    // A server that closes after every short burst is not called again at once.
    release();
    retryAfter(m_settings.retryAfterAudio);
}
