pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// A station on a library page: its picture and name; a click plays it, and it drags the
// station. Stands in for the browse views' station card until that one is placed here.
Column {
    id: card

    required property LibraryActions actions
    // {id, name, tags}
    required property var station
    property real size: 156

    width: size
    spacing: 8
    Accessible.role: Accessible.Button
    Accessible.name: card.station.name

    StationArtwork {
        station: card.station
        size: card.size
        TapHandler {
            onTapped: card.actions.play(card.station.id)
        }
        Item {
            anchors.fill: parent
            Drag.active: drag.active
            Drag.dragType: Drag.Automatic
            Drag.supportedActions: Qt.MoveAction | Qt.CopyAction
            Drag.mimeData: { "text/plain": DragPayload.station(card.station.id) }
            DragHandler {
                id: drag
                target: null
            }
        }
    }
    Label {
        width: card.size
        text: card.station.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Typography.headlineFont
        color: Theme.primary
    }
}
