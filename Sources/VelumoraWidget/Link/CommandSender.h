#pragma once

// Delivers a widget button's command to the program. While the program runs, the command goes
// into the shared folder as a file of its own (Commands/ID.json, so a second tap never replaces the
// first), the snapshot is rewritten with the state the command should bring, so the widget shows
// it at once, and a nudge on the session bus tells the program to read the folder. When the
// program does not run, it is started with the address of what the widget showed (velumora://...),
// which it carries out on start.

#include "VelumoraCore/WidgetCommand.h"
#include "VelumoraCore/WidgetSnapshot.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

struct CommandSender {
    // What delivery uses of the desktop; tests set their own.
    struct Desktop {
        // The shared folder's container; empty when there is none.
        QString container;
        std::function<bool()> programRunning;
        std::function<bool()> announce;
        // Starts the program with the address as its one argument; an empty address starts it
        // with none.
        std::function<bool(const QUrl &address)> launch;
        // Calls the function whenever the program starts or ends, while the object lives.
        std::function<void(QObject *owner, std::function<void()> changed)> watchProgram = {};
    };
    enum class Delivery { announced, launched, undelivered };

    // The user's session bus and data folder, and the program installed beside the widget.
    [[nodiscard]] static Desktop standard();

    // `shown` is the snapshot the tapped button was drawn from; it decides what a start asks for.
    static Delivery send(const WidgetCommand &command, const Desktop &desktop,
                         const std::optional<WidgetSnapshot> &shown = std::nullopt);

    // What a start of the program for the command asks it to do, given what the widget showed: a
    // play/pause tap over a shown station that is not on air plays that station (a fresh program
    // would otherwise play a station of its own choosing); over one on air it only starts the
    // program (its toggle would start playback, the opposite of the Pause shown). Empty: start only.
    [[nodiscard]] static QUrl startAddress(const WidgetCommand &command, const std::optional<WidgetSnapshot> &shown);

    // Rewrites the folder's snapshot with what the command should bring: toggle pauses what is
    // active and starts what is not; play of a listed station connects to it. Stepping is not
    // foreseen. False when the snapshot is left as it was.
    static bool expect(const WidgetCommand &command, const QString &folder);
};
