#pragma once

// How the Settings window follows the height of its tab: a reported content height is rounded up
// and kept when above 0; the window's content then takes that height, at most the screen's
// available height less the window's frame, keeping its top edge, and moved up when its bottom
// would leave the available area. Changes of at most half a pixel leave the window alone.

#include <QObject>
#include <QQmlEngine>
#include <QRect>
#include <QRectF>
#include <QVariant>
#include <QWindow>

#include <optional>

namespace SettingsHeight {

// The height to keep for a report: rounded up; none for 0 or less (and for no number).
[[nodiscard]] std::optional<int> stored(double reported);

struct Fit {
    // The window's content rectangle in screen coordinates after the change.
    QRect content;
    bool operator==(const Fit &) const = default;
};

// content: the window's content rectangle now (its height may be fractional); frame: the height
// of the title bar above it; available: the screen's available area (an empty one counts as 1440
// by 900 at the origin). None when the height would move by at most 0.5.
[[nodiscard]] std::optional<Fit> fit(int height, const QRectF &content, int frame, const QRect &available);

} // namespace SettingsHeight

// The same for the window's views.
class SettingsGeometry final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The rounded height, or 0 for a report to ignore.
    Q_INVOKABLE static int stored(double reported);
    // The new content rectangle, or undefined when the window stays as it is.
    Q_INVOKABLE static QVariant fit(int height, const QRectF &content, int frame, const QRect &available);
    // The available area of the window's screen; empty without one.
    Q_INVOKABLE static QRect available(QWindow *window);
    // What the desktop's decorations add above the window's content; 0 before it is shown.
    Q_INVOKABLE static int titleBar(QWindow *window);
};
