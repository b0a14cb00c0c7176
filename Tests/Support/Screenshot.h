#pragma once

// Screenshots of windows and views for the people who review them, with the few checks that can
// be made from pixels. Every window and screen has one such test; it runs on a real X server
// (XvfbDisplay: real fonts, the software renderer) and writes
// build/<preset>/Screenshots/<Name>.png.
//
//     #include "Support/Screenshot.h"
//     VELUMORA_USES_X_DISPLAY();                  // file scope: the test entry starts Xvfb
//
//     TEST(PlayerBarScreenshot, Playing) {
//         VELUMORA_SKIP_WITHOUT_X_DISPLAY();
//         ScreenshotView view(QSize(900, 120));  // a window of that size, and its QML engine
//         ViewSetup::prepare(view.engine());     // image providers etc. of the program
//         const auto loaded = view.load(R"(
//             import QtQuick
//             import Velumora
//             PlayerBar { }
//         )");                                   // or view.load(QUrl("qrc:/qt/qml/Velumora/Views/X.qml"))
//         ASSERT_TRUE(loaded) << loaded.error();
//         const auto shot = view.take(QStringLiteral("PlayerBarPlaying"));
//         ASSERT_TRUE(shot) << shot.error();
//         EXPECT_FALSE(Screenshot::isBlank(*shot));
//         EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(0, 0, 40, 40)), expected), 30);
//     }
//
// The loaded root is either an item (it fills the view's window and follows its size) or a
// window of its own (Window, ApplicationWindow), which is then shown and grabbed instead.
// Pictures are in device pixels; the tests run at a device pixel ratio of 1.

#include "Support/PeerError.h"
#include "Support/XvfbDisplay.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRect>
#include <QStringList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QQmlComponent;
class QQuickItem;

namespace Screenshot {

// build/<preset>/Screenshots, made when missing.
[[nodiscard]] QString folder();
// Writes the picture as <Name>.png in the folder; the path written.
Expected<QString, PeerError> save(const QImage &image, const QString &name);

// Shows the window when hidden, waits until it is exposed and has drawn a frame and until
// pending images have loaded (at most timeoutMs), then grabs it.
Expected<QImage, PeerError> grab(QQuickWindow &window, int timeoutMs = 10000);

// True when every pixel has the same colour (nothing drawn, or everything one fill).
[[nodiscard]] bool isBlank(const QImage &image);
// The mean colour (alpha included) of the region, clipped to the picture.
[[nodiscard]] QColor meanColor(const QImage &image, const QRect &region);
// Distance between two colours in 8-bit RGB space (alpha ignored): 0 same, ~441 black to white.
[[nodiscard]] double distance(const QColor &a, const QColor &b);
// How many pixels of the region are within `tolerance` of the colour.
[[nodiscard]] int countNear(const QImage &image, const QRect &region, const QColor &colour, double tolerance);

// The first item under `root` (an item or a window) with that objectName, searched through the
// visual children, so items that Repeaters and Loaders made are found too; null when none.
[[nodiscard]] QQuickItem *findItem(QObject *root, const QString &objectName);
// The same among the items on show: a hidden item and what it holds are passed over.
[[nodiscard]] QQuickItem *findShownItem(QObject *root, const QString &objectName);
// Where a click lands on the middle of the item, in its window. An item just made is placed by
// its layouts at their next polish, which a busy machine may not have reached: they are polished
// first, outermost first, and a shown window draws a frame, so the point is where the item shows.
[[nodiscard]] QPoint centreInWindow(QQuickItem *item);
// The texts of the visible items below `root` (an item or a window) that show one: labels,
// buttons, fields.
[[nodiscard]] QStringList shownTexts(QObject *root);
// The items of a Qt Quick Controls menu, in order (dividers too); of a picker's list, the rows it
// has made.
[[nodiscard]] QList<QQuickItem *> menuItems(QObject *menu);
// The item of `menu` that opens `submenu`; null when none does.
[[nodiscard]] QQuickItem *itemOpening(QObject *menu, QObject *submenu);

} // namespace Screenshot

// A window of a fixed size with its own QML engine, showing one loaded view.
class ScreenshotView {
public:
    explicit ScreenshotView(QSize size);
    ~ScreenshotView();
    ScreenshotView(const ScreenshotView &) = delete;
    ScreenshotView &operator=(const ScreenshotView &) = delete;

    [[nodiscard]] QQmlEngine &engine() { return *m_engine; }
    // The window that take() grabs: the view's own, or the loaded root when it is a window.
    [[nodiscard]] QQuickWindow &window();
    // The loaded root object (an item or a window); null before load.
    [[nodiscard]] QObject *root() const { return m_root; }

    // QML text whose imports are its own, or a file address; the root gets the properties.
    Expected<void, PeerError> load(const QByteArray &qml, const QVariantMap &initialProperties = {});
    Expected<void, PeerError> load(const QUrl &url, const QVariantMap &initialProperties = {});

    // Grabs the window and writes <Name>.png; the picture.
    Expected<QImage, PeerError> take(const QString &name, int timeoutMs = 10000);

private:
    Expected<void, PeerError> create(QQmlComponent &component, const QVariantMap &initialProperties);

    QSize m_size;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QObject> m_root;
};
