#pragma once

// What the program asks of the windows it opens beyond showing them: the tray panel to place
// itself under the tray icon, the Settings window to open on a tab, the About window to come
// forward. One per QML engine; the windows follow its signals, so that the program reaches them
// through typed C++ rather than by the names of their functions.
//
//     Connections { target: WindowRequests; function onAboutRequested() { window.showWindow() } }

#include <QObject>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class WindowRequests : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The engine's one instance, made on first use and owned by the engine.
    [[nodiscard]] static WindowRequests *forEngine(QQmlEngine &engine);
    static WindowRequests *create(QQmlEngine *engine, QJSEngine *scriptEngine);

Q_SIGNALS:
    // The tray icon's place on the screen; empty when the desktop does not say.
    void panelRequested(const QRectF &icon);
    // A tab's key; empty keeps the tab chosen before.
    void settingsRequested(const QString &tab);
    void aboutRequested();

private:
    explicit WindowRequests(QObject *parent) : QObject(parent) {}
};
