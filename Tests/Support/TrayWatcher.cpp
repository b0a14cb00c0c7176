#include "Support/TrayWatcher.h"

bool TrayWatcher::serveOn(QDBusConnection &connection)
{
    return connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                     QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots)
        && connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}
