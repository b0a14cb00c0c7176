// The X key symbols the desktop grabs for the combinations the hot-key recorder takes.

#include "Velumora/Model/Ports/HotKeyPress.h"
#include "Velumora/System/HotKeySymbols.h"

#include <gtest/gtest.h>

namespace {

TEST(HotKeySymbolsTest, ATakenCombinationIsOneTheDesktopCanGrab)
{
    // Every key the recorder can take has a key symbol, so the grab can be made.
    for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key) {
        if (const auto code = HotKeyPress::keyCode(key, Qt::NoModifier)) {
            EXPECT_TRUE(HotKeySymbols::keysym(*code).has_value()) << key;
        }
    }
    for (int key = Qt::Key_F1; key <= Qt::Key_F20; ++key) {
        const auto code = HotKeyPress::keyCode(key, Qt::NoModifier);
        ASSERT_TRUE(code.has_value()) << key;
        EXPECT_EQ(HotKeySymbols::keysym(*code), quint32(0xffbe + (key - Qt::Key_F1)));
    }
    EXPECT_EQ(HotKeySymbols::keysym(*HotKeyPress::keyCode(Qt::Key_A, Qt::NoModifier)), quint32('a'));
    EXPECT_EQ(HotKeySymbols::keysym(*HotKeyPress::keyCode(Qt::Key_Q, Qt::NoModifier)), quint32('q'));
    EXPECT_EQ(HotKeySymbols::keysym(*HotKeyPress::keyCode(Qt::Key_Left, Qt::NoModifier)), quint32(0xff51));
}

} // namespace
