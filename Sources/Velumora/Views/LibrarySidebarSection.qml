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
// drops change only the rows they touch; the list makes only the rows on screen, so a library of
// thousands of stations costs what a screenful does. Without a height of its own it is as tall as
// all its rows (and makes them all).
Item {
    id: root

    required property AppModel model
    // A drag is over the header.
    property bool targeted: false
    // What scrolls above the header in the same list (the sidebar's places); nothing by default.
    property Component leading: null
    // Space around the rows, inside the scrolling list.
    property real margin: 0
    readonly property real rowWidth: width - 2 * margin
    readonly property int rowHeight: 28

    // Every row is as tall: the whole list's height is known before its rows are made.
    implicitHeight: (list.headerItem ? list.headerItem.height : 0) + list.count * (rowHeight + list.spacing) + 2 * margin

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
    // A folder's rename field shows, however far down its row lies: the list makes only the rows
    // in sight. Once the rows have followed the rename.
    Connections {
        target: root.model.navigation
        function onRenamingFolderChanged() { renamingShown.restart() }
    }
    Timer {
        id: renamingShown
        interval: 0
        onTriggered: root.showRenaming()
    }
    function showRenaming() {
        const row = rows.renamingRow()
        if (row >= 0)
            list.positionViewAtIndex(row, ListView.Contain)
    }

    KeptScroll {
        flickable: list
        offset: root.model.navigation.sidebarScroll
        onMoved: offset => root.model.navigation.sidebarScroll = offset
    }

    ListView {
        id: list
        objectName: "libraryRows"
        anchors.fill: parent
        leftMargin: root.margin
        rightMargin: root.margin
        topMargin: root.margin
        bottomMargin: root.margin
        spacing: 1
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: rows

        header: Column {
            width: root.rowWidth
            bottomPadding: 1
            Loader {
                width: parent.width
                active: root.leading !== null
                sourceComponent: root.leading
            }
            Item {
                id: header
                objectName: "libraryHeader"
                width: root.rowWidth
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
                    Accessible.onPressAction: addMenu.popup(addButton, 0, addButton.height)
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
        }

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

            width: root.rowWidth
            height: root.rowHeight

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
