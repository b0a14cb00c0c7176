/*
 * Presents the sinks of AudioDeviceList as output devices and looks up single sinks by index or
 * name. No list is kept here: each lookup asks again, so results of two calls can differ. The sink
 * name is the id that ties a device to its current index.
 */
#include "Velumora/Audio/AudioDevices.h"

#include "Platform/AudioDeviceList.h"
#include "Platform/AudioDeviceWatcher.h"

#include <QCoreApplication>

namespace AudioDevices {

OutputDevice entry(quint32 index, const QString &name, const QString &description, bool isRaop, const QString &bus,
                   const QString &formFactor)
{
    OutputDevice device;
    device.id = name;
    device.name = description.isEmpty() ? name : description;
    device.deviceID = index;
    device.isAirPlay = isRaop;
    // A sound card on the machine's own bus, or one that says it is built in.
    device.isBuiltIn = !isRaop
                       && (bus == QLatin1String("pci") || bus == QLatin1String("isa")
                           || formFactor == QLatin1String("internal"));
    return device;
}

QList<OutputDevice> outputs()
{
    QList<OutputDevice> devices;
    for (const auto &sink : AudioDeviceList::sinks()) {
        // A nameless sink would have an empty id, which prepare() could not tell from another.
        if (sink.name.isEmpty())
            continue;
        devices.append(entry(sink.index, sink.name, sink.description, sink.isRaop, sink.bus, sink.formFactor));
    }
    return devices;
}

std::optional<quint32> defaultOutputID()
{
    const auto name = AudioDeviceList::defaultSinkName();
    if (!name)
        return std::nullopt;
    for (const auto &sink : AudioDeviceList::sinks()) {
        if (sink.name == *name && sink.index != AudioDeviceList::invalidIndex)
            return sink.index;
    }
    return std::nullopt;
}

std::optional<QString> string(quint32 deviceID, Property property)
{
    for (const auto &sink : AudioDeviceList::sinks()) {
        if (sink.index != deviceID)
            continue;
        // Falls back as entry() does; any property but the name yields the id.
        const QString &value = property == Property::name ? (sink.description.isEmpty() ? sink.name : sink.description) : sink.name;
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    return std::nullopt;
}

// Needs the application object to exist, or the watcher gets no parent to delete it.
void observe(std::function<void()> handler)
{
    // Lives as long as the application object.
    new AudioDeviceWatcher(std::move(handler), QCoreApplication::instance());
}

// Matches by id and ignores the passed deviceID: if it holds 3 and the sink now has 7, the result
// is 7.
std::optional<quint32> prepare(const OutputDevice &device)
{
    for (const auto &current : outputs()) {
        if (current.id == device.id)
            return current.deviceID;
    }
    return std::nullopt;
}

} // namespace AudioDevices
