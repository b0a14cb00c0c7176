/*
 * Checks when closed windows lead to a release, using real windows, a short delay and callbacks
 * that count releases or refuse them. The tests show, close or hide windows and let the event loop
 * run, since the release comes later and not within the call. Counts that must rise are polled for
 * up to five seconds; counts that must stay are read after three times the delay.
 */
#include "Velumora/App/Shell/SceneRelease.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Short enough to keep the tests quick: waiting past it takes 450 ms, and a third of it is 50 ms.
constexpr auto delay = 150ms;

// A release watching the test's own windows, counting its releases.
class SceneReleaseWindows : public testing::Test {
protected:
    void SetUp() override
    {
        release = std::make_unique<SceneRelease>(delay);
        release->release = [this] { ++releases; };
        release->mayRelease = [this] { return allowed; };
    }
    void TearDown() override
    {
        // The release goes before the windows, so destroying them cannot count as one more
        // closing.
        release.reset();
        windows.clear();
    }
    QWindow *window()
    {
        // Windows are held by pointer, so the address returned stays good when the vector grows
        // for a second one.
        windows.push_back(std::make_unique<QWindow>());
        QWindow *made = windows.back().get();
        made->resize(200, 100);
        made->show();
        return made;
    }
    // Long enough for the release to have come, were it coming.
    static void waitPastTheDelay() { QTest::qWait(int(delay.count()) * 3); }

    std::unique_ptr<SceneRelease> release;
    std::vector<std::unique_ptr<QWindow>> windows;
    int releases = 0;
    bool allowed = true;
};

TEST_F(SceneReleaseWindows, TheWindowsGoOnceAllHaveBeenClosedForTheDelay)
{
    QWindow *main = window();
    QWindow *log = window();
    release->check();
    waitPastTheDelay();
    EXPECT_EQ(releases, 0) << "shown windows stay";

    main->close();
    waitPastTheDelay();
    EXPECT_EQ(releases, 0) << "one window still shows";
    log->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return releases == 1; }, 5000));
    waitPastTheDelay();
    EXPECT_EQ(releases, 1) << "released once for one closing";

    // Shown and closed again: released again.
    main->show();
    // Lets the event loop deal with the showing before the window is closed again.
    QTest::qWait(20);
    main->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return releases == 2; }, 5000));
}

TEST_F(SceneReleaseWindows, AWindowShownAgainWithinTheDelayKeepsItsScene)
{
    QWindow *main = window();
    main->close();
    QTest::qWait(int(delay.count()) / 3);
    main->show();
    waitPastTheDelay();
    EXPECT_EQ(releases, 0);
}

TEST_F(SceneReleaseWindows, WhatMayNotGoYetIsAskedAgainLater)
{
    // No window changes after permission is given below, so the release can only come from asking
    // again by itself.
    allowed = false;
    QWindow *main = window();
    main->close();
    waitPastTheDelay();
    EXPECT_EQ(releases, 0);
    allowed = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return releases == 1; }, 5000));
}

TEST_F(SceneReleaseWindows, AProgramStartedWithNoWindowShownReleasesWhenChecked)
{
    // With no window there is no closing to react to, so this call alone has to start the delay.
    release->check();
    EXPECT_TRUE(QTest::qWaitFor([&] { return releases == 1; }, 5000));
}

} // namespace
