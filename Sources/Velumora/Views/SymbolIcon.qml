pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// A symbol of the table by its name ("play.fill"), square, in one colour. Decoration: a button
// that shows one carries the label.
Image {
    id: root

    property string name
    property color color: Theme.primary
    // Side of the square in logical pixels.
    property real size: Typography.body

    width: size
    height: size
    sourceSize.width: Math.ceil(size * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(size * Screen.devicePixelRatio)
    source: name.length > 0 ? "image://symbol/" + name + "?color=" + String(color).substring(1) : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    Accessible.ignored: true
}
