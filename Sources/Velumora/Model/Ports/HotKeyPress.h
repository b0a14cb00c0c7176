#pragma once

// A key press of the hot-key recorder as a stored combination, and a combination as the user
// reads it. A combination keeps a layout-independent key code (the key's place: 0 A, 49 Space,
// 96 F5, …) and its modifier bits (Super 256, Shift 512, Alt 2048, Ctrl 4096); it is shown as
// "Ctrl+Alt+Shift+Super+" and the key's name.

#include "Velumora/Model/Ports/HotKey.h"

#include <QString>
#include <Qt>

#include <optional>

struct HotKeyPress {
    // Modifier bits of a stored combination.
    static constexpr quint32 super = 256;
    static constexpr quint32 shift = 512;
    static constexpr quint32 alt = 2048;
    static constexpr quint32 control = 4096;
    // The key codes the recorder treats on their own.
    static constexpr quint32 backspaceCode = 51;
    static constexpr quint32 escapeCode = 53;

    // What a press while recording does.
    enum class Outcome {
        // A modifier alone: the combination is still being held.
        waiting,
        // Backspace without modifiers: the action loses its combination.
        clear,
        // Escape, with or without modifiers: recording ends and nothing changes.
        cancel,
        // No Ctrl, Alt or Super and not F1…F20 (a lone letter, Shift with a letter), or a key
        // without a code: refused with a beep, recording goes on.
        refuse,
        // The combination is taken.
        accept,
    };
    struct Result {
        Outcome outcome = Outcome::refuse;
        std::optional<HotKey> key;
        bool operator==(const Result &) const = default;
    };

    // The press of a Qt key with its modifiers; the native scan code (the X key code, 0 when
    // unknown) finds the key's place where the layout gives no Latin key (Shift+1, Cyrillic).
    [[nodiscard]] static Result read(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode = 0);
    // The key code of a Qt key, or of the key at that place; none for a key without one.
    [[nodiscard]] static std::optional<quint32> keyCode(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode = 0);
    [[nodiscard]] static quint32 modifierBits(Qt::KeyboardModifiers modifiers);
    [[nodiscard]] static bool isFunctionKey(quint32 keyCode);

    // "Ctrl+Alt+Shift+Super+F5", each modifier only when set.
    [[nodiscard]] static QString display(const HotKey &key);
    // "F5", "A", "Space", …; the code in brackets for a key without a name.
    [[nodiscard]] static QString keyName(quint32 keyCode);
};
