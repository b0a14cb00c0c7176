#pragma once

// Follows the sound server's sinks coming and going and its default sink changing, and tells the
// handler on the main thread. Reconnects after the server went away, and tells the handler then
// too, since anything may have changed.

#include <QObject>

#include <functional>
#include <memory>

class PulseConnection;

class AudioDeviceWatcher : public QObject {
    Q_OBJECT

public:
    // Starts watching at once.
    explicit AudioDeviceWatcher(std::function<void()> handler, QObject *parent = nullptr);
    ~AudioDeviceWatcher() override;

private:
    void connectToServer(bool tell);
    void changed();

    std::function<void()> m_handler;
    std::unique_ptr<PulseConnection> m_connection;
    std::shared_ptr<bool> m_alive; // main thread only
};
