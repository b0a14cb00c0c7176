/*
 * Exercises a queue that runs work one item at a time on a thread of its own. Immediate work,
 * waiting calls and delayed work are mixed, then cancelled, stopped or destroyed at awkward
 * moments. An empty sync serves as a barrier: it returns once the work queued before it has run,
 * after which the results can be read. Sleeps are longer than the delays under test, so work that
 * should not run would have had time to.
 */
#include "Platform/SerialQueue.h"
#include "Support/QtPrinters.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(SerialQueue, RunsWorkInOrderOnItsNamedThread)
{
    SerialQueue queue(QStringLiteral("org.velumora.test"));
    std::vector<int> order;
    std::mutex mutex;
    for (int i = 0; i < 200; ++i)
        queue.async([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
        });
    QString threadName;
    bool onQueue = false;
    // sync comes last in line, so when it returns the 200 items before it have run.
    queue.sync([&] {
        threadName = QThread::currentThread()->objectName();
        onQueue = queue.isCurrent();
    });
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_EQ(threadName, QStringLiteral("org.velumora.test"));
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(SerialQueue, SyncOnTheQueueRunsAtOnce)
{
    SerialQueue queue(QStringLiteral("sync"));
    int steps = 0;
    queue.sync([&] {
        // Waiting in line here would wait for the very work that is running, and never end.
        queue.sync([&] { ++steps; });
        ++steps;
    });
    EXPECT_EQ(steps, 2);
}

TEST(SerialQueue, DelayedWorkRunsAfterItsDelayInDelayOrder)
{
    SerialQueue queue(QStringLiteral("delay"));
    std::vector<int> order;
    std::mutex mutex;
    auto start = std::chrono::steady_clock::now();
    std::atomic<long long> firstAt{0};
    queue.asyncAfter(80ms, [&] {
        std::lock_guard lock(mutex);
        order.push_back(2);
    });
    queue.asyncAfter(20ms, [&] {
        firstAt = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::lock_guard lock(mutex);
        order.push_back(1);
    });
    std::this_thread::sleep_for(200ms);
    queue.sync([] {});
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // start is read before the work is scheduled, so the time measured covers the full delay; 19
    // instead of 20 allows for timers that round to milliseconds.
    EXPECT_GE(firstAt.load(), 19);
}

TEST(SerialQueue, CancelledWorkNeverRuns)
{
    SerialQueue queue(QStringLiteral("cancel"));
    std::atomic<int> ran{0};
    auto item = queue.asyncAfter(30ms, [&] { ++ran; });
    EXPECT_TRUE(item.isValid());
    item.cancel();
    EXPECT_TRUE(item.isCancelled());
    // Cancelled from the queue itself, between scheduling and firing.
    queue.sync([&] {
        auto inner = queue.asyncAfter(10ms, [&] { ++ran; });
        // Cancelled while the queue is busy with this very item, so the delayed work cannot have
        // started.
        inner.cancel();
    });
    std::this_thread::sleep_for(100ms);
    queue.sync([] {});
    EXPECT_EQ(ran.load(), 0);
    SerialQueue::WorkItem empty;
    EXPECT_FALSE(empty.isValid());
    empty.cancel(); // harmless
}

TEST(SerialQueue, NoWorkRunsAfterStop)
{
    std::atomic<int> ran{0};
    std::atomic<bool> blockerStarted{false};
    std::atomic<bool> blockerDone{false};
    auto queue = std::make_unique<SerialQueue>(QStringLiteral("stop"));
    queue->async([&] {
        blockerStarted = true;
        std::this_thread::sleep_for(50ms);
        blockerDone = true;
    });
    for (int i = 0; i < 100; ++i)
        queue->async([&] { ++ran; });
    queue->asyncAfter(20ms, [&] { ++ran; });
    // stop must arrive while the blocker runs. The 100 items wait behind it, and the 20 ms item
    // comes due within its 50 ms sleep.
    while (!blockerStarted.load())
        std::this_thread::yield();
    queue->stop();
    // The running work finished; what was still pending was dropped.
    EXPECT_TRUE(blockerDone.load());
    const int afterStop = ran.load();
    EXPECT_EQ(afterStop, 0);
    queue->async([&] { ++ran; });
    queue->asyncAfter(1ms, [&] { ++ran; });
    // A sync after the stop must come back without running its work; waiting for a turn would hang
    // the test.
    queue->sync([&] { ++ran; });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ran.load(), afterStop);
    EXPECT_TRUE(queue->isStopped());
    queue.reset();
}

TEST(SerialQueue, DelayedWorkPendingAtDestructionNeverRuns)
{
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        SerialQueue queue(QStringLiteral("pending"));
        // The counter is shared by value, so a late run would still touch living memory.
        queue.asyncAfter(30ms, [ran] { ++*ran; });
        queue.sync([] {});
    }
    std::this_thread::sleep_for(80ms);
    EXPECT_EQ(ran->load(), 0);
}

TEST(SerialQueue, StopFromOwnWorkFinishesThatWork)
{
    SerialQueue queue(QStringLiteral("selfstop"));
    std::atomic<int> ran{0};
    queue.sync([&] {
        // Called on the queue's own thread, where stop cannot wait for the thread to end.
        queue.stop();
        ++ran; // the work in progress goes on
    });
    queue.async([&] { ++ran; });
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ran.load(), 1);
}

TEST(SerialQueue, DestroyedFromAnotherThread)
{
    auto queue = std::make_unique<SerialQueue>(QStringLiteral("owner"));
    std::atomic<int> ran{0};
    queue->async([&] { ++ran; });
    queue->sync([] {});
    std::thread other([&] { queue.reset(); });
    other.join();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(queue, nullptr);
}

TEST(SerialQueue, ObjectsOfTheQueueDieOnItsThread)
{
    struct Probe : QObject {
        std::atomic<bool> *diedOnQueue;
        QThread *queueThread;
        // The constructor runs inside sync, so the current thread noted here is the queue's.
        Probe(QObject *parent, std::atomic<bool> *flag) : QObject(parent), diedOnQueue(flag), queueThread(QThread::currentThread()) {}
        ~Probe() override { *diedOnQueue = QThread::currentThread() == queueThread; }
    };
    std::atomic<bool> diedOnQueue{false};
    {
        SerialQueue queue(QStringLiteral("objects"));
        // No delete is needed: the probe is a child of the queue's context object and goes with
        // it, which must happen on the queue's thread.
        queue.sync([&] { new Probe(queue.context(), &diedOnQueue); });
    }
    EXPECT_TRUE(diedOnQueue.load());
}

} // namespace
