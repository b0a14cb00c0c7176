import QtQuick

// The face of the play and step buttons: a rounded rectangle with one symbol, bright and dark
// when prominent, translucent white otherwise.
Rectangle {
    id: face
    property string symbol: "play.fill"
    property real size: 32
    property real faceWidth: size
    property bool prominent: false

    implicitWidth: faceWidth
    implicitHeight: size
    radius: size >= 36 ? 10 : 6
    color: Qt.rgba(1, 1, 1, prominent ? 0.92 : 0.16)

    Glyph {
        anchors.centerIn: parent
        name: face.symbol
        size: face.size * 0.4
        color: face.prominent ? Qt.rgba(0, 0, 0, 0.8) : "white"
    }
}
