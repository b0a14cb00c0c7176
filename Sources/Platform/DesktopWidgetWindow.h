#pragma once

// Makes a window a desktop widget on X11: kept below other windows, shown on every workspace and
// left out of task bars and window switchers. Elsewhere (Wayland) the window stays a plain small
// window, as the compositor decides.

class QWindow;

struct DesktopWidgetWindow {
    // Call once the window is shown. False where the desktop is not X11.
    static bool apply(QWindow *window);
};
