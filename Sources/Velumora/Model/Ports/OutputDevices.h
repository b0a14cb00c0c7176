#pragma once

// What the model uses of the sound server's output devices: the list, the default output's name
// and the news that either changed.
//
// This class itself lists nothing and never reports a change; SystemOutputDevices asks the
// sound server.

#include "Velumora/Audio/OutputDevice.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class OutputDevices {
public:
    virtual ~OutputDevices() = default;

    // The outputs the listener can choose, in the server's order.
    [[nodiscard]] virtual QList<OutputDevice> outputs() { return {}; }
    // The name of the system's default output; none when unknown.
    [[nodiscard]] virtual std::optional<QString> defaultOutputName() { return std::nullopt; }
    // Calls the handler on the main thread whenever a device comes or goes or the default changes.
    virtual void observe(std::function<void()> handler) { (void)handler; }
};
