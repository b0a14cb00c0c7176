#pragma once

// The window of a view test that drives the views with real pointer and key input on an X server:
// the views in the Fusion style, a window of them over the model (the main window, or the test's
// own QML), shown where the test puts it and active; and its end, with what the engine deferred.

#include "Velumora/Model/AppModel.h"
#include "Velumora/Views/ViewSetup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRect>
#include <QTest>

#include <memory>

namespace InputWindow {

// The style is set once, before the first window (it cannot change after).
inline void useFusionStyle()
{
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        return true;
    }();
    (void)styled;
}

// The window that the QML makes over the model (the main window's when none is given), with the
// views' set-up; null, with the engine's message in `error`, when it cannot be made.
inline std::unique_ptr<QQuickWindow> make(QQmlEngine &qml, AppModel *model, QString &error, const QByteArray &source = {})
{
    ViewSetup::prepare(qml);
    QQmlComponent component(&qml);
    if (source.isEmpty())
        component.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/MainWindow.qml")));
    else
        component.setData(source, QUrl());
    if (!component.isReady()) {
        error = component.errorString();
        return nullptr;
    }
    std::unique_ptr<QQuickWindow> window(
        qobject_cast<QQuickWindow *>(component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model)}})));
    if (!window)
        error = QStringLiteral("the QML made no window");
    return window;
}

// Shown with that place and size, active; false when it never became active.
inline bool showActive(QQuickWindow &window, const QRect &geometry)
{
    window.resize(geometry.size());
    window.setPosition(geometry.topLeft());
    window.show();
    window.requestActivate();
    return QTest::qWaitForWindowActive(&window);
}

// The window gone, and what its items left for deferred deletion deleted too.
inline void close(std::unique_ptr<QQuickWindow> &window)
{
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace InputWindow
