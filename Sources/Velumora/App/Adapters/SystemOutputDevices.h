#pragma once

// The model's output devices from the sound server (AudioDevices).

#include "Velumora/Model/Ports/OutputDevices.h"

class SystemOutputDevices final : public OutputDevices {
public:
    [[nodiscard]] QList<OutputDevice> outputs() override;
    [[nodiscard]] std::optional<QString> defaultOutputName() override;
    // The watcher lives as long as the application object.
    void observe(std::function<void()> handler) override;
};
