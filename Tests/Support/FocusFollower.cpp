/*
 * Listens for focus changes on the accessibility bus and remembers the sender and path of the
 * object that reported the focus last. start() subscribes and registers the event; after that
 * stateChanged() updates the place and the count as signals arrive, which needs a running event
 * loop. focused() looks the object up only when asked.
 */
#include "Support/FocusFollower.h"

#include <QDBusConnection>
#include <QStringList>

Expected<void, PeerError> FocusFollower::start()
{
    QDBusConnection bus = m_bus.connection();
    if (!bus.isConnected())
        return peerFailure(QStringLiteral("the accessibility bus is not started"));
    // The empty service and path match any sender and object. Subscribing before the registration
    // means that no event it causes is missed.
    if (!bus.connect({}, {}, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage))))
        return peerFailure(QStringLiteral("cannot listen for state changes: %1").arg(bus.lastError().message()));
    // The name as the registry passes it on to the toolkits.
    QDBusMessage registration = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                                                               QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    registration << QStringLiteral("Object:StateChanged:Focused") << QStringList() << QString();
    const QDBusMessage reply = bus.call(registration, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return peerFailure(QStringLiteral("the registry refuses the focus events: %1").arg(reply.errorMessage()));
    return {};
}

std::optional<AccessibilityBus::Node> FocusFollower::focused() const
{
    if (m_path.isEmpty())
        return std::nullopt;
    return m_bus.node(m_service, m_path);
}

void FocusFollower::stateChanged(const QDBusMessage &message)
{
    // (s detail, i detail1, i detail2, v data, …): "focused", 1 when it took the focus.
    const QVariantList arguments = message.arguments();
    // Drops other states and the 0 sent by the object that loses the focus, so one move from A to
    // B counts once.
    if (arguments.size() < 2 || arguments.at(0).toString() != QStringLiteral("focused") || arguments.at(1).toInt() != 1)
        return;
    m_service = message.service();
    m_path = message.path();
    ++m_moves;
}
