/*
 * Switches Qt Quick's per-frame hover delivery on for one frame in a cycle and off for the rest,
 * moving on a step at each swapped frame.
 */
#include "Velumora/Views/HoverThrottle.h"

// The switch is private to Qt Quick (Qt's own tests turn it off the same way).
#include <QtQuick/private/qquickdeliveryagent_p_p.h>
#include <QtQuick/private/qquickwindow_p.h>

#include <algorithm>

namespace {

QQuickDeliveryAgentPrivate *deliveryOf(QQuickWindow *window)
{
    return window ? QQuickWindowPrivate::get(window)->deliveryAgentPrivate() : nullptr;
}

} // namespace

// At least 1, since the count is taken modulo this value; 1 leaves hover on for every frame.
HoverThrottle::HoverThrottle(QQuickWindow *window, int every) : QObject(window), m_window(window), m_every(std::max(1, every))
{
    if (!window)
        return;
    connect(window, &QQuickWindow::frameSwapped, this, &HoverThrottle::frameDone);
    // Sets the switch for the first frame: with 4, frames 1, 5 and 9 send hover.
    frameDone();
}

bool HoverThrottle::nextFrameHovers() const
{
    const QQuickDeliveryAgentPrivate *delivery = deliveryOf(m_window);
    return delivery && delivery->frameSynchronousHoverEnabled;
}

void HoverThrottle::frameDone()
{
    if (QQuickDeliveryAgentPrivate *delivery = deliveryOf(m_window))
        delivery->frameSynchronousHoverEnabled = m_frames == 0;
    m_frames = (m_frames + 1) % m_every;
}
