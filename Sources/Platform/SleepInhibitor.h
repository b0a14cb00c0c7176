#pragma once

// Keeps the computer from going to sleep while something is held: logind's "sleep" inhibitor
// lock, taken over D-Bus and kept as the file descriptor logind hands back. The lock is taken once
// for all holders and let go (its descriptor closed) when the last hold ends. Display sleep and
// idle blanking stay allowed.
//
// Thread-safe: holds may be taken and released on any thread.

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class SleepInhibitor {
public:
    // The bus is asked for on the first hold (the system bus in the program, a private bus in
    // tests); `why` is what logind shows to the user.
    SleepInhibitor(std::function<QDBusConnection()> bus, QString who, QString why);
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor &) = delete;
    SleepInhibitor &operator=(const SleepInhibitor &) = delete;

    // The lock lasts while any returned hold lives. Without logind the hold keeps nothing and
    // `lastError` says why.
    [[nodiscard]] std::shared_ptr<void> hold();
    [[nodiscard]] bool isLocked() const;
    [[nodiscard]] QString lastError() const;

    // For the program's recorders, on the system bus.
    [[nodiscard]] static SleepInhibitor &forRecording();

    static constexpr char service[] = "org.freedesktop.login1";
    static constexpr char path[] = "/org/freedesktop/login1";
    static constexpr char interface[] = "org.freedesktop.login1.Manager";

private:
    struct Lock;
    std::shared_ptr<Lock> take();

    std::function<QDBusConnection()> m_bus;
    const QString m_who;
    const QString m_why;
    mutable std::mutex m_mutex;
    std::weak_ptr<Lock> m_lock;
    QString m_lastError;
};
