#pragma once

// Whether a window shows anything: shown, not minimised, and exposed (the window system reports
// a window that is fully covered, or on a desktop not shown, as not exposed). Moving views and
// animations run only while theirs does.
//
//     WindowExposure { id: exposure; window: Window.window }
//     SequentialAnimation { running: exposure.shown && … }

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class WindowExposure : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QWindow *window
               READ window
               WRITE setWindow
               NOTIFY windowChanged)
    Q_PROPERTY(bool shown
               READ shown
               NOTIFY shownChanged)

public:
    explicit WindowExposure(QObject *parent = nullptr);

    [[nodiscard]] QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    // False without a window.
    [[nodiscard]] bool shown() const { return m_shown; }

    [[nodiscard]] static bool shows(bool visible, QWindow::Visibility visibility, bool exposed);

Q_SIGNALS:
    void windowChanged();
    void shownChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();

    QPointer<QWindow> m_window;
    bool m_shown = false;
    QMetaObject::Connection m_visibility;
    QMetaObject::Connection m_visible;
};
