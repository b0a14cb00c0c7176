#pragma once

// A private X server (Xvfb) for window and screenshot tests: a real X display with real fonts,
// on a display number the server picks itself (so parallel tests never collide), reachable only
// with a fresh authorization cookie. While it runs, DISPLAY and XAUTHORITY point at it (put back
// when it ends). Under xvfb-run, or on a desktop, the display that is already there is used.
//
// Qt picks its display when the application object is made, before any test runs; so a test
// file asks for a display at file scope and the test entry starts one first:
//
//     VELUMORA_USES_X_DISPLAY();          // in a NameGuiTests.cpp, outside any function
//
//     TEST(MyWindow, Screenshot) {
//         VELUMORA_SKIP_WITHOUT_X_DISPLAY();   // one line when Xvfb is missing
//         ...
//     }
//
// Without Xvfb such a file runs offscreen and its screenshot tests skip. Screenshot.h builds the
// grabbing on top of this.

#include "Support/PeerError.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    [[nodiscard]] static QStringList programs();

    // Starts the server with one screen of that size (24-bit colour) and exports its display.
    // Needs no Qt application object (it runs before there is one).
    Expected<void, PeerError> start(QSize screen = QSize(1920, 1200));
    // ":N" while running.
    [[nodiscard]] QString display() const { return m_display; }
    void stop();

    // For the test entry. A test file asks with VELUMORA_USES_X_DISPLAY(); the entry then calls
    // prepareProcess() before it makes the application: it keeps an existing DISPLAY, else starts
    // a server that lives as long as the process, else leaves the tests offscreen.
    static bool requestForProcess();
    [[nodiscard]] static bool requested();
    static void prepareProcess();
    // Why the process has no X display, in one line; empty when it has one.
    [[nodiscard]] static QString unavailableReason();

private:
    QTemporaryDir m_folder;
    int m_pid = -1;
    QString m_display;
    std::optional<QByteArray> m_savedDisplay;
    std::optional<QByteArray> m_savedAuthority;
    bool m_exported = false;
};

#define VELUMORA_USES_X_DISPLAY() [[maybe_unused]] static const bool velumoraUsesXDisplay_ = XvfbDisplay::requestForProcess()

#define VELUMORA_SKIP_WITHOUT_X_DISPLAY()                                                       \
    if (const QString velumoraNoDisplay_ = XvfbDisplay::unavailableReason(); !velumoraNoDisplay_.isEmpty()) \
    GTEST_SKIP() << velumoraNoDisplay_.toStdString()
