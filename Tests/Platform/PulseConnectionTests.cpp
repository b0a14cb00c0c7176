// The sound-server connection when there is no server to reach.
#include "Platform/PulseConnection.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class NoSoundServer : public testing::Test {
protected:
    void SetUp() override { qputenv("PULSE_SERVER", "unix:/nonexistent/velumora-no-sound-server"); }
    void TearDown() override { qunsetenv("PULSE_SERVER"); }
};

// Each report of a failed attempt makes its owner try again later: an attempt reported twice
// (once by the result function, once by the answer) doubles the attempts at every try, and a
// program on a desktop without a sound server fills its memory with them.
TEST_F(NoSoundServer, AnAttemptIsReportedOnce)
{
    PulseConnection connection(QStringLiteral("Velumora tests"), QStringLiteral("pulse-test"));
    std::atomic<int> told = 0;
    std::atomic<bool> ready = false;
    bool started = false;
    {
        const PulseConnection::Locker locker(connection);
        started = connection.startConnecting([&](bool isReady) {
            ready = isReady;
            ++told;
        });
    }
    // A failure found later is told on the loop's thread.
    for (int i = 0; i < 100 && started && told == 0; ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(told + (started ? 0 : 1), 1) << "told " << told << " times, and began: " << started;
    EXPECT_FALSE(ready);
    const PulseConnection::Locker locker(connection);
    EXPECT_FALSE(connection.isReady());
}

TEST_F(NoSoundServer, AWaitedConnectFailsWithoutAContextLeft)
{
    PulseConnection connection(QStringLiteral("Velumora tests"), QStringLiteral("pulse-test"));
    const PulseConnection::Locker locker(connection);
    EXPECT_FALSE(connection.connect(2s));
    EXPECT_FALSE(connection.context());
    EXPECT_FALSE(connection.isReady());
}

} // namespace
