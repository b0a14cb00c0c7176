#pragma once

// The test window of a settings tab and its menus: the page behind the controls, in the
// application's palette of the moment (light or dark, as in the windows), with a nudge that makes
// a window whose content has settled draw again; and the waits, pictures and clicks over it.

#include "Support/Screenshot.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>

// The window's QML: the root (`root`, with its `model`) around these items.
inline QByteArray settingsTabWindow(const char *items)
{
    return QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Velumora

Rectangle {
    id: root
    required property AppModel model
    color: Theme.page
    // Moved before a picture is taken, so that a window whose content has settled draws again.
    function nudge() { nudger.x = 1 - nudger.x }
    Rectangle { id: nudger; width: 1; height: 1; color: Theme.page }
    // The controls in the application's palette of the moment, light or dark, as in the windows.
    WindowPalette { window: root.Window.window }
)") + QByteArray(items)
           + QByteArrayLiteral("}\n");
}

// Waits for the next frame, which lays out what waits to be laid out: items are where they show.
inline void settle(ScreenshotView &view)
{
    bool swapped = false;
    const QMetaObject::Connection connection = QObject::connect(&view.window(), &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    if (view.root())
        QMetaObject::invokeMethod(view.root(), "nudge");
    (void)QTest::qWaitFor([&swapped] { return swapped; }, 3000);
    QObject::disconnect(connection);
}

// A picture of the window as it is now: the root's nudge makes a settled window draw again.
inline Expected<QImage, PeerError> snap(ScreenshotView &view, const QString &name)
{
    if (view.root())
        QMetaObject::invokeMethod(view.root(), "nudge");
    return view.take(name);
}

// A click in the middle of the item, once it stands where it shows.
inline void clickCentre(ScreenshotView &view, QQuickItem *target)
{
    settle(view);
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    QCoreApplication::processEvents();
}
