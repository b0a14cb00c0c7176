/*
 * Plays the notification service on the bus it is given. start() exports this object's slots and
 * signals, so bus calls arrive as plain slot calls, while emitting a signal sends it out on the
 * bus. Notify and CloseNotification share the list of closed ids, which decides whether an id can
 * still be replaced.
 */
#include "Support/FakeNotificationServer.h"

#include <QDBusConnectionInterface>

#include <utility>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

FakeNotificationServer::FakeNotificationServer(QDBusConnection bus) : m_bus(std::move(bus)) {}

FakeNotificationServer::~FakeNotificationServer()
{
    if (m_bus.isConnected()) {
        m_bus.unregisterObject(objectPath);
        m_bus.unregisterService(serviceName);
    }
}

bool FakeNotificationServer::start()
{
    // The object goes up before the name, so a client that sees the name already finds the object
    // behind it.
    if (!m_bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return false;
    return m_bus.registerService(serviceName);
}

void FakeNotificationServer::invoke(quint32 id, const QString &actionKey)
{
    Q_EMIT ActionInvoked(id, actionKey);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return capabilities;
}

quint32 FakeNotificationServer::Notify(const QString &appName, quint32 replacesId, const QString &appIcon, const QString &summary,
                                       const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
{
    Q_UNUSED(appIcon)
    Q_UNUSED(expireTimeout)
    Notification notification{appName, replacesId, summary, body, actions, hints, 0};
    // A notification still on screen is replaced in place and keeps its id.
    const bool replaces = replacesId != 0 && replacesId <= m_lastId && !m_closed.contains(replacesId);
    // With ids 1 and 2 given and 1 closed, replacing 2 answers 2, while replacing 1, 7 or 0
    // answers 3.
    notification.id = replaces ? replacesId : ++m_lastId;
    m_received.append(notification);
    return notification.id;
}

void FakeNotificationServer::CloseNotification(quint32 id)
{
    // The id is noted even if it was never given out; a later Notify cannot replace it.
    m_closed.append(id);
    Q_EMIT NotificationClosed(id, 3);
}

QString FakeNotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Velumora tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("stand-in");
}
