// The widget program itself under a real window manager (openbox) on a private X server: the
// window manager may move it, keeps it below other windows and on every workspace, and a click on
// the desktop's own window leaves it in sight.

#include "Support/DBusSession.h"
#include "Support/PeerProcess.h"
#include "Support/PeerTools.h"
#include "Support/XvfbDisplay.h"

#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int slowdown = PeerTools::sanitizerSlowdown;

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A window of another client, as a desktop's file manager shows its icons: full screen and typed
// _NET_WM_WINDOW_TYPE_DESKTOP.
class DesktopWindow {
public:
    DesktopWindow()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                          values);
        const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE");
        const xcb_atom_t desktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, type, XCB_ATOM_ATOM, 32, 1, &desktop);
        const char title[] = "Desktop";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(std::strlen(title)), title);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~DesktopWindow()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    DesktopWindow(const DesktopWindow &) = delete;
    DesktopWindow &operator=(const DesktopWindow &) = delete;

    [[nodiscard]] uint32_t id() const { return m_window; }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_window = 0;
};

class WidgetUnderWindowManager : public testing::Test {
protected:
    void SetUp() override
    {
        startServers();
        startWindowManager();
    }

    void startServers()
    {
        const QStringList tools{QStringLiteral("openbox"), QStringLiteral("xdotool"), QStringLiteral("xprop")};
        VELUMORA_SKIP_WITHOUT(DBusSession::programs() + XvfbDisplay::programs() + tools);
        ASSERT_TRUE(home.isValid());
        auto busStarted = bus.start();
        ASSERT_TRUE(busStarted) << busStarted.error();
        auto xStarted = display.start(QSize(1280, 800));
        ASSERT_TRUE(xStarted) << xStarted.error();
        auto prepared = PeerTools::homeEnvironment(QProcessEnvironment::systemEnvironment(), home.path());
        ASSERT_TRUE(prepared) << "no runtime folder";
        environment = *prepared;
    }

    void startWindowManager()
    {
        if (IsSkipped() || HasFatalFailure())
            return;
        PeerProcess::Options options;
        options.environment = environment;
        ASSERT_TRUE(windowManager.start(PeerTools::findProgram(QStringLiteral("openbox")), {}, options));
        ASSERT_TRUE(PeerTools::waitFor([] {
            // Set once the window manager manages what is mapped.
            return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")})
                .contains(QStringLiteral("CARDINAL) ="));
        }, 10000 * slowdown)) << windowManager.describe().toStdString();
    }

    void TearDown() override
    {
        if (widget)
            widget->stop();
        windowManager.stop();
    }

    void startWidget()
    {
        if (widget)
            widget->stop();
        widget = std::make_unique<PeerProcess>(QStringLiteral("velumora-widget"));
        PeerProcess::Options options;
        options.environment = environment;
        ASSERT_TRUE(widget->start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora-widget"), {}, options));
        ASSERT_TRUE(PeerTools::waitFor([&] { return widgetWindow() != 0 && stacking().contains(widgetWindow()); },
                                       15000 * slowdown))
            << widget->describe().toStdString();
    }

    // The widget's client window as the window manager lists it.
    static uint32_t widgetWindow()
    {
        const QStringList found = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                  QStringLiteral("--name"), QStringLiteral("^Velumora$")})
                                      .split(u'\n', Qt::SkipEmptyParts);
        return found.isEmpty() ? 0 : found.last().toUInt();
    }

    // The window manager's windows, bottom to top.
    static QList<uint32_t> stacking()
    {
        QList<uint32_t> windows;
        const QString line = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        for (const QRegularExpressionMatch &match : QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(line))
            windows.append(match.captured().toUInt(nullptr, 16));
        return windows;
    }

    static QPoint position(uint32_t window)
    {
        const QString shell = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                                              QString::number(window)});
        const auto value = [&](const char *key) {
            return QRegularExpression(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(key)), QRegularExpression::MultilineOption)
                .match(shell)
                .captured(1)
                .toInt();
        };
        return {value("X"), value("Y")};
    }

    static void xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
    }

    QTemporaryDir home;
    DBusSession bus;
    XvfbDisplay display;
    QProcessEnvironment environment;
    PeerProcess windowManager{QStringLiteral("openbox")};
    std::unique_ptr<PeerProcess> widget;
};

TEST_F(WidgetUnderWindowManager, ItIsBelowOnEveryWorkspaceAndOutOfTaskBarsAndTheWindowManagerMayMoveIt)
{
    startWidget();
    const uint32_t window = widgetWindow();
    const QString properties = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                             QStringLiteral("_NET_WM_STATE"), QStringLiteral("_NET_WM_ALLOWED_ACTIONS"),
                                                             QStringLiteral("_NET_WM_DESKTOP"), QStringLiteral("_NET_WM_WINDOW_TYPE")});
    // Openbox shows "on every workspace" as the workspace 0xFFFFFFFF, not as the sticky state.
    for (const char *expected : {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR",
                                 "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_ACTION_MOVE", "_NET_WM_WINDOW_TYPE_NORMAL"})
        EXPECT_TRUE(properties.contains(QLatin1String(expected))) << expected << "\n" << properties.toStdString();
    EXPECT_TRUE(properties.contains(QStringLiteral("_NET_WM_DESKTOP(CARDINAL) = 4294967295"))) << properties.toStdString();
}

TEST_F(WidgetUnderWindowManager, ADragMovesItAndTheNextStartKeepsThatPlace)
{
    startWidget();
    const uint32_t window = widgetWindow();
    const QPoint before = position(window);
    // Pressed on the widget's empty lower left, moved in steps, released.
    const QPoint press = before + QPoint(30, 150);
    xdotool({QStringLiteral("mousemove"), QString::number(press.x()), QString::number(press.y())});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 12; ++step) {
        xdotool({QStringLiteral("mousemove"), QString::number(press.x() + step * 20), QString::number(press.y() + step * 15)});
        PeerTools::waitFor([] { return false; }, 30);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QPoint after;
    EXPECT_TRUE(PeerTools::waitFor([&] {
        after = position(window);
        return (after - before).manhattanLength() > 200;
    }, 10000 * slowdown)) << "from " << before.x() << "," << before.y() << " to " << after.x() << "," << after.y();

    // The place is remembered once the widget has stood still, and the next start takes it.
    PeerTools::waitFor([&] { return false; }, 1500);
    startWidget();
    const QPoint restarted = position(widgetWindow());
    EXPECT_LE((restarted - after).manhattanLength(), 4)
        << "moved to " << after.x() << "," << after.y() << ", started at " << restarted.x() << "," << restarted.y();
}

// The desktop's window is there before the window manager, as when a session starts; the window
// manager takes it as it starts.
class WidgetOnADesktop : public WidgetUnderWindowManager {
protected:
    void SetUp() override
    {
        startServers();
        if (IsSkipped() || HasFatalFailure())
            return;
        desktop = std::make_unique<DesktopWindow>();
        startWindowManager();
    }

    std::unique_ptr<DesktopWindow> desktop;
};

TEST_F(WidgetOnADesktop, AClickOnTheDesktopLeavesTheWidgetAboveTheDesktopsWindow)
{
    ASSERT_NE(desktop->id(), 0u);
    ASSERT_TRUE(PeerTools::waitFor([&] { return stacking().contains(desktop->id()); }, 10000 * slowdown))
        << desktop->id() << " " << run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}).toStdString()
        << run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}).toStdString();
    startWidget();
    const uint32_t window = widgetWindow();
    const auto above = [&] {
        const QList<uint32_t> order = stacking();
        return order.indexOf(window) > order.indexOf(desktop->id());
    };
    EXPECT_TRUE(PeerTools::waitFor(above, 5000 * slowdown));
    // A click far from the widget, on the desktop's window.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("1100"), QStringLiteral("700"), QStringLiteral("click"), QStringLiteral("1")});
    PeerTools::waitFor([&] { return false; }, 500);
    EXPECT_TRUE(above()) << "stacking, bottom to top: " << run(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                                                                       QStringLiteral("_NET_CLIENT_LIST_STACKING")}).toStdString();
    EXPECT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                QStringLiteral("^Velumora$")})
                    .contains(QString::number(window)));
}

} // namespace
