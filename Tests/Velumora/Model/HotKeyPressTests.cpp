// Which presses the hot-key recorder takes, and how a combination reads.

#include "Support/QtPrinters.h"
#include "Velumora/Model/Ports/HotKeyPress.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Outcome = HotKeyPress::Outcome;

// These four masks are joined with | into a HotKey's second member, so Ctrl+Shift is ctrl | shift.
// The last test here pins their stored values.
constexpr quint32 super = HotKeyPress::super;
constexpr quint32 shift = HotKeyPress::shift;
constexpr quint32 alt = HotKeyPress::alt;
constexpr quint32 ctrl = HotKeyPress::control;

// Covers HotKeyPress::read() as a table. Four modifiers are not equal: a letter, digit or Space
// needs Ctrl, Alt or Super to be taken, and Shift alone is not enough, while a function key is
// taken bare.
TEST(HotKeyPressTest, WhichPressesAreTakenRefusedOrHandledApart)
{
    const struct Row {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Zero means that no place is known. A place matters when the Qt key has no code of its
        // own: "!" with place 10 gives code 18, and 0x439 with place 24 gives 12, while 0x439 with
        // place 0 is refused.
        quint32 scanCode;
        Outcome outcome;
        // Holds a value just for the accept rows. Refuse, clear, cancel and waiting must all leave
        // the result's key empty.
        std::optional<HotKey> taken;
    } rows[] = {
        {"F5 alone", Qt::Key_F5, Qt::NoModifier, 0, Outcome::accept, HotKey{96, 0}},
        {"F1 alone", Qt::Key_F1, Qt::NoModifier, 0, Outcome::accept, HotKey{122, 0}},
        {"F20 alone", Qt::Key_F20, Qt::NoModifier, 0, Outcome::accept, HotKey{90, 0}},
        {"Shift+F12", Qt::Key_F12, Qt::ShiftModifier, 0, Outcome::accept, HotKey{111, shift}},
        {"a lone letter", Qt::Key_A, Qt::NoModifier, 0, Outcome::refuse, std::nullopt},
        {"Shift with a letter", Qt::Key_A, Qt::ShiftModifier, 0, Outcome::refuse, std::nullopt},
        {"a lone digit", Qt::Key_5, Qt::NoModifier, 0, Outcome::refuse, std::nullopt},
        {"Space alone", Qt::Key_Space, Qt::NoModifier, 0, Outcome::refuse, std::nullopt},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 0, Outcome::accept, HotKey{0, ctrl}},
        {"Alt+Space", Qt::Key_Space, Qt::AltModifier, 0, Outcome::accept, HotKey{49, alt}},
        {"Super+P", Qt::Key_P, Qt::MetaModifier, 0, Outcome::accept, HotKey{35, super}},
        {"Ctrl+Shift+Right", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 0, Outcome::accept, HotKey{124, ctrl | shift}},
        {"every modifier", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier, 0,
         Outcome::accept, HotKey{40, ctrl | alt | shift | super}},
        // Shift+1 is "!" to Qt: the key's place gives the digit.
        {"Ctrl+Shift+1 by its place", Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 10, Outcome::accept, HotKey{18, ctrl | shift}},
        // A Cyrillic layout: the letter at the place of Q.
        {"Ctrl with a Cyrillic letter", 0x439, Qt::ControlModifier, 24, Outcome::accept, HotKey{12, ctrl}},
        {"a key with neither a code nor a place", 0x439, Qt::ControlModifier, 0, Outcome::refuse, std::nullopt},
        {"Ctrl+keypad 1", Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, 0, Outcome::accept, HotKey{83, ctrl}},
        {"Backspace alone clears", Qt::Key_Backspace, Qt::NoModifier, 0, Outcome::clear, std::nullopt},
        {"Shift+Backspace is refused", Qt::Key_Backspace, Qt::ShiftModifier, 0, Outcome::refuse, std::nullopt},
        {"Ctrl+Backspace is a combination", Qt::Key_Backspace, Qt::ControlModifier, 0, Outcome::accept, HotKey{51, ctrl}},
        {"Escape cancels", Qt::Key_Escape, Qt::NoModifier, 0, Outcome::cancel, std::nullopt},
        {"Ctrl+Escape cancels too", Qt::Key_Escape, Qt::ControlModifier, 0, Outcome::cancel, std::nullopt},
        {"Ctrl held alone waits", Qt::Key_Control, Qt::ControlModifier, 0, Outcome::waiting, std::nullopt},
        {"Shift held alone waits", Qt::Key_Shift, Qt::ShiftModifier, 0, Outcome::waiting, std::nullopt},
        {"Super held alone waits", Qt::Key_Super_L, Qt::MetaModifier, 0, Outcome::waiting, std::nullopt},
        {"Alt held alone waits", Qt::Key_Alt, Qt::AltModifier, 0, Outcome::waiting, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const HotKeyPress::Result result = HotKeyPress::read(row.key, row.modifiers, row.scanCode);
        EXPECT_EQ(result.outcome, row.outcome);
        // Compares optionals, so a key returned beside a refusal fails here as surely as a wrong
        // key does.
        EXPECT_EQ(result.key, row.taken);
    }
}

// Covers the way back, from a stored code and its modifier bits to text. A code without a known
// name must still be shown: 999 comes out as its number in brackets, not as an empty name.
TEST(HotKeyPressTest, CombinationsAreWrittenWithTheModifiersNames)
{
    const struct Row {
        HotKey key;
        const char *shown;
    } rows[] = {
        {HotKey{96, 0}, "F5"},
        {HotKey{0, ctrl}, "Ctrl+A"},
        {HotKey{49, alt}, "Alt+Space"},
        {HotKey{35, super}, "Super+P"},
        {HotKey{124, ctrl | shift}, "Ctrl+Shift+Right"},
        // In the one order whatever the bits' order.
        {HotKey{40, super | shift | alt | ctrl}, "Ctrl+Alt+Shift+Super+K"},
        {HotKey{18, ctrl}, "Ctrl+1"},
        {HotKey{83, ctrl}, "Ctrl+Num 1"},
        {HotKey{51, ctrl}, "Ctrl+Backspace"},
        {HotKey{111, 0}, "F12"},
        {HotKey{90, 0}, "F20"},
        {HotKey{999, ctrl}, "Ctrl+[999]"},
    };
    // The expected text is streamed into the failure message and so names the row, which is why
    // this table has no name column.
    for (const Row &row : rows)
        EXPECT_EQ(HotKeyPress::display(row.key), QString::fromUtf8(row.shown)) << row.shown;
}

// Goes through read() and then toJson(), so it pins both the mapping from Qt's modifiers and the
// JSON field names. Changing a mask would change the meaning of combinations already saved.
TEST(HotKeyPressTest, EachModifierIsStoredWithTheBitTheSettingsHaveAlwaysHeld)
{
    // Settings written before keep their meaning: Super 256, Shift 512, Alt 2048, Ctrl 4096.
    const struct Row {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        double stored;
    } rows[] = {
        {"Super", Qt::MetaModifier, 256},
        {"Shift with Ctrl", Qt::ShiftModifier | Qt::ControlModifier, 512 + 4096},
        {"Alt", Qt::AltModifier, 2048},
        {"Ctrl", Qt::ControlModifier, 4096},
        {"all four", Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, 256 + 512 + 2048 + 4096},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The place is left to its default, since P is recognised by its key alone.
        const HotKeyPress::Result result = HotKeyPress::read(Qt::Key_P, row.modifiers);
        // Stops the test before the dereference below if the press was not taken.
        ASSERT_TRUE(result.key.has_value());
        const QJsonObject stored = result.key->toJson();
        // Stays 35 in each row: modifiers must not leak into the key code.
        EXPECT_EQ(stored.value(QStringLiteral("keyCode")).toDouble(), 35);
        EXPECT_EQ(stored.value(QStringLiteral("modifiers")).toDouble(), row.stored);
    }
}

} // namespace
