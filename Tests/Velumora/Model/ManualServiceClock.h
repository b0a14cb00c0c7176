#pragma once

// A service clock that moves only when the test says so: waits registered with it run when the
// test advances past their end, on their context's thread.

#include "Velumora/Model/Services/ServiceClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <mutex>

class ManualServiceClock final : public ServiceClock {
public:
    explicit ManualServiceClock(QDateTime wall = QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc())) : m_wall(std::move(wall)) {}

    std::chrono::milliseconds monotonic() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }
    QDateTime now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_wall.addMSecs(m_now.count());
    }
    void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> work) override
    {
        std::lock_guard lock(m_mutex);
        m_waits.append({m_now + std::max(delay, std::chrono::milliseconds(0)), m_serial++, context, std::move(work)});
    }

    // Moves both clocks on and starts the waits that have ended, in the order of their ends.
    void advance(std::chrono::milliseconds by)
    {
        QList<Wait> due;
        {
            std::lock_guard lock(m_mutex);
            m_now += by;
            for (qsizetype i = 0; i < m_waits.size();) {
                if (m_waits[i].end <= m_now)
                    due.append(m_waits.takeAt(i));
                else
                    ++i;
            }
        }
        std::sort(due.begin(), due.end(), [](const Wait &a, const Wait &b) { return a.end != b.end ? a.end < b.end : a.serial < b.serial; });
        for (Wait &wait : due)
            if (wait.context)
                QMetaObject::invokeMethod(wait.context.data(), std::move(wait.work), Qt::QueuedConnection);
    }
    // Moves the wall clock alone (a clock set forward or back, or days passing between launches).
    void shiftWall(std::chrono::milliseconds by)
    {
        std::lock_guard lock(m_mutex);
        m_wall = m_wall.addMSecs(by.count());
    }

    [[nodiscard]] qsizetype pendingWaits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits.size();
    }
    // The ends of the pending waits, earliest first.
    [[nodiscard]] QList<std::chrono::milliseconds> pendingEnds() const
    {
        std::lock_guard lock(m_mutex);
        QList<std::chrono::milliseconds> ends;
        for (const Wait &wait : m_waits)
            ends.append(wait.end);
        std::sort(ends.begin(), ends.end());
        return ends;
    }

private:
    struct Wait {
        std::chrono::milliseconds end;
        quint64 serial = 0;
        QPointer<QObject> context;
        std::function<void()> work;
    };

    mutable std::mutex m_mutex;
    std::chrono::milliseconds m_now {0}; // guarded by m_mutex
    QDateTime m_wall;                     // guarded by m_mutex
    QList<Wait> m_waits;                  // guarded by m_mutex
    quint64 m_serial = 0;                 // guarded by m_mutex
};

// Runs the calling thread's events until the condition holds; false after the time-out.
template <typename Condition>
[[nodiscard]] bool eventually(Condition condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs the calling thread's events for a while (to show that something does not happen).
inline void runEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
