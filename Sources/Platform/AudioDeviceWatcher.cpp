#include "Platform/AudioDeviceWatcher.h"

#include "Platform/PulseConnection.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <pulse/pulseaudio.h>

namespace {
constexpr std::chrono::milliseconds reconnectDelay{1000};
} // namespace

AudioDeviceWatcher::AudioDeviceWatcher(std::function<void()> handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_connection(std::make_unique<PulseConnection>(QStringLiteral("Velumora"), QStringLiteral("pulse-watch"))),
      m_alive(std::make_shared<bool>(true))
{
    const PulseConnection::Locker locker(*m_connection);
    m_connection->setFailureHandler([this] { m_connection->after(reconnectDelay, [this] { connectToServer(true); }); });
    connectToServer(false);
}

AudioDeviceWatcher::~AudioDeviceWatcher()
{
    *m_alive = false;
    m_connection.reset(); // joins the loop's thread: no callback runs after this
}

// With the loop's lock held (on its thread, or at construction).
void AudioDeviceWatcher::connectToServer(bool tell)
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
                auto *self = static_cast<AudioDeviceWatcher *>(data);
                const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
                // A sink's volume, mute or state changes are "change" events: the list is the same.
                if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind != PA_SUBSCRIPTION_EVENT_CHANGE)
                    self->changed();
                // The server changes for other reasons than its default sink too.
                else if (facility == PA_SUBSCRIPTION_EVENT_SERVER)
                    self->readDefault(true);
            },
            this);
        pa_operation *operation = pa_context_subscribe(
            context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr, nullptr);
        if (operation)
            pa_operation_unref(operation);
        readDefault(false);
        // After the server came back anything may have changed.
        if (tell)
            changed();
    });
    if (!started)
        m_connection->after(reconnectDelay, [this] { connectToServer(true); });
}

// On the loop's thread.
void AudioDeviceWatcher::readDefault(bool tellWhenChanged)
{
    // Two callbacks instead of an allocated request, which a lost context would leak.
    static constexpr auto noted = [](const pa_server_info *info, void *data, bool tell) {
        auto *self = static_cast<AudioDeviceWatcher *>(data);
        if (!info)
            return;
        const QByteArray name(info->default_sink_name ? info->default_sink_name : "");
        if (name == self->m_defaultSink)
            return;
        self->m_defaultSink = name;
        if (tell)
            self->changed();
    };
    static const pa_server_info_cb_t telling = [](pa_context *, const pa_server_info *info, void *data) {
        noted(info, data, true);
    };
    static const pa_server_info_cb_t quiet = [](pa_context *, const pa_server_info *info, void *data) {
        noted(info, data, false);
    };
    if (pa_operation *operation = pa_context_get_server_info(m_connection->context(), tellWhenChanged ? telling : quiet, this))
        pa_operation_unref(operation);
}

// On the loop's thread, or at construction.
void AudioDeviceWatcher::changed()
{
    if (m_telling)
        return;
    m_telling = true;
    m_connection->after(coalescing, [this] {
        m_telling = false;
        // Told on the main thread; dropped when the watcher is gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive = m_alive, handler = m_handler] {
                if (*alive && handler)
                    handler();
            },
            Qt::QueuedConnection);
    });
}
