#pragma once

// A private D-Bus session bus for one test. While it runs, DBUS_SESSION_BUS_ADDRESS points at
// it (put back when it ends), so child programs (playerctl, ...) and new connections use it.
//
//     VELUMORA_SKIP_WITHOUT(DBusSession::programs());
//     DBusSession bus;
//     ASSERT_TRUE(bus.start()) ...;
//     QDBusConnection connection = bus.connect("test-client");
//
// QDBusConnection::sessionBus() connects once per process and keeps that connection, so code
// under test that uses it sees only the first bus a process starts: give such code a named
// connection from connect(), or start one bus per test process (as ctest does).

#include "Support/PeerError.h"
#include "Support/PeerProcess.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class DBusSession {
public:
    DBusSession();
    ~DBusSession();
    DBusSession(const DBusSession &) = delete;
    DBusSession &operator=(const DBusSession &) = delete;

    [[nodiscard]] static QStringList programs();

    // Before start: the bus refuses to let anyone own this name, as a desktop's policy may.
    void denyOwning(const QString &name) { m_denied.append(name); }
    // Starts the bus, waits until it has an address and exports it to this process.
    Expected<void, PeerError> start();
    [[nodiscard]] QString address() const { return m_address; }
    // A new connection to this bus under `name`; disconnected when the bus ends.
    [[nodiscard]] QDBusConnection connect(const QString &name);
    [[nodiscard]] QString describe() const;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<PeerProcess> m_daemon;
    QString m_address;
    QStringList m_connections;
    QStringList m_denied;
    std::optional<QByteArray> m_savedAddress;
    bool m_exported = false;
};
