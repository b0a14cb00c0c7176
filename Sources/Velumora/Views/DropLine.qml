import QtQuick
import Velumora

// Where dropped items will go: a line straddling the top edge of the row under the drag.
Rectangle {
    property bool shown
    height: 2
    radius: 1
    color: Theme.accent
    // Hidden, not see-through: a hidden line is left out of the scene the window draws each frame.
    visible: shown
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.leftMargin: 6
    anchors.rightMargin: 6
    y: -1
}
