#pragma once

// The clocks of the lookup and image services: a monotonic one that spaces requests and times the
// deferred save, with waits as timers (never sleeps, so other work runs meanwhile), and the wall
// clock that stamps cache entries and ages miss markers. Tests give one they move by hand.

#include <QDateTime>

#include <chrono>
#include <functional>

class QObject;

class ServiceClock {
public:
    virtual ~ServiceClock() = default;

    // Monotonic time; only differences mean anything.
    [[nodiscard]] virtual std::chrono::milliseconds monotonic() const = 0;
    // The wall clock, in UTC.
    [[nodiscard]] virtual QDateTime now() const = 0;
    // Runs the work on the context's thread once the delay has passed on this clock; never when
    // the context is gone by then.
    virtual void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> work) = 0;

    // The system's clocks and Qt's timers.
    [[nodiscard]] static ServiceClock &system();
};
