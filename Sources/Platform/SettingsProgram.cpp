/*
 * Picks a desktop's notification settings program from a fixed table and launches it detached.
 * Desktop names are taken in the caller's order, and for each one the matching rows are tried from
 * top to bottom until the lookup yields a path, which is paired with that row's arguments. The
 * session variant feeds the same search from the environment and the search path.
 */
#include "Platform/SettingsProgram.h"

#include <QProcess>
#include <QStandardPaths>

namespace SettingsProgram {

namespace {

struct Known {
    const char *desktop;
    const char *program;
    QStringList arguments;
};

// Each desktop's notification settings, in the order to try them.
const QList<Known> &known()
{
    // Rows that share a desktop are fallbacks, so their order matters: for KDE, systemsettings5 is
    // looked up only when systemsettings is not found.
    static const QList<Known> table{
        {"GNOME", "gnome-control-center", {QStringLiteral("notifications")}},
        {"Unity", "gnome-control-center", {QStringLiteral("notifications")}},
        {"Budgie", "budgie-control-center", {QStringLiteral("notifications")}},
        {"Budgie", "gnome-control-center", {QStringLiteral("notifications")}},
        {"KDE", "systemsettings", {QStringLiteral("kcm_notifications")}},
        {"KDE", "systemsettings5", {QStringLiteral("kcm_notifications")}},
        {"XFCE", "xfce4-notifyd-config", {}},
        {"X-Cinnamon", "cinnamon-settings", {QStringLiteral("notifications")}},
        {"MATE", "mate-notification-properties", {}},
        {"LXQt", "lxqt-config-notificationd", {}},
    };
    return table;
}

} // namespace

std::optional<Command> forNotifications(const QStringList &desktops, const std::function<QString(const QString &name)> &find)
{
    for (const QString &desktop : desktops) {
        for (const Known &entry : known()) {
            if (desktop.trimmed().compare(QLatin1String(entry.desktop), Qt::CaseInsensitive) != 0)
                continue;
            // Without a lookup function the path stays empty, so the search ends with no command
            // instead of throwing.
            const QString path = find ? find(QLatin1String(entry.program)) : QString();
            if (!path.isEmpty())
                return Command{path, entry.arguments};
        }
    }
    return std::nullopt;
}

std::optional<Command> forNotifications()
{
    // With "ubuntu:GNOME", "ubuntu" matches no row and GNOME is tried next; an unset variable
    // gives an empty list and so no command.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return forNotifications(desktops, [](const QString &name) { return QStandardPaths::findExecutable(name); });
}

bool start(const Command &command)
{
    return QProcess::startDetached(command.program, command.arguments);
}

} // namespace SettingsProgram
