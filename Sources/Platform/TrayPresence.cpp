/*
 * Answers whether tray icons can be shown from flags that bus signals keep current. The
 * constructor finds out whether the watcher runs and has a host, and from that settles, for the
 * object's life, whether isAvailable() reads the flags or asks Qt. In the first case
 * watcherChanged() and hostChanged() send the host question again without blocking, and answered()
 * stores the reply.
 */
#include "Platform/TrayPresence.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>
#include <QSystemTrayIcon>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

QDBusMessage hostQuestion()
{
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

} // namespace

TrayPresence &TrayPresence::instance()
{
    // The object is a child of the application and is deleted with it. The QPointer then turns
    // null, so a question under a later application makes a new object instead of using a dangling
    // pointer.
    static QPointer<TrayPresence> presence;
    if (!presence)
        presence = new TrayPresence;
    return *presence;
}

TrayPresence::TrayPresence() : QObject(QCoreApplication::instance())
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return;
    // The bus itself answers this, never the watcher.
    m_watcherRuns = bus.interface()->isServiceRegistered(watcherService).value();
    // The only blocking question, limited to 5000 ms and skipped when nobody owns the watcher's
    // name. If it fails, m_hostRegistered stays false.
    if (m_watcherRuns)
        answered(bus.call(hostQuestion(), QDBus::Block, 5000));
    // Qt's icon goes through the watcher for good when a host was there as the program started,
    // otherwise through the X server's tray alone, which Qt asks without the watcher.
    m_throughWatcher = m_watcherRuns && m_hostRegistered;
    if (!m_throughWatcher)
        return;
    auto *watcher = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) { watcherChanged(owner); });
    // Both signals lead to the same new question, since one host leaving does not mean that none
    // is left.
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(watcherService, watcherPath, watcherService, QLatin1String(signal), this, SLOT(hostChanged()));
}

bool TrayPresence::isAvailable() const
{
    if (!m_throughWatcher)
        return QSystemTrayIcon::isSystemTrayAvailable();
    return m_watcherRuns && m_hostRegistered;
}

void TrayPresence::watcherChanged(const QString &owner)
{
    // Until the new watcher answers, the last answer holds.
    m_watcherRuns = !owner.isEmpty();
    // Without an owner there is nobody to ask, and m_watcherRuns alone already makes isAvailable()
    // false.
    if (m_watcherRuns)
        hostChanged();
}

void TrayPresence::hostChanged()
{
    QDBusConnection::sessionBus().callWithCallback(hostQuestion(), this, SLOT(answered(QDBusMessage)));
}

void TrayPresence::answered(const QDBusMessage &reply)
{
    // An error reply changes nothing, so the last answer stands. Get wraps the property in a
    // variant, which has to be unpacked before toBool().
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_hostRegistered = reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}
