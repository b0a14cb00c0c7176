#pragma once

// The desktop's own program for its notification settings, where the desktop has one we know:
// a fixed program name with fixed arguments, found on the search path and started directly
// (never through a shell), so nothing from outside can change what runs.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace SettingsProgram {

struct Command {
    // The program's full path as found, and its arguments.
    QString program;
    QStringList arguments;
    bool operator==(const Command &) const = default;
};

// The desktops' names as XDG_CURRENT_DESKTOP gives them ("GNOME", "KDE", "XFCE", …, compared
// without case), in order; `find` gives a program's full path on the search path, or an empty text.
// The first desktop of the list with a program found wins; a desktop we do not know, or a known
// one whose program is missing, gives none.
[[nodiscard]] std::optional<Command> forNotifications(const QStringList &desktops,
                                                      const std::function<QString(const QString &name)> &find);
// The same for this session: XDG_CURRENT_DESKTOP and the search path.
[[nodiscard]] std::optional<Command> forNotifications();

// Starts the program on its own (it outlives this one); false when it cannot be started.
bool start(const Command &command);

} // namespace SettingsProgram
