pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// One genre: a tile in the genre's two hues with its name, its station count and its symbol
// tilted in the corner. A click shows the genre's stations.
AbstractButton {
    id: tile

    required property string tag
    required property string name
    required property string countText
    required property real hue
    required property real secondHue
    required property string symbol

    objectName: "genreTile-" + tag
    implicitHeight: 76
    Accessible.role: Accessible.Button
    Accessible.onPressAction: clicked()
    Accessible.name: name + ", " + countText

    background: Item {
        Accessible.ignored: true
        scale: tile.hovered ? 1.03 : 1
        Behavior on scale { NumberAnimation { duration: Theme.duration(200); easing.type: Easing.OutBack } }
        Rectangle {
            width: parent.width
            height: parent.height
            y: 4
            radius: 10
            color: Theme.hsb(tile.hue, 0.7, 0.85, tile.hovered ? 0.35 : 0.15)
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            clip: true
            color: "transparent"
            CardBackdrop {
                anchors.fill: parent
                radius: 10
                from: Theme.hsb(tile.hue, 0.7, 0.62, 1)
                to: Theme.hsb(tile.secondHue, 0.85, 0.3, 1)
            }
            SymbolIcon {
                x: parent.width - width + 20 - 8
                y: parent.height - height + 12 - 4
                name: tile.symbol
                size: 54
                color: Qt.rgba(1, 1, 1, 0.18)
                rotation: -12
            }
        }
    }
    contentItem: Item {
        Column {
            anchors { left: parent.left; bottom: parent.bottom; margins: 12 }
            spacing: 1
            Label {
                Accessible.ignored: true
                text: tile.name
                textFormat: Text.PlainText
                font: Typography.headlineFont
                color: "white"
            }
            Label {
                Accessible.ignored: true
                text: tile.countText
                textFormat: Text.PlainText
                font: Typography.captionFont
                color: "white"
                opacity: 0.75
            }
        }
    }
}
