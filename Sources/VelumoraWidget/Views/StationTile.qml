import QtQuick
import VelumoraWidget

// One listed station in the large size: its picture with the current ring and the playing badge,
// and its name; a click anywhere on it plays it.
Item {
    id: tile
    required property WidgetPlayer player
    required property int index
    required property string stationID
    required property string name
    required property string picture
    required property string initial
    required property color firstColor
    required property color secondColor
    required property bool current
    required property bool active
    required property string label

    objectName: "stationTile-" + stationID
    implicitWidth: 66
    implicitHeight: 50 + 4 + caption.implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: tile.player.playStation(tile.stationID)
    activeFocusOnTab: true
    Keys.onSpacePressed: tile.player.playStation(tile.stationID)
    Keys.onReturnPressed: tile.player.playStation(tile.stationID)
    Keys.onEnterPressed: tile.player.playStation(tile.stationID)
    FocusRing { cornerRadius: 10 }

    StationImage {
        id: image
        anchors.horizontalCenter: parent.horizontalCenter
        size: 50
        picture: tile.picture
        initial: tile.initial
        firstColor: tile.firstColor
        secondColor: tile.secondColor

        Rectangle {
            objectName: "currentRing"
            anchors.fill: parent
            visible: tile.current
            radius: 10
            color: "transparent"
            border.color: "white"
            border.width: 2
        }
        Rectangle {
            objectName: "playingBadge"
            visible: tile.active
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 4
            width: 14
            height: 14
            radius: 4
            color: Qt.rgba(0, 0, 0, 0.55)
            Glyph {
                anchors.centerIn: parent
                name: "speaker.wave.2.fill"
                size: 8
            }
        }
    }
    Text {
        id: caption
        anchors.top: image.bottom
        anchors.topMargin: 4
        width: tile.width
        horizontalAlignment: Text.AlignHCenter
        text: tile.name
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 10
        font.weight: tile.current ? Font.DemiBold : Font.Normal
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    TapHandler {
        onTapped: tile.player.playStation(tile.stationID)
    }
}
