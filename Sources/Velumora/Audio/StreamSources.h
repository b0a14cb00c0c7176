#pragma once

// The program's stream sources behind the engine's and the probe's view of them: opens a stream
// connection (and, once one has found an HLS playlist, the HLS client) whose events arrive as
// SourceEvent values.

#include "Velumora/Audio/EngineParts.h"

class StreamConnection;

struct StreamSources {
    [[nodiscard]] static std::unique_ptr<AudioSource> openStream(const QUrl &url, const QString &userAgent,
                                                                 SerialQueue &queue, EngineParts::SourceCallback onEvent);
    // Starts a source made here.
    static void start(AudioSource &source);
};
