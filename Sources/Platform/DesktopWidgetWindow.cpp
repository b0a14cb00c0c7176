#include "Platform/DesktopWidgetWindow.h"

#include "Platform/Internal/XcbAtom.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <utility>
#include <cstring>

namespace {

// An EWMH request to the window manager about one of its windows.
void request(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
             const std::array<uint32_t, 5> &data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data32, data.data(), sizeof(event.data.data32));
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

bool DesktopWidgetWindow::apply(QWindow *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;

    // A normal window the window manager moves and stacks (a desktop-type window has no allowed
    // actions, and a click on the desktop raises the desktop's own window over it), kept below
    // every other window, on every workspace, in no task bar or pager. Written on the window
    // while it is not yet mapped, which the window manager reads when it takes the window, and
    // asked of the window manager too, as a mapped window's state is its to change.
    const xcb_atom_t type = XcbAtom::named(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normalType = XcbAtom::named(connection, "_NET_WM_WINDOW_TYPE_NORMAL");
    if (type != XCB_ATOM_NONE && normalType != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1, &normalType);

    constexpr uint32_t add = 1;
    const xcb_atom_t state = XcbAtom::named(connection, "_NET_WM_STATE");
    const std::array<const char *, 4> names{"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                                            "_NET_WM_STATE_SKIP_PAGER"};
    std::array<xcb_atom_t, 4> states{};
    for (std::size_t i = 0; i < names.size(); ++i)
        states[i] = XcbAtom::named(connection, names[i]);
    if (state != XCB_ATOM_NONE) {
        if (!window->isVisible())
            xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                                states.data());
        for (std::size_t i = 0; i < states.size(); i += 2)
            request(connection, screen->root, id, state, {add, states[i], states[i + 1], 1, 0});
    }
    const xcb_atom_t desktop = XcbAtom::named(connection, "_NET_WM_DESKTOP");
    constexpr uint32_t everyWorkspace = 0xFFFFFFFF;
    if (desktop != XCB_ATOM_NONE) {
        request(connection, screen->root, id, desktop, {everyWorkspace, 1, 0, 0, 0});
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &everyWorkspace);
    }
    xcb_flush(connection);
    return true;
}
