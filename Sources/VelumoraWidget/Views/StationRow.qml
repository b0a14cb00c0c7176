import QtQuick
import QtQuick.Layouts
import VelumoraWidget

// One listed station in the medium size; a click anywhere on it plays it.
Item {
    id: row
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

    objectName: "stationRow-" + stationID
    implicitHeight: 24
    Layout.fillWidth: true

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: row.player.playStation(row.stationID)
    activeFocusOnTab: true
    Keys.onSpacePressed: row.player.playStation(row.stationID)
    Keys.onReturnPressed: row.player.playStation(row.stationID)
    Keys.onEnterPressed: row.player.playStation(row.stationID)
    FocusRing { }

    RowLayout {
        anchors.fill: parent
        spacing: 8
        StationImage {
            size: 24
            picture: row.picture
            initial: row.initial
            firstColor: row.firstColor
            secondColor: row.secondColor
        }
        Text {
            Layout.fillWidth: true
            text: row.name
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 12
            font.weight: row.current ? Font.DemiBold : Font.Normal
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Glyph {
            objectName: "speaker"
            visible: row.active
            name: "speaker.wave.2.fill"
            size: 9
            opacity: 0.85
        }
    }
    TapHandler {
        onTapped: row.player.playStation(row.stationID)
    }
}
