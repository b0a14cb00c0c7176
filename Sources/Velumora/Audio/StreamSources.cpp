/*
 * Builds the two kinds of stream source, each reporting through the event callback given to it,
 * and returns them to the caller as owned AudioSource objects.
 */
#include "Velumora/Audio/StreamSources.h"

#include "Velumora/Audio/HLSConnection.h"
#include "Velumora/Audio/StreamConnection.h"

std::unique_ptr<AudioSource> StreamSources::openStream(const QUrl &url, const QString &userAgent, SerialQueue &queue,
                                                       EngineParts::SourceCallback onEvent, EngineParts::LogCallback onLog)
{
    StreamConnection::Settings settings;
    // Always a callback of the owner's: the connection's own fallback is the log category.
    settings.onLog = onLog ? std::move(onLog) : [](const QString &) {};
    return std::make_unique<StreamConnection>(url, userAgent, queue, std::move(onEvent), std::move(settings));
}

// Takes the playlist's text along with its address, since a stream connection has already received
// it; there is no log callback to pass on.
std::unique_ptr<AudioSource> StreamSources::openHLS(const QUrl &url, const QString &text, const QString &userAgent,
                                                    SerialQueue &queue, EngineParts::SourceCallback onEvent)
{
    return std::make_unique<HLSConnection>(url, text, userAgent, queue, std::move(onEvent));
}
