#pragma once

// The sound server's output devices (PulseAudio sinks, also under PipeWire): each query opens a
// short connection of its own and answers what it read, or nothing when the server cannot be
// reached. A Watcher follows sinks coming and going and the default sink changing, and tells its
// handler on the main thread.

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PulseConnection;

class AudioDeviceList {
public:
    static constexpr quint32 invalidIndex = 0xFFFFFFFFU;
    static constexpr std::chrono::milliseconds queryTimeout{3000};

    struct Sink {
        quint32 index = invalidIndex;
        QString name;
        QString description;
        QString driver;
        // From the sink's properties; empty when it has none.
        QString bus;
        QString formFactor;
        // A network receiver reached over RAOP (AirPlay).
        bool isRaop = false;
        bool operator==(const Sink &) const = default;
    };

    // In the server's order; empty when it cannot be read.
    [[nodiscard]] static QList<Sink> sinks();
    [[nodiscard]] static std::optional<QString> defaultSinkName();

    class Watcher : public QObject {
        Q_OBJECT

    public:
        // Starts watching at once; reconnects after the server went away, and tells the handler
        // then too, since anything may have changed.
        explicit Watcher(std::function<void()> handler, QObject *parent = nullptr);
        ~Watcher() override;

    private:
        void connectToServer(bool tell);
        void changed();

        std::function<void()> m_handler;
        std::unique_ptr<PulseConnection> m_connection;
        std::shared_ptr<bool> m_alive;
    };
};
