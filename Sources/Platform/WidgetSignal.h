#pragma once

// The desktop widget's nudge on the session bus: a signal that carries no data and only says
// "read the command folder". What to do travels in the files of the widget's folder, which only
// this user can write, so a nudge from any other client of the bus is harmless: it makes the
// program look at the folder once more.

#include <QDBusConnection>
#include <QObject>

#include <functional>

class WidgetSignal : public QObject {
    Q_OBJECT

public:
    // Listens on the bus for the widget's nudge.
    explicit WidgetSignal(const QDBusConnection &bus, QObject *parent = nullptr);

    [[nodiscard]] bool isListening() const { return m_listening; }

    // Sends the nudge; false when the bus is not connected.
    static bool post(const QDBusConnection &bus);
    // Whether the program runs: it owns its application identifier on the bus.
    [[nodiscard]] static bool programRunning(const QDBusConnection &bus);
    // Calls `changed` whenever the program takes or leaves its name on the bus (it starts, quits
    // or crashes), for as long as `owner` lives.
    static void watchProgram(const QDBusConnection &bus, QObject *owner, std::function<void()> changed);

Q_SIGNALS:
    void nudged();

private Q_SLOTS:
    void received();

private:
    QDBusConnection m_bus;
    bool m_listening = false;
};
