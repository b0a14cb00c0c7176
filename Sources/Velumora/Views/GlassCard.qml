pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// The translucent card that floats over content: a rounded fill, a hairline outline and a soft
// shadow 6 points below it. No blur of what lies behind: the desktop's compositor is not asked.
Item {
    id: root

    property real radius: 10

    Accessible.ignored: true

    // The shadow: rings that grow and fade, about an 18-point blur.
    Repeater {
        model: 6
        delegate: Rectangle {
            required property int index
            readonly property real spread: 3 * (index + 1)
            x: -spread / 2
            y: 6 - spread / 2
            width: root.width + spread
            height: root.height + spread
            radius: root.radius + spread / 2
            color: "transparent"
            border.width: spread / 2 + 1
            border.color: Qt.rgba(0, 0, 0, (Theme.dark ? 0.09 : 0.045) * (6 - index) / 6)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Theme.glass
        border.width: 0.5
        border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.18) : Theme.glassBorder
    }
}
