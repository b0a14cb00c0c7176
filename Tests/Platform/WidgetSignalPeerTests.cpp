#include "Platform/WidgetSignal.h"
#include "Support/DBusSession.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/WidgetShared.h"

#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(WidgetSignal, ANudgeFromTheWidgetReachesTheProgramAndTheProgramIsSeenRunning)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs());
    DBusSession session;
    const auto started = session.start();
    ASSERT_TRUE(started) << started.error();
    QDBusConnection program = session.connect(QStringLiteral("program"));
    QDBusConnection widget = session.connect(QStringLiteral("widget"));

    EXPECT_FALSE(WidgetSignal::programRunning(widget));
    ASSERT_TRUE(program.registerService(QLatin1String(WidgetShared::appID)));
    EXPECT_TRUE(WidgetSignal::programRunning(widget));

    WidgetSignal listener(program);
    ASSERT_TRUE(listener.isListening());
    // The listener's match rule goes to the bus without a reply; a call on the same connection
    // returns only after the bus has taken it, so a nudge from another connection cannot pass it.
    ASSERT_TRUE(program.interface()->isServiceRegistered(QLatin1String(WidgetShared::appID)).value());
    QSignalSpy nudged(&listener, &WidgetSignal::nudged);
    ASSERT_TRUE(WidgetSignal::post(widget));
    EXPECT_TRUE(nudged.wait(5000));
    EXPECT_EQ(nudged.size(), 1);

    program.unregisterService(QLatin1String(WidgetShared::appID));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !WidgetSignal::programRunning(widget); }, 5000));
}

TEST(WidgetSignal, WithoutABusNothingIsSentAndNoProgramRuns)
{
    const QDBusConnection none = QDBusConnection(QStringLiteral("never-connected"));
    EXPECT_FALSE(WidgetSignal::post(none));
    EXPECT_FALSE(WidgetSignal::programRunning(none));
    WidgetSignal listener(none);
    EXPECT_FALSE(listener.isListening());
}

} // namespace
