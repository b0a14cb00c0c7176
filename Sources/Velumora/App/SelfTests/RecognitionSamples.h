#pragma once

// What the recognition self test heard: decoded audio mixed to mono, of which only the last
// 12 seconds are kept (all a recognizer is ever given), so a long listen does not grow without
// end. A buffer at another sample rate starts the window afresh: samples of two rates in one clip
// would play at the wrong speed. Written on the engine's queue, read on the main thread.

#include "Platform/PCMBuffer.h"

#include <QList>

#include <deque>
#include <mutex>

class RecognitionSamples {
public:
    static constexpr double windowSeconds = 12;
    static constexpr double shortestSeconds = 6;

    // What was heard: the seconds decoded in all, the latest rate (0 before any audio) and the
    // window at that rate.
    struct Heard {
        double decodedSeconds = 0;
        double sampleRate = 0;
        QList<float> window;

        // At least the shortest clip a recognizer can use.
        [[nodiscard]] bool isEnough() const { return sampleRate > 0 && double(window.size()) >= sampleRate * shortestSeconds; }
    };

    // Mixes each frame's channels to their mean; a buffer that is not PCM is ignored.
    void append(const PCMBufferRef &buffer);
    [[nodiscard]] Heard heard() const;

private:
    mutable std::mutex m_lock;
    std::deque<float> m_window; // guarded by m_lock, as are the two below
    double m_sampleRate = 0;
    double m_decodedSeconds = 0;
};
