#include "Velumora/App/Shell/TrayStayPolicy.h"

#include <gtest/gtest.h>

namespace {

using Decision = TrayStayPolicy::Decision;

TEST(TrayStayPolicy, DecisionWhenAWindowCloses)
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
        const TrayStayPolicy::Situation situation{c.keepRunningInTray, c.trayAvailable, c.appWindowVisible};
        EXPECT_EQ(TrayStayPolicy::decide(situation), c.decision)
            << "setting " << c.keepRunningInTray << ", tray " << c.trayAvailable << ", window " << c.appWindowVisible
            << ": " << TrayStayPolicy::name(TrayStayPolicy::decide(situation)).toStdString();
    }
}

} // namespace
