/*
 * Looks up or creates an atom in one blocking round trip to the X server, and frees the reply
 * itself.
 */
#include "Platform/Internal/XcbAtom.h"

#include <cstdlib>
#include <cstring>

xcb_atom_t XcbAtom::named(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}
