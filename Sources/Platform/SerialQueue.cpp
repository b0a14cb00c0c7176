/*
 * Runs closures one after another on a dedicated thread by queueing them to an object that lives
 * there. Immediate and delayed work, and blocking work from other threads, pass through that
 * object's events; an atomic stop flag is tested when work is handed in and again just before it
 * runs. Stopping queues one last closure that deletes the object's children and ends the loop,
 * after which the destructor can free the object and the thread.
 */
#include "Platform/SerialQueue.h"

#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

void SerialQueue::WorkItem::cancel() const
{
    // A default-made handle has no flag, so cancelling it does nothing.
    if (m_cancelled)
        m_cancelled->store(true);
}

bool SerialQueue::WorkItem::isCancelled() const
{
    return m_cancelled && m_cancelled->load();
}

SerialQueue::SerialQueue(const QString &label) : m_label(label)
{
    m_thread = new QThread;
    m_thread->setObjectName(label); // names the system thread too
    m_context = new QObject;
    m_context->setObjectName(label);
    m_context->moveToThread(m_thread);
    m_thread->start();
}

SerialQueue::~SerialQueue()
{
    // A thread cannot join itself: stop() would skip the wait and the running QThread would then
    // be deleted.
    if (isCurrent()) {
        std::fprintf(stderr, "SerialQueue %s destroyed on its own thread\n", qPrintable(m_label));
        std::abort();
    }
    stop();
    delete m_context; // its thread has ended
    delete m_thread;
}

void SerialQueue::post(std::function<void()> work)
{
    if (m_stopped.load())
        return;
    QMetaObject::invokeMethod(
        m_context,
        [this, work = std::move(work)] {
            if (!m_stopped.load())
                work();
        },
        Qt::QueuedConnection);
}

void SerialQueue::async(std::function<void()> work)
{
    post(std::move(work));
}

SerialQueue::WorkItem SerialQueue::asyncAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    WorkItem item;
    item.m_cancelled = std::make_shared<std::atomic<bool>>(false);
    auto cancelled = item.m_cancelled;
    // The timer has to start on the queue's thread, so the delay counts from when this closure
    // runs: 100 ms behind 50 ms of pending work fires after about 150 ms.
    post([this, delay, cancelled, work = std::move(work)]() mutable {
        if (cancelled->load())
            return;
        QTimer::singleShot(delay, m_context, [this, cancelled, work = std::move(work)] {
            if (!cancelled->load() && !m_stopped.load())
                work();
        });
    });
    return item;
}

void SerialQueue::sync(const std::function<void()> &work)
{
    // Waiting here would block the very thread that has to run the work.
    if (isCurrent()) {
        if (!m_stopped.load())
            work();
        return;
    }
    if (m_stopped.load())
        return;
    // The semaphore is released whether or not the work ran, so a stop while waiting cannot hang.
    auto done = std::make_shared<QSemaphore>(0);
    struct Releaser {
        explicit Releaser(std::shared_ptr<QSemaphore> s) : semaphore(std::move(s)) {}
        Releaser(const Releaser &) = delete;
        Releaser &operator=(const Releaser &) = delete;
        ~Releaser() { semaphore->release(); }
        std::shared_ptr<QSemaphore> semaphore;
    };
    auto releaser = std::make_shared<Releaser>(done);
    QMetaObject::invokeMethod(
        m_context,
        [this, &work, releaser]() mutable {
            if (!m_stopped.load())
                work();
            releaser.reset();
        },
        Qt::QueuedConnection);
    // Leaves the closure's reference as the last one, so the semaphore is released when the
    // closure finishes or is discarded; keeping this one would make acquire() wait forever.
    releaser.reset();
    done->acquire();
}

bool SerialQueue::isCurrent() const
{
    return QThread::currentThread() == m_thread;
}

void SerialQueue::assertCurrent() const
{
    Q_ASSERT_X(isCurrent(), "SerialQueue", qPrintable(QStringLiteral("not on queue ") + m_label));
}

void SerialQueue::stop()
{
    // Only the first call queues the teardown; a later one still waits for the thread.
    if (!m_stopped.exchange(true)) {
        // Queued behind any pending work (which now skips itself): the queue's own objects are
        // destroyed on its thread, then its loop ends.
        QObject *context = m_context;
        QMetaObject::invokeMethod(
            context,
            [context] {
                // One at a time: a child's destructor may delete its siblings.
                while (!context->children().isEmpty())
                    delete context->children().constLast();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
    }
    if (!isCurrent())
        m_thread->wait();
}
