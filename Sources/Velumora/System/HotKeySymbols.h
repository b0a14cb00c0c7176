#pragma once

// A stored combination on this desktop: its key code is the layout-independent virtual key code
// the bindings are kept in (49 Space, 96 F5, 0 A on a US layout, …), which becomes the X key
// symbol of that key; its modifier bits (Super 256, Shift 512, Alt 2048, Ctrl 4096)
// become the X modifiers Mod4, Shift, Mod1 and Control.

#include "Velumora/Model/Ports/HotKey.h"

#include <QtGlobal>

#include <optional>

struct HotKeySymbols {
    struct XKey {
        quint32 keysym = 0;
        quint16 modifiers = 0;
        bool operator==(const XKey &) const = default;
    };

    // None for a key code this desktop has no key for.
    [[nodiscard]] static std::optional<XKey> of(const HotKey &key);
    [[nodiscard]] static std::optional<quint32> keysym(quint32 keyCode);
    [[nodiscard]] static quint16 modifiers(quint32 modifiers);
};
