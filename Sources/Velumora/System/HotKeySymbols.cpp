#include "Velumora/System/HotKeySymbols.h"

#include <QHash>

namespace {

// Virtual key code → X key symbol (X11/keysymdef.h), the keys of a US layout by their place.
const QHash<quint32, quint32> &symbols()
{
    static const QHash<quint32, quint32> table = [] {
        QHash<quint32, quint32> t;
        const char letters[] = "asdfhgzxcv";
        for (quint32 i = 0; i < 10; ++i)
            t.insert(i, quint32(letters[i])); // 0…9: a s d f h g z x c v
        const std::pair<quint32, quint32> fixed[] = {
            {11, 'b'}, {12, 'q'}, {13, 'w'}, {14, 'e'}, {15, 'r'}, {16, 'y'}, {17, 't'}, {18, '1'}, {19, '2'}, {20, '3'},
            {21, '4'}, {22, '6'}, {23, '5'}, {24, '='}, {25, '9'}, {26, '7'}, {27, '-'}, {28, '8'}, {29, '0'}, {30, ']'},
            {31, 'o'}, {32, 'u'}, {33, '['}, {34, 'i'}, {35, 'p'}, {37, 'l'}, {38, 'j'}, {39, '\''}, {40, 'k'}, {41, ';'},
            {42, '\\'}, {43, ','}, {44, '/'}, {45, 'n'}, {46, 'm'}, {47, '.'}, {50, '`'},
            {36, 0xff0d},  // Return
            {48, 0xff09},  // Tab
            {49, 0x0020},  // space
            {51, 0xff08},  // BackSpace
            {53, 0xff1b},  // Escape
            {117, 0xffff}, // Delete
            {115, 0xff50}, // Home
            {119, 0xff57}, // End
            {116, 0xff55}, // Prior
            {121, 0xff56}, // Next
            {114, 0xff6a}, // Help
            {123, 0xff51}, // Left
            {124, 0xff53}, // Right
            {126, 0xff52}, // Up
            {125, 0xff54}, // Down
            {65, 0xffae},  // KP_Decimal
            {67, 0xffaa},  // KP_Multiply
            {69, 0xffab},  // KP_Add
            {71, 0xff7f},  // Clear: Num_Lock sits there on PC keyboards
            {75, 0xffaf},  // KP_Divide
            {76, 0xff8d},  // KP_Enter
            {78, 0xffad},  // KP_Subtract
            {81, 0xffbd},  // KP_Equal
            {82, 0xffb0}, {83, 0xffb1}, {84, 0xffb2}, {85, 0xffb3}, {86, 0xffb4}, {87, 0xffb5}, {88, 0xffb6}, {89, 0xffb7},
            {91, 0xffb8}, {92, 0xffb9}, // KP_0…KP_9
            {72, 0x1008ff13}, // XF86AudioRaiseVolume
            {73, 0x1008ff11}, // XF86AudioLowerVolume
            {74, 0x1008ff12}, // XF86AudioMute
        };
        for (const auto &[code, keysym] : fixed)
            t.insert(code, keysym);
        // F1…F20 in the order of their virtual key codes.
        const quint32 functionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90};
        for (quint32 i = 0; i < 20; ++i)
            t.insert(functionKeys[i], 0xffbe + i); // F1 is 0xffbe
        return t;
    }();
    return table;
}

} // namespace

std::optional<quint32> HotKeySymbols::keysym(quint32 keyCode)
{
    const auto found = symbols().constFind(keyCode);
    if (found == symbols().constEnd())
        return std::nullopt;
    return *found;
}

quint16 HotKeySymbols::modifiers(quint32 modifiers)
{
    quint16 x = 0;
    if (modifiers & 256U)
        x |= 64; // Super (Mod4)
    if (modifiers & 512U)
        x |= 1; // Shift
    if (modifiers & 2048U)
        x |= 8; // Alt (Mod1)
    if (modifiers & 4096U)
        x |= 4; // Control
    return x;
}

std::optional<HotKeySymbols::XKey> HotKeySymbols::of(const HotKey &key)
{
    const std::optional<quint32> symbol = keysym(key.keyCode);
    if (!symbol)
        return std::nullopt;
    return XKey{*symbol, modifiers(key.modifiers)};
}
