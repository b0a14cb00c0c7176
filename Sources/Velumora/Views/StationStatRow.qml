pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// One station of the statistics' top list: its artwork, its name, how long it was heard and a bar
// of its share of the longest-heard station's time in the station's own hue. A double click plays
// it when it has a stream.
Item {
    id: row

    required property string rowID
    required property string name
    required property string value
    required property real share
    required property real hue
    required property var station
    required property bool canPlay

    signal playRequested(string id)

    implicitHeight: 30
    objectName: "stationStatRow-" + rowID
    Accessible.role: Accessible.ListItem
    Accessible.name: name + ", " + value
    Accessible.onPressAction: row.playRequested(row.rowID)

    TapHandler {
        onDoubleTapped: row.playRequested(row.rowID)
    }

    Row {
        anchors.fill: parent
        spacing: 10
        StationArtwork {
            anchors.verticalCenter: parent.verticalCenter
            station: row.station
            size: 28
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 38
            spacing: 4
            Item {
                width: parent.width
                height: nameLabel.implicitHeight
                Label {
                    id: nameLabel
                    anchors.left: parent.left
                    anchors.right: timeLabel.left
                    anchors.rightMargin: 8
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Typography.bodyFont
                    color: Theme.primary
                }
                Label {
                    id: timeLabel
                    anchors.right: parent.right
                    text: row.value
                    textFormat: Text.PlainText
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.secondary
                }
            }
            Item {
                width: parent.width
                height: 4
                Rectangle {
                    objectName: "shareBar"
                    width: Math.max(4, parent.width * row.share)
                    height: 4
                    radius: 2
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.hsb(row.hue, 0.7, 0.85, 1) }
                        GradientStop { position: 1; color: Theme.hsb(row.hue, 0.7, 0.85, 0.7) }
                    }
                }
            }
        }
    }
}
