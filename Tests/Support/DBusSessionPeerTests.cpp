// The session-bus peer against the real dbus-daemon.
#include "Support/DBusSession.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Upper limit for the ping and for dbus-send alike; a run that works ends much sooner.
constexpr int timeoutMs = 15000;

TEST(DBusSessionPeer, ConnectionsOnTheBusSeeEachOther)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs());
    DBusSession bus;
    const auto started = bus.start();
    ASSERT_TRUE(started) << started.error();
    EXPECT_TRUE(bus.address().startsWith(QStringLiteral("unix:path="))) << bus.address().toStdString();
    // Compares the variable with the address because child programs see only the variable.
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), bus.address().toUtf8());

    // Two names are needed for two real connections. With one shared name Qt would return the same
    // connection, and the ownership check at the end would have no rival.
    QDBusConnection service = bus.connect(QStringLiteral("peer-check-service"));
    ASSERT_TRUE(service.isConnected()) << service.lastError().message().toStdString();
    ASSERT_TRUE(service.registerService(QStringLiteral("org.velumora.PeerCheck")));

    QDBusConnection client = bus.connect(QStringLiteral("peer-check-client"));
    ASSERT_TRUE(client.isConnected());
    EXPECT_TRUE(client.interface()->isServiceRegistered(QStringLiteral("org.velumora.PeerCheck")).value());
    // Qt answers the standard Peer interface on every connection: a real round trip.
    const QDBusMessage reply = client.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.velumora.PeerCheck"), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
        QStringLiteral("Ping")), QDBus::Block, timeoutMs);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();

    // Only one owner at a time, as on a desktop session.
    EXPECT_FALSE(client.registerService(QStringLiteral("org.velumora.PeerCheck")));
}

// Nothing passes the address to dbus-send explicitly: --session makes it read the environment
// variable, so finding the name in its output shows that the export reached a child.
TEST(DBusSessionPeer, ChildProgramsFindTheBusThroughTheEnvironment)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs() + QStringList{QStringLiteral("dbus-send")});
    DBusSession bus;
    const auto started = bus.start();
    ASSERT_TRUE(started) << started.error();
    QDBusConnection service = bus.connect(QStringLiteral("named"));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.velumora.SeenByChildren")));

    // The child's output goes to a file in a folder of the test's own, which is removed when the
    // test ends.
    QTemporaryDir folder;
    const QString listing = folder.filePath(QStringLiteral("names"));
    PeerProcess send(QStringLiteral("dbus-send"));
    PeerProcess::Options options;
    options.standardOutputFile = listing;
    const auto sent = send.start(PeerTools::findProgram(QStringLiteral("dbus-send")),
                                 {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                  QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                  QStringLiteral("org.freedesktop.DBus.ListNames")},
                                 options);
    ASSERT_TRUE(sent) << sent.error();
    // The exit is awaited before the code and the file are read; until then the listing could be
    // incomplete.
    ASSERT_TRUE(send.waitForExit(timeoutMs));
    EXPECT_EQ(send.exitCode(), 0) << send.describe().toStdString();
    QFile file(listing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("org.velumora.SeenByChildren"));
}

TEST(DBusSessionPeer, BusesAreSeparateAndEndWithTheirObject)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs());
    // qgetenv() gives an empty value both for an unset and for an empty variable, so whether it
    // was set is kept separately.
    const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const bool wasSet = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    QString firstAddress;
    {
        // The inner block ends both buses before the checks below. `second` goes first and puts
        // back the address of `first`, which it had saved; then `first` puts back the value from
        // before the test. Ended in the other order, the variable would be left pointing at a dead
        // bus.
        DBusSession first;
        DBusSession second;
        const auto firstStarted = first.start();
        ASSERT_TRUE(firstStarted) << firstStarted.error();
        const auto secondStarted = second.start();
        ASSERT_TRUE(secondStarted) << secondStarted.error();
        EXPECT_NE(first.address(), second.address());

        QDBusConnection onFirst = first.connect(QStringLiteral("on-first"));
        ASSERT_TRUE(onFirst.registerService(QStringLiteral("org.velumora.OnlyOnFirst")));
        QDBusConnection onSecond = second.connect(QStringLiteral("on-second"));
        // Asked over the other bus, where the name must be unknown although its owner is still
        // connected to the first.
        EXPECT_FALSE(onSecond.interface()->isServiceRegistered(QStringLiteral("org.velumora.OnlyOnFirst")).value());
        // Copied out because `first` no longer exists when the address is tried again.
        firstAddress = first.address();
    }
    EXPECT_EQ(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), wasSet);
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), before);
    // The name has to be a new one: for a known name Qt would return the old connection without
    // trying the address.
    const QDBusConnection late = QDBusConnection::connectToBus(firstAddress, QStringLiteral("late"));
    EXPECT_FALSE(late.isConnected()) << "the bus is gone";
    // This connection was made without DBusSession::connect(), so no bus object will drop its
    // name.
    QDBusConnection::disconnectFromBus(QStringLiteral("late"));
}

} // namespace
