#pragma once

// A real Secret Service for one test: gnome-keyring-daemon with only its secrets component, on a
// private DBusSession, with a fresh login keyring in a temporary home, unlocked with a random
// password. secret() reads an item from outside the program, as `secret-tool lookup` does.
//
//     VELUMORA_SKIP_WITHOUT(SecretServicePeer::programs());
//     DBusSession bus;
//     ASSERT_TRUE(bus.start()) ...;
//     SecretServicePeer keyring(bus);
//     ASSERT_TRUE(keyring.start()) ...;
//
// The Secret Service client library keeps its first connection to the session bus for the life of
// the process, so start the bus before the first secret is read or written, and use one bus per
// test process (as ctest runs each test in a process of its own).

#include "Support/DBusSession.h"
#include "Support/PeerError.h"
#include "Support/PeerProcess.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class SecretServicePeer {
public:
    explicit SecretServicePeer(DBusSession &bus);
    ~SecretServicePeer();
    SecretServicePeer(const SecretServicePeer &) = delete;
    SecretServicePeer &operator=(const SecretServicePeer &) = delete;

    [[nodiscard]] static QStringList programs();

    // Connects this process's GLib session-bus connection (the one the Secret Service client uses)
    // to the bus now exported, and keeps the process alive when that bus ends: GLib would otherwise
    // end the whole test process with SIGTERM once the private bus goes away at the test's end.
    // start() calls it; a test without a keyring calls it after starting its bus.
    static void attachToExportedBus();

    // Starts the daemon and waits until it owns org.freedesktop.secrets on the bus.
    Expected<void, PeerError> start();
    // Ends the daemon; the bus keeps running (a desktop whose keyring went away).
    void stop();

    // The secret of the item with these attributes, read with secret-tool; none when there is no
    // such item.
    [[nodiscard]] Expected<std::optional<QByteArray>, PeerError> secret(const QMap<QString, QString> &attributes) const;
    // How many items carry these attributes.
    [[nodiscard]] Expected<int, PeerError> count(const QMap<QString, QString> &attributes) const;
    // Stores an item with these attributes from outside the program.
    Expected<void, PeerError> store(const QMap<QString, QString> &attributes, const QByteArray &secret,
                                    const QString &label = QStringLiteral("test item")) const;

    [[nodiscard]] QString describe() const;

private:
    Expected<QByteArray, PeerError> secretTool(const QStringList &arguments, const QByteArray &input, int *exitCode) const;

    DBusSession &m_bus;
    QTemporaryDir m_home;
    std::unique_ptr<PeerProcess> m_daemon;
};
