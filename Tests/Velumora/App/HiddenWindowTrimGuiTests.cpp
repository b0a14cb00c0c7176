/*
 * Shows a small window and checks when the trim watching it fires, counting calls of onTrimmed.
 * The window has to be exposed before the trim is attached, and each test then hides or shows it
 * and lets the event loop run past the delay. One hiding gives one trim, a quick return gives
 * none, and a trimmed window must still draw.
 */
#include "Velumora/App/Shell/HiddenWindowTrim.h"

#include "Support/PlainWindow.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An upper limit only: qWaitFor returns as soon as the trim is counted.
constexpr auto patience = HiddenWindowTrim::delay * 3;

// A small window of the QML engine with a trim watching it, counting the trims.
class HiddenWindowTrimTest : public testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        window = PlainWindow::make(engine, error);
        ASSERT_TRUE(window) << error.toStdString();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        trim = std::make_unique<HiddenWindowTrim>(window.get(), &engine);
        trim->onTrimmed = [this] { ++trims; };
    }
    void TearDown() override
    {
        // The trim was given the bare window pointer, so it goes first.
        trim.reset();
        window.reset();
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<HiddenWindowTrim> trim;
    int trims = 0;
};

TEST_F(HiddenWindowTrimTest, AHiddenWindowGivesBackOnceAndDrawsAgainWhenShown)
{
    // Shown, it keeps everything.
    QTest::qWait(int(HiddenWindowTrim::delay.count()) + 200);
    EXPECT_EQ(trims, 0);

    window->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return trims == 1; }, int(patience.count())));
    QTest::qWait(int(HiddenWindowTrim::delay.count()) + 200);
    EXPECT_EQ(trims, 1) << "a window that stays hidden is trimmed once";

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage drawn = window->grabWindow();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixelColor(drawn.width() - 2, drawn.height() - 2), PlainWindow::colour);
}

TEST_F(HiddenWindowTrimTest, AWindowShownAgainAtOnceKeepsItsMemory)
{
    window->hide();
    // A quarter of the delay, so the window returns before a trim is due.
    QTest::qWait(int(HiddenWindowTrim::delay.count()) / 4);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(int(HiddenWindowTrim::delay.count()) + 200);
    EXPECT_EQ(trims, 0);
}

} // namespace
