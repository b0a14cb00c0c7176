import QtQuick
import Velumora

// The ring around the control that has the keys' focus, over its parent's bounds.
Rectangle {
    property bool shown
    anchors.fill: parent
    anchors.margins: -2
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    visible: shown
    Accessible.ignored: true
}
