#pragma once

// A small window of a QML engine, one plain colour with a line of text, for the tests of what
// watches windows.

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>

#include <memory>

namespace PlainWindow {

// Its colour, which a grab of it shows at its corners.
inline const QColor colour{0x20, 0x40, 0x80};

// Made hidden; null (with the engine's message in `error`) when it cannot be made.
inline std::unique_ptr<QQuickWindow> make(QQmlEngine &engine, QString &error)
{
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
Window {
    width: 120; height: 80
    color: "#204080"
    Text { text: "Velumora"; color: "white" }
})",
                      QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        error = component.errorString();
    return window;
}

} // namespace PlainWindow
