#include "Velumora/Audio/StreamSources.h"

#include "VelumoraCore/Overloaded.h"
#include "Velumora/Audio/HLSConnection.h"
#include "Velumora/Audio/StreamConnection.h"

namespace {


SourceEvent sourceEvent(const StreamConnection::Event &event)
{
    using Event = StreamConnection::Event;
    return std::visit(
        Overloaded{
            [](const Event::Head &head) {
                SourceEvent::Head facts;
                facts.protocolName = head.head.protocolName;
                facts.statusCode = head.head.statusCode;
                facts.contentType = head.head.contentType();
                facts.bitrate = head.head.bitrate();
                facts.stationName = head.head.stationName();
                facts.icyName = head.head.header("icy-name");
                facts.metaInterval = head.head.metaInterval();
                facts.url = head.url;
                return SourceEvent{std::move(facts)};
            },
            [](const Event::Audio &audio) { return SourceEvent{SourceEvent::Audio{audio.bytes}}; },
            [](const Event::Metadata &metadata) { return SourceEvent{SourceEvent::Metadata{metadata.fields}}; },
            [](const Event::Playlist &playlist) { return SourceEvent{SourceEvent::Streams{playlist.streams}}; },
            [](const Event::Hls &hls) { return SourceEvent{SourceEvent::HLSPlaylist{hls.url, hls.text}}; },
            [](const Event::End &end) {
                std::optional<StreamError> error;
                if (end.error)
                    error = StreamError{end.error->description()};
                return SourceEvent{SourceEvent::End{std::move(error)}};
            },
        },
        event.value);
}

} // namespace

std::unique_ptr<AudioSource> StreamSources::openStream(const QUrl &url, const QString &userAgent, SerialQueue &queue,
                                                       EngineParts::SourceCallback onEvent, EngineParts::LogCallback onLog)
{
    StreamConnection::Settings settings;
    // Always a callback of the owner's: the connection's own fallback is the log category.
    settings.onLog = onLog ? std::move(onLog) : [](const QString &) {};
    return std::make_unique<StreamConnection>(
        url, userAgent, queue, [onEvent = std::move(onEvent)](const StreamConnection::Event &event) { onEvent(sourceEvent(event)); },
        std::move(settings));
}

std::unique_ptr<AudioSource> StreamSources::openHLS(const QUrl &url, const QString &text, const QString &userAgent,
                                                    SerialQueue &queue, EngineParts::SourceCallback onEvent)
{
    return std::make_unique<HLSConnection>(
        url, text, userAgent, queue, [onEvent = std::move(onEvent)](const StreamConnection::Event &event) { onEvent(sourceEvent(event)); });
}

