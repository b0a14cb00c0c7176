#pragma once

// Makes a window a desktop widget on X11: a normal window the window manager can move, kept below
// other windows, shown on every workspace and left out of task bars and pagers. Elsewhere
// (Wayland) the window stays a plain small window, as the compositor decides.

class QWindow;

struct DesktopWidgetWindow {
    // Call before the window is first shown (and again at any time). False where the desktop is
    // not X11.
    static bool apply(QWindow *window);
};
