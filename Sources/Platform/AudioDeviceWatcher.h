#pragma once

// Follows the sound server's sinks coming and going and its default sink changing, and tells the
// handler on the main thread. Volume, mute and state changes of a sink are not told, and a burst
// of changes is told once. Reconnects after the server went away, and tells the handler then too,
// since anything may have changed.

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class PulseConnection;

class AudioDeviceWatcher : public QObject {
    Q_OBJECT

public:
    // Changes closer together than this are told once.
    static constexpr std::chrono::milliseconds coalescing{100};

    // Starts watching at once.
    explicit AudioDeviceWatcher(std::function<void()> handler, QObject *parent = nullptr);
    ~AudioDeviceWatcher() override;

private:
    void connectToServer(bool tell);
    void readDefault(bool tellWhenChanged);
    void changed();

    std::function<void()> m_handler;
    std::unique_ptr<PulseConnection> m_connection;
    std::shared_ptr<bool> m_alive; // main thread only
    // the loop's thread only
    QByteArray m_defaultSink;
    bool m_telling = false; // a report is on its way
};
