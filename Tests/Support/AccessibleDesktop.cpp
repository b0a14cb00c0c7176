/*
 * Brings up the session bus, the X server and the accessibility bus in that order, stopping at the
 * first failure, then prepares the environment for programs.
 */
#include "Support/AccessibleDesktop.h"

#include "Support/PeerTools.h"

QStringList AccessibleDesktop::programs()
{
    return DBusSession::programs() + XvfbDisplay::programs() + AccessibilityBus::programs();
}

Expected<void, PeerError> AccessibleDesktop::startDesktop(QSize screen)
{
    if (!home.isValid())
        return peerFailure(QStringLiteral("no home folder"));
    if (auto started = bus.start(); !started)
        return started;
    if (auto started = display.start(screen); !started)
        return started;
    if (auto started = a11y.start(); !started)
        return started;
    // Copied only now, because bus.start() has by then exported its address to this process.
    auto prepared = PeerTools::homeEnvironment(QProcessEnvironment::systemEnvironment(), home.path());
    if (!prepared)
        return peerFailure(QStringLiteral("no runtime folder"));
    environment = *prepared;
    AccessibilityBus::leaveToTheBus(environment);
    return {};
}
