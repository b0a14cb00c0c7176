#pragma once

// The program's stream sources: a stream connection for an address, and the HLS client once one
// has found an HLS playlist.

#include "Velumora/Audio/EngineParts.h"

struct StreamSources {
    [[nodiscard]] static std::unique_ptr<AudioSource> openStream(const QUrl &url, const QString &userAgent,
                                                                 SerialQueue &queue, EngineParts::SourceCallback onEvent,
                                                                 EngineParts::LogCallback onLog);
    // The HLS client for a playlist a stream connection has already received.
    [[nodiscard]] static std::unique_ptr<AudioSource> openHLS(const QUrl &url, const QString &text, const QString &userAgent,
                                                              SerialQueue &queue, EngineParts::SourceCallback onEvent);
};
