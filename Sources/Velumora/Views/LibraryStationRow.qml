// Qt 6.4's Loader refuses components bound to their file (pragma ComponentBehavior: Bound), and
// without it qmllint cannot see the ids the Loader's components read; a wrong name still fails
// the views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velumora

// A station of the library section: its picture indented by its depth and its name. A click plays
// it, a right click opens its menu; it drags the station and takes drops before itself. Stands in
// for the sidebar's own station row until that one is placed here.
Item {
    id: row

    required property AppModel model
    required property LibraryActions actions
    // The main window's view, when the row is in it: plays and drops go through it.
    property MainViewModel view: null
    // {id, name, tags}
    required property var station
    // The UUID text of the folder that holds the node, "" at the top level.
    required property string parentFolder
    // The node's position among the folder's items; -1 for a featured station outside the library.
    required property int nodeIndex
    required property int depth
    required property string payload
    // The station on air, and whether it plays now.
    property bool current
    property bool playing

    property bool targeted: false

    implicitHeight: 28
    implicitWidth: 200

    function dropHere(text: string): bool {
        if (row.view)
            return row.view.drop(DragPayload.texts(text), row.parentFolder, row.nodeIndex)
        return row.actions.dropAt(text, row.parentFolder, row.nodeIndex)
    }

    Accessible.role: Accessible.Button
    Accessible.name: row.station ? row.station.name : ""

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.foreground
        opacity: hover.hovered ? 0.045 : 0
    }
    HoverHandler {
        id: hover
    }
    // The station's context menu at that point, made when asked for and gone once closed.
    function openMenu(at: point) {
        stationMenu.createObject(row, {model: row.model, stationID: row.station.id, disposable: true}).popup(row, at.x, at.y)
    }
    Component {
        id: stationMenu
        StationMenu {}
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint) => row.openMenu(eventPoint.position)
    }
    TapHandler {
        onTapped: {
            if (row.view)
                row.view.play(row.station.id)
            else
                row.actions.play(row.station.id)
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        StationArtwork {
            Layout.leftMargin: row.depth * 14
            station: row.station
            size: 20
        }
        Label {
            Layout.fillWidth: true
            text: row.station ? row.station.name : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.primary
            font: Typography.bodyFont
        }
        // Only the current station's row makes its bars.
        Loader {
            active: row.current
            visible: active
            Layout.leftMargin: 4
            Layout.preferredHeight: 10
            Layout.preferredWidth: 10
            sourceComponent: bars
        }
    }
    Component {
        id: bars
        NowPlayingBars {
            objectName: "nowPlayingBars"
            active: row.playing
            live: row.playing
            color: Theme.accent
        }
    }

    Item {
        anchors.fill: parent
        Drag.active: drag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.MoveAction | Qt.CopyAction
        Drag.mimeData: { "text/plain": row.payload }
        DragHandler {
            id: drag
            target: null
        }
    }
    DropArea {
        anchors.fill: parent
        keys: ["text/plain"]
        onEntered: row.targeted = true
        onExited: row.targeted = false
        onDropped: drop => {
            row.targeted = false
            if (row.dropHere(drop.text))
                drop.acceptProposedAction()
        }
    }
    Rectangle {
        x: 6
        y: -1
        width: row.width - 12
        height: 2
        radius: 1
        color: Theme.accent
        opacity: row.targeted ? 1 : 0
    }
}
