pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velumora

// The tile of one station in every grid and shelf: its picture with a shadow in its hue, its name
// and subtitle; under the pointer a play button and the star, level bars while it is the current
// station. A click plays it (or pauses and resumes the current one), the second click of a double
// click does nothing; a right click opens its menu; it drags as the station.
Item {
    id: card

    required property AppModel model
    // {id, name, tags}
    required property var station
    property real size: 156

    readonly property bool hovering: hover.hovered
    readonly property alias state: cardState

    objectName: "stationCard-" + station.id
    width: size
    implicitHeight: content.implicitHeight
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: card.station.name
    Accessible.description: cardState.playHelp
    Accessible.onPressAction: cardState.pressPlay()
    // Beside play, the star's action: the star itself shows only under the pointer.
    Accessible.onToggleAction: cardState.toggleFavorite()
    activeFocusOnTab: true
    Keys.onReturnPressed: cardState.pressPlay()
    Keys.onEnterPressed: cardState.pressPlay()
    Keys.onSpacePressed: cardState.pressPlay()
    // The keyboard's way to the station's menu: the menu key, or Shift+F10.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            card.openMenu(Qt.point(card.width / 2, card.height / 2))
            event.accepted = true
        }
    }

    StationCardState {
        id: cardState
        model: card.model
        stationID: card.station.id
    }

    // The station's context menu at that point, made when asked for and gone once closed.
    function openMenu(at: point) {
        stationMenu.createObject(card, {model: card.model, stationID: card.station.id, disposable: true}).popup(card, at.x, at.y)
    }
    Component {
        id: stationMenu
        StationMenu {}
    }

    HoverHandler { id: hover }

    // Under everything: the whole card takes clicks and drags; the buttons above keep their own.
    Item {
        id: hitArea
        anchors.fill: parent
        TapHandler {
            objectName: "cardTap"
            onTapped: cardState.click()
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (eventPoint) => card.openMenu(eventPoint.position)
        }
        DragSource {
            anchors.fill: parent
            payload: DragPayload.station(card.station.id)
        }
    }

    Column {
        id: content
        width: card.size
        spacing: 8

        Item {
            id: artwork
            width: card.size
            height: card.size
            scale: card.hovering ? 1.025 : 1
            Behavior on scale { NumberAnimation { duration: Theme.duration(220); easing.type: Easing.OutBack } }

            // The shadow in the station's hue: a soft outer layer and a denser inner one.
            Rectangle {
                x: -3; width: parent.width + 6
                y: (card.hovering ? 9 : 4) - 2; height: parent.height + 4
                radius: 13
                color: Theme.hsb(cardState.hue, 0.7, 0.85, (card.hovering ? 0.45 : 0.22) * 0.4)
                Behavior on y { NumberAnimation { duration: Theme.duration(220) } }
            }
            Rectangle {
                width: parent.width
                y: card.hovering ? 9 : 4; height: parent.height
                radius: 10
                color: Theme.hsb(cardState.hue, 0.7, 0.85, card.hovering ? 0.45 : 0.22)
                Behavior on y { NumberAnimation { duration: Theme.duration(220) } }
            }
            StationArtwork {
                station: card.station
                size: card.size
            }

            FocusRing {
                radius: 12
                shown: card.activeFocus
            }

            // The level bars of the current station.
            Rectangle {
                objectName: "cardBars"
                visible: cardState.current
                x: 9; y: 9
                width: bars.width + 16
                height: bars.height + 14
                radius: 6
                color: Qt.rgba(0, 0, 0, 0.28)
                NowPlayingBars {
                    id: bars
                    anchors.centerIn: parent
                    height: 12
                    active: cardState.playing
                    color: "white"
                }
            }

            // The star: always while the library holds the station, else under the pointer.
            AbstractButton {
                id: star
                objectName: "cardFavorite"
                anchors { top: parent.top; right: parent.right; margins: 8 }
                width: 26; height: 26
                opacity: card.hovering || cardState.inLibrary ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: Theme.duration(150) } }
                // A part of the card's one element; the menu offers the favourite too, and the
                // card is the keyboard's one stop.
                Accessible.ignored: true
                focusPolicy: Qt.NoFocus
                onClicked: cardState.toggleFavorite()
                background: Rectangle { radius: 6; color: Qt.rgba(0, 0, 0, 0.28) }
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: cardState.inLibrary ? "star.fill" : "star"
                        size: 12
                        color: cardState.inLibrary ? "#ffcc00" : "white"
                    }
                }
                HoverToolTip {
                    shown: star.hovered
                    text: cardState.favoriteHelp
                }
            }

            // Play or pause: on the current card always, on the others under the pointer.
            AbstractButton {
                id: play
                objectName: "cardPlay"
                anchors { bottom: parent.bottom; right: parent.right; margins: 10 }
                width: 38; height: 38
                readonly property bool shows: card.hovering || cardState.current
                opacity: shows ? 1 : 0
                scale: shows ? 1 : 0.7
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: Theme.duration(180) } }
                Behavior on scale { NumberAnimation { duration: Theme.duration(180) } }
                Accessible.ignored: true
                focusPolicy: Qt.NoFocus
                onClicked: cardState.pressPlay()
                background: Rectangle {
                    radius: 6
                    color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.72)
                    border.width: 0.5
                    border.color: Qt.rgba(1, 1, 1, 0.2)
                }
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: cardState.active ? "pause.fill" : "play.fill"
                        size: 15
                        color: Theme.primary
                    }
                }
                HoverToolTip {
                    shown: play.hovered
                    text: cardState.playHelp
                }
            }
        }

        Column {
            x: 2
            width: card.size - 4
            spacing: 2
            Label {
                objectName: "cardName"
                width: parent.width
                Accessible.ignored: true
                text: card.station.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.headlineFont
                color: Theme.primary
            }
            Label {
                objectName: "cardSubtitle"
                width: parent.width
                Accessible.ignored: true
                text: cardState.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.captionFont
                color: Theme.secondary
            }
        }
    }
}
