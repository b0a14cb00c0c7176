#pragma once

// The global-key self test: one combination nobody uses (play/pause on Ctrl+Alt+Shift+Super+F12)
// is registered as the program registers its keys, reported "registered" or "taken" (another
// client holds it), and let go again; then the names the Keys tab gives four keys are listed.
// It needs the X server's key grabs: without an X display, or on a Wayland session (whose portal
// answers later, perhaps after asking the user, or offers no global shortcuts), it says which and
// fails.

#include "Velumora/Model/Ports/HotKey.h"
#include "Velumora/Model/Ports/HotKeyCenter.h"
#include "Velumora/Model/Ports/HotKeyPress.h"

#include <QString>
#include <QTextStream>

struct HotKeyProbe {
    // F12 with every modifier. Not F19: the usual PC keyboard maps give that key other symbols
    // (or none), so a grab of F19 would fail on nearly every machine for want of the key.
    static constexpr HotKey testKey{111, HotKeyPress::control | HotKeyPress::alt | HotKeyPress::shift | HotKeyPress::super};
    // A, S, Space and Right by their place.
    static constexpr quint32 layoutKeys[] = {0, 1, 49, 124};

    // On this desktop's centre: 0 when the test key was registered, 1 when it was taken or the
    // session grabs no keys.
    [[nodiscard]] static int run(QTextStream &out);
    // On a given centre: a paused one registers nothing and so reports "registered". The centre
    // is left with no keys.
    [[nodiscard]] static int run(HotKeyCenter &center, QTextStream &out);
};
