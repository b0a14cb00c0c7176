import QtQuick
import QtQuick.Layouts
import VelumoraWidget

// The widget's picture for its size: small (what plays and play/pause), medium (that and four
// listed stations), large (that, the step buttons and eight station tiles).
Item {
    id: layout
    required property WidgetPlayer player
    property string size: "medium"

    WidgetBackground {
        anchors.fill: parent
        player: layout.player
    }

    component Summary: ColumnLayout {
        id: summary
        required property WidgetPlayer player
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            CurrentArtwork { player: summary.player; size: 56; Layout.alignment: Qt.AlignTop }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
            PlayButton { player: summary.player; size: 32; Layout.alignment: Qt.AlignTop }
        }
        Item { Layout.minimumHeight: 6; Layout.fillHeight: true }
        NowPlayingText { player: summary.player; titleSize: 14; Layout.fillWidth: true }
    }

    Summary {
        objectName: "smallLayout"
        visible: layout.size === "small"
        anchors.fill: parent
        anchors.margins: 16
        player: layout.player
    }

    RowLayout {
        objectName: "mediumLayout"
        visible: layout.size === "medium"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        Summary {
            player: layout.player
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            spacing: 5
            StationsHeader { player: layout.player }
            NoStations {
                player: layout.player
                visible: layout.player.stationCount === 0
                Layout.fillWidth: true
            }
            Repeater {
                model: layout.player.stations
                delegate: StationRow {
                    id: stationRow
                    visible: stationRow.index < 4
                }
            }
            Item { Layout.fillHeight: true }
        }
    }

    ColumnLayout {
        objectName: "largeLayout"
        visible: layout.size !== "small" && layout.size !== "medium"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            CurrentArtwork { player: layout.player; size: 76 }
            NowPlayingText { player: layout.player; titleSize: 17; Layout.fillWidth: true }
        }
        RowLayout {
            spacing: 8
            StepButton { player: layout.player; forward: false }
            PlayButton { player: layout.player; size: 40; wide: true }
            StepButton { player: layout.player; forward: true }
            Item { Layout.fillWidth: true }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 0.5
            color: Qt.rgba(1, 1, 1, 0.18)
        }
        StationsHeader { player: layout.player }
        NoStations {
            player: layout.player
            visible: layout.player.stationCount === 0
            Layout.fillWidth: true
        }
        // Four equal columns whatever the count, so a short list packs at the leading side.
        Grid {
            visible: layout.player.stationCount > 0
            Layout.fillWidth: true
            columns: 4
            rowSpacing: 10
            columnSpacing: 8
            Repeater {
                model: layout.player.stations
                delegate: StationTile {
                    id: stationTile
                    visible: stationTile.index < 8
                    // The tiles are the grid's children.
                    width: stationTile.parent ? Math.max(10, (stationTile.parent.width - 3 * 8) / 4) : implicitWidth
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
