#include "Platform/WindowActivation.h"

#include "Platform/Internal/XcbAtom.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr char waylandVariable[] = "XDG_ACTIVATION_TOKEN";
constexpr char startupVariable[] = "DESKTOP_STARTUP_ID";

QString &lentToken()
{
    static QString token;
    return token;
}

// A startup-notification message to every client on the screen, in pieces of 20 bytes ending
// with a nul, from a window made only to name the message.
void broadcast(xcb_connection_t *connection, const xcb_screen_t *screen, const QByteArray &message)
{
    const xcb_atom_t begin = XcbAtom::named(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = XcbAtom::named(connection, "_NET_STARTUP_INFO");
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
        return;
    const xcb_window_t sender = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, screen->root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const QByteArray text = message + '\0';
    constexpr qsizetype piece = 20;
    for (qsizetype at = 0; at < text.size(); at += piece) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, text.constData() + at, size_t(std::min(piece, text.size() - at)));
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
    xcb_destroy_window(connection, sender);
}

// On X11 the window carries the launch's startup id, which the window manager reads (with the
// time of the launch in it) to let the window come forward, and the launch is declared done so
// the launcher's busy pointer ends.
void lendStartupId(QWindow *window, const QString &token)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t property = XcbAtom::named(connection, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = XcbAtom::named(connection, "UTF8_STRING");
    if (!screen || property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const QByteArray id = token.toLatin1();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), property, utf8, 8,
                        uint32_t(id.size()), id.constData());
    QByteArray quoted = id;
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    broadcast(connection, screen, "remove: ID=\"" + quoted + '"');
    xcb_flush(connection);
}

} // namespace

WindowActivation::Launch WindowActivation::launch()
{
    return {qEnvironmentVariable(waylandVariable), qEnvironmentVariable(startupVariable)};
}

QString WindowActivation::Launch::token() const
{
    // A launcher on a Wayland desktop may set both; a token left in the environment of an X11
    // session is no startup id.
    return QGuiApplication::platformName() == QLatin1String("wayland") ? activationToken : startupId;
}

WindowActivation::Lend::Lend(const QString &token)
{
    lentToken() = token;
}

WindowActivation::Lend::~Lend()
{
    lentToken().clear();
}

void WindowActivation::bringForward(QWindow *window)
{
    if (!window)
        return;
    const QString token = std::exchange(lentToken(), QString());
    const bool wayland = QGuiApplication::platformName() == QLatin1String("wayland");
    // Qt's Wayland shell hands the compositor the token it finds in the environment when the
    // window asks for the focus, and takes it away; where the compositor has no activation it is
    // left there, and goes, so that no later request and no child process gets a used one.
    if (wayland && !token.isEmpty())
        qputenv(waylandVariable, token.toLatin1());
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    if (!wayland && !token.isEmpty())
        lendStartupId(window, token);
    window->requestActivate();
    if (wayland && !token.isEmpty())
        qunsetenv(waylandVariable);
}
