// The test X client on a private Xvfb: which windows it finds by title, and that every close it
// sends reaches the window's client, even from a connection that ends right after it.

#include "Support/PeerTools.h"
#include "Support/XClient.h"
#include "Support/XvfbDisplay.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace {

// Windows of a client of their own, as a program has them, and the client messages they get.
class OwnWindows {
public:
    // On failure m_screen stays null, which isConnected() reports. The connection object is kept
    // even then, so the destructor can disconnect it in both cases.
    OwnWindows() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
    // Disconnecting also makes the server destroy the windows this client created.
    ~OwnWindows() { xcb_disconnect(m_connection); }
    OwnWindows(const OwnWindows &) = delete;
    OwnWindows &operator=(const OwnWindows &) = delete;

    [[nodiscard]] bool isConnected() const { return m_screen != nullptr; }

    // The defaults describe an ordinary shown window that can be closed, so a test names only what
    // differs. An empty name leaves its property unset.
    struct Spec {
        QByteArray name{};         // WM_NAME, Latin-1
        QByteArray netName{};      // _NET_WM_NAME, UTF-8
        QSize size{400, 300};
        bool mapped = true;
        bool takesDelete = true;   // WM_PROTOCOLS lists WM_DELETE_WINDOW
    };

    // The requests are only queued and go out unchecked. The reply awaited at the end proves that
    // the server has handled them, since it takes one client's requests in order; without that
    // wait, another connection could look before the window exists.
    xcb_window_t make(const Spec &spec)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_screen->root, 0, 0, std::uint16_t(spec.size.width()),
                          std::uint16_t(spec.size.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0,
                          nullptr);
        // Format 8 makes the length a count of bytes, so the encoded size is passed and not the
        // number of characters.
        if (!spec.name.isEmpty())
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                std::uint32_t(spec.name.size()), spec.name.constData());
        if (!spec.netName.isEmpty())
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                                std::uint32_t(spec.netName.size()), spec.netName.constData());
        if (spec.takesDelete) {
            const xcb_atom_t protocols[] = {atom("WM_DELETE_WINDOW")};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                                protocols);
        }
        if (spec.mapped)
            xcb_map_window(m_connection, window);
        // Made, named and shown before anyone looks.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return window;
    }

    void raise(xcb_window_t window)
    {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // Waits for a reply, as make() does, so that the new stacking order holds before another
        // connection asks for it.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // Reads what has come until `count` closes have arrived or `timeoutMs` has passed; the
    // closes (WM_DELETE_WINDOW messages) per window.
    int waitForCloses(xcb_window_t window, int count, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (true) {
            // Empties xcb's own queue before poll() is called. Events already read from the socket
            // no longer make it readable, so polling first could wait while messages are at hand.
            // The atom() calls below wait for replies and may queue more events, which this loop
            // also picks up.
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                // The top bit marks an event made by a send request, as these closes are. Without
                // the mask, a client message, type 33, would read as 161 and be missed.
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
                    // A close meant for another window is read and dropped, not kept for a later
                    // call.
                    if (message->type == atom("WM_PROTOCOLS") && message->data.data32[0] == atom("WM_DELETE_WINDOW")
                        && message->window == window)
                        ++m_closes;
                }
                std::free(event);
            }
            // Worked out after the queue is drained, so even a timeout of 0 reads what is there.
            // With a timeout of 200 and 150 ms gone, poll() may wait 50 ms more.
            const qint64 left = timeoutMs - clock.elapsed();
            if (m_closes >= count || left <= 0 || xcb_connection_has_error(m_connection))
                break;
            ::poll(&socket, 1, int(left));
        }
        // The count starts again at zero for the next call, so closes already reported are not
        // counted twice.
        const int seen = m_closes;
        m_closes = 0;
        return seen;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name),
                                            nullptr);
        // A failed lookup gives XCB_ATOM_NONE. free() accepts null, so both outcomes share the
        // same clean-up.
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    xcb_connection_t *m_connection;
    // Points into the setup data owned by m_connection, so it must not be used after the
    // disconnect.
    xcb_screen_t *m_screen = nullptr;
    int m_closes = 0;
};

class XClientPeer : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(XvfbDisplay::programs());
        // This comes before any connection is made: start() points DISPLAY at the new server, and
        // both OwnWindows and XClient connect to whatever DISPLAY names.
        auto started = display.start(QSize(1920, 1200));
        ASSERT_TRUE(started) << started.error();
        own = std::make_unique<OwnWindows>();
        ASSERT_TRUE(own->isConnected());
    }

    // Declared before `own` so that it is destroyed after it: the windows' connection ends while
    // the server still runs.
    XvfbDisplay display;
    std::unique_ptr<OwnWindows> own;
};

TEST_F(XClientPeer, EveryCloseReachesTheWindowEvenFromAClientThatEndsRightAfter)
{
    const xcb_window_t window = own->make({.name = "Velumora"});
    constexpr int rounds = 200;
    // Each round has its own XClient, which disconnects at the end of the body, right after
    // close() returns. The window's client reads nothing until the last round is over, so the 200
    // messages have to wait for it and outlive their senders.
    for (int round = 0; round < rounds; ++round) {
        XClient sender;
        ASSERT_TRUE(sender.isConnected());
        const auto closed = sender.close(window);
        ASSERT_TRUE(closed) << closed.error();
    }
    // Ends as soon as the 200th close is read; the 10 seconds are only the limit when some are
    // missing.
    EXPECT_EQ(own->waitForCloses(window, rounds, 10000), rounds) << "closes lost on the way";
}

TEST_F(XClientPeer, FindsOnlyShownWindowsOfExactlyThatTitleTopmostFirst)
{
    const xcb_window_t main = own->make({.name = "Velumora", .size = {1180, 780}});
    own->make({.name = "Velumora", .size = {1, 1}});                  // a helper window Qt names after the program
    own->make({.name = "Velumora", .mapped = false});                 // made, never shown
    own->make({.name = "Velumora Settings"});                         // a longer title
    const xcb_window_t log = own->make({.netName = "Журнал подій", .size = {720, 440}}); // only the UTF-8 name

    XClient client;
    ASSERT_TRUE(client.isConnected());
    // Three windows have exactly this title. The unmapped one fails isViewable() and the 1 by 1
    // one fails the size test, which leaves main.
    EXPECT_EQ(client.shownWindows(QStringLiteral("Velumora")), QList<XClient::Window>{main});
    EXPECT_EQ(client.shownWindows(QStringLiteral("Журнал подій")), QList<XClient::Window>{log});
    EXPECT_EQ(client.title(log), QStringLiteral("Журнал подій"));
    EXPECT_EQ(client.size(main), QSize(1180, 780));
    EXPECT_EQ(client.protocols(main), QStringList{QStringLiteral("WM_DELETE_WINDOW")});
    // The comparison of titles is case-sensitive.
    EXPECT_TRUE(client.shownWindows(QStringLiteral("velumora")).isEmpty());

    // A new window goes on top of its siblings, so it leads the list until raise() puts main above
    // it.
    const xcb_window_t second = own->make({.name = "Velumora"});
    EXPECT_EQ(client.shownWindows(QStringLiteral("Velumora")), (QList<XClient::Window>{second, main}));
    own->raise(main);
    EXPECT_EQ(client.shownWindows(QStringLiteral("Velumora")), (QList<XClient::Window>{main, second}));
}

TEST_F(XClientPeer, SendsNoCloseAWindowManagerWouldNotSend)
{
    // `reason` is a part of the expected error text, which shows that close() stopped at the
    // intended check and not at another one.
    struct Case {
        const char *what;
        OwnWindows::Spec spec;
        const char *reason;
    };
    const Case cases[] = {
        {"a window not shown", {.name = "Velumora", .mapped = false}, "is not shown"},
        {"a window without WM_DELETE_WINDOW", {.name = "Velumora", .takesDelete = false}, "does not take WM_DELETE_WINDOW"},
    };
    XClient client;
    ASSERT_TRUE(client.isConnected());
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const xcb_window_t window = own->make(test.spec);
        const auto closed = client.close(window);
        ASSERT_FALSE(closed);
        EXPECT_TRUE(closed.error().message.contains(QLatin1String(test.reason))) << closed.error();
        // Asks for one close, since a count of 0 would be met at once and prove nothing. As none
        // comes, this waits the whole 200 ms.
        EXPECT_EQ(own->waitForCloses(window, 1, 200), 0);
    }
    // An id without a window gets no attributes reply, so close() ends at its isViewable() check
    // and sends nothing.
    const auto gone = client.close(0x7ffffff);
    EXPECT_FALSE(gone) << "a window that does not exist";
}

} // namespace
