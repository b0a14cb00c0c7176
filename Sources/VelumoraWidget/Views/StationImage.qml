import QtQuick

// A station's picture from the program, or its generated tile: the palette's gradient with the
// name's first letter.
Item {
    id: image
    property real size: 24
    property string picture: ""
    property string initial: ""
    property color firstColor: "gray"
    property color secondColor: "black"
    readonly property real cornerRadius: size >= 40 ? 10 : size >= 24 ? 6 : 4

    implicitWidth: size
    implicitHeight: size

    GradientSquare {
        anchors.fill: parent
        visible: photo.status !== Image.Ready
        radius: image.cornerRadius
        firstColor: image.firstColor
        secondColor: image.secondColor
        Text {
            anchors.centerIn: parent
            text: image.initial
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: Math.max(1, image.size * 0.42)
            font.bold: true
        }
    }
    Image {
        id: photo
        anchors.fill: parent
        source: image.picture
        sourceSize.width: image.size * 2
        sourceSize.height: image.size * 2
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
        cache: false
    }
    Rectangle {
        anchors.fill: parent
        radius: image.cornerRadius
        color: "transparent"
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.15)
    }
}
