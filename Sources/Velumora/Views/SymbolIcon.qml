pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// A symbol of the table by its name ("play.fill"), square, in one colour. Decoration: a button
// that shows one carries the label.
Item {
    id: root

    property string name
    property color color: Theme.primary
    // Side of the square in logical pixels.
    property real size: Typography.body
    readonly property alias status: picture.status

    // In logical pixels: the picture's own implicit size is in device pixels (its source size),
    // which a layout would take as twice the side at a screen scale of 2.
    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.ignored: true

    Image {
        id: picture
        anchors.fill: parent
        sourceSize.width: Math.ceil(root.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.size * Screen.devicePixelRatio)
        source: root.name.length > 0 ? "image://symbol/" + root.name + "?color=" + String(root.color).substring(1) : ""
        fillMode: Image.PreserveAspectFit
        smooth: true
        Accessible.ignored: true
    }
}
