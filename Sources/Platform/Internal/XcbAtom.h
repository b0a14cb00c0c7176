#pragma once

// An X atom by name, interned on the connection (made when the server has none yet).

#include <xcb/xcb.h>

struct XcbAtom {
    // XCB_ATOM_NONE when the server does not answer.
    [[nodiscard]] static xcb_atom_t named(xcb_connection_t *connection, const char *name);
};
