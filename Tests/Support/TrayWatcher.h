#pragma once

// A tray host's watcher as desktops run it (org.kde.StatusNotifierWatcher), with the host present
// or not: the program's tray icon registers with it.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>

class TrayWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit TrayWatcher(bool hostRegistered = true) : m_hostRegistered(hostRegistered) {}

    // Serves the watcher under its well-known name on the connection; whether the bus took it.
    [[nodiscard]] bool serveOn(QDBusConnection &connection);

    [[nodiscard]] bool isHostRegistered() const { return m_hostRegistered; }
    // The services of the icons registered so far.
    [[nodiscard]] QStringList items() const { return m_items; }
    [[nodiscard]] int protocolVersion() const { return 0; }

    // The first registered icon's service and object path: a registration names a service, or a
    // service and the item's path.
    [[nodiscard]] QString firstService() const;
    [[nodiscard]] QString firstPath() const;
    // Passes on a click on the first registered icon, as the tray host does (Activate at x, y),
    // over the host's connection; the item's answer.
    [[nodiscard]] QDBusMessage clickFirst(QDBusConnection &host, int timeoutMs) const;
    // A host comes or goes, and the watcher says so on the connection as desktops' watchers do.
    void setHostRegistered(QDBusConnection &connection, bool registered);

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service) { m_items << service; }
    void RegisterStatusNotifierHost(const QString &) {}

private:
    bool m_hostRegistered;
    QStringList m_items;
};
