#pragma once

// The outputs the listener can choose, the system's default output, and changes to them. No state
// of its own: every call asks the sound server anew, from any thread.

#include "Velumora/Audio/OutputDevice.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace AudioDevices {

enum class Property {
    name,
    uid,
};

// The usable outputs, in the server's order; empty when the server cannot be reached.
[[nodiscard]] QList<OutputDevice> outputs();
// The server's default output device; absent when unknown.
[[nodiscard]] std::optional<quint32> defaultOutputID();
// A text property of a device; absent when it cannot be read.
[[nodiscard]] std::optional<QString> string(quint32 deviceID, Property property);
// Calls the handler on the main thread whenever a device comes or goes or the default changes.
// For the rest of the process: registered once, at start.
void observe(std::function<void()> handler);
// The device number to route a chosen entry to, looked up anew; absent when it is gone.
[[nodiscard]] std::optional<quint32> prepare(const OutputDevice &device);

// The entry of a server's sink (exposed for tests of the mapping).
[[nodiscard]] OutputDevice entry(quint32 index, const QString &name, const QString &description, bool isRaop,
                                 const QString &bus, const QString &formFactor);

} // namespace AudioDevices
