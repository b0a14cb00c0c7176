/*
 * Talks to an X server over one xcb connection, opened by the constructor and closed by the
 * destructor. If connecting fails, m_connection stays null and the public calls answer with an
 * empty value or an error. The private helpers atom(), atomName(), property() and isViewable() use
 * the connection unchecked, so their callers must test it first. Queries wait for their reply, and
 * a missing reply reads as nothing found. grabKey(), close() and iconify() send checked requests
 * and turn the server's refusal into a PeerError.
 */
#include "Support/XClient.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb's replies and errors are malloc'ed.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of what xcb returned, null included: unique_ptr does not call free for null, so
// the result can be tested like the raw pointer.
template <typename T>
Reply<T> owned(T *reply)
{
    return Reply<T>(reply, &std::free);
}

} // namespace

XClient::XClient()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns an object even when it fails, so the error has to be asked for, and
    // the object still has to be disconnected to free it.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // screenNumber comes from DISPLAY: ":5.1" gives 1, so the iterator moves on once. If the
    // server has fewer screens, rem reaches 0 and there is no root window to use.
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
}

XClient::~XClient()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::uint32_t XClient::atom(const char *name)
{
    // The 0 turns only_if_exists off, so the server creates an atom for a name it does not know
    // yet. XCB_ATOM_NONE therefore means that the request failed, not that the name is new.
    auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
}

QString XClient::atomName(std::uint32_t atom)
{
    auto reply = owned(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    if (!reply)
        return {};
    // The name in the reply has no terminating null, so its length must be passed along.
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

QByteArray XClient::utf8Property(Window window, const char *name)
{
    return m_connection ? property(window, atom(name), atom("UTF8_STRING")) : QByteArray();
}

QByteArray XClient::property(Window window, std::uint32_t name, std::uint32_t type)
{
    // The length is counted in units of 4 bytes, so up to 4096 * 4 = 16384 bytes are read from the
    // start of the value.
    auto reply = owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 4096), nullptr));
    // Type NONE means the window lacks the property. If it exists with another type than the one
    // asked for, the server sends that type and no bytes, so the result is empty as well.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

std::uint8_t XClient::keycode(std::uint32_t keysym)
{
    if (!m_connection)
        return 0;
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // Both ends count: a range of 8 to 255 gives 248 keys, which fits the request's one-byte
    // count.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto reply = owned(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, std::uint8_t(count)), nullptr));
    if (!reply)
        return 0;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perKey = reply->keysyms_per_keycode;
    // The symbols lie in one flat array, perKey of them for each key. With 7 per key and a range
    // from 8, key 3 is keycode 11 and has entries 21 to 27. Going key by key returns the lowest
    // keycode that has the symbol in any column.
    for (int key = 0; key < count; ++key)
        for (int column = 0; column < perKey; ++column)
            if (symbols[key * perKey + column] == keysym)
                return std::uint8_t(setup->min_keycode + key);
    return 0;
}

Expected<void, PeerError> XClient::grabKey(std::uint8_t keycode, std::uint16_t modifiers)
{
    if (!m_connection)
        return peerFailure(QStringLiteral("no X connection"));
    // Checked, so that a refusal, as when another client already grabs this key with these
    // modifiers, is returned here and not left in the event queue. The async modes keep pointer
    // and keyboard events flowing while the key is held.
    const xcb_void_cookie_t cookie =
        xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (auto error = owned(xcb_request_check(m_connection, cookie)))
        return peerFailure(QStringLiteral("the X server refused the grab of key %1 (error %2)").arg(keycode).arg(error->error_code));
    return {};
}

bool XClient::isViewable(Window window)
{
    auto attributes = owned(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    // A mapped window with an unmapped ancestor is not viewable. A window that no longer exists
    // gives no reply and counts as not viewable too.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QString XClient::title(Window window)
{
    if (!m_connection)
        return {};
    const QByteArray name = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    // An empty _NET_WM_NAME is treated like a missing one and falls through to WM_NAME, which is
    // read only when its type is STRING, so Latin-1 fits.
    if (!name.isEmpty())
        return QString::fromUtf8(name);
    return QString::fromLatin1(property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

QStringList XClient::protocols(Window window)
{
    QStringList names;
    if (!m_connection)
        return names;
    const QByteArray value = property(window, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM);
    // The value is a packed run of 4-byte atoms. The bound passes over an incomplete one at the
    // end: 8 bytes give offsets 0 and 4, and so would 10.
    for (qsizetype offset = 0; offset + qsizetype(sizeof(std::uint32_t)) <= value.size(); offset += sizeof(std::uint32_t)) {
        std::uint32_t entry = 0;
        // Copied out, because the byte array's data is not promised to be aligned for a 32-bit
        // read.
        std::memcpy(&entry, value.constData() + offset, sizeof entry);
        names.append(atomName(entry));
    }
    return names;
}

QSize XClient::size(Window window)
{
    if (!m_connection)
        return {};
    auto geometry = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

QList<XClient::Window> XClient::shownWindows(const QString &title)
{
    QList<Window> found;
    if (!m_connection)
        return found;
    auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return found;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // The children come bottom to top.
    for (int index = xcb_query_tree_children_length(tree.get()) - 1; index >= 0; --index) {
        const Window window = children[index];
        if (!isViewable(window) || this->title(window) != title)
            continue;
        // A window destroyed since the checks above gives QSize(), which is -1 by -1, and so is
        // left out as well.
        const QSize shown = size(window);
        if (shown.width() > 1 && shown.height() > 1)
            found.append(window);
    }
    return found;
}

Expected<void, PeerError> XClient::close(Window window)
{
    if (!m_connection)
        return peerFailure(QStringLiteral("no connection to the X server"));
    if (!isViewable(window))
        return peerFailure(QStringLiteral("window 0x%1 is not shown").arg(window, 0, 16));
    // A window manager sends the message only to a window that asks for it.
    if (!protocols(window).contains(QStringLiteral("WM_DELETE_WINDOW")))
        return peerFailure(QStringLiteral("window 0x%1 does not take WM_DELETE_WINDOW").arg(window, 0, 16));

    // The message has the ICCCM form: type WM_PROTOCOLS, the protocol's atom in data32[0] and a
    // timestamp in data32[1]. Format 32 says that the data is read as 32-bit items; what is not
    // set stays zero.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // No event mask: the message goes to the client that made the window, as a window manager's does.
    const xcb_void_cookie_t sent = xcb_send_event_checked(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char *>(&event));
    // Answered only once the server has handled the request.
    if (auto error = owned(xcb_request_check(m_connection, sent)))
        return peerFailure(QStringLiteral("the X server refused the close of window 0x%1 (error %2)")
                               .arg(window, 0, 16)
                               .arg(error->error_code));
    // xcb_request_check() returns null on a broken connection too, so without this test a lost
    // message would pass for a delivered one.
    if (xcb_connection_has_error(m_connection))
        return peerFailure(QStringLiteral("the connection to the X server broke"));
    return {};
}

Expected<void, PeerError> XClient::iconify(Window window)
{
    if (!m_connection)
        return peerFailure(QStringLiteral("no connection to the X server"));
    if (!isViewable(window))
        return peerFailure(QStringLiteral("window 0x%1 is not shown").arg(window, 0, 16));
    // ICCCM: an iconic window is unmapped, and its WM_STATE (state, icon window) says IconicState (3).
    const std::uint32_t wmState = atom("WM_STATE");
    const std::uint32_t state[2] = {3, 0};
    const xcb_void_cookie_t unmapped = xcb_unmap_window_checked(m_connection, window);
    const xcb_void_cookie_t marked =
        xcb_change_property_checked(m_connection, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, state);
    // Both requests are already sent when the first answer is awaited, so a refusal of one does
    // not take back the other. The first error met is the one reported.
    for (const xcb_void_cookie_t cookie : {unmapped, marked})
        if (auto error = owned(xcb_request_check(m_connection, cookie)))
            return peerFailure(QStringLiteral("the X server refused to minimise window 0x%1 (error %2)")
                                   .arg(window, 0, 16)
                                   .arg(error->error_code));
    return {};
}
