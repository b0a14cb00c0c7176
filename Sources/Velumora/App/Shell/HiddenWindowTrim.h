#pragma once

// What a window that shows nothing gives back: once it has been hidden, minimised or covered for a
// moment, its scene graph's caches, the QML engine's unused components and garbage, and the
// heap's free pages. Nothing the window shows is lost: it draws again as it is shown.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <functional>

class WindowExposure;

class HiddenWindowTrim : public QObject {
    Q_OBJECT

public:
    // How long a window shows nothing before its memory is given back: a window covered for a
    // moment, or hidden and shown again at once, keeps it.
    static constexpr std::chrono::milliseconds delay{2000};

    HiddenWindowTrim(QQuickWindow *window, QQmlEngine *engine, QObject *parent = nullptr);

    // Called after each trim (for the log and the tests).
    std::function<void()> onTrimmed;

private:
    void shownChanged();
    void trim();

    // A QWindow pointer: the window is read while it is being destroyed (it hides as it goes),
    // when it is no longer a QQuickWindow.
    QPointer<QWindow> m_window;
    QPointer<QQmlEngine> m_engine;
    WindowExposure *m_exposure = nullptr;
    QTimer m_wait;
};
