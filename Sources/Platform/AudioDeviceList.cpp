/*
 * Asks the PulseAudio server one question per call and copies the answer into Qt values. Both
 * queries open their own connection, lock it while they connect and wait, and give libpulse a
 * captureless callback that writes through its data pointer into a local variable. That local is
 * used only when the wait succeeds, so a timeout or an unreachable server gives the empty answer.
 */
#include "Platform/AudioDeviceList.h"

#include "Platform/PulseConnection.h"


#include <pulse/pulseaudio.h>

namespace {

QString property(const pa_proplist *properties, const char *key)
{
    const char *value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// One sign of three is enough, tried from driver to name to property keys. The matches are
// case-sensitive, and the name must begin with "raop": "raop_output.x" passes here, "my_raop" does
// not.
bool isRaopSink(const pa_sink_info &info)
{
    if (info.driver && QByteArray(info.driver).contains("raop"))
        return true;
    if (info.name && QByteArray(info.name).startsWith("raop"))
        return true;
    // PipeWire's RAOP sinks carry raop.* properties.
    void *state = nullptr;
    while (const char *key = pa_proplist_iterate(info.proplist, &state)) {
        if (QByteArray(key).startsWith("raop."))
            return true;
    }
    return false;
}

} // namespace

QList<AudioDeviceList::Sink> AudioDeviceList::sinks()
{
    PulseConnection connection(QStringLiteral("Velumora"), QStringLiteral("pulse-devices"));
    const PulseConnection::Locker locker(connection);
    QList<Sink> found;
    if (!connection.connect(queryTimeout))
        return found;
    // Runs once per sink with eol 0, then a last time with eol set and no sink. The strings belong
    // to libpulse and last only for the call, hence the copies.
    const auto collect = [](pa_context *, const pa_sink_info *info, int eol, void *data) {
        if (eol != 0 || !info)
            return;
        Sink sink;
        sink.index = info->index;
        sink.name = QString::fromUtf8(info->name);
        sink.description = QString::fromUtf8(info->description ? info->description : "");
        sink.driver = QString::fromUtf8(info->driver ? info->driver : "");
        sink.bus = property(info->proplist, PA_PROP_DEVICE_BUS);
        sink.formFactor = property(info->proplist, PA_PROP_DEVICE_FORM_FACTOR);
        sink.isRaop = isRaopSink(*info);
        static_cast<QList<Sink> *>(data)->append(sink);
    };
    // Filled apart from the result, so a list broken off halfway is not returned.
    QList<Sink> listed;
    if (connection.await(pa_context_get_sink_info_list(connection.context(), collect, &listed), queryTimeout))
        found = listed;
    return found;
}

std::optional<QString> AudioDeviceList::defaultSinkName()
{
    PulseConnection connection(QStringLiteral("Velumora"), QStringLiteral("pulse-devices"));
    const PulseConnection::Locker locker(connection);
    if (!connection.connect(queryTimeout))
        return std::nullopt;
    std::optional<QString> name;
    const auto read = [](pa_context *, const pa_server_info *info, void *data) {
        if (info && info->default_sink_name && *info->default_sink_name)
            *static_cast<std::optional<QString> *>(data) = QString::fromUtf8(info->default_sink_name);
    };
    if (!connection.await(pa_context_get_server_info(connection.context(), read, &name), queryTimeout))
        return std::nullopt;
    return name;
}

