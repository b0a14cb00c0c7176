/*
 * Runs weston as a window inside a private X server and builds the environment that points Qt
 * programs at it. start() must succeed first: it sets the runtime folder and the socket name that
 * environment() hands to clients. Failures come back as errors, with weston's own output added
 * when its socket does not open in time.
 */
#include "Support/WaylandSession.h"

#include "Support/PeerTools.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocalSocket>
#include <QUuid>

namespace {

constexpr int slowdown = PeerTools::sanitizerSlowdown;

} // namespace

WaylandSession::WaylandSession() = default;

WaylandSession::~WaylandSession()
{
    // The compositor goes first because it is a client of the X server. It is null if start()
    // never got as far as weston.
    if (m_weston)
        m_weston->stop();
    m_x.stop();
}

QStringList WaylandSession::programs()
{
    return XvfbDisplay::programs() + QStringList{QStringLiteral("weston")};
}

bool WaylandSession::hasQtPlatform()
{
    // Looks for the plugin file only, without loading it.
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty();
}

Expected<void, PeerError> WaylandSession::start(const QProcessEnvironment &base, QSize screen)
{
    m_runtime = base.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (m_runtime.isEmpty() || !QFileInfo(m_runtime).isDir())
        return peerFailure(QStringLiteral("weston needs a runtime folder"));
    auto x = m_x.start(screen + QSize(0, 0));
    if (!x)
        return peerFailure(x.error());
    // A random suffix keeps sessions that share a runtime folder from claiming the same socket.
    m_socket = QStringLiteral("wayland-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QProcessEnvironment environment = base;
    environment.insert(QStringLiteral("DISPLAY"), m_x.display());
    environment.insert(QStringLiteral("XAUTHORITY"), qEnvironmentVariable("XAUTHORITY"));
    // weston itself must draw on the X server, not be pointed at a compositor that is already
    // running.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_weston = std::make_unique<PeerProcess>(QStringLiteral("weston"));
    PeerProcess::Options options;
    options.environment = environment;
    // No screen blanking or lock while a slow test runs, and no panel clock ticking in the log.
    auto started = m_weston->start(PeerTools::findProgram(QStringLiteral("weston")),
                                   {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--socket=") + m_socket,
                                    QStringLiteral("--width=%1").arg(screen.width()), QStringLiteral("--height=%1").arg(screen.height()),
                                    QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")},
                                   options);
    if (!started)
        return peerFailure(started.error());
    // Ready once its socket takes a connection.
    const QString path = QDir(m_runtime).filePath(m_socket);
    // An exit of weston also ends the wait, so a crash at startup is reported at once and not
    // after the full timeout. That is why isRunning() is checked again below.
    const bool listening = PeerTools::waitFor([&] {
        if (!m_weston->isRunning())
            return true;
        // Each attempt uses a fresh socket and drops the connection at once, as only its
        // acceptance matters.
        QLocalSocket probe;
        probe.connectToServer(path);
        const bool connected = probe.waitForConnected(500);
        probe.abort();
        return connected;
    }, 15000 * slowdown);
    if (!listening || !m_weston->isRunning())
        return peerFailure(QStringLiteral("weston did not open %1\n%2").arg(path, describe()));
    return {};
}

// Works on a copy, so the caller's environment stays unchanged.
QProcessEnvironment WaylandSession::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    base.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    base.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // Nothing reaches the X server behind the compositor.
    base.remove(QStringLiteral("DISPLAY"));
    prepareClient(base);
    return base;
}

void WaylandSession::prepareClient(QProcessEnvironment &environment)
{
#ifdef VELUMORA_ADDRESS_SANITIZER
    // Options already set are kept and joined with a colon: "a=1" becomes
    // "a=1:fast_unwind_on_malloc=0".
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), (options.isEmpty() ? QString() : options + QLatin1Char(':'))
                                                            + QStringLiteral("fast_unwind_on_malloc=0"));
#else
    (void)environment;
#endif
}

QString WaylandSession::describe() const
{
    return m_weston ? m_weston->describe() : QStringLiteral("weston not started");
}
