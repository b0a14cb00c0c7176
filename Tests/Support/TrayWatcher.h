#pragma once

// A tray host's watcher as desktops run it (org.kde.StatusNotifierWatcher), with the host present
// or not: the program's tray icon registers with it.

#include <QDBusConnection>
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

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service) { m_items << service; }
    void RegisterStatusNotifierHost(const QString &) {}

private:
    bool m_hostRegistered;
    QStringList m_items;
};
