pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// A station on a library page: its picture and name; a click plays it, and it drags the station; a
// right click opens its menu. Stands in for the browse views' station card until that one is placed
// here.
Column {
    id: card

    required property LibraryActions actions
    // {id, name, tags}
    required property var station
    property real size: 156

    objectName: "stationCard-" + station.id
    width: size
    spacing: 8
    Accessible.role: Accessible.Button
    Accessible.name: card.station.name
    Accessible.onPressAction: card.actions.play(card.station.id)

    // The station's context menu at that point, made when asked for and gone once closed.
    function openMenu(at: point) {
        stationMenu.createObject(card, {model: card.actions.model, stationID: card.station.id, disposable: true}).popup(card, at.x, at.y)
    }
    Component {
        id: stationMenu
        StationMenu {}
    }

    StationArtwork {
        station: card.station
        size: card.size
        TapHandler {
            onTapped: card.actions.play(card.station.id)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (eventPoint) => card.openMenu(eventPoint.position)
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
        Accessible.ignored: true
        text: card.station.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Typography.headlineFont
        color: Theme.primary
    }
}
