#pragma once

// Where the tray panel opens: centred under the tray icon when the desktop tells where the icon
// is (above it when the icon sits in the lower half of the screen), else at the pointer; always
// wholly on the screen. Window positions only count on X11.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtQml/qqmlregistration.h>

class TrayPanelPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TrayPanelPlacement(QObject *parent = nullptr) : QObject(parent) {}

    // The panel's top-left corner. An empty icon rectangle means the icon's place is unknown.
    [[nodiscard]] static QPoint position(const QRect &icon, const QPoint &cursor, const QSize &panel, const QRect &screen);
    // The same on the screen under the icon (or the pointer), with the pointer's position now.
    [[nodiscard]] Q_INVOKABLE QPoint place(const QRect &icon, const QSize &panel) const;
};
