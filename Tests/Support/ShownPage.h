#pragma once

// A view test's page over the program's model, loaded into a ScreenshotView: a root of the
// page's colour that takes the `model`, around the items under test; shown and active for a test
// that clicks and types.

#include "Support/Screenshot.h"

#include <QByteArray>
#include <QTest>
#include <QVariantMap>

// The QML of the page: the root (`root`, with its `model`) around these items.
inline QByteArray modelPage(const QByteArray &items)
{
    return QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Velumora
Rectangle {
    id: root
    required property AppModel model
    color: Theme.page
)") + items + QByteArrayLiteral("\n}\n");
}

// Loads the QML with these properties and shows the window, waiting until it is exposed and
// active; for a screenshot it is only loaded, as the picture shows it when it grabs it (a static
// screen draws its first frame only once).
inline Expected<void, PeerError> showPage(ScreenshotView &view, const QByteArray &qml, const QVariantMap &properties,
                                          bool forScreenshot = false)
{
    if (auto loaded = view.load(qml, properties); !loaded)
        return loaded;
    if (forScreenshot)
        return {};
    view.window().show();
    if (!QTest::qWaitForWindowExposed(&view.window()))
        return Unexpected(PeerError{QStringLiteral("the window did not show")});
    view.window().requestActivate();
    if (!QTest::qWaitForWindowActive(&view.window()))
        return Unexpected(PeerError{QStringLiteral("the window did not become active")});
    return {};
}
