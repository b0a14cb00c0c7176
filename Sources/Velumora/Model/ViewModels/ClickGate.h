#pragma once

// The single click of a station card: a click acts only when the one before it lies further back
// than the double-click interval, so the second click of a double click (and every click of a
// quick run) does nothing. Each click, counted or not, restarts the interval.

#include <chrono>
#include <functional>
#include <optional>

class ClickGate {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ClickGate(Clock clock = &std::chrono::steady_clock::now) : m_clock(std::move(clock)) {}

    // Whether this click acts.
    bool click(std::chrono::milliseconds interval)
    {
        const auto now = m_clock();
        const bool acts = !m_last || now - *m_last > interval;
        m_last = now;
        return acts;
    }

private:
    Clock m_clock;
    std::optional<std::chrono::steady_clock::time_point> m_last;
};
