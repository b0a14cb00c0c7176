// Qt 6.4's Loader and list headers refuse components bound to their file (pragma
// ComponentBehavior: Bound), and without it qmllint cannot see the ids those components read; a
// wrong name still fails the views' tests, whose message handler fails on any ReferenceError.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Velumora

// One section of a library page: an optional heading with the folder's path, then the station
// cards, or a dashed placeholder when there are none. The whole section takes drops, to the end
// of its folder.
Item {
    id: section

    required property LibraryActions actions
    required property AppModel model
    // Empty for the untitled first section.
    property string title
    // {id, name, tags} each.
    property var stations: []
    // The folder drops go into: its UUID text, "" for the top level.
    property string folder
    property bool targeted: false
    // The part of the section on or near the screen, in its own coordinates: cards outside it
    // are not made. By default all of it.
    property real shownTop: -Infinity
    property real shownBottom: Infinity

    readonly property int cardSize: 156
    readonly property int columns: Math.max(1, Math.floor((width + 22) / (cardSize + 22)))

    implicitHeight: content.implicitHeight

    function dropHere(text: string): bool {
        return section.actions.drop(text, section.folder)
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -8
        radius: 10
        color: Theme.accent
        opacity: section.targeted ? 0.08 : 0
    }

    Column {
        id: content
        width: section.width
        spacing: 12

        Row {
            objectName: "sectionTitle"
            visible: section.title.length > 0
            spacing: 6
            Accessible.role: Accessible.Heading
            Accessible.name: section.title
            // The top level has no title: no empty heading is read out.
            Accessible.ignored: !visible
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "folder"
                size: Typography.title3
                color: Theme.primary
            }
            Label {
                Accessible.ignored: true
                text: section.title
                textFormat: Text.PlainText
                font.pixelSize: Typography.title3
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                enabled: section.folder.length > 0
                onTapped: headingMenu.popup()
            }
            FolderMenu {
                id: headingMenu
                actions: section.actions
                folder: section.folder
            }
        }

        Grid {
            id: cards
            objectName: "sectionCards"
            visible: section.stations.length > 0
            columns: section.columns
            columnSpacing: 22
            rowSpacing: 26
            Repeater {
                model: section.stations
                // A card is made when it comes near the screen, and its picture drawn then: a
                // place holder of its size stands for it until then.
                delegate: Item {
                    id: cardSlot
                    required property var modelData
                    required property int index
                    // Where the grid will put it, known before the grid has placed it: made
                    // while every slot still stands at the top, all would be near the screen.
                    readonly property real placedTop: cards.y + Math.floor(index / section.columns) * (section.cardSize + 40 + cards.rowSpacing)
                    width: section.cardSize
                    height: card.item ? card.implicitHeight : section.cardSize + 40
                    Loader {
                        id: card
                        active: cardSlot.placedTop + section.cardSize >= section.shownTop && cardSlot.placedTop <= section.shownBottom
                        sourceComponent: StationCard {
                            model: section.model
                            station: cardSlot.modelData
                            size: section.cardSize
                        }
                    }
                }
            }
        }

        Item {
            objectName: "sectionPlaceholder"
            visible: section.stations.length === 0
            width: section.width
            height: 60
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: Theme.quaternary
                    strokeWidth: 1
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [4, 4]
                    fillColor: "transparent"
                    startX: 10.5; startY: 0.5
                    PathLine { x: section.width - 10.5; y: 0.5 }
                    PathArc { x: section.width - 0.5; y: 10.5; radiusX: 10; radiusY: 10 }
                    PathLine { x: section.width - 0.5; y: 49.5 }
                    PathArc { x: section.width - 10.5; y: 59.5; radiusX: 10; radiusY: 10 }
                    PathLine { x: 10.5; y: 59.5 }
                    PathArc { x: 0.5; y: 49.5; radiusX: 10; radiusY: 10 }
                    PathLine { x: 0.5; y: 10.5 }
                    PathArc { x: 10.5; y: 0.5; radiusX: 10; radiusY: 10 }
                }
            }
            Label {
                anchors.centerIn: parent
                text: qsTr("Перетягніть сюди станції.")
                textFormat: Text.PlainText
                font: Typography.calloutFont
                color: Theme.secondary
            }
        }
    }

    DropArea {
        anchors.fill: parent
        anchors.margins: -8
        keys: ["text/plain"]
        onEntered: section.targeted = true
        onExited: section.targeted = false
        onDropped: drop => {
            section.targeted = false
            if (section.dropHere(drop.text))
                drop.acceptProposedAction()
        }
    }
}
