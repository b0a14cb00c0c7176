/*
 * Plays the desktop's side of the tray protocol over D-Bus. Icons register through an exported
 * slot that appends to m_items; the first entry is later split into a service and a path, which
 * clickFirst() uses to address its call.
 */
#include "Support/TrayWatcher.h"

bool TrayWatcher::serveOn(QDBusConnection &connection)
{
    // The object goes up before the name is claimed, so a client that sees the name appear finds
    // the object already there.
    return connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                     QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots)
        && connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

QString TrayWatcher::firstService() const
{
    const QString item = m_items.value(0);
    // Without a slash the index is -1, and left() then returns the whole string: ":1.5/Item" and
    // ":1.5" both give ":1.5".
    return item.left(item.indexOf(QLatin1Char('/')));
}

QString TrayWatcher::firstPath() const
{
    const QString item = m_items.value(0);
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("/StatusNotifierItem") : item.mid(slash);
}

QDBusMessage TrayWatcher::clickFirst(QDBusConnection &host, int timeoutMs) const
{
    QDBusMessage click = QDBusMessage::createMethodCall(firstService(), firstPath(), QStringLiteral("org.kde.StatusNotifierItem"),
                                                        QStringLiteral("Activate"));
    click << 10 << 10;
    return host.call(click, QDBus::Block, timeoutMs);
}

void TrayWatcher::setHostRegistered(QDBusConnection &connection, bool registered)
{
    m_hostRegistered = registered;
    connection.send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("org.kde.StatusNotifierWatcher"),
                                               registered ? QStringLiteral("StatusNotifierHostRegistered")
                                                          : QStringLiteral("StatusNotifierHostUnregistered")));
}
