#include "Platform/WidgetSignal.h"

#include "VelumoraCore/WidgetShared.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

constexpr char path[] = "/org/velumora/Velumora/Widget";
constexpr char interface[] = "org.velumora.Velumora.Widget";
constexpr char member[] = "Command";

} // namespace

WidgetSignal::WidgetSignal(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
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
    return bus.send(QDBusMessage::createSignal(QLatin1String(path), QLatin1String(interface), QLatin1String(member)));
}

bool WidgetSignal::programRunning(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(QLatin1String(WidgetShared::appID)).value();
}
