/*
 * Serves desktop settings over D-Bus from a map that the test fills. start() claims the bus name
 * and exports the slots, after which Read() answers clients from the map. set() only stores a
 * value, while change() stores it and then broadcasts it.
 */
#include "Support/FakeDesktopPortal.h"

namespace {

constexpr char service[] = "org.freedesktop.portal.Desktop";
constexpr char path[] = "/org/freedesktop/portal/desktop";
constexpr char interface[] = "org.freedesktop.portal.Settings";

} // namespace

FakeDesktopPortal::FakeDesktopPortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

bool FakeDesktopPortal::start()
{
    return m_bus.registerService(QLatin1String(service)) &&
           m_bus.registerObject(QLatin1String(path), this, QDBusConnection::ExportAllSlots);
}

void FakeDesktopPortal::set(const QString &group, const QString &key, const QVariant &value)
{
    // Both parts form one key, such as "org.freedesktop.appearance/color-scheme"; Read() must join
    // them the same way.
    m_values[group + u'/' + key] = value;
}

void FakeDesktopPortal::change(const QString &group, const QString &key, const QVariant &value)
{
    set(group, key, value);
    QDBusMessage signal =
        QDBusMessage::createSignal(QLatin1String(path), QLatin1String(interface), QStringLiteral("SettingChanged"));
    // The explicit QDBusVariant makes the third argument a D-Bus variant; a bare uint would go out
    // as a uint and change the signal's signature.
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    m_bus.send(signal);
}

QDBusVariant FakeDesktopPortal::Read(const QString &group, const QString &key, const QDBusMessage &message)
{
    const auto found = m_values.find(group + u'/' + key);
    if (found == m_values.end()) {
        m_bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                            QStringLiteral("Requested setting not found")));
        return {};
    }
    // With the flag on, a client has to unwrap twice to reach the value, with it off once.
    if (doubleWrapped)
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
    return QDBusVariant(*found);
}
