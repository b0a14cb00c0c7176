#pragma once

// A serial queue: one named thread with its own event loop that runs work in the order it was
// given. Qt objects that a component uses on the queue (sockets, timers) are created in queued work
// and parented to context(), so they live and die on the queue's thread.

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QObject;
class QThread;

class SerialQueue {
public:
    // A handle to delayed work; cancelling it before it runs means it never runs.
    class WorkItem {
    public:
        WorkItem() = default;
        void cancel() const;
        [[nodiscard]] bool isCancelled() const;
        [[nodiscard]] bool isValid() const { return m_cancelled != nullptr; }

    private:
        friend class SerialQueue;
        std::shared_ptr<std::atomic<bool>> m_cancelled;
    };

    explicit SerialQueue(const QString &label);
    // Stops the queue. Must not run on the queue itself.
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    [[nodiscard]] QString label() const { return m_label; }

    void async(std::function<void()> work);
    WorkItem asyncAfter(std::chrono::milliseconds delay, std::function<void()> work);
    // Runs the work on the queue and waits for it; runs it at once when called on the queue.
    // Does nothing once the queue is stopped.
    void sync(const std::function<void()> &work);

    [[nodiscard]] bool isCurrent() const;
    // Aborts in debug builds when the caller is not on this queue.
    void assertCurrent() const;

    // Drops all pending and delayed work, destroys the objects parented to context() on the
    // queue's thread and joins it. No work runs after stop() returns. Called on the queue itself,
    // the work in progress finishes and the owner's destructor joins.
    void stop();
    [[nodiscard]] bool isStopped() const { return m_stopped.load(); }

    // An object that lives on the queue's thread, for parenting and for Qt's thread affinity.
    [[nodiscard]] QObject *context() const { return m_context; }

private:
    void post(std::function<void()> work);

    const QString m_label;
    std::atomic<bool> m_stopped{false};
    QThread *m_thread = nullptr; // owned; joined in stop()
    QObject *m_context = nullptr; // owned; lives on m_thread, its children are deleted there at stop
};
