// Qt 6.4's Loader refuses components bound to their file (pragma ComponentBehavior: Bound), and
// without it qmllint cannot see the ids the Loader's components read; a wrong name still fails
// the views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// The sidebar's "Мої станції": a header that takes drops (to the end of the top level) and holds
// the add menu, the featured catalog stations the library does not hold, then the library tree as
// indented station and folder rows. The rows come from one list model, so collapsing, renaming and
// drops change only the rows they touch.
Column {
    id: root

    required property AppModel model
    // A drag is over the header.
    property bool targeted: false

    spacing: 1

    // The header's drop: to the end of the top level.
    function dropOnHeader(text: string): bool {
        return libraryActions.drop(text, "")
    }

    LibraryActions {
        id: libraryActions
        model: root.model
    }
    LibraryRowsModel {
        id: rows
        model: root.model
    }

    Item {
        id: header
        objectName: "libraryHeader"
        width: root.width
        height: headerTitle.height + 18

        Rectangle {
            anchors.fill: parent
            radius: 6
            color: Theme.accent
            opacity: root.targeted ? 0.15 : 0
        }
        Label {
            id: headerTitle
            x: 8
            y: 14
            text: qsTr("Мої станції")
            textFormat: Text.PlainText
            font.pixelSize: Typography.caption
            font.weight: Font.DemiBold
            color: Theme.secondary
            Accessible.role: Accessible.Heading
        }
        Item {
            id: addButton
            objectName: "libraryAddButton"
            width: 20
            height: 18
            anchors.right: parent.right
            anchors.rightMargin: 4
            y: 10
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: qsTr("Додати")
            SymbolIcon {
                anchors.centerIn: parent
                name: "plus"
                size: 11
                color: Theme.secondary
            }
            TapHandler {
                onTapped: addMenu.popup(addButton, 0, addButton.height)
            }
            HoverHandler {
                id: addHover
            }
            ToolTip.visible: addHover.hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Додати")
        }
        LibraryAddMenu {
            id: addMenu
            actions: libraryActions
            folder: ""
        }
        DropArea {
            anchors.fill: parent
            keys: ["text/plain"]
            onEntered: root.targeted = true
            onExited: root.targeted = false
            onDropped: drop => {
                root.targeted = false
                if (root.dropOnHeader(drop.text))
                    drop.acceptProposedAction()
            }
        }
    }

    Repeater {
        objectName: "libraryRows"
        model: rows
        delegate: Item {
            id: entry

            required property bool isFolder
            required property int depth
            required property string parentFolder
            required property int nodeIndex
            required property string folder
            required property string stationID
            required property var station
            required property string name
            required property int count
            required property bool expanded
            required property bool selected
            required property bool renaming
            required property string payload
            required property bool current
            required property bool playing

            width: root.width
            height: 28

            Loader {
                anchors.fill: parent
                sourceComponent: entry.isFolder ? folderRow : stationRow
            }
            Component {
                id: folderRow
                FolderRow {
                    objectName: "folderRow-" + entry.name
                    actions: libraryActions
                    folder: entry.folder
                    name: entry.name
                    depth: entry.depth
                    count: entry.count
                    expanded: entry.expanded
                    selected: entry.selected
                    renaming: entry.renaming
                    payload: entry.payload
                }
            }
            Component {
                id: stationRow
                StationRow {
                    objectName: "stationRow-" + entry.stationID
                    model: root.model
                    actions: libraryActions
                    station: entry.station
                    parentFolder: entry.parentFolder
                    position: entry.nodeIndex
                    depth: entry.depth
                    current: entry.current
                    playing: entry.playing
                }
            }
        }
    }
}
