// Qt 6.4's Loader refuses components bound to their file (pragma ComponentBehavior: Bound), and
// without it qmllint cannot see the ids the Loader's components read; a wrong name still fails
// the views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// One station of the library in the sidebar: a click plays it, a right click opens its menu; it
// drags its payload as plain text (so it drops into other programs too) and takes drops before
// itself.
Item {
    id: root
    required property AppModel model
    required property MainViewModel view
    // Anything with id, name and tags.
    property var station
    // The folder holding the row's node (its UUID), empty at the top level.
    property string parentFolder
    // The node's position among its parent's items; -1 for a row that is no library node.
    property int position: -1
    property int depth: 0

    readonly property bool isCurrent: station !== undefined && view.currentStationID === station.id
    readonly property string payload: station ? DragPayload.station(station.id) : ""

    implicitHeight: 28
    Accessible.role: Accessible.Button
    Accessible.name: station ? station.name : ""

    SidebarHighlight {
        anchors.fill: parent
        isSelected: false
        hovering: mouse.containsMouse
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 8 + root.depth * 14
        anchors.rightMargin: 8
        spacing: 8
        StationArtwork {
            anchors.verticalCenter: parent.verticalCenter
            station: root.station
            size: 20
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 28 - (bars.visible ? bars.width + 12 : 4)
            text: root.station ? root.station.name : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.bodyFont
            color: Theme.foreground
        }
        // Only the current station's row makes its bars.
        Loader {
            id: bars
            anchors.verticalCenter: parent.verticalCenter
            active: root.isCurrent
            visible: active
            width: 10
            height: 10
            sourceComponent: NowPlayingBars {
                objectName: "nowPlayingBars"
                active: root.view.isPlaying
                color: Theme.accent
                height: 10
                width: 10
            }
        }
    }
    // The station's context menu at that point, made when asked for and gone once closed.
    function openMenu(at: point) {
        stationMenu.createObject(root, {model: root.model, stationID: root.station.id, disposable: true}).popup(root, at.x, at.y)
    }
    Component {
        id: stationMenu
        StationMenu {}
    }
    // What the drag carries; the row itself stays in place.
    Item {
        id: ghost
        width: root.width
        height: root.height
        Drag.active: mouse.drag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.MoveAction | Qt.CopyAction
        Drag.mimeData: ({ "text/plain": root.payload })
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        drag.target: ghost
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (!root.station)
                return
            if (mouse.button === Qt.RightButton)
                root.openMenu(Qt.point(mouse.x, mouse.y))
            else
                root.view.play(root.station.id)
        }
        ToolTip.visible: containsMouse && !drag.active && root.station !== undefined
        ToolTip.delay: 800
        ToolTip.text: root.station ? qsTr("Слухати %1").arg(root.station.name) : ""
    }
    DropArea {
        id: dropArea
        objectName: "stationDrop"
        anchors.fill: parent
        keys: ["text/plain"]
        onDropped: (drop) => {
            const taken = root.view.drop(DragPayload.texts(drop.text), root.parentFolder, root.position)
            if (taken)
                drop.acceptProposedAction()
            else
                drop.accepted = false
        }
    }
    DropLine {
        shown: dropArea.containsDrag
    }
}
