/*
 * Raises real signals in the test process and checks how they arrive: at the handler given to the
 * object or, without one, as a normal quit of the application. Delivery waits for the event loop,
 * so each check runs it after raising. The handling belongs to the whole process, so one object
 * must be gone before another can install itself.
 */
#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(TerminationSignalsTest, EachSignalReachesTheHandlerOnTheEventLoop)
{
    for (int signal : {SIGTERM, SIGINT}) {
        QList<int> received;
        TerminationSignals handler([&](int s) { received.append(s); });
        // Fatal, because an uncaught SIGTERM or SIGINT would end the test program.
        ASSERT_TRUE(handler.isInstalled());
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_TRUE(received.isEmpty()) << "the handler runs on the event loop, not in the signal";
        ASSERT_TRUE(QTest::qWaitFor([&] { return received == QList<int>{signal}; }, 2000));
    }
}

TEST(TerminationSignalsTest, WithoutAHandlerTheApplicationQuits)
{
    TerminationSignals handler;
    ASSERT_TRUE(handler.isInstalled());
    bool quitting = false;
    QObject context;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &context, [&] { quitting = true; });
    // The timer fires once exec() is running, so there is a loop to quit.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(quitting);
}

TEST(TerminationSignalsTest, OneObjectAtATimeAndTheOldHandlingComesBack)
{
    {
        TerminationSignals first([](int) {});
        TerminationSignals second([](int) {});
        EXPECT_TRUE(first.isInstalled());
        EXPECT_FALSE(second.isInstalled());
    }
    struct sigaction current {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
    TerminationSignals again([](int) {});
    EXPECT_TRUE(again.isInstalled());
}

} // namespace
