// The global-key self test, run as a script would run it against a private X server: the test
// combination is registered when it is free and reported taken, with status 1, while another
// client holds it; either way it is let go of at the end. Without a reachable X display it says
// so and fails; on a Wayland desktop it says whether the portal's global shortcuts are missing.

#include "ProgramRun.h"
#include "Platform/GlobalShortcuts.h"
#include "Support/DBusSession.h"
#include "Support/FakeShortcutsPortal.h"
#include "Support/QtPrinters.h"
#include "Support/XvfbDisplay.h"
#include "Velumora/App/SelfTests/HotKeyProbe.h"
#include "Velumora/System/HotKeySymbols.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString layoutLine = QStringLiteral("Layout names: A S Space Right");

class HotKeyProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(XvfbDisplay::programs());
        ASSERT_TRUE(home.isValid());
        const auto started = display.start(QSize(640, 480));
        ASSERT_TRUE(started) << started.error();
        // An X session, whatever session the tests were started from; the display's cookie was
        // exported with it.
        qputenv("XDG_SESSION_TYPE", "x11");
        qunsetenv("WAYLAND_DISPLAY");
        const auto prepared = PeerTools::homeEnvironment(QProcessEnvironment::systemEnvironment(), home.path());
        ASSERT_TRUE(prepared);
        environment = *prepared;
    }

    // Whether another client can take the test combination now.
    static bool isFree()
    {
        GlobalShortcuts other;
        const std::optional<HotKeySymbols::XKey> key = HotKeySymbols::of(HotKeyProbe::testKey);
        return key && other.grab({{1, {key->keysym, key->modifiers}}}).isEmpty();
    }

    QTemporaryDir home;
    XvfbDisplay display;
    QProcessEnvironment environment;
};

TEST_F(HotKeyProbeTest, AFreeCombinationIsRegisteredAndLetGoOf)
{
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-hotkeys")}, environment);
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    EXPECT_EQ(run.lines, (QStringList{QStringLiteral("Ctrl+Alt+Shift+Super+F12: registered"), layoutLine}));
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    EXPECT_TRUE(isFree());
}

TEST_F(HotKeyProbeTest, ACombinationAnotherClientHoldsIsTaken)
{
    GlobalShortcuts other;
    const std::optional<HotKeySymbols::XKey> key = HotKeySymbols::of(HotKeyProbe::testKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(other.grab({{1, {key->keysym, key->modifiers}}}).isEmpty());

    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-hotkeys")}, environment);
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    EXPECT_EQ(run.lines, (QStringList{QStringLiteral("Ctrl+Alt+Shift+Super+F12: taken"), layoutLine}));

    // Once the other lets go, the test has it.
    other.releaseAll();
    EXPECT_EQ(ProgramRun::velumora({QStringLiteral("--probe-hotkeys")}, environment).status, 0);
}

TEST_F(HotKeyProbeTest, WithoutAnXDisplayItSaysSoAndFails)
{
    struct Case {
        std::optional<QString> display; // none: DISPLAY unset
        QString line;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("Global keys FAILED: no X display (DISPLAY is not set)")},
        {QStringLiteral(":9876"), QStringLiteral("Global keys FAILED: cannot reach the X display :9876 or this session's portal")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QProcessEnvironment without = environment;
        without.remove(QStringLiteral("DISPLAY"));
        if (c.display)
            without.insert(QStringLiteral("DISPLAY"), *c.display);
        const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-hotkeys")}, without);
        EXPECT_EQ(run.status, 1) << run.describe().toStdString();
        EXPECT_EQ(run.lines, QStringList{c.line});
    }
}

TEST_F(HotKeyProbeTest, OnAWaylandDesktopItNamesThePortalThatIsMissing)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs());
    DBusSession bus;
    const auto started = bus.start();
    ASSERT_TRUE(started) << started.error();
    const QString missing = QStringLiteral("Global keys FAILED: this Wayland desktop offers no global shortcuts "
                                           "(no org.freedesktop.portal.GlobalShortcuts on org.freedesktop.portal.Desktop)");
    const auto probe = [&] {
        QProcessEnvironment wayland = environment;
        wayland.remove(QStringLiteral("DISPLAY"));
        wayland.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        wayland.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        return ProgramRun::velumora({QStringLiteral("--probe-hotkeys")}, wayland);
    };
    for (const FakeShortcutsPortal::Lack &c : FakeShortcutsPortal::lacks()) {
        SCOPED_TRACE(c.name);
        FakeShortcutsPortal portal(bus.connect(QString::fromUtf8(c.name)), {}, c.offer.value_or(FakeShortcutsPortal::Offer::none));
        ASSERT_TRUE(!c.offer || portal.start());
        const ProgramRun run = probe();
        EXPECT_EQ(run.status, 1) << run.describe().toStdString();
        EXPECT_EQ(run.lines, QStringList{missing});
    }

    // With them, it says the desktop answers later.
    FakeShortcutsPortal portal(bus.connect(QStringLiteral("portal")));
    ASSERT_TRUE(portal.start());
    const ProgramRun run = probe();
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("Global keys FAILED: this Wayland session binds them through the desktop portal, "
                                                    "which answers later; run the test on an X display")});
}

} // namespace
