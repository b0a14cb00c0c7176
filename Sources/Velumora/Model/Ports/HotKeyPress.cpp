/*
 * Turns a key press reported by Qt into a stored combination, and a stored combination into
 * readable text. read() sorts the press into an outcome, using keyCode() for the key and
 * modifierBits() for the modifiers; display() goes the other way through keyName(). Both
 * directions use one set of lookup tables, built on first use and constant afterwards.
 */
#include "Velumora/Model/Ports/HotKeyPress.h"

#include <QHash>
#include <QKeySequence>
#include <QStringList>

namespace {

// The twenty function keys' codes, F1 first.
constexpr quint32 functionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90};

struct Tables {
    // Key code → Qt key, and back; keypad keys apart, as Qt gives them the main keys' values.
    QHash<quint32, int> qtKeys;
    QHash<int, quint32> codes;
    // Kept out of codes because a shared map would let one overwrite the other: Qt::Key_1 is 18 on
    // the main block and 83 on the keypad.
    QHash<int, quint32> keypadCodes;
    // X key code (evdev + 8) → the US layout's Qt key at that place.
    QHash<quint32, int> places;
};

const Tables &tables()
{
    // A function-local static is initialised once, even when several threads arrive together.
    static const Tables built = [] {
        Tables t;
        const std::pair<quint32, int> keys[] = {
            {0, Qt::Key_A}, {1, Qt::Key_S}, {2, Qt::Key_D}, {3, Qt::Key_F}, {4, Qt::Key_H}, {5, Qt::Key_G}, {6, Qt::Key_Z},
            {7, Qt::Key_X}, {8, Qt::Key_C}, {9, Qt::Key_V}, {11, Qt::Key_B}, {12, Qt::Key_Q}, {13, Qt::Key_W}, {14, Qt::Key_E},
            {15, Qt::Key_R}, {16, Qt::Key_Y}, {17, Qt::Key_T}, {18, Qt::Key_1}, {19, Qt::Key_2}, {20, Qt::Key_3}, {21, Qt::Key_4},
            {22, Qt::Key_6}, {23, Qt::Key_5}, {24, Qt::Key_Equal}, {25, Qt::Key_9}, {26, Qt::Key_7}, {27, Qt::Key_Minus},
            {28, Qt::Key_8}, {29, Qt::Key_0}, {30, Qt::Key_BracketRight}, {31, Qt::Key_O}, {32, Qt::Key_U},
            {33, Qt::Key_BracketLeft}, {34, Qt::Key_I}, {35, Qt::Key_P}, {37, Qt::Key_L}, {38, Qt::Key_J},
            {39, Qt::Key_Apostrophe}, {40, Qt::Key_K}, {41, Qt::Key_Semicolon}, {42, Qt::Key_Backslash}, {43, Qt::Key_Comma},
            {44, Qt::Key_Slash}, {45, Qt::Key_N}, {46, Qt::Key_M}, {47, Qt::Key_Period}, {50, Qt::Key_QuoteLeft},
            {36, Qt::Key_Return}, {48, Qt::Key_Tab}, {49, Qt::Key_Space}, {51, Qt::Key_Backspace}, {53, Qt::Key_Escape},
            {117, Qt::Key_Delete}, {115, Qt::Key_Home}, {119, Qt::Key_End}, {116, Qt::Key_PageUp}, {121, Qt::Key_PageDown},
            {114, Qt::Key_Help}, {123, Qt::Key_Left}, {124, Qt::Key_Right}, {126, Qt::Key_Up}, {125, Qt::Key_Down},
            {76, Qt::Key_Enter}, {71, Qt::Key_NumLock},
            {72, Qt::Key_VolumeUp}, {73, Qt::Key_VolumeDown}, {74, Qt::Key_VolumeMute},
        };
        for (const auto &[code, key] : keys) {
            t.qtKeys.insert(code, key);
            t.codes.insert(key, code);
        }
        // Qt numbers its function keys consecutively, so i = 4 pairs code 96 with Qt::Key_F5. The
        // bound must match the length of functionKeys.
        for (quint32 i = 0; i < 20; ++i) {
            t.qtKeys.insert(functionKeys[i], Qt::Key_F1 + int(i));
            t.codes.insert(Qt::Key_F1 + int(i), functionKeys[i]);
        }
        const std::pair<quint32, int> keypad[] = {
            {65, Qt::Key_Period}, {67, Qt::Key_Asterisk}, {69, Qt::Key_Plus}, {75, Qt::Key_Slash}, {78, Qt::Key_Minus},
            {81, Qt::Key_Equal}, {82, Qt::Key_0}, {83, Qt::Key_1}, {84, Qt::Key_2}, {85, Qt::Key_3}, {86, Qt::Key_4},
            {87, Qt::Key_5}, {88, Qt::Key_6}, {89, Qt::Key_7}, {91, Qt::Key_8}, {92, Qt::Key_9},
        };
        for (const auto &[code, key] : keypad)
            t.keypadCodes.insert(key, code);
        // The rows of the main block by place: digits, then QWERTY, ASDF and ZXCV.
        const std::pair<quint32, const char *> rows[] = {{10, "1234567890-="}, {24, "qwertyuiop[]"}, {38, "asdfghjkl;'`"}, {51, "\\zxcvbnm,./"}};
        // Neighbouring keys have consecutive place codes: in the row that starts at 24, q is 24
        // and w is 25. Upper-casing matters because Qt's letter keys have the values of the
        // capital letters.
        for (const auto &[first, characters] : rows)
            for (quint32 i = 0; characters[i] != 0; ++i)
                t.places.insert(first + i, QChar::fromLatin1(characters[i]).toUpper().unicode());
        // This 65 is a place code and has nothing to do with the keypad's key code 65 above.
        t.places.insert(65, Qt::Key_Space);
        return t;
    }();
    return built;
}

// Such a press is only the beginning of a combination, so read() answers waiting instead of
// refusing it.
bool isModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

quint32 HotKeyPress::modifierBits(Qt::KeyboardModifiers modifiers)
{
    // Qt modifiers other than these four, such as the keypad flag, are dropped and never reach a
    // stored combination.
    quint32 bits = 0;
    if (modifiers & Qt::MetaModifier)
        bits |= super;
    if (modifiers & Qt::ShiftModifier)
        bits |= shift;
    if (modifiers & Qt::AltModifier)
        bits |= alt;
    if (modifiers & Qt::ControlModifier)
        bits |= control;
    return bits;
}

bool HotKeyPress::isFunctionKey(quint32 keyCode)
{
    for (quint32 code : functionKeys)
        if (code == keyCode)
            return true;
    return false;
}

std::optional<quint32> HotKeyPress::keyCode(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode)
{
    const Tables &t = tables();
    // The keypad goes first, since its digits arrive as the same Qt keys as the main ones. A
    // keypad key missing from that table, such as Enter, falls through to the main lookup and gets
    // 76.
    if (modifiers & Qt::KeypadModifier)
        if (const auto found = t.keypadCodes.constFind(qtKey); found != t.keypadCodes.constEnd())
            return *found;
    // A key Qt names wins over its place: on a layout with A at place 24, the press gives the code
    // of A, not of Q.
    if (const auto found = t.codes.constFind(qtKey); found != t.codes.constEnd())
        return *found;
    // Shift+1 gives "!", a Cyrillic layout gives its own letters: the key's place tells.
    if (const auto place = t.places.constFind(scanCode); place != t.places.constEnd())
        if (const auto found = t.codes.constFind(*place); found != t.codes.constEnd())
            return *found;
    return std::nullopt;
}

HotKeyPress::Result HotKeyPress::read(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode)
{
    if (isModifierKey(qtKey))
        return {Outcome::waiting, std::nullopt};
    const quint32 bits = modifierBits(modifiers);
    const std::optional<quint32> code = keyCode(qtKey, modifiers, scanCode);
    // Cancels whatever modifiers are held. An unknown key has no code and so matches neither this
    // nor the next test.
    if (code == escapeCode)
        return {Outcome::cancel, std::nullopt};
    // Clears only when pressed bare; with Ctrl it goes on and can be accepted as a combination.
    if (code == backspaceCode && bits == 0)
        return {Outcome::clear, std::nullopt};
    // Shift alone is not enough, because Shift with a letter is ordinary typing: Shift+A is
    // refused, Ctrl+A and a bare F5 are accepted.
    if (!code || (!(bits & (super | alt | control)) && !isFunctionKey(*code)))
        return {Outcome::refuse, std::nullopt};
    return {Outcome::accept, HotKey{*code, bits}};
}

QString HotKeyPress::keyName(quint32 keyCode)
{
    const Tables &t = tables();
    // Keypad codes are not in qtKeys, so without this scan 83 would read "[83]" instead of "Num
    // 1". The map runs from Qt key to code, hence the search by value.
    for (auto it = t.keypadCodes.cbegin(); it != t.keypadCodes.cend(); ++it)
        if (it.value() == keyCode)
            return QStringLiteral("Num ") + QKeySequence(it.key()).toString(QKeySequence::PortableText);
    const auto found = t.qtKeys.constFind(keyCode);
    if (found == t.qtKeys.constEnd())
        return QStringLiteral("[%1]").arg(keyCode);
    // PortableText keeps key names the same in every interface language.
    return QKeySequence(*found).toString(QKeySequence::PortableText);
}

QString HotKeyPress::display(const HotKey &key)
{
    // The order is fixed here, whatever order the keys were pressed in: code 40 with control and
    // shift reads "Ctrl+Shift+K".
    QStringList parts;
    if (key.modifiers & control)
        parts.append(QStringLiteral("Ctrl"));
    if (key.modifiers & alt)
        parts.append(QStringLiteral("Alt"));
    if (key.modifiers & shift)
        parts.append(QStringLiteral("Shift"));
    if (key.modifiers & super)
        parts.append(QStringLiteral("Super"));
    parts.append(keyName(key.keyCode));
    return parts.join(QLatin1Char('+'));
}
