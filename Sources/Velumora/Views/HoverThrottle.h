#pragma once

// After each frame in which something changed, Qt Quick sends the resting pointer's hover through
// every hover-enabled part of the window, so that a control moving under the pointer learns it is
// hovered. While the live spectrum moves, that is every frame, and it was about a seventh of the
// open window's cost. This lets it go through on one frame in `every`: a control that moves under
// a resting pointer learns it a few frames later; the pointer's own moves are sent at once as
// before.

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

class HoverThrottle : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultEvery = 4;

    explicit HoverThrottle(QQuickWindow *window, int every = defaultEvery);

    // Whether the next frame sends the resting pointer's hover (for the tests).
    [[nodiscard]] bool nextFrameHovers() const;

private:
    void frameDone();

    QPointer<QQuickWindow> m_window;
    int m_every;
    int m_frames = 0;
};
