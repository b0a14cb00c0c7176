#pragma once

// The application's palette, role by role, on one window, kept up as the palette changes: Qt
// Quick Controls draw from the palette their window sets and not from the application's, so
// every window of the program carries one of these and shows the same light or dark colours.
//
//     Window { id: root; WindowPalette { window: root } }

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class WindowPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit WindowPalette(QObject *parent = nullptr);

    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // Every role of every colour group of the palette onto a QML palette object (the `palette`
    // of a window or an item); whether it was one.
    static bool apply(const QPalette &from, QObject *palette);

Q_SIGNALS:
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QPointer<QQuickWindow> m_window;
};
