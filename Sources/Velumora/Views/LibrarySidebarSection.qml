import QtQuick
import QtQuick.Controls
import Velumora

// Stand-in for the library section of the sidebar: its folders and stations as plain rows.
Column {
    id: root
    required property AppModel model
    required property MainViewModel view
    spacing: 1

    SidebarHeader {
        title: qsTr("Моя бібліотека")
    }
    Repeater {
        model: LibraryRowsStandIn { model: root.model }
        delegate: Loader {
            id: row
            required property bool isFolder
            required property string stationID
            required property string name
            required property var tags
            required property int depth
            required property string parentFolder
            required property int position
            width: root.width
            sourceComponent: isFolder ? folderRow : stationRow

            Component {
                id: stationRow
                StationRow {
                    objectName: "stationRow-" + row.stationID
                    model: root.model
                    view: root.view
                    station: ({ id: row.stationID, name: row.name, tags: row.tags })
                    parentFolder: row.parentFolder
                    position: row.position
                    depth: row.depth
                }
            }
            Component {
                id: folderRow
                Item {
                    implicitHeight: 28
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 8 + row.depth * 14
                        spacing: 8
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "folder"
                            color: Theme.secondary
                            size: 15
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.name
                            textFormat: Text.PlainText
                            font: Typography.bodyFont
                            color: Theme.foreground
                        }
                    }
                }
            }
        }
    }
}
