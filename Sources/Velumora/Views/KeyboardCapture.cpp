/*
 * Holds a keyboard grab just while the object is active and its window visible. Changes of window,
 * activity or visibility all end in one update, which takes or drops the grab and reports a change
 * in whether it is held.
 */
#include "Velumora/Views/KeyboardCapture.h"

#include "Platform/KeyboardGrab.h"

KeyboardCapture::KeyboardCapture(QObject *parent) : QObject(parent) {}

KeyboardCapture::~KeyboardCapture() = default;

void KeyboardCapture::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    // A grab belongs to its window.
    const bool before = held();
    // The old state was read before this, so moving a held grab to another window that also gets
    // it emits no heldChanged.
    m_grab.reset();
    disconnect(m_visible);
    m_window = window;
    if (window)
        m_visible = connect(window, &QWindow::visibleChanged, this, [this] { update(held()); });
    Q_EMIT windowChanged();
    update(before);
}

void KeyboardCapture::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    update(held());
}

void KeyboardCapture::update(bool before)
{
    const bool wanted = m_active && m_window && m_window->isVisible();
    // A refused grab is not kept, so the next update tries again.
    if (!wanted)
        m_grab.reset();
    else if (!m_grab)
        if (auto grab = std::make_unique<KeyboardGrab>(m_window); grab->isHeld())
            m_grab = std::move(grab);
    if (held() != before)
        Q_EMIT heldChanged();
}
