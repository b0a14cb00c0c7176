#pragma once

// How a self test waits for work that answers through the event loop (network replies, a
// service's queue handing its answer back): the loop keeps turning, in short slices that sleep
// while nothing happens, until the work is done or the deadline passes.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

struct ProbeWait {
    // True when done() came true before the deadline.
    template <typename Condition>
    static bool until(Condition done, QDeadlineTimer deadline)
    {
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QEventLoop slice;
            QTimer::singleShot(int(std::clamp<qint64>(deadline.remainingTime(), 1, 20)), &slice, &QEventLoop::quit);
            slice.exec();
        }
        return true;
    }
};
