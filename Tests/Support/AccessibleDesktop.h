#pragma once

// A desktop of its own for the real programs a test reads as a screen reader does: a home folder,
// a private session bus, an X server with the desktop's accessibility bus (at-spi2-core) switched
// on, and the environment that leads a program started there to all of them, as a desktop session
// starts programs. Whole-program fixtures derive from it and start it in their SetUp:
//     VELUMORA_SKIP_WITHOUT(AccessibleDesktop::programs());
//     const auto started = startDesktop(QSize(1920, 1200));
//     ASSERT_TRUE(started) << started.error();

#include "Support/AccessibilityBus.h"
#include "Support/DBusSession.h"
#include "Support/PeerError.h"
#include "Support/XvfbDisplay.h"

#include <QProcessEnvironment>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

class AccessibleDesktop {
public:
    // What it runs.
    [[nodiscard]] static QStringList programs();
    // The bus, then the X server of that size, then the accessibility bus on it; an error names
    // the first that did not start.
    [[nodiscard]] Expected<void, PeerError> startDesktop(QSize screen);

    QTemporaryDir home;
    DBusSession bus;
    XvfbDisplay display;
    AccessibilityBus a11y;
    QProcessEnvironment environment;
};
