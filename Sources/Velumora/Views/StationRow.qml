// Qt 6.4's Loader refuses components bound to their file (pragma ComponentBehavior: Bound), and
// without it qmllint cannot see the ids the Loader's components read; a wrong name still fails
// the views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import Velumora

// One station of the library in the sidebar, a featured one or a node of the tree: a click plays
// it, a right click opens its menu; it drags its payload as plain text (so it drops into other
// programs too) and takes drops before itself. Plays and drops go through the library actions,
// the same for every row.
Item {
    id: root
    required property AppModel model
    required property LibraryActions actions
    // Anything with id, name and tags.
    property var station
    // The folder holding the row's node (its UUID), empty at the top level.
    property string parentFolder
    // The node's position among its parent's items; -1 for a row that is no library node (its
    // drops go to the end of the top level).
    property int position: -1
    property int depth: 0
    // The station on air, and whether it plays now (not connecting, buffering or paused).
    property bool current
    property bool playing

    readonly property string payload: station ? DragPayload.station(station.id) : ""

    implicitHeight: 28
    Accessible.role: Accessible.Button
    Accessible.name: station ? station.name : ""
    Accessible.description: tip.text
    Accessible.onPressAction: root.play()
    activeFocusOnTab: true
    Keys.onReturnPressed: root.play()
    Keys.onEnterPressed: root.play()
    Keys.onSpacePressed: root.play()
    // The keyboard's way to the station's menu: the menu key, or Shift+F10.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            if (root.station)
                root.openMenu(Qt.point(root.width / 2, root.height / 2))
            event.accepted = true
        }
    }

    function play() {
        if (root.station)
            root.actions.play(root.station.id)
    }
    function dropHere(text: string): bool {
        return root.actions.dropAt(text, root.parentFolder, root.position)
    }

    SidebarHighlight {
        anchors.fill: parent
        isSelected: false
        hovering: hover.hovered
    }
    FocusRing {
        anchors.margins: 0
        radius: 6
        shown: root.activeFocus
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        // The picture alone is indented, by 14 per level.
        Item {
            width: root.depth * 14 - 8
            height: 1
            visible: root.depth > 0
        }
        StationArtwork {
            objectName: "stationRowArtwork"
            anchors.verticalCenter: parent.verticalCenter
            station: root.station
            size: 20
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 28 - (root.depth > 0 ? root.depth * 14 : 0) - (bars.visible ? bars.width + 12 : 4)
            text: root.station ? root.station.name : ""
            textFormat: Text.PlainText
            // The row itself carries the name.
            Accessible.ignored: true
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.bodyFont
            color: Theme.primary
        }
        // Only the current station's row makes its bars.
        Loader {
            id: bars
            anchors.verticalCenter: parent.verticalCenter
            active: root.current
            visible: active
            width: 10
            height: 10
            sourceComponent: NowPlayingBars {
                objectName: "nowPlayingBars"
                active: root.playing
                live: root.playing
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
    HoverHandler {
        id: hover
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: root.play()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => {
            if (root.station)
                root.openMenu(eventPoint.position)
        }
    }
    DragSource {
        id: dragSource
        anchors.fill: parent
        payload: root.payload
    }
    HoverToolTip {
        id: tip
        tipName: "stationRowTip"
        delay: 800
        shown: hover.hovered && !dragSource.dragging && root.station !== undefined
        text: root.station ? qsTr("Слухати %1").arg(root.station.name) : ""
    }
    DropArea {
        id: dropArea
        objectName: "stationDrop"
        anchors.fill: parent
        keys: ["text/plain"]
        onDropped: (drop) => {
            if (root.dropHere(drop.text))
                drop.acceptProposedAction()
            else
                drop.accepted = false
        }
    }
    DropLine {
        objectName: "stationDropLine"
        shown: dropArea.containsDrag
    }
}
