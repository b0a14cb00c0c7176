// Which program opens the desktop's notification settings: the session's desktops in order, each
// with the programs it may have, only those found on the search path.
#include "Platform/SettingsProgram.h"
#include "Support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Each row gives the desktops of the session and the programs installed, and expects the path and
// arguments to run, or nothing. Desktops are tried in order: with KDE and GNOME named but only
// gnome-control-center installed, the KDE programs are not found and GNOME's answer is taken. When
// none of the named desktops is served, a program of another desktop is no substitute.
TEST(SettingsProgram, TheFirstDesktopWithAProgramFoundWins)
{
    using Command = SettingsProgram::Command;
    const struct {
        const char *what;
        QStringList desktops;
        QStringList installed;
        std::optional<Command> expected;
    } cases[] = {
        {"GNOME", {"GNOME"}, {"gnome-control-center"}, Command{"/usr/bin/gnome-control-center", {"notifications"}}},
        {"Ubuntu's desktop list", {"ubuntu", "GNOME"}, {"gnome-control-center"}, Command{"/usr/bin/gnome-control-center", {"notifications"}}},
        {"names in any case", {"kde"}, {"systemsettings"}, Command{"/usr/bin/systemsettings", {"kcm_notifications"}}},
        {"an older Plasma", {"KDE"}, {"systemsettings5"}, Command{"/usr/bin/systemsettings5", {"kcm_notifications"}}},
        {"Xfce", {"XFCE"}, {"xfce4-notifyd-config"}, Command{"/usr/bin/xfce4-notifyd-config", {}}},
        {"Cinnamon", {"X-Cinnamon"}, {"cinnamon-settings"}, Command{"/usr/bin/cinnamon-settings", {"notifications"}}},
        {"MATE", {"MATE"}, {"mate-notification-properties"}, Command{"/usr/bin/mate-notification-properties", {}}},
        {"a desktop whose program is missing", {"GNOME"}, {"systemsettings"}, std::nullopt},
        {"another desktop's program is not taken", {"sway"}, {"gnome-control-center", "systemsettings"}, std::nullopt},
        {"no desktop named", {}, {"gnome-control-center"}, std::nullopt},
        {"the first desktop named decides", {"KDE", "GNOME"}, {"gnome-control-center", "systemsettings"},
         Command{"/usr/bin/systemsettings", {"kcm_notifications"}}},
        {"a later desktop when the first has none", {"KDE", "GNOME"}, {"gnome-control-center"},
         Command{"/usr/bin/gnome-control-center", {"notifications"}}},
    };
    for (const auto &c : cases) {
        // A set made from the row takes the place of the search path, so the programs of the
        // machine running the tests play no part.
        const QSet<QString> installed(c.installed.cbegin(), c.installed.cend());
        // An empty text from the lookup means the program is not found; otherwise the name comes
        // back with its whole path, as in /usr/bin/systemsettings.
        const auto found = SettingsProgram::forNotifications(
            c.desktops, [&](const QString &name) { return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString(); });
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

} // namespace
