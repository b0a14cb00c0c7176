/*
 * Talks to the notification server over D-Bus. Calls to the server are sent without waiting, and a
 * pending-call watcher passes the answer to `done`, with an error or timeout turned into false, an
 * empty list or 0. Only isAvailable() blocks, on the bus. The server's two signals and changes of
 * the name's owner reach the caller through onAction, onClosed and onAvailabilityChanged, which
 * may each be left unset.
 */
#include "Platform/DesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <utility>

namespace {

const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
// A server that takes longer than this is taken as gone; the program never waits on it.
constexpr int callTimeout = 5000;

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QString appName, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_appName(std::move(appName))
{
    const QString service = QLatin1String(serviceName);
    m_bus.connect(service, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(quint32, QString)));
    m_bus.connect(service, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(quint32, quint32)));
    // Fires when the name gains, changes or loses its owner. One server taking over from another
    // reports true again, so the caller may hear true twice in a row.
    m_watcher = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                if (onAvailabilityChanged)
                    onAvailabilityChanged(!newOwner.isEmpty());
            });
}

DesktopNotifications::~DesktopNotifications() = default;

bool DesktopNotifications::isAvailable() const
{
    // Without a connection there is no bus interface to ask, so the answer is false.
    QDBusConnectionInterface *bus = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!bus)
        return false;
    // A round trip to the bus that blocks the caller; readAvailability() is the way round that.
    const QDBusReply<bool> owned = bus->isServiceRegistered(QLatin1String(serviceName));
    return owned.isValid() && owned.value();
}

void DesktopNotifications::readAvailability(std::function<void(bool available)> done)
{
    if (!m_bus.isConnected()) {
        // Here `done` runs before the method returns, unlike the answer from the bus below, so
        // callers must cope with both orders.
        if (done)
            done(false);
        return;
    }
    // The question goes to the bus itself and not to the server, so asking does not start a server
    // that the bus could launch.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << QLatin1String(serviceName);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        // Deleted later and not at once, because this runs inside the watcher's own signal.
        watcher->deleteLater();
        const QDBusPendingReply<bool> reply = *watcher;
        if (done)
            done(reply.isValid() && reply.value());
    });
}

void DesktopNotifications::readCapabilities(std::function<void(const QStringList &capabilities)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(serviceName), objectPath, interfaceName, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        // An empty list can mean a failed call as well as a server that names no capabilities.
        if (done)
            done(reply.isValid() ? reply.value() : QStringList());
    });
}

void DesktopNotifications::notify(const Request &request, std::function<void(quint32 id)> done)
{
    // D-Bus matches the arguments by position and type, so the id must stay a quint32 and the
    // timeout an explicit qint32.
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(serviceName), objectPath, interfaceName, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's)
    call << m_appName << request.replacesId << QString() << request.summary << request.body << request.actions << request.hints << qint32(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusPendingReply<quint32> reply = *watcher;
        if (done)
            done(reply.isValid() ? reply.value() : 0);
    });
}

void DesktopNotifications::close(quint32 id)
{
    // notify() reports a failure as 0, so that result can be passed here and nothing is sent.
    if (id == 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(serviceName), objectPath, interfaceName, QStringLiteral("CloseNotification"));
    call << id;
    // Sent without waiting for a result; a notification that closes is reported through
    // notificationClosed().
    m_bus.call(call, QDBus::NoBlock);
}

void DesktopNotifications::actionInvoked(quint32 id, const QString &actionKey)
{
    if (onAction)
        onAction(id, actionKey);
}

void DesktopNotifications::notificationClosed(quint32 id, quint32 reason)
{
    // onClosed cannot tell an expired notification from one dismissed or withdrawn.
    Q_UNUSED(reason)
    if (onClosed)
        onClosed(id);
}
