/*
 * Mirrors a window's state into two bindable flags and tells the model whether the main window is
 * active. Window signals lead to update(), which reads the window and goes through the setters;
 * changes of activity or visibility then reach the model through tellModel(). Window and model may
 * be set in either order, since each setter connects the two as far as they are known.
 */
#include "Velumora/Model/ViewModels/WindowChromeState.h"

#include "Velumora/Model/AppModel.h"

#include "Platform/WindowActivation.h"

WindowChromeState::WindowChromeState(QObject *parent) : QObject(parent) {}

void WindowChromeState::setIsFullScreen(bool value)
{
    if (m_isFullScreen == value)
        return;
    m_isFullScreen = value;
    Q_EMIT isFullScreenChanged();
}

void WindowChromeState::setIsActive(bool value)
{
    if (m_isActive == value)
        return;
    m_isActive = value;
    tellModel();
    Q_EMIT isActiveChanged();
}

void WindowChromeState::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    // Without this the previous window's signals would go on triggering updates here.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window) {
        connect(m_window, &QWindow::visibilityChanged, this, &WindowChromeState::update);
        connect(m_window, &QWindow::activeChanged, this, &WindowChromeState::update);
        // update() leaves m_isActive alone for a hidden window, so hiding has to reach the model
        // by this separate path.
        connect(m_window, &QWindow::visibleChanged, this, &WindowChromeState::tellModel);
    }
    setModel(m_model); // hands the model the new window's opener
    update();
    tellModel();
    Q_EMIT windowChanged();
}

void WindowChromeState::setModel(AppModel *model)
{
    const bool changed = m_model != model;
    m_model = model;
    if (m_model) {
        // Held weakly: the model keeps the opener after the window is gone.
        QPointer<QWindow> window = m_window;
        m_model->setOpenMainWindow([window] { bringForward(window); });
        tellModel();
    }
    if (changed)
        Q_EMIT modelChanged();
}

void WindowChromeState::update()
{
    if (!m_window)
        return;
    setIsFullScreen(m_window->visibility() == QWindow::FullScreen);
    // Until the window is first shown it counts as active, as the desktop will make it.
    if (m_window->isVisible() && m_window->isExposed())
        setIsActive(m_window->isActive());
}

void WindowChromeState::tellModel()
{
    if (m_model)
        m_model->setMainWindowIsActive(m_window && m_window->isVisible() && m_isActive);
}

void WindowChromeState::bringForward(QWindow *window)
{
    WindowActivation::bringForward(window);
}
