/*
 * Combines a window's visibility signals and its filtered events into one flag. Both routes end in
 * check, which reads the window's state afresh and signals only when the result differs.
 */
#include "Velumora/Views/WindowExposure.h"

#include <QEvent>

WindowExposure::WindowExposure(QObject *parent) : QObject(parent) {}

bool WindowExposure::shows(bool visible, QWindow::Visibility visibility, bool exposed)
{
    return visible && exposed && visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

// The former window loses its filter and both connections before the new one gets them. The
// closing check updates the flag at once, also for null, where it becomes false. windowChanged
// goes out first, so its receivers still see the earlier flag.
void WindowExposure::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_visibility);
        disconnect(m_visible);
    }
    m_window = window;
    if (window) {
        // Exposure has no signal of its own: it comes as an event.
        window->installEventFilter(this);
        m_visibility = connect(window, &QWindow::visibilityChanged, this, &WindowExposure::check);
        m_visible = connect(window, &QWindow::visibleChanged, this, &WindowExposure::check);
    }
    Q_EMIT windowChanged();
    check();
}

bool WindowExposure::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Expose || type == QEvent::Show || type == QEvent::Hide)
            check();
        else if (type == QEvent::Destroy)
            setWindow(nullptr);
    }
    // The filter just observes: the event goes on to the base class and is not swallowed here.
    return QObject::eventFilter(watched, event);
}

void WindowExposure::check()
{
    // The event comes before the window's own handling; the window's state is already set.
    const bool shown = m_window && shows(m_window->isVisible(), m_window->visibility(), m_window->isExposed());
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}
