import QtQuick

// The ring around the control that has the keys' focus.
Rectangle {
    property real cornerRadius: 6
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.color: "white"
    border.width: 2
    visible: parent ? parent.activeFocus : false
    Accessible.ignored: true
}
