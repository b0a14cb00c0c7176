#pragma once

// A Wayland desktop for one test: weston on its X11 backend, in a private X server. Its headless
// backend has no seat, and Qt 6.4's Wayland platform crashes without one. The compositor's socket
// is made in the runtime folder of the environment it is started with; programs given
// environment() run on it with Qt's own Wayland platform, without X.
//
//     VELUMORA_SKIP_WITHOUT(WaylandSession::programs());
//     if (!WaylandSession::hasQtPlatform()) GTEST_SKIP() << WaylandSession::missingQtPlatform;
//     WaylandSession wayland;
//     ASSERT_TRUE(wayland.start(environment));
//     program.start(..., wayland.environment(environment));

#include "Support/PeerError.h"
#include "Support/PeerProcess.h"
#include "Support/XvfbDisplay.h"

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class WaylandSession {
public:
    WaylandSession();
    ~WaylandSession();
    WaylandSession(const WaylandSession &) = delete;
    WaylandSession &operator=(const WaylandSession &) = delete;

    // weston and the X server.
    [[nodiscard]] static QStringList programs();
    // Whether Qt's Wayland platform plugin (qt6-wayland) is installed.
    [[nodiscard]] static bool hasQtPlatform();
    static constexpr char missingQtPlatform[] = "needs Qt's Wayland platform (qt6-wayland)";

    // Starts the X server, then weston with its socket in base's XDG_RUNTIME_DIR, and waits until
    // the compositor takes clients.
    Expected<void, PeerError> start(const QProcessEnvironment &base, QSize screen = QSize(1400, 900));
    // base for a program on the compositor: its socket, Qt's Wayland platform, no X display.
    [[nodiscard]] QProcessEnvironment environment(QProcessEnvironment base) const;
    // What a Wayland client needs in the sanitizer build: full unwinding of each allocation, so
    // that the leak suppressions of Qt's Wayland platform and Mesa's EGL see the frames they name
    // (their libraries have no frame pointers).
    static void prepareClient(QProcessEnvironment &environment);
    // weston's log.
    [[nodiscard]] QString describe() const;

private:
    XvfbDisplay m_x;
    std::unique_ptr<PeerProcess> m_weston;
    QString m_socket;
    QString m_runtime;
};
