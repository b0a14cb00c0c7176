// The main window's hover throttle in a window on a real X server: while something changes at
// every frame, the resting pointer's hover goes through on one frame in four, and a control that
// moves under the resting pointer still learns it is hovered.
#include "Support/PeerTools.h"
#include "Support/XvfbDisplay.h"
#include "Velumora/Views/HoverThrottle.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

VELUMORA_USES_X_DISPLAY();

namespace {

// Counts the hover events it is sent.
class HoverCounter : public QQuickItem {
public:
    explicit HoverCounter(QQuickItem *parent) : QQuickItem(parent) { setAcceptHoverEvents(true); }
    int enters = 0;
    int moves = 0;

protected:
    void hoverEnterEvent(QHoverEvent *) override { ++enters; }
    void hoverMoveEvent(QHoverEvent *) override { ++moves; }
};

// A window with a counter under the pointer and an item moved at every frame.
class HoverThrottleTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QQuickWindow>();
        window->resize(200, 160);
        window->setColor(Qt::black);
        counter = new HoverCounter(window->contentItem());
        counter->setSize(QSizeF(100, 100));
        mover = new QQuickItem(window->contentItem());
        mover->setSize(QSizeF(10, 10));
        mover->setY(120);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [this] { ++frames; });
        // Something that changes at every frame: the moving item, as the spectrum does.
        QObject::connect(&ticks, &QTimer::timeout, window.get(), [this] { mover->setX(double((int(mover->x()) + 1) % 100)); });
        ticks.start(16);
    }

    // Puts the pointer on the counter and waits for it to be hovered.
    void restPointer()
    {
        QTest::mouseMove(window.get(), QPoint(50, 50));
        EXPECT_TRUE(QTest::qWaitFor([this] { return counter->enters > 0; }, 5000));
    }

    // The hover moves the counter is sent over that many frames, the pointer resting.
    int movesOver(int count)
    {
        const int movesBefore = counter->moves;
        const int framesBefore = frames;
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames - framesBefore >= count; }, 20000));
        measuredFrames = frames - framesBefore;
        return counter->moves - movesBefore;
    }

    std::unique_ptr<QQuickWindow> window;
    HoverCounter *counter = nullptr;
    QQuickItem *mover = nullptr;
    QTimer ticks;
    int frames = 0;
    int measuredFrames = 0;
};

TEST_F(HoverThrottleTest, TheRestingPointersHoverGoesThroughOnOneFrameInFour)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    restPointer();
    // Qt Quick alone sends it at every frame that changed something.
    const int unthrottled = movesOver(40);
    EXPECT_GE(unthrottled, measuredFrames - 4) << "the synthetic hover this throttle is for";
    HoverThrottle throttle(window.get());
    const int throttled = movesOver(40);
    EXPECT_LE(throttled, measuredFrames / HoverThrottle::defaultEvery + 2);
    EXPECT_GE(throttled, measuredFrames / HoverThrottle::defaultEvery - 2) << "still sent, one frame in four";
}

TEST_F(HoverThrottleTest, AControlMovedUnderTheRestingPointerIsStillHovered)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    HoverThrottle throttle(window.get());
    restPointer();
    auto *arriving = new HoverCounter(window->contentItem());
    arriving->setSize(QSizeF(20, 20));
    arriving->setPosition(QPointF(150, 120));
    QTest::qWait(100);
    EXPECT_EQ(arriving->enters, 0);
    arriving->setPosition(QPointF(40, 40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return arriving->enters > 0; }, 5000)) << "hovered a few frames later";
}

TEST_F(HoverThrottleTest, EveryFourthFrameSendsIt)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    HoverThrottle throttle(window.get());
    EXPECT_TRUE(throttle.nextFrameHovers()) << "the first frame after it is made";
    std::vector<bool> pattern;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, &throttle, [&] { pattern.push_back(throttle.nextFrameHovers()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pattern.size() >= 12; }, 20000));
    // After the n-th frame since it was made, the next one hovers when n is a multiple of four.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(pattern[i], (i + 1) % 4 == 0) << "after frame " << i + 1;
    HoverThrottle every(window.get(), 0);
    EXPECT_TRUE(every.nextFrameHovers()) << "one frame in none counts as every frame";
}

} // namespace
