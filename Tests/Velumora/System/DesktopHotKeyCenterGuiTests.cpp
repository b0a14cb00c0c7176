// The global keys on a real X server: a bound combination pressed through XTest (xdotool) starts
// its action, with or without a lock key on; a combination another client holds is reported
// taken while the others still work; recording a new combination (the pause) lets go of the
// grabs, and they are taken again after it.

#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/XvfbDisplay.h"
#include "Platform/GlobalShortcuts.h"
#include "Velumora/System/DesktopHotKeyCenter.h"
#include "Velumora/System/HotKeySymbols.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

VELUMORA_USES_X_DISPLAY();

namespace {

constexpr int patience = 10000;
constexpr quint32 controlKey = 4096;
constexpr quint32 shiftKey = 512;
constexpr quint32 f5 = 96;
constexpr quint32 f6 = 97;
constexpr quint32 keyA = 0;

// Presses and releases the keys as a keyboard would (XTest).
void press(const QString &keys)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    ASSERT_TRUE(xdotool.waitForFinished(patience));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

class DesktopHotKeyCenterTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT_X_DISPLAY();
        VELUMORA_SKIP_WITHOUT(QStringList{QStringLiteral("xdotool")});
        // The tests' own X server, whatever session the tests were started from.
        qputenv("XDG_SESSION_TYPE", "x11");
        qunsetenv("WAYLAND_DISPLAY");
        center = std::make_unique<DesktopHotKeyCenter>([this](const QString &line) { log.append(line); });
        center->onAction = [this](HotKeyAction action) { fired.append(action); };
    }

    bool firesOn(const QString &keys, HotKeyAction action)
    {
        fired.clear();
        press(keys);
        return PeerTools::waitFor([&] { return fired.contains(action); }, patience);
    }

    std::unique_ptr<DesktopHotKeyCenter> center;
    QList<HotKeyAction> fired;
    QStringList log;
};

TEST_F(DesktopHotKeyCenterTest, ABoundCombinationStartsItsActionWhateverLockIsOn)
{
    center->setKeys({{HotKeyAction::playPause, HotKey{f5, controlKey}}, {HotKeyAction::showWindow, HotKey{keyA, controlKey | shiftKey}}});
    EXPECT_TRUE(center->apply().isEmpty()) << log.join(u'\n').toStdString();

    EXPECT_TRUE(firesOn(QStringLiteral("ctrl+F5"), HotKeyAction::playPause));
    EXPECT_EQ(fired, QList<HotKeyAction>{HotKeyAction::playPause});
    EXPECT_TRUE(firesOn(QStringLiteral("ctrl+shift+a"), HotKeyAction::showWindow));
    // F5 alone, or with other modifiers, is not the combination.
    fired.clear();
    press(QStringLiteral("F5"));
    press(QStringLiteral("alt+F5"));
    QTest::qWait(300);
    EXPECT_TRUE(fired.isEmpty());

    press(QStringLiteral("Caps_Lock"));
    EXPECT_TRUE(firesOn(QStringLiteral("ctrl+F5"), HotKeyAction::playPause));
    press(QStringLiteral("Caps_Lock"));
    press(QStringLiteral("Num_Lock"));
    EXPECT_TRUE(firesOn(QStringLiteral("ctrl+F5"), HotKeyAction::playPause));
    press(QStringLiteral("Num_Lock"));
}

TEST_F(DesktopHotKeyCenterTest, ACombinationAnotherClientHoldsIsReportedTaken)
{
    GlobalShortcuts other;
    const std::optional<HotKeySymbols::XKey> held = HotKeySymbols::of(HotKey{f6, shiftKey});
    ASSERT_TRUE(held);
    ASSERT_TRUE(other.grab({{1, {held->keysym, held->modifiers}}}).isEmpty());

    center->setKeys({{HotKeyAction::nextStation, HotKey{f6, shiftKey}}, {HotKeyAction::playPause, HotKey{f5, controlKey}}});
    EXPECT_EQ(center->apply(), QSet<HotKeyAction>{HotKeyAction::nextStation});
    EXPECT_TRUE(firesOn(QStringLiteral("ctrl+F5"), HotKeyAction::playPause));

    // Once the other lets go, the next registration has it.
    other.releaseAll();
    EXPECT_TRUE(center->apply().isEmpty());
    EXPECT_TRUE(firesOn(QStringLiteral("shift+F6"), HotKeyAction::nextStation));
}

TEST_F(DesktopHotKeyCenterTest, RecordingACombinationReleasesTheGrabsAndTakesThemAgainAfter)
{
    center->setKeys({{HotKeyAction::playPause, HotKey{f5, controlKey}}});
    ASSERT_TRUE(center->apply().isEmpty());
    const std::optional<HotKeySymbols::XKey> key = HotKeySymbols::of(HotKey{f5, controlKey});
    ASSERT_TRUE(key);

    center->setPaused(true);
    EXPECT_TRUE(center->isPaused());
    // Free for anyone now: another client can take it, and our centre hears nothing.
    GlobalShortcuts other;
    EXPECT_TRUE(other.grab({{1, {key->keysym, key->modifiers}}}).isEmpty());
    other.releaseAll();
    fired.clear();
    press(QStringLiteral("ctrl+F5"));
    QTest::qWait(300);
    EXPECT_TRUE(fired.isEmpty());
    // Bindings handed over meanwhile register nothing.
    center->setKeys({{HotKeyAction::playPause, HotKey{f5, controlKey}}, {HotKeyAction::record, HotKey{f6, controlKey}}});
    EXPECT_TRUE(center->apply().isEmpty());
    EXPECT_TRUE(other.grab({{2, {HotKeySymbols::of(HotKey{f6, controlKey})->keysym, key->modifiers}}}).isEmpty());
    other.releaseAll();

    center->setPaused(false);
    EXPECT_TRUE(firesOn(QStringLiteral("ctrl+F5"), HotKeyAction::playPause));
    EXPECT_TRUE(firesOn(QStringLiteral("ctrl+F6"), HotKeyAction::record));
    EXPECT_FALSE(other.grab({{1, {key->keysym, key->modifiers}}}).isEmpty());
}

TEST(HotKeySymbols, KeyCodesAndModifiersBecomeXKeys)
{
    struct Case {
        HotKey key;
        std::optional<HotKeySymbols::XKey> expected;
    };
    const QList<Case> cases = {
        {{49, 256}, HotKeySymbols::XKey{0x20, 64}},           // Super+Space
        {{96, 512}, HotKeySymbols::XKey{0xffc2, 1}},          // Shift+F5
        {{0, 4096 | 2048}, HotKeySymbols::XKey{'a', 4 | 8}},  // Ctrl+Alt+A
        {{80, 0}, HotKeySymbols::XKey{0xffbe + 18, 0}},       // F19
        {{90, 0}, HotKeySymbols::XKey{0xffbe + 19, 0}},       // F20
        {{200, 256}, std::nullopt},                           // no such key
        {{70000, 256}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.keyCode);
        EXPECT_EQ(HotKeySymbols::of(c.key), c.expected);
    }
}

} // namespace
