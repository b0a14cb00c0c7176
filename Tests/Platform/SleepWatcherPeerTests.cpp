/*
 * Starts a real dbus-daemon for each fixture test and plays logind on it, so that SleepWatcher
 * receives its signals over an actual bus. The fixture's logind connection must own the service
 * name before a watcher is made, and the tests then send hand-built signals from it or from a
 * stranger. An atomic counter bumped by the watcher's callback is what the tests check. Both
 * sending and waiting need this thread's event loop, so the waits go through QTest.
 */
#include "Platform/SerialQueue.h"
#include "Platform/SleepWatcher.h"
#include "Support/QtPrinters.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A private message bus of our own, so that the watcher's signal comes from a logind we control.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        m_process.setProgram(program);
        // With --nofork the daemon stays the direct child of m_process, so kill() reaches it; its
        // address comes on stdout, where readLine() below picks it up.
        m_process.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                QStringLiteral("--print-address=1")});
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return;
        // An early exit of the daemon also ends the wait, so a failed start costs no 10 seconds;
        // with nothing printed the address stays empty and isRunning() is false.
        if (!QTest::qWaitFor([&] { return m_process.canReadLine() || m_process.state() != QProcess::Running; }, 10000))
            return;
        m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt keeps connections by name for the whole process. A leftover "fake-logind" would be
        // handed to the next test, still tied to this dead bus.
        for (const QString &name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    [[nodiscard]] bool isRunning() const { return !m_address.isEmpty(); }

    // A connection of its own to the bus, as another program would have.
    QDBusConnection connect(const QString &name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_process;
    QString m_address;
    QStringList m_names;
};

QDBusMessage sleepSignal(const QString &path, const QString &member, bool sleeping)
{
    QDBusMessage message = QDBusMessage::createSignal(path, QLatin1String(SleepWatcher::interface), member);
    message << sleeping;
    return message;
}

class SleepWatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A missing daemon skips the test, while one that is installed but doesn't come up fails
        // it.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus.isRunning());
        logind = bus.connect(QStringLiteral("fake-logind"));
        ASSERT_TRUE(logind.isConnected());
        ASSERT_TRUE(logind.registerService(QLatin1String(SleepWatcher::service)));
    }

    PrivateBus bus;
    // Unconnected until SetUp() assigns the real one, as QDBusConnection has no default
    // constructor.
    QDBusConnection logind{QString()};
};

TEST_F(SleepWatcherTest, OnlyLogindsWakeSignalCounts)
{
    struct Case {
        const char *what;
        bool fromLogind;
        const char *path;
        const char *member;
        bool sleeping;
        // Wakes expected from this row's signal alone, without the marker sent after it.
        int wakes;
    };
    // Every later row changes a single input of the first, so a failure points at the one
    // condition that was not checked.
    const Case cases[] = {
        {"waking", true, SleepWatcher::path, SleepWatcher::member, false, 1},
        {"going to sleep", true, SleepWatcher::path, SleepWatcher::member, true, 0},
        {"another member", true, SleepWatcher::path, "PrepareForShutdown", false, 0},
        {"another object", true, "/org/freedesktop/login1/session/self", SleepWatcher::member, false, 0},
        {"a stranger on the bus", false, SleepWatcher::path, SleepWatcher::member, false, 0},
    };
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
    ASSERT_TRUE(stranger.isConnected());
    QDBusConnection watched = bus.connect(QStringLiteral("watched"));
    std::atomic<int> wakes{0};
    SleepWatcher watcher(watched, [&] { ++wakes; });
    ASSERT_TRUE(watcher.isWatching());

    for (const Case &c : cases) {
        wakes = 0;
        QDBusConnection &sender = c.fromLogind ? logind : stranger;
        ASSERT_TRUE(sender.send(sleepSignal(QLatin1String(c.path), QLatin1String(c.member), c.sleeping))) << c.what;
        // A wake from logind after it marks when the signal above has surely been seen.
        ASSERT_TRUE(logind.send(sleepSignal(QLatin1String(SleepWatcher::path), QLatin1String(SleepWatcher::member), false)));
        // The marker adds one: "waking" must reach 1 + 1 = 2, "going to sleep" 0 + 1 = 1.
        ASSERT_TRUE(QTest::qWaitFor([&] { return wakes.load() >= c.wakes + 1; }, 5000)) << c.what;
        // Time for a surplus wake to show up, since the stranger and logind send over separate
        // connections with no fixed order between them.
        QTest::qWait(50);
        EXPECT_EQ(wakes.load(), c.wakes + 1) << c.what;
    }
}

TEST_F(SleepWatcherTest, WakesOnTheThreadItLivesOn)
{
    SerialQueue queue(QStringLiteral("sleep-watch"));
    QDBusConnection watched = bus.connect(QStringLiteral("watched-on-queue"));
    std::atomic<int> wakes{0};
    std::atomic<bool> onQueue{true};
    SleepWatcher *watcher = nullptr;
    queue.sync([&] {
        watcher = new SleepWatcher(watched, [&] {
            // Once false it stays false, and it is written before the count rises, so the test
            // sees the result as soon as wakes is 1.
            onQueue = onQueue && queue.isCurrent();
            ++wakes;
        }, queue.context());
    });
    ASSERT_TRUE(watcher->isWatching());
    ASSERT_TRUE(logind.send(sleepSignal(QLatin1String(SleepWatcher::path), QLatin1String(SleepWatcher::member), false)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes.load() == 1; }, 5000));
    EXPECT_TRUE(onQueue.load());
    // Deleted on the queue where its callback runs, so the two can't overlap.
    queue.sync([&] { delete watcher; });
    ASSERT_TRUE(logind.send(sleepSignal(QLatin1String(SleepWatcher::path), QLatin1String(SleepWatcher::member), false)));
    // Silence has no event to wait for, hence a fixed pause before the count is compared.
    QTest::qWait(100);
    EXPECT_EQ(wakes.load(), 1) << "a watcher that is gone reports nothing";
}

TEST(SleepWatcher, AnUnconnectedBusWatchesNothing)
{
    // Needs no daemon, so it runs even where the fixture's tests are skipped.
    QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere"));
    SleepWatcher watcher(none, [] {});
    EXPECT_FALSE(watcher.isWatching());
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace
