/*
 * Answers the model's questions about output devices by passing them to AudioDevices.
 */
#include "Velumora/App/Adapters/SystemOutputDevices.h"

#include "Velumora/Audio/AudioDevices.h"

QList<OutputDevice> SystemOutputDevices::outputs()
{
    return AudioDevices::outputs();
}

std::optional<QString> SystemOutputDevices::defaultOutputName()
{
    const std::optional<quint32> id = AudioDevices::defaultOutputID();
    // The name takes two steps, identifier then property; without a default device there is no
    // name.
    return id ? AudioDevices::string(*id, AudioDevices::Property::name) : std::nullopt;
}

void SystemOutputDevices::observe(std::function<void()> handler)
{
    AudioDevices::observe(std::move(handler));
}
