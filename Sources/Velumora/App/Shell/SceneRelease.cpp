/*
 * Watches window events across the application and releases the scene once no window has been
 * visible for the whole delay. Show, hide and close events lead to a deferred check(), which
 * starts or stops a single-shot timer; when it fires, the windows are examined again before
 * anything is released.
 */
#include "Velumora/App/Shell/SceneRelease.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

SceneRelease::SceneRelease(std::chrono::milliseconds delay, QObject *parent) : QObject(parent)
{
    m_wait.setSingleShot(true);
    m_wait.setInterval(delay);
    connect(&m_wait, &QTimer::timeout, this, &SceneRelease::timeUp);
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool SceneRelease::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::Close) && qobject_cast<QWindow *>(watched)) {
        if (type == QEvent::Show)
            m_released = false;
        // Looked at on the next pass of the loop, when a closed window has gone.
        if (!m_checkPending) {
            // Several events in one pass share a single check.
            m_checkPending = true;
            QTimer::singleShot(0, this, [this] {
                m_checkPending = false;
                check();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

bool SceneRelease::anyWindowShown()
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow *window) { return window->isVisible(); });
}

void SceneRelease::check()
{
    // A wait already running is not restarted, so further hide events cannot postpone the release.
    if (anyWindowShown())
        m_wait.stop();
    else if (!m_released && !m_wait.isActive())
        m_wait.start();
}

void SceneRelease::timeUp()
{
    if (anyWindowShown() || m_released)
        return;
    if (mayRelease && !mayRelease()) {
        // A refusal starts another full delay.
        m_wait.start();
        return;
    }
    // Set before the callback, so window events it causes do not start a new wait.
    m_released = true;
    if (release)
        release();
}
