#include "Platform/AudioDeviceList.h"

#include "Platform/PulseConnection.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <pulse/pulseaudio.h>

namespace {

constexpr std::chrono::milliseconds reconnectDelay{1000};

QString property(const pa_proplist *properties, const char *key)
{
    const char *value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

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
    PulseConnection connection(QStringLiteral("Velumora"));
    const PulseConnection::Locker locker(connection);
    QList<Sink> found;
    if (!connection.connect(queryTimeout))
        return found;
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
    QList<Sink> listed;
    if (connection.await(pa_context_get_sink_info_list(connection.context(), collect, &listed), queryTimeout))
        found = listed;
    return found;
}

std::optional<QString> AudioDeviceList::defaultSinkName()
{
    PulseConnection connection(QStringLiteral("Velumora"));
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

AudioDeviceList::Watcher::Watcher(std::function<void()> handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_connection(std::make_unique<PulseConnection>(QStringLiteral("Velumora"))),
      m_alive(std::make_shared<bool>(true))
{
    const PulseConnection::Locker locker(*m_connection);
    m_connection->setFailureHandler([this] { m_connection->after(reconnectDelay, [this] { connectToServer(true); }); });
    connectToServer(false);
}

AudioDeviceList::Watcher::~Watcher()
{
    *m_alive = false;
    m_connection.reset(); // joins the loop's thread: no callback runs after this
}

// With the loop's lock held (on its thread, or at construction).
void AudioDeviceList::Watcher::connectToServer(bool tell)
{
    const bool started = m_connection->startConnecting([this, tell](bool ready) {
        if (!ready) {
            m_connection->after(reconnectDelay, [this] { connectToServer(true); });
            return;
        }
        pa_context *context = m_connection->context();
        pa_context_set_subscribe_callback(
            context,
            [](pa_context *, pa_subscription_event_type_t type, uint32_t, void *data) {
                const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER)
                    static_cast<Watcher *>(data)->changed();
            },
            this);
        pa_operation *operation = pa_context_subscribe(
            context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr, nullptr);
        if (operation)
            pa_operation_unref(operation);
        // After the server came back anything may have changed.
        if (tell)
            changed();
    });
    if (!started)
        m_connection->after(reconnectDelay, [this] { connectToServer(true); });
}

void AudioDeviceList::Watcher::changed()
{
    // Told on the main thread; dropped when the watcher is gone by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive = m_alive, handler = m_handler] {
            if (*alive && handler)
                handler();
        },
        Qt::QueuedConnection);
}
