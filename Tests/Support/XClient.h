#pragma once

// A test's own connection to the X server, to find a program's shown windows and close them as a
// window manager does when the close button is pressed (a WM_DELETE_WINDOW message), and to hold a
// key as another program does.
//
// Every request that must reach the server is answered before the call returns. A client that
// sends a request and disconnects right away loses it whenever the server sees the hang-up
// before it has read the request (it then drops the client unread), so a close sent that way
// reaches the program only now and then, and hardly ever on a busy machine.
//
// Without a window manager, as on the tests' own Xvfb, a program's top-level windows are the
// root window's children.

#include "Support/PeerError.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

struct xcb_connection_t;

class XClient {
public:
    using Window = std::uint32_t;

    // Connects to $DISPLAY; isConnected() says whether that worked.
    XClient();
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    [[nodiscard]] bool isConnected() const { return m_connection != nullptr; }

    // The shown (mapped and viewable) top-level windows titled exactly `title`, topmost first;
    // windows of a pixel or less a side (helper windows Qt names after the program) are left out.
    [[nodiscard]] QList<Window> shownWindows(const QString &title);
    [[nodiscard]] QSize size(Window window);
    // The window's title: _NET_WM_NAME, else WM_NAME.
    [[nodiscard]] QString title(Window window);
    // The window protocols it takes (WM_PROTOCOLS), by name.
    [[nodiscard]] QStringList protocols(Window window);

    // Asks a shown window that takes WM_DELETE_WINDOW to close, and returns once the server has
    // handed the message to the window's client.
    Expected<void, PeerError> close(Window window);
    // Minimises a shown window as a window manager does: unmaps it and marks it iconic (WM_STATE),
    // and returns once the server has done both.
    Expected<void, PeerError> iconify(Window window);
    // The first key of the current keyboard map that makes this key symbol; 0 when none does.
    [[nodiscard]] std::uint8_t keycode(std::uint32_t keysym);
    // Holds the key with exactly these modifiers (X modifier bits) by a passive grab on the root
    // window, as another program's global key does: the key itself, whatever symbol a later
    // keyboard map gives it. Kept until this client goes.
    Expected<void, PeerError> grabKey(std::uint8_t keycode, std::uint16_t modifiers);
    // Whether the window is mapped and viewable: false for one minimised or hidden.
    [[nodiscard]] bool isShown(Window window) { return m_connection && isViewable(window); }
    // A UTF8_STRING property of the window by name ("_NET_STARTUP_ID"); empty when it has none.
    [[nodiscard]] QByteArray utf8Property(Window window, const char *name);

private:
    [[nodiscard]] std::uint32_t atom(const char *name);
    [[nodiscard]] QString atomName(std::uint32_t atom);
    [[nodiscard]] QByteArray property(Window window, std::uint32_t name, std::uint32_t type);
    [[nodiscard]] bool isViewable(Window window);

    xcb_connection_t *m_connection = nullptr;
    Window m_root = 0;
};
