// The output list against a real PulseAudio server with null sinks: listing, the default output,
// preparing a choice, and changes seen on the main thread.

#include "Velumora/Audio/AudioDevices.h"

#include "Platform/AudioDeviceList.h"
#include "Platform/AudioDeviceWatcher.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/QtPrinters.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

constexpr int timeoutMs = 15000;

std::optional<OutputDevice> find(const QList<OutputDevice> &devices, const QString &id)
{
    for (const auto &device : devices)
        if (device.id == id)
            return device;
    return std::nullopt;
}

class AudioDevicesPeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(PulseServer::programs());
        const auto started = pulse.start();
        ASSERT_TRUE(started) << started.error();
    }

    PulseServer pulse{{PulseServer::Sink(QStringLiteral("speakers"), QStringLiteral("Колонки")),
                       PulseServer::Sink(QStringLiteral("desk"), QStringLiteral("Desk Headphones"), 44100, 1)}};
};

TEST_F(AudioDevicesPeerTest, ListsTheSinksInOrderWithTheDefaultFirst)
{
    const auto devices = AudioDevices::outputs();
    ASSERT_EQ(devices.size(), 2) << pulse.describe().toStdString();
    EXPECT_EQ(devices[0].id, QStringLiteral("speakers"));
    EXPECT_EQ(devices[0].name, QStringLiteral("Колонки"));
    EXPECT_EQ(devices[1].id, QStringLiteral("desk"));
    EXPECT_EQ(devices[1].symbol(), QStringLiteral("headphones"));
    for (const auto &device : devices) {
        EXPECT_FALSE(device.isAirPlay);
        EXPECT_FALSE(device.isBuiltIn);
        EXPECT_FALSE(device.source);
    }
    EXPECT_NE(devices[0].deviceID, devices[1].deviceID);

    const auto fallback = AudioDevices::defaultOutputID();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(*fallback, devices[0].deviceID);
    EXPECT_EQ(AudioDevices::string(*fallback, AudioDevices::Property::name), QStringLiteral("Колонки"));
    EXPECT_EQ(AudioDevices::string(devices[1].deviceID, AudioDevices::Property::uid), QStringLiteral("desk"));
    EXPECT_FALSE(AudioDevices::string(AudioDeviceList::invalidIndex - 1, AudioDevices::Property::name));

    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("desk")));
    EXPECT_EQ(AudioDevices::defaultOutputID(), devices[1].deviceID);
}

TEST_F(AudioDevicesPeerTest, PreparingLooksTheChoiceUpAnew)
{
    auto desk = find(AudioDevices::outputs(), QStringLiteral("desk"));
    ASSERT_TRUE(desk);
    EXPECT_EQ(AudioDevices::prepare(*desk), desk->deviceID);

    // Unplugged: nothing to route to.
    ASSERT_TRUE(pulse.removeSink(QStringLiteral("desk")));
    EXPECT_FALSE(AudioDevices::prepare(*desk));

    // Back under the same name with a new number: the stale number stored with the choice is not used.
    ASSERT_TRUE(pulse.addSink(PulseServer::Sink(QStringLiteral("desk"))));
    const auto again = find(AudioDevices::outputs(), QStringLiteral("desk"));
    ASSERT_TRUE(again);
    EXPECT_NE(again->deviceID, desk->deviceID);
    EXPECT_EQ(AudioDevices::prepare(*desk), again->deviceID);
}

TEST_F(AudioDevicesPeerTest, AddedAndRemovedSinksAreToldOnTheMainThread)
{
    struct Seen {
        std::atomic<int> calls{0};
        std::atomic<bool> offMainThread{false};
    };
    auto seen = std::make_shared<Seen>();
    AudioDeviceWatcher watcher([seen] {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            seen->offMainThread = true;
        ++seen->calls;
    });
    const auto told = [&](int before) { return PeerTools::waitFor([&] { return seen->calls > before; }, timeoutMs); };

    int before = seen->calls;
    ASSERT_TRUE(pulse.addSink(PulseServer::Sink(QStringLiteral("usb"), QStringLiteral("USB Speaker"))));
    ASSERT_TRUE(told(before)) << "no change seen after adding a sink";
    EXPECT_TRUE(find(AudioDevices::outputs(), QStringLiteral("usb")));

    before = seen->calls;
    ASSERT_TRUE(pulse.removeSink(QStringLiteral("usb")));
    ASSERT_TRUE(told(before)) << "no change seen after removing a sink";
    EXPECT_FALSE(find(AudioDevices::outputs(), QStringLiteral("usb")));

    before = seen->calls;
    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("desk")));
    ASSERT_TRUE(told(before)) << "no change seen after a new default";
    EXPECT_FALSE(seen->offMainThread);
}

TEST_F(AudioDevicesPeerTest, VolumeChangesAreNotTold)
{
    // Each report makes the model ask the server for its devices anew.
    auto calls = std::make_shared<std::atomic<int>>(0);
    AudioDeviceWatcher watcher([calls] { ++*calls; });
    QTest::qWait(300); // connected and subscribed
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(pulse.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("speakers"), QStringLiteral("%1%").arg(40 + i)}));
    ASSERT_TRUE(pulse.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("desk"), QStringLiteral("1")}));
    QTest::qWait(500);
    EXPECT_EQ(*calls, 0);

    // Still watching: a new device is told once.
    ASSERT_TRUE(pulse.addSink(PulseServer::Sink(QStringLiteral("usb"))));
    ASSERT_TRUE(PeerTools::waitFor([&] { return *calls > 0; }, timeoutMs));
    QTest::qWait(300);
    EXPECT_EQ(*calls, 1) << "the sink's arrival and its first state are one change";
}

TEST_F(AudioDevicesPeerTest, ObserveCallsItsHandlerForTheRestOfTheProcess)
{
    auto calls = std::make_shared<std::atomic<int>>(0);
    AudioDevices::observe([calls] { ++*calls; });
    // The watcher subscribes on its own thread and tells only what changes after that, so a sink
    // added before it has subscribed goes untold: add one a second until the handler hears.
    bool heard = false;
    for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
        ASSERT_TRUE(pulse.addSink(PulseServer::Sink(QStringLiteral("late%1").arg(attempt))));
        heard = PeerTools::waitFor([&] { return *calls > 0; }, 1000);
    }
    EXPECT_TRUE(heard);
}

TEST(AudioDeviceWatcherRestart, AServerThatComesBackIsWatchedAgainAndTold)
{
    VELUMORA_SKIP_WITHOUT(PulseServer::programs());
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto first = std::make_unique<PulseServer>(QList<PulseServer::Sink>{PulseServer::Sink(QStringLiteral("one"))});
    ASSERT_TRUE(first->start());
    AudioDeviceWatcher watcher([calls] { ++*calls; });
    // The first server goes once the watcher is its client. A server that vanishes in the midst
    // of a client's handshake can leave libpulse 16's stream teardown spinning on the watcher's
    // thread for good, which no owner can end; what is tested here is a server that comes back.
    ASSERT_TRUE(PeerTools::waitFor(
        [&] {
            const auto clients = first->pactl({QStringLiteral("list"), QStringLiteral("clients")});
            return clients && clients->contains("application.name = \"Velumora\"");
        },
        timeoutMs));
    QTest::qWait(300); // subscribed
    first.reset();
    PulseServer second({PulseServer::Sink(QStringLiteral("two"))});
    ASSERT_TRUE(second.start());
    // Reconnected: told once, and changes on the new server are seen.
    ASSERT_TRUE(PeerTools::waitFor([&] { return *calls > 0; }, timeoutMs)) << "no word after the server came back";
    const int before = *calls;
    ASSERT_TRUE(second.addSink(PulseServer::Sink(QStringLiteral("three"))));
    EXPECT_TRUE(PeerTools::waitFor([&] { return *calls > before; }, timeoutMs));
}

TEST(AudioDevicesWithoutServer, AnUnreachableServerGivesNoOutputs)
{
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/velumora/native");
    EXPECT_TRUE(AudioDevices::outputs().isEmpty());
    EXPECT_FALSE(AudioDevices::defaultOutputID());
    EXPECT_FALSE(AudioDevices::prepare(OutputDevice{QStringLiteral("speakers"), QStringLiteral("x"), 0, std::nullopt, false, false}));
    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
}

} // namespace
