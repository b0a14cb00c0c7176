#pragma once

// Tells when the computer has woken from sleep. logind announces every suspend and resume with
// PrepareForSleep on the system bus: true before sleeping, false after waking. Only the waking
// matters to us.

#include <QDBusConnection>
#include <QObject>

#include <functional>

class SleepWatcher : public QObject {
    Q_OBJECT

public:
    // Watches the given bus: the system bus in the program, a private bus in tests. The callback
    // runs on the thread this object lives on, once per wake-up.
    SleepWatcher(const QDBusConnection &bus, std::function<void()> onWake, QObject *parent = nullptr);
    ~SleepWatcher() override;

    // False when the bus is not connected or the match could not be installed.
    [[nodiscard]] bool isWatching() const { return m_watching; }

    static constexpr char service[] = "org.freedesktop.login1";
    static constexpr char path[] = "/org/freedesktop/login1";
    static constexpr char interface[] = "org.freedesktop.login1.Manager";
    static constexpr char member[] = "PrepareForSleep";

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection m_bus;
    std::function<void()> m_onWake;
    bool m_watching = false;
};
