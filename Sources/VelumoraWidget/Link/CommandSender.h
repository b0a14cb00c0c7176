#pragma once

// Delivers a widget button's command to the program. While the program runs, the command goes
// into the shared folder as a file of its own (Commands/ID.json, so a second tap never replaces the
// first), the snapshot is rewritten with the state the command should bring, so the widget shows
// it at once, and a nudge on the session bus tells the program to read the folder. When the
// program does not run, it is started with the command's own address (velumora://...), which it
// carries out on start.

#include "VelumoraCore/WidgetCommand.h"

#include <QString>
#include <QUrl>

#include <functional>

struct CommandSender {
    // What delivery uses of the desktop; tests set their own.
    struct Desktop {
        // The shared folder's container; empty when there is none.
        QString container;
        std::function<bool()> programRunning;
        std::function<bool()> announce;
        // Starts the program with the address as its one argument.
        std::function<bool(const QUrl &address)> launch;
    };
    enum class Delivery { announced, launched, undelivered };

    // The user's session bus and data folder, and the program installed beside the widget.
    [[nodiscard]] static Desktop standard();

    static Delivery send(const WidgetCommand &command, const Desktop &desktop);

    // Rewrites the folder's snapshot with what the command should bring: toggle pauses what is
    // active and starts what is not; play of a listed station connects to it. Stepping is not
    // foreseen. False when the snapshot is left as it was.
    static bool expect(const WidgetCommand &command, const QString &folder);
};
