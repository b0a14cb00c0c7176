pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// A square icon button of the now-playing card: a symbol on a light translucent square, its help
// text as tool tip and accessible name. A disabled button says why in its help.
AbstractButton {
    id: root

    property string symbol
    property string help
    property color tint: "white"

    width: 38
    height: 38
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.onPressAction: clicked()
    Accessible.name: help
    // A hidden button is no control to reach.
    Accessible.ignored: !visible
    background: Rectangle {
        radius: 6
        color: Qt.rgba(1, 1, 1, root.hovered && root.enabled ? 0.26 : 0.18)
    }
    contentItem: Item {
        opacity: root.enabled ? 1 : 0.45
        SymbolIcon {
            anchors.centerIn: parent
            name: root.symbol
            size: 15
            color: root.tint
        }
    }
    // Hover reaches a disabled button through its own handler, so its reason still shows.
    HoverHandler { id: hover }
    HoverToolTip {
        shown: hover.hovered && root.help.length > 0
        text: root.help
    }
}
