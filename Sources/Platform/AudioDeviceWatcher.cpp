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
                const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER)
                    static_cast<AudioDeviceWatcher *>(data)->changed();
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

void AudioDeviceWatcher::changed()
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
