#include "Platform/KeyboardGrab.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

KeyboardGrab::KeyboardGrab(QWindow *window)
{
    // Only Qt's own X11 platform has windows on an X connection (the offscreen one may answer
    // for X11 all the same, with no connection).
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb") || !window || !window->isVisible())
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // Every key to this window, whichever of the program's windows has the focus.
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(
        connection,
        xcb_grab_keyboard(connection, 0, xcb_window_t(window->winId()), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
        m_connection = connection;
    std::free(reply);
}

KeyboardGrab::~KeyboardGrab()
{
    if (!m_connection)
        return;
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    // Answered before this returns, so that another client's grab sees the keys at once.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}
