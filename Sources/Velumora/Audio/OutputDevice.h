#pragma once

// One choice of where the sound goes: an output device of the sound server.

#include <QString>
#include <QtGlobal>

#include <optional>

struct OutputDevice {
    // The device's unique identifier (the server's sink name).
    QString id;
    QString name;
    // The server's number of the device, valid while it exists.
    quint32 deviceID = 0;
    // The receiver of a device with several; the server lists each receiver as a device of its
    // own, so this stays absent.
    std::optional<quint32> source;
    bool isAirPlay = false;
    bool isBuiltIn = false;

    // The symbol shown beside the entry.
    [[nodiscard]] QString symbol() const;

    bool operator==(const OutputDevice &) const = default;
};

[[nodiscard]] size_t qHash(const OutputDevice &device, size_t seed = 0);
