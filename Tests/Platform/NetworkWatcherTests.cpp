/*
 * Checks how reachability is turned into a usable or unusable network, and how the system's
 * watcher delivers that state. The watcher is started and destroyed on a serial queue, while the
 * test's own thread runs the event loop and looks at what arrived. The callback therefore writes
 * to state shared between threads, guarded by a mutex or held in atomics. What is expected depends
 * on the machine, so the test asks Qt for the current state first.
 */
#include "Platform/NetworkWatcher.h"
#include "Platform/SerialQueue.h"
#include "Support/QtPrinters.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

using Reachability = QNetworkInformation::Reachability;

TEST(NetworkWatcher, ReachabilityMeansUsableOnlyBeyondTheLocalNetwork)
{
    struct Case {
        Reachability reachability;
        // Empty means that the system cannot tell, which differs from a network known to be
        // unusable.
        std::optional<bool> usable;
    };
    const Case cases[] = {
        {Reachability::Unknown, std::nullopt},
        {Reachability::Disconnected, false},
        {Reachability::Local, false},
        {Reachability::Site, true},
        {Reachability::Online, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NetworkWatcher::isUsable(c.reachability), c.usable) << int(c.reachability);
}

// The system watcher reports the state it finds at the start on the thread that started it, or
// nothing at all where the system cannot tell.
TEST(NetworkWatcher, SystemWatcherReportsTheFirstStateOnTheStartingThread)
{
    const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    // Stays empty without a backend, and also when the backend answers Unknown.
    std::optional<bool> expected;
    if (loaded && QNetworkInformation::instance())
        expected = NetworkWatcher::isUsable(QNetworkInformation::instance()->reachability());

    SerialQueue queue(QStringLiteral("network-watch"));
    std::unique_ptr<NetworkWatcher> watcher = NetworkWatcher::system();
    std::mutex mutex;
    std::vector<bool> updates;
    std::atomic<bool> onQueue{true};
    queue.sync([&] {
        watcher->start(queue.context(), [&](bool usable) {
            // The flag drops to false for good once a single update arrives off the queue.
            onQueue = onQueue && queue.isCurrent();
            std::lock_guard lock(mutex);
            updates.push_back(usable);
        });
    });
    auto count = [&] {
        std::lock_guard lock(mutex);
        return updates.size();
    };
    if (expected) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return count() >= 1; }, 5000));
        std::lock_guard lock(mutex);
        EXPECT_EQ(updates.front(), *expected);
        EXPECT_TRUE(onQueue.load());
    } else {
        // With nothing to wait for, the test gives a stray update 300 ms to show up.
        QTest::qWait(300);
        EXPECT_EQ(count(), 0u) << "no backend, or it does not know: nothing to report";
    }
    // Destroyed on the queue it was started on, and before the locals its callback refers to go
    // out of scope.
    queue.sync([&] { watcher.reset(); });
}

TEST(NetworkWatcher, NothingArrivesAfterTheWatcherIsGone)
{
    SerialQueue queue(QStringLiteral("network-gone"));
    std::unique_ptr<NetworkWatcher> watcher = NetworkWatcher::system();
    std::atomic<int> updates{0};
    queue.sync([&] {
        watcher->start(queue.context(), [&](bool) { ++updates; });
        watcher.reset(); // before the load on the application's thread has run
    });
    // Runs the event loop so that work left pending by the start gets its chance to call back.
    QTest::qWait(200);
    EXPECT_EQ(updates.load(), 0);
}

} // namespace
