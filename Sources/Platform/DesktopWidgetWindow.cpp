#include "Platform/DesktopWidgetWindow.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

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

    // The desktop's own layer where the window manager knows it.
    const xcb_atom_t type = atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktopType = atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    if (type != XCB_ATOM_NONE && desktopType != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1, &desktopType);

    // Below every window, on every workspace, in no task bar or pager: asked of the window
    // manager, as a mapped window's state is its to change.
    constexpr uint32_t add = 1;
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const std::array<std::pair<const char *, const char *>, 2> pairs{
        {{"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY"}, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}}};
    if (state != XCB_ATOM_NONE)
        for (const auto &[first, second] : pairs)
            request(connection, screen->root, id, state, {add, atom(connection, first), atom(connection, second), 1, 0});
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    constexpr uint32_t everyWorkspace = 0xFFFFFFFF;
    if (desktop != XCB_ATOM_NONE) {
        request(connection, screen->root, id, desktop, {everyWorkspace, 1, 0, 0, 0});
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &everyWorkspace);
    }
    xcb_flush(connection);
    return true;
}
