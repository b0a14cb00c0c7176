#pragma once

// The main window's facts for its views and the model: whether it is in full screen and whether
// it is the active window. It also connects the window to the model: the model's
// mainWindowIsActive follows isActive while the window is shown and is false once it is hidden,
// and the model's openMainWindow shows, raises and activates this window.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QWindow>

class AppModel;

class WindowChromeState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT
    Q_PROPERTY(bool isFullScreen READ isFullScreen WRITE setIsFullScreen NOTIFY isFullScreenChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    // Shows the window in front and gives it the focus; a minimised one is restored, keeping
    // whether it was maximised or in full screen. Nothing for none.
    static void bringForward(QWindow *window);

    explicit WindowChromeState(QObject *parent = nullptr);

    [[nodiscard]] bool isFullScreen() const { return m_isFullScreen; }
    [[nodiscard]] bool isActive() const { return m_isActive; }
    [[nodiscard]] QWindow *window() const { return m_window; }
    [[nodiscard]] AppModel *model() const { return m_model; }
    // Each setter announces only a change.
    void setIsFullScreen(bool value);
    void setIsActive(bool value);
    void setWindow(QWindow *window);
    void setModel(AppModel *model);

    // Reads the window's state again; a pass with nothing new announces nothing.
    Q_INVOKABLE void update();

Q_SIGNALS:
    void isFullScreenChanged();
    void isActiveChanged();
    void windowChanged();
    void modelChanged();

private:
    void tellModel();

    bool m_isFullScreen = false;
    bool m_isActive = true;
    QPointer<QWindow> m_window;
    QPointer<AppModel> m_model;
};
