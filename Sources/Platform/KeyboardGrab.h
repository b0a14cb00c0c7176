#pragma once

// The whole keyboard for one window while this is held: on X11 an active keyboard grab, so the
// server sends every key to the window, a combination another client holds by a passive key grab
// included. Let go of when this goes. Where the window system has no such thing (Wayland), or the
// server refuses (another client holds the keyboard), nothing is held.

class QWindow;

struct xcb_connection_t;

class KeyboardGrab {
public:
    explicit KeyboardGrab(QWindow *window);
    ~KeyboardGrab();
    KeyboardGrab(const KeyboardGrab &) = delete;
    KeyboardGrab &operator=(const KeyboardGrab &) = delete;

    [[nodiscard]] bool isHeld() const { return m_connection != nullptr; }

private:
    xcb_connection_t *m_connection = nullptr;
};
