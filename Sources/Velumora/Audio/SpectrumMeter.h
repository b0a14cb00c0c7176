#pragma once

// Keeps the last seconds of mono samples scheduled for playback in a ring, with absolute positions, and
// knows which of them is being heard: the player's position at its last render, moved on by the
// time since then and back by the output latency, and re-anchored whenever a buffer is reported
// as played. From it the views get the spectrum of exactly what is audible, and song recognition
// the last seconds heard.
//
// write runs on the engine's queue, played on the audio thread, levels and recentAudio on the main
// thread. The lock guards the ring and the positions; the platform is asked outside it.

#include "Platform/PCMBuffer.h"
#include "Platform/PlayerClock.h"
#include "VelumoraCore/Stream/SpectrumAnalyzer.h"

#include <QList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class SpectrumMeter {
public:
    // The ring holds this long at the stream's rate: song recognition's 12 s behind the heard
    // sample, the engine's 10 s read ahead, and a margin.
    static constexpr double ringSeconds = 24;
    // The ring's samples at a sample rate (rates out of 8–384 kHz held to them).
    [[nodiscard]] static qint64 ringSizeFor(double sampleRate);
    static constexpr int bandCount = 22;
    static constexpr int windowSize = 2048;
    // Drift between the heard position and a played buffer's end that is left alone.
    static constexpr qint64 driftTolerance = 2048;

    // Where a written buffer ends in the ring, and the generation it belongs to.
    struct Position {
        qint64 end = 0;
        qint64 generation = 0;
        bool operator==(const Position &) const = default;
    };

    struct RecentAudio {
        QList<float> samples;
        double sampleRate = 0;
    };

    SpectrumMeter();
    SpectrumMeter(const SpectrumMeter &) = delete;
    SpectrumMeter &operator=(const SpectrumMeter &) = delete;

    // Mixes the buffer to mono into the ring, when it is scheduled.
    Position write(const PCMBuffer &buffer);
    // The buffer that ended at that position has been played back.
    void played(Position position);
    // The band levels of what is heard at that time of the caller's clock (only differences
    // between calls matter).
    QList<float> levels(double time);
    // The mono audio up to the sample being heard, at most seconds long; absent when less than
    // minimum seconds are there.
    [[nodiscard]] std::optional<RecentAudio> recentAudio(double seconds, double minimum);

    // Set by the output graph: the player whose position is heard.
    void setPlayer(std::weak_ptr<const PlayerClock> player);
    // The output dropped its audio: positions restart at 0 in a new generation. The ring's
    // samples and the levels stay, and the levels decay.
    void restart();

private:
    [[nodiscard]] std::optional<qint64> heardPlayerSample();
    [[nodiscard]] double outputLatency(const PlayerClock &player);
    // Sizes the ring for a sample rate, keeping its newest samples at their positions.
    void fitRing(double sampleRate);

    std::mutex m_lock;
    // guarded by m_lock
    // As 16-bit samples: half the memory of floats, and finer than levels and recognition need.
    // Sized by the rate of what is written (a size fit for the highest rate would hold a 44.1 kHz
    // stream's seconds several times over); empty before the first write.
    std::vector<qint16> m_ring;
    qint64 m_written = 0;
    // How many of the newest positions the ring holds (fewer than its size after a start, a
    // restart or a change of rate).
    qint64 m_held = 0;
    qint64 m_offset = 0;
    qint64 m_generation = 0;
    double m_sampleRate = 0;
    std::weak_ptr<const PlayerClock> m_player;
    double m_latencySeconds = 0;
    double m_latencyAsked = -1;
    qint64 m_lastPosition = -1;

    // only the caller of levels
    SpectrumAnalyzer m_analyzer;
    std::vector<float> m_window;
    double m_lastDraw = 0;
    QList<float> m_current;
};
