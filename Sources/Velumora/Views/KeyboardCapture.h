#pragma once

// The whole keyboard for a window while `active` is true and the window shows (see KeyboardGrab):
// a field that records a combination gets it even when another program holds it by a key grab.
// Let go of when `active` ends, the window hides, or this goes.
//
//     KeyboardCapture { window: root.Window.window; active: root.recording && field.activeFocus }

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>

class KeyboardGrab;

class KeyboardCapture : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // Whether the window system gave the keyboard.
    Q_PROPERTY(bool held READ held NOTIFY heldChanged)

public:
    explicit KeyboardCapture(QObject *parent = nullptr);
    ~KeyboardCapture() override;

    [[nodiscard]] QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] bool held() const { return m_grab != nullptr; }

Q_SIGNALS:
    void windowChanged();
    void activeChanged();
    void heldChanged();

private:
    // Takes or lets go of the keyboard as wanted now; `before`: whether it was held.
    void update(bool before);

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_visible;
    bool m_active = false;
    std::unique_ptr<KeyboardGrab> m_grab;
};
