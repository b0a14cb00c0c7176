#pragma once

// Where the player is in the audio it plays: its sample count at the last render, with the host
// time of that render, its output rate and the time from render to the listener's ear.

#include <QtGlobal>

#include <optional>

class PlayerClock {
public:
    struct RenderTime {
        // Frames the player has rendered since it started playing.
        qint64 sampleTime = 0;
        // When that was, on hostTimeNow's clock; absent when unknown.
        std::optional<qint64> hostTime;
        bool operator==(const RenderTime &) const = default;
    };

    virtual ~PlayerClock() = default;
    // Absent while the player does not run or has not rendered yet.
    [[nodiscard]] virtual std::optional<RenderTime> lastRenderTime() const = 0;
    // The rate of the player's output format; 0 when it has none.
    [[nodiscard]] virtual double outputSampleRate() const = 0;
    // Seconds from a render to the listener.
    [[nodiscard]] virtual double presentationLatency() const = 0;

    // Nanoseconds of a monotonic clock.
    [[nodiscard]] static qint64 hostTimeNow();
};
