/*
 * Computes the panel's corner from an anchor rectangle, then pushes it inside the screen; place
 * gathers the live pointer and screen for position.
 */
#include "Velumora/Views/TrayPanelPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Room between the icon (or the pointer) and the panel.
constexpr int gap = 4;

} // namespace

QPoint TrayPanelPlacement::position(const QRect &icon, const QPoint &cursor, const QSize &panel, const QRect &screen)
{
    const QRect anchor = icon.isEmpty() ? QRect(cursor, QSize(1, 1)) : icon;
    int x = anchor.center().x() - panel.width() / 2;
    // QRect's bottom is its last pixel, hence the 1: an icon from 0 to 23 puts the panel at 28.
    int y = anchor.bottom() + 1 + gap;
    if (anchor.center().y() > screen.center().y())
        y = anchor.top() - gap - panel.height();
    if (!screen.isEmpty()) {
        // A panel wider than the screen keeps its left edge visible, because max keeps the bounds
        // ordered.
        x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - panel.width()));
        y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - panel.height()));
    }
    return {x, y};
}

QPoint TrayPanelPlacement::place(const QRect &icon, const QSize &panel) const
{
    const QPoint cursor = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(icon.isEmpty() ? cursor : icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a screen the empty rectangle skips the clamping.
    return position(icon, cursor, panel, screen ? screen->availableGeometry() : QRect());
}
