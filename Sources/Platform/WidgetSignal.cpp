/*
 * Carries a signal without arguments from one process to another over D-Bus, and tells whether the
 * program's name is owned there. What post() sends arrives in received() of a listening object,
 * which emits nudged().
 */
#include "Platform/WidgetSignal.h"

#include "VelumoraCore/WidgetShared.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

namespace {

// The constructor and post() must use the same three names, or the nudge does not arrive.
constexpr char path[] = "/org/velumora/Velumora/Widget";
constexpr char interface[] = "org.velumora.Velumora.Widget";
constexpr char member[] = "Command";

} // namespace

WidgetSignal::WidgetSignal(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    // The empty service name accepts the signal from any sender, so the sender needs no known
    // name.
    if (m_bus.isConnected())
        m_listening = m_bus.connect(QString(), QLatin1String(path), QLatin1String(interface), QLatin1String(member),
                                    this, SLOT(received()));
}

void WidgetSignal::received()
{
    Q_EMIT nudged();
}

bool WidgetSignal::post(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    // True means that the message was queued, not that anybody listens.
    return bus.send(QDBusMessage::createSignal(QLatin1String(path), QLatin1String(interface), QLatin1String(member)));
}

bool WidgetSignal::programRunning(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A failed call reads as false.
    return bus.interface()->isServiceRegistered(QLatin1String(WidgetShared::appID)).value();
}

void WidgetSignal::watchProgram(const QDBusConnection &bus, QObject *owner, std::function<void()> changed)
{
    if (!bus.isConnected() || !owner)
        return;
    // The watcher is the owner's child and the owner is the connection's context, so both end with
    // it. `changed` must not be empty, and it is not called for the state at the start;
    // programRunning() tells that.
    auto *watcher = new QDBusServiceWatcher(QLatin1String(WidgetShared::appID), bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, owner);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, owner, [changed = std::move(changed)] { changed(); });
}
