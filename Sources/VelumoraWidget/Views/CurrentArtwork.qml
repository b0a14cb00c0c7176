import QtQuick
import VelumoraWidget

// What plays: the track's cover, the station's picture or generated tile, or the placeholder;
// with the recording mark at its corner while recording.
Item {
    id: artwork
    required property WidgetPlayer player
    property real size: 56
    readonly property real cornerRadius: size >= 40 ? 10 : size >= 24 ? 6 : 4

    implicitWidth: size
    implicitHeight: size

    StationImage {
        anchors.fill: parent
        visible: artwork.player.hasStation
        size: artwork.size
        picture: artwork.player.artwork
        initial: artwork.player.stationInitial
        firstColor: artwork.player.tileFirstColor
        secondColor: artwork.player.tileSecondColor
    }
    Rectangle {
        anchors.fill: parent
        visible: !artwork.player.hasStation
        radius: artwork.cornerRadius
        color: Qt.rgba(1, 1, 1, 0.15)
        Glyph {
            anchors.centerIn: parent
            name: "dot.radiowaves.left.and.right"
            size: artwork.size * 0.4
            color: Qt.rgba(1, 1, 1, 0.85)
        }
    }
    Rectangle {
        objectName: "recordingMark"
        visible: artwork.player.isRecording
        width: 10
        height: 10
        radius: 3
        x: artwork.size - width + 3
        y: artwork.size - height + 3
        color: "red"
        border.color: "white"
        border.width: 1.5
        Accessible.role: Accessible.Indicator
        Accessible.name: artwork.player.recordingLabel
    }
}
