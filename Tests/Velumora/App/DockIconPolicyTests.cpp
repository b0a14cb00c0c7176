#include "Velumora/App/Shell/DockIconPolicy.h"

#include <gtest/gtest.h>

namespace {

using Decision = DockIconPolicy::Decision;

TEST(DockIconPolicy, DecisionWhenAWindowCloses)
{
    struct Case {
        bool keepRunningInTray;
        bool trayAvailable;
        bool appWindowVisible;
        Decision decision;
    };
    const Case cases[] = {
        // Another window is still open: nothing changes, whatever the rest.
        {false, false, true, Decision::keep},
        {false, true, true, Decision::keep},
        {true, false, true, Decision::keep},
        {true, true, true, Decision::keep},
        // The last one closed: the tray only with the setting and a tray that shows the icon.
        {true, true, false, Decision::liveInTray},
        {true, false, false, Decision::quit},
        {false, true, false, Decision::quit},
        {false, false, false, Decision::quit},
    };
    for (const Case &c : cases) {
        const DockIconPolicy::Situation situation{c.keepRunningInTray, c.trayAvailable, c.appWindowVisible};
        EXPECT_EQ(DockIconPolicy::decide(situation), c.decision)
            << "setting " << c.keepRunningInTray << ", tray " << c.trayAvailable << ", window " << c.appWindowVisible
            << ": " << DockIconPolicy::name(DockIconPolicy::decide(situation)).toStdString();
    }
}

} // namespace
