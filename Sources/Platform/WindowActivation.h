#pragma once

// Brings a window forward as far as the desktop lets a program: shown, raised and activated.
// Desktops keep a program from taking the focus on its own; the token of a launch (Wayland's
// xdg-activation token, X11's startup id) lets the window that answers that launch come forward.
// A later start hands its token to the running program, which lends it to the window it raises:
//
//     const WindowActivation::Lend lent(token); // for what runs while it lives
//     WindowActivation::bringForward(window);   // takes the token, once

#include <QString>

class QWindow;

class WindowActivation {
public:
    // The tokens this process was launched with. Read before the application object is made:
    // Qt's X11 connection takes the startup id out of the environment.
    struct Launch {
        QString activationToken; // XDG_ACTIVATION_TOKEN
        QString startupId;       // DESKTOP_STARTUP_ID
        // The one for the window system the application object runs on.
        [[nodiscard]] QString token() const;
    };
    [[nodiscard]] static Launch launch();

    // While one lives, the next window brought forward uses the token; a token nobody used goes
    // with it, as it answered that launch alone.
    class Lend {
    public:
        explicit Lend(const QString &token);
        ~Lend();
        Lend(const Lend &) = delete;
        Lend &operator=(const Lend &) = delete;
    };

    // Shows the window (out of the minimized state), raises it and asks for the focus, with the
    // token lent, if one is.
    static void bringForward(QWindow *window);
};
