/*
 * Shows real windows, closes or hides them, and checks when the tray policy asks to quit. The
 * fixture holds the setting, the tray's presence and the quit count, and the policy reaches them
 * through hooks, so a test flips a bool and the next check sees it. A test usually shows its
 * windows, calls start(), closes them and then waits in settle(), because the decision falls in a
 * later pass of the event loop. The quit hook only counts, so the test process lives on.
 */
#include "Support/PeerTools.h"
#include "Velumora/App/Shell/TrayStayPolicy.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A policy with its setting and tray in the test's hands; it counts its quits.
class TrayStayPolicyWindows : public testing::Test {
protected:
    // A launch check after 10 seconds stays out of the way of tests that wait far less.
    void SetUp() override { policy = make(10000); }
    std::unique_ptr<TrayStayPolicy> make(int launchCheckMs)
    {
        TrayStayPolicy::Hooks hooks;
        // The hooks capture the fixture, so the policy must be gone before the fixture is.
        hooks.keepRunningInTray = [this] { return setting; };
        hooks.trayAvailable = [this] { return tray; };
        hooks.quit = [this] { ++quits; };
        hooks.log = [this](const QString &line) { log << line; };
        hooks.launchCheckMs = launchCheckMs;
        return std::make_unique<TrayStayPolicy>(hooks);
    }
    void TearDown() override
    {
        // The policy goes first, so that destroying windows still on show is not watched as a
        // closing.
        policy.reset();
        windows.clear();
        // start() turns this application-wide flag off; later tests in the process need it back.
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    QWindow *window(Qt::WindowType type = Qt::Window)
    {
        // Held by pointer, so the QWindow handed out stays valid when the vector grows.
        windows.push_back(std::make_unique<QWindow>());
        QWindow *made = windows.back().get();
        made->setFlags(type);
        made->resize(200, 100);
        made->show();
        return made;
    }
    // Lets the policy's next pass run.
    static void settle() { QTest::qWait(60); }

    bool setting = false;
    bool tray = false;
    int quits = 0;
    QStringList log;
    std::unique_ptr<TrayStayPolicy> policy;
    std::vector<std::unique_ptr<QWindow>> windows;
};

TEST_F(TrayStayPolicyWindows, ClosingTheLastWindowQuitsWithoutATray)
{
    QWindow *main = window();
    policy->start();
    // Qt's own quit is switched off, which leaves the decision to the policy alone.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    settle();
    EXPECT_EQ(quits, 0);
    main->close();
    settle();
    EXPECT_EQ(quits, 1);
}

TEST_F(TrayStayPolicyWindows, WithTheSettingAndATrayTheProgramLivesOn)
{
    setting = true;
    tray = true;
    QWindow *main = window();
    policy->start();
    main->close();
    settle();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(log.filter(QStringLiteral("in the tray")).size(), 1);
    // Opened and closed again: one line each time it goes to the tray, not one per check.
    QWindow *again = window();
    // The policy has to see the window open again, or the next close would not count as a new move
    // to the tray.
    settle();
    again->close();
    settle();
    policy->update();
    EXPECT_EQ(log.filter(QStringLiteral("in the tray")).size(), 2);
    // The tray host goes away while no window is open: the next check ends the program, once.
    tray = false;
    // The second call finds the same situation and must not quit again.
    policy->update();
    policy->update();
    EXPECT_EQ(quits, 1);
}

TEST_F(TrayStayPolicyWindows, TheSettingAloneIsNotEnough)
{
    setting = true;
    QWindow *main = window();
    policy->start();
    main->close();
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(log.filter(QStringLiteral("no tray")).size(), 1);
}

TEST_F(TrayStayPolicyWindows, OnlyTheProgramsOwnWindowsKeepItInSight)
{
    QWindow *main = window();
    QWindow *settings = window(Qt::Dialog);
    QWindow *panel = window(Qt::Tool);
    QWindow *menu = window(Qt::Popup);
    QWindow *tip = window(Qt::ToolTip);
    EXPECT_TRUE(TrayStayPolicy::isAppWindow(main));
    EXPECT_TRUE(TrayStayPolicy::isAppWindow(settings));
    EXPECT_FALSE(TrayStayPolicy::isAppWindow(panel));
    EXPECT_FALSE(TrayStayPolicy::isAppWindow(menu));
    EXPECT_FALSE(TrayStayPolicy::isAppWindow(tip));
    QWindow unmanaged;
    // The type is still Qt::Window; bypassing the window manager is what rules it out.
    unmanaged.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    EXPECT_FALSE(TrayStayPolicy::isAppWindow(&unmanaged));
    EXPECT_FALSE(TrayStayPolicy::isAppWindow(nullptr));

    policy->start();
    // One of two windows closed: the other keeps the program.
    main->close();
    settle();
    EXPECT_EQ(quits, 0);
    // The panel, the menu and the tool tip do not.
    settings->close();
    // The panel, menu and tip were never closed by the test, yet the program quits.
    settle();
    EXPECT_EQ(quits, 1);
}

TEST_F(TrayStayPolicyWindows, HidingCountsAsClosing)
{
    QWindow *main = window();
    policy->start();
    // hide() sends no close event, so the policy has to go by visibility.
    main->hide();
    settle();
    EXPECT_EQ(quits, 1);
}

TEST_F(TrayStayPolicyWindows, ALaunchWithoutAWindowIsCheckedOnce)
{
    policy = make(20);
    policy->start();
    // A second start() must not arm a second check, which would raise quits to 2.
    policy->start();
    EXPECT_TRUE(policy->isStarted());
    EXPECT_EQ(quits, 0);
    ASSERT_TRUE(PeerTools::waitFor([&] { return quits > 0; }, 2000));
    // 60 ms is long enough for another 20 ms check to show itself.
    settle();
    EXPECT_EQ(quits, 1);
}

TEST_F(TrayStayPolicyWindows, BeforeStartNothingIsWatched)
{
    QWindow *main = window();
    main->close();
    settle();
    EXPECT_EQ(quits, 0);
}

} // namespace
