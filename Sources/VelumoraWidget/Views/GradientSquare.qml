import QtQuick
import QtQuick.Shapes

// A rounded rectangle filled from its top-leading to its bottom-trailing corner.
Shape {
    id: square
    property color firstColor: "gray"
    property color secondColor: "black"
    property real radius: 0

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0
            y1: 0
            x2: square.width
            y2: square.height
            GradientStop { position: 0; color: square.firstColor }
            GradientStop { position: 1; color: square.secondColor }
        }
        PathSvg {
            readonly property real r: Math.min(square.radius, square.width / 2, square.height / 2)
            readonly property real w: square.width
            readonly property real h: square.height
            path: "M " + r + " 0 L " + (w - r) + " 0 A " + r + " " + r + " 0 0 1 " + w + " " + r
                  + " L " + w + " " + (h - r) + " A " + r + " " + r + " 0 0 1 " + (w - r) + " " + h
                  + " L " + r + " " + h + " A " + r + " " + r + " 0 0 1 0 " + (h - r)
                  + " L 0 " + r + " A " + r + " " + r + " 0 0 1 " + r + " 0 Z"
        }
    }
}
