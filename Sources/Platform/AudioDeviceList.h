#pragma once

// The sound server's output devices (PulseAudio sinks, also under PipeWire): each query opens a
// short connection of its own and answers what it read, or nothing when the server cannot be
// reached (AudioDeviceWatcher follows the changes).

#include <QList>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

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

};
