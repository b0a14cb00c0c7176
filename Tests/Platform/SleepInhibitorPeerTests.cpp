// The sleep lock against a logind of our own on a private bus: asked for once however many hold
// it, with what logind must show, and let go (its descriptor closed) when the last hold ends.

#include "Platform/SleepInhibitor.h"

#include "Support/DBusSession.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/StandInLogind.h"

#include <QDBusConnection>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(SleepInhibitor, TakesOneLockForAllHoldersAndLetsItGoWithTheLast)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs());
    DBusSession bus;
    const auto started = bus.start();
    ASSERT_TRUE(started) << started.error();
    QDBusConnection logindBus = bus.connect(QStringLiteral("fake-logind"));
    StandInLogind logind;
    ASSERT_TRUE(logindBus.registerService(QLatin1String(SleepInhibitor::service)));
    ASSERT_TRUE(logindBus.registerObject(QLatin1String(SleepInhibitor::path), &logind, QDBusConnection::ExportAllSlots));
    const QDBusConnection client = bus.connect(QStringLiteral("recorder"));

    SleepInhibitor inhibitor([client] { return client; }, QStringLiteral("Velumora"), QStringLiteral("Recording a radio stream"));
    // The fake answers on this thread's event loop, so the blocking call runs on another one.
    std::shared_ptr<void> first;
    std::shared_ptr<void> second;
    std::thread asking([&] {
        first = inhibitor.hold();
        second = inhibitor.hold();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return first && second; }, 10000));
    asking.join();
    ASSERT_EQ(logind.calls.size(), 1) << inhibitor.lastError().toStdString();
    EXPECT_EQ(logind.calls.first(), (QStringList{"sleep", "Velumora", "Recording a radio stream", "block"}));
    EXPECT_TRUE(inhibitor.isLocked());

    first.reset();
    EXPECT_FALSE(logind.released(0));
    second.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return logind.released(0); }, 5000));
    EXPECT_FALSE(inhibitor.isLocked());
}

TEST(SleepInhibitor, WithoutLogindAHoldKeepsNothingAndSaysWhy)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs());
    DBusSession bus;
    const auto started = bus.start();
    ASSERT_TRUE(started) << started.error();
    const QDBusConnection client = bus.connect(QStringLiteral("recorder"));
    SleepInhibitor inhibitor([client] { return client; }, QStringLiteral("Velumora"), QStringLiteral("Recording a radio stream"));
    const auto hold = inhibitor.hold();
    EXPECT_TRUE(hold);
    EXPECT_FALSE(inhibitor.isLocked());
    EXPECT_FALSE(inhibitor.lastError().isEmpty());
}

} // namespace

